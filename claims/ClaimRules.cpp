/*
 * Prices, checks and saves hearing-claim rows by hooking the claims dataset's events, from insert
 * through post and delete. Field edits reach ClaimsDataChange, which reprices the item, each ear's
 * device and the client's fee. Edits made by the rules themselves go through SetField, which
 * raises a counter so that they do not trigger the rules again. Before a post, CheckClaim warns
 * about or stops the claim, and PreparePairedClaim opens a unit of work for a DVA client's paired
 * 777 or 888 row. After the post, that row is written and the unit committed before fittings and
 * client details are brought in step. The member state that ties one event to the next (item
 * kinds, unit of work, old paired row, refusal text) is reset at each insert, edit, post, delete
 * and cancel.
 */
#include "claims/ClaimRules.h"

#include "claims/Schedules.h"
#include "core/data/TDataSession.h"
#include "core/data/TDataset.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/dm/ScalarQuery.h"
#include "core/dm/TdmData.h"
#include "core/messages/TMessenger.h"
#include "core/routines/ApplicationException.h"
#include "core/routines/LookupRoutines.h"
#include "core/routines/ObjectId.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/TSettings.h"

#include <QHash>
#include <QObject>
#include <QTimer>

namespace {

// Builds a per-ear column name: 'L' and "DEVICE_CODE" give "L_DEVICE_CODE".
QString Ear(QChar ear, const char* column)
{
    return QString(ear) + u'_' + QString::fromLatin1(column);
}

// A null field gives an empty string here, so callers test isEmpty for both null and blank text.
QString Text(const TDataset& claims, const QString& name)
{
    return claims.FieldValue(name).toString().trimmed();
}

QString Text(const TDataset& claims, const char* name)
{
    return Text(claims, QString::fromLatin1(name));
}

// A null or non-date field gives an invalid QDate, which callers test with isValid or isNull.
QDate DateOf(const TDataset& claims, const QString& name)
{
    return claims.FieldValue(name).toDate();
}

QDate DateOf(const TDataset& claims, const char* name)
{
    return DateOf(claims, QString::fromLatin1(name));
}

// Treats an invalid QVariant and a typed null alike, because database reads and unset fields
// produce either.
bool IsNullValue(const QVariant& value)
{
    return !value.isValid() || value.isNull();
}

// Turns any field or query value into a TDecimal. Null gives a default TDecimal, a stored TDecimal
// is returned as it is, and anything else goes through its text form and TryParse.
TDecimal Decimal(const QVariant& value)
{
    if (IsNullValue(value))
        return TDecimal();
    if (value.typeId() == qMetaTypeId<TDecimal>())
        return value.value<TDecimal>();
    TDecimal result;
    TDecimal::TryParse(value.toString(), result);
    return result;
}

// Money columns are written with two decimal places, so 12.5 is stored as 12.50.
QVariant Money(const TDecimal& value)
{
    return QVariant::fromValue(value.Rescaled(2));
}

// The earlier of the fitting dates that are set.
QDate EarlierFittingDate(const TDataset& claims)
{
    // With a left date of the 10th and a right date of the 3rd of the same month, the 3rd is
    // returned. When only one side is set, that side is returned, and when neither is set the
    // result is invalid.
    const QDate left = DateOf(claims, "L_FITTING_DATE");
    const QDate right = DateOf(claims, "R_FITTING_DATE");
    if (left.isValid() && right.isValid())
        return std::min(left, right);
    return left.isValid() ? left : right;
}

// Subscribes a handler at the Subsystem tier and keeps its token in the caller's vector, so the
// subscription stays with the rules object.
void Chain(std::vector<TEventToken>& tokens, TDatasetEvents::TEvent& event,
           TDatasetEvents::TEvent::THandler rule)
{
    tokens.push_back(event.Subscribe(std::move(rule), THandlerTier::Subsystem));
}

// The DEVICES columns that pricing and fitting records need. Found stays false when no row has the
// code, and the 'T' flags become booleans.
struct TDevice
{
    bool Found = false;
    QVariant Key, Supplier, Battery, WarrantyOhs, OhsPays, Tax, PriceBinauralTopUp, PriceMonauralTopUp;
    QString Tier;
    bool TopUp = false;
    bool DispensingFee = false;
};

// A device by its code; an active one when both kinds share the code.
TDevice FindDevice(TConnection& db, const QString& code)
{
    // The statement takes one row. ORDER BY IS_ACTIVE DESC puts active rows first, and DEVICE_PK
    // breaks ties, so the same row wins on every read.
    TDevice device;
    TTransaction tr(db, {TTransaction::TIsolation::ReadCommitted, true});
    TStatement st(tr,
                  QStringLiteral("SELECT FIRST 1 DEVICE_PK, SUPPLIER_PK, BATTERY_SIZE, WARRANTY_OHS, TIER, "
                                 "TOP_UP, DISPENSING_FEE, OHS_PAYS, TAX, PRICE_BINAURAL_TOP_UP, "
                                 "PRICE_MONAURAL_TOP_UP FROM DEVICES WHERE DEVICE_CODE = :DEVICE_CODE "
                                 "ORDER BY IS_ACTIVE DESC, DEVICE_PK"));
    st.Bind(QStringLiteral("DEVICE_CODE"), code);
    if (st.ExecuteAndFetch()) {
        device.Found = true;
        device.Key = st.Value(0);
        device.Supplier = st.Value(1);
        device.Battery = st.Value(2);
        device.WarrantyOhs = st.Value(3);
        device.Tier = st.Value(4).toString().trimmed();
        // Only the exact text "T" counts as set. Null or any other text reads as false.
        device.TopUp = st.Value(5).toString() == u"T";
        device.DispensingFee = st.Value(6).toString() == u"T";
        device.OhsPays = st.Value(7);
        device.Tax = st.Value(8);
        device.PriceBinauralTopUp = st.Value(9);
        device.PriceMonauralTopUp = st.Value(10);
    }
    st.CloseCursor();
    tr.Commit();
    return device;
}

// Goes to StopWithError with the code in its text when no device row has that code.
TDevice DeviceOrStop(TConnection& db, const QString& code)
{
    TDevice device = FindDevice(db, code);
    if (!device.Found)
        StopWithError(code + QStringLiteral(" is not a valid Device Code!"));
    return device;
}

// Field changes the rules make themselves do not run the rules again.
class TQuiet
{
public:
    // Every SetField raises the counter for the length of one field write, and ClaimsDataChange
    // returns at once while it is above zero. Nested writes simply raise it further.
    explicit TQuiet(int& counter) : m_counter(counter) { ++m_counter; }
    ~TQuiet() { --m_counter; }

private:
    int& m_counter;
};

// One set of rules per data module's claims; the screen finds the set the program installed.
QHash<const TDataset*, TClaimRules*>& Installed()
{
    // A function-local static map from a data module's claims dataset to the rules installed on
    // it. InstalledOn reads it, and the destructor removes an entry only if it still points at
    // that rules object.
    static QHash<const TDataset*, TClaimRules*> installed;
    return installed;
}

// Item codes of the extra paired claim row: 777 pairs a maintenance item, 888 a replacement.
const char* const PairedMaintenance = "777";
const char* const PairedReplacement = "888";

} // namespace

// The claim row on file that was paired with the claim being edited, as it was before the edit.
// WritePairedClaim updates it in place when the wanted paired item is the same.
struct TClaimRules::TPairedRow
{
    QVariant Key;
    QString Item;
};

// The CLIENTS columns the rules read. Found is false when the key is null or matches no row, and
// every other member then keeps its default.
struct TClaimRules::TClient
{
    bool Found = false;
    QVariant Key, ObjectId, SitePk, PractitionerPk, Left3Fahl, Right3Fahl, MaintenanceAmount, MaintenanceDate;
    QString OhsNumber;
    bool Dva = false;
    bool TopUp = false;
    bool Hsc = false;
    bool Binaural = false;
};

// m_context serves only as the context object of the single-shot timers that drop a pending unit
// of work. In Qt, destroying a context object discards timers still pending on it, so none can
// fire after the rules are gone.
TClaimRules::TClaimRules(TdmData& dm, TSettings& settings)
    : m_dm(dm), m_settings(settings), m_context(std::make_unique<QObject>())
{
}

TClaimRules::~TClaimRules()
{
    // Removes the entry only when this object is the one installed, so rules installed later on
    // the same dataset stay registered.
    if (Installed().value(&m_dm.Claims) == this)
        Installed().remove(&m_dm.Claims);
}

TClaimRules* TClaimRules::InstalledOn(const TDataset& claims)
{
    return Installed().value(&claims);
}

void TClaimRules::Install()
{
    // Installing on the same claims dataset replaces the map entry, so InstalledOn finds the most
    // recent rules.
    Installed().insert(&m_dm.Claims, this);
    TDatasetEvents& events = m_dm.Claims.Events();
    Chain(m_tokens, events.AfterInsert, [this](TDataset& ds) { ClaimsAfterInsert(ds); });
    Chain(m_tokens, events.BeforeEdit, [this](TDataset& ds) { ClaimsBeforeEdit(ds); });
    Chain(m_tokens, events.AfterEdit, [this](TDataset& ds) { ClaimsAfterEdit(ds); });
    Chain(m_tokens, events.BeforePost, [this](TDataset& ds) { ClaimsBeforePost(ds); });
    Chain(m_tokens, events.AfterPost, [this](TDataset& ds) { ClaimsAfterPost(ds); });
    Chain(m_tokens, events.BeforeDelete, [this](TDataset& ds) { ClaimsBeforeDelete(ds); });
    Chain(m_tokens, events.AfterDelete, [this](TDataset& ds) { ClaimsAfterDelete(ds); });
    Chain(m_tokens, events.AfterCancel, [this](TDataset& ds) { ClaimsAfterCancel(ds); });
    // DataChange is the only handler that also receives the changed field. The field is what lets
    // one handler route to the item, date, device, fitting-date and tier rules.
    m_tokens.push_back(events.DataChange.Subscribe(
        [this](TDataset& ds, TField* field) { ClaimsDataChange(ds, field); }, THandlerTier::Subsystem));
    // The default-fitting-date settings are read here as well as in Prepare, so DeviceCodeChanged
    // has values even if Prepare has not run.
    m_defaultFittingDate = m_settings.ReadBool(Setting::DefaultFittingDate);
    m_defaultFittingDateWeeks = m_settings.ReadInteger(Setting::DefaultFittingDateWeeks);
}

