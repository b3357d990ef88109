/*
 * Runs the program that QUENVAR_CLI names with its rtf subcommands on test files, then checks the
 * exit code, standard output and standard error. commands_data supplies the arguments, the
 * expected exit code and substrings expected in each stream. commands runs each row through Cli
 * and matches the substrings. fromHtml and fromHtmlPictures instead convert HTML to RTF. They read
 * that output back through TRtfReader into a QTextDocument, so the checks are made on what the
 * editor would show rather than on RTF bytes.
 */
#include "richtext/TRtfReader.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestData.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

// The rtf commands as a user runs them: the real program on real files.
class TstRtfCli : public QObject
{
    Q_OBJECT

    using TRun = TProgramRun;

    // Every test in this class goes through here. The arguments are what a user would type after
    // the program name, and the result carries ExitCode, Out and Err.
    static TRun Cli(const QStringList& args)
    {
        return RunProgram(QStringLiteral(QUENVAR_CLI), args, {}, 120000);
    }

    // The missing-file row passes a name with no file behind it. The command therefore sees a
    // real-looking path that cannot be read, and that name appears in its message.
    static QString Data(const char* name)
    {
        return TestDataPath(QStringLiteral("rtf/") + QLatin1String(name));
    }

    // Tests tell pictures apart by the colour of pixel (0, 0), not by size. On a failed save,
    // QVERIFY records the failure and returns from this helper only, so the caller carries on.
    static void WritePng(const QString& path, QColor colour)
    {
        QImage image(3, 2, QImage::Format_RGB32);
        image.fill(colour);
        QVERIFY(image.save(path, "PNG"));
    }

private slots:
    // The rows show how exit codes split. 0 means success; 1 means the named file is missing,
    // unreadable, cut short or not RTF; 2 means a usage error. The two-files row names files that
    // do not exist yet still expects 2, so the argument count is judged before any file is opened.
    void commands_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("out");
        QTest::addColumn<QStringList>("err");
        // Body text, a table cell heading and a cell's second paragraph must all reach the
        // plain-text output.
        QTest::newRow("text of a Word letter")
            << QStringList{"rtf", "text", Data("word.rtf")} << 0
            << QStringList{"Client: Ren\u00e9e O\u2019Brien \u2013 see our guide.\n", "Threshold",
                           "second line"}
            << QStringList{};
        QTest::newRow("HTML of a WordPad note")
            << QStringList{"rtf", "html", Data("wordpad.rtf")} << 0
            << QStringList{"<html", "font-weight:700;\">mild", "<ul", "caf\u00e9"} << QStringList{};
        // The picture leaves as an inline PNG data URL rather than as a separate file.
        QTest::newRow("HTML carries its pictures")
            << QStringList{"rtf", "html", Data("word.rtf")} << 0
            << QStringList{"src=\"data:image/png;base64,iVBORw0KGgo"} << QStringList{};
        // The message starts with the file name and a colon, followed by the reason.
        QTest::newRow("truncated RTF")
            << QStringList{"rtf", "text", Data("truncated.rtf")} << 1 << QStringList{}
            << QStringList{"truncated.rtf: The RTF text is incomplete"};
        QTest::newRow("truncated RTF to HTML") << QStringList{"rtf", "html", Data("truncated.rtf")} << 1
                                               << QStringList{} << QStringList{"incomplete"};
        QTest::newRow("not RTF") << QStringList{"rtf", "text", Data("plain-note.txt")} << 1 << QStringList{}
                                 << QStringList{"not RTF"};
        QTest::newRow("missing file") << QStringList{"rtf", "text", Data("no-such.rtf")} << 1 << QStringList{}
                                      << QStringList{"Cannot read", "no-such.rtf"};
        QTest::newRow("no file") << QStringList{"rtf", "html"} << 2 << QStringList{}
                                 << QStringList{"rtf html needs one FILE", "Usage:"};
        QTest::newRow("two files") << QStringList{"rtf", "from-html", "a", "b"} << 2 << QStringList{}
                                   << QStringList{"needs one FILE"};
    }

    void commands()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QStringList, out);
        QFETCH(QStringList, err);
        const TRun run = Cli(args);
        // On a wrong exit code, standard error is shown to explain what the program complained
        // about.
        QVERIFY2(run.ExitCode == exitCode, qPrintable(run.Err));
        // Output is decoded as UTF-8 before matching, so accented and typographic characters
        // compare as characters, not as bytes.
        const QString text = QString::fromUtf8(run.Out);
        for (const QString& expected : out)
            QVERIFY2(text.contains(expected), qPrintable(expected + u'\n' + text.left(3000)));
        for (const QString& expected : err)
            QVERIFY2(run.Err.contains(expected), qPrintable(run.Err));
        // A failing command must write nothing to standard output, so nothing partial lands where
        // output is redirected.
        if (exitCode != 0)
            QVERIFY(run.Out.isEmpty());
    }

    void fromHtml()
    {
        // The conversion output must be pure 7-bit ASCII, with every other character escaped.
        // Reading it back shows that the escapes decode to the original pound sign, dash, curly
        // quotes and accented letter.
        const TRun run = Cli({"rtf", "from-html", Data("letter.html")});
        QVERIFY2(run.ExitCode == 0, qPrintable(run.Err));
        QVERIFY(run.Err.isEmpty());
        for (char c : run.Out)
            QVERIFY(uchar(c) < 0x80);
        QTextDocument document;
        TRtfReader::Read(run.Out, document);
        QVERIFY(document.toPlainText().startsWith(QLatin1String("Hearing Services\nDear Mrs Smith")));
        QVERIFY(document.toPlainText().contains(QStringLiteral("caf\u00e9 \u00a35 \u2014 \u201cq\u201d")));
    }

    // Pictures an HTML file names are taken from beside it or from the page itself, never from elsewhere.
    void fromHtmlPictures()
    {
        // QTemporaryDir removes its folder when dir goes out of scope, taking the PNGs and the
        // letter with it.
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("letters")));
        // Red lies one level above the letter and blue beside it, so the colour of each picture
        // shown tells where it was loaded from.
        WritePng(dir.filePath(QStringLiteral("private.png")), Qt::red);
        WritePng(dir.filePath(QStringLiteral("letters/logo.png")), Qt::blue);
        QImage green(5, 4, QImage::Format_RGB32);
        green.fill(Qt::green);
        // A green PNG is built in memory and embedded as a data URL, the one source that needs no
        // file.
        QByteArray inline_;
        QBuffer buffer(&inline_);
        buffer.open(QIODevice::WriteOnly);
        green.save(&buffer, "PNG");
        QFile html(dir.filePath(QStringLiteral("letters/letter.html")));
        QVERIFY(html.open(QIODevice::WriteOnly));
        // Five pictures are named: one beside the letter, one up a level, one by absolute path,
        // one inline and one on the web.
        html.write(
            "<p>Logo <img src=\"logo.png\"> outside <img src=\"../private.png\"> absolute <img src=\"" +
            QFile::encodeName(dir.filePath(QStringLiteral("private.png"))) +
            "\"> inline <img src=\"data:image/png;base64," + inline_.toBase64() +
            "\"> web <img src=\"http://example.org/x.png\"></p>");
        html.close();

        const TRun run = Cli({"rtf", "from-html", html.fileName()});
        QVERIFY2(run.ExitCode == 0, qPrintable(run.Err));
        QTextDocument document;
        TRtfReader::Read(run.Out, document);
        QList<QColor> shown;
        // Only the first block is walked because the HTML is a single paragraph. Each image
        // fragment adds the first pixel colour of its resource, in document order.
        for (auto it = document.begin().begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat())
                shown << QImage::fromData(
                             document
                                 .resource(QTextDocument::ImageResource, QUrl(format.toImageFormat().name()))
                                 .toByteArray())
                             .pixelColor(0, 0);
        }
        // "../private.png" and the absolute path are read by bare name beside the letter: there is none.
        QCOMPARE(shown, (QList<QColor>{QColor(Qt::blue), QColor(Qt::green)}));
    }
};

QTEST_MAIN(TstRtfCli)
#include "tst_RtfCli.moc"
