/*
 * The OHS claims record screen: a card of claim fields in categories, with the left and right ear
 * device rows nested under Devices, beside a list that shows only the service date and item. On
 * each showing, the lookups for items, sites, practitioners, devices, tiers and authorised persons
 * are read from the database and filled into the card's combo boxes; while a claim is being
 * inserted, only active entries are offered. Dataset events drive UpkeepView. It rereads the
 * item's kinds when the item or service date changes, shows and hides rows, sets the tier focus,
 * reopens the data module's schedules for a browsed claim and refreshes the main window's
 * commands. The only claim command carried out here is sending a claim to pending.
 */
#include "claims/ui/ClaimsForm.h"

#include "claims/ClaimRules.h"
#include "claims/PendingClaims.h"
#include "claims/Schedules.h"
#include "core/data/TDataset.h"
#include "core/data/TField.h"
#include "core/db/TDecimal.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/dm/TdmData.h"
#include "core/messages/TMessenger.h"
#include "core/shell/CommandGroups.h"
#include "widgets/TDataGrid.h"
#include "widgets/TRecordCard.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>

namespace {

// The card's category captions. ExpandCategory and NestEarRows find categories by matching these
// against the tree's top-level texts.
const QString DevicesCategory = QStringLiteral("Devices");
const QString DeclarationCategory = QStringLiteral("Claim Declaration");
const QString EClaimCategory = QStringLiteral("e-Claim");
const QString IdentifiersCategory = QStringLiteral("Identifiers");

// Set on `Claims` once the screen's display fields are defined: the dataset keeps them for the run.
const char* const DisplayFieldsDefined = "claimsFormFields";

// Both an invalid QVariant and a null value of any type count as no key.
bool IsNullValue(const QVariant& value)
{
    return !value.isValid() || value.isNull();
}

// Builds one card row. In the calls below, earTag is 1 for left-ear rows, 2 for right-ear rows and
// 0 for all others.
TCardRow Row(const char* field, const char* caption, TCardEditorKind kind = TCardEditorKind::Text,
             const QString& category = {}, int earTag = 0)
{
    TCardRow row;
    row.FieldName = QString::fromLatin1(field);
    row.Caption = QString::fromLatin1(caption);
    row.Kind = kind;
    row.Category = category;
    row.EarTag = earTag;
    return row;
}

// A value of another shared list by key, for the claim's display fields.
QVariant LookUp(TDataset* list, const char* keyField, const QVariant& key, const char* resultField)
{
    // A missing list, a missing key or a closed list gives an empty value, which shows as a blank
    // cell.
    if (!list || IsNullValue(key) || !list->IsOpen())
        return {};
    list->FetchAll();
    const QString keyName = QString::fromLatin1(keyField);
    for (int row = 0; row < list->RowCount(); ++row) {
        const QVariant value = list->RowValue(row, keyName);
        // Keys are compared as trimmed text, so an ELOG_PK of 12 matches "12 ". The first matching
        // row wins, and no match gives an empty value.
        if (value.toString().trimmed() == key.toString().trimmed())
            return list->RowValue(row, QString::fromLatin1(resultField));
    }
    return {};
}

QString Text(const TDataset& dataset, const char* field)
{
    // The trimmed text of the current row's field.
    return dataset.FieldValue(QString::fromLatin1(field)).toString().trimmed();
}

} // namespace

