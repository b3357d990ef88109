/*
 * Resets the e-claim batch log. After a login check and two confirmations, it writes every log row
 * to an XML data packet in the e-claim folder and zips that packet, together with the batch files
 * and the zips already there, into the Archive subfolder. It then reads the zip back and compares
 * each entry with its source. Only after that does it delete the log rows in the same snapshot
 * transaction, commit, and remove the files. The packet and the zip share one stamp, computed once
 * from now.
 */
#include "claims/BatchLogReset.h"

#include "core/db/TConnection.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/dm/TdmData.h"
#include "core/messages/TMessenger.h"
#include "core/routines/TDataPacketWriter.h"
#include "platform/DateSerial.h"
#include "platform/FileLookup.h"
#include "platform/ZipReader.h"
#include "platform/ZipWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cmath>

QString ResetStamp(const QDateTime& now)
{
    // The serial day less 36000, in ten-thousandths of a day, rounded: a serial of 36001.25 gives
    // 12500, written "00012500". The width of 8 only pads, so larger values come out longer.
    const double units = std::round((DateTimeToSerial(now) - 36000.0) * 10000.0);
    return QStringLiteral("%1").arg(qint64(units), 8, 10, QLatin1Char('0'));
}

TBatchLogResetResult ResetBatchLog(TConnection& db, const QString& login, const QString& eClaimFolder,
                                   const QDateTime& now)
{
    TBatchLogResetResult result;
    // 1.
    if (!TdmData::IsPrivilegedLogin(login)) {
        Messenger().Beep();
        ShowMessageBox(QStringLiteral("You do not have the authority to perform this operation!"),
                       TMessageKind::Error);
        return result;
    }
    // 2. The first button is "&No" at both questions.
    if (AskChoice(
            QStringLiteral("Resetting the e-Claim Batch Log will:\r\r  - Archive the existing Batch Log\r"
                           "  - Archive all previously prepared batch files\r  - Remove all entries in "
                           "the Log\r  - Delete all previously prepared batch files\r  - Delete all "
                           "downloaded OHS response files\r\rResetting the Batch Log normally only ever "
                           "needs to be done ONCE,\rafter sending a Test Batch to OHS/HIC when first "
                           "setting up access\rto the electronic claiming facility...\r\rAre you SURE you "
                           "want to continue?"),
            TMessageKind::Warning, QStringLiteral("&No;&Yes"), TAlignment::Left))
        return result;
    if (AskChoice(QStringLiteral("Reset the e-Claim Batch Log now?"), TMessageKind::Question,
                  QStringLiteral("&No;&Yes"), TAlignment::Centre))
        return result;

    // 3.
    const QDir folder(eClaimFolder);
    const QString archiveFolder = folder.filePath(QStringLiteral("Archive"));
    if (!QDir().mkpath(archiveFolder))
        StopWithError(QStringLiteral("Cannot create ") + QDir::toNativeSeparators(eClaimFolder) +
                      QStringLiteral("\\Archive"));

    struct TRestore
    {
        ~TRestore() { Messenger().SetBusy(false); }
    } restore;
    // The flag is set only after the Archive folder exists; the guard declared just above clears
    // it on every exit, including the throw from StopWithError.
    Messenger().SetBusy(true);

    // 4. and 5. The log as a data packet beside the batch files.
    const QString stamp = ResetStamp(now);
    const QString logFile = folder.filePath(QStringLiteral("ECLAIMS_LOG") + stamp + QStringLiteral(".XML"));
    // One snapshot transaction reads the rows written to the packet and later deletes them.
    TTransaction tr(db, {TTransaction::TIsolation::Snapshot});
    {
        QSaveFile xml(logFile);
        TStatement all(tr, QStringLiteral("SELECT * FROM ECLAIMS_LOG"));
        if (!xml.open(QIODevice::WriteOnly))
            StopWithError(QStringLiteral("Cannot write ") + QDir::toNativeSeparators(logFile));
        // QSaveFile replaces logFile only on commit, so a failed write leaves no half-written
        // packet. The row count written becomes LogRows.
        result.LogRows = int(TDataPacketWriter::WriteResult(all, xml, QStringLiteral("ECLAIMS_LOG")));
        all.CloseCursor();
        if (!xml.commit())
            StopWithError(QStringLiteral("Cannot write ") + QDir::toNativeSeparators(logFile));
    }

    // 7. The archive comes first and is read back: nothing is deleted that is not safely in it.
    QStringList files;
    // "ECLAIMS.ZIP" matches both patterns; the contains check keeps it to a single zip entry. The
    // packet is appended after the loop, so it goes into the zip as well.
    for (const QString& pattern : {QStringLiteral("ECLAIMS.*"), QStringLiteral("*.ZIP")})
        for (const QString& name : TFileLookup::Glob(eClaimFolder, pattern))
            if (!files.contains(folder.filePath(name)))
                files << folder.filePath(name);
    files << logFile;
    result.Archive = QDir(archiveFolder).filePath(QStringLiteral("ECLAIMS") + stamp + QStringLiteral(".ZIP"));
    try {
        {
            TZipWriter zip(result.Archive);
            for (const QString& name : files)
                zip.AddFile(QFileInfo(name).fileName(), name);
            zip.Close();
        }
        // Each entry is read back by its bare file name and compared byte for byte; a source file
        // that cannot be reopened counts as a mismatch.
        const TZipReader check(result.Archive);
        for (const QString& name : files) {
            QFile original(name);
            if (!original.open(QIODevice::ReadOnly) ||
                check.Read(QFileInfo(name).fileName()) != original.readAll())
                throw EZipError(QStringLiteral("%1 did not reach the archive intact").arg(name));
        }
    } catch (const EZipError& error) {
        // On failure the packet is removed and StopWithError leaves before the DELETE, so the log
        // rows and the batch files are untouched and nothing is committed.
        QFile::remove(logFile);
        StopWithError(QStringLiteral("The Batch Log could not be archived:\r\r") + error.Text() +
                      QStringLiteral("\r\rNothing has been deleted."));
    }

    // 6.
    TStatement(tr, QStringLiteral("DELETE FROM ECLAIMS_LOG")).Execute();
    // Files are deleted only after this commit returns.
    tr.Commit();

    // 8. The files of a particular Minor CSID ("ECLAIMS1234.TXT") match none of these and stay.
    for (const QString& pattern :
         {QStringLiteral("*.ZIP"), QStringLiteral("ECLAIMS.*"), QStringLiteral("*.XML")})
        for (const QString& name : TFileLookup::Glob(eClaimFolder, pattern))
            if (QFile::remove(folder.filePath(name)))
                ++result.FilesDeleted;
    // The "*.XML" pattern also removes the packet written above, which is now in the zip.
    // FilesDeleted counts only the removals that succeeded.
    result.Done = true;
    return result;
}
