/*
 * Wires the e-claim screens into the main window and holds the window's e-claim handlers.
 * RegisterBatchScreens hands one factory per form name to the caller's add function. Each factory
 * captures a copy of the context, so every screen shares the same State pointer and callbacks.
 * ReadQuickReport loads an installation's SQL file for the batch list screens. PrepareBatchNow,
 * ResetBatchLogNow and ConnectToPortal run the batch steps, and after a preparation or reset the
 * batch log is reopened so that open screens see the new rows.
 */
#include "claims/ui/BatchScreens.h"

#include "claims/BatchLogReset.h"
#include "claims/BatchPreparation.h"
#include "claims/ClaimsPortal.h"
#include "claims/ui/AcceptedForm.h"
#include "claims/ui/BatchLogForm.h"
#include "claims/ui/ParseBatchForm.h"
#include "claims/ui/PendingForm.h"
#include "claims/ui/ReconcileForm.h"
#include "claims/ui/RejectedForm.h"
#include "claims/ui/SelectMinorCSIDDialog.h"
#include "claims/ui/ViewBatchForm.h"
#include "core/data/TDataset.h"
#include "core/dm/TdmData.h"
#include "core/messages/TMessenger.h"
#include "platform/CodePage1252.h"
#include "platform/FileLookup.h"

#include <QDir>
#include <QFile>

namespace {

// Close then Open forces a fresh read of the log. Without a data module nothing happens.
void ReopenBatchLog(const TBatchScreenContext& context)
{
    if (!context.Data)
        return;
    TDataset& log = context.Data->eClaims_Log;
    log.Close();
    log.Open();
}

} // namespace

void RegisterBatchScreens(const TBatchScreenContext& context,
                          const std::function<void(const QString& formName, TWorkAreaFactory)>& add)
{
    add(QStringLiteral("frmViewBatch"),
        [context](QWidget* parent) { return new TfrmViewBatch(context, parent); });
    add(QStringLiteral("frmParseBatch"),
        [context](QWidget* parent) { return new TfrmParseBatch(context, parent); });
    add(QStringLiteral("frmReconcile"),
        [context](QWidget* parent) { return new TfrmReconcile(context, parent); });
    add(QStringLiteral("frmPending"),
        [context](QWidget* parent) { return new TfrmPending(context, parent); });
    add(QStringLiteral("frmBatchLog"),
        [context](QWidget* parent) { return new TfrmBatchLog(context, parent); });
    add(QStringLiteral("frmAccepted"),
        [context](QWidget* parent) { return new TfrmAccepted(context, parent); });
    add(QStringLiteral("frmRejected"),
        [context](QWidget* parent) { return new TfrmRejected(context, parent); });
}

QString ReadQuickReport(const QString& reportFolder, const QString& fileName)
{
    // The "Quick Reports" folder is looked up under the report folder. A missing folder or file, a
    // file that cannot be opened and a file holding only comments all end as empty text, and so in
    // the refusal below.
    const QString folder = TFileLookup::FindFile(reportFolder, QStringLiteral("Quick Reports"));
    const QString path = folder.isEmpty() ? QString() : TFileLookup::FindFile(folder, fileName);
    QFile file(path);
    QString text;
    if (!path.isEmpty() && file.open(QIODevice::ReadOnly))
        text = TCodePage1252::Decode(file.readAll());
    // The installation's files open with a comment saying what they list; the statement starts after it.
    for (;;) {
        text = text.trimmed();
        if (text.startsWith(QLatin1String("/*")) && text.indexOf(QLatin1String("*/")) > 0)
            text = text.mid(text.indexOf(QLatin1String("*/")) + 2);
        else if (text.startsWith(QLatin1String("--")))
            text = text.indexOf(u'\n') < 0 ? QString() : text.mid(text.indexOf(u'\n') + 1);
        else
            break;
    }
    // The message names the expected path under the report folder, not the path the lookup tried.
    if (text.isEmpty())
        throw ERefusal(QStringLiteral("Cannot find the file ") +
                       QDir::toNativeSeparators(
                           QDir(reportFolder).filePath(QStringLiteral("Quick Reports/") + fileName)));
    return text;
}

bool PrepareBatchNow(const TBatchScreenContext& context, QWidget* parent)
{
    TBatchPreparationOptions options;
    options.EClaimFolder = context.EClaimFolder;
    options.ReportFolder = context.ReportFolder;
    options.CurrentMinorCsid = context.CurrentMinorCsid ? context.CurrentMinorCsid() : QString();
    // Cancelling gives nullopt. A chosen Minor CSID is written back to the main window's box
    // before it is returned.
    options.ChooseMinorCsid = [&context, parent](const QString& current) -> std::optional<QString> {
        TdlgSelectMinorCSID dialog(context.Data->Minor_CSIDs, parent);
        dialog.SetMinorCsid(current);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        const QString chosen = dialog.MinorCsid();
        if (context.SetCurrentMinorCsid)
            context.SetCurrentMinorCsid(chosen);
        return chosen;
    };
    options.ConnectPortal = [&context] { ConnectToPortal(context); };
    const TBatchResult result = TBatchPreparation(*context.Db, options).Run();
    // When the batch was neither prepared nor rolled back, the log is left as it is. A rollback
    // still reopens the log and calls BatchPrepared, but returns false.
    if (!result.Prepared && !result.RolledBack)
        return false;
    ReopenBatchLog(context);
    if (context.BatchPrepared)
        context.BatchPrepared();
    return result.Prepared;
}

void ResetBatchLogNow(const TBatchScreenContext& context)
{
    const TBatchLogResetResult result = ResetBatchLog(*context.Db, context.Login, context.EClaimFolder);
    // The log is read again only when the reset reports that it was done.
    if (result.Done)
        ReopenBatchLog(context);
}

void ConnectToPortal(const TBatchScreenContext& context)
{
    // Only a failed start of the browser is reported. The result comes from ConnectToClaimsPortal.
    if (!ConnectToClaimsPortal(*context.Settings, context.EClaimFolder))
        ShowMessageBox(QStringLiteral("The web browser could not be started to open the claims portal."),
                       TMessageKind::Error);
}
