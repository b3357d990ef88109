#pragma once

#include <QDateTime>
#include <QString>

class TConnection;

struct TBatchLogResetResult
{
    bool Done = false;
    QString Archive; // the zip that holds the log and the files
    int LogRows = 0; // rows archived and removed
    int FilesDeleted = 0;
};

// Empties the batch log after archiving it, with the batch files and the downloaded responses, into
// "Archive/ECLAIMS" + stamp + ".ZIP" of the e-claim folder. The archive is written and read back
// before anything is deleted. Only the privileged logins may reset; errors that stop are shown, then
// ESilentAbort is thrown; declining a question returns a result that is not Done.
TBatchLogResetResult ResetBatchLog(TConnection& db, const QString& login, const QString& eClaimFolder,
                                   const QDateTime& now = QDateTime::currentDateTime());

// The archive stamp: units of 8.64 seconds since 24 July 1998, at least eight digits.
QString ResetStamp(const QDateTime& now);
