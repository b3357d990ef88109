#pragma once

#include "core/data/TDatasetEvents.h"

#include <vector>

class TDataset;
class TdmData;
class TSettings;

// The rules of the provider set-up wherever its tables are edited: providers, their Minor CSIDs,
// device categories and sites. Installed on the data module's datasets after the module's own rules.
class TProviderRules
{
public:
    TProviderRules(TdmData& dm, TSettings& settings);

    void Install();

    // A provider's batch fields may not hold "&" or "|"; an empty provider number is "NONE".
    static void Provider_NumbersBeforePost(TDataset& providers);
    // With a single provider, every Minor CSID belongs to it.
    void Provider_NumbersAfterPost(TDataset& providers);
    static void Minor_CSIDsBeforePost(TDataset& minorCsids);
    // The only Minor CSID becomes the practice's, and with a single provider the default everywhere.
    void Minor_CSIDsAfterPost(TDataset& minorCsids);
    // A category without its own name is called by its code.
    static void TiersBeforePost(TDataset& tiers);
    // An empty delivery address is composed from the address lines.
    static void SitesBeforePost(TDataset& sites);
    // Sites are retired, not deleted: the user is asked, and "No" keeps the site.
    static void SitesBeforeDelete(TDataset& sites);

private:
    // The handlers stay subscribed while the rules live.
    std::vector<TEventToken> m_tokens;
    void RefreshActiveLists();
    TdmData& m_dm;
    TSettings& m_settings;
};
