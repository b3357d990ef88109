/*
 * Enforces the provider set-up rules by subscribing handlers to the data module's dataset events.
 * Install chains each handler after the module's own through Chain and keeps the returned tokens
 * in m_tokens. Before-post handlers refuse batch-breaking characters and fill blank fields.
 * After-post handlers spread a single provider's or Minor CSID's values to the other tables and
 * settings, then refresh the active lists the provider choice reads.
 */
#include "claims/ProviderRules.h"

#include "core/data/DatasetRoutines.h"
#include "core/data/TDataset.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/dm/ScalarQuery.h"
#include "core/dm/TdmData.h"
#include "core/messages/TMessenger.h"
#include "core/routines/TextRoutines.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/SettingsImage.h"
#include "core/settings/TSettings.h"

namespace {

// Runs after whatever the data module already does for the event.
void Chain(std::vector<TEventToken>& tokens, TDatasetEvents::TEvent& event,
           TDatasetEvents::TEvent::THandler rule)
{
    // The token is stored so that the subscription lasts as long as m_tokens.
    tokens.push_back(event.Subscribe(std::move(rule), THandlerTier::Subsystem));
}

qint64 Count(TDataset& dataset, const char* table)
{
    // The table name is pasted into the SQL text; only the fixed literals in this file are passed
    // to it.
    return ScalarQuery(dataset.Session().Connection(),
                       QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(table))
        .toLongLong();
}

// Claim batches are "|"-separated lines: a field holding one would shift every field after it.
void RefuseSeparator(TDataset& dataset, const char* field, const char* caption)
{
    // A "|" anywhere in the field stops the post through StopWithError, and the message names the
    // field's caption.
    if (dataset.FieldValue(QString::fromLatin1(field)).toString().contains(u'|'))
        StopWithError(QStringLiteral("You cannot use \"|\" in ") + QString::fromLatin1(caption) +
                      QStringLiteral("!\r\rThe \"|\" character separates the fields of eClaim batches..."));
}

} // namespace

TProviderRules::TProviderRules(TdmData& dm, TSettings& settings) : m_dm(dm), m_settings(settings) {}

void TProviderRules::Install()
{
    TDatasetEvents& providers = m_dm.Provider_Numbers.Events();
    // Static rules are passed as plain functions; rules that use the members are wrapped in
    // lambdas capturing this.
    Chain(m_tokens, providers.BeforePost, &TProviderRules::Provider_NumbersBeforePost);
    Chain(m_tokens, providers.AfterPost, [this](TDataset& ds) { Provider_NumbersAfterPost(ds); });
    // Deleting a provider runs the same after-post rule, so deleting down to one provider also
    // hands that provider every Minor CSID.
    Chain(m_tokens, providers.AfterDelete, [this](TDataset& ds) { Provider_NumbersAfterPost(ds); });
    TDatasetEvents& minorCsids = m_dm.Minor_CSIDs.Events();
    Chain(m_tokens, minorCsids.BeforePost, &TProviderRules::Minor_CSIDsBeforePost);
    Chain(m_tokens, minorCsids.AfterPost, [this](TDataset& ds) { Minor_CSIDsAfterPost(ds); });
    Chain(m_tokens, m_dm.Tiers.Events().BeforePost, &TProviderRules::TiersBeforePost);
    Chain(m_tokens, m_dm.Sites.Events().BeforePost, &TProviderRules::SitesBeforePost);
    Chain(m_tokens, m_dm.Sites.Events().BeforeDelete, &TProviderRules::SitesBeforeDelete);
}

void TProviderRules::Provider_NumbersBeforePost(TDataset& providers)
{
    // The batch file needs a plain contractor name; the message shows the character as it is typed.
    if (providers.FieldValue(QStringLiteral("CONTRACTOR")).toString().contains(u'&'))
        StopWithError(QStringLiteral(
            "You cannot use \"&\" in your OHS Contracted Service Provider Name!\r\rUsing the \"&\" character "
            "will prevent your\reClaim batches processed properly..."));
    // The "&" check runs first, then the "|" checks in field order; the first failure is the only
    // message shown.
    RefuseSeparator(providers, "CONTRACTOR", "your OHS Contracted Service Provider Name");
    RefuseSeparator(providers, "PROVIDER_NUMBER", "the OHS Provider Number");
    RefuseSeparator(providers, "ABN", "the ABN");
    RefuseSeparator(providers, "ABN_EXTENSION", "the ABN Extension");
    TField& number = providers.FieldByName(QStringLiteral("PROVIDER_NUMBER"));
    // A blank number is replaced only after the checks pass, so "NONE" is what gets stored.
    if (number.AsString().trimmed().isEmpty())
        number.SetValue(QStringLiteral("NONE"));
}