void TClaimRules::Prepare()
{
    m_defaultFittingDate = m_settings.ReadBool(Setting::DefaultFittingDate);
    m_defaultFittingDateWeeks = m_settings.ReadInteger(Setting::DefaultFittingDateWeeks);
    // Item lists from the database, used by the checks and by pairing. Until Prepare runs they are
    // whatever m_lists held before.
    m_lists = TItemLists::Read(m_dm.Session().Connection());
    // Opens the item schedule for today. Later edits reopen it for the claim's own service date.
    OpenItemSchedule(m_dm, QDate::currentDate());
}

TClaimRules::TClient TClaimRules::ReadClient(const QVariant& clientKey) const
{
    TClient client;
    // A null key skips the query and returns a client with Found false.
    if (IsNullValue(clientKey))
        return client;
    TTransaction tr(m_dm.Session().Connection(), {TTransaction::TIsolation::ReadCommitted, true});
    TStatement st(tr, QStringLiteral("SELECT CLIENT_PK, OBJECT_ID, OHS_NUMBER, DVA_ELIGIBLE, TOP_UP, HSC, "
                                     "BINAURAL, SITE_PK, PRACTITIONER_PK, L_3FAHL, R_3FAHL, "
                                     "MAINTENANCE_AMOUNT, MAINTENANCE_DATE FROM CLIENTS WHERE CLIENT_PK = "
                                     ":CLIENT_PK"));
    st.Bind(QStringLiteral("CLIENT_PK"), clientKey);
    if (st.ExecuteAndFetch()) {
        client.Found = true;
        client.Key = st.Value(0);
        client.ObjectId = st.Value(1);
        client.OhsNumber = st.Value(2).toString().trimmed();
        // The client's flags are 'T'/'F' text columns, read the same way as the device flags.
        client.Dva = st.Value(3).toString() == u"T";
        client.TopUp = st.Value(4).toString() == u"T";
        client.Hsc = st.Value(5).toString() == u"T";
        client.Binaural = st.Value(6).toString() == u"T";
        client.SitePk = st.Value(7);
        client.PractitionerPk = st.Value(8);
        client.Left3Fahl = st.Value(9);
        client.Right3Fahl = st.Value(10);
        client.MaintenanceAmount = st.Value(11);
        client.MaintenanceDate = st.Value(12);
    }
    st.CloseCursor();
    tr.Commit();
    return client;
}

void TClaimRules::SetField(TDataset& claims, const QString& name, const QVariant& value)
{
    // The guard keeps the change notification raised by this write from reaching the rules. That
    // is why DeviceCodeChanged calls PriceEar itself after setting a fitting date.
    TQuiet quiet(m_quiet);
    claims.FieldByName(name).SetValue(value);
}

void TClaimRules::DropUnit()
{
    // Releases any pending unit of work without calling Commit on it.
    m_unit.reset();
}

// ---- a new claim ----

void TClaimRules::ClaimsAfterInsert(TDataset& claims)
{
    // A new row starts with no unit of work, old paired row or item kinds left from the previous
    // claim.
    DropUnit();
    m_oldPaired.reset();
    m_kinds = {};
    TDataset& csids = m_dm.Active_Minor_CSIDs;
    // Defaults come only from a current row of the open Active_Minor_CSIDs dataset, and a null
    // default leaves the claim's field as it was.
    if (csids.IsOpen() && csids.CurrentRow() >= 0) {
        const std::pair<const char*, const char*> defaults[] = {
            {"AUTHORISED_PERSON", "DEFAULT_AUTHORISED_PERSON"},
            {"PRACTITIONER_NUMBER", "DEFAULT_PRACTITIONER"},
            {"SITE_NUMBER", "DEFAULT_SITE"}};
        for (const auto& [field, source] : defaults) {
            const QVariant value = csids.FieldValue(QString::fromLatin1(source));
            if (!IsNullValue(value))
                SetField(claims, QString::fromLatin1(field), value);
        }
    }
    // Uses the CLIENT_PK the new row already holds. If it is null, ReadClient returns Found false
    // and the copying below is skipped.
    const TClient client = ReadClient(claims.FieldValue(QStringLiteral("CLIENT_PK")));
    if (!client.Found)
        return;
    TConnection& db = m_dm.Session().Connection();
    // A blank OHS number is stored as null rather than as empty text.
    SetField(claims, QStringLiteral("OHS_NUMBER"),
             client.OhsNumber.isEmpty() ? QVariant() : client.OhsNumber);
    SetField(claims, QStringLiteral("L_3FAHL"), client.Left3Fahl);
    SetField(claims, QStringLiteral("R_3FAHL"), client.Right3Fahl);
    // When the client has a site whose number is not blank, it replaces the default set above. The
    // practitioner below works the same way, so client details take precedence over the CSID
    // defaults.
    if (!IsNullValue(client.SitePk)) {
        const QVariant site =
            ScalarQuery(db, QStringLiteral("SELECT SITE_NUMBER FROM SITES WHERE SITE_PK = :K"),
                        {{QStringLiteral("K"), client.SitePk}});
        if (!site.toString().trimmed().isEmpty())
            SetField(claims, QStringLiteral("SITE_NUMBER"), site);
    }
    if (!IsNullValue(client.PractitionerPk)) {
        const QVariant number = ScalarQuery(
            db, QStringLiteral("SELECT PRACTITIONER_NUMBER FROM PRACTITIONERS WHERE PRACTITIONER_PK = :K"),
            {{QStringLiteral("K"), client.PractitionerPk}});
        if (!number.toString().trimmed().isEmpty())
            SetField(claims, QStringLiteral("PRACTITIONER_NUMBER"), number);
    }
}

// ---- pricing ----

void TClaimRules::ClaimsDataChange(TDataset& claims, TField* field)
{
    // Skips writes made by the rules themselves, notifications without a field, and changes made
    // while the row is not being edited.
    if (m_quiet > 0 || !field || !claims.IsEditing())
        return;
    // Upper-casing makes the comparisons below independent of how the field name is cased.
    const QString name = field->FieldName().toUpper();
    if (name == u"ITEM") {
        ItemChanged(claims);
        return;
    }
    static const QStringList watched{"SERVICE_DATE",   "L_DEVICE_CODE", "R_DEVICE_CODE", "L_FITTING_DATE",
                                     "R_FITTING_DATE", "L_TIER",        "R_TIER"};
    if (!watched.contains(name))
        return;
    // The kinds always describe this claim, whichever claim they were read for last.
    m_kinds =
        TItemKinds::Read(m_dm.Session().Connection(), Text(claims, "ITEM"), DateOf(claims, "SERVICE_DATE"));
    // The first letter of an ear column ('L' or 'R') picks the ear. The last branch takes both
    // tier columns, the only watched names left.
    if (name == u"SERVICE_DATE")
        ServiceDateChanged(claims);
    else if (name.endsWith(QLatin1String("_DEVICE_CODE")))
        DeviceCodeChanged(claims, name.at(0));
    else if (name.endsWith(QLatin1String("_FITTING_DATE")))
        FittingDateChanged(claims, name.at(0));
    else
        TierChanged(claims, name.at(0));
}

void TClaimRules::UpdateClientFee(TDataset& claims)
{
    // With no item there is no fee to price, and the fee columns keep their values.
    const QString item = Text(claims, "ITEM");
    if (item.isEmpty())
        return;
    const TClient client = ReadClient(claims.FieldValue(QStringLiteral("CLIENT_PK")));
    // A top-up client, or a top-up device on this claim: either way the top-up fee applies, whatever
    // was entered first.
    const bool topUp = client.TopUp || !Text(claims, "L_TIER").isEmpty() || !Text(claims, "R_TIER").isEmpty();
    // The client's contribution belongs to the service date's year, whatever year priced the devices.
    OpenItemSchedule(m_dm, DateOf(claims, "SERVICE_DATE"));
    // The fee comes from the item schedule just opened for the service date. WILL_PAY_FEE is "T"
    // only for a maintenance-kind or maintenance-like item with a fee above zero, so a fee of 0.00
    // gives "F".
    const TDecimal fee = ClientItemFee(m_dm, item, topUp, client.Dva, client.Dva);
    SetField(claims, QStringLiteral("MAINTENANCE_AMOUNT"), Money(fee));
    const bool maintenance = m_kinds.Maintenance || ItemInList(TItemLists::MaintenanceLike, item);
    SetField(claims, QStringLiteral("WILL_PAY_FEE"),
             maintenance && fee > TDecimal() ? QStringLiteral("T") : QStringLiteral("F"));
}

