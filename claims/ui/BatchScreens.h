#pragma once

#include "forms/FormContext.h"

#include <QString>
#include <functional>
#include <memory>

class QWidget;
class TConnection;
class TSettings;
class TdmData;
class TfrmCVBasicForm;

// What the e-claim screens share for the whole run: the batch file last chosen in the batch view (the
// parse view breaks it up) and the current batch (the batch log, reconciliation and the accepted and
// rejected views follow it).
struct TBatchState
{
    QString CurrentBatchFile;
    int CurrentBatch = 0;
};

// What the e-claim screens need of the program, settled at start.
struct TBatchScreenContext
{
    // What the list screens built on the base forms need.
    TFormContext Forms;
    TdmData* Data = nullptr;
    TConnection* Db = nullptr;
    TSettings* Settings = nullptr;
    QString Login;
    QString EClaimFolder;
    QString ReportFolder;
    // Holds the segment label files of the parse view.
    QString XmlFolder;
    std::shared_ptr<TBatchState> State = std::make_shared<TBatchState>();
    // Opens a work area of the main window by form name (the batch view opens the parse view).
    std::function<void(const QString& formName)> OpenWorkArea;
    // The main window's "Minor CSID" box: read when the Minor CSID dialog opens, written when it closes.
    std::function<QString()> CurrentMinorCsid;
    std::function<void(const QString&)> SetCurrentMinorCsid;
    // The pending view reads its list again after a batch was prepared.
    std::function<void()> BatchPrepared;
};

// Registers every e-claim work area under its form name: frmPending, frmViewBatch, frmParseBatch,
// frmReconcile, frmBatchLog, frmAccepted, frmRejected.
using TWorkAreaFactory = std::function<TfrmCVBasicForm*(QWidget* parent)>;
void RegisterBatchScreens(const TBatchScreenContext& context,
                          const std::function<void(const QString& formName, TWorkAreaFactory)>& add);

// The main window's e-claim handlers.
// Prepares the next batch (the Minor CSID dialog when several are set up), then opens the claims portal.
// True when a batch was prepared.
bool PrepareBatchNow(const TBatchScreenContext& context, QWidget* parent);
// Archives and empties the batch log after asking.
void ResetBatchLogNow(const TBatchScreenContext& context);
// The claims portal, with the browser's downloads pointed at the e-claim folder.
void ConnectToPortal(const TBatchScreenContext& context);

// The statement of an installation's quick report ("Quick Reports/Pending.sql"); a missing or empty file
// is refused naming it, so that the screen that needs it does not open.
QString ReadQuickReport(const QString& reportFolder, const QString& fileName);
