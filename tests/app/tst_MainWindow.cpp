/*
 * Tests the main window against one demo practice of 120 clients, altered so that two clients
 * share a name, two claims are pending today and one company has no clients. initTestCase builds
 * the database, writes Firebird.ini, installs the scripted messenger and starts the program once.
 * Each test makes a fresh window over that same running program, and cleanup closes it with Yes to
 * the exit question, so what a window keeps at exit reaches the next test. TfrmProbe stands in for
 * work areas the tests register. Reminder answers come from m_pendingAnswers through
 * AskPendingBatch, and each reminder text is kept in m_pendingTexts.
 */
#include "app/ClientSelectGrid.h"
#include "app/MainForm.h"
#include "app/TDemoPractice.h"
#include "app/TProgramStart.h"
#include "clients/ui/AddAddressForm.h"
#include "clients/ui/SearchForm.h"
#include "forms/CustomBrowseForm.h"
#include "forms/DataForm.h"
#include "core/data/TDataset.h"
#include "core/db/TConnection.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/dm/ScalarQuery.h"
#include "core/dm/TdmData.h"
#include "core/messages/TScriptedMessenger.h"
#include "core/options/TOptionsModel.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/TProfile.h"
#include "core/settings/TSettings.h"
#include "core/shell/Appearance.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TTestDatabase.h"
#include "widgets/TDataGrid.h"
#include "widgets/TRecordCard.h"
#include "widgets/TRichTextEdit.h"
#include "widgets/TSpellChecker.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>

namespace {

// A work area that records what the main window asked of it.
class TfrmProbe : public TfrmCVBasicForm
{
public:
    // The command groups come from TCommandGroups for className, so the main window shows the
    // commands of the work area of that class name. navigator is the dataset returned to the
    // navigator commands and may be null.
    TfrmProbe(const QString& className, TDataset* navigator, QWidget* parent)
        : TfrmCVBasicForm(parent), m_navigator(navigator)
    {
        SetCommandGroups(TCommandGroups::SetFor(className));
    }
    TDataset* NavigatorDataset() const override { return m_navigator; }
    void FormShow() override
    {
        // Counts each show before the base handling runs, so a test can tell whether reopening a
        // work area showed it again.
        ++Shows;
        TfrmCVBasicForm::FormShow();
    }
    // Only operations placed in Supported are reported as available; an operation in the groups
    // but not in the set is what makes a command show as disabled.
    bool CanPerform(TOperation op, const QString&) const override { return Supported.contains(int(op)); }
    // Keeps only the command's name, in the order performed; op is not recorded.
    void Perform(TOperation op, const QString& command) override { Performed << command; }
    // Keeps the last parameters the window pushed, which the period test reads back.
    void ApplyPeriod(const QVariantMap& parameters) override { Period = parameters; }

    int Shows = 0;
    QSet<int> Supported;
    QStringList Performed;
    QVariantMap Period;

private:
    TDataset* m_navigator;
};

// Runs one statement in its own transaction and commits it. Each entry of params is bound by its
// key name.
void Exec(TConnection& db, const QString& sql, const QVariantMap& params = {})
{
    TTransaction tr(db);
    TStatement st(tr, sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        st.SetParam(it.key(), it.value());
    st.Execute();
    tr.Commit();
}

// Reads the one value the query returns as a 64-bit integer. It is also used to read a client key,
// not only counts.
qint64 Count(TConnection& db, const QString& sql, const QVariantMap& params = {})
{
    return ScalarQuery(db, sql, params).toLongLong();
}

} // namespace

// One practice and one run of the program for the whole test: the window is made again where a test needs a
// fresh start, as the program is started again.
class TstMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void StartsOnTheBaseWorkAreaAndExitsThroughTheQuestion();
    void PendingReminderNeverAgainSurvivesARestart();
    void CommandsFollowTheCurrentWorkArea();
    void NavigationBarTreeAndUnbuiltWorkAreas();
    void WorkAreaListEvictsButKeepsTheCalendar();
    void FiltersRewriteTheClientList();
    void FilterThatEmptiesTheListNamesNoClient();
    void CountIsKeptNotReadAtEveryStep();
    void RecentClientsAreClientsNotNames();
    void TypeAheadFindsByNamePrefix();
    void PeriodIsCorrectedAndPushed();
    void ResetStatusTouchesOnlyTheChosenReminders();
    void ExitIsRefusedWhileEditing();
    void VersionOnTheCommandLine();
    void LookFollowsTheUserAcrossARestart();
    void StretchToolbarsKeepsCloseAndHelpLast();
    void SavedOptionsReachTheRunningWindow();
    void FontReachesEveryWorkAreaAndItsStrip();
    void SelectClientGridChoosesAndKeepsNoRow();
    void SpellingWorksOnTheFirstEditor();
    void MissingPdfFormIsNamed();
    void NewAddressButtonAddsToTheAddressBook();
    void QuickButtonsNameTheDefaults();
    void GroupCommandFollowsTheGrid();

private:
    TfrmMain* MakeWindow();
    QAction* Action(const QString& name);

    std::unique_ptr<TTestDatabase> m_database;
    QString m_folder;
    std::unique_ptr<TScriptedMessenger> m_messages;
    std::unique_ptr<TMessengerScope> m_scope;
    std::unique_ptr<TSettings> m_settings;
    std::unique_ptr<TProgramStart> m_start;
    std::unique_ptr<TfrmMain> m_window;
    // Answers handed out in order to the pending-claims reminder. When the list is empty the
    // reminder gets a default TPendingAnswer.
    QList<TfrmMain::TPendingAnswer> m_pendingAnswers;
    // Every reminder text the window asked, in order, across all windows made within one test.
    QStringList m_pendingTexts;
};

void TstMainWindow::initTestCase()
{
    m_database = std::make_unique<TTestDatabase>();
    TDemoPractice::TOptions options;
    options.Clients = 120;
    options.Seed = 5;
    TDemoPractice(m_database->Db(), options).Build();
    // The same name twice, for the recent-clients list.
    Exec(m_database->Db(), "UPDATE CLIENTS SET FAMILY_NAME = 'Smith', GIVEN_NAME = 'John' WHERE CLIENT_PK IN "
                           "(SELECT FIRST 2 CLIENT_PK FROM CLIENTS ORDER BY CLIENT_PK)");
    // Two claims waiting to be lodged today, for the reminder.
    Exec(m_database->Db(), "UPDATE CLAIMS SET PENDING = 'T', SERVICE_DATE = CURRENT_DATE WHERE CLAIM_PK IN "
                           "(SELECT FIRST 2 CLAIM_PK FROM CLAIMS ORDER BY CLAIM_PK)");
    // A company with no clients, so choosing it in the Company view empties the client list.
    Exec(m_database->Db(), "INSERT INTO COMPANIES (COMPANY_PK, COMPANY_NAME) VALUES (GEN_ID(COMPANIES_GEN, 1), "
                           "'Nobody Works Here Pty Ltd')");
    // Closed so that the program opens the database through Firebird.ini, as in the other start-up
    // steps.
    m_database->Db().Close();

    m_folder = m_database->TempDir() + "/settings";
    QDir().mkpath(m_folder);
    QFile ini(m_folder + "/Firebird.ini");
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(("[Connection]\nDatabase=" + m_database->Path() + "\n").toUtf8());
    ini.close();

    m_messages = std::make_unique<TScriptedMessenger>();
    m_scope = std::make_unique<TMessengerScope>(*m_messages);
    TSettingsFolders folders;
    folders.ProgramFolder = folders.SettingsFolder = folders.UserDataFolder = m_folder;
    m_settings = std::make_unique<TSettings>(folders);
    TStartHooks hooks;
    m_start = std::make_unique<TProgramStart>(*m_settings, hooks);
    QVERIFY(m_start->Run());
    // The recent-clients list is switched on once, after the program has started, for every test.
    m_settings->WriteBool(Setting::MRUClientList, true);
}

