/*
 * Three command-line conversions between RTF and other forms, each taking exactly one file
 * argument. For "text" and "html", the RTF file is read under a size cap and loaded into a
 * QTextDocument by TRtfReader. "text" prints its plain text, and "html" prints Qt's HTML with
 * every picture inlined as a data: URL. "from-html" decodes an HTML file by its declared encoding,
 * loads it into a THtmlDocument that limits where pictures may come from, and prints what
 * TRtfWriter makes of it. Failures surface as std::runtime_error or EUsage for TCli::Run.
 */
#include "app/RtfCommands.h"

#include "app/TCli.h"
#include "richtext/ERtfError.h"
#include "richtext/TRichTextFormat.h"
#include "richtext/TRtfReader.h"
#include "richtext/TRtfWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>
#include <stdexcept>

namespace {

// Far beyond any letter; a file this size is a mistake, not a document.
constexpr qint64 MaxFileSize = 256LL * 1024 * 1024;

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    // The file is opened and its size checked before reading, so an oversized file is refused
    // unread. A file of exactly 256 MiB is still accepted.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()).toStdString());
    if (file.size() > MaxFileSize)
        throw std::runtime_error(QStringLiteral("%1 is too large to be a document").arg(path).toStdString());
    return file.readAll();
}

QString OneFile(const QStringList& args, const char* command)
{
    // Rejects zero or several arguments, and a lone argument starting with "--", so an option is
    // never taken for a file name. The command name only shapes the message.
    if (args.size() != 1 || args[0].startsWith(QLatin1String("--")))
        throw EUsage(QStringLiteral("rtf %1 needs one FILE").arg(QLatin1String(command)).toStdString());
    return args[0];
}

void ReadRtf(const QString& path, QTextDocument& document)
{
    // Reader errors are prefixed with the path. ReadFile's runtime_error already names the file
    // and passes through unchanged.
    try {
        TRtfReader::Read(ReadFile(path), document);
    } catch (const ERtfError& error) {
        throw std::runtime_error(QStringLiteral("%1: %2").arg(path, error.Text()).toStdString());
    }
}

// HTML from a file may name pictures: only those inside the HTML itself (data: addresses) and those
// beside the file, by bare name, are taken; nothing is fetched from elsewhere.
class THtmlDocument : public QTextDocument
{
public:
    explicit THtmlDocument(const QString& folder) : m_folder(folder) {}

protected:
    // QTextDocument asks this for resources while the HTML is set. Only images get an answer, and
    // every refused request returns an empty QVariant.
    QVariant loadResource(int type, const QUrl& name) override
    {
        if (type != QTextDocument::ImageResource)
            return {};
        // Only base64 data: URLs are taken. In "data:image/png;base64,AAAA" the text before the
        // first comma ends in ";base64", so everything after that comma is decoded.
        if (name.scheme() == QLatin1String("data")) {
            const QString text = name.toString(QUrl::FullyEncoded);
            const qsizetype comma = text.indexOf(u',');
            if (comma < 0 || !text.left(comma).endsWith(QLatin1String(";base64")))
                return {};
            return QByteArray::fromBase64(QStringView(text).sliced(comma + 1).toLatin1());
        }
        // Any scheme other than file, such as http, is refused. Scheme-less names and file: URLs
        // go on.
        if (!name.scheme().isEmpty() && !name.isLocalFile())
            return {};
        // Only the last path component is kept, so "img/../../x.png" and "/tmp/x.png" both become
        // "x.png" in the HTML file's folder. Names that are empty or start with a dot are refused.
        const QString bare = QFileInfo(name.isLocalFile() ? name.toLocalFile() : name.path()).fileName();
        if (bare.isEmpty() || bare.startsWith(u'.'))
            return {};
        QFile file(QDir(m_folder).filePath(bare));
        // The same cap as ReadFile applies: a missing or oversized picture is simply not supplied.
        if (!file.open(QIODevice::ReadOnly) || file.size() > MaxFileSize)
            return {};
        return file.readAll();
    }

private:
    QString m_folder;
};

int Text(TCli& cli, const QStringList& args)
{
    QTextDocument document;
    ReadRtf(OneFile(args, "text"), document);
    QString text = document.toPlainText();
    // toPlainText puts an object replacement character where each picture sat. These are removed
    // so only the words remain.
    text.remove(QChar(QChar::ObjectReplacementCharacter));
    cli.Out() << text << '\n';
    return 0;
}

int Html(TCli& cli, const QStringList& args)
{
    QTextDocument document;
    ReadRtf(OneFile(args, "html"), document);
    QString html = document.toHtml();
    // Pictures go into the page itself, so that the HTML shows them wherever it is opened.
    QStringList done;
    // Walks every fragment of every block. Each distinct image name is handled once, because
    // html.replace swaps every matching src attribute at once and later fragments with that name
    // would find nothing left to replace.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QString name = format.toImageFormat().name();
            if (done.contains(name))
                continue;
            done << name;
            const QByteArray bytes =
                document.resource(QTextDocument::ImageResource, QUrl(name)).toByteArray();
            // Bytes that are not recognised as PNG are labelled JPEG.
            const char* type = TRichTextFormat::IsPng(bytes) ? "image/png" : "image/jpeg";
            // Matches the exact text src="name" for the image's name.
            html.replace(QStringLiteral("src=\"%1\"").arg(name),
                         QStringLiteral("src=\"data:%1;base64,%2\"")
                             .arg(QLatin1String(type), QString::fromLatin1(bytes.toBase64())));
        }
    }
    cli.Out() << html << '\n';
    return 0;
}

int FromHtml(TCli& cli, const QStringList& args)
{
    const QString path = OneFile(args, "from-html");
    const QByteArray bytes = ReadFile(path);
    // Uses the encoding the HTML declares through a byte-order mark or meta charset, and UTF-8
    // when it declares none.
    QStringDecoder decoder(QStringConverter::encodingForHtml(bytes).value_or(QStringConverter::Utf8));
    // Bare picture names resolve beside the HTML file whatever the working directory, because the
    // folder is made absolute here.
    THtmlDocument document(QFileInfo(path).absolutePath());
    // Text the HTML gives no font is written in the letter font a new letter starts with.
    document.setDefaultFont(QFont(QStringLiteral("Arial"), 10));
    document.setHtml(decoder.decode(bytes));
    // The writer's bytes are printed as Latin-1, one character per byte, with no newline added.
    cli.Out() << QString::fromLatin1(TRtfWriter::Write(document));
    return 0;
}

} // namespace

void RegisterRtfCommands(TCli& cli)
{
    cli.Register({QStringLiteral("rtf"), QStringLiteral("text")}, QStringLiteral("rtf text FILE"),
                 [&cli](const QStringList& args) { return Text(cli, args); });
    cli.Register({QStringLiteral("rtf"), QStringLiteral("html")}, QStringLiteral("rtf html FILE"),
                 [&cli](const QStringList& args) { return Html(cli, args); });
    cli.Register({QStringLiteral("rtf"), QStringLiteral("from-html")}, QStringLiteral("rtf from-html FILE"),
                 [&cli](const QStringList& args) { return FromHtml(cli, args); });
}
