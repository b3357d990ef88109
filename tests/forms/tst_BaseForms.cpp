/*
 * Drives the base screens on a real database. Each test gets a fresh TFixture from init, loses it
 * in cleanup, and builds screens on the fixture's data module through Context. The tests follow
 * what a screen does to the shared datasets between FormShow and FormHide: screen-tier handlers
 * are added and later removed, while data-module rules stay. They also check how a screen reports
 * state changes to a TWorkAreaHost. Other tests cover the read-only view, the record-count note,
 * the card-list rules for sites, suppliers and companies, that every code list opens, the generic
 * table browser with its import, the client table and the report explorer.
 */
#include "claims/ProviderRules.h"
#include "core/data/TDataset.h"
#include "core/data/TField.h"
#include "core/dm/TdmData.h"
#include "core/messages/TScriptedMessenger.h"
#include "core/routines/TDataPacketWriter.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/TSettings.h"
#include "core/shell/Navigation.h"
#include "forms/BrowseCardsForm.h"
#include "forms/CodeLists.h"
#include "forms/DataForm.h"
#include "forms/ExplorerForm.h"
#include "forms/TableForm.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TTestDatabase.h"
#include "widgets/TDataGrid.h"
#include "widgets/TRecordCard.h"
#include "widgets/TRichTextEdit.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QTreeView>
#include <QTreeWidget>
#include <QLabel>
#include <QTest>
#include <QWheelEvent>

namespace {

// A data-entry screen with a rule of its own, as the claim screen has: it counts the posts it saw.
class TfrmProbe : public TfrmData
{
public:
    using TfrmData::TfrmData;
    // Incremented by this form's own BeforePost handler, so it stops counting once the form is
    // hidden.
    int Posts = 0;

protected:
    // Keeps the base handlers and adds one more of its own.
    void InstallHandlers() override
    {
        TfrmData::InstallHandlers();
        // Subscribed through Handlers(); HidingGivesTheDatasetBack shows such screen-tier handlers
        // are gone from the dataset after FormHide.
        Handlers().Subscribe(Dataset().Events().BeforePost, [this](TDataset&) { ++Posts; });
    }
};

// The main window as a work area sees it: it counts how often it is told to re-check its commands.
class THostProbe : public TWorkAreaHost
{
public:
    // Each NavigatorChanged call adds one; the tests compare the count before and after a state
    // change.
    int Checks = 0;
    // Command groups are ignored here.
    void ShowCommandGroups(const TGroupSet&) override {}
    void NavigatorChanged() override { ++Checks; }
};

} // namespace

// The base forms on a real database, offscreen: what they do to the data module's datasets while shown and
// after, the read-only view, the card lists' rules, the generic browser and its import.
class TstBaseForms : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void HidingGivesTheDatasetBack();
    void SecondShowReadsAgain();
    void HostFollowsTheStateAndTheListTheRow();
    void ReadOnlyViewWithoutThePassword();
    void RecordCountInTheTitle();
    void SitesCardListRules();
    void CardLinesFollowTheUsersChoice_data();
    void CardLinesFollowTheUsersChoice();
    void CityProposesPostcodeAndCopyToInsurers();
    void EveryCodeListOpens();
    void GenericBrowserOpensTablesByCatalogue();
    void ImportThroughTheBrowser();
    void ClientTableColoursAndGoesToClient();
    void ExplorerStaysInTheReportFolder();

private:
    // The provider rules are installed so the data module's own rules are on the datasets before
    // any form adds its own.
    struct TFixture
    {
        TTestDatabase Database;
        TScriptedMessenger Messages;
        TMessengerScope Scope{Messages};
        TSettingsFolders Folders{Database.TempDir(), Database.TempDir(), Database.TempDir(), {}, "tester"};
        TSettings Settings{Folders};
        TdmData Dm{Database.Db(), Database.TempDir() + "/Tables/"};
        TProviderRules ProviderRules{Dm, Settings};
        TFixture()
        {
            QDir().mkpath(Database.TempDir() + "/Tables");
            ProviderRules.Install();
        }
    };
    // Held by pointer so init can build a fresh database for every test function and cleanup can
    // drop it.
    std::unique_ptr<TFixture> m_f;
    TConnection& Db() { return m_f->Database.Db(); }
    QVariant Scalar(const QString& sql, const TestSql::TParams& params = {})
    {
        return TestSql::Scalar(Db(), sql, params);
    }
    void Exec(const QString& sql, const TestSql::TParams& params = {}) { TestSql::Exec(Db(), sql, params); }
    // Administrator is true unless a test passes false; the settings folder is the temporary
    // directory.
    TFormContext Context(bool administrator = true)
    {
        TFormContext context;
        context.Data = &m_f->Dm;
        context.Settings = &m_f->Settings;
        context.Administrator = administrator;
        context.SettingsFolder = m_f->Database.TempDir();
        return context;
    }
    // The header labels are found by object name: Note holds the record-count text, and Caption
    // holds the title.
    static QString Note(QWidget* form) { return form->findChild<QLabel*>(QStringLiteral("cxHeaderNote"))->text(); }
    static QString Caption(QWidget* form)
    {
        return form->findChild<QLabel*>(QStringLiteral("cxHeaderCaption"))->text();
    }
};

