/*
 * Builds the fittings screen: a card of the current fitting arranged in categories, a list of
 * fittings beside it with each row tinted by its ear, and a serial-number box above them that
 * jumps to any fitted device's owner. The device model and device code are lookup fields on the
 * fittings whose card editors both write DEVICE_PK and refill whenever the devices change. The
 * card's code lists are read when the card is made and again on each later show; the serial box is
 * filled from OwnerList on first use and refilled when that list is reset while the screen shows.
 * Copying to the other ear, jumping to the owner and sending to the accounts program go through
 * TFittingRules, which exists only when the context has settings.
 */
#include "devices/ui/FittingsForm.h"

#include "core/data/TDataset.h"
#include "core/data/TDatasetModel.h"
#include "core/data/TField.h"
#include "core/dm/TdmData.h"
#include "core/messages/TMessenger.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/TSettings.h"
#include "devices/FittingRules.h"
#include "devices/ui/DeviceEditors.h"
#include "widgets/TDataGrid.h"
#include "widgets/TRecordCard.h"

#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

using DeviceEditors::TItems;
using DeviceEditors::TListEditor;

namespace {

const QString DeviceModel = QStringLiteral("DEVICE_MODEL");
const QString DeviceCode = QStringLiteral("DEVICE_CODE");
// Shown when a jump to another fitting is tried while the current one is being edited.
const char* SaveOrCancelText = "Save or cancel changes to the data first!";

// The list beside the card: the device, the ear in words and whether it is worn, each row in its ear's tint.
class TFittingListModel : public TDatasetModel
{
public:
    using TDatasetModel::TDatasetModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        TDataset* fittings = Dataset();
        // Invalid indexes, a closed dataset or a row beyond those read fall back to the base
        // model's data.
        if (!index.isValid() || !fittings || !fittings->IsOpen() || index.row() >= fittings->RowCount())
            return TDatasetModel::data(index, role);
        if (role == Qt::BackgroundRole || role == Qt::ForegroundRole) {
            // Both colours come from the row's EAR value, whichever column is asked, so the whole
            // row shares one tint.
            const QString ear = fittings->RowValue(index.row(), QStringLiteral("EAR")).toString();
            if (role == Qt::BackgroundRole)
                return TfrmFittings::EarTint(ear);
            const QString side = ear.trimmed().toUpper();
            // Text is the left-ear colour for L, the right-ear colour for R, and black for
            // anything else, including C and blank.
            return side == u"L"   ? TRecordCard::LeftEarColour
                   : side == u"R" ? TRecordCard::RightEarColour
                                  : QColor(Qt::black);
        }
        if (role == Qt::DisplayRole) {
            const TField* field = FieldOf(index.column());
            // Only the EAR column is put into words; every other cell shows what the base model
            // gives.
            if (field && field->FieldName() == QLatin1String("EAR"))
                return TfrmFittings::EarText(fittings->RowValue(index.row(), field->FieldName()).toString());
        }
        return TDatasetModel::data(index, role);
    }
};

// The serial-number box. Every fitted serial number can be many thousands of entries: they are read
// when the box is first used, not each time the screen shows.
class TSerialBox : public QComboBox
{
public:
    // Run before the list is needed, both when the popup opens and when the text gets focus; the
    // form sets it to fill the box when it is empty.
    std::function<void()> BeforeUse;

    explicit TSerialBox(QWidget* parent) : QComboBox(parent)
    {
        setEditable(true);
        // NoInsert keeps typed text from becoming an item, so the items stay exactly the owners
        // read from the database.
        setInsertPolicy(QComboBox::NoInsert);
        setMinimumContentsLength(34);
        // Watching the line edit catches focus on the typing area, so clicking in to type also
        // loads the list, not only opening the popup.
        lineEdit()->installEventFilter(this);
        // Typed text is completed against the items in a popup, ignoring case.
        completer()->setCompletionMode(QCompleter::PopupCompletion);
        completer()->setCaseSensitivity(Qt::CaseInsensitive);
    }
    void showPopup() override
    {
        if (BeforeUse)
            BeforeUse();
        QComboBox::showPopup();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn && BeforeUse)
            BeforeUse();
        // The event is passed on rather than consumed, so focus still reaches the line edit.
        return QComboBox::eventFilter(watched, event);
    }
};

