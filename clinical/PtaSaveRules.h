#pragma once

#include "core/data/TDatasetEvents.h"

#include <vector>

class TDataset;
class TSettings;

// What saving a pure-tone record does besides storing it: the binaural percentage loss and, for a
// test done for an employer, the occupational classification before the post; the client's 3-frequency
// averages after it. Installed at start on `Reports_PTA` as a subsystem's BeforePost and AfterPost
// handlers, after the data module's own; they hold while this object lives.
class TPtaSaveRules
{
public:
    TPtaSaveRules(TDataset& clients, TDataset& reports, const TSettings& settings);

    void Install(TDataset& reportsPta);
    void Reports_PTABeforePost(TDataset& reportsPta);
    void Reports_PTAAfterPost(TDataset& reportsPta);

private:
    TDataset& m_clients;
    TDataset& m_reports;
    const TSettings& m_settings;
    std::vector<TEventToken> m_tokens;
};
