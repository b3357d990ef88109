#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

class TConnection;

// What preparing a batch needs from its caller.
struct TBatchPreparationOptions
{
    QString EClaimFolder;
    QString ReportFolder; // holds "SQL/Batch eClaims.sql" and "Quick Reports/Processing eClaims.sql"
    // The main window's Minor CSID, offered first when there are several.
    QString CurrentMinorCsid;
    // Asked when several Minor CSIDs are set up: the chosen one, or nullopt when cancelled.
    std::function<std::optional<QString>(const QString& current)> ChooseMinorCsid;
    // The preparation time; invalid: the clock. A fixed time reproduces a batch byte for byte.
    QDateTime Now;
    // Opens the claims portal once a batch is in place; not called after a failure.
    std::function<void()> ConnectPortal;
};

struct TBatchResult
{
    bool Prepared = false;   // file written and logged
    bool RolledBack = false; // the database update failed and the file was put back
    QString MinorCsid;
    int BatchNumber = 0;
    QString FileName;     // the new e-claim file
    QString PreviousCopy; // where the previous file was kept; empty when there was none
    int Claims = 0;       // Z13 lines
    int Items = 0;        // Z14 lines
};

// Turns the pending e-claims of one Minor CSID into a numbered e-claim file and logs the batch; the
// claims become "processing" in the same transaction. Errors that stop are shown, then ESilentAbort is
// thrown; a cancelled question returns a result that is not Prepared.
class TBatchPreparation
{
public:
    TBatchPreparation(TConnection& db, TBatchPreparationOptions options);
    TBatchResult Run();

    static constexpr int MaxLoggedText = 62000;

private:
    TBatchResult RunSteps();

    TConnection& m_db;
    TBatchPreparationOptions m_options;
};
