#pragma once

class TDataset;
class TDatasetRules;
class TSettings;

// What saving a pure-tone record does besides storing it: the binaural percentage loss and, for a
// test done for an employer, the occupational classification before the post; the client's 3-frequency
// averages after it. Installed on `Reports_PTA` as its BeforePost and AfterPost handlers.
class TPtaSaveRules
{
public:
    TPtaSaveRules(TDataset& clients, TDataset& reports, const TDatasetRules& rules,
                  const TSettings& settings);

    void Install(TDataset& reportsPta);
    void Reports_PTABeforePost(TDataset& reportsPta);
    void Reports_PTAAfterPost(TDataset& reportsPta);

private:
    TDataset& m_clients;
    TDataset& m_reports;
    const TDatasetRules& m_rules;
    const TSettings& m_settings;
};
