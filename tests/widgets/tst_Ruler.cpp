#include "widgets/TRichTextEdit.h"
#include "widgets/TRuler.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

namespace {

constexpr double Cm = 96.0 / 2.54;

TRuler* RulerOf(TRichTextEdit& editor)
{
    return editor.findChild<TRuler*>(QStringLiteral("Ruler"));
}

// An editor with its ruler, shown, holding `paragraphs` plain paragraphs.
void Prepare(TRichTextEdit& editor, const QStringList& paragraphs, int width = 900)
{
    editor.resize(width, 300);
    editor.SetRulersVisible(true);
    editor.setPlainText(paragraphs.join(u'\n'));
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
}

void PutCursor(TRichTextEdit& editor, int position, int anchor = -1)
{
    QTextCursor cursor(editor.document());
    cursor.setPosition(anchor < 0 ? position : anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
}

void Drag(QWidget* ruler, const QPoint& from, const QPoint& to)
{
    QTest::mousePress(ruler, Qt::LeftButton, {}, from);
    QTest::mouseMove(ruler, (from + to) / 2);
    QTest::mouseMove(ruler, to);
    QTest::mouseRelease(ruler, Qt::LeftButton, {}, to);
}

int Bottom(QWidget* ruler)
{
    return ruler->height() - 5;
}

} // namespace

class TstRuler : public QObject
{
    Q_OBJECT

private slots:
    // The markers of the paragraph under the cursor stand where its text is drawn: at any zoom, and with
    // the text scrolled sideways in an editor narrower than the page.
    void markersLineUpWithTheText_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("scroll");
        QTest::newRow("100%") << 100 << 900 << 0;
        QTest::newRow("150%") << 150 << 1200 << 0;
        QTest::newRow("scrolled") << 100 << 350 << 120;
    }
    void markersLineUpWithTheText()
    {
        QFETCH(int, zoom);
        QFETCH(int, width);
        QFETCH(int, scroll);
        TRichTextEdit editor;
        Prepare(editor, {QStringLiteral("indented"), QStringLiteral("right"), QStringLiteral("a\tb")}, width);
        editor.SetZoom(zoom);
        QTextCursor at(editor.document()->findBlockByNumber(0));
        QTextBlockFormat format;
        format.setLeftMargin(2 * Cm);
        format.setTextIndent(1 * Cm);
        at.setBlockFormat(format);
        at = QTextCursor(editor.document()->findBlockByNumber(1));
        format = {};
        format.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        format.setRightMargin(1.5 * Cm);
        at.setBlockFormat(format);
        at = QTextCursor(editor.document()->findBlockByNumber(2));
        format = {};
        format.setLeftMargin(1 * Cm);
        format.setTabPositions({QTextOption::Tab(5 * Cm, QTextOption::LeftTab)});
        at.setBlockFormat(format);
        editor.horizontalScrollBar()->setValue(scroll);
        QCOMPARE(editor.horizontalScrollBar()->value(), scroll);
        TRuler* ruler = RulerOf(editor);
        QVERIFY(ruler);
        QCOMPARE(ruler->geometry().bottom() + 1, editor.viewport()->geometry().top());
        QCOMPARE(ruler->width(), editor.viewport()->width());

        // Where the text at a position is drawn, with the cursor there and the view scrolled as the row says.
        const auto textX = [&](int position) {
            PutCursor(editor, position);
            editor.horizontalScrollBar()->setValue(scroll);
            return double(editor.cursorRect().left());
        };
        const auto near = [](double a, double b) { return std::abs(a - b) <= 2.0; };
        // The first paragraph: its first line starts at 3 cm.
        const double first = textX(0);
        QVERIFY2(
            near(ruler->MarkerX(TRuler::TMarker::FirstLine), first),
            qPrintable(QStringLiteral("%1 %2").arg(ruler->MarkerX(TRuler::TMarker::FirstLine)).arg(first)));
        QVERIFY(near(ruler->XOf(3 * Cm) - ruler->XOf(0), 3 * Cm * zoom / 100.0));
        // The second: right-aligned, so its end is the right indent.
        const int endOfRight = editor.document()->findBlockByNumber(1).position() + 5;
        const double rightEnd = textX(endOfRight);
        QVERIFY2(
            near(ruler->MarkerX(TRuler::TMarker::Right), rightEnd),
            qPrintable(QStringLiteral("%1 %2").arg(ruler->MarkerX(TRuler::TMarker::Right)).arg(rightEnd)));
        QVERIFY(ruler->TabXs().isEmpty());
        // The third: the text after the tab starts at the tab stop.
        const int afterTab = editor.document()->findBlockByNumber(2).position() + 2;
        const double b = textX(afterTab);
        QCOMPARE(ruler->TabXs().size(), 1);
        QVERIFY2(near(ruler->TabXs().first(), b),
                 qPrintable(QStringLiteral("%1 %2").arg(ruler->TabXs().first()).arg(b)));
        QVERIFY(near(ruler->MarkerX(TRuler::TMarker::Left), textX(afterTab - 2)));
    }

