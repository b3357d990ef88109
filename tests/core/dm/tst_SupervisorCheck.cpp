/*
 * Checks the supervisor password gate over one table of cases. Each row sets up a temporary
 * settings folder, switches the gate on or off, stores a known supervisor password and an optional
 * maintenance code, and queues the user's reply if one is expected. CheckSupervisorPassword must
 * then pass or fail as the row says. Every queued reply must be used, and the incorrect-password
 * message must appear exactly when the check fails.
 */
#include "core/dm/SupervisorCheck.h"
#include "core/messages/TScriptedMessenger.h"
#include "core/rights/TGatePasswords.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/TSettings.h"
#include "core/settings/TSupervisorPassword.h"

#include <QTemporaryDir>
#include <QTest>

class TstSupervisorCheck : public QObject
{
    Q_OBJECT
private slots:
    void Gate_data()
    {
        QTest::addColumn<bool>("administrator");
        QTest::addColumn<bool>("gateOn");
        QTest::addColumn<QVariant>("answer");         // null: cancelled; invalid: no question expected
        QTest::addColumn<QString>("maintenanceCode"); // empty: none set up
        QTest::addColumn<bool>("passes");
        const QString none;
        const QString code = "4412-77";
        QTest::newRow("gate off") << false << false << QVariant() << none << true;
        QTest::newRow("administrator") << true << true << QVariant() << none << true;
        QTest::newRow("right password") << false << true << QVariant("Secret 1") << none << true;
        // The comparison is case-sensitive: a lower-case s fails.
        QTest::newRow("wrong password") << false << true << QVariant("secret 1") << none << false;
        QTest::newRow("cancelled") << false << true << QVariant(QMetaType(QMetaType::QString)) << none
                                   << false;
        QTest::newRow("empty entry") << false << true << QVariant("") << code << false;
        QTest::newRow("maintenance code") << false << true << QVariant(code) << code << true;
        // The maintenance code must match exactly; a trailing blank is not trimmed away.
        QTest::newRow("maintenance code with a space")
            << false << true << QVariant("4412-77 ") << code << false;
        QTest::newRow("no maintenance code: the old built-in one is nothing")
            << false << true << QVariant("739968") << none << false;
    }
    void Gate()
    {
        QFETCH(bool, administrator);
        QFETCH(bool, gateOn);
        QFETCH(QVariant, answer);
        QFETCH(QString, maintenanceCode);
        QFETCH(bool, passes);
        QTemporaryDir dir;
        TSettingsFolders folders;
        // All three folders point at the same temporary directory, which is removed when dir goes
        // out of scope.
        folders.ProgramFolder = folders.SettingsFolder = folders.UserDataFolder = dir.path();
        TSettings settings(folders);
        settings.WriteBool(Setting::UseCVP, gateOn);
        TSupervisorPassword::Change(settings, "Secret 1");
        TMaintenanceCode::Change(settings, maintenanceCode);
        // The code must not be stored as plain text in the settings. The empty case is let through
        // because every string contains the empty string.
        QVERIFY(!settings.ReadText(Setting::MaintenanceCode).contains(maintenanceCode) ||
                maintenanceCode.isEmpty());
        TScriptedMessenger messages;
        TMessengerScope scope(messages);
        if (answer.isValid())
            messages.Answer(answer);
        QCOMPARE(CheckSupervisorPassword(administrator, settings), passes);
        // Zero pending answers means each queued reply was consumed, so the question was asked
        // whenever a reply was scripted.
        QCOMPARE(messages.PendingAnswers(), 0);
        const QStringList texts = messages.Texts();
        QCOMPARE(texts.contains("Password was incorrect!"), !passes);
    }
};

QTEST_GUILESS_MAIN(TstSupervisorCheck)
#include "tst_SupervisorCheck.moc"