void TstBaseForms::init()
{
    m_f = std::make_unique<TFixture>();
}

void TstBaseForms::cleanup()
{
    m_f.reset();
}

void TstBaseForms::HidingGivesTheDatasetBack()
{
    TDataset& suppliers = m_f->Dm.Suppliers;
    Exec("INSERT INTO SUPPLIERS (OBJECT_ID, SUPPLIER) VALUES ("
         "'4F0C7A4E-8C4B-4C61-9E0B-5D5A7B3C2D11', 'Acme')");
    // The data-module rules are counted before the form exists, so the test can check that hiding
    // leaves exactly these.
    const int moduleRules = suppliers.Events().BeforePost.Count(THandlerTier::DataModule);
    TfrmProbe form(Context(), suppliers);
    form.setObjectName(QStringLiteral("frmProbe"));
    // FormShow adds the form's screen-tier handlers to the shared dataset.
    form.FormShow();
    QVERIFY(suppliers.Events().BeforePost.Count(THandlerTier::Screen) > 0);
    suppliers.Edit();
    suppliers.FieldByName(QStringLiteral("PHONE")).SetValue(QStringLiteral("02 9999 0000"));
    suppliers.Post();
    QCOMPARE(form.Posts, 1);
    // A completed post leaves the form unmodified.
    QVERIFY(!form.Modified());

    // Hiding removes every screen-tier BeforePost and StateChange handler and no data-module one.
    form.FormHide();
    QCOMPARE(suppliers.Events().BeforePost.Count(THandlerTier::Screen), 0);
    QCOMPARE(suppliers.Events().StateChange.Count(THandlerTier::Screen), 0);
    QCOMPARE(suppliers.Events().BeforePost.Count(THandlerTier::DataModule), moduleRules);
    // Posting from anywhere else now runs the shared rules only.
    suppliers.Edit();
    suppliers.FieldByName(QStringLiteral("PHONE")).SetValue(QStringLiteral("02 9999 1111"));
    suppliers.Post();
    QCOMPARE(form.Posts, 1);
    QCOMPARE(Scalar("SELECT PHONE FROM SUPPLIERS").toString(), QStringLiteral("02 9999 1111"));
}

void TstBaseForms::SecondShowReadsAgain()
{
    TDataset& titles = m_f->Dm.Titles;
    // Titles stays closed until a form shows it.
    QVERIFY(!titles.IsOpen());
    TfrmData form(Context(), titles);
    form.setObjectName(QStringLiteral("frmTitlesCard"));
    form.FormShow();
    QVERIFY(titles.IsOpen());
    titles.FetchAll();
    const int rows = titles.RowCount();
    // Every field has its card row; none is hidden.
    QVERIFY(form.Card()->IsRowVisible(QStringLiteral("TITLE")));
    // An unknown field name reports not visible rather than failing.
    QVERIFY(!form.Card()->IsRowVisible(QStringLiteral("NO_SUCH_FIELD")));
    form.FormHide();
    // A row added while the form is hidden must be read when the form shows again, so the count
    // grows by one.
    Exec("INSERT INTO TITLES (TITLE) VALUES ('Qq')");
    form.FormShow();
    titles.FetchAll();
    QCOMPARE(titles.RowCount(), rows + 1);
    form.FormHide();
}

