/*
 * Builds the table of code lists once from a fixed array of literal rows, and turns a chosen entry
 * into its screen. MakeCodeLists derives each entry's form name, form class and caption from its
 * navigation caption. CodeLists caches the result, FindCodeList looks entries up in it, and
 * CreateCodeList picks a card screen, the tags screen or a plain list. Card screens read the
 * entry's Rules bits to add the copy-to-insurers action and the city-to-postcode proposal, and
 * they offer the address-label command when their command groups allow it.
 */
#include "forms/CodeLists.h"

#include "core/data/DatasetRoutines.h"
#include "core/data/TDataset.h"
#include "core/data/TField.h"
#include "core/dm/TdmData.h"
#include "core/messages/TMessenger.h"
#include "core/shell/Navigation.h"
#include "forms/BrowseCardsForm.h"
#include "forms/LabelsForm.h"
#include "forms/TagsForm.h"
#include "forms/logic/FormRules.h"
#include "widgets/TRecordCard.h"

#include <QAction>

namespace {

// One literal row of the table. Sql and Title default to null, so most rows give only the first
// five fields.
struct TRow
{
    const char* Caption; // the navigation item's
    const char* Dataset;
    bool Cards;
    const char* TableName;
    int Rules;
    const char* Sql = nullptr;
    const char* Title = nullptr; // when the screen's caption is not the item's
};

// These name the values of the Cards field, so each row reads as List or Cards instead of a bare
// false or true.
constexpr bool List = false;
constexpr bool Cards = true;

QList<TCodeList> MakeCodeLists()
{
    using R = TCodeList;
    // An empty Dataset, as in "Calendar Cancelled", marks a screen that reads its own Sql. An
    // empty TableName leaves the card screen's table name empty.
    const TRow rows[] = {
        {"Address Book", "Address_Book", Cards, "ADDRESS_BOOK", R::CityPostcode},
        {"Audiogram Type", "Audiogram_Type", List, "", R::None},
        {"Authorised Persons", "Authorised_Persons", List, "", R::None},
        {"Battery Sizes", "Battery_Sizes", List, "", R::None},
        {"Calendar Cancelled", "", List, "", R::None,
         "SELECT * FROM CALENDAR_CANCELLED ORDER BY WHY_CANCELLED"},
        {"Calendar Labels", "Calendar_Labels", List, "", R::None},
        {"Calendar Resources", "Resources", Cards, "CALENDAR_RESOURCES", R::None},
        {"Calendar Views", "Calendar_Views", List, "", R::None},
        {"Client Types", "Orders_Client_Type", List, "", R::None, nullptr, "Order Client Types"},
        {"Companies", "Companies", Cards, "COMPANIES", R::CityPostcode | R::CopyToInsurers},
        {"Connectors", "Connectors", List, "", R::None},
        {"Consumable Items", "Consumables", List, "", R::None},
        {"Device Categories", "Tiers", Cards, "TIERS", R::None},
        {"Device Colours", "Colours", List, "", R::None},
        {"Device Technology", "Devices_Technology", List, "", R::None},
        {"Devices", "Devices", Cards, "DEVICES", R::None},
        {"Employee Letters", "Industrial_Letters", List, "", R::None},
        {"Error Codes", "eClaims_Errors", List, "", R::None},
        {"External Clients", "PMI", Cards, "", R::None},
        {"Fitting Status", "Fittings_Status", List, "", R::None},
        {"Fitting Type", "Fittings_Type", List, "", R::None},
        {"Insurers", "Insurance_Companies", Cards, "INSURANCE_COMPANIES", R::CityPostcode},
        {"Items", "Items", Cards, "ITEMS", R::None},
        {"Minor CSIDs", "Minor_CSIDs", List, "", R::None},
        {"Note Types", "Notes_Type", List, "", R::None},
        {"OHS Fees", "OHS_Fees", List, "", R::None},
        {"Order Codes", "Orders_Order_Code", List, "", R::None},
        {"Order Forms", "Orders_Forms", Cards, "ORDERS_FORMS", R::None},
        {"Order Materials", "Orders_Material", List, "", R::None},
        {"Order Shells", "Orders_Shell", List, "", R::None},
        {"Order Styles", "Orders_Style", List, "", R::None},
        {"Order Tubing", "Orders_Tubing", List, "", R::None},
        {"Order Types", "Orders_Order_Type", List, "", R::None},
        {"Order Vents", "Orders_Vent", List, "", R::None},
        {"Order Wax Control", "Orders_Wax", List, "", R::None},
        {"Postcodes", "Postcodes", List, "", R::None},
        {"Practice && Providers", "Provider_Numbers", Cards, "PROVIDER_NUMBERS", R::None},
        {"Practitioners && Staff", "Practitioners", Cards, "PRACTITIONERS", R::None},
        {"Recall Codes", "Recalls_Code", List, "", R::None},
        {"Receivers", "Receivers", List, "", R::None},
        {"Sites", "Sites", Cards, "SITES", R::CityPostcode},
        {"Special Days", "Calendar_Holidays", List, "", R::None},
        {"Suppliers", "Suppliers", Cards, "SUPPLIERS", R::CityPostcode},
        {"Tags", "Tags", List, "", R::None},
        {"Templates", "Templates", List, "", R::None},
        {"Third Parties", "Orders_Third_Party", List, "", R::None},
        {"Tips", "Tips", List, "", R::None},
        {"Titles", "Titles", List, "", R::None},
        {"Tympanograms", "Tympanogram_Type", List, "", R::None},
        {"Word Lists", "Word_Lists", List, "", R::None},
    };
    // The names are derived, not listed. For example, if FormNameFor turns "Address Book" into
    // "frmAddressBook", then FormClass becomes "TfrmAddressBook", and Caption comes from
    // DisplayCaption because the row has no Title.
    QList<TCodeList> lists;
    for (const TRow& row : rows) {
        TCodeList list;
        const QString caption = QString::fromLatin1(row.Caption);
        list.FormName = TNavigation::FormNameFor(caption);
        list.FormClass = QStringLiteral("T") + list.FormName;
        // Only "Client Types" gives a Title, so its screen is captioned "Order Client Types" while
        // its form name still comes from "Client Types".
        list.Caption = row.Title ? QString::fromLatin1(row.Title) : TNavigation::DisplayCaption(caption);
        list.Dataset = QString::fromLatin1(row.Dataset);
        // Rows without a statement keep a null Sql.
        list.Sql = row.Sql ? QString::fromLatin1(row.Sql) : QString();
        list.Cards = row.Cards;
        list.TableName = QString::fromLatin1(row.TableName);
        list.Rules = row.Rules;
        lists << list;
    }
    return lists;
}

// A plain list; a list with its own statement reads it through the screen's own query.
class TfrmCodeList : public TfrmBrowse
{
public:
    TfrmCodeList(const TCodeList& list, const TFormContext& context, TDataset* dataset, QWidget* parent)
        : TfrmBrowse(context, dataset, parent, list.FormClass)
    {
        // A null dataset means the entry named none. The statement is set on the screen's own
        // query and the grid is bound to it, but the query is not opened here.
        if (!dataset) {
            Query().SetSql(list.Sql);
            SetGridDataset(&Query());
        }
    }
};

// A card list with the rules its table asks for.
class TfrmCodeCards : public TfrmBrowseCards
{
public:
    TfrmCodeCards(const TCodeList& list, const TFormContext& context, TDataset* dataset, QWidget* parent)
        : TfrmBrowseCards(context, dataset, parent, list.FormClass), m_rules(list.Rules)
    {
        SetTableName(list.TableName);
        // In the table, only "Companies" carries this bit. The action runs through RunGuarded,
        // like the other menu handlers.
        if (m_rules & TCodeList::CopyToInsurers) {
            auto* copy = new QAction(QStringLiteral("Copy to Insurers"), this);
            copy->setObjectName(QStringLiteral("CopytoInsurers1"));
            connect(copy, &QAction::triggered, this, [this] { RunGuarded([this] { CopyToInsurers(); }); });
            // With ActionsContextMenu, the card's right-click menu lists the actions added to it.
            Card()->setContextMenuPolicy(Qt::ActionsContextMenu);
            Card()->addAction(copy);
        }
    }