void TstMainWindow::cleanupTestCase()
{
    m_window.reset();
    m_start->Finish();
}

// Each test starts with no recorded messages and no scripted reminder answers or texts.
void TstMainWindow::init()
{
    m_messages->Clear();
    m_pendingAnswers.clear();
    m_pendingTexts.clear();
}

// Runs after every test function, also a failed one. The QCOMPARE fails the test if a scripted
// answer was queued but never asked for.
void TstMainWindow::cleanup()
{
    if (m_window) {
        // Ends as the user ends it, so that the next test starts as a restart would.
        m_messages->Press("&Yes");
        m_window->close();
        m_window.reset();
    }
    QCOMPARE(m_messages->PendingAnswers(), 0);
}

TfrmMain* TstMainWindow::MakeWindow()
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
    // Records each reminder text and hands out the next scripted answer, or a default one when
    // none is left.
    m_window->AskPendingBatch = [this](const QString& text) {
        m_pendingTexts << text;
        return m_pendingAnswers.isEmpty() ? TfrmMain::TPendingAnswer{} : m_pendingAnswers.takeFirst();
    };
    m_window->show();
    m_window->FirstShow();
    return m_window.get();
}

// Stops the whole run with qFatal when no action has that name, rather than returning null to a
// caller that would dereference it.
QAction* TstMainWindow::Action(const QString& name)
{
    QAction* action = m_window->findChild<QAction*>(name);
    if (!action)
        qFatal("No action %s", qPrintable(name));
    return action;
}

void TstMainWindow::StartsOnTheBaseWorkAreaAndExitsThroughTheQuestion()
{
    // Queued before MakeWindow, because the reminder is asked while the window is being made.
    m_pendingAnswers << TfrmMain::TPendingAnswer{false, false};
    TfrmMain* window = MakeWindow();
    QCOMPARE(window->CurrentForm(), QString("frmSearch"));
    QCOMPARE(window->OpenWorkAreas(), QStringList{"frmSearch"});
    QVERIFY(qobject_cast<TfrmSearch*>(window->CurrentWorkArea()));
    // With no filter the counter shows the plain count of all clients, with no star.
    const qint64 clients = Count(m_start->Connection(), "SELECT COUNT(*) FROM CLIENTS");
    QCOMPARE(window->findChild<QLabel*>("dxbCounter")->text(), QString("%1 Clients").arg(clients));
    QVERIFY(window->findChild<QLabel*>("dxbCurrentClient")->text().startsWith("Selected Client:  "));
    QVERIFY(window->windowTitle().startsWith("Quenvar 5."));
    QVERIFY(window->windowTitle().endsWith("]"));

    // "No" keeps the program open; "Yes" ends it and keeps the user's files.
    m_messages->Press("&No");
    QVERIFY(!window->close());
    QVERIFY(window->isVisible());
    Action("sbNextClient")->trigger();
    m_messages->Press("&Yes");
    QVERIFY(window->close());
    QVERIFY(m_messages->Texts().contains("Exit Quenvar 5.0 now?"));
    m_window.reset();
    // value(0) gives an empty string when the profile folder holds no .mru file, which the check
    // then reports.
    const QString mru = QDir(m_start->Folders().Profile).entryList({"*.mru"}).value(0);
    QVERIFY2(!mru.isEmpty(), "the recent clients are saved at exit");
}

// The reminder is answered with {false, true} on the first window. The second window, after a
// restart, adds no text. After Default Preferences and a profile reset, a third window asks again,
// so two texts are recorded.
void TstMainWindow::PendingReminderNeverAgainSurvivesARestart()
{
    const QVariant pending = ScalarQuery(m_start->Connection(),
                                         "SELECT COUNT(*) FROM CLAIMS WHERE PENDING = 'T' AND SERVICE_DATE <= CURRENT_DATE");
    // Skips rather than fails when the adjusted claims are not pending today.
    if (pending.toInt() == 0)
        QSKIP("The demo practice has no pending claims");
    m_pendingAnswers << TfrmMain::TPendingAnswer{false, true};
    MakeWindow();
    QCOMPARE(m_pendingTexts.size(), 1);
    QVERIFY(m_pendingTexts.first().startsWith("There are Pending items worth $"));
    QVERIFY(m_pendingTexts.first().endsWith("which could be lodged today...\r\rPrepare e-Claim batch now?"));
    QCOMPARE(m_window->PendingReminderTag(), -1);
    m_messages->Press("&Yes");
    m_window->close();
    m_window.reset();

    MakeWindow();
    QCOMPARE(m_pendingTexts.size(), 1);
    QCOMPARE(m_window->CurrentForm(), QString("frmSearch"));
    // Default Preferences undoes it: the profile is not saved and its files go.
    m_messages->Press("&Yes");
    m_messages->Press("&OK");
    m_window->ResetPreferences();
    QVERIFY(m_window->PreferencesReset());
    m_window.reset();
    // The profile is reset on disk and its settings reloaded. The recent-clients switch is then
    // written again so the tests after this one still have it.
    TProfile(m_start->Folders().Profile, m_settings->Folders().UserName).ResetUserProfile();
    m_settings->Reload(TSettingsFile::Profile);
    m_settings->WriteBool(Setting::MRUClientList, true);
    m_pendingAnswers << TfrmMain::TPendingAnswer{false, false};
    MakeWindow();
    QCOMPARE(m_pendingTexts.size(), 2);
}

void TstMainWindow::CommandsFollowTheCurrentWorkArea()
{
    TfrmMain* window = MakeWindow();
    TfrmProbe* claims = nullptr;
    // The factory fills claims when the work area is built, which is checked right after
    // OpenWorkArea. It uses the real Claims dataset, so the navigator commands have records to act
    // on.
    window->RegisterWorkArea("frmClaims", [&claims, this](QWidget* parent) {
        claims = new TfrmProbe("TfrmClaims", &m_start->Data().Claims, parent);
        // Only the claim operation is supported, so other claim commands in the groups show
        // disabled.
        claims->Supported = {int(TOperation::ClaimOperation)};
        return claims;
    });
    // The client search shows the navigator over its result and the search commands.
    QVERIFY(Action("dxBarDBNavFirst")->isVisible());
    QVERIFY(Action("dxbRunSearch")->isVisible());
    QVERIFY(Action("dxbRunSearch")->isEnabled());
    QVERIFY(!Action("dxbGoToClient")->isEnabled());
    QVERIFY(!Action("dxBarDBNavPost")->isVisible());
    QVERIFY(!Action("dxbSendToPending")->isVisible());

    window->OpenWorkArea("frmClaims");
    QVERIFY(claims);
    QVERIFY(Action("dxbSendToPending")->isVisible());
    QVERIFY(Action("dxbSendToPending")->isEnabled());
    QVERIFY(Action("dxBarDBNavPost")->isVisible());
    // In the groups, but an operation the work area does not have: shown, disabled, and saying so.
    QVERIFY(Action("dxbPrintClaimItems")->isVisible());
    QVERIFY(!Action("dxbPrintClaimItems")->isEnabled());
    QCOMPARE(Action("dxbPrintClaimItems")->toolTip(), QString("Not available yet"));
    Action("dxbSendToPending")->trigger();
    QCOMPARE(claims->Performed, QStringList{"dxbSendToPending"});
    // Post finishes an edit; without one it does nothing at all.
    window->Execute("dxBarDBNavPost");
    QCOMPARE(m_messages->Texts(), QStringList());

    window->OpenWorkArea("frmSearch");
    QVERIFY(!Action("dxbSendToPending")->isVisible());
    // Going away and back shows the same object again, counted as exactly one more show.
    const int shows = claims->Shows;
    window->OpenWorkArea("frmClaims");
    QVERIFY(window->WorkArea("frmClaims") == claims);
    QCOMPARE(claims->Shows, shows + 1);
    // Opening the current work area again does nothing, not even its show.
    window->OpenWorkArea("frmClaims");
    QCOMPARE(claims->Shows, shows + 1);
    // Every command exists once, found by its name.
    for (const QString& name : TCommandGroups::AllCommands())
        QCOMPARE(window->findChildren<QAction*>(name).size(), 1);
}

