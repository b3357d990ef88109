/*
 * Supplies the main window's provider and Minor CSID lists from the data module's active datasets.
 * Choose must run on each provider change. It loads the provider, reopens Active_Minor_CSIDs with
 * it as parameter, and leaves that dataset's cursor on the chosen Minor CSID.
 */
#include "claims/ProviderChoice.h"

#include "claims/Schedules.h"
#include "core/data/TDataset.h"
#include "core/dm/ScalarQuery.h"
#include "core/dm/TdmData.h"

TProviderChoice::TProviderChoice(TdmData& dm, const TSettings& settings) : m_dm(dm), m_settings(settings) {}

QStringList TProviderChoice::Providers()
{
    TDataset& active = m_dm.Active_Provider_Numbers;
    if (!active.IsOpen())
        active.Open();
    QStringList providers;
    for (bool row = active.First(); row; row = active.Next())
        providers << active.FieldValue(QStringLiteral("PROVIDER_NUMBER")).toString();
    // Duplicates are dropped keeping their first occurrence, so the dataset's order stands.
    providers.removeDuplicates();
    return providers;
}

QString TProviderChoice::StartProvider(const QStringList& providers, const QString& wanted)
{
    if (!wanted.trimmed().isEmpty())
        for (const QString& provider : providers)
            if (provider.compare(wanted.trimmed(), Qt::CaseInsensitive) == 0)
                return provider;
    // With no providers this is an empty string.
    return providers.value(0);
}

TMinorCsidChoice TProviderChoice::Choose(const QString& provider)
{
    // The provider is loaded before the Minor CSID list is reopened for it.
    LoadDefaultProvider(m_dm, m_settings, provider);
    TDataset& csids = m_dm.Active_Minor_CSIDs;
    csids.Close();
    csids.SetParam(QStringLiteral("PROVIDER_NUMBER"), provider);
    csids.Open();
    TMinorCsidChoice choice;
    for (bool row = csids.First(); row; row = csids.Next())
        choice.MinorCsids << csids.FieldValue(QStringLiteral("MINOR_CSID")).toString();
    const QString preferred =
        ScalarQuery(m_dm.Session().Connection(),
                    QStringLiteral("SELECT DEFAULT_MINOR_CSID FROM PROVIDER_NUMBERS WHERE PROVIDER_NUMBER = "
                                   ":PROVIDER_NUMBER"),
                    {{QStringLiteral("PROVIDER_NUMBER"), provider}})
            .toString();
    // Current is empty when the provider has no active Minor CSIDs; Locate then fails and the
    // cursor goes to the first row, if any.
    choice.Current = choice.MinorCsids.contains(preferred) ? preferred : choice.MinorCsids.value(0);
    // Claim entry takes its defaults from the current row: the one chosen.
    if (!csids.Locate(QStringLiteral("MINOR_CSID"), choice.Current))
        csids.First();
    return choice;
}