void TstBaseForms::HostFollowsTheStateAndTheListTheRow()
{
    TDataset& titles = m_f->Dm.Titles;
    // Sixty rows, T00 to T59, so the last row lies below the visible part of the list.
    for (int i = 0; i < 60; ++i)
        Exec(QStringLiteral("INSERT INTO TITLES (TITLE) VALUES ('T%1')").arg(i, 2, 10, QLatin1Char('0')));
    THostProbe host;
    TfrmData form(Context(), titles);
    form.setObjectName(QStringLiteral("frmTitlesCard"));
    form.SetHost(&host);
    form.resize(600, 500);
    form.FormShow();
    form.show();
    QCoreApplication::processEvents();

    // Into edit and out of it, the main window hears of it (its Post and Cancel follow).
    int checks = host.Checks;
    // Edit and Cancel each notify the host at least once.
    titles.Edit();
    QVERIFY(host.Checks > checks);
    checks = host.Checks;
    titles.Cancel();
    QVERIFY(host.Checks > checks);

    // The list marks and shows the row the card shows, even one far down, and when shown again.
    titles.FetchAll();
    titles.Last();
    QCoreApplication::processEvents();
    QTreeView* list = form.List()->View();
    // The list's current row follows the dataset, and visualRect meeting the viewport means the
    // list scrolled to that row.
    QCOMPARE(form.List()->CurrentSourceRow(), titles.CurrentRow());
    QVERIFY(list->viewport()->rect().intersects(list->visualRect(list->currentIndex())));
    titles.First();
    QCoreApplication::processEvents();
    QCOMPARE(form.List()->CurrentSourceRow(), 0);
    form.hide();
    form.FormHide();
    titles.Last(); // another screen moved the dataset meanwhile
    // Showing again brings the list to wherever the dataset is now.
    form.FormShow();
    form.show();
    QCoreApplication::processEvents();
    QCOMPARE(form.List()->CurrentSourceRow(), titles.CurrentRow());
    QVERIFY(list->viewport()->rect().intersects(list->visualRect(list->currentIndex())));

    // The wheel over the list moves the current row a row per notch, and small steps add up to a notch.
    titles.First();
    // Sends a vertical wheel event to the middle of the list's viewport; a negative delta moves
    // down.
    const auto roll = [&](int delta) {
        QWidget* viewport = list->viewport();
        const QPointF at = viewport->rect().center();
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &wheel);
    };
    // One notch is 120. So -360 moves three rows down, to row 3, and +120 moves back to 2. Two -60
    // steps add up to one notch: the first leaves row 2 and the second moves to row 3. Finally
    // +1200 asks for ten rows up and stops at row 0.
    roll(-360);
    QCOMPARE(titles.CurrentRow(), 3);
    roll(120);
    QCOMPARE(titles.CurrentRow(), 2);
    roll(-60);
    QCOMPARE(titles.CurrentRow(), 2);
    roll(-60);
    QCOMPARE(titles.CurrentRow(), 3);
    roll(120 * 10);
    QCOMPARE(titles.CurrentRow(), 0);
    // An edited row is posted on the way, as any move posts it.
    titles.Edit();
    titles.FieldByName(QStringLiteral("TITLE")).SetValue(QStringLiteral("Roll"));
    // Moving off an edited row posts it: the current row becomes 1 and 'Roll' is in the table.
    roll(-120);
    QCOMPARE(titles.CurrentRow(), 1);
    QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM TITLES WHERE TITLE = 'Roll'")).toInt(), 1);

    // Hidden, the screen says nothing more.
    form.FormHide();
    // While hidden, Edit and Cancel leave Checks unchanged.
    checks = host.Checks;
    titles.Edit();
    titles.Cancel();
    QCOMPARE(host.Checks, checks);

    // A code list does the same while shown, whether its grid or its card started the edit.
    TfrmBrowse codeList(Context(), &titles, nullptr, QStringLiteral("TfrmTitles"));
    // A code list on the same dataset notifies the host only while it is shown.
    codeList.SetHost(&host);
    codeList.FormShow();
    checks = host.Checks;
    titles.Edit();
    QVERIFY(host.Checks > checks);
    checks = host.Checks;
    titles.Cancel();
    QVERIFY(host.Checks > checks);
    codeList.FormHide();
    checks = host.Checks;
    titles.Edit();
    titles.Cancel();
    QCOMPARE(host.Checks, checks);
}

void TstBaseForms::ReadOnlyViewWithoutThePassword()
{
    // With UseCVP on, a non-administrator is asked for a password, and the scripted answer is
    // wrong.
    m_f->Settings.WriteBool(Setting::UseCVP, true);
    m_f->Messages.Answer(QStringLiteral("wrong"));
    TDataset& titles = m_f->Dm.Titles;
    const bool wasReadOnly = titles.IsReadOnly();
    TfrmBrowse form(Context(false), &titles, nullptr, QStringLiteral("TfrmTitles"));
    form.setObjectName(QStringLiteral("frmTitles"));
    form.FormShow();
    const QStringList texts = m_f->Messages.Texts();
    QVERIFY2(texts.contains(QStringLiteral("Password was incorrect!")), qPrintable(texts.join(" | ")));
    // Both the wrong-password message and the read-only notice are shown.
    QVERIFY(texts.contains(QString::fromLatin1(TfrmBrowse::ReadOnlyText)));
    QVERIFY(!form.Editing());
    // The read-only view offers command group 1 only, refuses Duplicate, and its grid accepts no
    // edits.
    QCOMPARE(form.CommandGroups(), MakeGroupSet({1}));
    QVERIFY(titles.IsReadOnly());
    QVERIFY(!form.CanPerform(TOperation::Duplicate, QStringLiteral("dxbDuplicate")));
    QCOMPARE(form.Grid()->View()->editTriggers(), QAbstractItemView::NoEditTriggers);
    form.FormHide();
    // Hiding puts the dataset's read-only flag back to what it was before the form.
    QCOMPARE(titles.IsReadOnly(), wasReadOnly);

    // An administrator is not asked and edits.
    TfrmBrowse admin(Context(true), &titles, nullptr, QStringLiteral("TfrmTitles"));
    // An administrator is not asked, edits, and gets groups 1, 2 and 19.
    admin.FormShow();
    QVERIFY(admin.Editing());
    QCOMPARE(admin.CommandGroups(), MakeGroupSet({1, 2, 19}));
    admin.FormHide();
}

