/*
 * Builds a demo practice of 20 clients once, writes a Firebird.ini that points at it, and starts
 * the program through TProgramStart before either test runs. Each test calls MakeWindow to get a
 * main window built from the started program's data, connection, settings and folders. It drives
 * the window through named QActions and work-area calls. The program's questions are answered by a
 * scripted messenger, whose presses are queued before the step that asks. m_window owns the window
 * and is reset before Finish, and each test ends by checking that no queued answer was left
 * unused.
 */
#include "app/MainForm.h"
#include "app/TDemoPractice.h"
#include "app/TProgramStart.h"
#include "core/messages/TScriptedMessenger.h"
#include "core/settings/TSettings.h"
#include "forms/EmployeeLettersForm.h"
#include "forms/ExplorerForm.h"
#include "forms/TemplatesForm.h"
#include "tests/support/TTestDatabase.h"
#include "widgets/TDataGrid.h"
#include "widgets/TRichTextEdit.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>

// The letter lists and the template explorer as the program opens and closes them, on the demo practice.
class TstLetterWorkAreas : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void NavigationOpensTheLetterLists();
    void ExplorerKeepsAChangedTemplateUntilTheUserLetsItGo();

private:
    TfrmMain* MakeWindow();

    std::unique_ptr<TTestDatabase> m_database;
    QString m_folder;
    std::unique_ptr<TScriptedMessenger> m_messages;
    std::unique_ptr<TMessengerScope> m_scope;
    std::unique_ptr<TSettings> m_settings;
    std::unique_ptr<TProgramStart> m_start;
    std::unique_ptr<TfrmMain> m_window;
};

// Builds the practice through the test database's own connection, then closes it. The program
// later opens the database through the path written into Firebird.ini.
void TstLetterWorkAreas::initTestCase()
{
    m_database = std::make_unique<TTestDatabase>();
    TDemoPractice::TOptions options;
    options.Clients = 20;
    // A fixed seed makes the built practice the same on every run, so the template and letter row
    // counts below stay constant.
    options.Seed = 3;
    TDemoPractice(m_database->Db(), options).Build();
    m_database->Db().Close();
    m_folder = m_database->TempDir() + "/settings";
    QDir().mkpath(m_folder);
    QFile ini(m_folder + "/Firebird.ini");
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(("[Connection]\nDatabase=" + m_database->Path() + "\n").toUtf8());
    ini.close();
    m_messages = std::make_unique<TScriptedMessenger>();
    // The scope is made before Run, so any question asked during start already goes to the
    // scripted messenger.
    m_scope = std::make_unique<TMessengerScope>(*m_messages);
    TSettingsFolders folders;
    // One folder serves as program, settings and user-data folder, so the Firebird.ini written
    // above is the one these settings find.
    folders.ProgramFolder = folders.SettingsFolder = folders.UserDataFolder = m_folder;
    m_settings = std::make_unique<TSettings>(folders);
    TStartHooks hooks;
    m_start = std::make_unique<TProgramStart>(*m_settings, hooks);
    QVERIFY(m_start->Run());
}

// The window goes first, since its context holds pointers into the data and connection that Finish
// ends.
void TstLetterWorkAreas::cleanupTestCase()
{
    m_window.reset();
    m_start->Finish();
}

// Replaces any earlier window held in m_window. The pending-claims reminder always gets a default
// answer, so a reminder raised while the window starts never waits for a reply.
TfrmMain* TstLetterWorkAreas::MakeWindow()
{
    TMainContext context;
    context.Data = &m_start->Data();
    context.Db = &m_start->Connection();
    context.Settings = m_settings.get();
    context.Login = m_start->Login();
    context.Administrator = m_start->IsAdministrator();
    context.SettingsFolder = m_folder;
    context.ProfileFolder = m_start->Folders().Profile;
    context.ReportFolder = m_start->Folders().Report;
    context.DatabasePath = m_database->Path();
    context.ClientRules = m_start->ClientRules();
    m_window = std::make_unique<TfrmMain>(context);
    m_window->AskPendingBatch = [](const QString&) { return TfrmMain::TPendingAnswer{}; };
    m_window->show();
    m_window->FirstShow();
    return m_window.get();
}

