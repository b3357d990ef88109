/*
 * Drives the options work area through its editors, found by object name. The checks cover four
 * things: saved values reaching the practice and connection settings files and the INI row of the
 * practice database, a save stopping early on a broken rule, each accounts interface showing its
 * own rows, and Expand All toggling. A last test checks that the mouse wheel changes no value.
 * Each test builds a TFixture, whose temporary folder holds the settings files and a file-based
 * secret store, and calls Form() for a new form over them. A form destroyed and then built again
 * is how the tests see what was kept.
 */
#include "admin/ui/OptionsForm.h"
#include "core/messages/TScriptedMessenger.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/TSecretStore.h"
#include "core/settings/TSettings.h"
#include "core/settings/TSmtpPassword.h"
#include "tests/core/settings/SettingsFixtures.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TTestDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QWheelEvent>

using namespace SettingsFixtures;
using namespace TestSql;

namespace {

// One workstation with its settings files and practice database, and the options work area on them.
struct TFixture
{
    // The profile is set, and the practice and connection files are saved, before any form opens,
    // so each file exists and EarlyExits has a connection file to compare against. Rights is built
    // from Settings, which is declared before it and so is already built.
    explicit TFixture(const QString& login = "SYSDBA", const QString& role = {})
        : Rights(login, role, Settings)
    {
        Settings.SetProfile(Dir.path() + "/Profiles", "clerk");
        Settings.Save(TSettingsFile::Practice);
        Settings.Save(TSettingsFile::Connection);
    }
    QTemporaryDir Dir;
    TSettings Settings{FoldersIn(Dir.path())};
    TSecretStore Secrets{Settings, TSecretStore::TKeyring::Off, Dir.path() + "/secrets"};
    TRights Rights;
    TTestDatabase Database;
    TOptionsHost Host;
    TScriptedMessenger Messages;
    TMessengerScope Scope{Messages};

