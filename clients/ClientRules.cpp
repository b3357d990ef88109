/*
 * Enforces the client record's rules by subscribing handlers to the data module's Clients and
 * Address_Book events; Install must run once before any of them fire, and each subscription token
 * is kept in m_tokens. ClientsBeforePost records in m_saveChanged whether the save touched user
 * data, and ClientsAfterPost, which also runs after a delete, reads and resets that flag to decide
 * on an accounts export. A new client takes its location and company defaults from the hooks'
 * filters. A city edit fills the matching postcode, and an address-book PDF password is sealed
 * through m_cipher before it is stored.
 */
#include "clients/ClientRules.h"

#include "clients/Voucher.h"
#include "core/data/DatasetRoutines.h"
#include "core/data/TDataset.h"
#include "core/data/TField.h"
#include "core/dm/ScalarQuery.h"
#include "core/dm/TdmData.h"
#include "core/messages/TMessenger.h"
#include "core/routines/LookupRoutines.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/TSettings.h"

#include <QRegularExpression>
#include <utility>

namespace {

// Asked only when a new client's voucher is shorter than Voucher::FullLength: Ignore lets the save
// go on, and Abort ends it silently.
const QString FullVoucherQuestion = QStringLiteral(
    "The full OHS Voucher number, including the \"date\" part, should be entered!\r\r(The only exceptions "
    "to this rule are clients whose last voucher was\rissued prior to November 1997)");

// A name longer than its column can match no stored name (and the post refuses it next anyway).
bool FitsColumn(const TField& field, const QString& text)
{
    // A size of zero or less counts as unbounded, so any text fits; otherwise a 31-character name
    // against a 30-character column returns false.
    return field.Size() <= 0 || text.size() <= field.Size();
}

} // namespace

// The cipher is built over the secret store, while dm and settings are held by reference and must
// outlive the rules.
TClientRules::TClientRules(TdmData& dm, TSettings& settings, TSecretStore& secrets)
    : m_dm(dm), m_settings(settings), m_cipher(secrets)
{
}

void TClientRules::Install()
{
    // On the subsystem tier: the data module's own steps (stamps, the recent-client list after a delete)
    // have run when these see the row.
    constexpr auto tier = THandlerTier::Subsystem;
    TDatasetEvents& clients = m_dm.Clients.Events();
    m_tokens.push_back(clients.BeforePost.Subscribe([this](TDataset& ds) { ClientsBeforePost(ds); }, tier));
    m_tokens.push_back(clients.AfterInsert.Subscribe([this](TDataset& ds) { ClientsAfterInsert(ds); }, tier));
    m_tokens.push_back(clients.AfterPost.Subscribe([this](TDataset& ds) { ClientsAfterPost(ds); }, tier));
    m_tokens.push_back(clients.DataChange.Subscribe(
        [this](TDataset& ds, TField* field) { ClientsCityChange(ds, field); }, tier));
    // A delete runs the same after-save steps, so the main window and the client lookup are
    // refreshed as they are after a post.
    m_tokens.push_back(clients.AfterDelete.Subscribe([this](TDataset& ds) { ClientsAfterPost(ds); }, tier));
    m_tokens.push_back(m_dm.Address_Book.Events().BeforePost.Subscribe(
        [this](TDataset& ds) { Address_BookBeforePost(ds); }, tier));
}