// Code lists offered on the card: (value, text) by the list's own order.
QString CodeSql(const char* table)
{
    // The table name is placed into the SQL verbatim; every caller passes a fixed name.
    return QStringLiteral("SELECT CODE, COALESCE(DESCRIPTION, CODE) FROM %1 ORDER BY CODE")
        .arg(QLatin1String(table));
}

struct TListRow
{
    const char* Field;
    QString Sql; // empty: a fixed list or no list
};

const QList<TListRow>& ListRows()
{
    // Built once, on first call, and shared by AddRows and RefillLists so both read the same
    // queries.
    static const QList<TListRow> rows{
        {"SUPPLIER_PK", QStringLiteral("SELECT SUPPLIER_PK, SUPPLIER FROM SUPPLIERS ORDER BY SUPPLIER")},
        {"COLOUR", QStringLiteral("SELECT DESCRIPTION, DESCRIPTION FROM COLOURS ORDER BY 1")},
        {"BATTERY_SIZE", QStringLiteral("SELECT BATTERY_SIZE, BATTERY_SIZE FROM BATTERY_SIZES ORDER BY 1")},
        {"PRACTITIONER_PK",
         QStringLiteral("SELECT PRACTITIONER_PK, COALESCE(LIST_NAME, PRACTITIONER_NUMBER) FROM PRACTITIONERS "
                        "ORDER BY LIST_NAME")},
        {"FITTING_TYPE", CodeSql("FITTINGS_TYPE")},
        {"WHY_MONAURAL", CodeSql("FITTINGS_WHY_MONAURAL")},
        {"FITTING_STATUS", CodeSql("FITTINGS_STATUS")},
        {"AUDIOGRAM_TYPE", CodeSql("AUDIOGRAM_TYPE")},
        {"STYLE", CodeSql("ORDERS_STYLE")},
        {"MATERIAL", CodeSql("ORDERS_MATERIAL")},
        {"TUBING", CodeSql("ORDERS_TUBING")},
        {"CUSTOM_SHELL", CodeSql("ORDERS_SHELL")},
        {"WAX_CONTROL", CodeSql("ORDERS_WAX")},
        {"VENT", CodeSql("ORDERS_VENT")},
        {"RECEIVER_TYPE", CodeSql("RECEIVERS")},
        {"RECEIVER_CONNECTOR", CodeSql("CONNECTORS")},
        {"RECEIVER_TIP", CodeSql("TIPS")},
        {"TAG", QStringLiteral(
                    "SELECT TAG, DESCRIPTION FROM TAGS WHERE IS_ACTIVE = 'T' AND (TABLE_NAME = 'FITTINGS' OR "
                    "TABLE_NAME IS NULL OR TABLE_NAME = '') ORDER BY DESCRIPTION")},
    };
    return rows;
}

// The devices by model or by code: every one, the inactive too, so that old fittings show theirs.
TItems DeviceItems(TDataset& devices, const QString& column)
{
    TItems items;
    if (!devices.IsOpen())
        return items;
    // Every row is fetched first, so the list is not cut short at the rows read so far.
    devices.FetchAll();
    for (int row = 0; row < devices.RowCount(); ++row)
        items.append({devices.RowValue(row, QStringLiteral("DEVICE_PK")).toString(),
                      devices.RowValue(row, column).toString().trimmed()});
    // Ordered by the shown text ignoring case ("beta" before "Gamma"); stable_sort keeps the
    // dataset's order among equal names.
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return QString::compare(a.second, b.second, Qt::CaseInsensitive) < 0;
    });
    return items;
}

} // namespace

QColor TfrmFittings::EarTint(const QString& ear)
{
    // The ear is compared trimmed and upper case, so " l" counts as left.
    const QString side = ear.trimmed().toUpper();
    if (side == u"L")
        return QColor(0xE6, 0xEE, 0xFF);
    if (side == u"R")
        return QColor(0xFF, 0xE8, 0xE8);
    // Every other ear, C and blank included, gets the third tint.
    return QColor(0xEC, 0xF6, 0xE4);
}

