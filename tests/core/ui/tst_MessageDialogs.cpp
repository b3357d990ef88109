/*
 * Drives the message, choice, text-input and wait dialogs through TDialogMessenger and
 * TdlgCVMessage, and checks what the user would see and what the calls return. A modal call is
 * tested by arming WhenShown before the call: its timer finds the dialog by object name once the
 * dialog's own loop runs, records it with Look, presses a button or Escape, and the blocked call
 * then returns. Layout tests construct TdlgCVMessage directly and call Arrange, which gives
 * geometry without showing the dialog. Placement is checked against the main window once one is
 * shown and registered, otherwise against the primary screen's available area.
 */
#include "DialogDriver.h"

#include "core/ui/AskTextDialog.h"
#include "core/ui/CVMessageDialog.h"
#include "core/ui/TDialogMessenger.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTest>

namespace {

// The title every message dialog must carry, including the leading space.
const QString Caption = QStringLiteral(" Quenvar Version 5.0");

// What a test saw of a dialog while it was open.
struct TSeen
{
    bool shown = false;
    QString title;
    QRect frame;
    QColor background;
    QString okText;
    QString cancelText;
    bool cancelVisible = false;
};

// Every dialog passed here must have both btnOK and btnCancel, because the result of Child is used
// without a null check.
TSeen Look(QWidget* dialog)
{
    TSeen seen;
    seen.shown = true;
    seen.title = dialog->windowTitle();
    seen.frame = dialog->frameGeometry();
    seen.background = dialog->palette().color(QPalette::Window);
    seen.okText = Child<QPushButton>(dialog, "btnOK")->text();
    seen.cancelText = Child<QPushButton>(dialog, "btnCancel")->text();
    seen.cancelVisible = Child<QPushButton>(dialog, "btnCancel")->isVisible();
    return seen;
}

// The primary screen's available geometry, which leaves out taskbars and docks; it is the
// reference whenever no main window is shown.
QRect Screen()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// A window is placed over `area` when it is centred across it and its top is at one third of the height
// it leaves free. The frames of the platform allow a few pixels either way.
void VerifyPlacedOver(const QRect& window, const QRect& area)
{
    QVERIFY2(
        qAbs(window.center().x() - area.center().x()) <= 3,
        qPrintable(QStringLiteral("%1 not centred over %2").arg(window.center().x()).arg(area.center().x())));
    // Example: an area 600 high with its top at 0 and a window 150 high leave 450 free, so the
    // window's top is expected at 150, within 3 pixels.
    const int expectedTop = area.top() + (area.height() - window.height()) / 3;
    QVERIFY2(qAbs(window.top() - expectedTop) <= 3,
             qPrintable(QStringLiteral("top %1, expected %2").arg(window.top()).arg(expectedTop)));
}

} // namespace

class TestMessageDialogs : public QObject
{
    Q_OBJECT

private slots:
    void askChoice_data()
    {
        // The buttons string is split at its first semicolon: the part before goes to btnOK and
        // answers true, the rest goes to btnCancel and answers false.
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<QString>("press"); // a button's objectName, or "Escape"
        QTest::addColumn<QString>("okCaption");
        QTest::addColumn<QString>("cancelCaption");
        QTest::addColumn<bool>("expected");

        QTest::newRow("safer answer first, chosen") << "&No;&Yes"
                                                    << "btnOK"
                                                    << "&No"
                                                    << "&Yes" << true;
        QTest::newRow("safer answer first, second chosen") << "&No;&Yes"
                                                           << "btnCancel"
                                                           << "&No"
                                                           << "&Yes" << false;
        // Escape rejects the dialog, so it answers false like the second button.
        QTest::newRow("closed with Escape") << "&No;&Yes"
                                            << "Escape"
                                            << "&No"
                                            << "&Yes" << false;
        // A second semicolon stays in the second caption.
        QTest::newRow("only the first semicolon splits") << "Cancel;Continue; anyway"
                                                         << "btnCancel"
                                                         << "Cancel"
                                                         << "Continue; anyway" << false;
        // Without a semicolon only btnOK is used, and its cancel caption is expected to be empty.
        QTest::newRow("one caption, one button") << "&Continue"
                                                 << "btnOK"
                                                 << "&Continue"
                                                 << "" << true;
    }