TfrmClaims::TfrmClaims(const TFormContext& context, TClaimRules* rules, QWidget* parent)
    : TfrmData(context, context.Data->Claims, parent), m_rules(rules)
{
    setObjectName(QStringLiteral("frmClaims"));
    AddCommandGroups(TCommandGroups::SetFor(QStringLiteral("TfrmClaims")));
    setWindowTitle(QStringLiteral("OHS Claims"));
    SetHelpKeyword(QStringLiteral("OHS Claims"));
    SetTableName(QStringLiteral("CLAIMS"));

    // The card's menu: how sites, practitioners and devices are picked, and the 3-FAHLs of the client.
    TRecordCard* card = Card();
    // The card's context menu: three pairs of lookup modes, each pair switching one lookup, then a
    // separator and the 3-FAHL refresh.
    auto* separator = new QAction(card);
    separator->setSeparator(true);
    card->addAction(separator);
    // Each pair shares an exclusive QActionGroup, so checking one action unchecks the other. The
    // group belongs to the form and the actions to the card.
    auto pair = [this, card](QAction* first, QAction* second) {
        auto* group = new QActionGroup(this);
        group->addAction(first);
        group->addAction(second);
        card->addAction(first);
        card->addAction(second);
    };
    // The first action of each pair starts checked.
    QAction* siteNumber =
        AddModeAction(QStringLiteral("LookupSitebyNumber"), QStringLiteral("Lookup Site by Number"), true);
    QAction* siteLocation = AddModeAction(QStringLiteral("LookupSitebyLocation"),
                                          QStringLiteral("Lookup Site by Location"), false);
    connect(siteNumber, &QAction::triggered, this, [this] { SetSiteLookup(TSiteLookup::Number); });
    connect(siteLocation, &QAction::triggered, this, [this] { SetSiteLookup(TSiteLookup::Location); });
    pair(siteNumber, siteLocation);
    QAction* practitionerNumber = AddModeAction(QStringLiteral("LookupPractitionerbyNumber"),
                                                QStringLiteral("Lookup Practitioner by Number"), true);
    QAction* practitionerName = AddModeAction(QStringLiteral("LookupPractitionerbyName"),
                                              QStringLiteral("Lookup Practitioner by Name"), false);
    connect(practitionerNumber, &QAction::triggered, this,
            [this] { SetPractitionerLookup(TPractitionerLookup::Number); });
    connect(practitionerName, &QAction::triggered, this,
            [this] { SetPractitionerLookup(TPractitionerLookup::Name); });
    pair(practitionerNumber, practitionerName);
    QAction* deviceCode = AddModeAction(QStringLiteral("LookupbyDeviceCode"),
                                        QStringLiteral("Lookup Device by Device Code"), true);
    QAction* deviceModel =
        AddModeAction(QStringLiteral("LookupbyModel"), QStringLiteral("Lookup Device by Model"), false);
    connect(deviceCode, &QAction::triggered, this, [this] { SetDeviceLookup(TDeviceLookup::Code); });
    connect(deviceModel, &QAction::triggered, this, [this] { SetDeviceLookup(TDeviceLookup::Model); });
    pair(deviceCode, deviceModel);
    auto* separator2 = new QAction(card);
    separator2->setSeparator(true);
    card->addAction(separator2);
    auto* refresh = new QAction(QStringLiteral("Refresh 3-FAHLs from Client Details"), card);
    refresh->setObjectName(QStringLiteral("Refresh3FAHLSfromClientDetails"));
    connect(refresh, &QAction::triggered, this,
            [this] { RunGuarded([this] { Refresh3FAHLsFromClientDetails(); }); });
    card->addAction(refresh);
}

QAction* TfrmClaims::AddModeAction(const QString& name, const QString& text, bool checked)
{
    auto* action = new QAction(text, Card());
    action->setObjectName(name);
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
}

void TfrmClaims::FormCreate()
{
    // The item lists of the programme's flags, the fitting-date settings and today's item schedule.
    if (m_rules)
        m_rules->Prepare();
    AddDisplayFields();
    AddCardRows();
    // Nesting happens before TfrmData::FormCreate below, because the rows must move before their
    // editors exist.
    NestEarRows();
    // The list's columns follow this order from the start.
    Dataset().SetFieldOrder({QStringLiteral("SERVICE_DATE"), QStringLiteral("ITEM")});
    TfrmData::FormCreate();
    KeepListToDateAndItem();
    if (TCardEditor* voucher = Card()->Editor(QStringLiteral("OHS_NUMBER")))
        if (auto* edit = qobject_cast<QLineEdit*>(voucher->Widget())) {
            // Ten letters or digits, then "-" and the issue date as DDMMYYYY: the client record's voucher.
            edit->setMaxLength(19);
            // The pattern also accepts partial input while typing, such as "AB12" or "ABC123-45".
            // The part after "-" takes at most eight digits, so the maximum length is 10 + 1 + 8 =
            // 19.
            edit->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[A-Za-z0-9]{0,10}(-[0-9]{0,8})?")), edit));
        }
}