QString TfrmFittings::EarText(const QString& ear)
{
    const QString side = ear.trimmed().toUpper();
    if (side == u"L")
        return QStringLiteral("Left");
    if (side == u"R")
        return QStringLiteral("Right");
    if (side == u"C")
        return QStringLiteral("Remote/ALD");
    // An unknown code is shown exactly as stored, without trimming.
    return ear;
}

TfrmFittings::TfrmFittings(const TFormContext& context, QWidget* parent)
    : TfrmData(context, context.Data->Fittings, parent)
{
    setWindowTitle(QStringLiteral("Fittings"));
    SetHelpKeyword(QStringLiteral("Fittings"));
    // The data-entry screen's navigator and its own commands.
    SetCommandGroups(MakeGroupSet({1, 2}) | TCommandGroups::SetFor(QStringLiteral("TfrmFittings")));
    SetTableName(QStringLiteral("FITTINGS"));
    // Without settings there are no rules, so GoToFitting returns false and SendFitting does
    // nothing.
    if (context.Settings)
        m_rules = std::make_unique<TFittingRules>(*context.Data, *context.Settings);

    TdmData& dm = *context.Data;
    // The factory holds the data module by reference, so the data module must outlive the card's
    // editors.
    Card()->SetEditorFactory([&dm](const TCardRow& row, TDataset& dataset,
                                   QWidget* parent) -> std::unique_ptr<TCardEditor> {
        // Model and device code are two views of one choice: either writes the fitting's device.
        if (row.FieldName == DeviceModel || row.FieldName == DeviceCode) {
            auto editor = std::make_unique<TListEditor>(dataset, row, parent, QStringLiteral("DEVICE_PK"));
            TListEditor* raw = editor.get();
            // The model editor lists devices by MODEL, the code editor by DEVICE_CODE; both keep
            // DEVICE_PK as the value.
            const QString column = row.FieldName == DeviceModel ? QStringLiteral("MODEL") : DeviceCode;
            // The refill uses the editor as the connections' context, so the three connections end
            // when that editor is destroyed.
            const auto refill = [raw, &dm, column] { raw->SetItems(DeviceItems(dm.Devices, column)); };
            QObject::connect(&dm.Devices, &TDataset::RowsReset, raw, refill);
            QObject::connect(&dm.Devices, &TDataset::Opened, raw, refill);
            QObject::connect(&dm.Devices, &TDataset::RowChanged, raw, refill);
            // Filled at once as well, since the devices may already be open and no signal would
            // come.
            refill();
            return editor;
        }
        if (row.Kind == TCardEditorKind::Lookup)
            return std::make_unique<TListEditor>(dataset, row, parent);
        std::unique_ptr<TCardEditor> editor = DefaultCardEditorFactory()(row, dataset, parent);
        if (auto* edit = qobject_cast<QLineEdit*>(editor->Widget());
            edit && (row.FieldName == QLatin1String("SERIAL_NUMBER") ||
                     row.FieldName == QLatin1String("RECEIVER_SERIAL_NUMBER")))
            KeepUpperCase(edit);
        return editor;
    });

    // Card and list side by side.
    if (auto* split = findChild<QSplitter*>(QStringLiteral("Splitter1"))) {
        split->setOrientation(Qt::Horizontal);
        split->setStretchFactor(0, 3);
        split->setStretchFactor(1, 2);
    }
    List()->setWindowTitle(QStringLiteral("Fittings List"));

    // The serial-number lookup above them.
    auto* strip = new QHBoxLayout;
    strip->setContentsMargins(4, 4, 4, 2);
    auto* label = new QLabel(QStringLiteral("Serial No:"), Body());
    auto* serial = new TSerialBox(Body());
    serial->setObjectName(QStringLiteral("cxSerialNo"));
    serial->setToolTip(QStringLiteral("Serial number and owner of every fitted device"));
    // The box is filled only while it is empty, so the owners are read once, until FormShow clears
    // the box again.
    serial->BeforeUse = [this] {
        if (m_serial && m_serial->count() == 0)
            RunGuarded([this] { FillSerialBox(); });
    };
    m_serial = serial;
    label->setBuddy(m_serial);
    m_findOwner = new QPushButton(QStringLiteral("Go to Fitting Record"), Body());
    m_findOwner->setObjectName(QStringLiteral("btnFindOwner"));
    // The button and Enter in the box both end in FindOwner.
    connect(m_findOwner, &QPushButton::clicked, this, [this] { RunGuarded([this] { FindOwner(); }); });
    connect(m_serial->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { RunGuarded([this] { FindOwner(); }); });
    strip->addWidget(label);
    strip->addWidget(m_serial, 1);
    strip->addWidget(m_findOwner);
    strip->addStretch(1);
    // The strip goes above everything else only when the body's layout is vertical; otherwise it
    // is not added.
    if (auto* layout = qobject_cast<QVBoxLayout*>(Body()->layout()))
        layout->insertLayout(0, strip);
}

