/*
 * Builds the device catalogue screen: a grid of the Devices dataset grouped by supplier, with a
 * card whose lookup rows are combo lists read from the code tables. FormCreate opens the
 * suppliers, adds a supplier-name lookup field to the devices, reopens them so that field exists,
 * builds the card rows with their lists and closes the devices again before the base setup runs.
 * Later shows read the lists again so that codes added meanwhile are offered. The pick filter is
 * switched off on create and on every show, so inactive devices are listed too.
 */
#include "devices/ui/DevicesForm.h"

#include "core/data/TDataset.h"
#include "core/data/TDatasetModel.h"
#include "core/data/TField.h"
#include "core/dm/TdmData.h"
#include "core/messages/TMessenger.h"
#include "devices/ui/DeviceEditors.h"
#include "widgets/TDataGrid.h"
#include "widgets/TRecordCard.h"

#include <QHash>
#include <QLineEdit>
#include <QTreeWidget>

using DeviceEditors::TItems;
using DeviceEditors::TListEditor;

namespace {

const QString Supplier = QStringLiteral("SUPPLIER");

// One card list: the field it belongs to and the query whose first two columns give each entry's
// (value, text).
struct TListRow
{
    const char* Field;
    const char* Sql;
};

// A category is chosen by its code, shown with its tier and description; a code kept over several
// schedules is offered once.
const TListRow ListRows[] = {
    {"SUPPLIER_PK", "SELECT SUPPLIER_PK, SUPPLIER FROM SUPPLIERS ORDER BY SUPPLIER"},
    {"BATTERY_SIZE", "SELECT BATTERY_SIZE, BATTERY_SIZE FROM BATTERY_SIZES ORDER BY 1"},
    {"TIER", "SELECT CODE, MAX(TRIM(COALESCE(TIER, CODE)) || ' - ' || COALESCE(DESCRIPTION, '')) FROM TIERS "
             "GROUP BY CODE "
             "ORDER BY CODE"},
    {"TECHNOLOGY", "SELECT CODE, COALESCE(DESCRIPTION, CODE) FROM DEVICES_TECHNOLOGY ORDER BY CODE"},
};

} // namespace

TfrmDevices::TfrmDevices(const TFormContext& context, QWidget* parent)
    : TfrmBrowseCards(context, &context.Data->Devices, parent, QStringLiteral("TfrmDevices"))
{
    setWindowTitle(QStringLiteral("Devices"));
    SetHelpKeyword(QStringLiteral("Devices"));
    SetTableName(QStringLiteral("DEVICES"));
    // Every Lookup row gets a TListEditor; every other row gets the default editor, and only the
    // device code's line edit is kept upper case.
    Card()->SetEditorFactory([](const TCardRow& row, TDataset& dataset,
                                QWidget* parent) -> std::unique_ptr<TCardEditor> {
        if (row.Kind == TCardEditorKind::Lookup)
            return std::make_unique<TListEditor>(dataset, row, parent);
        std::unique_ptr<TCardEditor> editor = DefaultCardEditorFactory()(row, dataset, parent);
        if (auto* edit = qobject_cast<QLineEdit*>(editor->Widget()); edit && row.FieldName == u"DEVICE_CODE")
            KeepUpperCase(edit);
        return editor;
    });
}

void TfrmDevices::AddRows()
{
    TConnection& db = Context().Data->Session().Connection();
    QHash<QString, TItems> lists;
    // Each list is read in its own guard, so a failing query leaves only that field without
    // entries (lists.value then yields an empty list) while the others still load.
    for (const TListRow& row : ListRows)
        RunGuarded([&] {
            lists.insert(QString::fromLatin1(row.Field),
                         DeviceEditors::Read(db, QString::fromLatin1(row.Sql)));
        });
    using K = TCardEditorKind;
    // The card's rows in the order they appear; a field with no entry in ListRows gets an empty
    // list.
    const struct
    {
        const char* Field;
        const char* Caption;
        K Kind;
    } rows[] = {
        {"SUPPLIER_PK", "Supplier", K::Lookup},
        {"MODEL", "Model", K::Text},
        {"STYLE", "Style", K::Text},
        {"DEVICE_CODE", "Device Code", K::Text},
        {"BATTERY_SIZE", "Battery Size", K::Lookup},
        {"TIER", "Tier/Category", K::Lookup},
        {"DISPENSING_FEE", "Dispensing Fee", K::Check},
        {"TOP_UP", "Top Up", K::Check},
        {"WARRANTY_PRIVATE", "Warranty Private (Months)", K::Text},
        {"WARRANTY_OHS", "Warranty OHS (Months)", K::Text},
        {"WARRANTY_REPAIR", "Warranty Repair (Months)", K::Text},
        {"OHS_PAYS", "OHS Pays", K::Money},
        {"TAX", "Tax", K::Money},
        {"IS_ACTIVE", "Active", K::Check},
        {"OUR_COST", "Our Cost", K::Money},
        {"PRICE_MONAURAL", "Price Monaural", K::Money},
        {"PRICE_BINAURAL", "Price Binaural", K::Money},
        {"PRICE_MONAURAL_TOP_UP", "Price Monaural Top Up", K::Money},
        {"PRICE_BINAURAL_TOP_UP", "Price Binaural Top Up", K::Money},
        {"MICROPHONES", "Microphones", K::Text},
        {"TECHNOLOGY", "Technology", K::Lookup},
    };
    TDataset& devices = Context().Data->Devices;
    for (const auto& row : rows) {
        const QString field = QString::fromLatin1(row.Field);
        // For text, check and money rows lists.value gives an empty list, so only the four lookup
        // rows carry entries.
        Card()->AddRow({field, QString::fromLatin1(row.Caption), row.Kind, QString(), 0, lists.value(field)});
        // The list's captions are the card's, unless the practice's label files name the column.
        if (TField* column = devices.FindField(field);
            column && column->DisplayLabel() == column->FieldName())
            column->SetDisplayLabel(QString::fromLatin1(row.Caption));
    }
}