void TfrmClaims::AddDisplayFields()
{
    TDataset& claims = Dataset();
    // The flag lives on the shared dataset, so a second FormCreate, from this screen or another
    // one on `Claims`, does not add the calculated fields twice.
    if (claims.property(DisplayFieldsDefined).toBool())
        return;
    // The flag is set before the fields are added. Afterwards, an open dataset that is not being
    // edited is closed, so the new fields appear at its next open.
    claims.setProperty(DisplayFieldsDefined, true);
    // The batch that carried the claim by its number and Minor CSID, and a rejected claim's error by its
    // text.
    TdmData& dm = *Context().Data;
    TDataset* log = &dm.eClaims_Log;
    TDataset* errors = &dm.eClaims_Errors;
    // Each calculated field looks up its value row by row in the batch log or the error list, so
    // it reflects the current contents of those lists.
    claims.AddCalculatedField(
        QStringLiteral("BATCH_NUMBER"), TFieldType::VarChar,
        [log](const TDataset& ds, int row) {
            return LookUp(log, "ELOG_PK", ds.RowValue(row, QStringLiteral("ELOG_PK")), "BATCH_NUMBER");
        },
        QStringLiteral("Batch"));
    claims.AddCalculatedField(
        QStringLiteral("MINOR_CSID"), TFieldType::VarChar,
        [log](const TDataset& ds, int row) {
            return LookUp(log, "ELOG_PK", ds.RowValue(row, QStringLiteral("ELOG_PK")), "MINOR_CSID");
        },
        QStringLiteral("Minor CSID"));
    claims.AddCalculatedField(
        QStringLiteral("ERROR_MESSAGE"), TFieldType::VarChar,
        [errors](const TDataset& ds, int row) {
            return LookUp(errors, "ERROR_CODE", ds.RowValue(row, QStringLiteral("ERROR_CODE")),
                          "ERROR_MESSAGE");
        },
        QStringLiteral("Error"));
    // The fields are made as the dataset opens.
    if (claims.IsOpen() && !claims.IsEditing())
        claims.Close();
}

void TfrmClaims::AddCardRows()
{
    using K = TCardEditorKind;
    TRecordCard* card = Card();
    // The claim's own rows come first, with no category.
    for (const TCardRow& row :
         {Row("SERVICE_DATE", "Service Date", K::Date), Row("ITEM", "Item", K::Lookup),
          Row("SITE_NUMBER", "Site", K::Lookup), Row("PRACTITIONER_NUMBER", "Practitioner", K::Lookup),
          Row("ITEM_AMOUNT", "Item Amount", K::Money), Row("ITEM_TAX", "Item Tax", K::Money),
          Row("REHAB_DATE", "Rehab Date", K::Date), Row("MANUAL_CLAIM", "Manual Claim", K::Check),
          Row("PAID", "Paid", K::Check)})
        card->AddRow(row);
    // The same nine rows are added for each ear, prefixed L_ or R_ and tagged 1 or 2: for example
    // L_DEVICE_CODE with tag 1 and R_TAX with tag 2.
    for (const auto& [ear, tag] : {std::pair{"L_", 1}, std::pair{"R_", 2}}) {
        const QList<std::tuple<const char*, const char*, K>> rows{
            {"DEVICE_CODE", "Device Code", K::Lookup},
            {"FITTING_DATE", "Fitting Date", K::Date},
            {"TIER", "Category (Top-up Device Only)", K::Lookup},
            {"SERIAL_NUMBER", "Serial Number", K::Text},
            {"CLIENT_PAYS", "Client Pays", K::Money},
            {"AMOUNT", "Amount", K::Money},
            {"BTE_FEE", "Dispensing Fee", K::Money},
            {"OHS_PAYS", "OHS Pays", K::Money},
            {"TAX", "Tax", K::Money}};
        for (const auto& [column, caption, kind] : rows) {
            // The QByteArray keeps the joined name alive while Row copies it into a QString.
            const QByteArray field = QByteArray(ear) + column;
            card->AddRow(Row(field.constData(), caption, kind, DevicesCategory, tag));
        }
    }
    // BATCH_NUMBER, MINOR_CSID and ERROR_MESSAGE here are the calculated fields added in
    // AddDisplayFields.
    for (const TCardRow& row :
         {Row("AUTHORISED_PERSON", "Authorised Person", K::Lookup, DeclarationCategory),
          Row("AUTHORISED_PERSON_SIGNED", "Authorised Person Signed", K::Date, DeclarationCategory),
          Row("CLIENT_SIGNED", "Client Signed", K::Date, DeclarationCategory),
          Row("STILL_ELIGIBLE", "Still Eligible?", K::Check, DeclarationCategory),
          Row("WILL_PAY_FEE", "Has Paid/Will Pay Fee", K::Check, DeclarationCategory),
          Row("MAINTENANCE_AMOUNT", "Maintenance Amount", K::Money, DeclarationCategory),
          Row("MAINTENANCE_PAID", "Maintenance Paid", K::Date, DeclarationCategory),
          Row("TOTAL_CLIENT_PAYS", "Total Cost to Client", K::Money, DeclarationCategory),
          Row("BATCH_NUMBER", "Batch", K::Text, EClaimCategory),
          Row("MINOR_CSID", "Minor CSID", K::Text, EClaimCategory),
          Row("E_CLAIM", "e-Claim", K::Check, EClaimCategory),
          Row("PENDING", "Pending", K::Check, EClaimCategory),
          Row("PROCESSING", "Processing", K::Check, EClaimCategory),
          Row("PAYMENT_DUE", "Payment Due", K::Date, EClaimCategory),
          Row("ERROR_MESSAGE", "Error", K::Text, EClaimCategory),
          Row("OHS_NUMBER", "Voucher Number", K::Text, IdentifiersCategory),
          Row("L_3FAHL", "Left 3-FAHL", K::Text, IdentifiersCategory, 1),
          Row("R_3FAHL", "Right 3-FAHL", K::Text, IdentifiersCategory, 2),
          Row("TAG", "Tag", K::Text, IdentifiersCategory),
          Row("CLAIM_PK", "Claim Key", K::Text, IdentifiersCategory),
          Row("OBJECT_ID", "Record ID", K::Text, IdentifiersCategory),
          Row("CREATED", "Created", K::Text, IdentifiersCategory),
          Row("AUTHOR", "Created By", K::Text, IdentifiersCategory),
          Row("EXPORTED", "Exported", K::Text, IdentifiersCategory),
          Row("UPDATED", "Last Updated", K::Text, IdentifiersCategory)})
        card->AddRow(row);
}