void TstBaseForms::RecordCountInTheTitle()
{
    TDataset& titles = m_f->Dm.Titles;
    TfrmBrowse form(Context(), &titles, nullptr, QStringLiteral("TfrmTitles"));
    form.FormShow();
    const int count = Scalar("SELECT COUNT(*) FROM TITLES").toInt();
    // The note reads 'N records', with N the table's row count, and it grows when a row is posted.
    QCOMPARE(Note(&form), QStringLiteral("%1 records").arg(count));
    titles.Append();
    titles.FieldByName(QStringLiteral("TITLE")).SetValue(QStringLiteral("Qz"));
    titles.Post();
    QCOMPARE(Note(&form), QStringLiteral("%1 records").arg(count + 1));
    form.FormHide();
}

void TstBaseForms::SitesCardListRules()
{
    // Only these three tags exist: one with no table, one for Sites and one for ORDERS.
    Exec("DELETE FROM TAGS");
    Exec("INSERT INTO TAGS (TAG, DESCRIPTION, TABLE_NAME, IS_ACTIVE) VALUES (1, 'General', NULL, 'T')");
    Exec("INSERT INTO TAGS (TAG, DESCRIPTION, TABLE_NAME, IS_ACTIVE) VALUES (2, 'Site tag', 'Sites', 'T')");
    Exec("INSERT INTO TAGS (TAG, DESCRIPTION, TABLE_NAME, IS_ACTIVE) VALUES (3, 'Order tag', 'ORDERS', 'T')");
    // frmSites comes from the code-list catalogue and turns out to be a card list over SITES.
    std::unique_ptr<TfrmCVBasicForm> form(CreateCodeList(*FindCodeList(QStringLiteral("frmSites")), Context(), nullptr));
    form->setObjectName(QStringLiteral("frmSites"));
    form->FormShow();
    auto* cards = qobject_cast<TfrmBrowseCards*>(form.get());
    QVERIFY(cards);
    QCOMPARE(cards->TableName(), QStringLiteral("SITES"));
    QVERIFY(cards->Card()->IsRowVisible(QStringLiteral("DELIVERY_ADDRESS")));
    QCOMPARE(cards->CommandGroups(), MakeGroupSet({1, 2, 19}));

    TDataset& sites = m_f->Dm.Sites;
    TDataset& tags = m_f->Dm.Tags;
    sites.Append();
    // A new site offers the general and the site's own active tags only.
    tags.FetchAll();
    // A new site sees the general tag and the Sites tag but not the ORDERS one, although the tag
    // says Sites and the table is SITES.
    QCOMPARE(tags.RowCount(), 2);
    // A location padded with blanks, and address parts in capitals.
    sites.FieldByName(QStringLiteral("LOCATION")).SetValue(QStringLiteral("  High Street  "));
    sites.FieldByName(QStringLiteral("ADDRESS_LINE_1")).SetValue(QStringLiteral("12 HIGH ST"));
    sites.FieldByName(QStringLiteral("CITY")).SetValue(QStringLiteral("NORTH PARRAMATTA"));
    sites.FieldByName(QStringLiteral("POSTCODE")).SetValue(QStringLiteral("2151"));
    sites.Post();
    const QVariant key = sites.FieldValue(QStringLiteral("SITE_PK"));
    QCOMPARE(Scalar("SELECT DELIVERY_ADDRESS FROM SITES WHERE SITE_PK = :K", {{"K", key}}).toString(),
             QStringLiteral("12 High St, North Parramatta 2151"));
    QCOMPARE(Scalar("SELECT LOCATION FROM SITES WHERE SITE_PK = :K", {{"K", key}}).toString(),
             QStringLiteral("High Street"));
    QVERIFY(!Scalar("SELECT OBJECT_ID FROM SITES WHERE SITE_PK = :K", {{"K", key}}).toString().isEmpty());
    tags.FetchAll();
    // Once the site is saved, all three tags are listed.
    QCOMPARE(tags.RowCount(), 3);

    // A site with a delivery address keeps it.
    sites.Edit();
    sites.FieldByName(QStringLiteral("DELIVERY_ADDRESS")).SetValue(QStringLiteral("PO Box 7, Parramatta 2150"));
    sites.FieldByName(QStringLiteral("ADDRESS_LINE_1")).SetValue(QStringLiteral("14 HIGH ST"));
    sites.Post();
    QCOMPARE(Scalar("SELECT DELIVERY_ADDRESS FROM SITES WHERE SITE_PK = :K", {{"K", key}}).toString(),
             QStringLiteral("PO Box 7, Parramatta 2150"));
    form->FormHide();
    // Hiding removes the card list's BeforePost handlers.
    QCOMPARE(sites.Events().BeforePost.Count(THandlerTier::Screen), 0);
    // Trimming is the card list's rule while it is shown, not the table's.
    sites.Edit();
    sites.FieldByName(QStringLiteral("LOCATION")).SetValue(QStringLiteral(" Kept "));
    sites.Post();
    QCOMPARE(Scalar("SELECT LOCATION FROM SITES WHERE SITE_PK = :K", {{"K", key}}).toString(),
             QStringLiteral(" Kept "));
}

