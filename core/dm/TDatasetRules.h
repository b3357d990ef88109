#pragma once

#include "core/data/TDatasetEvents.h"

#include <vector>

class TDataset;

// The rules that hold wherever a table is edited: defaults and identity of new rows, the stamps
// before a post, the question before a cancel. They read the current client and report from the
// data module's `Clients` and `Reports` (either may be absent).
class TDatasetRules
{
public:
    void SetClients(TDataset* clients) { m_clients = clients; }
    void SetReports(TDataset* reports) { m_reports = reports; }

    void NewRecord(TDataset& dataset) const;
    void BeforePost(TDataset& dataset) const;
    void BeforeCancel(TDataset& dataset) const;
    // Test records and report copies take their client and report from the current ones.
    void Reports_CopiesNewRecord(TDataset& dataset) const;
    void Reports_CopiesBeforeInsert(TDataset& dataset) const;

    // Subscribes NewRecord, BeforePost and BeforeCancel of a dataset, as the data module's rules.
    void Install(TDataset& dataset);
    // The same for a test record or report copy: its identity comes from the current report.
    void InstallTestRecord(TDataset& dataset);
    // The question before a cancel alone (for datasets with no other shared rule).
    void InstallCancelQuestion(TDataset& dataset);

private:
    // The rules hold for as long as this object lives.
    std::vector<TEventToken> m_tokens;
    bool HasClient() const;
    bool HasReport() const;
    TDataset* m_clients = nullptr;
    TDataset* m_reports = nullptr;
};