    // Dragging the left indent moves every selected paragraph, first line along, as one step to undo.
    void dragLeftIndent()
    {
        TRichTextEdit editor;
        Prepare(editor, {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
        QTextCursor second(editor.document()->findBlockByNumber(1));
        QTextBlockFormat hanging;
        hanging.setTextIndent(1 * Cm);
        second.setBlockFormat(hanging);
        PutCursor(editor, 5, 0); // "one" and "two"
        TRuler* ruler = RulerOf(editor);
        // A bound record learns of the change as it does of typing.
        QSignalSpy changed(&editor, &QTextEdit::textChanged);
        const QPoint from(qRound(ruler->MarkerX(TRuler::TMarker::Left)), Bottom(ruler));
        Drag(ruler, from, QPoint(qRound(ruler->XOf(2 * Cm + 3)), Bottom(ruler)));
        QVERIFY(!changed.isEmpty());

        for (int number : {0, 1}) {
            const QTextBlockFormat format = editor.document()->findBlockByNumber(number).blockFormat();
            QCOMPARE(format.leftMargin(), 2 * Cm); // put on the quarter centimetre
        }
        QCOMPARE(editor.document()->findBlockByNumber(1).blockFormat().textIndent(), 1 * Cm);
        QCOMPARE(editor.document()->findBlockByNumber(2).blockFormat().leftMargin(), 0.0);
        QVERIFY(std::abs(ruler->MarkerX(TRuler::TMarker::Left) - ruler->XOf(2 * Cm)) < 0.5);
        QVERIFY(editor.Rtf().contains("\\li1134"));

        editor.undo();
        for (int number : {0, 1})
            QCOMPARE(editor.document()->findBlockByNumber(number).blockFormat().leftMargin(), 0.0);
        QCOMPARE(editor.document()->findBlockByNumber(1).blockFormat().textIndent(), 1 * Cm);

        // The first-line marker alone, and the right indent, kept clear of each other.
        PutCursor(editor, 0);
        Drag(ruler, QPoint(qRound(ruler->MarkerX(TRuler::TMarker::FirstLine)), 5),
             QPoint(qRound(ruler->XOf(1 * Cm)), 5));
        QCOMPARE(editor.document()->firstBlock().blockFormat().textIndent(), 1 * Cm);
        QCOMPARE(editor.document()->firstBlock().blockFormat().leftMargin(), 0.0);
        Drag(ruler, QPoint(qRound(ruler->MarkerX(TRuler::TMarker::Right)), Bottom(ruler)),
             QPoint(qRound(ruler->XOf(0)), Bottom(ruler)));
        const QTextBlockFormat squeezed = editor.document()->firstBlock().blockFormat();
        QVERIFY(squeezed.rightMargin() > 0);
        QVERIFY2(ruler->MarkerX(TRuler::TMarker::Right) > ruler->MarkerX(TRuler::TMarker::FirstLine),
                 qPrintable(QStringLiteral("%1 %2")
                                .arg(ruler->MarkerX(TRuler::TMarker::Right))
                                .arg(ruler->MarkerX(TRuler::TMarker::FirstLine))));
    }

    // A click on the scale sets a left tab; dragging moves it, dragging it off the ruler takes it away.
    void tabStops()
    {
        TRichTextEdit editor;
        Prepare(editor, {QStringLiteral("a\tb")});
        TRuler* ruler = RulerOf(editor);
        const QPoint four(qRound(ruler->XOf(4 * Cm)), Bottom(ruler));
        QTest::mouseClick(ruler, Qt::LeftButton, {}, four);
        const auto tabs = [&] { return editor.document()->firstBlock().blockFormat().tabPositions(); };
        QCOMPARE(tabs().size(), 1);
        QCOMPARE(tabs().first().position, 4 * Cm);
        QCOMPARE(tabs().first().type, QTextOption::LeftTab);
        QVERIFY(editor.Rtf().contains("\\tx2268"));

        const QPoint six(qRound(ruler->XOf(6 * Cm)), Bottom(ruler));
        Drag(ruler, four, six);
        QCOMPARE(tabs().size(), 1);
        QCOMPARE(tabs().first().position, 6 * Cm);

        Drag(ruler, six, six + QPoint(0, 40));
        QVERIFY(tabs().isEmpty());
        editor.undo();
        QCOMPARE(tabs().size(), 1);
    }

    // A read-only letter shows where its indents and tabs are, and a drag or click changes nothing.
    void readOnlyIgnoresDrags()
    {
        TRichTextEdit editor;
        Prepare(editor, {QStringLiteral("letter")});
        QTextCursor at(editor.document()->firstBlock());
        QTextBlockFormat format;
        format.setLeftMargin(1 * Cm);
        format.setTabPositions({QTextOption::Tab(3 * Cm, QTextOption::LeftTab)});
        at.setBlockFormat(format);
        editor.SetEditing(false);
        editor.document()->setModified(false);
        TRuler* ruler = RulerOf(editor);
        QVERIFY(std::abs(ruler->MarkerX(TRuler::TMarker::Left) - ruler->XOf(1 * Cm)) < 0.5);
        QCOMPARE(ruler->TabXs().size(), 1);

        Drag(ruler, QPoint(qRound(ruler->MarkerX(TRuler::TMarker::Left)), Bottom(ruler)),
             QPoint(qRound(ruler->XOf(4 * Cm)), Bottom(ruler)));
        QTest::mouseClick(ruler, Qt::LeftButton, {}, QPoint(qRound(ruler->XOf(6 * Cm)), Bottom(ruler)));
        Drag(ruler, QPoint(qRound(ruler->TabXs().first()), Bottom(ruler)),
             QPoint(qRound(ruler->TabXs().first()), Bottom(ruler) + 40));
        QCOMPARE(editor.document()->firstBlock().blockFormat(), format);
        QVERIFY(!editor.document()->isModified());
        QVERIFY(!editor.SetLeftIndent(0));
    }

    // The scale runs over the page's text column; the desktop colour shows beside it and follows changes.
    void colours()
    {
        TRichTextEdit editor;
        Prepare(editor, {QStringLiteral("letter")});
        TRuler* ruler = RulerOf(editor);
        const QPoint beside(qRound(ruler->XOf(editor.TextColumnWidth())) + 20, ruler->height() / 2);
        QVERIFY(beside.x() < ruler->width());
        const QPoint onScale(qRound(ruler->XOf(0.55 * Cm)), 4);
        for (const QColor& desktop : {QColor(0x80, 0x80, 0x80), QColor(0x20, 0x40, 0xA0)}) {
            editor.SetDesktopColour(desktop);
            const QImage image = ruler->grab().toImage();
            QCOMPARE(image.pixelColor(beside), desktop);
            QCOMPARE(image.pixelColor(onScale), QColor(Qt::white));
        }
        editor.SetContentColour(QColor(0xEC, 0xEC, 0xEC));
        editor.SetEditing(false);
        QCOMPARE(ruler->grab().toImage().pixelColor(onScale), QColor(0xEC, 0xEC, 0xEC));

        // The scale is as wide as the page set-up leaves between the margins.
        TPageSetup page;
        page.MarginLeft = page.MarginRight = 2880;
        editor.SetPageSetup(page);
        QVERIFY(std::abs(editor.TextColumnWidth() - (11906 - 5760) / 15.0) <= 1.0);
    }
};

QTEST_MAIN(TstRuler)
#include "tst_Ruler.moc"