void TstBaseForms::CardLinesFollowTheUsersChoice_data()
{
    QTest::addColumn<bool>("cardList");
    QTest::addColumn<bool>("lines");
    QTest::newRow("card list, lines") << true << true;
    QTest::newRow("card list, no lines") << true << false;
    QTest::newRow("record card, lines") << false << true;
    QTest::newRow("record card, no lines") << false << false;
}

void TstBaseForms::CardLinesFollowTheUsersChoice()
{
    QFETCH(bool, cardList);
    QFETCH(bool, lines);
    // The setting is written before the form is built.
    m_f->Settings.WriteBool(Setting::ShowLinesInCards, lines);
    // One site, so the card has a row to show.
    Exec("INSERT INTO SITES (SITE_PK, LOCATION) VALUES (90, 'Main Street')");
    TDataset& sites = m_f->Dm.Sites;
    std::unique_ptr<TfrmCVBasicForm> form;
    TRecordCard* card = nullptr;
    if (cardList) {
        form.reset(CreateCodeList(*FindCodeList(QStringLiteral("frmSites")), Context(), nullptr));
        form->FormShow();
        card = qobject_cast<TfrmBrowseCards*>(form.get())->Card();
    } else {
        // form takes ownership and deletes the screen when the test ends.
        auto* data = new TfrmData(Context(), sites);
        form.reset(data);
        form->FormShow();
        card = data->Card();
    }
    // The lines between the card's rows stay as the user chose through every state of the row, and the edit
    // colour still comes and goes.
    const auto hasLines = [card] {
        // Lines show as a border-bottom rule in the card tree's style sheet; the edit colour shows
        // as the name of TRecordCard::EditColour in the same sheet.
        return card->Tree()->styleSheet().contains(QLatin1String("border-bottom"));
    };
    const auto editColour = [card] {
        return card->Tree()->styleSheet().contains(TRecordCard::EditColour.name());
    };
    QCOMPARE(hasLines(), lines);
    // Edit and insert both bring in the edit colour and Cancel takes it away, while the lines stay
    // as the setting says.
    sites.Edit();
    QCOMPARE(hasLines(), lines);
    QVERIFY(editColour());
    sites.Cancel();
    QCOMPARE(hasLines(), lines);
    QVERIFY(!editColour());
    sites.Append();
    QCOMPARE(hasLines(), lines);
    QVERIFY(editColour());
    sites.Cancel();
    QCOMPARE(hasLines(), lines);
    form->FormHide();
}

void TstBaseForms::CityProposesPostcodeAndCopyToInsurers()
{
    // Makes sure WOLLONGONG 2500 is in the postcode table whatever the database already held.
    Exec("UPDATE OR INSERT INTO POSTCODES (LOCATION, POSTCODE) VALUES ('WOLLONGONG', '2500') "
         "MATCHING (LOCATION, POSTCODE)");
    std::unique_ptr<TfrmCVBasicForm> suppliersForm(
        CreateCodeList(*FindCodeList(QStringLiteral("frmSuppliers")), Context(), nullptr));
    suppliersForm->FormShow();
    TDataset& suppliers = m_f->Dm.Suppliers;
    suppliers.Append();
    suppliers.FieldByName(QStringLiteral("SUPPLIER")).SetValue(QStringLiteral("Coast Audio"));
    // While the suppliers screen is shown, 'Wollongong' matches the stored 'WOLLONGONG' and fills
    // in 2500.
    suppliers.FieldByName(QStringLiteral("CITY")).SetValue(QStringLiteral("Wollongong"));
    QCOMPARE(suppliers.FieldValue(QStringLiteral("POSTCODE")).toString(), QStringLiteral("2500"));
    suppliers.Post();
    suppliersForm->FormHide();
    // Hidden, the screen proposes nothing.
    suppliers.Edit();
    // Postcode first, then the city; with the screen hidden, the postcode stays 9999.
    suppliers.FieldByName(QStringLiteral("POSTCODE")).SetValue(QStringLiteral("9999"));
    suppliers.FieldByName(QStringLiteral("CITY")).SetValue(QStringLiteral("Wollongong"));
    QCOMPARE(suppliers.FieldValue(QStringLiteral("POSTCODE")).toString(), QStringLiteral("9999"));
    suppliers.Post();

    Exec("INSERT INTO COMPANIES (OBJECT_ID, COMPANY_NAME, CITY) VALUES ("
         "'11111111-2222-3333-4444-555555555555', 'Steelworks Pty Ltd', 'WOLLONGONG')");
    std::unique_ptr<TfrmCVBasicForm> companies(
        CreateCodeList(*FindCodeList(QStringLiteral("frmCompanies")), Context(), nullptr));
    companies->FormShow();
    QVERIFY(m_f->Dm.Companies.Locate(QStringLiteral("COMPANY_NAME"), QStringLiteral("Steelworks Pty Ltd")));
    const int insurers = Scalar("SELECT COUNT(*) FROM INSURANCE_COMPANIES").toInt();
    // The action is found by object name; triggering it adds exactly one insurer.
    auto* copy = companies->findChild<QAction*>(QStringLiteral("CopytoInsurers1"));
    QVERIFY(copy);
    copy->trigger();
    QCOMPARE(Scalar("SELECT COUNT(*) FROM INSURANCE_COMPANIES").toInt(), insurers + 1);
    // The insurer keeps the company's name and city but gets an OBJECT_ID of its own.
    QCOMPARE(Scalar("SELECT COUNT(*) FROM INSURANCE_COMPANIES WHERE COMPANY_NAME = 'Steelworks Pty Ltd' AND "
                    "CITY = 'WOLLONGONG' AND OBJECT_ID <> '11111111-2222-3333-4444-555555555555'")
                 .toInt(),
             1);
    companies->FormHide();
}