void TClaimRules::ItemChanged(TDataset& claims)
{
    const QString item = Text(claims, "ITEM");
    // Clearing the item also clears the item kinds and every amount that came from the item, so no
    // price of the old item survives.
    if (item.isEmpty()) {
        m_kinds = {};
        for (const char* name : {"ITEM_AMOUNT", "ITEM_TAX", "MAINTENANCE_AMOUNT", "WILL_PAY_FEE"})
            SetField(claims, QString::fromLatin1(name), QVariant());
        return;
    }
    const QDate serviceDate = DateOf(claims, "SERVICE_DATE");
    // Amount and tax are then copied from ActiveItem, which the rules read straight after this
    // check against the service date's schedule.
    CheckItemOnSchedule(m_dm, item, serviceDate);
    m_kinds = TItemKinds::Read(m_dm.Session().Connection(), item, serviceDate);
    SetField(claims, QStringLiteral("ITEM_AMOUNT"),
             m_dm.ActiveItem.FieldValue(QStringLiteral("ITEM_AMOUNT")));
    SetField(claims, QStringLiteral("ITEM_TAX"), m_dm.ActiveItem.FieldValue(QStringLiteral("ITEM_TAX")));
    // An item that is neither a fitting nor on the replacement list carries no devices, so each
    // ear that has a code loses it together with its prices and dates. The quiet write means
    // DeviceCodeChanged does not run, so ClearEar does its work here.
    if (!m_kinds.Fitting && !ItemInList(m_lists.Replacement, item))
        for (QChar ear : {u'L', u'R'})
            if (!Text(claims, Ear(ear, "DEVICE_CODE")).isEmpty()) {
                SetField(claims, Ear(ear, "DEVICE_CODE"), QVariant());
                ClearEar(claims, ear);
            }
    UpdateClientFee(claims);
}

void TClaimRules::ServiceDateChanged(TDataset& claims)
{
    const QDate serviceDate = DateOf(claims, "SERVICE_DATE");
    // Both signed dates follow the service date, including when it is cleared, before the
    // empty-date return below.
    SetField(claims, QStringLiteral("AUTHORISED_PERSON_SIGNED"), serviceDate);
    SetField(claims, QStringLiteral("CLIENT_SIGNED"), serviceDate);
    if (!serviceDate.isValid())
        return;
    // Reopening the schedule for the new date lets the item's amount and tax below come from that
    // date's schedule.
    OpenItemSchedule(m_dm, serviceDate);
    const QString item = Text(claims, "ITEM");
    if (item.isEmpty())
        return;
    CheckItemOnSchedule(m_dm, item, serviceDate);
    SetField(claims, QStringLiteral("ITEM_AMOUNT"),
             m_dm.ActiveItem.FieldValue(QStringLiteral("ITEM_AMOUNT")));
    SetField(claims, QStringLiteral("ITEM_TAX"), m_dm.ActiveItem.FieldValue(QStringLiteral("ITEM_TAX")));
    UpdateClientFee(claims);
}

// The money columns become 0.00 rather than null, while tier, fitting date and serial number
// become null.
void TClaimRules::ClearEar(TDataset& claims, QChar ear)
{
    // No device, nothing to pay for it: the amount and tax go with the fees.
    for (const char* money : {"BTE_FEE", "CLIENT_PAYS", "AMOUNT", "TAX", "OHS_PAYS"})
        SetField(claims, Ear(ear, money), Money(TDecimal()));
    for (const char* cleared : {"TIER", "FITTING_DATE", "SERIAL_NUMBER"})
        SetField(claims, Ear(ear, cleared), QVariant());
}

void TClaimRules::DeviceCodeChanged(TDataset& claims, QChar ear)
{
    const QString code = Text(claims, Ear(ear, "DEVICE_CODE"));
    // An emptied code clears the ear and reprices the client fee. The fee can depend on whether a
    // tier remains on either ear.
    if (code.isEmpty()) {
        ClearEar(claims, ear);
        UpdateClientFee(claims);
        return;
    }
    TConnection& db = m_dm.Session().Connection();
    const TDevice device = DeviceOrStop(db, code);
    // The warning only shows for a saved claim, because KeepFittingsInStep adds a fitting row
    // after the post when no fitting matches the new code and date.
    if (claims.State() == TDataset::TState::Edit)
        ShowMessageBox(
            QStringLiteral("Changing the Device Code may add a new Fitting record!\rPlease check in "
                           "Fittings after this claim item is saved..."),
            TMessageKind::Warning);
    const QDate serviceDate = DateOf(claims, "SERVICE_DATE");
    // Defaults the fitting date only when the setting is on, the date is empty and the service
    // date is set. With 2 weeks, a service date on the 15th gives a fitting date on the 1st of the
    // same month. Otherwise an existing fitting date reprices the ear.
    if (m_defaultFittingDate && DateOf(claims, Ear(ear, "FITTING_DATE")).isNull() && serviceDate.isValid()) {
        SetField(claims, Ear(ear, "FITTING_DATE"), serviceDate.addDays(-7 * m_defaultFittingDateWeeks));
        PriceEar(claims, ear);
    } else if (DateOf(claims, Ear(ear, "FITTING_DATE")).isValid()) {
        PriceEar(claims, ear);
    }
    // A top-up device brings its own tier, and PriceEar then prices the ear from that tier. The
    // client's share is then set from the device's top-up price, binaural or monaural by the item
    // kind.
    if (device.TopUp) {
        SetField(claims, Ear(ear, "TIER"), device.Tier.isEmpty() ? QVariant() : device.Tier);
        PriceEar(claims, ear);
        if (m_kinds.Binaural) {
            // Half a binaural pair's price each, in whole dollars (half a dollar goes up).
            if (!IsNullValue(device.PriceBinauralTopUp))
                SetField(claims, Ear(ear, "CLIENT_PAYS"),
                         Money(Decimal(device.PriceBinauralTopUp).DividedBy(TDecimal::FromInt(2), 0)));
        } else {
            SetField(claims, Ear(ear, "CLIENT_PAYS"), Money(Decimal(device.PriceMonauralTopUp).Rounded(0)));
        }
    } else {
        // Removing a tier that was set changes the price source, so only then is the ear priced
        // again. A non-top-up device leaves the client nothing to pay.
        const bool hadTier = !Text(claims, Ear(ear, "TIER")).isEmpty();
        SetField(claims, Ear(ear, "TIER"), QVariant());
        if (hadTier)
            PriceEar(claims, ear);
        SetField(claims, Ear(ear, "CLIENT_PAYS"), Money(TDecimal()));
    }
    UpdateClientFee(claims);
    // For a binaural item where only the left device has been entered, the right ear copies the
    // left ear's code, date, tier and amounts. The writes are quiet, so the right ear is not
    // priced separately, and its serial number is not copied.
    if (ear == u'L' && m_kinds.Binaural && Text(claims, "R_DEVICE_CODE").isEmpty())
        for (const char* column :
             {"DEVICE_CODE", "FITTING_DATE", "TIER", "CLIENT_PAYS", "AMOUNT", "TAX", "BTE_FEE"})
            SetField(claims, Ear(u'R', column), claims.FieldValue(Ear(u'L', column)));
}

void TClaimRules::FittingDateChanged(TDataset& claims, QChar ear)
{
    // Clearing a fitting date leaves the ear's amounts as they were.
    if (DateOf(claims, Ear(ear, "FITTING_DATE")).isValid())
        PriceEar(claims, ear);
}

void TClaimRules::TierChanged(TDataset& claims, QChar ear)
{
    // A tier also decides whether the top-up fee applies, so the client fee is repriced after the
    // ear.
    PriceEar(claims, ear);
    UpdateClientFee(claims);
}

void TClaimRules::PriceEar(TDataset& claims, QChar ear)
{
    const QDate fitted = DateOf(claims, Ear(ear, "FITTING_DATE"));
    // An ear is priced only once it has a fitting date, because that date chooses the schedule.
    if (!fitted.isValid())
        return;
    const QString code = Text(claims, Ear(ear, "DEVICE_CODE"));
    // An ear with a date but no device has every money column set to 0.00.
    if (code.isEmpty()) {
        for (const char* money : {"BTE_FEE", "AMOUNT", "TAX", "OHS_PAYS", "CLIENT_PAYS"})
            SetField(claims, Ear(ear, money), Money(TDecimal()));
        return;
    }
    TConnection& db = m_dm.Session().Connection();
    // Devices are priced by the schedule of the day they were fitted.
    const QDate tierSchedule = ScheduleOnFileFor(db, TScheduleTable::Tiers, fitted);
    if (!tierSchedule.isValid())
        StopWithError(QStringLiteral(
            "Device Categories list is empty! The list must be updated before claims can be entered..."));
    const QDate feeSchedule = ScheduleOnFileFor(db, TScheduleTable::OhsFees, fitted);
    if (!feeSchedule.isValid())
        StopWithError(QStringLiteral(
            "OHS Fees list is empty! The list must be updated before claims can be entered..."));
    // The schedule datasets are opened at the dates found, and Locate below searches within them.
    OpenScheduleAt(m_dm.ActiveTiers, tierSchedule);
    OpenScheduleAt(m_dm.ActiveFees, feeSchedule);
    TDataset& tiers = m_dm.ActiveTiers;
    const TDevice device = DeviceOrStop(db, code);
    const QString tier = Text(claims, Ear(ear, "TIER"));
    // The price source is chosen in this order: the claim's tier, then the device's own OHS price
    // when it is not zero, then the tier set on the device. A null OhsPays reads as zero and so
    // falls through to the device's tier.
    if (!tier.isEmpty()) {
        if (!tiers.Locate(QStringLiteral("CODE"), tier, true))
            StopWithError(tier + QStringLiteral(" is not a valid Device Category code!"));
        SetField(claims, Ear(ear, "AMOUNT"),
                 Money(tiers.FieldByName(QStringLiteral("TIER_AMOUNT")).AsDecimal()));
        SetField(claims, Ear(ear, "TAX"), Money(tiers.FieldByName(QStringLiteral("TIER_TAX")).AsDecimal()));
    } else if (!Decimal(device.OhsPays).IsZero()) {
        SetField(claims, Ear(ear, "AMOUNT"), Money(Decimal(device.OhsPays)));
        SetField(claims, Ear(ear, "TAX"), Money(Decimal(device.Tax)));
    } else {
        if (device.Tier.isEmpty())
            StopWithError(QStringLiteral(
                "A Device Category code has not been entered for this device in Lists|Devices!"));
        if (!tiers.Locate(QStringLiteral("CODE"), device.Tier, true))
            StopWithError(
                QStringLiteral("Device Category ") + device.Tier +
                QStringLiteral(" not listed with a Schedule Date of ") + ShortDate(tierSchedule) +
                QStringLiteral("!\r\rThe Device Categories list must be updated before this claim can "
                               "be entered..."));
        SetField(claims, Ear(ear, "AMOUNT"),
                 Money(tiers.FieldByName(QStringLiteral("TIER_AMOUNT")).AsDecimal()));
        SetField(claims, Ear(ear, "TAX"), Money(tiers.FieldByName(QStringLiteral("TIER_TAX")).AsDecimal()));
        // Only the device-tier branch zeroes CLIENT_PAYS. A claim tier leaves it for
        // DeviceCodeChanged to set from the top-up price.
        SetField(claims, Ear(ear, "CLIENT_PAYS"), Money(TDecimal()));
    }
    // The dispensing fee is paid only for devices flagged for it. If ActiveFees has no current row
    // the fee is 0.00.
    const TDecimal dispensing =
        device.DispensingFee && m_dm.ActiveFees.CurrentRow() >= 0
            ? m_dm.ActiveFees.FieldByName(QStringLiteral("DISPENSING_FEE")).AsDecimal()
            : TDecimal();
    SetField(claims, Ear(ear, "BTE_FEE"), Money(dispensing));
}