void TfrmDevices::FormCreate()
{
    TdmData& dm = *Context().Data;
    TDataset& devices = dm.Devices;
    // The suppliers are the source of the lookup field below and must be open before it is added.
    if (!dm.Suppliers.IsOpen())
        dm.Suppliers.Open();
    // Added once only: skipped when the devices already have a SUPPLIER field or a lookup source
    // for it, so a second FormCreate does not add it twice.
    if (!devices.FindField(Supplier) && !devices.LookupSource(Supplier).List)
        devices.AddLookupField(Supplier, QStringLiteral("SUPPLIER_PK"), dm.Suppliers,
                               QStringLiteral("SUPPLIER_PK"), Supplier, QStringLiteral("Supplier"));
    devices.SetFieldOrder({Supplier, QStringLiteral("MODEL"), QStringLiteral("DEVICE_CODE"),
                           QStringLiteral("TIER"), QStringLiteral("IS_ACTIVE")});
    // The supplier's name is a field from the next opening on, and the list shows it in place of the keys.
    if (devices.IsOpen())
        devices.Close();
    // The filter goes off before opening, so the rows read here, and the labels set from them,
    // cover every device.
    devices.SetPickFilterActive(false);
    devices.Open();
    // The keys stay in the dataset for the lookups and the label, but are not shown as columns.
    for (const char* hidden : {"DEVICE_PK", "OBJECT_ID", "SUPPLIER_PK"})
        if (TField* field = devices.FindField(QString::fromLatin1(hidden)))
            field->SetVisible(false);
    // AddRows runs while the devices are open, because FindField must see the columns to give them
    // the card's captions.
    AddRows();
    devices.Close();
    TfrmBrowseCards::FormCreate();

    // Grouped by supplier unless the user's layout says otherwise.
    if (Grid()->GroupedColumns().isEmpty())
        if (auto* model = dynamic_cast<TDatasetModel*>(Grid()->Model());
            model && model->ColumnOf(Supplier) >= 0)
            Grid()->GroupBy(model->ColumnOf(Supplier));
    // Expanding runs whether or not grouping was applied, so a user's own grouping also opens
    // fully.
    Grid()->ExpandAll();
}

void TfrmDevices::RefillLists()
{
    TConnection& db = Context().Data->Session().Connection();
    // Only rows whose card editor is a TListEditor are refilled, each query in its own guard as in
    // AddRows.
    for (const TListRow& row : ListRows)
        if (auto* editor = dynamic_cast<TListEditor*>(Card()->Editor(QString::fromLatin1(row.Field))))
            RunGuarded([&] { editor->SetItems(DeviceEditors::Read(db, QString::fromLatin1(row.Sql))); });
}

void TfrmDevices::FormShow()
{
    // The catalogue shows every device; pick lists elsewhere show only those that may be fitted.
    Context().Data->Devices.SetPickFilterActive(false);
    // An empty tree means the card has not been built yet; in that case the base show builds it
    // from the lists AddRows has just read, and refilling would only read them a second time.
    const bool first = Card()->Tree()->topLevelItemCount() == 0;
    TfrmBrowseCards::FormShow();
    if (!first)
        RefillLists();
}

QVariant TfrmDevices::LabelSupplier() const
{
    // No supplier without an open grid dataset that has a current row.
    TDataset* devices = GridDataset();
    if (!devices || !devices->IsOpen() || devices->CurrentRow() < 0)
        return {};
    const QVariant supplier = devices->FieldValue(QStringLiteral("SUPPLIER_PK"));
    // A null key comes back as an empty QVariant, the same value returned when there is no device.
    return supplier.isNull() ? QVariant() : supplier;
}