    // A new form on each call, so a test can drop one and open another over the same files and
    // database.
    std::unique_ptr<TfrmOptions> Form()
    {
        return std::make_unique<TfrmOptions>(Settings, Secrets, Rights, &Database.Db(), Host);
    }
    // The raw bytes of one settings file, so tests can look for "key=value" text as it was
    // written.
    QByteArray File(TSettingsFile file) const { return ReadBytes(Settings.FilePath(file)); }
};

// qFatal stops the whole run, because a wrong editor name would make every later check of that
// test meaningless.
template<typename T> T* Editor(TfrmOptions& form, const char* name)
{
    T* editor = form.findChild<T*>(QLatin1String(name));
    if (!editor)
        qFatal("no editor %s", name);
    return editor;
}

// Rows are picked by their item data, not their text. activated is emitted by hand because
// setCurrentIndex does not emit it, and a user's pick does. QVERIFY2 returns from this helper
// only, so the caller goes on after a failed lookup.
void Choose(QComboBox* combo, const QString& value)
{
    const int index = combo->findData(value);
    QVERIFY2(index >= 0, qPrintable(value));
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

} // namespace

class TstOptionsForm : public QObject
{
    Q_OBJECT
private slots:
    void RowsRoundTrip();
    void EarlyExits_data();
    void EarlyExits();
    void AccountsInterfaceShowsItsRows();
    void ExpandAll();
    void ScrollingChangesNoValue();
};

void TstOptionsForm::RowsRoundTrip()
{
    TFixture f;
    {
        auto form = f.Form();
        QCOMPARE(Editor<QLineEdit>(*form, "PayTo")->text(), f.Settings.ReadText(Setting::PayTo));
        QLineEdit* smtp = Editor<QLineEdit>(*form, "SMTPPassword");
        QCOMPARE(smtp->echoMode(), QLineEdit::Password);
        QCOMPARE(Editor<QLineEdit>(*form, "NewPassword")->echoMode(), QLineEdit::Password);
        QVERIFY(!form->findChild<QWidget*>("DBNameInTitleBar"));

        Editor<QCheckBox>(*form, "HideOHS")->setChecked(true);
        Editor<QSpinBox>(*form, "RecentClientCount")->setValue(7);
        Editor<QLineEdit>(*form, "PayTo")->setText("Cheques to the clinic");
        Editor<QTimeEdit>(*form, "DayEnds")->setTime(QTime(18, 0));
        Choose(Editor<QComboBox>(*form, "SpeechDB"), "HL");
        Editor<QLineEdit>(*form, "FemaleWaveV")->setText("5.75");
        Editor<QSpinBox>(*form, "IdleTime")->setValue(90);
        Editor<QComboBox>(*form, "Server")->setEditText("clinic-server");
        smtp->setText("m@il-Pa55");
        // A full save by SYSDBA reports Saved and shows no message. Afterwards the SMTP password
        // editor is empty, so the secret does not stay on screen.
        QCOMPARE(form->SaveOptions().value(), TOptionsModel::TSaveResult::Saved);
        QCOMPARE(f.Messages.Texts(), QStringList());
        QCOMPARE(smtp->text(), QString());
    }
    const QByteArray practice = f.File(TSettingsFile::Practice);
    QVERIFY(practice.contains("HideOHS=1"));
    QVERIFY(practice.contains("RecentClientCount=7"));
    QVERIFY(practice.contains("PayTo=Cheques to the clinic"));
    QVERIFY(practice.contains("DayEnds=18:00"));
    QVERIFY(practice.contains("SpeechDB=HL"));
    // The FemaleWaveV editor is stored under the key fV.
    QVERIFY(practice.contains("fV=5.75"));
    const QByteArray connection = f.File(TSettingsFile::Connection);
    // The spin box counts seconds and the file holds thousandths: 90 is written as IdleTime=90000.
    QVERIFY(connection.contains("IdleTime=90000"));
    QVERIFY(connection.contains("ServerName=clinic-server"));
    // The practice settings are also kept as an image in the INI row whose PROGRAM_NAME is
    // QUENVAR5.
    const QString image =
        Scalar(f.Database.Db(), "SELECT INI_FILE FROM INI WHERE PROGRAM_NAME = 'QUENVAR5'").toString();
    QVERIFY(image.contains("PayTo=Cheques to the clinic"));
    // The SMTP password can be read back only through the secret store; it is in neither the
    // practice file nor the database image.
    QCOMPARE(TSmtpPassword(f.Settings, f.Secrets).Read(), QStringLiteral("m@il-Pa55"));
    QVERIFY(!practice.contains("m@il-Pa55") && !image.contains("m@il-Pa55"));

    // Opened again, the grid shows what was saved, and no secret.
    auto form = f.Form();
    QVERIFY(Editor<QCheckBox>(*form, "HideOHS")->isChecked());
    QCOMPARE(Editor<QSpinBox>(*form, "RecentClientCount")->value(), 7);
    QCOMPARE(Editor<QLineEdit>(*form, "PayTo")->text(), QStringLiteral("Cheques to the clinic"));
    QCOMPARE(Editor<QTimeEdit>(*form, "DayEnds")->time(), QTime(18, 0));
    QCOMPARE(Editor<QComboBox>(*form, "SpeechDB")->currentData().toString(), QStringLiteral("HL"));
    QCOMPARE(Editor<QLineEdit>(*form, "FemaleWaveV")->text(), QStringLiteral("5.75"));
    QCOMPARE(Editor<QSpinBox>(*form, "IdleTime")->value(), 90);
    QCOMPARE(Editor<QComboBox>(*form, "Server")->currentText(), QStringLiteral("clinic-server"));
    QCOMPARE(Editor<QLineEdit>(*form, "SMTPPassword")->text(), QString());
}

// Four ways a save stops or is limited. Only the confirmation mismatch still writes the practice
// file.
void TstOptionsForm::EarlyExits_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("practiceSaved");
    const QString idle = "Idle Time must be either 0 or at least 60 seconds and no more than 3600 seconds";
    QTest::newRow("idle time refused in the grid") << "SYSDBA"
                                                   << "idle" << QStringList{idle} << false;
    QTest::newRow("not an administrator") << "CLERK"
                                          << "" << QStringList() << false;
    QTest::newRow("day ends too early") << "SYSDBA"
                                        << "day"
                                        << QStringList{"The \"Day Ends\" time in the Calendar settings must "
                                                       "be\rat least 1 hour later than the "
                                                       "\"Day Begins\" time!"}
                                        << false;
    QTest::newRow("confirmation differs")
        << "SYSDBA"
        << "password" << QStringList{"Password Confirmation does not match Password!!"} << true;
}