// ---- checks before a save ----

void TClaimRules::ClaimsBeforePost(TDataset& claims)
{
    // Clears the state of any earlier post. m_modifiedAtPost and m_wasNew are kept because after
    // the post the dataset no longer shows them.
    DropUnit();
    m_modifiedAtPost = claims.IsModified();
    m_wasNew = claims.State() == TDataset::TState::Insert;
    m_pairedItem.clear();
    m_pairedRefusal.clear();
    m_oldPaired.reset();
    // Items on the exempt list skip both the checks and the pairing, so nothing paired is prepared
    // for them.
    if (ItemInList(TItemLists::Exempt, Text(claims, "ITEM")))
        return;
    CheckClaim(claims);
    PreparePairedClaim(claims);
}

void TClaimRules::CheckClaim(TDataset& claims)
{
    const QString item = Text(claims, "ITEM");
    if (ItemInList(TItemLists::Exempt, item))
        return;
    TConnection& db = m_dm.Session().Connection();
    const bool isNew = claims.State() == TDataset::TState::Insert;
    const QVariant clientKey = claims.FieldValue(QStringLiteral("CLIENT_PK"));
    // A new claim has no key yet. Binding -1 as SELF lets "CLAIM_PK <> :SELF" leave out only this
    // claim's own row when it has a key.
    const QVariant self = IsNullValue(claims.FieldValue(QStringLiteral("CLAIM_PK")))
                              ? QVariant(-1)
                              : claims.FieldValue(QStringLiteral("CLAIM_PK"));
    // The client's key and this claim's own (to leave it out) are bound wherever a statement names them.
    auto scalar = [&](const QString& sql, QVariantMap params) {
        params.insert(QStringLiteral("CLIENT_PK"), clientKey);
        params.insert(QStringLiteral("SELF"), self);
        TTransaction tr(db, {TTransaction::TIsolation::ReadCommitted, true});
        TStatement st(tr, sql);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            if (st.HasParam(it.key()))
                st.SetParam(it.key(), it.value());
        const QVariant value = st.ExecuteAndFetch() ? st.Value(0) : QVariant();
        st.CloseCursor();
        tr.Commit();
        return value;
    };
    // The item list is spliced into the SQL as quoted literals, such as "'630', '640'", and the
    // count covers the client's other claims only.
    auto claimCount = [&](const QString& itemList) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM CLAIMS WHERE CLIENT_PK = :CLIENT_PK AND CLAIM_PK "
                                     "<> :SELF AND ITEM IN (") +
                          itemList + u')',
                      {})
            .toLongLong();
    };
    // Warnings show a message and carry on, while stop passes the text to StopWithError. The
    // checks run in the order of their numbers, so the first failing stop is the one the user
    // sees.
    auto warn = [](const char* text) { ShowMessageBox(QString::fromLatin1(text), TMessageKind::Warning); };
    auto stop = [](const char* text) { StopWithError(QString::fromLatin1(text)); };

    // 1, 2: the client as saved now, and the item's kind.
    const TClient client = ReadClient(clientKey);
    const QString voucher = client.OhsNumber;
    // A blank OHS number on the claim is filled from client details, and the voucher checks below
    // use the client's number.
    if (Text(claims, "OHS_NUMBER").isEmpty() && !voucher.isEmpty())
        SetField(claims, QStringLiteral("OHS_NUMBER"), voucher);
    const QDate serviceDate = DateOf(claims, "SERVICE_DATE");
    m_kinds = TItemKinds::Read(db, item, serviceDate);
    const TItemKinds& kinds = m_kinds;
    // An item counts as a replacement when either its kind says so or it is on the replacement
    // list.
    const bool replacement = kinds.Replacement || ItemInList(m_lists.Replacement, item);

    // 3: the fitting criteria.
    if (kinds.Fitting) {
        const int criterion = m_settings.ReadInteger(Setting::OHS3FAHLCriterion);
        const int left = client.Left3Fahl.toInt();
        const int right = client.Right3Fahl.toInt();
        // With a criterion of 25, left 20 and right 30 trigger only the binaural warning, while 20
        // and 20 trigger the first. A null 3FAHL reads as 0 and so is always below the criterion.
        if (left < criterion && right < criterion)
            warn("3-FAHL data suggests this client does not meet Audiometric fitting criteria!\r\rYou should "
                 "ensure your documentation for justification of the fitting\rmeets the OHS requirements for "
                 "fitting minimal losses...");
        else if (kinds.Binaural && (left < criterion || right < criterion))
            warn("3-FAHL data suggests this client does not meet OHS\rAudiometric fitting criteria for a "
                 "binaural fitting!\r\rYou should ensure your documentation for justification of the "
                 "fitting\rmeets the OHS requirements for fitting minimal losses...");
    }
    // 4, 5
    if (claims.FieldByName(QStringLiteral("MANUAL_CLAIM")).AsBoolean() &&
        claims.FieldByName(QStringLiteral("E_CLAIM")).AsBoolean())
        stop("A claim cannot be both a \"Manual Claim\" and an \"e-Claim\"!");
    if (voucher.isEmpty())
        stop("Missing OHS Client Number!");
    // 6
    if (client.Dva) {
        SetField(claims, QStringLiteral("WILL_PAY_FEE"),
                 claims.FieldByName(QStringLiteral("MAINTENANCE_AMOUNT")).AsDecimal() > TDecimal()
                     ? QStringLiteral("T")
                     : QStringLiteral("F"));
        if (kinds.Fitting && kinds.Maintenance && EarlierFittingDate(claims).isValid())
            SetField(claims, QStringLiteral("MAINTENANCE_PAID"), EarlierFittingDate(claims));
    } else if (claims.FieldByName(QStringLiteral("MAINTENANCE_AMOUNT")).IsNull()) {
        stop("Maintenance amount must be entered!");
    }
    // 7, 8
    if (!serviceDate.isValid())
        stop("Missing Service Date!");
    const QDate apSigned = DateOf(claims, "AUTHORISED_PERSON_SIGNED");
    if (!apSigned.isValid())
        warn("Missing Authorised Person Signed Date!");
    else if (apSigned < serviceDate)
        warn("Authorised Person Signed Date is before Service Date!");
    const QDate clientSigned = DateOf(claims, "CLIENT_SIGNED");
    if (!clientSigned.isValid())
        warn("Missing Client Signed Date!");
    else if (clientSigned < serviceDate)
        warn("Client Signed Date is before Service Date!");

    // 9: is the voucher current?
    const QDate issued = voucher.size() == 19 ? VoucherIssueDateOf(voucher, true) : QDate();
    bool current = issued.isValid() && issued.addMonths(36) >= serviceDate;
    // For fitting and rehab items, a client with any claims on file is judged only by their
    // claims: current means a test-list claim no more than 24 months before the service date. The
    // voucher's issue date then no longer counts. Rows come newest first, and the loop stops at
    // the first recent test.
    if (kinds.Fitting || kinds.Rehab) {
        TTransaction tr(db, {TTransaction::TIsolation::ReadCommitted, true});
        TStatement st(tr, QStringLiteral("SELECT ITEM, SERVICE_DATE FROM CLAIMS WHERE CLIENT_PK = :CLIENT_PK "
                                         "ORDER BY SERVICE_DATE DESC"));
        st.Bind(QStringLiteral("CLIENT_PK"), clientKey);
        st.Execute();
        bool any = false;
        bool recentTest = false;
        while (st.Next()) {
            any = true;
            if (ItemInList(m_lists.Test, st.Value(0).toString()) &&
                st.Value(1).toDate().addMonths(24) >= serviceDate) {
                recentTest = true;
                break;
            }
        }
        st.CloseCursor();
        tr.Commit();
        if (any)
            current = recentTest;
    }
    // 10
    if (kinds.NeedCurrentVoucher && !current) {
        // A new fitting needs a 600 or 800 claim within 36 months, and none at all also warns. Any
        // other item except a pure maintenance item gets the general voucher warning.
        if (kinds.Fitting && !replacement) {
            // No test on file at all is as stale as an old one: a new test is needed either way.
            const QDate lastTest =
                scalar(QStringLiteral("SELECT MAX(SERVICE_DATE) FROM CLAIMS WHERE (CLIENT_PK = "
                                      ":CLIENT_PK) AND (ITEM IN ('600', '800'))"),
                       {})
                    .toDate();
            if (!lastTest.isValid() || lastTest.addMonths(36) < serviceDate)
                warn(
                    "The last test item was more than 3 years before this service date!\r\rA new voucher and "
                    "test may be needed before this item can be claimed...");
        } else if (!(kinds.Maintenance && !kinds.Fitting)) {
            warn(
                "Voucher was issued over 3 years ago!\r\rA new voucher may be needed before this item can be "
                "claimed...");
        }
    }
    // 11
    if (item == u"610" && claimCount(QStringLiteral("'600'")) == 0)
        warn("There is no record of a prior 600 Item claim!\r\rA 600 Item should normally be entered BEFORE "
             "creating a 610 Item claim...");
    if (item == u"810" && claimCount(QStringLiteral("'800'")) == 0)
        warn("There is no record of a prior 800 Item claim!\r\rAn 800 Item should normally be entered BEFORE "
             "creating an 810 Item claim...");
    // 12
    if (!(kinds.Maintenance && !kinds.Fitting) &&
        (IsNullValue(client.Left3Fahl) || IsNullValue(client.Right3Fahl)))
        warn("Missing 3FAHL(s) in Client Details!");
    // 13: the devices of a fitting.
    if (kinds.Fitting || replacement) {
        const bool left = !Text(claims, "L_DEVICE_CODE").isEmpty();
        const bool right = !Text(claims, "R_DEVICE_CODE").isEmpty();
        // A binaural item expects both codes and a monaural item exactly one, as warnings only. A
        // device without its fitting date is stopped.
        if (kinds.Binaural) {
            if (!left || !right)
                warn("Device codes should be entered for both ears!");
        } else if (!left && !right) {
            warn("Device code should be entered for one ear!");
        } else if (left && right) {
            warn("Only one device code should be entered for a monaural fitting!");
        }
        const bool replacementOrSpare = replacement || ItemInList(m_lists.Spare, item);
        for (QChar ear : {u'L', u'R'}) {
            if (Text(claims, Ear(ear, "DEVICE_CODE")).isEmpty())
                continue;
            const QDate fitted = DateOf(claims, Ear(ear, "FITTING_DATE"));
            const bool isLeft = ear == u'L';
            if (!fitted.isValid())
                stop(isLeft ? "Missing left fitting date!" : "Missing right fitting date!");
            // Only replacements and spares may have a service date on or before the fitting date
            // without a warning.
            if (!replacementOrSpare && serviceDate <= fitted)
                warn(isLeft ? "Service date is not later than left fitting date!"
                            : "Service date is not later than right fitting date!");
        }
    }
    // 14: rehabilitation.
    if (kinds.Rehab && item != u"670") {
        if (serviceDate < QDate(2008, 1, 1))
            stop("Cannot claim this item for follow-up prior to 1 January, 2008...");
        if (client.TopUp)
            warn("This client is flagged as \"Top Up\" in Client Details!\r\rThis item cannot be claimed "
                 "after a "
                 "top-up fitting...\rCheck the \"Top Up\" entry in Client Details|Identifiers");
        const QString initial = QStringLiteral("'630', '640', '650', '660'");
        // The window runs from one year before the service date to 14 days before it. An initial
        // fitting only 10 days earlier is outside the window, so the claim is stopped. A client
        // with no initial fitting on file only gets a warning.
        if (claimCount(initial) > 0) {
            const qint64 inWindow =
                scalar(
                    QStringLiteral("SELECT COUNT(*) FROM CLAIMS WHERE CLIENT_PK = :CLIENT_PK AND CLAIM_PK <> "
                                   ":SELF AND ITEM IN (") +
                        initial + QStringLiteral(") AND SERVICE_DATE BETWEEN :EARLIEST AND :LATEST"),
                    {{QStringLiteral("EARLIEST"), serviceDate.addYears(-1)},
                     {QStringLiteral("LATEST"), serviceDate.addDays(-14)}})
                    .toLongLong();
            if (inWindow == 0)
                stop("Rehab Plus must be no earlier than 2 weeks and\rno later than 1 year after the initial "
                     "fitting...");
        } else {
            warn("There is no claim record for an initial fitting for this client...");
        }
    }
    if (item == u"670") {
        if (scalar(QStringLiteral("SELECT COUNT(*) FROM FITTINGS WHERE CLIENT_PK = :CLIENT_PK"), {})
                .toLongLong() > 0)
            warn("Fitting records exist for this client...\r\rRehab. item should not be claimed if client "
                 "has been "
                 "fitted previously!");
        if (claims.FieldByName(QStringLiteral("REHAB_DATE")).IsNull())
            stop("Rehab. follow-up date must be entered!");
    }
    // New claims are stopped, while saved ones only warn, so claims already on file can still be
    // edited.
    auto stopOrWarn = [&](const char* text) {
        if (isNew)
            stop(text);
        else
            warn(text);
    };
    if (item == u"680") {
        // A new 680 is refused if one is on file. A new 681 is refused once two are on file, so
        // the third new one stops.
        if (isNew && claimCount(QStringLiteral("'680'")) > 0)
            stop("This item has already been claimed...");
        if (claimCount(QStringLiteral("'681'")) > 0)
            stopOrWarn("This item cannot be claimed if a 681 has been claimed previously...");
    }
    if (item == u"681") {
        if (claimCount(QStringLiteral("'680'")) > 0)
            stopOrWarn("This item cannot be claimed if a 680 has been claimed previously...");
        if (isNew && claimCount(QStringLiteral("'681'")) >= 2)
            stop("This item cannot be claimed due to two 681 items\rhaving already been claimed "
                 "previously...");
    }
    // 15: reprogramming.
    if (ItemInList(m_lists.Reprogram, item)) {
        const qint64 currentFittings =
            scalar(
                QStringLiteral("SELECT COUNT(*) FROM FITTINGS WHERE CLIENT_PK = :CLIENT_PK AND EAR IN ('L', "
                               "'R') AND CURRENT_DEVICE = 'T'"),
                {})
                .toLongLong();
        // Without a current fitting the user decides whether to go on. Answering No skips only the
        // remaining reprogramming checks and does not stop the save.
        const bool goOn =
            currentFittings > 0 || AskChoice(QStringLiteral("Client has no \"current\" fittings! Continue?"),
                                             TMessageKind::Question, QStringLiteral("&Yes;&No"));
        if (goOn) {
            const QDate lastFitted =
                scalar(QStringLiteral("SELECT MAX(DATE_FITTED) FROM FITTINGS WHERE CLIENT_PK = :CLIENT_PK"),
                       {})
                    .toDate();
            if (lastFitted.isValid() && serviceDate < lastFitted.addMonths(12))
                warn("Re-programming item should not be claimed less than 12 months after fitting!");
            if (isNew) {
                const QDate lastClaim = scalar(QStringLiteral("SELECT MAX(SERVICE_DATE) FROM CLAIMS WHERE "
                                                              "CLIENT_PK = :CLIENT_PK AND ITEM = :ITEM"),
                                               {{QStringLiteral("ITEM"), item}})
                                            .toDate();
                // Compares against the newest claim of the same item and applies to new claims
                // only. Saved claims would otherwise match themselves.
                if (lastClaim.isValid() && lastClaim > serviceDate.addYears(-1))
                    warn("Re-programming item should not be claimed within 12 months of last re-program "
                         "claim!");
            }
            // A binaural reprogram with one current fitting, or a monaural one with more, is only
            // a warning.
            if (kinds.Binaural && currentFittings == 1)
                warn("This client appears to have a monaural fitting...");
            else if (!kinds.Binaural && currentFittings > 1)
                warn("This client appears to have a binaural fitting...");
        }
    }
    // 16: items claimed once only.
    bool numeric = false;
    const int number = item.toInt(&numeric);
    if (isNew && item != u"681" && numeric &&
        ((number >= 600 && number <= 680) || (number >= 760 && number <= 770) || number == 960)) {
        const QDate previous =
            scalar(QStringLiteral("SELECT MAX(SERVICE_DATE) FROM CLAIMS WHERE (CLIENT_PK = "
                                  ":CLIENT_PK) AND (ITEM = :ITEM)"),
                   {{QStringLiteral("ITEM"), item}})
                .toDate();
        if (previous.isValid())
            StopWithError(QStringLiteral("This item has been claimed previously on ") + ShortDate(previous) +
                          QStringLiteral(" and cannot be claimed twice!"));
    }
}

