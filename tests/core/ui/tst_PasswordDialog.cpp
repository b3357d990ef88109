/*
 * Tests the password dialog on its own and behind the supervisor gate. The first two tests build
 * the dialog directly with a check function, then drive it by keys or read its shape and position.
 * The third writes a supervisor password and a maintenance code into settings in a temporary
 * folder, then calls CheckSupervisorPassword, which shows the dialog itself. Each driven case
 * registers a WhenShown callback before the blocking call, because exec() and the gate do not
 * return until the dialog has closed.
 */
#include "core/dm/SupervisorCheck.h"
#include "core/rights/TGatePasswords.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/TSettings.h"
#include "core/settings/TSupervisorPassword.h"
#include "core/ui/PasswordDialog.h"
#include "core/ui/TDialogMessenger.h"
#include "tests/core/ui/DialogDriver.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

class TstPasswordDialog : public QObject
{
    Q_OBJECT
private slots:
    void KeysDecide_data();
    void KeysDecide();
    void NoButtonsAndPlacedAtAThird();
    void GateThroughTheDialog_data();
    void GateThroughTheDialog();
};

void TstPasswordDialog::KeysDecide_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("askedFor"); // how often the check ran
    QTest::newRow("right entry") << "Secret 1" << int(Qt::Key_Return) << int(QDialog::Accepted) << 1;
    QTest::newRow("keypad enter") << "Secret 1" << int(Qt::Key_Enter) << int(QDialog::Accepted) << 1;
    // The match is case-sensitive: "secret 1" differs from the stored text only in its first
    // letter and is still refused after one check.
    QTest::newRow("wrong entry") << "secret 1" << int(Qt::Key_Return) << int(QDialog::Rejected) << 1;
    // An empty entry and Escape both close the dialog as rejected without calling the check, so
    // askedFor is 0 for them.
    QTest::newRow("empty entry is not even checked")
        << "" << int(Qt::Key_Return) << int(QDialog::Rejected) << 0;
    QTest::newRow("escape") << "Secret 1" << int(Qt::Key_Escape) << int(QDialog::Rejected) << 0;
}

void TstPasswordDialog::KeysDecide()
{
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(int, result);
    QFETCH(int, askedFor);
    int asked = 0;
    // The check counts its calls in asked, so the test can tell an entry that was refused (asked
    // once) from one that was never checked.
    TdlgPassword dialog([&](const QString& entry) {
        ++asked;
        return entry == "Secret 1";
    });
    WhenShown("dlgPassword", [&](QWidget* window) {
        auto* edit = Child<QLineEdit>(window, "edtPassword");
        QVERIFY(edit);
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        QTest::keyClicks(edit, typed);
        // The key column holds an int, so it is cast back to Qt::Key before the click.
        QTest::keyClick(edit, Qt::Key(key));
    });
    QCOMPARE(dialog.exec(), result);
    QCOMPARE(asked, askedFor);
}

void TstPasswordDialog::NoButtonsAndPlacedAtAThird()
{
    QMainWindow main;
    main.setGeometry(100, 50, 900, 700);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // The check refuses everything; only the look and placement are tested here.
    TdlgPassword dialog([](const QString&) { return false; }, &main);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Enter Password"));
    // The dialog is frameless and has no push button or button box, so it can close only by the
    // keys tested in KeysDecide.
    QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(dialog.findChildren<QPushButton*>().isEmpty());
    QVERIFY(dialog.findChildren<QDialogButtonBox*>().isEmpty());
    dialog.show();
    // Placement is measured against the main window's frame. The dialog is centred across it, and
    // its top sits a third of the leftover height down. For example, a frame 730 high and a dialog
    // 130 high leave 600, so the top is 200 below the frame's top. One pixel is allowed for
    // rounding.
    const QRect area = main.frameGeometry();
    const QRect placed = dialog.geometry();
    QVERIFY2(qAbs(placed.center().x() - area.center().x()) <= 1, "not centred over the main window");
    QVERIFY2(qAbs(placed.top() - (area.top() + (area.height() - placed.height()) / 3)) <= 1,
             "not at a third of the height");
    dialog.reject();
}

void TstPasswordDialog::GateThroughTheDialog_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("passes");
    // Either stored secret opens the gate, while "5150-2" is the maintenance code less its last
    // character, so a prefix is not enough.
    QTest::newRow("supervisor password") << "Secret 1" << true;
    QTest::newRow("maintenance code") << "5150-22" << true;
    QTest::newRow("wrong") << "5150-2" << false;
    QTest::newRow("empty") << "" << false;
}

void TstPasswordDialog::GateThroughTheDialog()
{
    QFETCH(QString, typed);
    QFETCH(bool, passes);
    QTemporaryDir dir;
    TSettingsFolders folders;
    // All three folders point into the temporary directory, so the settings written here vanish
    // with it.
    folders.ProgramFolder = folders.SettingsFolder = folders.UserDataFolder = dir.path();
    TSettings settings(folders);
    settings.WriteBool(Setting::UseCVP, true);
    TSupervisorPassword::Change(settings, "Secret 1");
    TMaintenanceCode::Change(settings, "5150-22");
    TDialogMessenger messenger;
    // While scope lives, messages go through messenger as dialogs, which is how the refusal box
    // dlgCVMessage gets shown and found.
    TMessengerScope scope(messenger);
    WhenShown("dlgPassword", [&](QWidget* window) {
        auto* edit = Child<QLineEdit>(window, "edtPassword");
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
    });
    QString shown;
    // A refusal ends with "Password was incorrect!" in a message box: close it and note its text.
    if (!passes)
        WhenShown("dlgCVMessage", [&](QWidget* window) {
            // The text of every label is joined, so the check below only needs the message to
            // appear somewhere in the box.
            for (QLabel* label : window->findChildren<QLabel*>())
                shown += label->text();
        });
    // The empty entry also ends in the refusal message here, unlike the direct dialog, where it
    // was never checked.
    QCOMPARE(CheckSupervisorPassword(false, settings), passes);
    if (!passes)
        QVERIFY2(shown.contains("Password was incorrect!"), qPrintable(shown));
}

QTEST_MAIN(TstPasswordDialog)
#include "tst_PasswordDialog.moc"