    void askChoice()
    {
        QFETCH(QString, buttons);
        QFETCH(QString, press);
        QFETCH(QString, okCaption);
        QFETCH(QString, cancelCaption);
        QFETCH(bool, expected);

        TDialogMessenger messenger;
        TSeen seen;
        // Armed before AskChoice, because AskChoice blocks in the dialog's own loop until
        // something closes it.
        WhenShown("dlgCVMessage", [&](QWidget* dialog) {
            seen = Look(dialog);
            if (press == "Escape")
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                dialog->findChild<QPushButton*>(press)->click();
        });
        const bool answer =
            messenger.AskChoice("Delete this client?", TMessageKind::Question, buttons, TAlignment::Centre);

        QVERIFY(seen.shown);
        QCOMPARE(answer, expected);
        QCOMPARE(seen.title, Caption);
        QCOMPARE(seen.okText, okCaption);
        QCOMPARE(seen.cancelText, cancelCaption);
        // An empty second caption must hide btnCancel rather than show an empty button.
        QCOMPARE(seen.cancelVisible, !cancelCaption.isEmpty());
    }

    // Before the main window is on the screen a message goes over the screen in the start-up colour;
    // afterwards over the main window, in its colours.
    void placement_data()
    {
        QTest::addColumn<int>("mainWindow"); // 0 none, 1 registered but not shown yet, 2 shown
        QTest::newRow("no main window") << 0;
        QTest::newRow("main window created, not shown") << 1;
        QTest::newRow("main window shown") << 2;
    }

    void placement()
    {
        QFETCH(int, mainWindow);

        // Placed away from the screen's origin and given its own window colour, so placement and
        // colours taken from it can be told apart from the screen's.
        QWidget main;
        main.setGeometry(60, 40, 700, 560);
        QPalette colours = main.palette();
        colours.setColor(QPalette::Window, QColor(0x20, 0x40, 0x60));
        main.setPalette(colours);
        // Only case 2 shows it; case 1 registers a window that is not on the screen, which must be
        // treated like having no main window.
        if (mainWindow == 2) {
            main.show();
            QVERIFY(QTest::qWaitForWindowExposed(&main));
        }
        TDialogMessenger messenger;
        if (mainWindow > 0)
            messenger.SetMainWindow(&main);

        TSeen seen;
        WhenShown("dlgCVMessage", [&](QWidget* dialog) {
            seen = Look(dialog);
            Child<QPushButton>(dialog, "btnOK")->click();
        });
        messenger.ShowMessageBox(
            "Could not connect to Quenvar 5.0!\r\rPlease check your username and password "
            "and try again...",
            TMessageKind::Error, TAlignment::Centre);

        QVERIFY(seen.shown);
        // ShowMessageBox offers a single button, captioned &OK.
        QCOMPARE(seen.okText, QStringLiteral("&OK"));
        QVERIFY(!seen.cancelVisible);
        if (mainWindow == 2) {
            VerifyPlacedOver(seen.frame, main.frameGeometry());
            QCOMPARE(seen.background, QColor(0x20, 0x40, 0x60));
        } else {
            VerifyPlacedOver(seen.frame, Screen());
            // The fixed start-up colour, used while no shown main window exists.
            QCOMPARE(seen.background, QColor(0xFB, 0xDA, 0xBE));
        }
    }