// ---- the paired claim ----

namespace {

// "777" for a maintenance item, "888" for a replacement; none for the maintenance-like items.
QString PairedItemFor(const QString& item, const TItemKinds& kinds, const TItemLists& lists)
{
    if (kinds.Maintenance && !ItemInList(TItemLists::MaintenanceLike, item))
        return QString::fromLatin1(PairedMaintenance);
    if (ItemInList(lists.Replacement, item))
        return QString::fromLatin1(PairedReplacement);
    return {};
}

} // namespace

// Decides which paired row the claim should have and, for an edit, which one it had, then opens
// the unit of work that writes them together with the claim. Only DVA clients get a paired item.
void TClaimRules::PreparePairedClaim(TDataset& claims)
{
    TConnection& db = m_dm.Session().Connection();
    const QString item = Text(claims, "ITEM");
    const TClient client = ReadClient(claims.FieldValue(QStringLiteral("CLIENT_PK")));
    const QString wanted = client.Dva ? PairedItemFor(item, m_kinds, m_lists) : QString();

    // The paired row of the claim as it was saved, before this edit.
    if (claims.State() == TDataset::TState::Edit) {
        const QString oldItem = claims.FieldByName(QStringLiteral("ITEM")).OldValue().toString().trimmed();
        const QDate oldDate = claims.FieldByName(QStringLiteral("SERVICE_DATE")).OldValue().toDate();
        // The old pairing is worked out from the saved item and date, without the DVA test, so a
        // pairing made under earlier client details is still found.
        const QString oldPaired = PairedItemFor(oldItem, TItemKinds::Read(db, oldItem, oldDate), m_lists);
        if (!oldPaired.isEmpty()) {
            // Looks up the row by the saved client, date and paired item, and the lowest CLAIM_PK
            // is taken if several match.
            const QVariant key = ScalarQuery(
                db,
                QStringLiteral("SELECT FIRST 1 CLAIM_PK FROM CLAIMS WHERE (CLIENT_PK = :CLIENT_PK) AND "
                               "(SERVICE_DATE = :SERVICE_DATE) AND (ITEM = :ITEM) ORDER BY CLAIM_PK"),
                {{QStringLiteral("CLIENT_PK"), claims.FieldByName(QStringLiteral("CLIENT_PK")).OldValue()},
                 {QStringLiteral("SERVICE_DATE"), oldDate},
                 {QStringLiteral("ITEM"), oldPaired}});
            if (!IsNullValue(key))
                m_oldPaired = std::make_unique<TPairedRow>(TPairedRow{key, oldPaired});
        }
    }
    // With no schedule row for the wanted item, the refusal text is stored and the old paired row
    // is forgotten, so neither is touched, and no unit is opened. The claim itself still posts,
    // and ClaimsAfterPost then raises the refusal.
    if (!wanted.isEmpty()) {
        // The amounts come first: when they are missing, the paired claim on file is left alone.
        const QDate schedule = ScheduleDateFor(DateOf(claims, "SERVICE_DATE"));
        TTransaction tr(db, {TTransaction::TIsolation::ReadCommitted, true});
        TStatement st(tr, QStringLiteral("SELECT ITEM_AMOUNT, ITEM_TAX FROM ITEMS WHERE (SCHEDULE_DATE = "
                                         ":SCHEDULE_DATE) AND (ITEM = :ITEM) AND (IS_ACTIVE = 'T')"));
        st.Bind(QStringLiteral("SCHEDULE_DATE"), schedule).Bind(QStringLiteral("ITEM"), wanted);
        const bool found = st.ExecuteAndFetch();
        if (found) {
            m_pairedAmount = Decimal(st.Value(0));
            m_pairedTax = Decimal(st.Value(1));
        }
        st.CloseCursor();
        tr.Commit();
        if (!found) {
            m_pairedRefusal = QStringLiteral("No ") + wanted +
                              QStringLiteral(" item found for Schedule Date ") + ShortDate(schedule);
            m_oldPaired.reset();
            return;
        }
    }
    // No unit is needed when nothing is wanted and nothing was paired before.
    if (wanted.isEmpty() && !m_oldPaired)
        return;
    // An empty m_pairedItem with an old row still pending means the old row is deleted and nothing
    // is written in its place.
    m_pairedItem = wanted;
    // The claim, the removal of its old paired row and the new one are written together.
    m_unit = std::make_unique<TUnitOfWork>(m_dm.Session());
    // A save that fails after this point never reaches its after-post step: the unit of work must not
    // outlive the operation and take other datasets' writes with it.
    QTimer::singleShot(0, m_context.get(), [this] { DropUnit(); });
    // A paired row for a different item is deleted inside the unit. A row for the same item is
    // kept so that WritePairedClaim can update it and keep its key.
    if (m_oldPaired && m_oldPaired->Item != wanted) {
        TStatement(m_unit->Transaction(), QStringLiteral("DELETE FROM CLAIMS WHERE CLAIM_PK = :CLAIM_PK"))
            .Bind(QStringLiteral("CLAIM_PK"), m_oldPaired->Key)
            .Execute();
        m_oldPaired.reset();
    }
}