TfrmFittings::~TfrmFittings()
{
    // The owners connection's lambda uses this form, so it is cut before the form goes.
    disconnect(m_ownersConnection);
}

void TfrmFittings::AddRows()
{
    TdmData& dm = *Context().Data;
    TConnection& db = dm.Session().Connection();
    QHash<QString, TItems> lists;
    for (const TListRow& row : ListRows())
        RunGuarded([&] { lists.insert(QString::fromLatin1(row.Field), DeviceEditors::Read(db, row.Sql)); });

    using K = TCardEditorKind;
    struct TRowDef
    {
        const char* Field;
        const char* Caption;
        K Kind;
    };
    // Rows by category in card order; the first group, with an empty name, sits at the top without
    // a category.
    const QList<std::pair<const char*, QList<TRowDef>>> groups{
        {"",
         {{"DATE_FITTED", "Date Fitted", K::Date},
          {"EAR", "Ear", K::Lookup},
          {"DEVICE_MODEL", "Model", K::Lookup},
          {"DEVICE_CODE", "Device Code", K::Lookup},
          {"SUPPLIER_PK", "Supplier", K::Lookup},
          {"SERIAL_NUMBER", "Serial Number", K::Text},
          {"COLOUR", "Colour", K::Lookup},
          {"BATTERY_SIZE", "Battery Size", K::Lookup},
          {"CURRENT_DEVICE", "Current Device", K::Check},
          {"PRACTITIONER_PK", "Practitioner", K::Lookup},
          {"FITTING_TYPE", "Fitting Type", K::Lookup},
          {"WHY_MONAURAL", "Why Monaural Fitting?", K::Lookup},
          {"FITTING_STATUS", "Fitting Status", K::Lookup},
          {"AUDIOGRAM_TYPE", "Audiogram Type", K::Lookup},
          {"WARRANTY_EXPIRES", "Warranty Expires", K::Date},
          {"NOTE", "Note", K::Memo}}},
        {"Earmould/Shell",
         {{"STYLE", "Earmould Style", K::Lookup},
          {"MATERIAL", "Material", K::Lookup},
          {"TUBING", "Tubing", K::Lookup},
          {"CUSTOM_SHELL", "Custom Shell", K::Lookup},
          {"WAX_CONTROL", "Wax Control", K::Lookup},
          {"VENT", "Vent", K::Lookup}}},
        {"Receiver-in-Canal/Open Fit",
         {{"RECEIVER_TYPE", "Receiver Type", K::Lookup},
          {"RECEIVER_SERIAL_NUMBER", "Receiver Serial Number", K::Text},
          {"RECEIVER_WARRANTY_EXPIRES", "Receiver Warranty Expires", K::Date},
          {"RECEIVER_CONNECTOR", "Receiver Connector", K::Lookup},
          {"RECEIVER_TIP", "Receiver Tip", K::Lookup}}},
        {"Payments Received",
         {{"CLIENT_PAID_AMOUNT", "Client Paid Amount", K::Money},
          {"CLIENT_PAID_TAX", "Client Paid Tax", K::Money},
          {"THIRD_PARTY_PAID_AMOUNT", "Third Party Paid Amount", K::Money},
          {"THIRD_PARTY_PAID_TAX", "Third Party Paid Tax", K::Money}}},
        {"Returned",
         {{"RETURNED_FOR_CREDIT", "Returned for Credit", K::Check},
          {"DATE_CREDITED", "Date Credited", K::Date}}},
        {"Identifiers",
         {{"FITTING_PK", "Fitting PK", K::Text},
          {"OBJECT_ID", "Record ID", K::Text},
          {"TAG", "Tag", K::Lookup},
          {"CREATED", "Created", K::Text},
          {"AUTHOR", "Created By", K::Text},
          {"UPDATED", "Last Updated", K::Text},
          {"EXPORTED", "Exported", K::Text}}},
    };
    // EAR has no query in ListRows; its fixed list is given here and never refilled.
    const TItems ears{{"L", "Left"}, {"R", "Right"}, {"C", "Remote/ALD"}};
    for (const auto& [category, rows] : groups) {
        const QString group = QString::fromLatin1(category);
        if (!group.isEmpty())
            Card()->AddCategory(group);
        for (const TRowDef& def : rows) {
            const QString field = QString::fromLatin1(def.Field);
            Card()->AddRow({field, QString::fromLatin1(def.Caption), def.Kind, group, 0,
                            field == QLatin1String("EAR") ? ears : lists.value(field)});
        }
    }
}