void TstBaseForms::EveryCodeListOpens()
{
    // Every item of the "Lists" group opens a screen.
    for (const TNavGroup& group : TNavigation::Groups())
        if (group.Caption == QLatin1String("Lists"))
            for (const TNavItem& item : group.Items)
                QVERIFY2(FindCodeList(item.FormName), qPrintable(item.FormName));
    // For each code list, messages are cleared and the screen is built and shown under RunGuarded,
    // which must report success.
    for (const TCodeList& list : CodeLists()) {
        m_f->Messages.Clear();
        std::unique_ptr<TfrmCVBasicForm> form(CreateCodeList(list, Context(), nullptr));
        form->setObjectName(list.FormName);
        form->resize(900, 600);
        QVERIFY(RunGuarded([&form] { form->FormShow(); }));
        auto* browse = qobject_cast<TfrmBrowse*>(form.get());
        // Each list must open its grid dataset, show an 'N records' note and the caption from its
        // catalogue entry, and raise no message between show and hide.
        QVERIFY2(browse->GridDataset() && browse->GridDataset()->IsOpen(), qPrintable(list.FormName));
        QVERIFY2(Note(form.get()).endsWith(QLatin1String(" records")), qPrintable(list.FormName));
        QCOMPARE(Caption(form.get()), list.Caption);
        form->FormHide();
        QVERIFY2(m_f->Messages.Texts().isEmpty(), qPrintable(m_f->Messages.Texts().join(" | ")));
    }
}

void TstBaseForms::GenericBrowserOpensTablesByCatalogue()
{
    // A table without a primary key, with its rows inserted out of order.
    Exec("CREATE TABLE NO_KEY (CODE VARCHAR(10), NAME VARCHAR(20))");
    Exec("INSERT INTO NO_KEY VALUES ('B', 'bee')");
    Exec("INSERT INTO NO_KEY VALUES ('A', 'ay')");
    // The cached catalogue is dropped so the new table is found.
    m_f->Dm.Session().ForgetCatalogue();
    TfrmBrowse form(Context(), &m_f->Dm.qBrowse);
    form.setObjectName(QStringLiteral("frmBrowse"));
    form.ShowTableBox();
    form.FormShow();
    QCOMPARE(form.CommandGroups(), MakeGroupSet({1, 2, 19, 31}));
    QComboBox* tables = form.TableBox();
    // The table box lists CLIENTS but not USER_ACCESS.
    QVERIFY(tables->findText(QStringLiteral("CLIENTS")) >= 0);
    QCOMPARE(tables->findText(QStringLiteral("USER_ACCESS")), -1);

    QVERIFY(form.OpenBrowseTable(QStringLiteral("CLIENTS")));
    QCOMPARE(Caption(&form), QStringLiteral("Browsing CLIENTS"));
    // With a key, the browser knows CLIENT_PK and can write.
    QCOMPARE(m_f->Dm.qBrowse.KeyFields(), QStringList{QStringLiteral("CLIENT_PK")});
    QVERIFY(!m_f->Dm.qBrowse.IsReadOnly());

    // No key: shown in the first column's order, never written.
    QVERIFY(form.OpenBrowseTable(QStringLiteral("NO_KEY")));
    QCOMPARE(m_f->Dm.qBrowse.RowCount(), 2);
    // 'A' comes first although 'B' was inserted first, because the rows are shown in first-column
    // order.
    QCOMPARE(m_f->Dm.qBrowse.FieldValue(QStringLiteral("CODE")).toString(), QStringLiteral("A"));
    QVERIFY(m_f->Dm.qBrowse.KeyFields().isEmpty());
    QVERIFY(m_f->Dm.qBrowse.IsReadOnly());
    QCOMPARE(Note(&form), QStringLiteral("2 records"));

    // A name the catalogue does not have is never pasted into a statement.
    m_f->Messages.Clear();
    // A name the catalogue does not hold fails with a message and leaves qBrowse closed.
    QVERIFY(!form.OpenBrowseTable(QStringLiteral("CLIENTS WHERE 1 = 1")));
    QCOMPARE(m_f->Messages.Texts(),
             QStringList{QStringLiteral("Could not open table CLIENTS WHERE 1 = 1!\r\rSQL: CLIENTS WHERE 1 = 1")});
    QVERIFY(!m_f->Dm.qBrowse.IsOpen());
    form.FormHide();
}