    // Does nothing unless there is an open grid dataset with a current row and a data module. It
    // settles the company row, opens the insurers dataset, then has CopyRecordAsNew add the
    // current company to the insurers as a new record.
    void CopyToInsurers()
    {
        TDataset* companies = GridDataset();
        if (!companies || !companies->IsOpen() || companies->CurrentRow() < 0 || !Context().Data)
            return;
        companies->CheckBrowseMode();
        TDataset& insurers = Context().Data->Insurance_Companies;
        insurers.Open();
        CopyRecordAsNew(*companies, insurers, true);
    }

    // "Address Label" of the lists whose command groups show it.
    bool CanPerform(TOperation operation, const QString& command) const override
    {
        // Enabled only when bit 39 of the screen's command groups is set and the grid has an open
        // dataset with a current row. Other commands fall through to the base.
        if (operation == TOperation::Own && command == QLatin1String("dxbPrintLabel"))
            return CommandGroups().test(39) && GridDataset() && GridDataset()->IsOpen() &&
                   GridDataset()->CurrentRow() >= 0;
        return TfrmBrowseCards::CanPerform(operation, command);
    }
    void Perform(TOperation operation, const QString& command) override
    {
        if (operation == TOperation::Own && command == QLatin1String("dxbPrintLabel")) {
            // Perform checks CanPerform again, so a call with no current row prints nothing. The
            // command is handled here either way and never reaches the base.
            if (CanPerform(operation, command))
                PrintRecordLabel(this, Context(), *GridDataset(), TableName());
            return;
        }
        TfrmBrowseCards::Perform(operation, command);
    }

protected:
    // The base subscribes first. Then, for CityPostcode entries with a data module, a data change
    // proposes a postcode only when the changed field is CITY and the dataset is being edited.
    void InstallHandlers() override
    {
        TfrmBrowseCards::InstallHandlers();
        if ((m_rules & TCodeList::CityPostcode) && Context().Data)
            Handlers().Subscribe(GridDataset()->Events().DataChange, [this](TDataset& ds, TField* field) {
                if (field && field->FieldName() == QLatin1String("CITY") && ds.IsEditing())
                    ProposePostcode(ds, Context().Data->Session().Connection());
            });
    }

private:
    // Bitmask of TCodeList::TRule values, combined with |. For example, "Companies" holds
    // CityPostcode | CopyToInsurers, which is 1 | 2 = 3.
    int m_rules;
};

} // namespace