void TfrmClaims::NestEarRows()
{
    // "Devices" holds a "Left Ear" and a "Right Ear" part. The rows move before their editors are made:
    // a row's editor does not survive a move in the tree.
    QTreeWidget* tree = Card()->Tree();
    // The Devices category is found by its caption. Without it, nothing is nested.
    QTreeWidgetItem* devices = nullptr;
    for (int i = 0; i < tree->topLevelItemCount() && !devices; ++i)
        if (tree->topLevelItem(i)->text(0) == DevicesCategory)
            devices = tree->topLevelItem(i);
    if (!devices)
        return;
    // All Devices children are taken out first. Each is then put under the left or the right part
    // by whether the field name in its UserRole starts with "L_".
    const QList<QTreeWidgetItem*> rows = devices->takeChildren();
    auto ear = [devices](const QString& caption, const QColor& colour) {
        auto* item = new QTreeWidgetItem(devices, {caption});
        QFont font = item->font(0);
        font.setBold(true);
        item->setFont(0, font);
        item->setForeground(0, colour);
        item->setFirstColumnSpanned(true);
        // Enabled only, so an ear heading can be neither selected nor edited.
        item->setFlags(Qt::ItemIsEnabled);
        return item;
    };
    QTreeWidgetItem* left = ear(QStringLiteral("Left Ear"), TRecordCard::LeftEarColour);
    QTreeWidgetItem* right = ear(QStringLiteral("Right Ear"), TRecordCard::RightEarColour);
    for (QTreeWidgetItem* row : rows)
        (row->data(0, Qt::UserRole).toString().startsWith(QLatin1String("L_")) ? left : right)->addChild(row);
    left->setExpanded(true);
    right->setExpanded(true);
}

void TfrmClaims::KeepListToDateAndItem()
{
    // The list beside the card names each claim by its service date and item; the card shows the rest.
    TDataset& claims = Dataset();
    TDataGrid* list = List();
    // A label is set only while it still equals the raw field name, so a label set elsewhere is
    // kept.
    const auto keep = [list, &claims] {
        if (TField* date = claims.FindField(QStringLiteral("SERVICE_DATE"));
            date && date->DisplayLabel() == date->FieldName())
            date->SetDisplayLabel(QStringLiteral("Service Date"));
        if (TField* item = claims.FindField(QStringLiteral("ITEM"));
            item && item->DisplayLabel() == item->FieldName())
            item->SetDisplayLabel(QStringLiteral("Item"));
        const QList<TField*> fields = claims.DisplayFields();
        // View columns are matched to display fields by position. Every column other than
        // SERVICE_DATE and ITEM is hidden.
        for (int column = 0; column < fields.size(); ++column) {
            const QString name = fields.at(column)->FieldName().toUpper();
            list->View()->setColumnHidden(column, name != u"SERVICE_DATE" && name != u"ITEM");
        }
    };
    keep();
    // The hiding is applied again after a model reset, a layout change, inserted columns and each
    // open, so it holds for whatever columns the model has after each of them.
    if (QAbstractItemModel* model = list->View()->model()) {
        connect(model, &QAbstractItemModel::modelReset, list, keep);
        connect(model, &QAbstractItemModel::layoutChanged, list, keep);
        connect(model, &QAbstractItemModel::columnsInserted, list, keep);
    }
    connect(&claims, &TDataset::Opened, list, keep);
}