void TClaimRules::WritePairedClaim(TDataset& claims)
{
    // Without a unit, no pairing was prepared for this post.
    if (!m_unit)
        return;
    if (!m_pairedItem.isEmpty()) {
        // What the client pays is on the main claim; the paired claim carries none of it, so that the
        // client's total is counted once.
        static const char* const copied[] = {"CLIENT_PK",
                                             "CLIENT_ID",
                                             "SERVICE_DATE",
                                             "SITE_NUMBER",
                                             "PRACTITIONER_NUMBER",
                                             "AUTHORISED_PERSON",
                                             "AUTHORISED_PERSON_SIGNED",
                                             "CLIENT_SIGNED",
                                             "OHS_NUMBER",
                                             "STILL_ELIGIBLE",
                                             "WILL_PAY_FEE",
                                             "MANUAL_CLAIM",
                                             "E_CLAIM",
                                             "PENDING",
                                             "PROCESSING",
                                             "PAID",
                                             "INVOICED"};
        QStringList columns;
        QVariantMap values;
        for (const char* column : copied) {
            columns << QString::fromLatin1(column);
            values.insert(QString::fromLatin1(column), claims.FieldValue(QString::fromLatin1(column)));
        }
        columns << QStringLiteral("ITEM") << QStringLiteral("ITEM_AMOUNT") << QStringLiteral("ITEM_TAX")
                << QStringLiteral("MAINTENANCE_AMOUNT");
        // The paired row takes the item, amount and tax prepared before the post, with a
        // maintenance amount of 0.00.
        values.insert(QStringLiteral("ITEM"), m_pairedItem);
        values.insert(QStringLiteral("ITEM_AMOUNT"), Money(m_pairedAmount));
        values.insert(QStringLiteral("ITEM_TAX"), Money(m_pairedTax));
        values.insert(QStringLiteral("MAINTENANCE_AMOUNT"), Money(TDecimal()));
        QString sql;
        if (m_oldPaired) {
            // The paired row keeps its key, identity, batch, payment date and error code.
            QStringList sets;
            for (const QString& column : columns)
                sets << column + QStringLiteral(" = :") + column;
            sets << QStringLiteral("UPDATED = CURRENT_TIMESTAMP");
            sql = QStringLiteral("UPDATE CLAIMS SET ") + sets.join(QStringLiteral(", ")) +
                  QStringLiteral(" WHERE CLAIM_PK = :CLAIM_PK");
            values.insert(QStringLiteral("CLAIM_PK"), m_oldPaired->Key);
        } else {
            // A new paired row gets a fresh object id and the session's user as author. An updated
            // row keeps the ones it has.
            columns << QStringLiteral("OBJECT_ID") << QStringLiteral("AUTHOR");
            values.insert(QStringLiteral("OBJECT_ID"), NewObjectId());
            values.insert(QStringLiteral("AUTHOR"), m_dm.Session().UserName());
            QStringList params;
            for (const QString& column : columns)
                params << u':' + column;
            sql = QStringLiteral("INSERT INTO CLAIMS (") + columns.join(QStringLiteral(", ")) +
                  QStringLiteral(") VALUES (") + params.join(QStringLiteral(", ")) + u')';
        }
        TStatement st(m_unit->Transaction(), sql);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            st.SetParam(it.key(), it.value());
        st.Execute();
    }
    // One commit covers the delete of an old pairing, the paired write and the main claim, and the
    // unit and old row are then released.
    m_unit->Commit();
    m_unit.reset();
    m_oldPaired.reset();
}

// ---- after a save ----

void TClaimRules::ClaimsAfterPost(TDataset& claims)
{
    // If the paired write or the commit fails, the pending unit is dropped and the claim is
    // reloaded before the error is passed on.
    try {
        WritePairedClaim(claims);
    } catch (...) {
        // The claim's own row went with the paired one: show the claim as the database has it.
        DropUnit();
        claims.Refresh();
        throw;
    }
    const QString item = Text(claims, "ITEM");
    const TItemKinds kinds =
        TItemKinds::Read(m_dm.Session().Connection(), item, DateOf(claims, "SERVICE_DATE"));
    // Export runs only when the setting is on, the row was modified at post, and a SendToAccounts
    // callable has been set.
    if (m_settings.ReadBool(Setting::AutoExport) && m_modifiedAtPost && SendToAccounts)
        SendToAccounts(claims);
    if (!ItemInList(TItemLists::Exempt, item)) {
        if (kinds.Fitting || ItemInList(m_lists.Replacement, item))
            KeepFittingsInStep(claims);
        // The refusal is raised after fittings are updated but before the client update, the item
        // notes and the claim's refresh, and only the claim list is refreshed first. It is cleared
        // beforehand so that the next post starts without it.
        if (!m_pairedRefusal.isEmpty()) {
            const QString refusal = m_pairedRefusal;
            m_pairedRefusal.clear();
            if (m_dm.Claim_List.IsOpen())
                m_dm.Claim_List.Refresh();
            throw ERefusal(refusal);
        }
        // m_kinds is set from the saved item so that UpdateClient judges the claim as stored.
        m_kinds = kinds;
        UpdateClient(claims);
        TestItemNotes(claims);
    }
    claims.Refresh();
    if (m_dm.Claim_List.IsOpen())
        m_dm.Claim_List.Refresh();
}

