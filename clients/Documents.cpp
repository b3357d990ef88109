/*
 * Handles a client's document rows: naming scan files, encoding scanned pages as JPEG, storing
 * each page as a new row either in the DOCUMENT blob or as a file named by DOCUMENT_PATH, opening
 * a linked file and painting a stored picture onto a printer page. Scan acquires the images and
 * hands them to StoreScan. For each page, StoreScan writes any page file before it appends that
 * page's row, and it posts every row except the last.
 */
#include "clients/Documents.h"

#include "clients/Scanner.h"
#include "core/data/TDataset.h"
#include "core/dm/ScalarQuery.h"
#include "core/messages/TMessenger.h"
#include "platform/ProcessLauncher.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QSaveFile>

QString TDocuments::ProposedScanFile(const QString& folder, qint64 clientPk, qint64 generatorValue)
{
    QString base = folder;
    // A separator is added only when the folder lacks one: "C:\Scans" with client 12 and generator
    // 40 gives "C:\Scans/12.41.jpg", and an empty folder gives a bare file name.
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')) && !base.endsWith(QLatin1Char('\\')))
        base += QLatin1Char('/');
    return base + QString::number(clientPk) + QLatin1Char('.') + QString::number(generatorValue + 1) +
           QStringLiteral(".jpg");
}

qint64 TDocuments::GeneratorValue(TConnection& db)
{
    // GEN_ID with a step of 0 reads the generator's value without advancing it.
    return ScalarQuery(db, QStringLiteral("SELECT GEN_ID(DOCUMENTS_GEN, 0) FROM RDB$DATABASE")).toLongLong();
}

QString TDocuments::PageFile(const QString& chosen, int page)
{
    if (page <= 0)
        return chosen;
    const QFileInfo info(chosen);
    const QString suffix = info.suffix().isEmpty() ? QStringLiteral("jpg") : info.suffix();
    const QString stem = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    const QDir folder = info.dir();
    // Numbering starts at page + 1: for "scan.jpg", page 1 gives "scan-2.jpg", or "scan-3.jpg" if
    // that file exists. A chosen name without a suffix keeps its whole name as the stem and takes
    // "jpg".
    for (int n = page + 1;; ++n) {
        const QString candidate =
            folder.filePath(stem + QLatin1Char('-') + QString::number(n) + QLatin1Char('.') + suffix);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

QByteArray TDocuments::EncodeJpeg(const QImage& image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    // Quality is clamped to 1..100, so 0 becomes 1; a failed write returns an empty array, which
    // StoreScan treats as a failed page.
    writer.setQuality(std::clamp(quality, 1, 100));
    if (!writer.write(image))
        return {};
    return bytes;
}

int TDocuments::StoreScan(TDataset& documents, const QList<QImage>& pages, TScanTarget target,
                          const QString& chosenFile, int quality)
{
    int made = 0;
    for (int page = 0; page < pages.size(); ++page) {
        const QByteArray jpeg = EncodeJpeg(pages.at(page), quality);
        if (jpeg.isEmpty())
            StopWithError(QStringLiteral("Page %1 of the scan could not be made into a JPEG picture.")
                              .arg(page + 1));
        QString file;
        if (target == TScanTarget::ExternalFile) {
            file = PageFile(chosenFile, page);
            // QSaveFile writes to a temporary file and replaces the target only on commit, so a
            // failed write leaves the target as it was.
            QSaveFile out(file);
            if (!out.open(QIODevice::WriteOnly) || out.write(jpeg) != jpeg.size() || !out.commit())
                StopWithError(file + QStringLiteral(" could not be written: ") + out.errorString());
        }
        // The page before this one is saved first: a feeder's pages each keep their row.
        if (documents.IsEditing())
            documents.Post();
        try {
            documents.Append();
            if (target == TScanTarget::ExternalFile)
                documents.FieldByName(QStringLiteral("DOCUMENT_PATH")).SetValue(file);
            else
                documents.FieldByName(QStringLiteral("DOCUMENT")).SetValue(jpeg);
            if (page + 1 < pages.size())
                documents.Post();
        } catch (...) {
            // The unsaved row of this page is cancelled before the exception passes on, so the
            // rows of earlier pages stay saved.
            if (documents.IsEditing())
                documents.Discard();
            throw;
        }
        ++made;
    }
    return made;
}

int TDocuments::Scan(IScanner& scanner, TDataset& documents, TScanTarget target, const QString& chosenFile,
                     int quality)
{
    const TScanResult scan = scanner.Acquire();
    if (!scan.Ok()) {
        ShowMessageBox(scan.Error, TMessageKind::Error);
        return 0;
    }
    return StoreScan(documents, scan.Images, target, chosenFile, quality);
}

bool TDocuments::OpenWithDesktop(const QString& path)
{
    return TProcessLauncher::OpenDocument(path);
}

void TDocuments::ViewDocument(const TDataset& documents, const std::function<bool(const QString&)>& open)
{
    // A row with a stored picture returns without opening anything, even when it also names a
    // path.
    if (!documents.FieldValue(QStringLiteral("DOCUMENT")).isNull())
        return;
    const QString path = documents.FieldValue(QStringLiteral("DOCUMENT_PATH")).toString().trimmed();
    if (path.isEmpty())
        return;
    if (!QFileInfo(path).isFile())
        StopWithError(path + QStringLiteral(" does not exist!"));
    if (!open(path))
        StopWithError(QStringLiteral("No program could be started to open ") + path + QLatin1Char('.'));
}

QImage TDocuments::StoredImage(const TDataset& documents)
{
    const QVariant value = documents.FieldValue(QStringLiteral("DOCUMENT"));
    if (value.isNull())
        return {};
    return QImage::fromData(value.toByteArray());
}

bool TDocuments::PaintImage(QPagedPaintDevice& device, const QImage& image)
{
    if (image.isNull())
        return false;
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const QRect page = painter.viewport();
    // The picture is scaled to the painter's viewport with its ratio kept, centred across the page
    // and placed at its top.
    const QSize size = image.size().scaled(page.size(), Qt::KeepAspectRatio);
    const QRect target(page.x() + (page.width() - size.width()) / 2, page.y(), size.width(), size.height());
    painter.drawImage(target, image);
    // The result reports whether the painter finished without error.
    return painter.end();
}