void TstMainWindow::NavigationBarTreeAndUnbuiltWorkAreas()
{
    TfrmMain* window = MakeWindow();
    QAction* search = Action("dxiSearch");
    QVERIFY(search->isEnabled());
    QAction* practice = Action("dxiPracticeProviders");
    QCOMPARE(practice->iconText(), QString("Practice & Providers"));
    // The action's iconText has one ampersand. The tool button doubles it, so the button shows a
    // literal & instead of taking it as a mnemonic.
    QCOMPARE(window->findChild<QToolButton*>("dxiPracticeProvidersButton")->text(), QString("Practice && Providers"));
    QVERIFY(practice->isEnabled());
    QAction* survey = Action("dxiSurvey");
    QVERIFY(!survey->isEnabled());
    QCOMPARE(survey->toolTip(), QString("Not available yet"));
    // A local database: no user manager, no restore, no synchronising.
    QVERIFY(!Action("dxiUsers")->isVisible());
    QVERIFY(!Action("dxiBriefcase")->isVisible());

    auto* tree = window->findChild<QTreeWidget*>("tvNav");
    QVERIFY(tree);
    QTreeWidgetItem* client = tree->topLevelItem(0);
    QCOMPARE(client->text(0), QString("Client"));
    QVERIFY(client->isExpanded());
    // Searches the Client node's children by text, so the check does not depend on where Tests
    // sits among them.
    QTreeWidgetItem* tests = nullptr;
    for (int i = 0; i < client->childCount(); ++i)
        if (client->child(i)->text(0) == "Tests")
            tests = client->child(i);
    QVERIFY(tests);
    QStringList testChildren;
    for (int i = 0; i < tests->childCount(); ++i)
        testChildren << tests->child(i)->text(0);
    QCOMPARE(testChildren, (QStringList{"Audiometry", "Speech", "Impedance", "ABR", "ECoG"}));
    QVERIFY(tree->topLevelItem(1)->childCount() == 0); // the calendar node has no children

    window->SetTreeView(true);
    QVERIFY(tree->isVisible());
    QVERIFY(!window->findChild<QWidget*>("dxNavBar")->isVisible());
    // A child chosen in the tree opens as its item would; an unbuilt one is refused without a stub.
    window->RegisterWorkArea("frmNotes", [this](QWidget* parent) { return new TfrmProbe("TfrmNotes", nullptr, parent); });
    QTreeWidgetItem* notes = client->child(2);
    QCOMPARE(notes->text(0), QString("Notes"));
    // Enabled by hand so that ChooseTreeNode acts on the node whatever state the tree gave it.
    notes->setDisabled(false);
    window->ChooseTreeNode(notes);
    QCOMPARE(window->CurrentForm(), QString("frmNotes"));
    // Back to the navigation bar for the tests after this one.
    window->SetTreeView(false);
}

void TstMainWindow::WorkAreaListEvictsButKeepsTheCalendar()
{
    // Written before the window is made and removed right after. The window keeps the limit of two
    // it read when built, and no other test inherits it.
    m_settings->WriteInteger(Setting::MaxWorkAreas, 2);
    TfrmMain* window = MakeWindow();
    m_settings->Remove(Setting::MaxWorkAreas);
    // Each probe gets the class name "T" plus the form name, so it takes that work area's command
    // groups.
    for (const char* name : {"frmCalendar", "frmClaims", "frmNotes"}) {
        const QString className = "T" + QString(name);
        window->RegisterWorkArea(name, [className](QWidget* parent) { return new TfrmProbe(className, nullptr, parent); });
    }
    // Closing the last work area brings the base work area back: the centre is never empty.
    window->CloseWorkArea(window->WorkArea("frmSearch"), true);
    QCOMPARE(window->OpenWorkAreas(), QStringList{"frmSearch"});
    QVERIFY(window->WorkArea("frmSearch"));

    window->OpenWorkArea("frmCalendar");
    window->OpenWorkArea("frmClaims");
    // With a limit of two, opening the calendar and then claims pushes the search out. The list is
    // in opening order, oldest first.
    QCOMPARE(window->OpenWorkAreas(), (QStringList{"frmCalendar", "frmClaims"}));
    QVERIFY(!window->WorkArea("frmSearch"));
    // The calendar, now the oldest, stays; the second oldest goes.
    window->OpenWorkArea("frmNotes");
    QCOMPARE(window->OpenWorkAreas(), (QStringList{"frmCalendar", "frmNotes"}));
    QCOMPARE(window->CurrentForm(), QString("frmNotes"));
    auto* list = window->findChild<QListWidget*>("lbForms");
    // The open-work-area list shows captions, e.g. "Calendar" for frmCalendar, in the same order
    // as OpenWorkAreas.
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->item(0)->text(), QString("Calendar"));
    // Left click brings one to the front, right click closes it.
    window->ClickOpenWorkArea(0, Qt::LeftButton);
    QCOMPARE(window->CurrentForm(), QString("frmCalendar"));
    window->ClickOpenWorkArea(0, Qt::RightButton);
    QCOMPARE(window->OpenWorkAreas(), QStringList{"frmNotes"});
    QCOMPARE(window->CurrentForm(), QString("frmNotes"));

    // An unknown base work area falls back to the client search.
    window->SetBaseWorkArea("frmFoo");
    QCOMPARE(window->BaseWorkArea(), QString("frmSearch"));
    window->CloseWorkArea(window->WorkArea("frmNotes"), false);
    QCOMPARE(window->OpenWorkAreas(), QStringList{"frmSearch"});
    // Without a form name nothing opens, and the user is told.
    window->OpenWorkArea("");
    QVERIFY(m_messages->Texts().contains("Missing Form name!"));
    QCOMPARE(window->CurrentForm(), QString("frmSearch"));
}