void TProviderRules::Provider_NumbersAfterPost(TDataset& providers)
{
    // Runs only with exactly one provider on file, so SELECT FIRST 1 returns that provider.
    if (Count(providers, "PROVIDER_NUMBERS") == 1) {
        TTransaction tr(providers.Session().Connection());
        TStatement(tr, QStringLiteral("UPDATE MINOR_CSIDS SET PROVIDER_NUMBER = (SELECT FIRST 1 "
                                      "PROVIDER_NUMBER FROM PROVIDER_NUMBERS)"))
            .Execute();
        tr.Commit();
        // The open Minor_CSIDs dataset is refreshed so it shows the new provider numbers.
        if (m_dm.Minor_CSIDs.IsOpen())
            m_dm.Minor_CSIDs.Refresh();
    }
    RefreshActiveLists();
}

void TProviderRules::Minor_CSIDsBeforePost(TDataset& minorCsids)
{
    RefuseSeparator(minorCsids, "MINOR_CSID", "the Minor CSID");
    RefuseSeparator(minorCsids, "DESCRIPTION", "the Minor CSID's description");
}

void TProviderRules::Minor_CSIDsAfterPost(TDataset& minorCsids)
{
    // Runs only when the Minor CSID just posted is the only one on file. It becomes the MinorCSPID
    // setting, which SaveSettingsImage stores in the database.
    if (Count(minorCsids, "MINOR_CSIDS") == 1) {
        const QString minorCsid = minorCsids.FieldValue(QStringLiteral("MINOR_CSID")).toString();
        TConnection& db = minorCsids.Session().Connection();
        m_settings.WriteText(Setting::MinorCSPID, minorCsid);
        SaveSettingsImage(db, m_settings);
        // This counts providers, not Minor CSIDs. Only with a single provider do every provider
        // and site take this Minor CSID as their default, in one transaction.
        if (Count(minorCsids, "PROVIDER_NUMBERS") == 1) {
            TTransaction tr(db);
            TStatement(tr, QStringLiteral("UPDATE PROVIDER_NUMBERS SET DEFAULT_MINOR_CSID = :MINOR_CSID"))
                .Bind(QStringLiteral("MINOR_CSID"), minorCsid)
                .Execute();
            TStatement(tr, QStringLiteral("UPDATE SITES SET MINOR_CSID = :MINOR_CSID"))
                .Bind(QStringLiteral("MINOR_CSID"), minorCsid)
                .Execute();
            tr.Commit();
            // Datasets in edit are not refreshed, so a record the user is changing is left alone.
            for (TDataset* dataset : {&m_dm.Provider_Numbers, &m_dm.Sites})
                if (dataset->IsOpen() && !dataset->IsEditing())
                    dataset->Refresh();
        }
    }
    RefreshActiveLists();
}

void TProviderRules::TiersBeforePost(TDataset& tiers)
{
    TField& tier = tiers.FieldByName(QStringLiteral("TIER"));
    // TIER counts as blank after trimming.
    if (tier.AsString().trimmed().isEmpty())
        tier.SetValue(tiers.FieldValue(QStringLiteral("CODE")));
}

void TProviderRules::SitesBeforePost(TDataset& sites)
{
    TField& delivery = sites.FieldByName(QStringLiteral("DELIVERY_ADDRESS"));
    // A delivery address already typed is kept.
    if (!delivery.AsString().trimmed().isEmpty())
        return;
    auto text = [&sites](const char* name) {
        return sites.FieldValue(QString::fromLatin1(name)).toString().trimmed();
    };
    // Only the parts given are joined: a site without a street line has no leading comma.
    QStringList lines;
    // Example: ADDRESS_LINE_1 A, an empty ADDRESS_LINE_2, CITY C and POSTCODE P give "A, C P";
    // with only a postcode the result is just P.
    for (const char* part : {"ADDRESS_LINE_1", "ADDRESS_LINE_2", "CITY"})
        if (!text(part).isEmpty())
            lines << text(part);
    QString address = lines.join(QStringLiteral(", "));
    if (!text("POSTCODE").isEmpty())
        address += (address.isEmpty() ? QString() : QStringLiteral(" ")) + text("POSTCODE");
    // NameCase applies to the whole composed text, postcode included. With nothing to join, the
    // field stays empty.
    if (!address.isEmpty())
        delivery.SetValue(NameCase(address));
}

void TProviderRules::SitesBeforeDelete(TDataset&)
{
    // A true answer throws ESilentAbort, which stops the delete without another message.
    if (AskChoice(
            QStringLiteral("Old or inactive Sites should not be deleted!\rDeleting a Site may lead Auto "
                           "Maintenance processing to fail...\rIt is recommended that you un-tick the "
                           "\"Active\" box instead\r\rIgnore this warning and delete Site anyway? YOU "
                           "WILL PROBABLY REGRET IT IF YOU DO!"),
            TMessageKind::Warning, QStringLiteral("&No;&Yes")))
        throw ESilentAbort();
}

void TProviderRules::RefreshActiveLists()
{
    // Only datasets already open are refreshed.
    for (TDataset* dataset : {&m_dm.Active_Provider_Numbers, &m_dm.Active_Minor_CSIDs})
        if (dataset->IsOpen())
            dataset->Refresh();
}