void TstBaseForms::ImportThroughTheBrowser()
{
    const QString dir = m_f->Database.TempDir();
    // Writes a TITLES data packet into the temporary folder and returns its path.
    auto write = [&dir](const QString& name, const QVector<TDataPacketField>& fields,
                        const QVector<QVector<QVariant>>& rows) {
        QFile file(dir + u'/' + name);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(name));
        file.write(TDataPacketWriter::ToBytes(fields, rows, QStringLiteral("TITLES")));
        return file.fileName();
    };
    // TITLE is declared five characters long here; EXTRA is a column that TITLES does not have.
    const TDataPacketField title{QStringLiteral("TITLE"), TFieldType::VarChar, 5, 0, true};
    const TDataPacketField extra{QStringLiteral("EXTRA"), TFieldType::VarChar, 5, 0, false};
    // 'Dr' is already in the table, so importing it adds nothing.
    Exec("UPDATE OR INSERT INTO TITLES (TITLE) VALUES ('Dr') MATCHING (TITLE)");
    const int titles = Scalar("SELECT COUNT(*) FROM TITLES").toInt();

    TfrmBrowse form(Context(), &m_f->Dm.qBrowse);
    form.setObjectName(QStringLiteral("frmBrowse"));
    form.ShowTableBox();
    form.FormShow();
    // Before a table is open, the import only shows OpenTableFirstText.
    form.ImportFile(write("early.xml", {title}, {{QStringLiteral("Yy")}}));
    QCOMPARE(m_f->Messages.Texts().last(), QString::fromLatin1(TfrmBrowse::OpenTableFirstText));
    QVERIFY(form.OpenBrowseTable(QStringLiteral("TITLES")));

    m_f->Messages.Clear();
    // A packet with a column the table lacks is refused whole.
    form.ImportFile(write("extra.xml", {title, extra}, {{QStringLiteral("Yy"), QStringLiteral("x")}}));
    QCOMPARE(m_f->Messages.Texts(),
             QStringList{QStringLiteral("Import table does not match the selected database table!\r\rData import failed...")});

    m_f->Messages.Clear();
    // Press answers the confirmation. 'Dr' already exists and 'Yy' is new, so the count grows by
    // one and the note follows it.
    m_f->Messages.Press(QStringLiteral("&Yes"));
    form.ImportFile(write("good.xml", {title}, {{QStringLiteral("Dr")}, {QStringLiteral("Yy")}}));
    QCOMPARE(m_f->Messages.Texts().last(), QStringLiteral("Data imported successfully!"));
    QCOMPARE(Scalar("SELECT COUNT(*) FROM TITLES").toInt(), titles + 1);
    QCOMPARE(Note(&form), QStringLiteral("%1 records").arg(titles + 1));

    // A row the table refuses takes the whole file back, and success is never claimed after it.
    m_f->Messages.Clear();
    m_f->Messages.Press(QStringLiteral("&Yes"));
    // The second value is too long for the table's TITLE; that failure also undoes 'Zz', and the
    // last message ends with the failure text.
    form.ImportFile(write("bad.xml", {TDataPacketField{QStringLiteral("TITLE"), TFieldType::VarChar, 40, 0, true}},
                          {{QStringLiteral("Zz")}, {QStringLiteral("Far too long a title")}}));
    const QStringList texts = m_f->Messages.Texts();
    QVERIFY2(texts.last().endsWith(QLatin1String("\rData import failed!")), qPrintable(texts.join(" | ")));
    QVERIFY(!texts.contains(QStringLiteral("Data imported successfully!")));
    QCOMPARE(Scalar("SELECT COUNT(*) FROM TITLES WHERE TITLE = 'Zz'").toInt(), 0);

    // Only administrators import.
    TfrmBrowse clerk(Context(false), &m_f->Dm.qBrowse);
    // A non-administrator gets ImportNotAllowedText; the file is the good.xml written above.
    m_f->Messages.Clear();
    clerk.ImportFile(dir + QStringLiteral("/good.xml"));
    QCOMPARE(m_f->Messages.Texts(), QStringList{QString::fromLatin1(TfrmBrowse::ImportNotAllowedText)});
    form.FormHide();
}