void TstMainWindow::FiltersRewriteTheClientList()
{
    TfrmMain* window = MakeWindow();
    TConnection& db = m_start->Connection();
    auto* view = window->findChild<QComboBox*>("dxbView");
    auto* status = window->findChild<QComboBox*>("dxbStatus");
    auto* counter = window->findChild<QLabel*>("dxbCounter");
    // The OHS view with Active status narrows the list. The counter then carries a star, and its
    // number must equal a direct COUNT under the same two conditions.
    view->setCurrentText("OHS");
    status->setCurrentText("Active");
    const qint64 ohs =
        Count(db, "SELECT COUNT(*) FROM CLIENTS WHERE (OHS_NUMBER IS NOT NULL) AND (ACTIVE_CLIENT = 'T')");
    QVERIFY(ohs > 0);
    QCOMPARE(counter->text(), QString("%1 Clients*").arg(ohs));
    TDataset& clients = m_start->Data().Clients;
    QCOMPARE(clients.RecordCount(), ohs);
    QVERIFY(!clients.FieldValue("OHS_NUMBER").isNull());
    QVERIFY(window->findChild<QLabel*>("dxbCurrentClient")->text().contains("[OHS"));
    // The client list shows the View's row style.
    auto* grid = qobject_cast<TfrmSearch*>(window->CurrentWorkArea())->Grid()->View();
    // A filtered list shows the EvenRow colour. Once every filter is cleared below, the base
    // colour is the Edit style instead.
    QCOMPARE(grid->palette().color(QPalette::Base), ClientRowColour(TClientRowStyle::EvenRow));

    // A location narrows further by its key.
    auto* location = window->findChild<QComboBox*>("dxbLocation");
    QVERIFY(location->count() > 1);
    // Index 0 leaves the location open, so index 1 is the first real location. The expected count
    // compares the location text in upper case.
    location->setCurrentIndex(1);
    const qint64 atSite = Count(db,
                                "SELECT COUNT(*) FROM CLIENTS C JOIN SITES S ON S.SITE_PK = C.SITE_PK WHERE "
                                "(C.OHS_NUMBER IS NOT NULL) AND (C.ACTIVE_CLIENT = 'T') AND UPPER(S.LOCATION) = :L",
                                {{"L", location->currentText().toUpper()}});
    QCOMPARE(counter->text(), QString("%1 Clients*").arg(atSite));
    // Clearing location, status and view brings back the unstarred count of every client, with no
    // message shown.
    location->setCurrentIndex(0);
    status->setCurrentIndex(0);
    view->setCurrentIndex(0);
    QCOMPARE(counter->text(), QString("%1 Clients").arg(Count(db, "SELECT COUNT(*) FROM CLIENTS")));
    QCOMPARE(grid->palette().color(QPalette::Base), ClientRowColour(TClientRowStyle::Edit));
    QCOMPARE(m_messages->Texts(), QStringList());
}

void TstMainWindow::FilterThatEmptiesTheListNamesNoClient()
{
    TfrmMain* window = MakeWindow();
    auto* view = window->findChild<QComboBox*>("dxbView");
    auto* company = window->findChild<QComboBox*>("dxbCompany");
    view->setCurrentText("Company");
    // Choosing the Company view shows the company chooser's action on the toolbar.
    QVERIFY(window->findChild<QAction*>("dxbCompanyAction")->isVisible());
    // The company with no clients gives a count of 0 with a star, no current client, and an empty
    // dataset.
    company->setCurrentText("Nobody Works Here Pty Ltd");
    QCOMPARE(window->findChild<QLabel*>("dxbCounter")->text(), QString("0 Clients*"));
    QCOMPARE(window->findChild<QLabel*>("dxbCurrentClient")->text(), QString("Selected Client:  no client"));
    QVERIFY(m_start->Data().Clients.IsEmpty());
    // Leaving the industrial group gives the whole list back.
    view->setCurrentText("All Clients");
    QVERIFY(!m_start->Data().Clients.IsEmpty());
}

// Counting 200,000 clients takes a noticeable moment: a step from client to client reads no count, a row the
// list adds or deletes moves the count itself, and only a new selection is counted again.
void TstMainWindow::CountIsKeptNotReadAtEveryStep()
{
    TfrmMain* window = MakeWindow();
    TConnection& db = m_start->Connection();
    TDataset& clients = m_start->Data().Clients;
    auto* counter = window->findChild<QLabel*>("dxbCounter");
    const qint64 all = Count(db, "SELECT COUNT(*) FROM CLIENTS");
    // Counted is how many times the counter has counted. The navigation steps below must leave it
    // unchanged.
    const int counted = window->ClientCounter().Counted();
    for (const char* step :
         {"sbNextClient", "sbNextClient", "dxbLastClient", "sbPrevClient", "dxbFirstClient"})
        Action(step)->trigger();
    QCOMPARE(window->ClientCounter().Counted(), counted);
    QCOMPARE(counter->text(), QString("%1 Clients").arg(all));

    // An appended and posted row raises the shown count by one without a new count. The database
    // agrees it now has all + 1 rows.
    clients.Append();
    clients.FieldByName("FAMILY_NAME").SetValue("Countwell");
    clients.FieldByName("GIVEN_NAME").SetValue("Nina");
    clients.Post();
    QCOMPARE(counter->text(), QString("%1 Clients").arg(all + 1));
    QCOMPARE(Count(db, "SELECT COUNT(*) FROM CLIENTS"), all + 1);
    m_start->Data().SkipArchiveOnce();
    // The delete brings the shown count back to all, still without counting again.
    clients.Delete();
    QCOMPARE(counter->text(), QString("%1 Clients").arg(all));
    QCOMPARE(window->ClientCounter().Counted(), counted);

    auto* status = window->findChild<QComboBox*>("dxbStatus");
    // A new status filter is the one step that counts again, so Counted rises by one. The next
    // step to another client keeps it there.
    status->setCurrentText("Active");
    QCOMPARE(window->ClientCounter().Counted(), counted + 1);
    QCOMPARE(counter->text(),
             QString("%1 Clients*").arg(Count(db, "SELECT COUNT(*) FROM CLIENTS WHERE ACTIVE_CLIENT = 'T'")));
    Action("sbNextClient")->trigger();
    QCOMPARE(window->ClientCounter().Counted(), counted + 1);
    status->setCurrentIndex(0);
    QCOMPARE(counter->text(), QString("%1 Clients").arg(all));
}

void TstMainWindow::RecentClientsAreClientsNotNames()
{
    TfrmMain* window = MakeWindow();
    TDataset& clients = m_start->Data().Clients;
    // The two Smith, John clients lie next to each other in the list, as the Next below shows.
    // Each one is remembered by its key.
    QVERIFY(clients.Locate("LIST_NAME", "Smith, John"));
    const qint64 first = clients.FieldValue("CLIENT_PK").toLongLong();
    window->RememberClient();
    QVERIFY(clients.Next());
    QCOMPARE(clients.FieldValue("LIST_NAME").toString(), QString("Smith, John"));
    const qint64 second = clients.FieldValue("CLIENT_PK").toLongLong();
    window->RememberClient();
    // Newest first: the client remembered second is entry 0. Both entries carry the same list
    // name.
    const auto& entries = window->RecentClients().Entries();
    QVERIFY(entries.size() >= 2);
    QCOMPARE(entries.at(0).ClientPk, second);
    QCOMPARE(entries.at(1).ClientPk, first);
    QCOMPARE(entries.at(0).ListName, entries.at(1).ListName);

    // Each entry leads to its own client.
    window->ChooseRecentClient(1, Qt::LeftButton, {});
    QCOMPARE(clients.FieldValue("CLIENT_PK").toLongLong(), first);
    window->ChooseRecentClient(0, Qt::LeftButton, {});
    QCOMPARE(clients.FieldValue("CLIENT_PK").toLongLong(), second);

    // A client the view hides is reported and leaves the list.
    auto* view = window->findChild<QComboBox*>("dxbView");
    // Chooses a view that hides the first client: Private if it has an OHS number, OHS if it has
    // none.
    const bool firstIsOhs = !ScalarQuery(m_start->Connection(), "SELECT OHS_NUMBER FROM CLIENTS WHERE CLIENT_PK = :PK",
                                         {{"PK", first}})
                                 .isNull();
    view->setCurrentText(firstIsOhs ? "Private" : "OHS");
    const int before = window->RecentClients().Count();
    // Choosing the hidden client reports it and removes its entry, so the count drops by one and
    // IndexOf gives -1.
    window->ChooseRecentClient(window->RecentClients().IndexOf(first), Qt::LeftButton, {});
    QCOMPARE(m_messages->Texts().last(), QString("This client is not visible in the current View!"));
    QCOMPARE(window->RecentClients().Count(), before - 1);
    QCOMPARE(window->RecentClients().IndexOf(first), -1);
    view->setCurrentText("All Clients");

    // Right click removes one; Ctrl + right click clears.
    window->ChooseRecentClient(0, Qt::RightButton, {});
    QCOMPARE(window->RecentClients().Count(), before - 2);
    window->RememberClient();
    // Ctrl with a right click clears every entry, whatever the index, and the visible list empties
    // too.
    window->ChooseRecentClient(-1, Qt::RightButton, Qt::ControlModifier);
    QCOMPARE(window->RecentClients().Count(), 0);
    QCOMPARE(window->findChild<QListWidget*>("MRUClientList")->count(), 0);
}