void TfrmFittings::FormCreate()
{
    TDataset& fittings = Dataset();
    TdmData& dm = *Context().Data;
    // The devices are the source of the two lookup fields and must be open before those are added.
    if (!dm.Devices.IsOpen())
        dm.Devices.Open();
    // DEVICE_MODEL stands for both lookups, since they are always added together.
    if (!fittings.FindField(DeviceModel)) {
        fittings.AddLookupField(DeviceModel, QStringLiteral("DEVICE_PK"), dm.Devices,
                                QStringLiteral("DEVICE_PK"), QStringLiteral("MODEL"),
                                QStringLiteral("Device"));
        fittings.AddLookupField(DeviceCode, QStringLiteral("DEVICE_PK"), dm.Devices,
                                QStringLiteral("DEVICE_PK"), DeviceCode, QStringLiteral("Device Code"));
        // The lookups are fields from the next opening on; the base opens the fittings again.
        if (fittings.IsOpen())
            fittings.Close();
    }
    fittings.SetFieldOrder({DeviceModel, QStringLiteral("EAR"), QStringLiteral("CURRENT_DEVICE")});
    AddRows();
    TfrmData::FormCreate();
    if (TField* ear = fittings.FindField(QStringLiteral("EAR")))
        ear->SetDisplayLabel(QStringLiteral("Ear"));
    if (TField* current = fittings.FindField(QStringLiteral("CURRENT_DEVICE")))
        current->SetDisplayLabel(QStringLiteral("Current"));
    // Until the user has a layout of their own, the card opens with every group shown.
    if (CardLayoutFile().isEmpty() || !QFileInfo::exists(CardLayoutFile()))
        Card()->SetCategoriesExpanded(true);

    auto* model = new TFittingListModel(&fittings, this);
    List()->SetModel(model);
    List()->SetAutoColumnWidth(true);
    // However often the rows are read again, the list keeps to its three columns.
    connect(model, &QAbstractItemModel::modelReset, this, [this] { ShowListColumns(); });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { ShowListColumns(); });
    connect(model, &QAbstractItemModel::columnsInserted, this, [this] { ShowListColumns(); });
    ShowListColumns();
}

void TfrmFittings::ShowListColumns()
{
    auto* model = dynamic_cast<TDatasetModel*>(List()->Model());
    if (!model)
        return;
    // Any column other than these three is hidden, including one with no field behind it.
    static const QStringList shown{DeviceModel, QStringLiteral("EAR"), QStringLiteral("CURRENT_DEVICE")};
    for (int column = 0; column < model->columnCount(); ++column) {
        const TField* field = model->FieldOf(column);
        List()->View()->setColumnHidden(column, !field || !shown.contains(field->FieldName()));
    }
}

void TfrmFittings::RefillLists()
{
    TConnection& db = Context().Data->Session().Connection();
    // Only editors built from ListRows are refilled here; the model and code editors refill
    // through their own connections, and EAR keeps its fixed list.
    for (const TListRow& row : ListRows())
        if (auto* editor = dynamic_cast<TListEditor*>(Card()->Editor(QString::fromLatin1(row.Field))))
            RunGuarded([&] { editor->SetItems(DeviceEditors::Read(db, row.Sql)); });
}