void TstOptionsForm::EarlyExits()
{
    QFETCH(QString, login);
    QFETCH(QString, step);
    QFETCH(QStringList, messages);
    QFETCH(bool, practiceSaved);
    TFixture f(login);
    // The connection file's bytes before the form opens, to show later that a stopped save left it
    // untouched.
    const QByteArray connection = f.File(TSettingsFile::Connection);
    auto form = f.Form();
    Editor<QLineEdit>(*form, "PayTo")->setText("Cheques to the clinic");
    Editor<QCheckBox>(*form, "ShowLinesInCards")->setChecked(true);
    // 30 seconds is below the 60-second minimum, so the grid refuses it.
    if (step == "idle")
        Editor<QSpinBox>(*form, "IdleTime")->setValue(30);
    if (step == "day")
        Editor<QTimeEdit>(*form, "DayEnds")->setTime(QTime(9, 0));
    if (step == "password") {
        Editor<QLineEdit>(*form, "NewPassword")->setText("s3cret");
        Editor<QLineEdit>(*form, "ConfirmPassword")->setText("s3cre7");
    }
    const auto result = form->SaveOptions();
    QCOMPARE(f.Messages.Texts(), messages);
    // Only the value refused in the grid makes SaveOptions return no result; a non-administrator,
    // a short day and a mismatched password still return one.
    QCOMPARE(result.has_value(), step != "idle");
    QCOMPARE(f.File(TSettingsFile::Practice).contains("PayTo=Cheques to the clinic"), practiceSaved);
    // The profile's ShowLinesInCards is written in every case but the refused idle time, including
    // for CLERK and the too-early day end.
    QCOMPARE(f.File(TSettingsFile::Profile).contains("ShowLinesInCards=1"), step != "idle");
    QVERIFY(!f.File(TSettingsFile::Practice).contains("s3cre"));
    if (step == "idle")
        QCOMPARE(Editor<QSpinBox>(*form, "IdleTime")->value(), 0);
    if (step == "password") {
        QCOMPARE(Editor<QLineEdit>(*form, "NewPassword")->text(), QString());
        // A mismatched confirmation writes no SerialNo.
        QVERIFY(!f.Settings.IsPresent(Setting::SerialNo));
    }
    if (!practiceSaved)
        QCOMPARE(f.File(TSettingsFile::Connection), connection);
}

void TstOptionsForm::AccountsInterfaceShowsItsRows()
{
    TFixture f;
    auto form = f.Form();
    const QStringList rows{"QBXMLVersion",  "QBConnectionString", "MYOBDataSource", "LaunchProgram",
                           "ObjectIDParam", "WorkAreaParam",      "AutoExport"};
    // The accounts rows shown now, kept in the order of rows so the comparisons below are exact.
    auto shown = [&] {
        QStringList visible;
        for (const QString& row : rows)
            if (form->IsRowShown(row))
                visible << row;
        return visible;
    };
    // With no interface chosen, none of the accounts rows is shown.
    QCOMPARE(shown(), QStringList());
    QComboBox* accounts = Editor<QComboBox>(*form, "AccountsInterface");
    Choose(accounts, "MYOB");
    QCOMPARE(shown(), QStringList{"MYOBDataSource"});
    Choose(accounts, "Launch");
    QCOMPARE(shown(), (QStringList{"LaunchProgram", "ObjectIDParam", "WorkAreaParam", "AutoExport"}));
    Choose(accounts, "QuickBooks");
    QCOMPARE(shown(), (QStringList{"QBXMLVersion", "QBConnectionString"}));
    // The practice database keeps reasons for cancelling: the row that records them is offered.
    QVERIFY(form->IsRowShown("WhyCancelled"));
}

void TstOptionsForm::ExpandAll()
{
    TFixture f;
    auto form = f.Form();
    QTreeWidget* grid = form->Grid();
    auto expandedCategories = [grid] {
        int expanded = 0;
        for (int i = 0; i < grid->topLevelItemCount(); ++i)
            expanded += grid->topLevelItem(i)->isExpanded() ? 1 : 0;
        return expanded;
    };
    // The form starts collapsed, with just one category open.
    QVERIFY(!form->Expanded());
    QCOMPARE(expandedCategories(), 1);
    QVERIFY(form->CanPerform(TOperation::ExpandAll, "dxbExpand"));
    form->Perform(TOperation::ExpandAll, "dxbExpand");
    QVERIFY(form->Expanded());
    QCOMPARE(expandedCategories(), grid->topLevelItemCount());
    // A second Expand All collapses again, back to the single open category.
    form->Perform(TOperation::ExpandAll, "dxbExpand");
    QCOMPARE(expandedCategories(), 1);
}

void TstOptionsForm::ScrollingChangesNoValue()
{
    TFixture f;
    auto form = f.Form();
    QSpinBox* spin = Editor<QSpinBox>(*form, "RecentClientCount");
    QComboBox* combo = Editor<QComboBox>(*form, "SpeechDB");
    const int count = spin->value();
    const QString units = combo->currentText();
    for (QWidget* editor : {static_cast<QWidget*>(spin), static_cast<QWidget*>(combo)}) {
        // One notch down (angle delta -120) at the centre of each editor, sent straight to the
        // widget as the wheel would.
        const QPointF at(editor->width() / 2.0, editor->height() / 2.0);
        QWheelEvent wheel(at, editor->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(editor, &wheel);
    }
    QCOMPARE(spin->value(), count);
    QCOMPARE(combo->currentText(), units);
}

QTEST_MAIN(TstOptionsForm)
#include "tst_OptionsForm.moc"