void TstBaseForms::ClientTableColoursAndGoesToClient()
{
    // The client with an OHS number gets OhsColour in its first cell, and the one without gets
    // OtherColour.
    Exec("INSERT INTO CLIENTS (OBJECT_ID, FAMILY_NAME, GIVEN_NAME, OHS_NUMBER) VALUES "
         "('21111111-2222-3333-4444-555555555555', 'Able', 'Ann', 'AB123')");
    Exec("INSERT INTO CLIENTS (OBJECT_ID, FAMILY_NAME, GIVEN_NAME) VALUES "
         "('31111111-2222-3333-4444-555555555555', 'Baker', 'Bob')");
    TFormContext context = Context();
    qint64 chosen = 0;
    QString opened;
    // These callbacks record what the form asks for in place of moving a main window.
    context.GoToClient = [&chosen](qint64 pk) {
        chosen = pk;
        return true;
    };
    context.OpenWorkArea = [&opened](const QString& name) { opened = name; };
    m_f->Dm.Clients.Open();
    TfrmTable form(context);
    form.setObjectName(QStringLiteral("frmTable"));
    form.FormShow();
    QCOMPARE(form.CommandGroups(), MakeGroupSet({1, 19, 28}));
    QVERIFY(m_f->Messages.Texts().isEmpty());
    TDataset* table = form.GridDataset();
    QCOMPARE(table->RowCount(), 2);
    QAbstractItemModel* model = form.Grid()->Model();
    QCOMPARE(model->data(model->index(0, 0), Qt::BackgroundRole).value<QColor>(), TfrmTable::OhsColour);
    QCOMPARE(model->data(model->index(1, 0), Qt::BackgroundRole).value<QColor>(), TfrmTable::OtherColour);
    // From the last row, GoToClientClick passes that row's CLIENT_PK to GoToClient and then opens
    // frmDetails.
    table->Last();
    form.GoToClientClick();
    QCOMPARE(chosen, table->FieldValue(QStringLiteral("CLIENT_PK")).toLongLong());
    QCOMPARE(opened, QStringLiteral("frmDetails"));
    form.FormHide();
}

void TstBaseForms::ExplorerStaysInTheReportFolder()
{
    // A report folder holding an RTF template and an SQL file side by side.
    const QString reports = m_f->Database.TempDir() + QStringLiteral("/Reports");
    QDir().mkpath(reports + QStringLiteral("/Letters"));
    QFile rtf(reports + QStringLiteral("/Letters/Welcome.rtf"));
    QVERIFY(rtf.open(QIODevice::WriteOnly));
    rtf.write("{\\rtf1\\ansi Welcome to the practice\\par}");
    rtf.close();
    QFile sql(reports + QStringLiteral("/Letters/Welcome.sql"));
    QVERIFY(sql.open(QIODevice::WriteOnly));
    sql.write("SELECT * FROM CLIENTS WHERE CLIENT_PK = :client_pk");
    sql.close();
    TFormContext context = Context();
    context.ReportFolder = reports;
    TfrmExplorer form(context);
    form.FormShow();
    QCOMPARE(form.CommandGroups(), MakeGroupSet({18}));
    auto* tree = form.findChild<QTreeView*>(QStringLiteral("ShellTree"));
    // The tree is rooted at the report folder.
    QCOMPARE(static_cast<QFileSystemModel*>(tree->model())->filePath(tree->rootIndex()), QDir(reports).absolutePath());
    // Select refuses paths outside the report folder, including one that leaves it through '..'.
    QVERIFY(!form.Select(m_f->Database.TempDir()));
    QVERIFY(!form.Select(reports + QStringLiteral("/../Tables")));
    QVERIFY(form.Select(reports + QStringLiteral("/Letters/Welcome.rtf")));
    // A selected RTF can be previewed and modified, and the preview shows its text.
    QVERIFY(form.CanPerform(TOperation::ReportTemplate, QStringLiteral("dxbPreviewReport")));
    QVERIFY(form.CanPerform(TOperation::ReportTemplate, QStringLiteral("dxbModifyReport")));
    QVERIFY(form.PreviewReport());
    QVERIFY(form.findChild<TRichTextEdit*>(QStringLiteral("rePreview"))->toPlainText().contains(
        QLatin1String("Welcome to the practice")));
    // An SQL file can be selected but not previewed.
    QVERIFY(form.Select(reports + QStringLiteral("/Letters/Welcome.sql")));
    QVERIFY(!form.PreviewReport());
}

QTEST_MAIN(TstBaseForms)
#include "tst_BaseForms.moc"