void TstLetterWorkAreas::NavigationOpensTheLetterLists()
{
    TfrmMain* window = MakeWindow();
    // The navigation items of the Lists group, as the user clicks them.
    window->findChild<QAction*>(QStringLiteral("dxiTemplates"))->trigger();
    auto* templates = qobject_cast<TfrmTemplates*>(window->CurrentWorkArea());
    QVERIFY(templates);
    QCOMPARE(templates->Grid()->Model()->rowCount(), 4);
    QVERIFY(templates->Letter()->toPlainText().contains(QLatin1String("appointment")));
    QVERIFY(window->findChild<QAction*>(QStringLiteral("dxbSpelling"))->isVisible());
    QVERIFY(window->findChild<QAction*>(QStringLiteral("dxBarDBNavPost"))->isVisible());

    window->findChild<QAction*>(QStringLiteral("dxiEmployeeLetters"))->trigger();
    auto* letters = qobject_cast<TfrmEmployeeLetters*>(window->CurrentWorkArea());
    QVERIFY(letters);
    QCOMPARE(letters->Grid()->Model()->rowCount(), 5);
    QVERIFY(letters->Letter()->isReadOnly());

    // Answers the exit question that close asks. PendingAnswers then proves that answer was used.
    m_messages->Press(QStringLiteral("&Yes"));
    QVERIFY(window->close());
    m_window.reset();
    QCOMPARE(m_messages->PendingAnswers(), 0);
}

// Writes a one-line RTF template into the report folder, opens it for editing in the explorer and
// types into its preview. It then ends the work area and the program with Cancel, and finally with
// OK, and checks that the typed text never reached the file on disk.
void TstLetterWorkAreas::ExplorerKeepsAChangedTemplateUntilTheUserLetsItGo()
{
    const QString letter = QDir(m_start->Folders().Report).filePath(QStringLiteral("Aids Ready.rtf"));
    QDir().mkpath(m_start->Folders().Report);
    {
        QFile file(letter);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\\rtf1\\ansi Your aids are ready.\\par}");
    }
    TfrmMain* window = MakeWindow();
    window->OpenWorkArea(QStringLiteral("frmExplorer"));
    auto* explorer = qobject_cast<TfrmExplorer*>(window->CurrentWorkArea());
    QVERIFY(explorer);
    // Select must find the file just written, and ModifyReport puts it into editing, which the
    // later IsEditingTemplate checks depend on.
    QVERIFY(explorer->Select(letter));
    QVERIFY(explorer->ModifyReport());
    explorer->findChild<TRichTextEdit*>(QStringLiteral("rePreview"))
        ->insertPlainText(QStringLiteral("Hello. "));

    // Closing the work area: Cancel keeps it open with the change.
    m_messages->Press(QStringLiteral("&Cancel"));
    window->findChild<QAction*>(QStringLiteral("dxbCloseWindow"))->trigger();
    QVERIFY(m_messages->Texts().contains(QStringLiteral("Discard changes?")));
    QVERIFY(window->OpenWorkAreas().contains(QStringLiteral("frmExplorer")));
    QVERIFY(explorer->IsEditingTemplate());

    // Ending the program: the same question; Cancel keeps the program running.
    m_messages->Clear();
    // Two answers are queued for two questions in order: Yes to the exit question, then Cancel to
    // the discard question, which refuses the close.
    m_messages->Press(QStringLiteral("&Yes"));
    m_messages->Press(QStringLiteral("&Cancel"));
    QVERIFY(!window->close());
    QCOMPARE(m_messages->Texts(),
             (QStringList{QStringLiteral("Exit Quenvar 5.0 now?"), QStringLiteral("Discard changes?")}));
    QVERIFY(explorer->IsEditingTemplate());

    // OK lets the change go and the program ends; the file is as it was.
    m_messages->Press(QStringLiteral("&Yes"));
    // This time OK answers the discard question, so close succeeds after the exit question's Yes.
    m_messages->Press(QStringLiteral("&OK"));
    QVERIFY(window->close());
    m_window.reset();
    QFile file(letter);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains("Hello."));
    QCOMPARE(m_messages->PendingAnswers(), 0);
}

QTEST_MAIN(TstLetterWorkAreas)
#include "tst_LetterWorkAreas.moc"