void TClientRules::ClientsBeforePost(TDataset& clients)
{
    // A new row always counts as changed, so the loop below only runs for edits and stops at the
    // first user field that differs.
    const bool inserting = clients.State() == TDataset::TState::Insert;
    // The data module's stamps have been set by now; only what the user changed counts.
    m_saveChanged = inserting;
    // Only data fields that are not blobs and not UPDATED are compared, so an edit that changes
    // only UPDATED or a blob leaves m_saveChanged false.
    for (int i = 0; i < clients.FieldCount() && !m_saveChanged; ++i) {
        const TField& field = clients.Field(i);
        // Notes and alerts are not what the accounts program is sent.
        if (field.Kind() == TField::TKind::Data && !field.IsBlob() &&
            field.FieldName().compare(QLatin1String("UPDATED"), Qt::CaseInsensitive) != 0 &&
            field.Value() != field.OldValue())
            m_saveChanged = true;
    }

    // Each refusal throws ERefusal and stops the post, so the order of these checks decides which
    // message the user sees first.
    if (m_settings.ReadBool(Setting::MandatoryLocation) &&
        clients.FieldByName(QStringLiteral("SITE_PK")).IsNull())
        throw ERefusal(QStringLiteral("You must enter a Location!"));

    TField& ohsNumber = clients.FieldByName(QStringLiteral("OHS_NUMBER"));
    const QString voucher = ohsNumber.AsString().trimmed();
    // REHAB_PLUS may be absent from the dataset, and these two cases only show a message: the save
    // continues.
    if (const TField* rehabPlus = clients.FindField(QStringLiteral("REHAB_PLUS"));
        rehabPlus && !rehabPlus->IsNull() && rehabPlus->AsInteger() > 0) {
        if (voucher.isEmpty())
            ShowMessageBox(QStringLiteral("Non-OHS clients are not covered by the Rehab Plus program!"));
        else if (clients.FieldByName(QStringLiteral("TOP_UP")).AsBoolean())
            ShowMessageBox(QStringLiteral("Top-Up clients are not covered by the Rehab Plus program!"));
    }

    // The voucher editor checks what is typed; a voucher that came another way (a copy, an import, a
    // flow that sets the field) is held to the same form before it is stored.
    if (!voucher.isEmpty() && (inserting || voucher != ohsNumber.OldValue().toString().trimmed())) {
        // The voucher is checked only on insert or when it differs from the stored value, so an
        // unchanged voucher is never rechecked on an edit; any non-empty error text refuses the
        // save.
        const QString error = VoucherEntryError(voucher);
        if (!error.isEmpty())
            throw ERefusal(error);
    }

    // On an edit, a blank or whitespace-only voucher is stored as null rather than as spaces,
    // while an insert runs the new-client checks instead.
    if (inserting)
        CheckNewClient(clients, voucher);
    else if (voucher.isEmpty())
        ohsNumber.Clear();

    const TField& dob = clients.FieldByName(QStringLiteral("DOB"));
    // Only the dates are compared, so a birth date of today is refused as well as a future one.
    if (!dob.IsNull() && dob.AsDate() >= QDate::currentDate())
        throw ERefusal(QStringLiteral("Date of Birth cannot be today or in the future!"));
}

void TClientRules::CheckNewClient(TDataset& clients, const QString& voucher)
{
    TConnection& db = clients.Session().Connection();
    if (!voucher.isEmpty()) {
        // Choosing Abort throws ESilentAbort, which ends the post without a further message.
        if (voucher.size() < Voucher::FullLength &&
            !AskChoice(FullVoucherQuestion, TMessageKind::Question, QStringLiteral("&Ignore;&Abort")))
            throw ESilentAbort();
        // The match is a prefix on Voucher::ClientPart(voucher), and when several clients match,
        // the one with the lowest CLIENT_PK is named.
        const QVariant holder =
            ScalarQuery(db,
                        QStringLiteral("SELECT FIRST 1 LIST_NAME FROM CLIENTS WHERE OHS_NUMBER STARTING WITH "
                                       ":OHS_NUMBER ORDER BY CLIENT_PK"),
                        {{QStringLiteral("OHS_NUMBER"), Voucher::ClientPart(voucher)}});
        if (!holder.isNull())
            StopWithError(QStringLiteral("Client ") + holder.toString().toUpper() +
                          QStringLiteral(" already has this OHS Number!"));
    }

    const TField& familyField = clients.FieldByName(QStringLiteral("FAMILY_NAME"));
    const TField& givenField = clients.FieldByName(QStringLiteral("GIVEN_NAME"));
    // Both sides are trimmed and upper-cased, so "smith " and "SMITH" count as namesakes.
    const QString family = familyField.AsString().trimmed().toUpper();
    const QString given = givenField.AsString().trimmed().toUpper();
    if (!FitsColumn(familyField, family) || !FitsColumn(givenField, given))
        return;
    const QVariant namesake =
        ScalarQuery(db,
                    QStringLiteral("SELECT FIRST 1 CLIENT_PK FROM CLIENTS WHERE (UPPER(FAMILY_NAME) = "
                                   ":FAMILY_NAME) AND (UPPER(GIVEN_NAME) = :GIVEN_NAME)"),
                    {{QStringLiteral("FAMILY_NAME"), family}, {QStringLiteral("GIVEN_NAME"), given}});
    // Yes lets the save go on, and No aborts it silently.
    if (!namesake.isNull() &&
        !AskChoice(QStringLiteral("There is already a client with this name...\r\rSave anyway?"),
                   TMessageKind::Question, QStringLiteral("&Yes;&No")))
        throw ESilentAbort();
}