void TClaimRules::KeepFittingsInStep(TDataset& claims)
{
    TConnection& db = m_dm.Session().Connection();
    const QString item = Text(claims, "ITEM");
    const QVariant clientKey = claims.FieldValue(QStringLiteral("CLIENT_PK"));
    bool changed = false;
    // Each ear with both a device code and a fitting date is handled in its own transaction, and
    // ears missing either are skipped.
    for (QChar ear : {u'L', u'R'}) {
        const QString code = Text(claims, Ear(ear, "DEVICE_CODE"));
        const QDate fitted = DateOf(claims, Ear(ear, "FITTING_DATE"));
        if (code.isEmpty() || !fitted.isValid())
            continue;
        const QVariant serial = claims.FieldValue(Ear(ear, "SERIAL_NUMBER"));
        TTransaction tr(db);
        TStatement find(tr,
                        QStringLiteral("SELECT FITTING_PK FROM FITTINGS JOIN DEVICES ON DEVICES.DEVICE_PK = "
                                       "FITTINGS.DEVICE_PK WHERE (FITTINGS.CLIENT_PK = :CLIENT_PK) AND "
                                       "(DEVICES.DEVICE_CODE = :DEVICE_CODE) AND (DATE_FITTED = "
                                       ":DATE_FITTED) AND (EAR = :EAR)"));
        find.Bind(QStringLiteral("CLIENT_PK"), clientKey).Bind(QStringLiteral("DEVICE_CODE"), code);
        find.Bind(QStringLiteral("DATE_FITTED"), fitted).Bind(QStringLiteral("EAR"), QString(ear));
        const QVariant found = find.ExecuteAndFetch() ? find.Value(0) : QVariant();
        find.CloseCursor();
        // Every fitting of this ear stops being current before one row is made current again, so
        // at most one fitting per ear is left current through this step.
        TStatement(tr,
                   QStringLiteral("UPDATE FITTINGS SET CURRENT_DEVICE = 'F' WHERE CLIENT_PK = :CLIENT_PK AND "
                                  "EAR = :EAR"))
            .Bind(QStringLiteral("CLIENT_PK"), clientKey)
            .Bind(QStringLiteral("EAR"), QString(ear))
            .Execute();
        // A fitting with the same device code, date and ear is reused with the claim's serial
        // number. Otherwise a new fitting row is inserted.
        if (!IsNullValue(found)) {
            TStatement(tr,
                       QStringLiteral("UPDATE FITTINGS SET SERIAL_NUMBER = :SERIAL_NUMBER, DATE_FITTED = "
                                      ":DATE_FITTED, CURRENT_DEVICE = 'T' WHERE FITTING_PK = :FITTING_PK"))
                .Bind(QStringLiteral("SERIAL_NUMBER"), serial)
                .Bind(QStringLiteral("DATE_FITTED"), fitted)
                .Bind(QStringLiteral("FITTING_PK"), found)
                .Execute();
        } else {
            const TDevice device = FindDevice(db, code);
            const TClient client = ReadClient(clientKey);
            const QVariant practitioner = ScalarQuery(
                db,
                QStringLiteral("SELECT FIRST 1 PRACTITIONER_PK FROM PRACTITIONERS WHERE "
                               "PRACTITIONER_NUMBER = :N ORDER BY PRACTITIONER_PK"),
                {{QStringLiteral("N"), claims.FieldValue(QStringLiteral("PRACTITIONER_NUMBER"))}});
            const bool hasWarranty = !IsNullValue(device.WarrantyOhs);
            // The device's OHS warranty counts from the fitting date: 12 months from a fitting on
            // the 10th expires on the 9th a year later. Without one, the default warranty counts
            // from today.
            const QDate expires = hasWarranty
                                      ? fitted.addMonths(device.WarrantyOhs.toInt()).addDays(-1)
                                      : QDate::currentDate()
                                            .addMonths(m_settings.ReadInteger(Setting::DefaultOHSWarranty))
                                            .addDays(-1);
            TStatement insert(tr,
                              QStringLiteral("INSERT INTO FITTINGS (OBJECT_ID, CLIENT_PK, CLIENT_ID, "
                                             "DEVICE_PK, SUPPLIER_PK, BATTERY_SIZE, PRACTITIONER_PK, "
                                             "SERIAL_NUMBER, EAR, DATE_FITTED, WARRANTY_EXPIRES, "
                                             "CURRENT_DEVICE, NOTE, AUTHOR) VALUES (:OBJECT_ID, :CLIENT_PK, "
                                             ":CLIENT_ID, :DEVICE_PK, :SUPPLIER_PK, :BATTERY_SIZE, "
                                             ":PRACTITIONER_PK, :SERIAL_NUMBER, :EAR, :DATE_FITTED, "
                                             ":WARRANTY_EXPIRES, 'T', :NOTE, :AUTHOR)"));
            insert.Bind(QStringLiteral("OBJECT_ID"), NewObjectId())
                .Bind(QStringLiteral("CLIENT_PK"), clientKey);
            insert.Bind(QStringLiteral("CLIENT_ID"), client.ObjectId)
                .Bind(QStringLiteral("DEVICE_PK"), device.Key);
            insert.Bind(QStringLiteral("SUPPLIER_PK"), device.Supplier)
                .Bind(QStringLiteral("BATTERY_SIZE"), device.Battery);
            insert.Bind(QStringLiteral("PRACTITIONER_PK"), practitioner)
                .Bind(QStringLiteral("SERIAL_NUMBER"), serial);
            insert.Bind(QStringLiteral("EAR"), QString(ear)).Bind(QStringLiteral("DATE_FITTED"), fitted);
            insert.Bind(QStringLiteral("WARRANTY_EXPIRES"), expires);
            insert.Bind(QStringLiteral("NOTE"), ItemInList(m_lists.Replacement, item)
                                                    ? QVariant(QStringLiteral("Replacement aid"))
                                                    : QVariant());
            insert.Bind(QStringLiteral("AUTHOR"), m_dm.Session().UserName());
            insert.Execute();
        }
        tr.Commit();
        changed = true;
    }
    // Only the datasets that are open and not being edited are reloaded.
    if (changed)
        for (TDataset* dataset : {&m_dm.Fittings, &m_dm.Fitting_List, &m_dm.OwnerList})
            if (dataset->IsOpen() && !dataset->IsEditing())
                dataset->Refresh();
}

void TClaimRules::UpdateClient(TDataset& claims)
{
    TConnection& db = m_dm.Session().Connection();
    const QVariant clientKey = claims.FieldValue(QStringLiteral("CLIENT_PK"));
    TDataset& clients = m_dm.Clients;
    // When the Clients dataset is on this client, changes go through it so the screen shows them.
    // Otherwise they are written with a direct UPDATE.
    const bool onClient = clients.IsOpen() && clients.CurrentRow() >= 0 &&
                          clients.FieldValue(QStringLiteral("CLIENT_PK")) == clientKey;
    try {
        const TClient client = ReadClient(clientKey);
        if (!client.Found)
            return;
        const QString item = Text(claims, "ITEM");
        const TItemKinds& kinds = m_kinds;
        QVariantMap changes;
        // ELIGIBLE is always in the changes, so the UPDATE below never has an empty SET list.
        changes.insert(QStringLiteral("ELIGIBLE"),
                       claims.FieldByName(QStringLiteral("STILL_ELIGIBLE")).AsBoolean()
                           ? QStringLiteral("T")
                           : QStringLiteral("F"));
        const bool maintenanceLike = ItemInList(TItemLists::MaintenanceLike, item);
        if (kinds.Maintenance || maintenanceLike) {
            // A DVA client or a maintenance-like item keeps the maintenance agreement. A client
            // who has it and is about to lose it is asked first, and choosing No, the first
            // button, keeps it.
            bool agreement = claims.FieldByName(QStringLiteral("WILL_PAY_FEE")).AsBoolean() || client.Dva ||
                             maintenanceLike;
            if (client.Hsc && !agreement &&
                AskChoice(QStringLiteral("The \"Maintenance Agreement\" box in Client Details is about to be "
                                         "un-ticked!\r\rDo you really want this to happen?"),
                          TMessageKind::Warning, QStringLiteral("&No;&Yes")))
                agreement = true;
            changes.insert(QStringLiteral("HSC"), agreement ? QStringLiteral("T") : QStringLiteral("F"));
            const TDecimal amount = claims.FieldByName(QStringLiteral("MAINTENANCE_AMOUNT")).AsDecimal();
            // The client's maintenance amount only rises: 100.00 with a claim of 120.00 becomes
            // 120.00, while a claim of 80.00 changes nothing. The maintenance date is written only
            // when the client has none.
            if (Decimal(client.MaintenanceAmount) < amount)
                changes.insert(QStringLiteral("MAINTENANCE_AMOUNT"), Money(amount));
            if (IsNullValue(client.MaintenanceDate)) {
                const QDate fitted = EarlierFittingDate(claims);
                changes.insert(QStringLiteral("MAINTENANCE_DATE"),
                               kinds.Fitting && kinds.Maintenance && fitted.isValid()
                                   ? fitted
                                   : DateOf(claims, "SERVICE_DATE"));
            }
            if (!claims.FieldByName(QStringLiteral("MAINTENANCE_PAID")).IsNull())
                changes.insert(QStringLiteral("MAINTENANCE_PAID"),
                               claims.FieldValue(QStringLiteral("MAINTENANCE_PAID")));
        }
        // BINAURAL is written only while the client is not already binaural, so a client set to
        // "T" is never reset by a claim.
        if ((kinds.Fitting || kinds.Maintenance || ItemInList(m_lists.Reprogram, item)) && !client.Binaural)
            changes.insert(QStringLiteral("BINAURAL"),
                           kinds.Binaural || item == u"760" ? QStringLiteral("T") : QStringLiteral("F"));
        // A tier on either ear marks the client as top-up, and nothing here clears that flag.
        if (!Text(claims, "L_TIER").isEmpty() || !Text(claims, "R_TIER").isEmpty())
            changes.insert(QStringLiteral("TOP_UP"), QStringLiteral("T"));
        if (ItemInList(TItemLists::RehabPlus, item))
            changes.insert(QStringLiteral("REHAB_PLUS"), 2);
        if (m_settings.ReadBool(Setting::UpdatePractitioner)) {
            const QVariant practitioner = ScalarQuery(
                db,
                QStringLiteral("SELECT FIRST 1 PRACTITIONER_PK FROM PRACTITIONERS WHERE "
                               "PRACTITIONER_NUMBER = :N ORDER BY PRACTITIONER_PK"),
                {{QStringLiteral("N"), claims.FieldValue(QStringLiteral("PRACTITIONER_NUMBER"))}});
            // The question is asked only when the claim's practitioner number matches a
            // practitioner whose key differs from the client's current one.
            if (!IsNullValue(practitioner) &&
                practitioner.toLongLong() != client.PractitionerPk.toLongLong()) {
                QString question = QStringLiteral("Update Practitioner in Client Details?");
                if (!IsNullValue(client.PractitionerPk))
                    question = PractitionerName(db, client.PractitionerPk) +
                               QStringLiteral(" is this client's current practitioner...\r\r") + question;
                if (AskChoice(question, TMessageKind::Question, QStringLiteral("&Yes;&No")))
                    changes.insert(QStringLiteral("PRACTITIONER_PK"), practitioner);
            }
        }
        if (onClient) {
            clients.Edit();
            for (auto it = changes.cbegin(); it != changes.cend(); ++it)
                clients.FieldByName(it.key()).SetValue(it.value());
            clients.Post();
        } else {
            QStringList sets;
            for (auto it = changes.cbegin(); it != changes.cend(); ++it)
                sets << it.key() + QStringLiteral(" = :") + it.key();
            TTransaction tr(db);
            TStatement st(tr, QStringLiteral("UPDATE CLIENTS SET ") + sets.join(QStringLiteral(", ")) +
                                  QStringLiteral(" WHERE CLIENT_PK = :CLIENT_PK"));
            for (auto it = changes.cbegin(); it != changes.cend(); ++it)
                st.SetParam(it.key(), it.value());
            st.SetParam(QStringLiteral("CLIENT_PK"), clientKey);
            st.Execute();
            tr.Commit();
        }
    } catch (const ESilentAbort&) {
        if (onClient && clients.IsEditing())
            clients.Discard();
    } catch (const std::exception& error) {
        // The claim is saved; the client's update is not worth a second message, but it is not lost
        // without a trace either.
        if (onClient && clients.IsEditing())
            clients.Discard();
        const ERefusal* refusal = dynamic_cast<const ERefusal*>(&error);
        WriteErrorLog(db, QStringLiteral("Updating the client after saving a claim: ") +
                              (refusal ? refusal->Text() : QString::fromLocal8Bit(error.what())));
    }
}