// The function-local static is built on the first call and never changed afterwards. Every later
// call returns the same list, so pointers handed out by FindCodeList stay valid.
const QList<TCodeList>& CodeLists()
{
    static const QList<TCodeList> lists = MakeCodeLists();
    return lists;
}

// A linear, case-insensitive search over the form names. The first match wins, and null is
// returned when none matches.
const TCodeList* FindCodeList(const QString& formName)
{
    for (const TCodeList& list : CodeLists())
        if (list.FormName.compare(formName, Qt::CaseInsensitive) == 0)
            return &list;
    return nullptr;
}

TfrmCVBasicForm* CreateCodeList(const TCodeList& list, const TFormContext& context, QWidget* parent)
{
    // An entry with no Dataset name gets a null dataset, and its screen uses its own query.
    // Otherwise the data module's dataset is looked up by name, so context.Data must be set.
    TDataset* dataset = list.Dataset.isEmpty() ? nullptr : &context.Data->Dataset(list.Dataset);
    TfrmBrowse* form = nullptr;
    // The order matters: card entries become TfrmCodeCards; a list named "frmTags" gets its own
    // screen class; every other list gets TfrmCodeList.
    if (list.Cards)
        form = new TfrmCodeCards(list, context, dataset, parent);
    else if (list.FormName == QLatin1String("frmTags"))
        form = new TfrmTags(context, dataset, parent, list.FormClass);
    else
        form = new TfrmCodeList(list, context, dataset, parent);
    form->setWindowTitle(list.Caption);
    return form;
}
