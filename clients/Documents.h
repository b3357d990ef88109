#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <functional>

class IScanner;
class QPagedPaintDevice;
class TConnection;
class TDataset;

// Where a scan goes: a JPEG file that the document row links to, or the row itself.
enum class TScanTarget { ExternalFile, Database };

// A client's documents: stored pictures and linked files, scanning into either, opening a linked file and
// printing a stored picture.
class TDocuments
{
public:
    // The file a scan to a file proposes: <folder><CLIENT_PK>.<next document key>.jpg, the key being the
    // generator's current value plus one.
    static QString ProposedScanFile(const QString& folder, qint64 clientPk, qint64 generatorValue);
    static qint64 GeneratorValue(TConnection& db);

    // The file of page `page` (0 the first) of a scan saved as `chosen`: the chosen file itself, then
    // "<name>-2.jpg", "<name>-3.jpg" …, moving on past any file that is there already. A feeder's pages
    // would otherwise overwrite one another and every row would show the last one.
    static QString PageFile(const QString& chosen, int page);

    static QByteArray EncodeJpeg(const QImage& image, int quality);

    // One new document row of the current client per page: `DOCUMENT` holds the JPEG, or the JPEG is
    // written to its page file and `DOCUMENT_PATH` names it. Every page's row is saved as it comes, so no
    // page is lost when the next one arrives; the last is left being inserted, for the user to name and
    // save. A page that cannot be written or inserted cancels its row and ends the scan (its message has
    // been shown). Returns the number of rows made.
    static int StoreScan(TDataset& documents, const QList<QImage>& pages, TScanTarget target,
                         const QString& chosenFile, int quality);

    // Acquires from the scanner and stores what came as StoreScan does. When the scanner fails its own
    // error text is shown and nothing is inserted. Returns the number of rows made.
    static int Scan(IScanner& scanner, TDataset& documents, TScanTarget target, const QString& chosenFile,
                    int quality);

    // "View Document": a stored picture has nothing to open; a linked file that is not there is an error
    // that stops (path + " does not exist!"); otherwise `open` opens it with its program.
    static void ViewDocument(const TDataset& documents,
                             const std::function<bool(const QString& path)>& open = OpenWithDesktop);
    static bool OpenWithDesktop(const QString& path);

    // The stored picture of the current row; null when it holds none.
    static QImage StoredImage(const TDataset& documents);
    // Paints a picture on the page, as large as fits, keeping its proportions. Printing goes straight to
    // the printer: the document's name never becomes a file name.
    static bool PaintImage(QPagedPaintDevice& device, const QImage& image);
};