void TClaimRules::TestItemNotes(TDataset& claims)
{
    const QString item = Text(claims, "ITEM");
    // Only the 600 and 800 test items give hints, and only when both 3FAHLs are on file.
    if (item != u"600" && item != u"800")
        return;
    const TClient client = ReadClient(claims.FieldValue(QStringLiteral("CLIENT_PK")));
    if (IsNullValue(client.Left3Fahl) || IsNullValue(client.Right3Fahl))
        return;
    const int left = client.Left3Fahl.toInt();
    const int right = client.Right3Fahl.toInt();
    if (left > 80 && right > 80)
        ShowMessageBox(QStringLiteral("3-FAHL Data suggests this client may be classified as a \"Complex "
                                      "Client\"..."),
                       TMessageKind::Information);
    // A difference of 10 or more suggests the follow-up item with the same first digit: a 600 with
    // left 50 and right 65 looks for a 610 on the same service date.
    if (std::abs(left - right) >= 10) {
        const QString followUp = item.left(1) + QStringLiteral("10");
        const qint64 claimed =
            ScalarQuery(
                m_dm.Session().Connection(),
                QStringLiteral("SELECT COUNT(*) FROM CLAIMS WHERE CLIENT_PK = :CLIENT_PK AND SERVICE_DATE = "
                               ":SERVICE_DATE AND ITEM = :ITEM"),
                {{QStringLiteral("CLIENT_PK"), claims.FieldValue(QStringLiteral("CLIENT_PK"))},
                 {QStringLiteral("SERVICE_DATE"), claims.FieldValue(QStringLiteral("SERVICE_DATE"))},
                 {QStringLiteral("ITEM"), followUp}})
                .toLongLong();
        if (claimed == 0)
            ShowMessageBox(QStringLiteral("3-FAHL Data suggests a ") + item.left(1) +
                               QStringLiteral("10 item could possibly be claimed for this client..."),
                           TMessageKind::Information);
    }
}

// ---- guards ----

namespace {

void Guard(TDataset& claims, bool deleting)
{
    const char* verb = deleting ? "deleted" : "edited";
    const char* ask = deleting ? "Delete anyway?" : "Edit anyway?";
    // The buttons read "&No;&Yes", so choosing No, the first button, aborts silently, while Yes
    // lets the edit or delete go on. Each condition that holds asks its own question in turn.
    auto confirm = [&](const QString& text) {
        if (AskChoice(text, TMessageKind::Warning, QStringLiteral("&No;&Yes")))
            throw ESilentAbort();
    };
    if (claims.FieldByName(QStringLiteral("PROCESSING")).AsBoolean())
        confirm(QStringLiteral("This claim is being processed by Medicare and should not be %1!\r\r%2")
                    .arg(QLatin1String(verb), QLatin1String(ask)));
    if (claims.FieldByName(QStringLiteral("PAID")).AsBoolean())
        confirm(QStringLiteral("This claim has been paid by Medicare and should not be %1!\r\r%2")
                    .arg(QLatin1String(verb), QLatin1String(ask)));
    if (ItemInList(TItemLists::Exempt, Text(claims, "ITEM")))
        confirm(QStringLiteral("You should %1 the paired maintenance or replacement item instead!\r\r%2")
                    .arg(QLatin1String(deleting ? "delete" : "edit"), QLatin1String(ask)));
}

} // namespace

void TClaimRules::ClaimsBeforeEdit(TDataset& claims)
{
    // An edit that begins drops any unit still pending from an earlier operation.
    DropUnit();
    Guard(claims, false);
}

void TClaimRules::ClaimsAfterEdit(TDataset& claims)
{
    const TClient client = ReadClient(claims.FieldValue(QStringLiteral("CLIENT_PK")));
    if (!client.Found)
        return;
    // Values are compared as whole numbers. A null on only one side counts as a change, and two
    // nulls count as equal.
    auto differs = [](const QVariant& a, const QVariant& b) {
        return IsNullValue(a) != IsNullValue(b) || (!IsNullValue(a) && a.toInt() != b.toInt());
    };
    if ((differs(claims.FieldValue(QStringLiteral("L_3FAHL")), client.Left3Fahl) ||
         differs(claims.FieldValue(QStringLiteral("R_3FAHL")), client.Right3Fahl)) &&
        AskChoice(QStringLiteral("3-FAHLs appear to have changed...\r\rUpdate the 3-FAHLS on the Claim from "
                                 "Client Details?"),
                  TMessageKind::Question, QStringLiteral("&Yes;&No"))) {
        SetField(claims, QStringLiteral("L_3FAHL"), client.Left3Fahl);
        SetField(claims, QStringLiteral("R_3FAHL"), client.Right3Fahl);
    }
}

void TClaimRules::Refresh3FAHLsFromClientDetails(TDataset& claims)
{
    // The claim must already be in edit or insert state, because the 3FAHL fields are written
    // directly.
    if (!claims.IsEditing())
        StopWithError(QStringLiteral("You must edit the claim first!"));
    const TClient client = ReadClient(claims.FieldValue(QStringLiteral("CLIENT_PK")));
    SetField(claims, QStringLiteral("L_3FAHL"), client.Left3Fahl);
    SetField(claims, QStringLiteral("R_3FAHL"), client.Right3Fahl);
}

void TClaimRules::ClaimsBeforeDelete(TDataset& claims)
{
    DropUnit();
    Guard(claims, true);
    // Exempt items are not paired, so deleting one removes no other row.
    const QString item = Text(claims, "ITEM");
    if (ItemInList(TItemLists::Exempt, item))
        return;
    TConnection& db = m_dm.Session().Connection();
    const QDate serviceDate = DateOf(claims, "SERVICE_DATE");
    // The paired item is worked out without the DVA test, so rows of that item for the same client
    // and service date are deleted whenever one exists.
    const QString paired = PairedItemFor(item, TItemKinds::Read(db, item, serviceDate), m_lists);
    if (paired.isEmpty())
        return;
    // The paired claim goes in the same transaction as its main claim.
    m_unit = std::make_unique<TUnitOfWork>(m_dm.Session());
    QTimer::singleShot(0, m_context.get(), [this] { DropUnit(); });
    // Every matching row is deleted, not only the first. The delete is committed with the claim's
    // own delete in ClaimsAfterDelete.
    TStatement(m_unit->Transaction(), QStringLiteral("DELETE FROM CLAIMS WHERE (CLIENT_PK = :CLIENT_PK) AND "
                                                     "(SERVICE_DATE = :SERVICE_DATE) AND (ITEM = :ITEM)"))
        .Bind(QStringLiteral("CLIENT_PK"), claims.FieldValue(QStringLiteral("CLIENT_PK")))
        .Bind(QStringLiteral("SERVICE_DATE"), serviceDate)
        .Bind(QStringLiteral("ITEM"), paired)
        .Execute();
}

void TClaimRules::ClaimsAfterDelete(TDataset& claims)
{
    // The claims dataset is reloaded only when paired rows were deleted alongside the claim.
    if (m_unit) {
        m_unit->Commit();
        m_unit.reset();
        claims.Refresh();
    }
    if (m_dm.Claim_List.IsOpen())
        m_dm.Claim_List.Refresh();
}

void TClaimRules::ClaimsAfterCancel(TDataset&)
{
    // A cancelled edit or insert leaves no pending unit or old pairing for the next operation.
    DropUnit();
    m_oldPaired.reset();
}
