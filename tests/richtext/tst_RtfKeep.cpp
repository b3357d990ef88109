/*
 * Checks that RTF groups the editor cannot display survive being read by TRtfReader and written by
 * TRtfWriter. Letter wraps a body in a document that has a font table, a colour table, a page
 * size, \titlepg, a header and a first-page footer. Saved performs one read-and-write pass, so
 * tests can repeat it and count copies. Groups that can be carried appear in the QTextDocument as
 * a single object character and come back in their place. Groups that cannot are listed by
 * TRichTextFormat::LostContent, whose names LossWarning turns into a message.
 */
#include "richtext/TRichTextFormat.h"
#include "richtext/TRtfReader.h"
#include "richtext/TRtfWriter.h"

#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Colour entry 0 is left empty, which is the automatic colour. The two entries after it are
// therefore numbers 1 and 2, as the header's \cf2 counts them.
const QByteArray Fonts = "{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
                         "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue128;}\n";
const QByteArray Header = "{\\header \\pard\\plain\\qc\\f1\\fs28\\cf2 Quenvar Hearing\\par}";
const QByteArray FirstFooter = "{\\footerf \\pard\\plain\\f1\\fs16 12 Main St, Hobart\\par}";

// The body sits in a plain font-0 paragraph after the header and footer, and a \par closes it
// before the document's final brace.
QByteArray Letter(const QByteArray& body)
{
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0" + Fonts + "\\paperw11906\\paperh16838\\titlepg" + Header +
           FirstFooter + "\n\\pard\\plain\\f0\\fs20 " + body + "\\par}";
}

// Gives the bytes that a second open-and-save of rtf would produce.
QByteArray Saved(const QByteArray& rtf)
{
    QTextDocument document;
    TRtfReader::Read(rtf, document);
    return TRtfWriter::Write(document);
}

} // namespace

// What the editor cannot show is kept: a letter template opened and saved keeps its letterhead.
class TstRtfKeep : public QObject
{
    Q_OBJECT
private slots:
    void HeadersAndFootersSurviveOpenAndSave();
    void InlineGroupsKeepTheirPlace_data();
    void InlineGroupsKeepTheirPlace();
    void WhatCannotBeKeptIsNamed_data();
    void WhatCannotBeKeptIsNamed();
    void InsertedTemplateBringsItsKeptGroups();
};

void TstRtfKeep::HeadersAndFootersSurviveOpenAndSave()
{
    const QByteArray letter = Letter("Dear Ms Jones,");
    QTextDocument document;
    TRtfReader::Read(letter, document);
    QCOMPARE(document.toPlainText(), QStringLiteral("Dear Ms Jones,"));

    // \titlepg must come back along with the first-page footer, because that footer applies only
    // when the flag is set.
    const QByteArray once = TRtfWriter::Write(document);
    QVERIFY(once.contains(Header));
    QVERIFY(once.contains(FirstFooter));
    QVERIFY(once.contains("\\titlepg"));
    // The groups name their font and colour by number: those numbers still mean the same.
    QVERIFY(once.contains("{\\f1\\fnil\\fcharset0 Times New Roman;}"));
    // The writer rewrites the tables in its own form. It still keeps font 1 as Times New Roman and
    // colours 1 and 2 as read, so the kept header's \f1 and \cf2 still point at them.
    QVERIFY(once.contains("{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue128;"));
    // The header stays ahead of the body text.
    QVERIFY(once.indexOf(Header) < once.indexOf("Dear Ms Jones"));

    // Saved again and again, nothing is lost or doubled, and the text reads as before.
    const QByteArray twice = Saved(once);
    // Exactly one copy after a second save means a header already written back is read as the same
    // kept group, not added beside a new one.
    QCOMPARE(twice.count(Header), 1);
    QCOMPARE(twice.count(FirstFooter), 1);
    QTextDocument again;
    TRtfReader::Read(twice, again);
    QCOMPARE(again.toPlainText(), QStringLiteral("Dear Ms Jones,"));
    // Nothing is reported lost, so saving this letter raises no warning.
    QVERIFY(TRichTextFormat::LostContent(again).isEmpty());
}