    void iconPerKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("icon"); // a QStyle::StandardPixmap, -1 for none
        // Kinds are cast from these integers to TMessageKind, so row order follows the test's
        // mapping from 0 to 4, and 4 has no icon.
        QTest::newRow("warning") << 0 << int(QStyle::SP_MessageBoxWarning);
        QTest::newRow("error") << 1 << int(QStyle::SP_MessageBoxCritical);
        QTest::newRow("information") << 2 << int(QStyle::SP_MessageBoxInformation);
        QTest::newRow("question") << 3 << int(QStyle::SP_MessageBoxQuestion);
        QTest::newRow("none") << 4 << -1;
    }

    void iconPerKind()
    {
        QFETCH(int, kind);
        QFETCH(int, icon);

        // Arranged without being shown, so isVisibleTo is used: isVisible is false for every child
        // of a hidden window.
        TdlgCVMessage dialog;
        dialog.SetText("Select a client first!");
        dialog.SetKind(TMessageKind(kind));
        dialog.Arrange();
        const QLabel* shown = Child<QLabel>(&dialog, "Icon");
        QCOMPARE(shown->isVisibleTo(&dialog), icon >= 0);
        if (icon < 0)
            return;
        // The expected image is the style's standard icon at 32 by 32, so the dialog must use the
        // same style and size for the images to match pixel for pixel.
        const QImage expected =
            dialog.style()->standardIcon(QStyle::StandardPixmap(icon)).pixmap(32, 32).toImage();
        QVERIFY(!expected.isNull());
        QCOMPARE(shown->pixmap().toImage(), expected);
    }

    // The text shows as the system writes it: "\r" breaks a line and "&&" is one ampersand. A text of one
    // line sits centred on the icon; a taller one starts level with the icon's top.
    void textLayout_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("topAligned");
        QTest::newRow("one line") << "Select a client first!"
                                  << "Select a client first!" << false;
        QTest::newRow("line breaks")
            << "Cannot create /srv/eclaims\r\rCheck Tools|Options|Database && Analysis!"
            << "Cannot create /srv/eclaims\n\nCheck Tools|Options|Database & Analysis!" << true;
        // A single & is shown as it is, not taken as a mnemonic and dropped.
        QTest::newRow("an ampersand of the data") << "Delete Smith & Jones and R&D?"
                                                  << "Delete Smith & Jones and R&D?" << false;
    }

    void textLayout()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(bool, topAligned);

        TdlgCVMessage dialog;
        dialog.SetText(text);
        dialog.Arrange();
        const QLabel* icon = Child<QLabel>(&dialog, "Icon");
        const QLabel* label = Child<QLabel>(&dialog, "Msg");
        QCOMPARE(label->text(), shown);
        // The text starts to the right of the icon, never under it.
        QVERIFY(label->geometry().left() >= icon->geometry().right());
        if (topAligned)
            QCOMPARE(label->geometry().top(), icon->geometry().top());
        else
            QVERIFY(qAbs(label->geometry().center().y() - icon->geometry().center().y()) <= 1);
        // However the label is aligned, it must fit inside the dialog.
        QVERIFY(dialog.rect().contains(label->geometry()));
    }

    // A text under half the screen's width stays on one line and the label is exactly as wide as
    // the text, so a longer text widens the dialog by just the difference in text width.
    void widthFollowsOneLine()
    {
        const QString shortText = QStringLiteral("Select a client first!");
        const QString longText = QStringLiteral("Select a client first, then add the claim!");
        TdlgCVMessage shortDialog;
        shortDialog.SetText(shortText);
        shortDialog.Arrange();
        TdlgCVMessage longDialog;
        longDialog.SetText(longText);
        longDialog.Arrange();

        const QFontMetrics metrics = shortDialog.fontMetrics();
        // Guards the premise: if the long text reached half the screen it would wrap, and the
        // widths could no longer be compared.
        QVERIFY(metrics.horizontalAdvance(longText) < Screen().width() / 2);
        const QLabel* shortLabel = Child<QLabel>(&shortDialog, "Msg");
        QVERIFY(qAbs(shortLabel->width() - metrics.horizontalAdvance(shortText)) <= 1);
        // Equal heights show the long text still fits on one line.
        QCOMPARE(shortLabel->height(), Child<QLabel>(&longDialog, "Msg")->height());
        // Example: texts 140 and 290 pixels wide must make the dialogs differ by 150 pixels,
        // within one.
        QVERIFY(qAbs((longDialog.width() - shortDialog.width()) -
                     (metrics.horizontalAdvance(longText) - metrics.horizontalAdvance(shortText))) <= 1);
    }

    // Words wrap within half the screen, and so does a word too long for it, without a character lost.
    void longTextWraps_data()
    {
        QTest::addColumn<QString>("text");
        QString words;
        for (int i = 0; i < 12; ++i)
            words += QStringLiteral("Please ensure ALL other users have logged out of Quenvar 5.0. ");
        // Twelve copies of one sentence, far wider than half the screen, with spaces where lines
        // can break.
        QTest::newRow("words") << words.trimmed();
        // A path with no spaces, so at least one break has to fall inside it.
        QTest::newRow("a folder name") << QStringLiteral("Cannot create ") +
                                              QStringLiteral("/srv/quenvar").repeated(30) +
                                              QStringLiteral("/EClaims");
        // Hexadecimal digits repeated with no separator at all, so the label must break the word
        // anywhere rather than clip it.
        QTest::newRow("a word with no place to break")
            << QStringLiteral("Unknown batch file ") + QStringLiteral("0123456789ABCDEF").repeated(10);
    }

    void longTextWraps()
    {
        QFETCH(QString, text);

        TdlgCVMessage dialog;
        dialog.SetText(text);
        dialog.Arrange();
        const QLabel* label = Child<QLabel>(&dialog, "Msg");
        const int half = Screen().width() / 2;
        QVERIFY2(label->width() <= half, qPrintable(QString::number(label->width())));
        // Wider than a quarter of the screen, so the text is not wrapped narrower than it needs to
        // be.
        QVERIFY(label->width() > half / 2);
        QVERIFY(label->height() > 2 * label->fontMetrics().lineSpacing());
        // Icon and margins add less than 100 pixels to the wrapped label.
        QVERIFY(dialog.width() < half + 100);
        // Removing line breaks and spaces on both sides allows a wrap that turned a space into a
        // line break, while any lost or added character still fails the comparison.
        QString joined = label->text();
        joined.remove(u'\n').remove(u' ');
        QCOMPARE(joined, QString(text).remove(u' '));
    }

    void buttons_data()
    {
        QTest::addColumn<QString>("okCaption");
        QTest::addColumn<QString>("cancelCaption");
        QTest::newRow("one") << "&OK"
                             << "";
        QTest::newRow("two") << "&No"
                             << "&Yes";
        // The long second caption checks that both buttons take the width of the wider one.
        QTest::newRow("two, one caption long") << "Cancel"
                                               << "Continue with the update of the database";
    }

    void buttons()
    {
        QFETCH(QString, okCaption);
        QFETCH(QString, cancelCaption);

        TdlgCVMessage dialog;
        dialog.SetText("OK?");
        dialog.SetButtons(okCaption, cancelCaption);
        dialog.Arrange();
        const QRect ok = Child<QPushButton>(&dialog, "btnOK")->geometry();
        const QPushButton* cancelButton = Child<QPushButton>(&dialog, "btnCancel");
        QRect row = ok;
        if (cancelCaption.isEmpty()) {
            QVERIFY(!cancelButton->isVisibleTo(&dialog));
        } else {
            const QRect cancel = cancelButton->geometry();
            QVERIFY(cancelButton->isVisibleTo(&dialog));
            QCOMPARE(cancel.width(), ok.width());
            QCOMPARE(cancel.top(), ok.top());
            // Six pixels between the buttons: right() is the last pixel inside, so the gap is
            // cancel's left minus ok's right minus one.
            QCOMPARE(cancel.left() - ok.right() - 1, 6);
            QVERIFY(cancel.width() >= cancelButton->sizeHint().width());
            row = ok.united(cancel);
        }
        QVERIFY(row.left() > 0 && row.right() < dialog.width());
        // The row is centred: example, in a dialog 200 wide a row from 50 to 149 leaves 50 pixels
        // on the left and 199 minus 149, also 50, on the right.
        QVERIFY(qAbs(row.left() - (dialog.width() - 1 - row.right())) <= 1);
    }

    void askText_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("press");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<QString>("value");

        // Typing nothing keeps the preset, and OK still answers true.
        QTest::newRow("kept") << "Hearing Aid Outcome Inventory"
                              << ""
                              << "btnOK" << true << "Hearing Aid Outcome Inventory";
        // Typing replaces the preset, because the preset is fully selected when the dialog opens.
        QTest::newRow("typed over the selection") << "Old name"
                                                  << "New name"
                                                  << "btnOK" << true << "New name";
        // Cancel answers false and leaves the string as it was passed in, whatever was typed.
        QTest::newRow("cancelled") << "Old name"
                                   << "New name"
                                   << "btnCancel" << false << "Old name";
        // Of 300 typed characters only the first 255 are kept.
        QTest::newRow("255 characters at most")
            << "" << QString(300, u'x') << "btnOK" << true << QString(255, u'x');
    }

    void askText()
    {
        QFETCH(QString, preset);
        QFETCH(QString, typed);
        QFETCH(QString, press);
        QFETCH(bool, expected);
        QFETCH(QString, value);

        TDialogMessenger messenger;
        QString title;
        QString prompt;
        QString selected;
        // Title, prompt and selection are read before typing, because typing replaces the
        // selection.
        WhenShown("dlgAskText", [&](QWidget* dialog) {
            title = dialog->windowTitle();
            prompt = Child<QLabel>(dialog, "lblPrompt")->text();
            auto* edit = Child<QLineEdit>(dialog, "edtValue");
            selected = edit->selectedText();
            if (!typed.isEmpty())
                QTest::keyClicks(edit, typed);
            dialog->findChild<QPushButton*>(press)->click();
        });
        // The same string is the preset shown in the edit and, on OK, the text handed back.
        QString answer = preset;
        const bool result = messenger.AskText("Save Query", "Query name:\rUse letters and digits", answer);

        QCOMPARE(title, QStringLiteral("Save Query"));
        // The \r in the prompt is shown as a line break.
        QCOMPARE(prompt, QStringLiteral("Query name:\nUse letters and digits"));
        QCOMPARE(selected, preset);
        QCOMPARE(result, expected);
        QCOMPARE(answer, value);
    }

    void askTextPlacedLikeMessages()
    {
        // Shown directly, with no messenger and no main window, so it must sit over the screen the
        // way a message does.
        TdlgAskText dialog("Save Query", "Query name:", "");
        dialog.show();
        VerifyPlacedOver(dialog.frameGeometry(), Screen());
        // The prompt and the edit get their room from the font, not from the text.
        QVERIFY(dialog.width() >= 40 * dialog.fontMetrics().averageCharWidth());
    }

    // The wait window shows without waiting, follows the operation's text and goes with its holder, also
    // when the main window it stood over has gone first.
    void waitWindow_data()
    {
        QTest::addColumn<bool>("withMainWindow");
        QTest::addColumn<bool>("mainWindowGoesFirst");
        QTest::newRow("over the screen") << false << false;
        QTest::newRow("over the main window") << true << false;
        QTest::newRow("main window closed first") << true << true;
    }

    void waitWindow()
    {
        QFETCH(bool, withMainWindow);
        QFETCH(bool, mainWindowGoesFirst);

        // Held in a unique_ptr so the last row can destroy the main window before the wait window.
        auto main = std::make_unique<QWidget>();
        main->setGeometry(60, 40, 700, 560);
        TDialogMessenger messenger;
        if (withMainWindow) {
            main->show();
            QVERIFY(QTest::qWaitForWindowExposed(main.get()));
            messenger.SetMainWindow(main.get());
        }
        // Matches only a visible wait window, so one that is hidden but not yet deleted counts as
        // gone.
        const auto visibleWaitWindow = []() -> QWidget* {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->objectName() == "frmMessage" && window->isVisible())
                    return window;
            return nullptr;
        };

        // The returned holder owns the wait window; the window must be visible as soon as the call
        // returns, with no event loop run in between.
        auto wait = messenger.OpenWaitWindow("Restoring Data...");
        QWidget* window = visibleWaitWindow();
        QVERIFY(window);
        QCOMPARE(Child<QLabel>(window, "cxMessage")->text(), QStringLiteral("Restoring Data..."));
        VerifyPlacedOver(window->frameGeometry(), withMainWindow ? main->frameGeometry() : Screen());
        // Changing the text through the holder shows at once.
        wait->SetText("Generating invoice...");
        QCOMPARE(Child<QLabel>(window, "cxMessage")->text(), QStringLiteral("Generating invoice..."));

        if (mainWindowGoesFirst) {
            // Destroying the main window first and then changing the text checks that the wait
            // window does not rely on the window it was placed over.
            main.reset();
            wait->SetText("Still working...");
        }
        // Releasing the holder must remove the window at once.
        wait.reset();
        QVERIFY(!visibleWaitWindow());
    }

    // A second "busy" before the first "done" must not leave the busy cursor behind.
    void busyCursorDoesNotStack()
    {
        // QApplication::setOverrideCursor stacks one cursor per call, so two busy calls followed
        // by one done call must still leave no override cursor.
        TDialogMessenger messenger;
        messenger.SetBusy(true);
        messenger.SetBusy(true);
        QVERIFY(QApplication::overrideCursor());
        messenger.SetBusy(false);
        QVERIFY(!QApplication::overrideCursor());
    }
};

QTEST_MAIN(TestMessageDialogs)
#include "tst_MessageDialogs.moc"
