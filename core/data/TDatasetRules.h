#pragma once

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

    // Installs NewRecord, BeforePost and BeforeCancel on a dataset (keeping handlers it has for
    // other events).
    void Install(TDataset& dataset) const;

private:
    bool HasClient() const;
    bool HasReport() const;
    TDataset* m_clients = nullptr;
    TDataset* m_reports = nullptr;
};