void TstMainWindow::TypeAheadFindsByNamePrefix()
{
    TfrmMain* window = MakeWindow();
    // A lower-case prefix finds names starting with "Smi", so the lookup ignores case.
    const QList<TRecentClients::TEntry> found = window->LookupClients("smi");
    QVERIFY(found.size() >= 2);
    for (const TRecentClients::TEntry& entry : found)
        QVERIFY2(entry.ListName.startsWith("Smi"), qPrintable(entry.ListName));
    // Two clients of one name are told apart in the list.
    const QList<TRecentClients::TEntry> johns = window->LookupClients("smith, john");
    QVERIFY(johns.size() >= 2);
    // Same-name entries get a suffix after two spaces and an opening bracket, and that suffix
    // makes the two entries differ.
    QVERIFY(johns.at(0).ListName.startsWith("Smith, John  ("));
    QVERIFY(johns.at(0).ListName != johns.at(1).ListName);
    QVERIFY(window->LookupClients("zzzz-nobody").isEmpty());
    // What is typed is a value, never part of the statement.
    QVERIFY(window->LookupClients("x' OR '1'='1").isEmpty());
    QVERIFY(window->GoToClient(found.first().ClientPk));
}

void TstMainWindow::PeriodIsCorrectedAndPushed()
{
    TfrmMain* window = MakeWindow();
    TfrmProbe* report = nullptr;
    window->RegisterWorkArea("frmQuickReport", [&report](QWidget* parent) {
        TCommandGroups::TWorkAreaTraits traits;
        report = new TfrmProbe("TfrmQuickReport", nullptr, parent);
        return report;
    });
    // Opens the report work area under the form name frmRecalls with the caption Recalls.
    // CurrentForm then reports frmRecalls, not frmQuickReport.
    window->OpenWorkArea("frmQuickReport", "frmRecalls", "Recalls");
    QVERIFY(report);
    QCOMPARE(window->CurrentForm(), QString("frmRecalls"));
    // Begin 15 March after end 10 March: the end is moved up to the begin. The pushed parameters
    // give BEGINDAY "03-15" and ENDING 2026-03-15.
    window->SetPeriod(QDate(2026, 3, 15), QDate(2026, 3, 10));
    QCOMPARE(window->PeriodEnd(), QDate(2026, 3, 15));
    QCOMPARE(report->Period.value("BEGINDAY").toString(), QString("03-15"));
    QCOMPARE(report->Period.value("ENDING").toDate(), QDate(2026, 3, 15));
    // Begin 1 March after end 10 February: here the end becomes the last day of the current month,
    // and BEGINMONTH is pushed as 3.
    window->SetPeriod(QDate(2026, 3, 1), QDate(2026, 2, 10));
    const QDate today = QDate::currentDate();
    QCOMPARE(window->PeriodEnd(), QDate(today.year(), today.month(), today.daysInMonth()));
    QCOMPARE(report->Period.value("BEGINMONTH").toInt(), 3);
}

void TstMainWindow::ResetStatusTouchesOnlyTheChosenReminders()
{
    TfrmMain* window = MakeWindow();
    TConnection& db = m_start->Connection();
    // Four events on one far-off day with statuses 9, 10, 9, 8, read back in key order.
    const QDate day(2031, 6, 2);
    for (int status : {9, 10, 9, 8})
        Exec(db,
             "INSERT INTO CALENDAR (EVENT_PK, CAPTION, EVENT_START, EVENT_FINISH, EVENT_STATUS) VALUES "
             "(GEN_ID(CALENDAR_GEN, 1), 'reset test', :START, :START, :STATUS)",
             {{"START", QDateTime(day, QTime(9, 30))}, {"STATUS", status}});
    auto statuses = [&db, day] {
        QList<int> list;
        TTransaction tr(db);
        TStatement st(tr, "SELECT EVENT_STATUS FROM CALENDAR WHERE CAPTION = 'reset test' AND "
                          "CAST(EVENT_START AS DATE) = :DAY ORDER BY EVENT_PK");
        st.SetParam("DAY", day);
        st.Execute();
        while (st.Next())
            list << st.Value(0).toInt();
        return list;
    };
    // Another day changes nothing. With 2, only the two 9s become 0. With 0, the 10 also becomes
    // 0, while the 8 is kept in every case.
    window->ResetAppointmentStatus(day.addDays(1), 0);
    QCOMPARE(statuses(), (QList<int>{9, 10, 9, 8}));
    window->ResetAppointmentStatus(day, 2);
    QCOMPARE(statuses(), (QList<int>{0, 10, 0, 8}));
    window->ResetAppointmentStatus(day, 0);
    QCOMPARE(statuses(), (QList<int>{0, 0, 0, 8}));
}

void TstMainWindow::ExitIsRefusedWhileEditing()
{
    TfrmMain* window = MakeWindow();
    TDataset& clients = m_start->Data().Clients;
    window->OpenWorkArea("frmDetails");
    QCOMPARE(window->CurrentForm(), QString("frmDetails"));
    // Puts the clients dataset into edit mode. The Yes is for the exit question, yet close is
    // still refused with the save-or-cancel message.
    clients.Edit();
    m_messages->Press("&Yes");
    QVERIFY(!window->close());
    QCOMPARE(m_messages->Texts().last(), QString("Save or cancel changes to the data first!"));
    // Nor does another work area open over the edit.
    window->OpenWorkArea("frmCalendar");
    QCOMPARE(window->CurrentForm(), QString("frmDetails"));
    // Ends the edit so that cleanup can close the window.
    clients.Discard();
}

void TstMainWindow::VersionOnTheCommandLine()
{
    // Runs the built program as a separate process; it must exit with 0 and print its name first.
    const TProgramRun run = RunProgram(QUENVAR_GUI, {"--version"});
    QCOMPARE(run.ExitCode, 0);
    QVERIFY(run.Out.startsWith("Quenvar 5."));
}