void TfrmFittings::FormShow()
{
    TdmData& dm = *Context().Data;
    // Command group 44 is offered only while SendToAccountsShown holds, and is recomputed on every
    // show.
    TGroupSet groups = MakeGroupSet({1, 2}) | TCommandGroups::SetFor(QStringLiteral("TfrmFittings"));
    if (SendToAccountsShown())
        groups |= MakeGroupSet({44});
    SetCommandGroups(groups);
    // Old fittings show their device even when it is no longer sold.
    dm.Devices.SetPickFilterActive(false);
    // Re-reading the devices brings ones added elsewhere into the model and code lists.
    if (dm.Devices.IsOpen())
        dm.Devices.Refresh();
    else
        dm.Devices.Open();
    // The owners are read again when the box is next used.
    if (dm.OwnerList.IsOpen())
        dm.OwnerList.Close();
    // The items go but the typed text stays; an empty box makes BeforeUse fill it again on next
    // use.
    if (m_serial) {
        const QString typed = m_serial->currentText();
        m_serial->clear();
        m_serial->setEditText(typed);
    }
    // The card's lists are read as it is made; on a later show they are read again for codes added since.
    const bool first = Card()->Tree()->topLevelItemCount() == 0;
    TfrmData::FormShow();
    if (!first)
        RefillLists();
    // What the card shows but no one types: the key and the stamps.
    for (const char* name : {"FITTING_PK", "OBJECT_ID", "CREATED", "AUTHOR", "UPDATED", "EXPORTED"})
        if (TField* field = Dataset().FindField(QString::fromLatin1(name)))
            field->SetReadOnly(true);
    // The old connection is dropped first, so only one refill connection exists at a time.
    disconnect(m_ownersConnection);
    m_ownersConnection = connect(&dm.OwnerList, &TDataset::RowsReset, this, [this] {
        // Only a box already filled is refilled on reset; one never used stays empty and costs
        // nothing.
        if (m_serial && m_serial->count() > 0)
            RunGuarded([this] { FillSerialBox(); });
    });
}

void TfrmFittings::FormHide()
{
    // The refill connection lives only while the form is shown.
    disconnect(m_ownersConnection);
    TfrmData::FormHide();
}

void TfrmFittings::InstallHandlers()
{
    TfrmData::InstallHandlers();
    TDatasetEvents& events = Dataset().Events();
    // Post and Cancel of the main window follow the card into edit and out of it.
    Handlers().Subscribe(events.StateChange, [this](TDataset&) {
        if (Host())
            Host()->NavigatorChanged();
    });
}

QVariant TfrmFittings::LabelSupplier() const
{
    const TDataset& fittings = Dataset();
    if (!fittings.IsOpen() || fittings.CurrentRow() < 0)
        return {};
    const QVariant supplier = fittings.FieldValue(QStringLiteral("SUPPLIER_PK"));
    return supplier.isNull() ? QVariant() : supplier;
}

bool TfrmFittings::SendToAccountsShown() const
{
    const TSettings* settings = Context().Settings;
    return settings &&
           settings->ReadText(Setting::AccountsInterface)
                   .compare(QLatin1String("LAUNCH"), Qt::CaseInsensitive) == 0 &&
           !settings->ReadBool(Setting::AutoExport);
}

void TfrmFittings::FillSerialBox()
{
    TDataset& owners = Context().Data->OwnerList;
    if (!owners.IsOpen())
        owners.Open();
    // Every owner row is fetched so that no fitted serial number is missing from the box.
    owners.FetchAll();
    const QString typed = m_serial->currentText();
    // Signals are blocked while the box is emptied and refilled, so the clearing and adding do not
    // reach its listeners.
    const QSignalBlocker block(m_serial);
    m_serial->clear();
    for (int row = 0; row < owners.RowCount(); ++row) {
        const QString serial = owners.RowValue(row, QStringLiteral("SERIAL_NUMBER")).toString().trimmed();
        const QString owner = owners.RowValue(row, QStringLiteral("LIST_NAME")).toString().trimmed();
        // The text is "serial  –  owner", two spaces on each side of an en dash, or the serial
        // alone; the item data is FITTING_PK. A serial AB12 with owner X shows as "AB12  –  X".
        m_serial->addItem(owner.isEmpty() ? serial : serial + QStringLiteral("  \u2013  ") + owner,
                          owners.RowValue(row, QStringLiteral("FITTING_PK")));
    }
    // No item stays chosen and the typed text is put back, so refilling never changes what the
    // user typed.
    m_serial->setCurrentIndex(-1);
    m_serial->setEditText(typed);
}

