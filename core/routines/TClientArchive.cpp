#include "core/routines/TClientArchive.h"

#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/messages/TMessenger.h"
#include "core/routines/EDataPacketError.h"
#include "core/routines/ObjectId.h"
#include "core/routines/TDataPacketWriter.h"
#include "core/routines/TextRoutines.h"
#include "platform/FileLookup.h"
#include "platform/PrivateTempDir.h"
#include "platform/ZipWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <filesystem>
#include <system_error>

namespace {

// The client-data datasets in archive order. Their table names are the same words in capitals; only
// these names are ever pasted into a statement.
const char* const Datasets[] = {
    "Clients",           "Claims",      "Consumable_Issues", "Fittings",       "Notes",       "Orders",
    "Recalls",           "Repairs",     "Reports",           "Reports_Copies", "Reports_ABR", "Reports_ECoG",
    "Reports_Impedance", "Reports_PTA", "Reports_Speech",    "Documents",
};

QString XmlFileName(const QString& dataset)
{
    return dataset + QStringLiteral(".XML");
}

// One consistent view of the client: rows another workstation changes meanwhile are either all in
// the archive or not at all.
TTransaction::TOptions Snapshot()
{
    TTransaction::TOptions options;
    options.Isolation = TTransaction::TIsolation::Snapshot;
    options.ReadOnly = true;
    return options;
}

void WritePacket(TTransaction& tr, const QString& dataset, qint64 clientKey, const QString& path)
{
    TStatement query(tr,
                     QStringLiteral("SELECT * FROM %1 WHERE CLIENT_PK = :CLIENT_PK").arg(dataset.toUpper()));
    query.Bind(QStringLiteral("CLIENT_PK"), clientKey);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw EDataPacketError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    TDataPacketWriter::WriteResult(query, file, dataset);
    if (!file.commit())
        throw EDataPacketError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}

// The zip is built beside its final place and renamed over it only when complete, so an archive that
// fails half-way never replaces an earlier one.
void WriteZip(const QString& target, const TPrivateTempDir& packets)
{
    const QString partial = target + u'.' + NewObjectId().left(8) + QStringLiteral(".partial");
    const auto removePartial = qScopeGuard([&partial] { QFile::remove(partial); });
    TZipWriter zip(partial);
    for (const char* dataset : Datasets) {
        const QString name = XmlFileName(QString::fromLatin1(dataset));
        zip.AddFile(name, packets.FilePath(name));
    }
    zip.Close();
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(partial.toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), error);
    if (error)
        throw EZipError(
            QStringLiteral("Cannot write %1: %2").arg(target, QString::fromLocal8Bit(error.message())));
}

} // namespace

TClientArchive::TClientArchive(TConnection& db, QString archiveFolder, QString settingsFolder)
    : m_db(db), m_archiveFolder(std::move(archiveFolder)), m_settingsFolder(std::move(settingsFolder))
{
}

QStringList TClientArchive::DatasetNames()
{
    QStringList names;
    for (const char* dataset : Datasets)
        names.append(QString::fromLatin1(dataset));
    return names;
}

QString TClientArchive::ArchiveName(const QString& listName, qint64 clientKey)
{
    return AlphanumericOnly(listName) + QString::number(clientKey) + QStringLiteral(".zip");
}

QString TClientArchive::ArchiveFolder() const
{
    QString folder = m_archiveFolder;
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir(m_settingsFolder).filePath(QStringLiteral("Client Archive"));
    if (!QDir().mkpath(folder))
        StopWithError(QStringLiteral("Cannot create ") + folder);
    return folder;
}

TClientArchive::TResult TClientArchive::BackupClientData(qint64 clientKey)
{
    // However it ends: the wait window closes (it goes first, being declared later), then the
    // progress bar and the cursor come back.
    const auto restore = qScopeGuard([] {
        Messenger().Progress(0, 0);
        Messenger().SetBusy(false);
    });
    TWaitMessage wait(QStringLiteral("Archiving client Data..."));
    Messenger().SetBusy(true);

    const QString folder = ArchiveFolder();
    // The packets hold client data: never loose in the shared temporary folder, and gone afterwards.
    TPrivateTempDir packets(QStringLiteral("archive"));
    if (!packets.IsValid())
        StopWithError(QStringLiteral("Cannot create a private folder in ") + QDir::tempPath() +
                      QStringLiteral("\r\r") + packets.ErrorString());

    TResult result;
    TTransaction tr(m_db, Snapshot());
    {
        TStatement client(
            tr, QStringLiteral("SELECT CLIENT_PK, LIST_NAME FROM CLIENTS WHERE CLIENT_PK = :CLIENT_PK"));
        client.Bind(QStringLiteral("CLIENT_PK"), clientKey);
        if (!client.ExecuteAndFetch())
            StopWithError(QStringLiteral("Client %1 cannot be found!").arg(clientKey));
        result.ClientPk = client.Value(0).toLongLong();
        result.ListName = client.Value(1).toString();
        client.CloseCursor();
    }
    const int count = int(std::size(Datasets));
    for (int i = 0; i < count; ++i) {
        const QString dataset = QString::fromLatin1(Datasets[i]);
        WritePacket(tr, dataset, clientKey, packets.FilePath(XmlFileName(dataset)));
        Messenger().Progress(i + 1, count);
    }
    tr.Commit();

    const QString name = ArchiveName(result.ListName, clientKey);
    // Archives written on Windows differ from ours only in the case of their names: they are the same
    // client's, and replacing one keeps its name.
    QString target = TFileLookup::FindFile(folder, name);
    if (!target.isEmpty()) {
        if (!AskChoice(QStringLiteral("Data for this client has already been archived!"),
                       TMessageKind::Warning, QStringLiteral("&Continue;&Cancel")))
            throw ESilentAbort();
    } else {
        target = TFileLookup::InFolder(folder, name);
    }
    WriteZip(target, packets);
    result.ArchiveFile = target;
    return result;
}