void TstMainWindow::LookFollowsTheUserAcrossARestart()
{
    TfrmMain* window = MakeWindow();
    auto* toolbar = window->findChild<QToolBar*>("Toolbar");
    // Without a skin the toolbars have their look and the skin list is closed.
    QVERIFY(!window->SkinsOn());
    QVERIFY(window->styleSheet().isEmpty());
    QVERIFY(!Action("SelectSkin1")->isEnabled());
    QVERIFY(!Action("ExpandTree")->isEnabled());
    // Flat toolbars: kind 0, text-only buttons, and the sheet that ToolbarLook gives for kind 0.
    Action("FlatToolbars")->trigger();
    QCOMPARE(window->ToolbarKind(), 0);
    QCOMPARE(toolbar->toolButtonStyle(), Qt::ToolButtonTextOnly);
    QCOMPARE(toolbar->styleSheet(), ToolbarLook(0, false).StyleSheet);

    // A skin is the whole window's sheet; the toolbar looks wait until skins are off again.
    Action("SkinDark")->trigger();
    QVERIFY(window->SkinsOn());
    QCOMPARE(window->styleSheet(), SkinStyleSheet("Dark"));
    QVERIFY(toolbar->styleSheet().isEmpty());
    QVERIFY(Action("SkinDark")->isChecked() && Action("UseSkins1")->isChecked());
    QVERIFY(Action("SelectSkin1")->isEnabled() && !Action("Toolbars1")->isEnabled());
    // An unknown skin name turns skins off rather than keeping the previous skin.
    window->ApplySkin("No Such Skin");
    QVERIFY(!window->SkinsOn());
    QVERIFY(window->styleSheet().isEmpty());
    // Use Skins brings back the skin last chosen.
    Action("UseSkins1")->trigger();
    QCOMPARE(window->CurrentSkin(), QString("Dark"));
    QVERIFY(window->findChild<QTreeWidget*>("tvNav")->isHidden());
    window->SetNavigationView(int(TNavigationView::Vista));
    QVERIFY(window->findChild<QWidget*>("dxNavBar")->styleSheet().isEmpty()); // the skin colours it

    // The flat view turns skins off and the toolbars flat.
    Action("OfficeStyleToolbars")->trigger();
    Action("FlatView")->trigger();
    QVERIFY(!window->SkinsOn());
    QCOMPARE(window->ToolbarKind(), 0);
    QCOMPARE(window->findChild<QWidget*>("dxNavBar")->styleSheet(),
             NavigationViewStyleSheet(TNavigationView::Flat));
    Action("StandardToolbars")->trigger();
    Action("NativeStyle1")->trigger();
    QVERIFY(toolbar->styleSheet().isEmpty());

    // Everything chosen is the user's next time.
    m_messages->Press("&Yes");
    window->close();
    m_window.reset();
    // After the restart the last choices come back: toolbar kind 1, native style, no skin and the
    // Flat navigation, with both actions checked.
    window = MakeWindow();
    QCOMPARE(window->ToolbarKind(), 1);
    QVERIFY(window->NativeStyle());
    QVERIFY(!window->SkinsOn());
    QCOMPARE(window->NavigationView(), int(TNavigationView::Flat));
    QVERIFY(Action("FlatView")->isChecked() && Action("StandardToolbars")->isChecked());
    // Takes the display name "Office Blue"; after the restart it is read back as OfficeBlue with
    // that skin's sheet.
    window->ApplySkin("Office Blue");
    m_messages->Press("&Yes");
    window->close();
    m_window.reset();
    window = MakeWindow();
    QCOMPARE(window->CurrentSkin(), QString("OfficeBlue"));
    QCOMPARE(window->styleSheet(), SkinStyleSheet("OfficeBlue"));
    // Back to the plain look for the tests after this one.
    window->ApplySkin({});
    window->SetNavigationView(int(TNavigationView::Office));
    window->SetToolbarStyle(3, false);
}

void TstMainWindow::StretchToolbarsKeepsCloseAndHelpLast()
{
    TfrmMain* window = MakeWindow();
    auto* toolbar = window->findChild<QToolBar*>("Toolbar");
    QAction* close = Action("dxbCloseWindow");
    // Off at first: Close is the toolbar's first action. Turned on, Close moves to the end, the
    // first action is hidden, and Help stays last in the menu bar.
    QVERIFY(!window->StretchToolbars());
    QCOMPARE(toolbar->actions().first(), close);
    Action("dxbStretchToolbars")->trigger();
    QVERIFY(window->StretchToolbars());
    QCOMPARE(toolbar->actions().last(), close);
    QVERIFY(!toolbar->actions().first()->isVisible());
    QCOMPARE(window->menuBar()->actions().last(), window->findChild<QMenu*>("HelpMenu")->menuAction());
    // The spare room lies before "Close", which ends at the toolbar's far edge.
    QWidget* button = toolbar->widgetForAction(close);
    // QTRY_VERIFY polls until the toolbar's layout has shown the button.
    QTRY_VERIFY(button->isVisible());
    QVERIFY(toolbar->widgetForAction(Action("ToolbarStretchAction"))->width() > 0);
    // Close's right edge lies beyond the toolbar width minus one button width minus 16 pixels, so
    // it sits at the far end.
    QVERIFY(button->geometry().right() > toolbar->width() - button->width() - 16);

    // It is the user's next time too, until it is turned off.
    m_messages->Press("&Yes");
    window->close();
    m_window.reset();
    window = MakeWindow();
    toolbar = window->findChild<QToolBar*>("Toolbar");
    QVERIFY(Action("dxbStretchToolbars")->isChecked());
    QCOMPARE(toolbar->actions().last(), Action("dxbCloseWindow"));
    Action("dxbStretchToolbars")->trigger();
    QCOMPARE(toolbar->actions().first(), Action("dxbCloseWindow"));
    // Turned off again: Close is first, a visible separator follows it, and the stretch widget is
    // hidden.
    QVERIFY(toolbar->actions().at(1)->isSeparator() && toolbar->actions().at(1)->isVisible());
    QTRY_VERIFY(!toolbar->widgetForAction(Action("ToolbarStretchAction"))->isVisible());
}

// Saving the options tells the running window: the practice's values it read at start, the speech
// defaults, the external client list and its navigation item.
void TstMainWindow::SavedOptionsReachTheRunningWindow()
{
    TfrmMain* window = MakeWindow();
    window->OpenWorkArea("frmNotes");
    // True once the open notes card's tree sheet has a bottom border. It is false while frmNotes
    // is not open or not a TfrmData.
    const auto cardLines = [window] {
        auto* notes = qobject_cast<TfrmData*>(window->WorkArea("frmNotes"));
        return notes && notes->Card()->Tree()->styleSheet().contains("border-bottom");
    };
    QVERIFY(!cardLines());
    TdmData& dm = m_start->Data();
    QVERIFY(!dm.UsePMI());
    QVERIFY(!Action("dxiPMI")->isVisible());
    const int recent = window->RecentClients().Maximum();
    // The model is given the running window, which is how its Save reaches that window.
    TOptionsModel options(*m_settings, *m_start->Secrets(), m_start->UserRights(), &m_start->Connection(),
                          *window);
    options.Load();
    QVERIFY(options.SetValue("UsePMI", true));
    QVERIFY(options.SetValue("RecentClientCount", recent + 3));
    QVERIFY(options.SetValue("SpeechDB", "SPL"));
    QVERIFY(options.SetValue("BaseForm", "frmDetails"));
    QVERIFY(options.SetValue("ShowLinesInCards", true));
    QCOMPARE(options.Save(), TOptionsModel::TSaveResult::Saved);
    QVERIFY(cardLines()); // an open card shows the lines at once
    QVERIFY(dm.UsePMI());
    QVERIFY(dm.PMI.IsOpen());
    QVERIFY(Action("dxiPMI")->isVisible());
    QCOMPARE(window->RecentClients().Maximum(), recent + 3);
    // The SpeechDB value becomes the default expression of DB_UNITS, written as a quoted SQL
    // string.
    QCOMPARE(dm.Reports_Speech.FieldByName("DB_UNITS").DefaultExpression(), QString("'SPL'"));
    QCOMPARE(window->BaseWorkArea(), QString("frmDetails"));

    // Set back to the values read at the start, so the tests after this one see them.
    QVERIFY(options.SetValue("UsePMI", false));
    QVERIFY(options.SetValue("RecentClientCount", recent));
    QVERIFY(options.SetValue("BaseForm", "frmSearch"));
    QVERIFY(options.SetValue("ShowLinesInCards", false));
    QCOMPARE(options.Save(), TOptionsModel::TSaveResult::Saved);
    QVERIFY(!cardLines());
    QVERIFY(!dm.UsePMI());
    QVERIFY(!dm.PMI.IsOpen());
    QVERIFY(!Action("dxiPMI")->isVisible());
    QCOMPARE(window->RecentClients().Maximum(), recent);
    QCOMPARE(m_messages->Texts(), QStringList());
}