// group is the RTF placed in the body, and written is what must come back. The two are equal
// except in the shape-picture row.
void TstRtfKeep::InlineGroupsKeepTheirPlace_data()
{
    QTest::addColumn<QByteArray>("group");
    QTest::addColumn<QByteArray>("written");
    const QByteArray footnote = "{\\footnote \\pard\\plain{\\super\\chftn} See the audiogram.}";
    // The footnote mark group and the footnote group are expected back as one run, side by side.
    QTest::newRow("footnote with its mark")
        << QByteArray("{\\super\\chftn}" + footnote) << QByteArray("{\\super\\chftn}" + footnote);
    QTest::newRow("starred footnote") << QByteArray("{\\*\\footnote note}") << QByteArray("{\\*\\footnote note}");
    const QByteArray box = "{\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright2880\\shpbottom720{\\sp{\\sn shapeType}"
                           "{\\sv 202}}{\\shptxt \\pard Box text\\par}}}";
    QTest::newRow("text box") << box << box;
    const QByteArray wmf = "{\\pict\\wmetafile8\\picw2540\\pich2540\\picwgoal1440\\pichgoal1440 "
                           "010009000003\r\n0a0000000000}";
    QTest::newRow("metafile picture") << wmf << wmf;
    const QByteArray emf = "{\\pict\\emfblip\\picwgoal720\\pichgoal360 0100000058000000}";
    // A \shppict and \nonshppict pair becomes one object character. Only the EMF picture inside
    // \shppict is written, and the \nonshppict fallback is dropped.
    QTest::newRow("EMF of a shape picture")
        << QByteArray("{\\*\\shppict" + emf + "}{\\nonshppict{\\pict\\wmetafile8 0100}}") << emf;
}

void TstRtfKeep::InlineGroupsKeepTheirPlace()
{
    QFETCH(QByteArray, group);
    QFETCH(QByteArray, written);
    QTextDocument document;
    TRtfReader::Read(Letter("Before " + group + " after"), document);
    // The editor shows a frame in its place, and none of its text.
    QCOMPARE(document.toPlainText(), QStringLiteral("Before \uFFFC after"));
    // None of these groups counts as lost content.
    QVERIFY(TRichTextFormat::LostContent(document).isEmpty());

    const QByteArray once = TRtfWriter::Write(document);
    // The group appears once and between the surrounding words, so it kept its place in the text.
    QCOMPARE(once.count(written), 1);
    QVERIFY(once.indexOf("Before") < once.indexOf(written) && once.indexOf(written) < once.indexOf("after"));
    const QByteArray twice = Saved(once);
    QCOMPARE(twice.count(written), 1);

    // Typing around it keeps it too.
    QTextCursor cursor(&document);
    // Text added after reading must not disturb the object character that carries the kept group.
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral(" More."));
    QVERIFY(TRtfWriter::Write(document).contains(written));
}

// lost lists the kinds in the order LostContent reports them. Two annotation groups in one body
// give a single entry.
void TstRtfKeep::WhatCannotBeKeptIsNamed_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("lost");
    QTest::newRow("nothing") << QByteArray("plain text") << QStringList{};
    // The \atnid and \annotation groups of a comment together report once, as comments or drawing
    // objects.
    QTest::newRow("comment") << QByteArray("text{\\*\\atnid JB}{\\*\\annotation{\\*\\atndate 1}checked}")
                             << QStringList{"comments or drawing objects"};
    // The object is reported even though its \result supplies shown text. Starred and unstarred
    // annotations both count.
    QTest::newRow("embedded object and comment")
        << QByteArray("{\\object\\objemb{\\*\\objclass Paint}{\\*\\objdata 0102}{\\result shown}}"
                      "{\\*\\annotation a}{\\annotation b}")
        << QStringList{"embedded objects", "comments or drawing objects"};
}

void TstRtfKeep::WhatCannotBeKeptIsNamed()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, lost);
    QTextDocument document;
    TRtfReader::Read(Letter(body), document);
    QCOMPARE(TRichTextFormat::LostContent(document), lost);
    // Worked example: lost {"embedded objects", "comments or drawing objects"} gives "This text
    // holds embedded objects and comments or drawing objects that cannot be kept." It is followed
    // by two carriage returns and the question.
    if (!lost.isEmpty())
        QCOMPARE(TRichTextFormat::LossWarning(lost),
                 QStringLiteral("This text holds %1 that cannot be kept.\r\rSave it without them?")
                     .arg(lost.join(" and ")));
}

// A letter inserted into an existing note brings its picture group into the note's saved RTF. The
// comment it could not keep is reported on the note, the document being saved.
void TstRtfKeep::InsertedTemplateBringsItsKeptGroups()
{
    const QByteArray wmf = "{\\pict\\wmetafile8\\picwgoal720\\pichgoal720 0100}";
    QTextDocument note;
    QTextCursor cursor(&note);
    cursor.insertText(QStringLiteral("Note: "));
    TRtfReader::Insert(Letter("logo " + wmf + "{\\*\\annotation x}"), cursor);
    QVERIFY(TRtfWriter::Write(note).contains(wmf));
    QCOMPARE(TRichTextFormat::LostContent(note), QStringList{"comments or drawing objects"});
}

QTEST_MAIN(TstRtfKeep)
#include "tst_RtfKeep.moc"