void TfrmClaims::FormShow()
{
    // The lookups are read from the database at every showing, so sites, practitioners or devices
    // added since the last showing appear.
    ReadLookups();
    TfrmData::FormShow();
    // Today's item schedule opens first. UpkeepView below opens the claim's own schedules once a
    // claim is being browsed.
    RunGuarded([this] { OpenItemSchedule(*Context().Data, QDate::currentDate()); });
    FillLookups();
    // This key has no "|", so it can never equal an item|date key. The next UpkeepView therefore
    // rereads the item's kinds and the Devices expansion.
    m_upkeptItem = QStringLiteral("\x01");
    UpkeepView();
}

void TfrmClaims::FormHide()
{
    TfrmData::FormHide();
    // The lookups offer every row again (the active-only lists belong to a new claim).
    m_upkeptInsert = false;
}

void TfrmClaims::InstallHandlers()
{
    TfrmData::InstallHandlers();
    TDatasetEvents& events = Dataset().Events();
    Handlers().Subscribe(events.AfterScroll, [this](TDataset&) { UpkeepView(); });
    Handlers().Subscribe(events.AfterOpen, [this](TDataset&) { UpkeepView(); });
    Handlers().Subscribe(events.AfterPost, [this](TDataset&) { UpkeepView(); });
    // Only changes to the fields that decide the visible rows, the tier focus or the item's kinds
    // update the view. A change that names no field is ignored.
    Handlers().Subscribe(events.DataChange, [this](TDataset&, TField* field) {
        if (!field)
            return;
        const QString name = field->FieldName().toUpper();
        if (name == u"ITEM" || name == u"ERROR_CODE" || name == u"SERVICE_DATE" ||
            name.endsWith(u"_DEVICE_CODE"))
            UpkeepView();
    });
}

void TfrmClaims::dfStateChange(TDataset& dataset)
{
    TfrmData::dfStateChange(dataset);
    const bool inserting = dataset.State() == TDataset::TState::Insert;
    // The lookups are refilled only when entering or leaving insert, not on every state change.
    if (inserting != m_upkeptInsert) {
        // A new claim is entered against the practice's active sites, practitioners and devices.
        m_upkeptInsert = inserting;
        FillLookups();
    }
    if (inserting) {
        // A new claim opens on the declaration, with the devices and e-claim categories closed.
        ExpandCategory(DeclarationCategory, true);
        ExpandCategory(DevicesCategory, false);
        ExpandCategory(EClaimCategory, false);
    }
    UpkeepView();
}

// ---- lookups ----