void TClientRules::ClientsAfterInsert(TDataset& clients)
{
    // Without a Filters hook the default filters apply: Location is All Locations and CompanyView
    // is false, so nothing is set.
    const TClientFilters filters = m_hooks.Filters ? m_hooks.Filters() : TClientFilters();
    const QString location = filters.Location.trimmed();
    // The comparison with All Locations ignores case.
    if (!location.isEmpty() &&
        location.compare(QLatin1String(TClientFilters::AllLocations), Qt::CaseInsensitive) != 0) {
        // A filter naming no site leaves the location empty rather than pointing at a site that is not
        // there: the mandatory-location rule then still asks for one.
        const QString site = SiteKeyByName(clients.Session().Connection(), location);
        // SiteKeyByName yields "-1" when no site has that name, which becomes a null SITE_PK; any
        // other text is converted with toInt.
        clients.FieldByName(QStringLiteral("SITE_PK"))
            .SetValue(site == u"-1" ? QVariant() : QVariant(site.toInt()));
    }
    if (filters.CompanyView) {
        // Only a filter that is a single COMPANY_PK=<digits> condition sets the company; "
        // company_pk = 42 " gives 42, while "COMPANY_PK=42 AND X=1" sets nothing. At most nine
        // digits keeps the value inside int.
        static const QRegularExpression oneCompany(QStringLiteral("^\\s*COMPANY_PK\\s*=\\s*(\\d{1,9})\\s*$"),
                                                   QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = oneCompany.match(filters.ListFilter);
        if (match.hasMatch())
            clients.FieldByName(QStringLiteral("COMPANY_PK")).SetValue(match.captured(1).toInt());
    }
}

void TClientRules::ClientsAfterPost(TDataset& clients)
{
    // The flag is read and cleared in one step, so an AfterPost or AfterDelete that follows no new
    // BeforePost counts as unchanged.
    const bool changed = std::exchange(m_saveChanged, false);
    if (m_hooks.RefreshCurrentClient)
        m_hooks.RefreshCurrentClient();
    // The export needs the hook, the AutoExport setting and a current row; a negative CurrentRow
    // sends nothing.
    if (changed && m_hooks.ExportToAccounts && m_settings.ReadBool(Setting::AutoExport) &&
        clients.CurrentRow() >= 0)
        m_hooks.ExportToAccounts(clients.FieldByName(QStringLiteral("CLIENT_PK")).AsInteger());
    // The lookup is refreshed only when it is open, using the data module's table SQL folder.
    if (m_dm.Client_Lookup.IsOpen())
        RefreshDataset(m_dm.Client_Lookup, m_dm.TableSqlFolder());
}

void TClientRules::ClientsCityChange(TDataset& clients, TField* field)
{
    // A routine that copies a whole row disables the controls: its postcode is copied, not looked up.
    if (!field || !clients.IsEditing() || clients.ControlsDisabled())
        return;
    // The field name is upper-cased, so the city fields match whatever case the dataset uses.
    const QString name = field->FieldName().toUpper();
    if (name != u"CITY" && name != u"CONTACT_CITY")
        return;
    const QString city = field->AsString().trimmed();
    // A null or blank city leaves the postcode as it was.
    if (field->IsNull() || city.isEmpty())
        return;
    // CITY fills POSTCODE and CONTACT_CITY fills CONTACT_POSTCODE; a locality with no postcode
    // sets the target to null.
    const QString postcode = PostcodeForLocality(clients.Session().Connection(), city);
    clients.FieldByName(name == u"CITY" ? QStringLiteral("POSTCODE") : QStringLiteral("CONTACT_POSTCODE"))
        .SetValue(postcode.isEmpty() ? QVariant() : QVariant(postcode));
}

void TClientRules::Address_BookBeforePost(TDataset& addressBook)
{
    // When PDF_KEY is absent from the dataset or null, the post goes on untouched.
    TField* pdfKey = addressBook.FindField(QStringLiteral("PDF_KEY"));
    if (!pdfKey || pdfKey->IsNull())
        return;
    const QString password = pdfKey->AsString();
    // An empty value or one that is already sealed is left alone, so posting the row again never
    // seals it twice.
    if (password.isEmpty() || TPdfKeyCipher::IsSealed(password))
        return;
    if (password.size() > TPdfKeyCipher::MaxPasswordLength)
        throw ERefusal(QStringLiteral("The PDF Password may hold at most %1 characters.")
                           .arg(TPdfKeyCipher::MaxPasswordLength));
    // A column whose declared size cannot hold the sealed form of the longest allowed password
    // refuses the save, while a size of zero or less is not checked. ClientSchema::Update widens
    // this column.
    if (pdfKey->Size() > 0 && pdfKey->Size() < TPdfKeyCipher::SealedLength(TPdfKeyCipher::MaxPasswordLength))
        throw ERefusal(QStringLiteral("PDF Passwords cannot be stored until the database has been updated."));
    // The plain password is replaced by its sealed form within the same post.
    pdfKey->SetValue(m_cipher.Seal(password));
}