bool TfrmFittings::FindOwner()
{
    const QString typed = m_serial->currentText().trimmed();
    if (typed.isEmpty())
        return false;
    // A serial typed before the box was ever opened or focused makes the box fill now.
    if (m_serial->count() == 0)
        FillSerialBox();
    // An entry chosen from the list, else the serial number typed (with or without its owner).
    int index = m_serial->findText(typed, Qt::MatchFixedString);
    if (index < 0) {
        // The part before the first separator: "ab12  –  X" gives "ab12", and a bare "ab12" stays
        // as it is.
        const QString serial = typed.section(QStringLiteral("  \u2013  "), 0, 0).trimmed();
        // The first item whose serial matches, ignoring case, is taken; for a serial fitted more
        // than once, the later fittings are not reached.
        for (int i = 0; i < m_serial->count() && index < 0; ++i)
            if (m_serial->itemText(i)
                    .section(QStringLiteral("  \u2013  "), 0, 0)
                    .trimmed()
                    .compare(serial, Qt::CaseInsensitive) == 0)
                index = i;
    }
    if (index < 0) {
        ShowMessageBox(QStringLiteral("No fitting has the serial number \"%1\".").arg(typed),
                       TMessageKind::Information);
        return false;
    }
    m_serial->setCurrentIndex(index);
    // The chosen item's data is the fitting's FITTING_PK.
    return GoToFitting(m_serial->itemData(index));
}

bool TfrmFittings::GoToFitting(const QVariant& fittingKey)
{
    if (!m_rules || fittingKey.isNull())
        return false;
    // Moving away from a fitting being edited is refused until it is saved or cancelled.
    if (Dataset().IsEditing()) {
        ShowMessageBox(QString::fromLatin1(SaveOrCancelText), TMessageKind::Warning);
        return false;
    }
    // Context().GoToClient may be empty; TFittingRules then locates the client in Clients itself.
    if (!m_rules->GoToClient(fittingKey, Context().GoToClient))
        return false;
    if (Context().OpenWorkArea)
        Context().OpenWorkArea(QStringLiteral("frmFittings"));
    // The list scrolls to the fitting that has become current.
    List()->ShowSourceRow(Dataset().CurrentRow());
    return true;
}

void TfrmFittings::CopyFitting()
{
    TFittingRules::CopyFitting(Dataset());
}

void TfrmFittings::SendFitting()
{
    // The form's object name is passed as the work area.
    if (m_rules)
        m_rules->SendFitting(objectName());
}

bool TfrmFittings::CanPerform(TOperation operation, const QString& command) const
{
    const TDataset& fittings = Dataset();
    const bool onFitting = fittings.IsOpen() && fittings.CurrentRow() >= 0;
    if (operation == TOperation::TestOperation && command == QLatin1String("dxbCopyL2R"))
        return onFitting && !fittings.IsEditing() && !fittings.IsReadOnly();
    // The owner lookup is always available.
    if (operation == TOperation::FindOwner)
        return true;
    if (operation == TOperation::Own && command == QLatin1String("dxbSerialNo"))
        return true;
    if (operation == TOperation::Own && command == QLatin1String("dxbSendToAccounts"))
        return onFitting && SendToAccountsShown();
    return TfrmData::CanPerform(operation, command);
}

void TfrmFittings::Perform(TOperation operation, const QString& command)
{
    if (operation == TOperation::TestOperation && command == QLatin1String("dxbCopyL2R"))
        CopyFitting();
    else if (operation == TOperation::FindOwner)
        FindOwner();
    else if (operation == TOperation::Own && command == QLatin1String("dxbSerialNo")) {
        // Focus fills the box through its event filter; the popup's BeforeUse then finds it filled
        // and reads nothing again.
        m_serial->setFocus();
        m_serial->showPopup();
    } else if (operation == TOperation::Own && command == QLatin1String("dxbSendToAccounts"))
        SendFitting();
    else
        TfrmData::Perform(operation, command);
}