void TfrmClaims::ReadLookups()
{
    TConnection& db = Context().Data->Session().Connection();
    // Each list is read in its own read-committed transaction, committed after its cursor is
    // closed.
    auto read = [&db](const QString& sql, const std::function<TChoice(TStatement&)>& make) {
        QList<TChoice> choices;
        TTransaction tr(db, {TTransaction::TIsolation::ReadCommitted, true});
        TStatement st(tr, sql);
        st.Execute();
        while (st.Next())
            choices << make(st);
        st.CloseCursor();
        tr.Commit();
        return choices;
    };
    auto text = [](TStatement& st, int column) { return st.Value(column).toString().trimmed(); };
    // Any value other than "F", including null, counts as active.
    auto active = [](TStatement& st, int column) { return st.Value(column).toString() != u"F"; };
    // One entry per item across all schedule rows; the description is the greatest one among its
    // rows. The order key pads the item to ten characters, so "85" becomes "0000000085".
    m_items =
        read(QStringLiteral("SELECT ITEM, MAX(DESCRIPTION) FROM ITEMS GROUP BY ITEM"), [&](TStatement& st) {
            const QString item = text(st, 0);
            const QString description = text(st, 1);
            // Items sort by number ("1" before "600"), whatever their text.
            return TChoice{item, description.isEmpty() ? item : item + QStringLiteral(" - ") + description,
                           item.rightJustified(10, u'0'), true};
        });
    const QList<TChoice> sites = read(
        QStringLiteral("SELECT SITE_NUMBER, LOCATION, IS_ACTIVE FROM SITES WHERE SITE_NUMBER IS NOT NULL"),
        [&](TStatement& st) {
            return TChoice{text(st, 0), text(st, 1), {}, active(st, 2)};
        });
    m_sitesByNumber.clear();
    m_sitesByLocation.clear();
    for (const TChoice& site : sites) {
        // Each site gets one entry per lookup mode. By number, the text is "number - location" and
        // the entries sort by number. By location, the text is "location (number)" and they sort
        // by the upper-cased location.
        m_sitesByNumber << TChoice{site.Value, site.Value + QStringLiteral(" - ") + site.Text, site.Value,
                                   site.Active};
        m_sitesByLocation << TChoice{site.Value, site.Text + QStringLiteral(" (") + site.Value + u')',
                                     site.Text.toUpper(), site.Active};
    }
    const QList<TChoice> practitioners =
        read(QStringLiteral("SELECT PRACTITIONER_NUMBER, LIST_NAME, IS_ACTIVE FROM PRACTITIONERS WHERE "
                            "PRACTITIONER_NUMBER IS NOT NULL"),
             [&](TStatement& st) {
                 return TChoice{text(st, 0), text(st, 1), {}, active(st, 2)};
             });
    m_practitionersByNumber.clear();
    m_practitionersByName.clear();
    for (const TChoice& p : practitioners) {
        m_practitionersByNumber << TChoice{p.Value, p.Value + QStringLiteral(" - ") + p.Text, p.Value,
                                           p.Active};
        m_practitionersByName << TChoice{p.Value, p.Text + QStringLiteral(" (") + p.Value + u')',
                                         p.Text.toUpper(), p.Active};
    }
    // One entry per code; a code an active device has counts as active.
    const QList<TChoice> devices =
        read(QStringLiteral(
                 "SELECT DEVICE_CODE, MAX(MODEL), MAX(IIF(IS_ACTIVE = 'F', 'F', 'T')), MAX(TOP_UP) FROM "
                 "DEVICES WHERE DEVICE_CODE IS NOT NULL GROUP BY DEVICE_CODE"),
             [&](TStatement& st) {
                 return TChoice{text(st, 0), text(st, 1), {}, active(st, 2), st.Value(3).toString() == u"T"};
             });
    m_devicesByCode.clear();
    m_devicesByModel.clear();
    m_topUpDevices.clear();
    // Top-up codes are kept upper-cased, so UpkeepView can match the claim's device code whatever
    // its case.
    for (const TChoice& d : devices)
        if (d.TopUp)
            m_topUpDevices.insert(d.Value.toUpper());
    for (const TChoice& d : devices) {
        // By code, entries sort on the upper-cased code; by model, on the upper-cased model text.
        m_devicesByCode << TChoice{d.Value, d.Value + QStringLiteral(" - ") + d.Text, d.Value.toUpper(),
                                   d.Active};
        m_devicesByModel << TChoice{d.Value, d.Text + QStringLiteral(" (") + d.Value + u')', d.Text.toUpper(),
                                    d.Active};
    }
    // One entry per tier code across all its schedule rows, sorted by the code itself.
    m_tiers =
        read(QStringLiteral("SELECT CODE, MAX(DESCRIPTION) FROM TIERS GROUP BY CODE"), [&](TStatement& st) {
            const QString code = text(st, 0);
            const QString description = text(st, 1);
            return TChoice{code, description.isEmpty() ? code : code + QStringLiteral(" - ") + description,
                           code, true};
        });
    m_authorisedPersons = read(QStringLiteral("SELECT NAME FROM AUTHORISED_PERSONS"), [&](TStatement& st) {
        // The name serves as value and text, and upper-cased as the order key.
        return TChoice{text(st, 0), text(st, 0), text(st, 0).toUpper(), true};
    });
}

void TfrmClaims::FillLookups()
{
    FillLookup(QStringLiteral("ITEM"), m_items);
    // Sites, practitioners and devices follow the mode picked in the card's menu. Both ears share
    // the same device list.
    FillLookup(QStringLiteral("SITE_NUMBER"),
               m_siteLookup == TSiteLookup::Number ? m_sitesByNumber : m_sitesByLocation);
    FillLookup(QStringLiteral("PRACTITIONER_NUMBER"), m_practitionerLookup == TPractitionerLookup::Number
                                                          ? m_practitionersByNumber
                                                          : m_practitionersByName);
    const QList<TChoice>& devices =
        m_deviceLookup == TDeviceLookup::Code ? m_devicesByCode : m_devicesByModel;
    FillLookup(QStringLiteral("L_DEVICE_CODE"), devices);
    FillLookup(QStringLiteral("R_DEVICE_CODE"), devices);
    FillLookup(QStringLiteral("L_TIER"), m_tiers);
    FillLookup(QStringLiteral("R_TIER"), m_tiers);
    FillLookup(QStringLiteral("AUTHORISED_PERSON"), m_authorisedPersons);
}

