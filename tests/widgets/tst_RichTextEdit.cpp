/*
 * Exercises the rich text editor on its own: its named formatting commands, fonts and colours, the
 * read-only and editing looks, live and full spell checking, the thesaurus, zoom, page setup, RTF
 * loading and saving, and paste. Most tests build an editor, place the text cursor with Select,
 * run a command or action looked up by name, and read the result back from the document with
 * FormatAt or the block formats. Spelling tests use a checker with a personal word list file, and
 * the full check is driven by a scripted prompt instead of a dialog. Files read by Golden come
 * from the test data folder under "rtf/".
 */
#include "core/messages/TScriptedMessenger.h"
#include "richtext/ERtfError.h"
#include "richtext/TRtfWriter.h"
#include "tests/support/TestData.h"
#include "platform/Folders.h"
#include "widgets/TRichTextEdit.h"
#include "widgets/TSpellChecker.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextList>

namespace {

QByteArray Golden(const QString& name)
{
    return TestDataFile(QStringLiteral("rtf/") + name);
}

// The anchor stays at from and the cursor moves to to, so from equal to to places a bare cursor
// with no selection.
void Select(TRichTextEdit& editor, int from, int to)
{
    QTextCursor cursor(editor.document());
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
}

QTextCharFormat FormatAt(const TRichTextEdit& editor, int position)
{
    QTextCursor cursor(editor.document());
    // charFormat returns the format of the character before the cursor, so the cursor goes one
    // past position; FormatAt(editor, 2) reads the third character.
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

// The ranges of a paragraph that live spelling underlines.
QStringList Underlined(const QTextBlock& block)
{
    QStringList words;
    // Live spelling marks live in the block layout's extra formats, not in the text's own
    // character formats.
    for (const QTextLayout::FormatRange& range : block.layout()->formats())
        if (range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
            words << block.text().mid(range.start, range.length);
    return words;
}

} // namespace

class TstRichTextEdit : public QObject
{
    Q_OBJECT

private slots:
    // Words a test adds to the shared checker's list stay out of the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // "Add to Dictionary" lasts between runs: a word added once is known to the next checker.
    void personalWordListLasts()
    {
        const QString base = TSpellChecker::FindDictionary(QStringLiteral("en_AU"));
        if (base.isEmpty())
            QSKIP("No Australian English dictionary on this computer");
        QTemporaryDir dir;
        const QString words = dir.filePath(QStringLiteral("PersonalWords.dic"));
        {
            TSpellChecker checker(base + ".aff", base + ".dic");
            checker.SetPersonalWordList(words);
            // A made-up word is misspelt until Add puts it on the list set just above.
            QVERIFY(!checker.IsCorrect(QStringLiteral("Quenvarish")));
            checker.Add(QStringLiteral("Quenvarish"));
            QVERIFY(checker.IsCorrect(QStringLiteral("Quenvarish")));
        }
        TSpellChecker next(base + ".aff", base + ".dic");
        // A fresh checker knows the word only once it loads the same list file.
        QVERIFY(!next.IsCorrect(QStringLiteral("Quenvarish")));
        next.SetPersonalWordList(words);
        QVERIFY(next.IsCorrect(QStringLiteral("Quenvarish")));
        // Only the exact added word is known, not forms built from it.
        QVERIFY(!next.IsCorrect(QStringLiteral("Quenvarishes")));
        // The shared checker of the program keeps its list with the user's data.
        QCOMPARE(QFileInfo(TSpellChecker::PersonalWordListPath()).absolutePath(),
                 QFileInfo(TFolders::UserDataFolder()).absoluteFilePath());
    }

    void commands_data()
    {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QVariant>("expected");
        // Each row lists action names to trigger in order, which property to read, and the value
        // expected.
        const auto row = [](const char* name, const QStringList& actions, const char* what,
                            const QVariant& expected) {
            QTest::newRow(name) << actions << QString::fromLatin1(what) << expected;
        };
        row("bold", {"actBold"}, "bold", true);
        row("bold twice", {"actBold", "actBold"}, "bold", false);
        row("italic", {"actItalic"}, "italic", true);
        row("underline", {"actUnderline"}, "underline", true);
        row("superscript", {"actSuperscript"}, "valign", int(QTextCharFormat::AlignSuperScript));
        row("subscript", {"actSubscript"}, "valign", int(QTextCharFormat::AlignSubScript));
        row("centre", {"actAlignCentre"}, "align", int(Qt::AlignHCenter));
        // Right and left alignment are expected with AlignAbsolute set, while centre and justify
        // are not.
        row("right", {"actAlignRight"}, "align", int(Qt::AlignRight | Qt::AlignAbsolute));
        row("justify", {"actJustify"}, "align", int(Qt::AlignJustify));
        row("left again", {"actAlignCentre", "actAlignLeft"}, "align",
            int(Qt::AlignLeft | Qt::AlignAbsolute));
        // List expectations are written as style/indent, and an empty string means the paragraph
        // is in no list.
        row("bullets", {"actBullets"}, "list", QStringLiteral("%1/1").arg(QTextListFormat::ListDisc));
        row("bullets off", {"actBullets", "actBullets"}, "list", QString());
        row("numbering", {"actNumbering"}, "list", QStringLiteral("%1/1").arg(QTextListFormat::ListDecimal));
        row("bullets become numbers", {"actBullets", "actNumbering"}, "list",
            QStringLiteral("%1/1").arg(QTextListFormat::ListDecimal));
        // One indent gives a left margin of 48; two indents and an outdent come back to the same
        // 48, and an outdent at margin zero stays at 0.
        row("indent", {"actIndent"}, "left", 48.0);
        row("indent twice then outdent", {"actIndent", "actIndent", "actOutdent"}, "left", 48.0);
        row("outdent stops at the margin", {"actOutdent"}, "left", 0.0);
        row("indent a list item", {"actBullets", "actIndent"}, "list",
            QStringLiteral("%1/2").arg(QTextListFormat::ListDisc));
        row("outdent out of a list", {"actNumbering", "actOutdent"}, "list", QString());
        // The selection expected shows the paragraph break as U+2029, the separator selectedText
        // uses.
        row("select all", {"actSelectAll"}, "selection", QStringLiteral("Hearing aids\u2029fitted today"));
        row("undo", {"actBold", "actUndo"}, "bold", false);
        row("redo", {"actBold", "actUndo", "actRedo"}, "bold", true);
    }

    void commands()
    {
        QFETCH(QStringList, actions);
        QFETCH(QString, what);
        QFETCH(QVariant, expected);
        TRichTextEdit editor;
        editor.setPlainText(QStringLiteral("Hearing aids\nfitted today"));
        // Selects "Hearing", positions 0 to 7 of the first paragraph.
        Select(editor, 0, 7);
        for (const QString& name : actions) {
            QAction* action = editor.Action(name);
            QVERIFY2(action, qPrintable(name));
            // Actions must be enabled on a fresh editor, which the test relies on without calling
            // SetEditing.
            QVERIFY2(action->isEnabled(), qPrintable(name));
            action->trigger();
        }
        const QTextBlock block = editor.document()->begin();
        QVariant actual;
        if (what == QLatin1String("bold"))
            actual = FormatAt(editor, 2).fontWeight() >= QFont::Bold;
        else if (what == QLatin1String("italic"))
            actual = FormatAt(editor, 2).fontItalic();
        else if (what == QLatin1String("underline"))
            actual = FormatAt(editor, 2).fontUnderline();
        else if (what == QLatin1String("valign"))
            actual = int(FormatAt(editor, 2).verticalAlignment());
        else if (what == QLatin1String("align"))
            actual = int(block.blockFormat().alignment());
        else if (what == QLatin1String("left"))
            actual = block.blockFormat().leftMargin();
        else if (what == QLatin1String("list"))
            actual = block.textList() ? QStringLiteral("%1/%2")
                                            .arg(block.textList()->format().style())
                                            .arg(block.textList()->format().indent())
                                      : QString();
        else if (what == QLatin1String("selection"))
            actual = editor.textCursor().selectedText();
        QCOMPARE(actual, expected);
        // The rest of the text keeps its own look.
        QCOMPARE(FormatAt(editor, 9).fontWeight() >= QFont::Bold, false);
        // The second paragraph stays out of any list, except for select all, where no list command
        // is run.
        QVERIFY(!editor.document()->begin().next().textList() || what == QLatin1String("selection"));
    }

    void checkedStateFollowsTheCursor()
    {
        TRichTextEdit editor;
        editor.SetRtf("{\\rtf1 plain {\\b bold}\\par\\pard\\qc centred}");
        // Position 8 lies inside "bold" in the first paragraph and 14 inside "centred" in the
        // second, so the checked actions follow the format there.
        Select(editor, 8, 8);
        QVERIFY(editor.Action(QStringLiteral("actBold"))->isChecked());
        QVERIFY(editor.Action(QStringLiteral("actAlignLeft"))->isChecked());
        Select(editor, 14, 14);
        QVERIFY(!editor.Action(QStringLiteral("actBold"))->isChecked());
        QVERIFY(editor.Action(QStringLiteral("actAlignCentre"))->isChecked());
    }

    void fontsAndColours()
    {
        TRichTextEdit editor;
        editor.setPlainText(QStringLiteral("one two"));
        Select(editor, 0, 3);
        editor.SetFontFamily(QStringLiteral("Courier New"));
        editor.SetFontSize(18);
        editor.SetTextColour(Qt::red);
        editor.SetHighlightColour(Qt::yellow);
        const QTextCharFormat format = FormatAt(editor, 1);
        QCOMPARE(format.fontFamilies().toStringList(), QStringList{QStringLiteral("Courier New")});
        QCOMPARE(format.fontPointSize(), 18.0);
        QCOMPARE(format.foreground().color(), QColor(Qt::red));
        QCOMPARE(format.background().color(), QColor(Qt::yellow));
        // Position 5 is in "two", outside the selection, and gets no text colour.
        QVERIFY(!FormatAt(editor, 5).hasProperty(QTextFormat::ForegroundBrush));
        const QByteArray rtf = editor.Rtf();
        QVERIFY(rtf.contains("Courier New"));
        // RTF gives font size in half-points, so 18 points is written as \fs36.
        QVERIFY(rtf.contains("\\fs36"));
    }

    void typingFontOfANewNote()
    {
        TRichTextEdit editor;
        editor.show();
        editor.SetTypingFont(QStringLiteral("Arial"), 10);
        // Keys go to the viewport, as a user's typing would, and take the typing font set above.
        QTest::keyClicks(editor.viewport(), QStringLiteral("New"));
        QCOMPARE(editor.toPlainText(), QStringLiteral("New"));
        QCOMPARE(FormatAt(editor, 1).fontFamilies().toStringList(), QStringList{QStringLiteral("Arial")});
        QCOMPARE(FormatAt(editor, 1).fontPointSize(), 10.0);
    }

    void looks()
    {
        TRichTextEdit editor;
        // The content colour is the read-only background; editing switches the base to white and
        // turns live spelling and formatting actions on.
        editor.SetContentColour(QColor(0xE1, 0xFF, 0xFF));
        editor.SetEditing(false);
        QVERIFY(editor.isReadOnly());
        QCOMPARE(editor.palette().color(QPalette::Base), QColor(0xE1, 0xFF, 0xFF));
        QVERIFY(!editor.LiveSpelling());
        QVERIFY(!editor.Action(QStringLiteral("actBold"))->isEnabled());
        QVERIFY(!editor.Action(QStringLiteral("actPaste"))->isEnabled());

        editor.SetEditing(true);
        QVERIFY(!editor.isReadOnly());
        QCOMPARE(editor.palette().color(QPalette::Base), QColor(Qt::white));
        QVERIFY(editor.LiveSpelling());
        QVERIFY(editor.Action(QStringLiteral("actBold"))->isEnabled());
    }

    // A command on a read-only editor asks the screen to start editing, and changes nothing otherwise.
    void commandsWhileReadOnly()
    {
        TRichTextEdit editor;
        editor.setPlainText(QStringLiteral("note"));
        editor.SetEditing(false);
        int asked = 0;
        // Counts requests without granting them, so each of the two commands asks once and makes
        // no change.
        connect(&editor, &TRichTextEdit::EditRequested, &editor, [&] { ++asked; });
        Select(editor, 0, 4);
        editor.SetFontSize(30);
        editor.ToggleBullets();
        QCOMPARE(asked, 2);
        QVERIFY(FormatAt(editor, 1).fontPointSize() != 30.0);
        QVERIFY(!editor.document()->begin().textList());

        // A screen that puts its record into edit gets the change made.
        connect(&editor, &TRichTextEdit::EditRequested, &editor, [&] { editor.SetEditing(true); });
        editor.SetFontSize(30);
        QCOMPARE(FormatAt(editor, 1).fontPointSize(), 30.0);
    }

    void liveSpelling()
    {
        TRichTextEdit editor;
        editor.SetEditing(true);
        editor.setPlainText(QStringLiteral("I will recieve the aids on Munday, OHS and 3kHz fine."));
        // Only the two misspelt words are marked, not the capitalised abbreviation or the word
        // with digits.
        QCOMPARE(Underlined(editor.document()->begin()), (QStringList{"recieve", "Munday"}));
        // The marks are the layout's, not the text's: nothing of them is saved.
        QVERIFY(!editor.Rtf().contains("\\ul"));
        // Marking words must not set the modified flag, which would show as an unsaved change.
        QVERIFY(!editor.document()->isModified());

        // Position 9 is inside "recieve", and the first action of the menu is the first
        // suggestion.
        const std::unique_ptr<QMenu> menu(editor.CreateSpellingMenu(9));
        QVERIFY(menu);
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("receive"));
        menu->actions().first()->trigger();
        QVERIFY(editor.toPlainText().startsWith(QLatin1String("I will receive the aids")));
        // A word that is spelt right gives no menu, so the call yields null.
        QVERIFY(!editor.CreateSpellingMenu(3)); // "will" is spelt right
        QCOMPARE(Underlined(editor.document()->begin()), QStringList{"Munday"});

        editor.SetEditing(false);
        QCOMPARE(Underlined(editor.document()->begin()), QStringList());
    }

    void spellingMenuIgnoreAll()
    {
        TRichTextEdit editor;
        // SetEditing is not called here, and the test expects a menu all the same.
        editor.setPlainText(QStringLiteral("Quenvarix is a word"));
        const std::unique_ptr<QMenu> menu(editor.CreateSpellingMenu(2));
        QVERIFY(menu);
        QAction* ignore = menu->findChild<QAction*>(QStringLiteral("spellIgnoreAll"));
        QVERIFY(ignore);
        // Ignore All drops the mark, and the same word then gives no menu.
        ignore->trigger();
        QCOMPARE(Underlined(editor.document()->begin()), QStringList());
        QVERIFY(!editor.CreateSpellingMenu(2));
    }

    void fullCheck_data()
    {
        QTest::addColumn<QStringList>(
            "answers"); // per misspelt word: "change:X", "all:X", "ignore", "cancel"
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("complete");
        QTest::newRow("change each") << QStringList{"change:The", "change:receive", "change:the"}
                                     << QStringList{"Teh", "recieve", "teh"}
                                     << QStringLiteral("The clinic will receive the aids.\nThe end.") << true;
        QTest::newRow("change all") << QStringList{"change:The", "all:receive", "change:the"}
                                    << QStringList{"Teh", "recieve", "teh"}
                                    << QStringLiteral("The clinic will receive the aids.\nThe end.") << true;
        QTest::newRow("ignore") << QStringList{"ignore", "ignore", "ignore"}
                                << QStringList{"Teh", "recieve", "teh"}
                                << QStringLiteral("Teh clinic will recieve teh aids.\nThe end.") << true;
        // Cancel at the second word stops the check, so the last "teh" is neither asked nor
        // changed, and no completion message is shown.
        QTest::newRow("cancel") << QStringList{"change:The", "cancel"} << QStringList{"Teh", "recieve"}
                                << QStringLiteral("The clinic will recieve teh aids.\nThe end.") << false;
    }

    void fullCheck()
    {
        QFETCH(QStringList, answers);
        QFETCH(QStringList, asked);
        QFETCH(QString, result);
        QFETCH(bool, complete);
        TScriptedMessenger messenger;
        TMessengerScope scope(messenger);
        TRichTextEdit editor;
        editor.setPlainText(QStringLiteral("Teh clinic will recieve teh aids.\nThe end."));
        QStringList words;
        QStringList unoffered;
        editor.SetSpellingPrompt([&](const QString& word, const QStringList& suggestions) {
            words << word;
            TSpellCheckDialog::TAnswer answer;
            const QString said = answers.value(words.size() - 1, QStringLiteral("cancel"));
            answer.Kind = said.startsWith(QLatin1String("change")) ? TSpellCheckDialog::TAnswer::Change
                          : said.startsWith(QLatin1String("all"))  ? TSpellCheckDialog::TAnswer::ChangeAll
                          : said == QLatin1String("ignore")        ? TSpellCheckDialog::TAnswer::Ignore
                                                                   : TSpellCheckDialog::TAnswer::Cancel;
            // The text after the colon is the replacement; for ignore and cancel it is empty.
            answer.Replacement = said.section(u':', 1);
            // Records when "receive" is missing from the suggestions for "recieve", so the test
            // can check it is offered.
            if (word == QLatin1String("recieve") && !suggestions.contains(QStringLiteral("receive")))
                unoffered << QStringLiteral("receive");
            return answer;
        });
        QCOMPARE(editor.CheckSpelling(), complete);
        QCOMPARE(words, asked);
        QCOMPARE(unoffered, QStringList());
        QCOMPARE(editor.toPlainText(), result);
        if (complete) {
            QCOMPARE(messenger.Records().size(), 1);
            QCOMPARE(messenger.Records().first().Text, QStringLiteral("Spell check complete!"));
            QCOMPARE(messenger.Records().first().Kind, TMessageKind::Information);
        } else {
            QVERIFY(messenger.Records().isEmpty());
        }
    }

    void thesaurus()
    {
        TRichTextEdit editor;
        editor.setPlainText(QStringLiteral("a happy zzqx"));
        // Position 4 is inside "happy"; position 9 is inside "zzqx", which gets no menu.
        const std::unique_ptr<QMenu> menu(editor.CreateThesaurusMenu(4));
        QVERIFY(menu);
        QAction* glad = nullptr;
        for (QAction* action : menu->actions()) {
            QVERIFY(!action->text().contains(QLatin1String("unhappy"))); // antonyms are not offered
            if (action->text() == QLatin1String("glad"))
                glad = action;
        }
        QVERIFY(glad);
        glad->trigger();
        QCOMPARE(editor.toPlainText(), QStringLiteral("a glad zzqx"));
        QVERIFY(!editor.CreateThesaurusMenu(9));
    }

    void zoom()
    {
        TRichTextEdit editor;
        editor.resize(400, 300);
        editor.show();
        editor.setPlainText(QStringLiteral("Some text to measure at two zoom levels."));
        const QSizeF normal = editor.document()->documentLayout()->documentSize();
        // Doubling the zoom must make the laid-out height more than 1.8 times taller.
        editor.SetZoom(200);
        QCOMPARE(editor.Zoom(), 200);
        const QSizeF doubled = editor.document()->documentLayout()->documentSize();
        QVERIFY2(doubled.height() > normal.height() * 1.8,
                 qPrintable(QStringLiteral("%1 %2").arg(normal.height()).arg(doubled.height())));
        const QByteArray rtf = editor.Rtf();
        // Zoom is clamped: asking for 1000 gives 400.
        editor.SetZoom(1000);
        QCOMPARE(editor.Zoom(), 400);
        editor.SetZoom(100);
        // Going back to 100 restores the original layout size exactly.
        QCOMPARE(editor.document()->documentLayout()->documentSize(), normal);
        QCOMPARE(editor.Rtf(), rtf); // the view changed, not the letter
    }

    void pageSetup()
    {
        TRichTextEdit editor;
        editor.setPlainText(QStringLiteral("letter"));
        editor.document()->setModified(false);
        TPageSetup page;
        page.PaperWidth = 12240;
        page.PaperHeight = 15840;
        page.MarginLeft = 720;
        // Sizes are in twips, the RTF unit, so they appear unchanged in the \paperw, \paperh and
        // \margl words.
        editor.SetPageSetup(page);
        // A page setup change counts as a change to the document.
        QVERIFY(editor.document()->isModified());
        QCOMPARE(editor.PageSetup(), page);
        QVERIFY(editor.Rtf().contains("\\paperw12240\\paperh15840\\margl720"));
        TRichTextEdit other;
        other.SetRtf(editor.Rtf());
        QCOMPARE(other.PageSetup(), page);
    }

    void content()
    {
        TRichTextEdit editor;
        editor.SetRtf(Golden(QStringLiteral("wordpad.rtf")));
        // Loading leaves the cursor at the start and the document unmodified.
        QCOMPARE(editor.textCursor().position(), 0);
        QVERIFY(!editor.document()->isModified());
        const QString text = editor.toPlainText();
        TRichTextEdit copy;
        copy.SetRtf(editor.Rtf());
        QCOMPARE(copy.toPlainText(), text);

        // Malformed RTF throws ERtfError and leaves the text loaded before.
        QVERIFY_THROWS_EXCEPTION(ERtfError, editor.SetRtf("{\\rtf1 {\\b cut"));
        QCOMPARE(editor.toPlainText(), text);

        // Notes stored before rich text are plain text.
        editor.SetStoredText("Phoned the client.\nWill ring back.");
        QCOMPARE(editor.toPlainText(), QStringLiteral("Phoned the client.\nWill ring back."));
        // Stored bytes that are not RTF are read as plain text; the test expects both this byte
        // string and the next to give the same accented letter and dash.
        editor.SetStoredText("Caf\xc3\xa9 \xe2\x80\x94 UTF-8");
        QCOMPARE(editor.toPlainText(), QStringLiteral("Caf\u00e9 \u2014 UTF-8"));
        editor.SetStoredText("Caf\xe9 \x97 Windows");
        QCOMPARE(editor.toPlainText(), QStringLiteral("Caf\u00e9 \u2014 Windows"));
        // Stored text that is RTF is loaded as rich text.
        editor.SetStoredText(Golden(QStringLiteral("wordpad.rtf")));
        QCOMPARE(editor.toPlainText(), text);
    }

    void insertTemplateAtTheEnd()
    {
        TRichTextEdit editor;
        editor.setPlainText(QStringLiteral("Existing text. "));
        editor.moveCursor(QTextCursor::End);
        editor.InsertRtf(TRtfWriter::ReplacePlaceholder("{\\rtf1 Dear {\\b [TITLE_NAME]}}", "[TITLE_NAME]",
                                                        QStringLiteral("Mrs O'Brien")));
        QCOMPARE(editor.toPlainText(), QStringLiteral("Existing text. Dear Mrs O'Brien"));
        // Position 22 is inside "Mrs", which the template puts in a bold group.
        QVERIFY(FormatAt(editor, 22).fontWeight() >= QFont::Bold);
    }

    void pasteFromAnotherWordProcessor()
    {
        TRichTextEdit editor;
        editor.setPlainText(QStringLiteral("x"));
        editor.moveCursor(QTextCursor::End);
        auto* data = new QMimeData;
        // The clipboard offers both RTF and plain text, and the italic "pasted" shows the RTF was
        // taken; the clipboard owns the mime data once set.
        data->setData(QStringLiteral("text/rtf"), "{\\rtf1 {\\i pasted}}");
        data->setText(QStringLiteral("plain"));
        QApplication::clipboard()->setMimeData(data);
        editor.Action(QStringLiteral("actPaste"))->trigger();
        QCOMPARE(editor.toPlainText(), QStringLiteral("xpasted"));
        QVERIFY(FormatAt(editor, 2).fontItalic());
    }
};

QTEST_MAIN(TstRichTextEdit)
#include "tst_RichTextEdit.moc"
