/*
 * Tests the splash window and the database login dialog shown at start-up. Both are expected to
 * sit centred across the primary screen, with their top a third of the leftover height down. The
 * splash tests set its texts and steps and hide and show it again. The login tests first type into
 * the dialog directly to check case, length and focus. They then run the blocking static Ask with
 * a WhenShown callback that fills in the fields and presses OK or Cancel.
 */
#include "DialogDriver.h"

#include "core/ui/DatabaseLoginDialog.h"
#include "core/ui/SplashForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace {

QRect Screen()
{
    // Available geometry leaves out areas such as task bars, so positions are checked against the
    // usable part of the primary screen.
    return QGuiApplication::primaryScreen()->availableGeometry();
}

void VerifyAtThirdOfScreen(const QRect& window)
{
    const QRect screen = Screen();
    QVERIFY(qAbs(window.center().x() - screen.center().x()) <= 3);
    // Example: a screen 1040 high starting at 0 and a window 240 high leave 800, so the top is
    // expected at 266 (800/3 rounded down). Three pixels are allowed for rounding and frames.
    QVERIFY(qAbs(window.top() - (screen.top() + (screen.height() - window.height()) / 3)) <= 3);
}

} // namespace

class TestStartupWindows : public QObject
{
    Q_OBJECT

private slots:
    void splashTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("connecting") << "Connecting to Database...";
        QTest::newRow("opening") << "Opening Tables...";
        QTest::newRow("waiting") << "Please wait...";
        // The empty row checks that SetText clears the bar's text rather than keeping the previous
        // one.
        QTest::newRow("cleared") << "";
    }

    void splashTexts()
    {
        QFETCH(QString, text);

        TfrmSplash splash;
        splash.ShowNow();
        const QProgressBar* bar = Child<QProgressBar>(&splash, "pbProgress");
        // Before any SetText, the bar shows the welcome text.
        QCOMPARE(bar->text(), QStringLiteral("Welcome to Quenvar 5.0"));
        splash.SetText(text);
        QCOMPARE(bar->text(), text);
    }

    void splashShowsStepsAndComesBack()
    {
        TfrmSplash splash;
        splash.ShowNow();
        QVERIFY(splash.isVisible());
        VerifyAtThirdOfScreen(splash.frameGeometry());

        const QProgressBar* bar = Child<QProgressBar>(&splash, "pbProgress");
        // With 3 steps set, the bar starts at 0. The loop calls Step once more than that, and the
        // bar must still end exactly on its maximum.
        splash.SetSteps(3);
        QCOMPARE(bar->value(), 0);
        for (int i = 0; i < 4; ++i)
            splash.Step();
        QCOMPARE(bar->value(), bar->maximum());

        // The same splash object must be able to hide and show again.
        splash.HideNow();
        QVERIFY(!splash.isVisible());
        splash.ShowNow();
        QVERIFY(splash.isVisible());
    }

    // The user name is kept in upper case and to Firebird's 31 characters, whatever is typed; the focus
    // goes where the user has something to type.
    void loginFields_data()
    {
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("focused");

        QTest::newRow("no name proposed") << ""
                                          << "clerk"
                                          << "CLERK"
                                          << "edtUserName";
        QTest::newRow("proposed name") << "sysdba"
                                       << ""
                                       << "SYSDBA"
                                       << "edtPassword";
        QTest::newRow("typed after the proposed name") << "ann"
                                                       << "e.smith"
                                                       << "ANNE.SMITH"
                                                       << "edtPassword";
        QTest::newRow("31 characters at most")
            << "" << QString(40, u'a') << QString(31, u'A') << "edtUserName";
    }

    void loginFields()
    {
        QFETCH(QString, proposed);
        QFETCH(QString, typed);
        QFETCH(QString, userName);
        QFETCH(QString, focused);

        TdlgDatabaseLogin dialog(proposed);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Database Login"));
        // Focus goes to the user name field when no name was proposed, and to the password field
        // otherwise.
        QCOMPARE(dialog.focusWidget()->objectName(), focused);
        auto* name = Child<QLineEdit>(&dialog, "edtUserName");
        // end(false) puts the cursor after any proposed text without selecting it, so typing
        // appends. For example, "ann" followed by "e.smith" gives "ANNE.SMITH".
        name->end(false);
        QTest::keyClicks(name, typed);
        // UserName comes back in upper case and cut to 31 characters, so 40 typed 'a's give 31
        // 'A's.
        QCOMPARE(dialog.UserName(), userName);

        auto* password = Child<QLineEdit>(&dialog, "edtPassword");
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        // The password is also cut to 31 characters, but its case is kept.
        QTest::keyClicks(password, QString(40, u's'));
        QCOMPARE(dialog.Password(), QString(31, u's'));
    }

    // Cancelled, the answer is the proposed name with no password: start-up still tries it.
    void loginAnswer_data()
    {
        QTest::addColumn<QString>("press");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("password");
        QTest::newRow("OK") << "btnOK" << true << "RECEPTION"
                            << "secret";
        QTest::newRow("Cancel") << "btnCancel" << false << "clerk"
                                << "";
    }

    void loginAnswer()
    {
        QFETCH(QString, press);
        QFETCH(bool, accepted);
        QFETCH(QString, userName);
        QFETCH(QString, password);

        QRect frame;
        QString database;
        // Ask does not return until the dialog closes. So the frame, the database label and the
        // typing are all taken inside this callback, before the button press closes the dialog.
        WhenShown("dlgDatabaseLogin", [&](QWidget* dialog) {
            frame = dialog->frameGeometry();
            database = Child<QLabel>(dialog, "lblDatabaseName")->text();
            auto* name = Child<QLineEdit>(dialog, "edtUserName");
            // The proposed "clerk" is cleared first, so only the typed "reception" remains.
            name->clear();
            QTest::keyClicks(name, "reception");
            QTest::keyClicks(Child<QLineEdit>(dialog, "edtPassword"), "secret");
            dialog->findChild<QPushButton*>(press)->click();
        });
        // On OK, the answer carries the typed name in upper case and the typed password. On
        // Cancel, it carries the proposed name and an empty password.
        const TdlgDatabaseLogin::TAnswer answer = TdlgDatabaseLogin::Ask("clerk");

        QCOMPARE(database, QStringLiteral("Quenvar Version 5.0"));
        VerifyAtThirdOfScreen(frame);
        QCOMPARE(answer.Accepted, accepted);
        QCOMPARE(answer.UserName, userName);
        QCOMPARE(answer.Password, password);
    }
};

QTEST_MAIN(TestStartupWindows)
#include "tst_StartupWindows.moc"