void TfrmClaims::FillLookup(const QString& field, QList<TChoice> choices)
{
    TCardEditor* editor = Card()->Editor(field);
    auto* combo = editor ? qobject_cast<QComboBox*>(editor->Widget()) : nullptr;
    if (!combo)
        return;
    // The stable sort keeps the read order among equal keys, such as two sites at the same
    // location.
    std::stable_sort(choices.begin(), choices.end(),
                     [](const TChoice& a, const TChoice& b) { return a.Order < b.Order; });
    // The current claim's value for the field, or none when there is no current row.
    const QVariant value =
        Dataset().IsOpen() && Dataset().CurrentRow() >= 0 ? Dataset().FieldValue(field) : QVariant();
    // Blocking the combo's signals keeps the refill from emitting change signals.
    const QSignalBlocker block(combo);
    combo->clear();
    // Index 0 is a blank entry that stands for no value.
    combo->addItem(QString(), QVariant());
    for (const TChoice& choice : choices)
        if (choice.Active || !m_upkeptInsert)
            combo->addItem(choice.Text, choice.Value);
    const QString code = value.toString().trimmed();
    // For example, with an inactive site 12 while inserting, findData gives -1, so "12" is
    // appended with itself as text and selected.
    int index = code.isEmpty() ? 0 : combo->findData(code);
    if (index < 0) {
        // A value no longer offered is still the claim's: shown as it is.
        combo->addItem(code, code);
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
}

void TfrmClaims::SetSiteLookup(TSiteLookup mode)
{
    m_siteLookup = mode;
    // The menu check is set here too, so the menu and the mode stay in step when this is called
    // from code.
    if (QAction* action =
            Card()->findChild<QAction*>(mode == TSiteLookup::Number ? QStringLiteral("LookupSitebyNumber")
                                                                    : QStringLiteral("LookupSitebyLocation")))
        action->setChecked(true);
    FillLookups();
}

void TfrmClaims::SetPractitionerLookup(TPractitionerLookup mode)
{
    m_practitionerLookup = mode;
    if (QAction* action = Card()->findChild<QAction*>(mode == TPractitionerLookup::Number
                                                          ? QStringLiteral("LookupPractitionerbyNumber")
                                                          : QStringLiteral("LookupPractitionerbyName")))
        action->setChecked(true);
    FillLookups();
}

void TfrmClaims::SetDeviceLookup(TDeviceLookup mode)
{
    m_deviceLookup = mode;
    if (QAction* action =
            Card()->findChild<QAction*>(mode == TDeviceLookup::Code ? QStringLiteral("LookupbyDeviceCode")
                                                                    : QStringLiteral("LookupbyModel")))
        action->setChecked(true);
    FillLookups();
}

// ---- the claim in view ----

void TfrmClaims::UpkeepView()
{
    TDataset& claims = Dataset();
    if (!claims.IsOpen())
        return;
    // With no current row the item is empty. The service date is still read from the dataset.
    const bool hasClaim = claims.CurrentRow() >= 0;
    const QString item = hasClaim ? Text(claims, "ITEM") : QString();
    const QDate serviceDate = claims.FieldValue(QStringLiteral("SERVICE_DATE")).toDate();
    // The kinds are reread only when the key changes, as when item 600 moves to another service
    // date or the item changes on the same date.
    const QString key = item + u'|' + serviceDate.toString(Qt::ISODate);
    if (key != m_upkeptItem) {
        m_upkeptItem = key;
        m_kinds = {};
        // With no item or no valid date, the kinds stay empty, so only the device panel list
        // decides the Devices expansion.
        if (!item.isEmpty() && serviceDate.isValid())
            RunGuarded([&] { m_kinds = TItemKinds::Read(claims.Session().Connection(), item, serviceDate); });
        // The card opens on the devices of a fitting claim and of the items that are claimed with devices.
        ExpandCategory(DevicesCategory, m_kinds.Fitting || ItemInList(TItemLists::DevicePanel, item));
    }
    // An ear's category is typed only for a top-up device: otherwise the tab key passes it by.
    for (const char* ear : {"L_", "R_"}) {
        const QString code =
            hasClaim ? Text(claims, (QByteArray(ear) + "DEVICE_CODE").constData()).toUpper() : QString();
        if (TCardEditor* tier = Card()->Editor(QString::fromLatin1(ear) + QStringLiteral("TIER")))
            tier->Widget()->setFocusPolicy(m_topUpDevices.contains(code) ? Qt::StrongFocus : Qt::ClickFocus);
    }
    // ShowRow also keeps hidden any row the user hid and any row whose field the dataset lacks.
    ShowRow(QStringLiteral("REHAB_DATE"), item == u"670");
    ShowRow(QStringLiteral("ERROR_MESSAGE"), hasClaim && !Text(claims, "ERROR_CODE").isEmpty());
    // Schedules follow only a browsed claim, not one being edited or inserted.
    if (claims.State() == TDataset::TState::Browse && hasClaim)
        OpenSchedulesOfClaim();
    // The main window's claim commands follow the claim and its state.
    if (Host())
        Host()->NavigatorChanged();
}

void TfrmClaims::OpenSchedulesOfClaim()
{
    // The schedules open in the data module follow the claim in view.
    TDataset& claims = Dataset();
    TdmData& dm = *Context().Data;
    const QDate serviceDate = claims.FieldValue(QStringLiteral("SERVICE_DATE")).toDate();
    // The left fitting date is used; the right one only when the left is empty.
    QDate fitted = claims.FieldValue(QStringLiteral("L_FITTING_DATE")).toDate();
    if (!fitted.isValid())
        fitted = claims.FieldValue(QStringLiteral("R_FITTING_DATE")).toDate();
    RunGuarded([&] {
        // Without a service date, the item schedule stays as it was opened before.
        if (serviceDate.isValid())
            OpenItemSchedule(dm, serviceDate);
        // Without a fitting date, the newest tiers schedule opens. An empty tiers table leaves
        // ActiveTiers as it is.
        if (fitted.isValid())
            OpenDeviceCategories(dm, fitted);
        else if (const QDate newest =
                     LatestScheduleDate(claims.Session().Connection(), TScheduleTable::Tiers);
                 newest.isValid())
            OpenScheduleAt(dm.ActiveTiers, newest);
    });
}

void TfrmClaims::ShowRow(const QString& field, bool shown)
{
    // Hidden by the claim in view, not by the user: the user's own choice of rows stays as it is.
    TRecordCard* card = Card();
    // HiddenRows is checked case-insensitively, like the tree search below.
    const bool userHidden = card->HiddenRows().contains(field, Qt::CaseInsensitive);
    const bool exists = Dataset().FindField(field) != nullptr;
    // Only the first tree row whose UserRole holds the field name is changed.
    for (QTreeWidgetItemIterator it(card->Tree()); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString().compare(field, Qt::CaseInsensitive) == 0) {
            (*it)->setHidden(!(shown && exists && !userHidden));
            return;
        }
}

void TfrmClaims::ExpandCategory(const QString& caption, bool expanded)
{
    QTreeWidget* tree = Card()->Tree();
    // Every top-level item with this caption is set, not only the first.
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(0) == caption)
            tree->topLevelItem(i)->setExpanded(expanded);
}