void TstMainWindow::FontReachesEveryWorkAreaAndItsStrip()
{
    TfrmMain* window = MakeWindow();
    const QString before = window->ProgramFont();
    // Registers a probe under the given form name on the current window.
    auto probe = [this](const QString& name) {
        m_window->RegisterWorkArea(
            name, [](QWidget* parent) { return new TfrmProbe("TfrmQuery", nullptr, parent); });
    };
    probe("frmQuery");
    window->OpenWorkArea("frmQuery");
    // The font is given as family and point size separated by a comma.
    window->SetProgramFont("DejaVu Sans,15");
    // Every open work area takes it, the one in the background as well, and its strip grows with it.
    for (const QString& name : {QString("frmSearch"), QString("frmQuery")}) {
        TfrmCVBasicForm* form = window->WorkArea(name);
        QVERIFY(form);
        auto* strip = form->findChild<QWidget*>("cxHeader");
        auto* caption = form->findChild<QLabel*>("cxHeaderCaption");
        QCOMPARE(form->font().pointSize(), 15);
        QCOMPARE(caption->font().pointSize(), 15);
        QVERIFY(caption->font().bold());
        // The strip's height comes from TitleStripHeight for point size 15 and the caption's line
        // height, and it is at least 24.
        QCOMPARE(strip->height(), TitleStripHeight(15, QFontMetrics(caption->font()).height()));
        QVERIFY(strip->height() >= 24);
    }
    QCOMPARE(window->findChild<QLabel*>("dxbCurrentClient")->font().pointSize(), 15);
    // The grids, the navigation and the toolbars (whose look is a style sheet) all read in it.
    QCOMPARE(qobject_cast<TfrmSearch*>(window->WorkArea("frmSearch"))->Grid()->View()->font().pointSize(), 15);
    QCOMPARE(window->findChild<QTreeWidget*>("tvNav")->font().pointSize(), 15);
    auto* toolbar = window->findChild<QToolBar*>("Toolbar");
    QCOMPARE(toolbar->widgetForAction(Action("dxbCloseWindow"))->font().pointSize(), 15);
    QCOMPARE(window->findChild<QLabel*>("dxbCurrentClient")->font().bold(), true);
    QCOMPARE(window->findChild<QWidget*>("lbClients")->font().pointSize(), 15);
    // A work area opened later is made with it, its widgets too, under a skin as well.
    window->ApplySkin("Silver");
    window->RegisterWorkArea("frmNotes", [](QWidget* parent) {
        auto* form = new TfrmProbe("TfrmNotes", nullptr, parent);
        (new QLabel("Note", form))->setObjectName("lblNote");
        return form;
    });
    window->OpenWorkArea("frmNotes");
    QCOMPARE(window->WorkArea("frmNotes")->findChild<QLabel*>("lblNote")->font().pointSize(), 15);
    window->ApplySkin({});
    // With the skin off, the later work area's strip is as tall as that of one made before the
    // font changed.
    QCOMPARE(window->WorkArea("frmNotes")->findChild<QWidget*>("cxHeader")->height(),
             window->WorkArea("frmQuery")->findChild<QWidget*>("cxHeader")->height());
    // The font is kept with the layout.
    m_messages->Press("&Yes");
    window->close();
    m_window.reset();
    window = MakeWindow();
    QCOMPARE(window->ProgramFont(), QString("DejaVu Sans,15"));
    QCOMPARE(window->CurrentWorkArea()->font().pointSize(), 15);
    // Puts back the font read at the start for the tests after this one.
    window->SetProgramFont(before);
}

void TstMainWindow::SelectClientGridChoosesAndKeepsNoRow()
{
    TfrmMain* window = MakeWindow();
    auto* select = window->findChild<TClientSelectGrid*>("lbClients");
    QVERIFY(select);
    QCOMPARE(select->Editor()->placeholderText(), QString("Click here to select a client"));
    select->Editor()->setText("smith, john");
    select->ShowDropDown(select->Editor()->text());
    QStandardItemModel* rows = select->Rows();
    QVERIFY(rows->rowCount() >= 2);
    QCOMPARE(rows->headerData(0, Qt::Horizontal).toString(), QString("Name"));
    QCOMPARE(rows->headerData(1, Qt::Horizontal).toString(), QString("Lookup ID"));
    QVERIFY(select->DropDown()->isVisible());
    // The second of two clients of one name: that client, not the first of the name.
    QCOMPARE(rows->item(0)->text(), rows->item(1)->text());
    const qint64 second = rows->item(1)->data(Qt::UserRole).toLongLong();
    // Choosing row 1 goes to that key, puts it first in recent clients, and empties the editor and
    // the drop-down.
    select->ChooseRow(1);
    QCOMPARE(m_start->Data().Clients.FieldValue("CLIENT_PK").toLongLong(), second);
    QCOMPARE(window->RecentClients().Entries().first().ClientPk, second);
    QVERIFY(select->Editor()->text().isEmpty());
    QCOMPARE(rows->rowCount(), 0);
    QVERIFY(!select->DropDown()->isVisible());

    // By lookup ID the lookup ID comes first; Enter takes the first client offered.
    Action("ByLookupID")->trigger();
    QCOMPARE(rows->headerData(0, Qt::Horizontal).toString(), QString("Lookup ID"));
    TConnection& db = m_start->Connection();
    // The lowest lookup ID, and through Count the lowest client key that has it, which Enter must
    // reach.
    const QVariant lookupId =
        ScalarQuery(db, "SELECT FIRST 1 LOOKUP_ID FROM CLIENTS WHERE LOOKUP_ID IS NOT NULL "
                        "ORDER BY LOOKUP_ID, CLIENT_PK");
    const qint64 first = Count(db, "SELECT FIRST 1 CLIENT_PK FROM CLIENTS WHERE LOOKUP_ID = :L "
                                   "ORDER BY CLIENT_PK", {{"L", lookupId}});
    QTest::keyClicks(select->Editor(), lookupId.toString());
    QTest::keyClick(select->Editor(), Qt::Key_Return);
    QCOMPARE(m_start->Data().Clients.FieldValue("CLIENT_PK").toLongLong(), first);
    QVERIFY(select->Editor()->text().isEmpty());
    // Nothing found: no drop-down, and no client chosen.
    select->ShowDropDown("zzzz-nobody");
    QVERIFY(!select->DropDown()->isVisible());
    Action("ByName")->trigger();
    QCOMPARE(m_messages->Texts(), QStringList());
}

void TstMainWindow::SpellingWorksOnTheFirstEditor()
{
    TfrmMain* window = MakeWindow();
    window->RegisterWorkArea("frmEditor", [](QWidget* parent) {
        auto* form = new TfrmProbe("TfrmEditor", nullptr, parent);
        // The editor is a child of the form, so the spelling commands find it once the work area
        // is current.
        auto* editor = new TRichTextEdit(form);
        editor->setPlainText("The hearing test was fine.");
        return form;
    });
    // Nothing to spell on the client list: the command is not there.
    QVERIFY(!Action("dxbSpelling")->isVisible());
    window->OpenWorkArea("frmEditor");
    QVERIFY(Action("dxbSpelling")->isVisible());
    QVERIFY(Action("dxbSpelling")->isEnabled());
    QVERIFY(Action("dxbThesaurus")->isEnabled());
    // Skipped on a computer without a dictionary, after the visibility checks that need none.
    if (!TSpellChecker::Shared() || !TSpellChecker::Shared()->IsValid())
        QSKIP("No spelling dictionary on this computer");
    Action("dxbSpelling")->trigger();
    QCOMPARE(m_messages->Texts(), QStringList{"Spell check complete!"});
}

