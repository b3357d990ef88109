#include "core/dm/SupervisorCheck.h"
#include "core/messages/TScriptedMessenger.h"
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
        QTest::addColumn<QVariant>("answer"); // null: cancelled; invalid: no question expected
        QTest::addColumn<bool>("passes");
        QTest::newRow("gate off") << false << false << QVariant() << true;
        QTest::newRow("administrator") << true << true << QVariant() << true;
        QTest::newRow("right password") << false << true << QVariant("Secret 1") << true;
        QTest::newRow("wrong password") << false << true << QVariant("secret 1") << false;
        QTest::newRow("cancelled") << false << true << QVariant(QMetaType(QMetaType::QString)) << false;
    }
    void Gate()
    {
        QFETCH(bool, administrator);
        QFETCH(bool, gateOn);
        QFETCH(QVariant, answer);
        QFETCH(bool, passes);
        QTemporaryDir dir;
        TSettingsFolders folders;
        folders.ProgramFolder = folders.SettingsFolder = folders.UserDataFolder = dir.path();
        TSettings settings(folders);
        settings.WriteBool(Setting::UseCVP, gateOn);
        TSupervisorPassword::Change(settings, "Secret 1");
        TScriptedMessenger messages;
        TMessengerScope scope(messages);
        if (answer.isValid())
            messages.Answer(answer);
        QCOMPARE(CheckSupervisorPassword(administrator, settings), passes);
        QCOMPARE(messages.PendingAnswers(), 0);
        const QStringList texts = messages.Texts();
        QCOMPARE(texts.contains("Password was incorrect!"), !passes);
    }
};

QTEST_GUILESS_MAIN(TstSupervisorCheck)
#include "tst_SupervisorCheck.moc"