void TfrmClaims::Refresh3FAHLsFromClientDetails()
{
    if (!m_rules)
        return;
    // The rules work on the claims dataset itself.
    m_rules->Refresh3FAHLsFromClientDetails(Dataset());
}

// ---- the main window's claim commands ----

bool TfrmClaims::StateAllows(const QString& command) const
{
    const TDataset& claims = Dataset();
    // Commands need a browsed current claim, not one being edited and not an empty list.
    const bool browsing = claims.State() == TDataset::TState::Browse && claims.CurrentRow() >= 0;
    if (command == u"dxbPrintReceipt")
        return browsing && m_kinds.Maintenance;
    if (command == u"dxbPrintClaimItems" || command == u"dxbSendToPending")
        return browsing;
    if (command == u"dxbSendClientToAccounts") {
        // Sending to accounts needs a positive total cost to the client and INVOICED not "T". A
        // null or zero total refuses.
        const TField* owed = claims.FindField(QStringLiteral("TOTAL_CLIENT_PAYS"));
        return browsing && owed && !owed->IsNull() && owed->AsDecimal() > TDecimal() &&
               claims.FieldValue(QStringLiteral("INVOICED")).toString() != u"T";
    }
    return true;
}

bool TfrmClaims::CanPerform(TOperation operation, const QString& command) const
{
    // Sending to pending is built; the receipts, claim forms and accounts wait for their screens.
    if (operation == TOperation::ClaimOperation && command == u"dxbSendToPending")
        return StateAllows(command);
    return TfrmData::CanPerform(operation, command);
}

void TfrmClaims::Perform(TOperation operation, const QString& command)
{
    if (operation == TOperation::ClaimOperation && command == u"dxbSendToPending") {
        // Checked again here, so nothing is sent unless a claim is being browsed.
        if (!StateAllows(command))
            return;
        TDataset& claims = Dataset();
        const qint64 key = claims.FieldValue(QStringLiteral("CLAIM_PK")).toLongLong();
        // The claim is sent by its CLAIM_PK. The dataset is then refreshed, so the card shows the
        // stored values after the send.
        PendingClaims::SendToPending(claims.Session().Connection(), key);
        claims.Refresh();
        return;
    }
    TfrmData::Perform(operation, command);
}