void TstMainWindow::MissingPdfFormIsNamed()
{
    const QString folder = m_start->Folders().Report + "/Quick Forms";
    QDir().mkpath(folder);
    // An empty PDF file is enough to make the quick-form action exist and be enabled. The action
    // is named from the file name without its spaces.
    QFile pdf(folder + "/Hearing Aid Consent.pdf");
    QVERIFY(pdf.open(QIODevice::WriteOnly));
    pdf.close();
    TfrmMain* window = MakeWindow();
    QAction* form = window->findChild<QAction*>("OHSPDFFiles_HearingAidConsent");
    QVERIFY(form);
    QVERIFY(form->isEnabled());
    // Removed after the window was built, so the enabled action now names a file that is gone.
    QVERIFY(pdf.remove());
    form->trigger();
    QCOMPARE(m_messages->Texts(), QStringList{"Hearing Aid Consent.pdf not found!"});
}

void TstMainWindow::NewAddressButtonAddsToTheAddressBook()
{
    TfrmMain* window = MakeWindow();
    // The button stands on the toolbar of the hearing test screens (here a stand-in).
    window->RegisterWorkArea("frmTests", [](QWidget* parent) { return new TfrmProbe("TfrmTests", nullptr, parent); });
    window->OpenWorkArea("frmTests");
    QAction* newAddress = Action("dxbNewAddress");
    QVERIFY(newAddress->isVisible());
    QVERIFY(newAddress->isEnabled());
    const qint64 before = Count(m_start->Connection(), "SELECT COUNT(*) FROM ADDRESS_BOOK");
    // The dialog is modal: it is filled and saved once it shows.
    QTimer::singleShot(0, window, [] {
        auto* dialog = qobject_cast<TfrmAddAddress*>(QApplication::activeModalWidget());
        // Returns without acting if no modal dialog is active; the counts below then fail instead.
        if (!dialog)
            return;
        qobject_cast<QLineEdit*>(dialog->RowEditor("FAMILY_NAME"))->setText("Referrer");
        qobject_cast<QLineEdit*>(dialog->RowEditor("GIVEN_NAME"))->setText("Rhonda");
        dialog->Save();
    });
    // trigger returns once the modal dialog is closed, so the new row can be counted at once.
    newAddress->trigger();
    QCOMPARE(Count(m_start->Connection(), "SELECT COUNT(*) FROM ADDRESS_BOOK"), before + 1);
    QCOMPARE(Count(m_start->Connection(), "SELECT COUNT(*) FROM ADDRESS_BOOK WHERE FAMILY_NAME = 'Referrer'"), 1);
}


void TstMainWindow::QuickButtonsNameTheDefaults()
{
    MakeWindow();
    // At start: the practice's defaults, and that the screens are still to come.
    QCOMPARE(Action("dxbQuickForms")->statusTip(), QString("Hearing Aid Outcome Inventory"));
    QCOMPARE(Action("dxbQuickReports")->statusTip(), QString("OHS Maintenance Due"));
    // While the screen is still to come, the tooltip adds a second line saying so.
    QCOMPARE(Action("dxbQuickReports")->toolTip(), QString("OHS Maintenance Due\nNot available yet"));

    // Saved options reach the running window.
    TOptionsModel options(*m_settings, *m_start->Secrets(), m_start->UserRights(), &m_start->Connection(),
                          *m_window);
    options.Load();
    QVERIFY(options.SetValue("QuickForm", "Tinnitus Handicap Inventory"));
    QVERIFY(options.SetValue("QuickReport", "OHS Clients Fitted 5 Years Ago"));
    QCOMPARE(options.Save(), TOptionsModel::TSaveResult::Saved);
    QCOMPARE(Action("dxbQuickForms")->statusTip(), QString("Tinnitus Handicap Inventory"));
    QCOMPARE(Action("dxbQuickForms")->toolTip(), QString("Tinnitus Handicap Inventory\nNot available yet"));
    QCOMPARE(Action("dxbQuickReports")->statusTip(), QString("OHS Clients Fitted 5 Years Ago"));

    // Set back to the practice's defaults for the tests after this one.
    options.Load();
    QVERIFY(options.SetValue("QuickForm", "Hearing Aid Outcome Inventory"));
    QVERIFY(options.SetValue("QuickReport", "OHS Maintenance Due"));
    QCOMPARE(options.Save(), TOptionsModel::TSaveResult::Saved);
    QCOMPARE(m_messages->Texts(), QStringList());
}

void TstMainWindow::GroupCommandFollowsTheGrid()
{
    // The pending claims list, grouped by client as a clinic would.
    const QString quick = m_start->Folders().Report + "Quick Reports";
    QVERIFY(QDir().mkpath(quick));
    QFile sql(quick + "/Pending.sql");
    QVERIFY(sql.open(QIODevice::WriteOnly));
    sql.write("SELECT C.CLIENT_PK, CL.LIST_NAME, C.SERVICE_DATE, C.ITEM_TOTAL, C.CLAIM_PK FROM CLAIMS C\n"
              "JOIN CLIENTS CL ON CL.CLIENT_PK = C.CLIENT_PK WHERE C.PENDING = 'T' ORDER BY CL.LIST_NAME\n");
    sql.close();
    TfrmMain* window = MakeWindow();
    window->OpenWorkArea("frmPending");
    auto* pending = qobject_cast<TfrmCustomBrowse*>(window->CurrentWorkArea());
    // On failure the message gives the current form and every message text, joined with "|".
    QVERIFY2(pending, qPrintable(window->CurrentForm() + m_messages->Texts().join('|')));
    TDataGrid* grid = pending->Grid();
    QVERIFY(grid);
    QAction* expand = Action("dxbExpandGroups");
    QVERIFY(expand->isVisible());
    // Groups by column 1, the client's list name in the query. processEvents lets the window hear
    // of the grouping before its caption is read.
    grid->GroupBy(1);
    QCoreApplication::processEvents();
    QCOMPARE(expand->text(), QString("Expand All"));

    // The main window's command, both ways.
    expand->trigger();
    QVERIFY(grid->GroupsExpanded());
    QCOMPARE(expand->text(), QString("Collapse All"));
    expand->trigger();
    QVERIFY(!grid->GroupsExpanded());
    QCOMPARE(expand->text(), QString("Expand All"));

    // The grid's own menu: the main window's caption follows.
    grid->Action("ExpandAll1")->trigger();
    QCoreApplication::processEvents();
    QCOMPARE(expand->text(), QString("Collapse All"));

    // Another work area and back: the caption is this grid's again.
    window->OpenWorkArea("frmSearch");
    QCOMPARE(expand->text(), QString("Expand All"));
    window->OpenWorkArea("frmPending");
    QCOMPARE(expand->text(), QString("Collapse All"));

    // No grouping left: "Expand All" again.
    grid->ClearGrouping();
    QCoreApplication::processEvents();
    QCOMPARE(expand->text(), QString("Expand All"));
    QCOMPARE(m_messages->Texts(), QStringList());
}

QTEST_MAIN(TstMainWindow)
#include "tst_MainWindow.moc"
