/*
 * The main window. A horizontal splitter holds the navigator on the left (client picker, recent
 * clients, navigation bar or tree, open work-area list) and a stack of work areas in the centre;
 * menus, a command toolbar and a client strip of filter boxes sit above. Work areas are made on
 * demand by factories registered under lower-cased form names; open ones are held in m_forms,
 * while m_workAreas keeps their order and caps how many stay open. Commands are QActions kept by
 * name in m_commands and routed to the current work area by operation. The strip's boxes rewrite
 * the WHERE clause shared by the client datasets, and every open work area follows. The
 * constructor's order matters: factories first, then commands, then the widgets that look those
 * commands up, then settings and the saved layout.
 */
#include "app/MainForm.h"

#include "app/AboutForm.h"
#include "clients/ClientRules.h"
#include "clients/ui/AddAddressForm.h"
#include "clients/ui/DetailsForm.h"
#include "clients/ui/ExternalClientsForm.h"
#include "clients/ui/SearchForm.h"
#include "app/AdminWorkAreas.h"
#include "app/ClientSelectGrid.h"
#include "app/MainDialogs.h"
#include "claims/ClaimRules.h"
#include "claims/ProviderChoice.h"
#include "claims/ui/BatchPendingDialog.h"
#include "claims/ui/BatchScreens.h"
#include "claims/ui/ClaimsForm.h"
#include "claims/ui/PendingForm.h"
#include "claims/ui/ScheduleScreens.h"
#include "core/data/DatasetRoutines.h"
#include "core/data/TDataset.h"
#include "core/db/EDbError.h"
#include "core/db/TConnection.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/dm/ScalarQuery.h"
#include "core/dm/TdmData.h"
#include "core/messages/TMessenger.h"
#include "core/routines/LookupRoutines.h"
#include "core/routines/SystemRoutines.h"
#include "core/routines/TextRoutines.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/TProfile.h"
#include "core/settings/TSettings.h"
#include "core/shell/Appearance.h"
#include "core/shell/MainWindowRules.h"
#include "core/ui/TLayoutStore.h"
#include "devices/ui/DevicesForm.h"
#include "devices/ui/FittingsForm.h"
#include "forms/BrowseCardsForm.h"
#include "forms/DataForm.h"
#include "forms/EmployeeLettersForm.h"
#include "forms/TemplatesForm.h"
#include "clients/ui/DocumentsForm.h"
#include "clients/ui/NotesForm.h"
#include "clients/ui/RecallCodesForm.h"
#include "clients/ui/RecallsForm.h"
#include "forms/BrowseForm.h"
#include "forms/CustomBrowseForm.h"
#include "forms/CodeLists.h"
#include "forms/ExplorerForm.h"
#include "forms/TableForm.h"
#include "platform/Folders.h"
#include "widgets/TDataGrid.h"
#include "widgets/TDateEdit.h"
#include "widgets/TRecordCard.h"
#include "widgets/TRichTextEdit.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QDockWidget>
#include <QScopeGuard>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QStatusBar>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidgetAction>

#ifndef QUENVAR_PRODUCT_VERSION
// Used for the title and the About box when the build defines no version.
#define QUENVAR_PRODUCT_VERSION "5.0"
#endif

namespace {

const char* NotAvailableText = "Not available yet";
const char* SaveOrCancelText = "Save or cancel changes to the data first!";
const char* NotVisibleText = "This client is not visible in the current View!";

// A work area with work of its own that no dataset holds (a template file being edited) answers CloseQuery:
// false keeps it open. Work areas without it close.
bool MayClose(TfrmCVBasicForm* form)
{
    // The method is looked up by name at run time, so any work-area class can offer CloseQuery()
    // without a shared base method. A form without it counts as closable.
    bool may = true;
    if (form->metaObject()->indexOfMethod("CloseQuery()") >= 0)
        QMetaObject::invokeMethod(form, "CloseQuery", Qt::DirectConnection, Q_RETURN_ARG(bool, may));
    return may;
}

// Captions of the commands whose caption differs from their name.
QString CaptionFor(const QString& name)
{
    // Built once, on first use.
    static const QHash<QString, QString> captions{
        {"dxbRunSearch", "&Search Now"}, {"dxbNewSearch", "&New Search"}, {"dxbGoToClient", "Select Client"},
        {"dxbPrintSearch", "Print List"}, {"dxbDuplicate", "Duplicate"}, {"dxbExpandCategories", "Expand"},
        {"dxbExpandGroups", "Expand All"}, {"dxbPrint", "Print Table"}, {"dxbFilter", "Filter Data"},
        {"dxbLoad", "Load All Data"}, {"dxbTables", "Select Table"}, {"dxbExportQuery", "Export Table"},
        {"dxbSaveOptions", "Save Settings"}, {"dxbExpand", "Expand All"}, {"dxbSaveTemplate", "Save"},
        {"dxbLoadTemplate", "Load"}, {"dxbFindOwner", "Go to Fitting Record"},
        {"dxbDuplicateClaim", "Maintenance Claim"}, {"dxbUnPending", "Remove from Pending"},
        {"dxbParams", "Parameters"}, {"dxbExport", "Export Data Now"}, {"dxbImport", "Import Data Now"},
        {"dxbMerge", "Merge Data Now"}, {"dxbSynchronise", "Synchronise Now"}, {"dxbOvalune", "Process"},
        {"dxbOvaluneExtract", "Send Extract"}, {"dxbCloseWindow", "Close"}, {"dxbExit", "E&xit"},
        {"dxBarDBNavFirst", "First"}, {"dxBarDBNavPrev", "Prior"}, {"dxBarDBNavNext", "Next"},
        {"dxBarDBNavLast", "Last"}, {"dxBarDBNavRefresh", "Refresh"}, {"dxBarDBNavInsert", "Insert"},
        {"dxBarDBNavDelete", "Delete"}, {"dxBarDBNavEdit", "Edit"}, {"dxBarDBNavPost", "Post"},
        {"dxBarDBNavCancel", "Cancel"}, {"dxbLookupClient", "Lookup Client"},
        {"dxbExternalID", "Lookup External ID"}, {"dxbRefreshQuery", "Refresh"},
        {"dxbSendToPending", "Send to e-Claims Pending"}, {"dxb2Weeks", "» 2w"}, {"dxb3Weeks", "» 3w"},
        {"dxb4Weeks", "» 4w"}, {"dxb2Months", "» 2m"}, {"dxb3Months", "» 3m"}, {"dxb6Months", "» 6m"},
        {"dxbPTA", "PTA"}, {"dxbABR", "ABR"}, {"dxbECoG", "ECoG"}, {"dxbCopyL2R", "Copy L to R"},
        {"dxbOHSClient", "OHS Client"}, {"dxBarOHSComplex", "OHS Complex"},
        {"dxbSaveUser", "Save Changes"}, {"dxbCancelUser", "Cancel Changes"},
        {"dxbReconcile", "Reconcile Claims"}, {"dxbReUnzip", "Refresh"}, {"dxbPrintReconcileList", "Print Claim List"},
        {"dxbPrintBatch", "Print Batch File"}, {"dxbPrepareBatch", "Prepare Batch Now"},
    };
    const auto it = captions.constFind(name);
    if (it != captions.constEnd())
        return *it;
    // Any other name is captioned from itself. The first matching prefix is dropped; "dxBar" is
    // tried before "dx" because the case-sensitive "dxb" would not catch it. A space then goes
    // before each capital that follows a lower-case letter: "cxMergeIn" becomes "Merge In", and
    // "dxbSendOHS" becomes "Send OHS".
    QString word = name;
    for (const char* prefix : {"dxBar", "dxb", "dx", "cx"})
        if (word.startsWith(QLatin1String(prefix))) {
            word = word.mid(int(qstrlen(prefix)));
            break;
        }
    QString caption;
    for (int i = 0; i < word.size(); ++i) {
        if (i > 0 && word[i].isUpper() && !word[i - 1].isUpper())
            caption += QLatin1Char(' ');
        caption += word[i];
    }
    return caption;
}

// Used for reads that change nothing: the box fills and the client lookups.
TTransaction::TOptions ReadOnlyOptions()
{
    TTransaction::TOptions options;
    options.ReadOnly = true;
    return options;
}

// Takes the first column of each row, trimmed and name-cased. An empty result leaves the caller's
// "All …" item alone in the box.
QStringList ComboItems(TConnection& db, const QString& sql)
{
    QStringList items;
    TTransaction tr(db, ReadOnlyOptions());
    TStatement st(tr, sql);
    st.Execute();
    while (st.Next())
        items << NameCase(st.Value(0).toString().trimmed());
    return items;
}

QComboBox* AddBox(QToolBar* bar, const QString& name, const QString& tip, QAction** action = nullptr)
{
    auto* box = new QComboBox(bar);
    box->setObjectName(name);
    box->setToolTip(tip);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The toolbar holds the box through a widget action. Hiding or showing that action, not the
    // box, is what takes it off the bar, hence the optional out-parameter.
    QAction* added = bar->addWidget(box);
    added->setObjectName(name + QStringLiteral("Action"));
    if (action)
        *action = added;
    return box;
}

} // namespace

TfrmMain::TfrmMain(const TMainContext& context, QWidget* parent)
    : QMainWindow(parent), m_context(context), m_dm(*context.Data)
{
    setObjectName(QStringLiteral("frmMain"));
    m_productVersion = QStringLiteral(QUENVAR_PRODUCT_VERSION);
    // PendingReminder asks through this member. The answer carries both whether to prepare a batch
    // now and whether to stop asking.
    AskPendingBatch = [this](const QString& text) {
        TdlgBatchPending dialog(text, this);
        TPendingAnswer answer;
        answer.Prepare = dialog.exec() == QDialog::Accepted;
        answer.NeverAgain = dialog.NeverAgain();
        return answer;
    };
    // The splitters and properties registered below are stored here. The saved profile restores
    // them later in the constructor.
    m_layout = std::make_unique<TLayoutStore>(this);

    m_centre = new QStackedWidget(this);
    m_centre->setObjectName(QStringLiteral("pnlWorkArea"));
    // Page 0 of the stack is an empty label, shown while no work area is open.
    auto* empty = new QLabel(m_centre);
    empty->setObjectName(QStringLiteral("lblNoWorkArea"));
    m_centre->addWidget(empty);

    // Base forms: the code lists, the table browser and the client table.
    for (const TCodeList& list : CodeLists())
        RegisterWorkArea(list.FormName,
                         [this, list](QWidget* parent) { return CreateCodeList(list, FormContext(), parent); });
    RegisterWorkArea(QStringLiteral("frmBrowse"), [this](QWidget* parent) {
        auto* browse = new TfrmBrowse(FormContext(), &m_dm.qBrowse, parent);
        // The table browser shows its table chooser.
        browse->ShowTableBox();
        return browse;
    });
    RegisterWorkArea(QStringLiteral("frmTable"), [this](QWidget* parent) { return new TfrmTable(FormContext(), parent); });
    RegisterWorkArea(QStringLiteral("frmExplorer"),
                     [this](QWidget* parent) { return new TfrmExplorer(FormContext(), parent); });
    // The client record: search, details and external clients.
    RegisterWorkArea(QStringLiteral("frmSearch"), [this](QWidget* parent) {
        // Printing the search list is offered to administrators only.
        auto* form = new TfrmSearch(m_dm, m_dm.qrySearch, parent);
        form->SetMayPrint(m_context.Administrator);
        form->GoToClientHandler = [this](qint64 clientPk) {
            ClientChosen(clientPk);
            // Details open only when ClientChosen actually made this client current. Otherwise
            // ClientChosen has already said so and the search stays.
            if (m_dm.Clients.CurrentRow() >= 0 &&
                m_dm.Clients.FieldValue(QStringLiteral("CLIENT_PK")).toLongLong() == clientPk)
                OpenWorkArea(QStringLiteral("frmDetails"));
        };
        return form;
    });
    RegisterWorkArea(QStringLiteral("frmDetails"), [this](QWidget* parent) { return new TfrmDetails(FormContext(), parent); });
    RegisterWorkArea(QStringLiteral("frmExternalClients"),
                     [this](QWidget* parent) { return new TfrmExternalClients(FormContext(), parent); });
    // The new-address button: "Add Address", then the address book is read again for the new entry.
    AddCommand(QStringLiteral("dxbNewAddress"), QStringLiteral("Add Address"), [this] {
        // Without client rules there is no address dialog.
        if (!m_context.ClientRules)
            return;
        TfrmAddAddress dialog(m_dm, m_context.ClientRules->Cipher(), this);
        // The address book is read again only when it is already open, so it is not opened just
        // for this.
        if (dialog.exec() == QDialog::Accepted && m_dm.Address_Book.IsOpen())
            m_dm.Address_Book.Refresh();
    });
    // Clients: notes, recalls, recall codes (in place of the plain code list) and documents.
    RegisterWorkArea(QStringLiteral("frmNotes"), [this](QWidget* parent) { return new TfrmNotes(FormContext(), parent); });
    RegisterWorkArea(QStringLiteral("frmRecalls"),
                     [this](QWidget* parent) { return new TfrmRecalls(FormContext(), parent); });
    RegisterWorkArea(QStringLiteral("frmRecallCodes"),
                     [this](QWidget* parent) { return new TfrmRecallCodes(FormContext(), parent); });
    // The letter lists: employee letters and templates, in place of their plain code lists.
    RegisterWorkArea(QStringLiteral("frmEmployeeLetters"),
                     [this](QWidget* parent) { return new TfrmEmployeeLetters(FormContext(), parent); });
    RegisterWorkArea(QStringLiteral("frmTemplates"),
                     [this](QWidget* parent) { return new TfrmTemplates(FormContext(), parent); });
    RegisterWorkArea(QStringLiteral("frmDocuments"),
                     [this](QWidget* parent) { return new TfrmDocuments(FormContext(), parent); });
    // Administration: the user manager, the options and the default values.
    RegisterAdminWorkAreas(*this, m_context);
    // Devices: the fittings, and the device catalogue in place of its plain code list.
    RegisterWorkArea(QStringLiteral("frmFittings"), [this](QWidget* parent) { return new TfrmFittings(FormContext(), parent); });
    RegisterWorkArea(QStringLiteral("frmDevices"), [this](QWidget* parent) { return new TfrmDevices(FormContext(), parent); });
    // e-Claims: pending claims, batch files, responses and the batch log.
    m_batchScreens = std::make_unique<TBatchScreenContext>();
    // The batch screens get copies of the context values. DeriveFolders later updates ReportFolder
    // in this context when the report folder changes.
    m_batchScreens->Forms = FormContext();
    m_batchScreens->Data = &m_dm;
    m_batchScreens->Db = m_context.Db;
    m_batchScreens->Settings = m_context.Settings;
    m_batchScreens->Login = m_context.Login;
    m_batchScreens->EClaimFolder = m_context.EClaimFolder;
    m_batchScreens->ReportFolder = m_context.ReportFolder;
    m_batchScreens->XmlFolder = QDir(TFolders::ProgramDataFolder()).filePath(QStringLiteral("XML"));
    m_batchScreens->OpenWorkArea = [this](const QString& form) { OpenWorkArea(form); };
    // An empty string when the minor CSID box does not exist yet.
    m_batchScreens->CurrentMinorCsid = [this] { return m_minorCsid ? m_minorCsid->currentText() : QString(); };
    m_batchScreens->BatchPrepared = [this] {
        // Only the pending work area reads again after a batch is prepared, and only when it is
        // the current one.
        if (m_currentForm.compare(QLatin1String("frmPending"), Qt::CaseInsensitive) == 0)
            if (auto* pending = qobject_cast<TfrmPending*>(CurrentWorkArea()))
                pending->Reread();
    };
    m_batchScreens->SetCurrentMinorCsid = [this](const QString& csid) {
        // A CSID the box does not list is ignored.
        if (m_minorCsid && m_minorCsid->findText(csid) >= 0)
            m_minorCsid->setCurrentIndex(m_minorCsid->findText(csid));
    };
    RegisterBatchScreens(*m_batchScreens,
                         [this](const QString& form, TWorkAreaFactory factory) { RegisterWorkArea(form, factory); });
    // Claims: the current client's OHS claims over the claim rules installed at start.
    RegisterWorkArea(QStringLiteral("frmClaims"), [this](QWidget* parent) {
        // Each claims work area takes the claim rules installed on the claims dataset at the time
        // it is made.
        return new TfrmClaims(FormContext(), TClaimRules::InstalledOn(m_dm.Claims), parent);
    });
    // Fee schedules and the provider set-up: their own screens in place of the plain code lists.
    RegisterScheduleScreens([this] { return FormContext(); },
                            [this](const QString& form, TWorkAreaFactory factory) {
                                // The schedule screens register through the same path as every
                                // other work area, so their items become available too.
                                RegisterWorkArea(form, factory);
                            });
    // Commands come first, because the strip, navigator, menus and toolbars look the actions up by
    // name. The strip comes before the toolbars, which dock m_clientBar under the toolbar.
    BuildCommands();
    BuildClientStrip();
    BuildNavigator();
    BuildMenus();
    BuildToolbars();

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("Splitter"));
    split->addWidget(m_navigatorSplit);
    split->addWidget(m_centre);
    split->setStretchFactor(1, 1);
    // Starting sizes only; RestoreLayout below may replace them.
    split->setSizes({230, 1000});
    setCentralWidget(split);
    statusBar()->setObjectName(QStringLiteral("StatusBar"));

    // Registered here so that RestoreLayout below and StoreLayout at exit cover these splitters
    // and properties.
    m_layout->AddSplitter(split);
    m_layout->AddSplitter(m_navigatorSplit);
    m_layout->AddProperty(this, "PendingReminderTag");
    m_layout->AddProperty(this, "BaseWorkArea");
    m_layout->AddProperty(this, "TreeView");
    m_layout->AddProperty(this, "NavigationView");
    m_layout->AddProperty(this, "ProgramFont");
    m_layout->AddProperty(m_commands.value(QStringLiteral("ShowSplitter")), "checked");
    m_layout->AddProperty(m_commands.value(QStringLiteral("ShowOpenWorkareaList")), "checked");
    m_layout->AddProperty(m_commands.value(QStringLiteral("ShowSelectClient1")), "checked");
    m_layout->AddProperty(m_commands.value(QStringLiteral("dxbStretchToolbars")), "checked");
    m_layout->AddProperty(this, "CheckBoxesLeft");

    // ReadSettings fills the recent list and the look before anything shows. ApplyVisibility must
    // run before BuildNavigationTree, which reads m_visibility. The boxes are filled before the
    // saved location is picked.
    ReadSettings();
    RefreshRecentList();
    ShowQuickHints();
    BuildFolderMenus();
    ApplyVisibility();
    BuildNavigationTree();
    FillLocationBox();
    FillCompanyBox();
    {
        // The blocker keeps the saved location from running ViewChange before the window is
        // complete; ViewChange(false) runs once further down.
        const QSignalBlocker block(m_location);
        const int index = m_location->findText(m_context.Settings->ReadText(Setting::MainLocation), Qt::MatchFixedString);
        // Both "not found" (-1) and "All Locations" (0) end up at index 0.
        m_location->setCurrentIndex(index > 0 ? index : 0);
    }

    const TProfile profile(m_context.ProfileFolder, m_context.Settings->Folders().UserName);
    if (profile.IsAvailable()) {
        RestoreLayout(*m_layout, profile, [](const QString& text) { ShowMessageBox(text); });
        RestoreToolbarLayout(this, profile, [](const QString& text) { ShowMessageBox(text); });
    }
    // A restored layout may name a base work area that is no longer valid, so it is checked again.
    m_baseWorkArea = ValidBaseWorkArea(m_baseWorkArea);
    SetBaseWorkArea(m_baseWorkArea);
    SetNavigationView(m_navigationView);
    ApplyMainFont();
    // The base work area decides the navigation group that starts open.
    const QString startGroup = m_baseWorkArea == QLatin1String("frmCalendar") ? QStringLiteral("Calendar")
                                                                                : QStringLiteral("Client");
    // Leaves the last navigation group whose caption matches open.
    for (int i = 0; i < m_navBar->count(); ++i)
        if (m_navBar->itemText(i) == startGroup)
            m_navBar->setCurrentIndex(i);
    {
        // The select box and recent clients as tall as they need, the open work areas as many rows as may
        // be open, the navigation the rest.
        const int row = m_formsList->fontMetrics().height() + 6;
        // Worked example: rows of 20, a maximum of 8 work areas and an 18-pixel header give forms
        // = 160 + 18 + 4 = 182. With a 150-pixel select panel, the navigation gets 760 − 150 − 182
        // = 428.
        const int forms = row * m_workAreas.Maximum() + m_formsBox->layout()->itemAt(0)->sizeHint().height() + 4;
        const int select = m_navigatorSplit->widget(0)->sizeHint().height();
        m_navigatorSplit->setSizes({select, 760 - select - forms, forms});
    }

    m_baseCaption = BaseCaption(m_productVersion, m_context.Settings->ReadText(Setting::ServerName),
                                m_dbNameInTitle, m_context.DatabasePath);
    setWindowTitle(m_baseCaption);
    // The count comes from closing and opening Client_Count. A database error counts as unknown
    // (nullopt) rather than failing the strip.
    m_clientCounter = std::make_unique<TClientCounter>(m_dm.Clients, [this]() -> std::optional<qint64> {
        TDataset& count = m_dm.Client_Count;
        try {
            count.Close();
            count.Open();
            if (count.CurrentRow() >= 0)
                return count.Field(0).AsInteger();
        } catch (const EDbError&) {
        }
        return std::nullopt;
    });
    m_clientCounter->Changed = [this] { ShowClientCount(); };
    m_dm.SetMainWindow(this);
    // New clients take the location and company the window is filtered to; a save shows in the strip.
    if (m_context.ClientRules)
        m_context.ClientRules->SetHooks({[this] {
                                             // Called each time a new client is made, so it reads
                                             // the boxes as they are at that moment, not as they
                                             // were here.
                                             TClientFilters filters;
                                             filters.Location = m_location->currentText();
                                             const TClientFilter filter = CurrentFilter();
                                             filters.CompanyView = filter.View == TClientView::Company;
                                             if (filter.CompanyKey)
                                                 filters.ListFilter = QStringLiteral("COMPANY_PK=%1").arg(*filter.CompanyKey);
                                             return filters;
                                         },
                                         [this] { ShowCurrentClient(true); }, {}});
    // false: the list is opened again only if the boxes change what it was opened with, or if it
    // is closed.
    ViewChange(false);
    // An empty group set hides every grouped command until a work area shows its own groups.
    ShowCommandGroups({});

    // Placed centred across, a third of the free height down.
    resize(1280, 820);
    // Centred across and a third of the way down; qMax keeps the corner on the screen when the
    // window is larger. On a 1920×1040 free area, the 1280×820 window goes to (320, 73).
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect free = screen->availableGeometry();
        move(free.left() + qMax(0, (free.width() - width()) / 2), free.top() + qMax(0, (free.height() - height()) / 3));
    }
}

TfrmMain::~TfrmMain()
{
    // Hooks and the monitor callback capture this window, so they are cleared before it is
    // destroyed.
    m_dm.SetMainWindow(nullptr);
    if (m_context.ClientRules)
        m_context.ClientRules->SetHooks({});
    if (m_context.Db)
        m_context.Db->SetMonitor({});
}

// ---------------------------------------------------------------------------------------------------------
// Commands

QAction* TfrmMain::AddCommand(const QString& name, const QString& caption, const std::function<void()>& run)
{
    // A name already registered returns its existing action, with caption and handler unchanged. A
    // second call never connects its run a second time.
    QAction* action = m_commands.value(name);
    if (action)
        return action;
    // An empty caption falls back to CaptionFor.
    action = new QAction(caption.isEmpty() ? CaptionFor(name) : caption, this);
    action->setObjectName(name);
    m_commands.insert(name, action);
    // The handler runs through RunGuarded, so an exception does not escape the triggered signal.
    if (run)
        connect(action, &QAction::triggered, this, [run] { RunGuarded(run); });
    return action;
}

void TfrmMain::NotAvailable(QAction* action)
{
    action->setEnabled(false);
    action->setToolTip(QString::fromLatin1(NotAvailableText));
    // The "notBuilt" mark lets BuildMenus, ShowCurrentClient and ShowQuickHints tell these
    // commands apart from disabled working ones.
    action->setProperty("notBuilt", true);
}

void TfrmMain::BuildCommands()
{
    // Every grouped command, once; routed ones go to the current work area through Execute.
    for (const QString& name : TCommandGroups::AllCommands()) {
        // The "cx" boxes and the toolbar lookup are widgets; BuildToolbars and BuildClientStrip
        // place them in m_commands.
        if (name.startsWith(QLatin1String("cx")) || name == QLatin1String("dxbLookupClient"))
            continue; // boxes: made with the client strip
        QAction* action = AddCommand(name, {});
        // Grouped commands go through Execute, which also refreshes every command's state
        // afterwards.
        connect(action, &QAction::triggered, this, [this, name] { Execute(name); });
    }
    // Tag 1 marks commands that need an edit under way; RunRouted skips them when there is none.
    for (const QString& name : TCommandGroups::AllCommands())
        if (m_commands.contains(name) && TCommandGroups::NeedsEditState(name))
            m_commands[name]->setProperty("tag", 1);
    // The toolbar lookup finds clients by lookup ID, or by external ID while this is down.
    m_commands[QStringLiteral("dxbExternalID")]->setCheckable(true);

    // Closed non-quietly, so a FormHide error is shown.
    AddCommand(QStringLiteral("dxbCloseWindow"), {}, [this] {
        if (TfrmCVBasicForm* form = CurrentWorkArea())
            CloseWorkArea(form, false);
    });
    AddCommand(QStringLiteral("dxbExit"), {}, [this] { close(); });
    AddCommand(QStringLiteral("actRefresh"), QStringLiteral("Refresh Data"), [this] {
        // The client list is refreshed in place; any other dataset is closed and opened again.
        TDataset* dataset = NavigatorDataset();
        if (!dataset || !dataset->IsOpen())
            return;
        if (dataset == &m_dm.Clients)
            dataset->Refresh();
        else {
            dataset->Close();
            dataset->Open();
        }
    })->setShortcut(QKeySequence::Refresh);

    // Client navigation.
    AddCommand(QStringLiteral("dxbFirstClient"), QStringLiteral("First Client"),
               [this] { ClientStepped(&TDataset::First); });
    // Each step is a TDataset member pointer. ClientStepped also records the client in the recent
    // list and refreshes the strip.
    AddCommand(QStringLiteral("sbPrevClient"), QStringLiteral("Previous Client"),
               [this] { ClientStepped(&TDataset::Prior); });
    AddCommand(QStringLiteral("sbNextClient"), QStringLiteral("Next Client"),
               [this] { ClientStepped(&TDataset::Next); });
    AddCommand(QStringLiteral("dxbLastClient"), QStringLiteral("Last Client"),
               [this] { ClientStepped(&TDataset::Last); });
    AddCommand(QStringLiteral("sbClient"), QStringLiteral("Client Details"), [this] { OpenWorkArea("frmDetails"); });

    // Lookup ordering.
    auto* ordering = new QActionGroup(this);
    // The two orderings are exclusive through the action group. ByLookupID's toggled signal
    // reorders the select box, as connected in BuildNavigator.
    for (const auto& [name, caption] : {std::pair{"ByLookupID", "By &Lookup ID"}, std::pair{"ByName", "By &Name"}}) {
        QAction* action = AddCommand(QString::fromLatin1(name), QString::fromLatin1(caption));
        action->setCheckable(true);
        ordering->addAction(action);
    }
    // By name is the starting order.
    m_commands[QStringLiteral("ByName")]->setChecked(true);

    // Base work area.
    auto* base = new QActionGroup(this);
    // Each action's data holds its form name, which SetBaseWorkArea compares when it ticks the
    // current one.
    for (const auto& [name, caption, form] :
         {std::tuple{"SearchforClient1", "Search for Client", "frmSearch"},
          std::tuple{"Calendar1", "Calendar", "frmCalendar"}, std::tuple{"ClientDetails1", "Client Details", "frmDetails"}}) {
        const QString formName = QString::fromLatin1(form);
        QAction* action = AddCommand(QString::fromLatin1(name), QString::fromLatin1(caption),
                                     [this, formName] { SetBaseWorkArea(formName); });
        action->setCheckable(true);
        action->setData(formName);
        base->addAction(action);
    }

    // The look: navigation views, toolbar looks, skins.
    auto* views = new QActionGroup(this);
    // The captions and viewCommands are matched by index, so both lists must stay in the same
    // order.
    const QStringList viewCaptions = NavigationViewCaptions();
    const QList<std::pair<const char*, TNavigationView>> viewCommands{
        {"OfficeView", TNavigationView::Office}, {"XPView", TNavigationView::XP},
        {"VistaView", TNavigationView::Vista},   {"ExplorerView", TNavigationView::Explorer},
        {"FlatView", TNavigationView::Flat},     {"TreeView", TNavigationView::Tree}};
    for (int i = 0; i < viewCommands.size(); ++i) {
        const TNavigationView view = viewCommands.at(i).second;
        const QString name = QString::fromLatin1(viewCommands.at(i).first);
        QAction* action = AddCommand(name, viewCaptions.at(i), [this, view] {
            // The flat view also turns skins off and flattens the toolbars; SetNavigationView then
            // applies these through ApplyLook.
            if (view == TNavigationView::Flat) {
                // The flat view is the plain look throughout: no skin, flat toolbars.
                m_useSkins = false;
                // Set before SetNavigationView so that its ApplyLook uses the flat toolbars.
                m_toolbarKind = int(TToolbarKind::Flat);
            }
            SetNavigationView(int(view));
        });
        action->setCheckable(true);
        action->setData(int(view));
        views->addAction(action);
    }
    // Only a starting tick; SetNavigationView in the constructor ticks the real view.
    m_commands[QStringLiteral("OfficeView")]->setChecked(true);
    auto* toolbarLooks = new QActionGroup(this);
    for (const auto& [name, caption, kind] :
         {std::tuple{"FlatToolbars", "Flat Toolbars", TToolbarKind::Flat},
          std::tuple{"StandardToolbars", "Standard Toolbars", TToolbarKind::Standard},
          std::tuple{"UltraFlatToolbars", "Ultra Flat Toolbars", TToolbarKind::UltraFlat},
          std::tuple{"OfficeStyleToolbars", "Office 2003 Toolbars", TToolbarKind::Office2003}}) {
        // The data holds the kind, which ApplyLook compares to tick the current look.
        const int look = int(kind);
        QAction* action = AddCommand(QString::fromLatin1(name), QString::fromLatin1(caption),
                                     [this, look] { SetToolbarStyle(look, m_nativeStyle); });
        action->setCheckable(true);
        action->setData(look);
        toolbarLooks->addAction(action);
    }
    QAction* stretch = AddCommand(QStringLiteral("dxbStretchToolbars"), QStringLiteral("Stretch Toolbars"));
    stretch->setCheckable(true);
    // toggled, unlike triggered, also fires when a restored layout sets the check.
    // SetStretchToolbars blocks signals when it syncs the check itself.
    connect(stretch, &QAction::toggled, this, [this](bool on) { SetStretchToolbars(on); });
    QAction* native = AddCommand(QStringLiteral("NativeStyle1"), QStringLiteral("Native Style"));
    native->setCheckable(true);
    // triggered fires only on a user's click, so ApplyLook's setChecked does not re-run it.
    connect(native, &QAction::triggered, this, [this](bool on) { SetToolbarStyle(m_toolbarKind, on); });
    QAction* useSkins = AddCommand(QStringLiteral("UseSkins1"), QStringLiteral("Use Skins"));
    useSkins->setCheckable(true);
    connect(useSkins, &QAction::triggered, this, [this](bool on) { UseSkins(on); });
    auto* skins = new QActionGroup(this);
    for (const QString& caption : SkinCaptions()) {
        // The command name is "Skin" plus the skin's name, and its data holds that name; ApplySkin
        // and the Select Skin menu build the same name.
        const QString name = SkinName(caption);
        QAction* action =
            AddCommand(QStringLiteral("Skin") + name, caption, [this, name] { ApplySkin(name); });
        action->setCheckable(true);
        action->setData(name);
        skins->addAction(action);
    }
    QAction* splitter = AddCommand(QStringLiteral("ShowSplitter"), QStringLiteral("Show Splitter"));
    splitter->setCheckable(true);
    splitter->setChecked(true);
    // Handle 1 is the bar between the navigator and the work area.
    connect(splitter, &QAction::toggled, this, [this](bool on) {
        if (auto* split = centralWidget() ? qobject_cast<QSplitter*>(centralWidget()) : nullptr)
            split->handle(1)->setVisible(on);
    });
    AddCommand(QStringLiteral("ExpandTree"), QStringLiteral("Expand Tree"), [this] { m_tree->expandAll(); });
    AddCommand(QStringLiteral("CollapseTree"), QStringLiteral("Collapse Tree"), [this] { m_tree->collapseAll(); });
    QAction* showForms = AddCommand(QStringLiteral("ShowOpenWorkareaList"), QStringLiteral("Show Open Work-Areas"));
    showForms->setCheckable(true);
    showForms->setChecked(true);
    connect(showForms, &QAction::toggled, this, [this](bool on) { m_formsBox->setVisible(on); });
    AddCommand(QStringLiteral("DefaultOpenWorkAreasListHeight"), QStringLiteral("Default Open Work-Areas List Height"),
               [this] {
                   // Sizes the last pane, the open work-area list, to fit the maximum number of
                   // open work areas. Rows of 18 and a maximum of 8 with an 18-pixel header give
                   // 144 + 18 + 4 = 166.
                   const int row = m_formsList->fontMetrics().height() + 4;
                   QList<int> sizes = m_navigatorSplit->sizes();
                   sizes.last() = row * m_workAreas.Maximum() + m_formsBox->layout()->itemAt(0)->sizeHint().height() + 4;
                   m_navigatorSplit->setSizes(sizes);
               });
    QAction* showSelect = AddCommand(QStringLiteral("ShowSelectClient1"), QStringLiteral("Show Select Client"));
    showSelect->setCheckable(true);
    showSelect->setChecked(true);
    // Hide only unchecks Show, whose toggled signal hides the select box.
    AddCommand(QStringLiteral("HideSelectClient1"), QStringLiteral("Hide Select Client"),
               [showSelect] { showSelect->setChecked(false); });

    // Help, links and tools of the main window itself.
    AddCommand(QStringLiteral("Contents1"), QStringLiteral("Contents"), [this] { ShowHelp(true); });
    AddCommand(QStringLiteral("ContextHelp"), QStringLiteral("Help"), [this] { ShowHelp(false); })
        ->setShortcut(QKeySequence::HelpContents);
    AddCommand(QStringLiteral("About"), QStringLiteral("About Quenvar"), [this] { ShowAbout(); });
    QAction* monitor = AddCommand(QStringLiteral("MonitorDatabase1"), QStringLiteral("Monitor Database"));
    monitor->setCheckable(true);
    // The monitor starts or stops inside RunGuarded, so a connection error does not escape the
    // signal.
    connect(monitor, &QAction::toggled, this, [this](bool on) { RunGuarded([this, on] { ToggleMonitor(on); }); });
    AddCommand(QStringLiteral("dxbResetStatus"), QStringLiteral("Reset Appointment Status..."), [this] { OpenResetStatus(); });

    // Commands of Parts still to come: present, and saying so.
    for (const auto& [name, caption] :
         {std::pair{"dxbProcessLog", "Process Log"}, std::pair{"dxbQuickForms", "Quick Forms"},
          std::pair{"dxbQuickReports", "Quick Reports"}, std::pair{"dxbLabels", "Labels"},
          std::pair{"dxbOHSExtract", "OHS Extract"}, std::pair{"dxbFollowUpLists", "Mail Merge Follow-up Lists"},
          std::pair{"dxbCustomQuickReports", "Custom Quick Reports"}, std::pair{"dxbCharts", "Charts"},
         })
        NotAvailable(AddCommand(QString::fromLatin1(name), QString::fromLatin1(caption)));
    // The follow-up lists are reached from the mail merge menu, not as a command of their own.
    m_commands[QStringLiteral("dxbFollowUpLists")]->setVisible(false);
    // Each quick-report file becomes a disabled command. BuildMenus gathers the not-built commands
    // whose names begin "dxbQ" into the Quick menu.
    for (const char* report : {"QMaintenanceExpired.sql", "QRejectedOutstanding.sql", "QUnsubmitted.sql",
                               "QThreeYearTests.sql", "QFiveYearFittings.sql", "QAdjustment Candidates.sql",
                               "QRehabCandidates.sql", "QRehabWaiting.sql", "QTwoYearFittings.sql",
                               "QDailyOrders.sql", "QOrders.sql", "QRepairs.sql", "QMaintenanceReceived.sql",
                               "QMaintenanceDue.sql", "QRecalls.sql"}) {
        const QString file = QString::fromLatin1(report);
        NotAvailable(AddCommand(QStringLiteral("dxb") + QuickReportInstanceName(FileCaption(file)).mid(3),
                                FileCaption(file).mid(1)));
    }
}

void TfrmMain::BuildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("FileMenu"));
    // Command returns the action registered under a name. The menus reuse the same actions, so
    // state set on a command shows everywhere it is placed.
    file->addAction(Command("dxbCloseWindow"));
    file->addSeparator();
    file->addAction(Command("dxbExit"));

    QMenu* client = bar->addMenu(QStringLiteral("&Client"));
    client->setObjectName(QStringLiteral("ClientMenu"));
    for (const char* name : {"dxbFirstClient", "sbPrevClient", "sbNextClient", "dxbLastClient"})
        client->addAction(Command(name));
    client->addSeparator();
    client->addAction(Command("ByLookupID"));
    client->addAction(Command("ByName"));
    client->addSeparator();
    client->addAction(Command("dxbResetStatus"));

    QMenu* commands = bar->addMenu(QStringLiteral("C&ommands"));
    commands->setObjectName(QStringLiteral("CommandsMenu"));
    // A command that belongs to several groups is added only once. A separator follows only a
    // group that added something, so a group whose commands were all placed earlier leaves no
    // empty section.
    for (const TCommandGroup& group : TCommandGroups::All()) {
        bool any = false;
        for (const QString& name : group.Commands)
            if (QAction* action = Command(name)) {
                if (!commands->actions().contains(action)) {
                    commands->addAction(action);
                    any = true;
                }
            }
        if (any)
            commands->addSeparator();
    }
    commands->addAction(Command("actRefresh"));

    QMenu* reports = bar->addMenu(QStringLiteral("&Reports"));
    reports->setObjectName(QStringLiteral("ReportsMenu"));
    QMenu* quick = reports->addMenu(QStringLiteral("Quick"));
    quick->setObjectName(QStringLiteral("QuickPopup"));
    // Only not-built commands named "dxbQ…" go here, without the two general quick commands, which
    // the Reports menu lists itself.
    for (QAction* action : m_commands)
        if (action->objectName().startsWith(QLatin1String("dxbQ")) && action->property("notBuilt").toBool() &&
            action->objectName() != QLatin1String("dxbQuickForms") &&
            action->objectName() != QLatin1String("dxbQuickReports"))
            quick->addAction(action);
    for (const char* name : {"dxbQuickReports", "dxbCustomQuickReports", "dxbCharts", "dxbQuickForms", "dxbLabels",
                             "dxbOHSExtract", "dxbProcessLog", "dxbFollowUpLists"})
        reports->addAction(Command(name));

    QMenu* view = bar->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("ViewMenu"));
    QMenu* base = view->addMenu(QStringLiteral("Base Work-Area"));
    base->setObjectName(QStringLiteral("BaseWorkAreaMenu"));
    for (const char* name : {"SearchforClient1", "Calendar1", "ClientDetails1"})
        base->addAction(Command(name));
    QMenu* navigation = view->addMenu(QStringLiteral("Navigation"));
    navigation->setObjectName(QStringLiteral("NavigationViewMenu"));
    for (const char* name : {"OfficeView", "XPView", "VistaView", "ExplorerView", "FlatView", "TreeView"})
        navigation->addAction(Command(name));
    view->addAction(Command("ExpandTree"));
    view->addAction(Command("CollapseTree"));
    view->addSeparator();
    view->addAction(Command("ShowOpenWorkareaList"));
    view->addAction(Command("DefaultOpenWorkAreasListHeight"));
    view->addAction(Command("ShowSelectClient1"));
    view->addAction(Command("ShowSplitter"));
    view->addSeparator();
    QMenu* toolbars = view->addMenu(QStringLiteral("Toolbars"));
    toolbars->setObjectName(QStringLiteral("ToolbarsMenu"));
    toolbars->menuAction()->setObjectName(QStringLiteral("Toolbars1"));
    // The submenu's action is registered as a command so that ApplyLook can enable or disable it
    // by name.
    m_commands.insert(QStringLiteral("Toolbars1"), toolbars->menuAction());
    for (const char* name : {"FlatToolbars", "StandardToolbars", "UltraFlatToolbars", "OfficeStyleToolbars"})
        toolbars->addAction(Command(name));
    toolbars->addSeparator();
    toolbars->addAction(Command("NativeStyle1"));
    toolbars->addAction(Command("dxbStretchToolbars"));
    view->addAction(Command("UseSkins1"));
    QMenu* skins = view->addMenu(QStringLiteral("Select Skin"));
    skins->setObjectName(QStringLiteral("SelectSkinMenu"));
    skins->menuAction()->setObjectName(QStringLiteral("SelectSkin1"));
    // Likewise, the skin submenu is enabled only while skins are in use.
    m_commands.insert(QStringLiteral("SelectSkin1"), skins->menuAction());
    for (const QString& caption : SkinCaptions())
        skins->addAction(Command(QStringLiteral("Skin") + SkinName(caption)));

    QMenu* tools = bar->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(QStringLiteral("ToolsMenu"));
    tools->addAction(Command("MonitorDatabase1"));

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("HelpMenu"));
    help->addAction(Command("Contents1"));
    help->addAction(Command("ContextHelp"));
    help->addSeparator();
    help->addAction(Command("About"));
}

void TfrmMain::BuildToolbars()
{
    m_toolbar = addToolBar(QStringLiteral("Toolbar"));
    m_toolbar->setObjectName(QStringLiteral("Toolbar"));
    m_toolbar->addAction(Command("dxbCloseWindow"));
    m_toolbar->addSeparator();
    // A command that belongs to several groups is placed once; visibility per group is handled by
    // ShowCommandGroups.
    QStringList placed;
    for (const TCommandGroup& group : TCommandGroups::All())
        for (const QString& name : group.Commands) {
            if (placed.contains(name))
                continue;
            placed << name;
            if (QAction* action = Command(name))
                m_toolbar->addAction(action);
        }
    // The period boxes belong to group 30 and show with it.
    m_start = new TDateBox(QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1), m_toolbar);
    m_start->setObjectName(QStringLiteral("cxStartEdit"));
    m_start->setCalendarPopup(true);
    m_start->setDisplayFormat(QStringLiteral("d/MM/yyyy"));
    // The period starts on the first of the current month and ends today: on the 17th it covers
    // the 1st to the 17th.
    m_end = new TDateBox(QDate::currentDate(), m_toolbar);
    m_end->setObjectName(QStringLiteral("cxEndEdit"));
    m_end->setCalendarPopup(true);
    m_end->setDisplayFormat(QStringLiteral("d/MM/yyyy"));
    // Both boxes are inserted before dxbRefreshQuery, so they sit just ahead of it in the toolbar.
    QAction* start = m_toolbar->insertWidget(Command("dxbRefreshQuery"), m_start);
    start->setObjectName(QStringLiteral("cxStart"));
    QAction* end = m_toolbar->insertWidget(Command("dxbRefreshQuery"), m_end);
    end->setObjectName(QStringLiteral("cxEnd"));
    // Registered under their cx names so that ShowCommandGroups shows and hides them with their
    // group.
    m_commands.insert(QStringLiteral("cxStart"), start);
    m_commands.insert(QStringLiteral("cxEnd"), end);
    // Either box recomputes the period: the end is corrected, then the period goes to the current
    // work area.
    connect(m_start, &QDateEdit::dateChanged, this, [this] { RunGuarded([this] { PeriodStartChanged(); }); });
    connect(m_end, &QDateEdit::dateChanged, this, [this] { RunGuarded([this] { PeriodStartChanged(); }); });
    // The merge source box of the merge work area.
    auto* mergeIn = new QComboBox(m_toolbar);
    // The merge source box is placed on the toolbar and registered as cxMergeIn, so it shows and
    // hides with its command group.
    mergeIn->setObjectName(QStringLiteral("cxMergeInBox"));
    QAction* merge = m_toolbar->addWidget(mergeIn);
    merge->setObjectName(QStringLiteral("cxMergeIn"));
    m_commands.insert(QStringLiteral("cxMergeIn"), merge);
    auto* lookup = new QLineEdit(m_toolbar);
    lookup->setObjectName(QStringLiteral("dxbLookupClientEdit"));
    lookup->setPlaceholderText(QStringLiteral("Lookup ID"));
    lookup->setMaximumWidth(120);
    QAction* lookupAction = m_toolbar->addWidget(lookup);
    lookupAction->setObjectName(QStringLiteral("dxbLookupClient"));
    m_commands.insert(QStringLiteral("dxbLookupClient"), lookupAction);
    // The box is emptied before the lookup, so it clears even when the lookup fails or finds
    // nothing.
    connect(lookup, &QLineEdit::returnPressed, this, [this, lookup] {
        RunGuarded([this, lookup] {
            const QString text = lookup->text().trimmed();
            lookup->clear();
            ToolbarLookup(text);
        });
    });

    // While the toolbars stretch, this takes the room between the commands and "Close" at the far end.
    auto* spacer = new QWidget(m_toolbar);
    spacer->setObjectName(QStringLiteral("ToolbarStretch"));
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Hidden until the toolbars are stretched; SetStretchToolbars shows it.
    m_toolbarSpacer = m_toolbar->addWidget(spacer);
    m_toolbarSpacer->setObjectName(QStringLiteral("ToolbarStretchAction"));
    m_toolbarSpacer->setVisible(false);

    // The break puts the client strip on a row of its own under the toolbar.
    addToolBarBreak();
    addToolBar(Qt::TopToolBarArea, m_clientBar);
}

void TfrmMain::BuildClientStrip()
{
    m_clientBar = new QToolBar(QStringLiteral("Client"), this);
    m_clientBar->setObjectName(QStringLiteral("ClientBar"));
    m_currentClient = new QLabel(m_clientBar);
    m_currentClient->setObjectName(QStringLiteral("dxbCurrentClient"));
    // Plain text, so a client name containing markup shows as typed.
    m_currentClient->setTextFormat(Qt::PlainText);
    m_currentClient->setMinimumWidth(320);
    QFont bold = m_currentClient->font();
    bold.setBold(true);
    m_currentClient->setFont(bold);
    m_clientBar->addWidget(m_currentClient);
    const QList<std::pair<const char*, QStyle::StandardPixmap>> steps{
        {"dxbFirstClient", QStyle::SP_MediaSkipBackward}, {"sbPrevClient", QStyle::SP_MediaSeekBackward},
        {"sbNextClient", QStyle::SP_MediaSeekForward}, {"dxbLastClient", QStyle::SP_MediaSkipForward}};
    // The same actions as in the Client menu, so the icons set here show there too.
    for (const auto& [name, icon] : steps) {
        QAction* action = Command(name);
        action->setIcon(style()->standardIcon(icon));
        m_clientBar->addAction(action);
    }
    m_counter = new QLabel(m_clientBar);
    m_counter->setObjectName(QStringLiteral("dxbCounter"));
    m_counter->setMinimumWidth(110);
    m_counter->setAlignment(Qt::AlignCenter);
    m_clientBar->addWidget(m_counter);
    m_clientBar->addSeparator();

    // CurrentFilter turns each box's index into its enum, so the name lists must stay in the
    // enum's order.
    m_view = AddBox(m_clientBar, QStringLiteral("dxbView"), QStringLiteral("View"));
    m_view->addItems(ClientViewNames());
    m_status = AddBox(m_clientBar, QStringLiteral("dxbStatus"), QStringLiteral("Status"));
    m_status->addItems(ClientStatusNames());
    m_location = AddBox(m_clientBar, QStringLiteral("dxbLocation"), QStringLiteral("Location"));
    m_company = AddBox(m_clientBar, QStringLiteral("dxbCompany"), QStringLiteral("Company"), &m_companyAction);
    m_companyAction->setVisible(false);
    for (QComboBox* box : {m_view, m_status, m_location, m_company})
        connect(box, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_fillingBoxes)
                RunGuarded([this] { ViewChange(); });
        });
    m_clientBar->addSeparator();
    m_provider = AddBox(m_clientBar, QStringLiteral("dxbProvider"), QStringLiteral("Service Provider"));
    m_minorCsid = AddBox(m_clientBar, QStringLiteral("dxbMinorCSID"), QStringLiteral("Minor CSID"));
    // Relies on the provider and minor CSID boxes being the last two actions added to the strip.
    m_commands.insert(QStringLiteral("dxbProvider"), m_clientBar->actions().at(m_clientBar->actions().size() - 2));
    m_commands.insert(QStringLiteral("dxbMinorCSID"), m_clientBar->actions().last());
    // A new provider refills the minor CSIDs. When the current CSID is not listed, indexOf gives
    // -1 and nothing is selected.
    connect(m_provider, &QComboBox::currentTextChanged, this, [this](const QString& provider) {
        if (m_fillingBoxes)
            return;
        RunGuarded([this, provider] {
            m_minorCsid->clear();
            const TMinorCsidChoice choice = TProviderChoice(m_dm, *m_context.Settings).Choose(provider);
            m_minorCsid->addItems(choice.MinorCsids);
            m_minorCsid->setCurrentIndex(int(choice.MinorCsids.indexOf(choice.Current)));
            // The minor CSID box shows only for the counts that TProviderChoice::BoxShown accepts.
            if (QAction* box = m_commands.value(QStringLiteral("dxbMinorCSID")))
                box->setVisible(TProviderChoice::BoxShown(m_minorCsid->count()));
        });
    });
}

void TfrmMain::BuildNavigator()
{
    m_navigatorSplit = new QSplitter(Qt::Vertical, this);
    m_navigatorSplit->setObjectName(QStringLiteral("pnlNavigator"));

    auto* select = new QWidget(m_navigatorSplit);
    select->setObjectName(QStringLiteral("pnlSelectClient"));
    auto* selectLayout = new QVBoxLayout(select);
    selectLayout->setContentsMargins(2, 2, 2, 2);
    m_select = new TClientSelectGrid(select);
    // Right-clicking the select box offers Hide Select Client.
    m_select->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_select->addAction(Command("HideSelectClient1"));
    m_select->SetLookup([this](const QString& prefix) { return LookupRows(prefix); });
    connect(m_select, &TClientSelectGrid::ClientChosen, this,
            [this](qint64 pk) { RunGuarded([this, pk] { ClientChosen(pk); }); });
    // The show command's check state drives the select box's visibility directly.
    connect(Command("ShowSelectClient1"), &QAction::toggled, m_select, &QWidget::setVisible);
    connect(Command("ByLookupID"), &QAction::toggled, m_select, &TClientSelectGrid::SetByLookupId);
    selectLayout->addWidget(m_select);
    m_mruList = new QListWidget(select);
    m_mruList->setObjectName(QStringLiteral("MRUClientList"));
    m_mruList->setToolTip(QStringLiteral("Recent clients: click to select, right click to remove, Ctrl + right click "
                                         "to clear"));
    // Mouse presses arrive at the viewport, not the list, so the filter goes there.
    m_mruList->viewport()->installEventFilter(this);
    selectLayout->addWidget(m_mruList);
    select->setLayout(selectLayout);

    auto* navigation = new QWidget(m_navigatorSplit);
    auto* navLayout = new QVBoxLayout(navigation);
    navLayout->setContentsMargins(0, 0, 0, 0);
    m_navBar = new QToolBox(navigation);
    m_navBar->setObjectName(QStringLiteral("dxNavBar"));
    m_tree = new QTreeWidget(navigation);
    m_tree->setObjectName(QStringLiteral("tvNav"));
    m_tree->setHeaderHidden(true);
    // Hidden until the tree view is chosen; SetNavigationView swaps the tree and the bar.
    m_tree->setVisible(false);
    connect(m_tree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* node) { RunGuarded([this, node] { ChooseTreeNode(node); }); });
    navLayout->addWidget(m_navBar);
    navLayout->addWidget(m_tree);
    // Setting the view box runs ViewChange through its currentIndexChanged handler.
    connect(m_navBar, &QToolBox::currentChanged, this, [this](int index) {
        // Leaving the industrial group gives the client list back its whole view.
        if (m_navBar->itemText(index) != QLatin1String("Industrial") && m_view->currentIndex() == int(TClientView::Company))
            m_view->setCurrentIndex(int(TClientView::AllClients));
    });

    m_formsBox = new QWidget(m_navigatorSplit);
    m_formsBox->setObjectName(QStringLiteral("sbForms"));
    auto* formsLayout = new QVBoxLayout(m_formsBox);
    formsLayout->setContentsMargins(0, 0, 0, 0);
    formsLayout->setSpacing(0);
    auto* header = new QLabel(QStringLiteral("Open Work-Areas"), m_formsBox);
    header->setObjectName(QStringLiteral("lbFormsHeader"));
    header->setAutoFillBackground(true);
    header->setBackgroundRole(QPalette::Mid);
    header->setContentsMargins(4, 2, 4, 2);
    formsLayout->addWidget(header);
    m_formsList = new QListWidget(m_formsBox);
    m_formsList->setObjectName(QStringLiteral("lbForms"));
    m_formsList->setToolTip(QStringLiteral("Click to bring a work area to the front, right click to close it"));
    // As with the recent list, presses are caught on the viewport so that right clicks close work
    // areas.
    m_formsList->viewport()->installEventFilter(this);
    formsLayout->addWidget(m_formsList);

    m_navigatorSplit->addWidget(select);
    m_navigatorSplit->addWidget(navigation);
    m_navigatorSplit->addWidget(m_formsBox);
    // Only the navigation pane stretches; the select panel and the open work-area list keep their
    // sizes.
    m_navigatorSplit->setStretchFactor(0, 0);
    m_navigatorSplit->setStretchFactor(1, 1);
    m_navigatorSplit->setStretchFactor(2, 0);
    select->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

void TfrmMain::BuildNavigationTree()
{
    // The tree and the bar are rebuilt from nothing. Old pages are deleted later because they may
    // be in use by the event being handled.
    m_tree->clear();
    while (m_navBar->count() > 0) {
        QWidget* page = m_navBar->widget(0);
        m_navBar->removeItem(0);
        page->deleteLater();
    }
    for (const TNavGroup& group : TNavigation::Groups()) {
        // Hidden groups get neither a page nor a tree node.
        if (!m_visibility.GroupVisible(group.ObjectName))
            continue;
        auto* page = new QWidget;
        page->setObjectName(group.ObjectName);
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->setSpacing(1);
        auto* node = new QTreeWidgetItem(m_tree, {group.Caption});
        node->setData(0, Qt::UserRole, group.Caption);
        for (const TNavItem& item : group.Items) {
            // Items without a command of their own get one routed by caption to
            // ChooseNavigationItem. On a rebuild, AddCommand returns that action and the
            // connection is not made twice.
            QAction* action = m_commands.value(item.ObjectName);
            if (!action) {
                // The caption keeps its "&&": a single "&" would underline the next letter on the button.
                action = AddCommand(item.ObjectName, item.Caption);
                const QString caption = item.Caption;
                connect(action, &QAction::triggered, this,
                        [this, caption] { RunGuarded([this, caption] { ChooseNavigationItem(caption); }); });
            }
            // Whether an item works decides its enabled state and tooltip, whether or not it is
            // shown.
            const bool available = ItemAvailable(item);
            action->setEnabled(available);
            action->setToolTip(available ? TNavigation::DisplayCaption(item.Caption) : QString::fromLatin1(NotAvailableText));
            // A hidden item gets neither a button nor a tree node.
            if (!m_visibility.ItemVisible(item.ObjectName)) {
                action->setVisible(false);
                continue;
            }
            // An item hidden by earlier settings (External Clients before the practice used them) shows.
            action->setVisible(true);
            // The button takes its text, enabled state and tooltip from the action.
            auto* button = new QToolButton(page);
            button->setDefaultAction(action);
            button->setObjectName(item.ObjectName + QStringLiteral("Button"));
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            button->setAutoRaise(true);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            layout->addWidget(button);
            // The Calendar group has buttons but no tree children; its top node opens the calendar
            // in ChooseTreeNode.
            if (group.Caption == QLatin1String("Calendar"))
                continue;
            auto* child = new QTreeWidgetItem(node, {TNavigation::DisplayCaption(item.Caption)});
            // UserRole holds the item's raw caption, which the lookups by caption expect; the node
            // shows the display caption.
            child->setData(0, Qt::UserRole, item.Caption);
            child->setDisabled(!available);
            // Test children carry their form name in UserRole + 1, which ChooseTreeNode opens
            // directly.
            if (item.Caption == QLatin1String("Tests")) {
                for (const auto& [caption, form] : TNavigation::TestChildren()) {
                    auto* test = new QTreeWidgetItem(child, {caption});
                    test->setData(0, Qt::UserRole, caption);
                    test->setData(0, Qt::UserRole + 1, form);
                    test->setDisabled(!IsAvailable(form));
                }
                child->setExpanded(true);
            }
        }
        layout->addStretch(1);
        // A group of more than 15 items is wrapped in a scroll area.
        if (group.Items.size() > 15) {
            auto* scroll = new QScrollArea;
            scroll->setObjectName(group.ObjectName + QStringLiteral("Scroll"));
            scroll->setWidget(page);
            scroll->setWidgetResizable(true);
            scroll->setFrameShape(QFrame::NoFrame);
            m_navBar->addItem(scroll, group.Caption);
        } else {
            m_navBar->addItem(page, group.Caption);
        }
        // The Client node starts expanded.
        if (group.Caption == QLatin1String("Client"))
            node->setExpanded(true);
    }
}

bool TfrmMain::ItemAvailable(const TNavItem& item) const
{
    // Appointments is available only once the calendar form is registered.
    if (item.Caption == QLatin1String("Appointments"))
        return IsAvailable(QStringLiteral("frmCalendar"));
    // These items run main-window actions, not work areas, so they are always available.
    if (item.Caption == QLatin1String("Default Preferences") || item.Caption == QLatin1String("Connect to Medicare") ||
        item.Caption == QLatin1String("Prepare Batch") || item.Caption == QLatin1String("Reset Batch Log"))
        return true;
    // Items with a handler of their own are not available; any other item needs its form
    // registered.
    return !item.OwnHandler() && IsAvailable(item.FormName);
}

void TfrmMain::BuildFolderMenus()
{
    m_folderMenus = TFolderMenus::Read(m_context.ReportFolder);
    // Mail merge, quick forms, labels, letters and charts run work areas still to come: each file is listed,
    // and each command says it is not available yet.
    auto fill = [this](const QString& menuName, const QString& caption, const QList<TFolderMenuItem>& items) {
        // A menu is found by object name anywhere under the menu bar; a missing one is made under
        // Reports.
        QMenu* menu = menuBar()->findChild<QMenu*>(menuName);
        if (!menu) {
            menu = menuBar()->findChild<QMenu*>(QStringLiteral("ReportsMenu"))->addMenu(caption);
            menu->setObjectName(menuName);
        }
        // Built again when the report folder changes: the old folder's files go.
        for (QAction* old : menu->actions())
            if (!old->menu() && old->objectName().startsWith(menuName + QStringLiteral("_")))
                delete old;
        for (const TFolderMenuItem& item : items) {
            QAction* action = menu->addAction(item.Caption);
            // Item names carry the menu's name and an underscore, which the removal loop above
            // uses to find them on a rebuild.
            action->setObjectName(menuName + QStringLiteral("_") + QuickReportInstanceName(item.Caption).mid(3));
            action->setCheckable(item.Checked);
            action->setChecked(item.Checked);
            if (menuName == QLatin1String("OHSPDFFiles")) {
                // A form of the programme's own, opened with whatever the computer opens PDF files with.
                const TFolderMenuItem file = item;
                // The captured copy outlives the loop; RunGuarded runs at once, so capturing it by
                // reference inside is enough.
                connect(action, &QAction::triggered, this, [file] {
                    RunGuarded([&file] {
                        const QString missing = file.Caption + QStringLiteral(".pdf not found!");
                        if (!QFileInfo::exists(file.FilePath))
                            ShowMessageBox(missing, TMessageKind::Error, true);
                        QDesktopServices::openUrl(QUrl::fromLocalFile(file.FilePath));
                    });
                });
            } else {
                // Files of the other menus are listed but disabled, marked not built.
                NotAvailable(action);
            }
        }
        // A folder without files hides its menu.
        menu->menuAction()->setVisible(!items.isEmpty());
    };
    fill(QStringLiteral("MailMerge"), QStringLiteral("Mail Merge"), m_folderMenus.MailMergeQueries);
    fill(QStringLiteral("OHSPDFFiles"), QStringLiteral("OHS PDF Files"), m_folderMenus.QuickFormPdfs);
    fill(QStringLiteral("QuickForms"), QStringLiteral("Quick Forms"), m_folderMenus.QuickForms);
    fill(QStringLiteral("dxbCustomMailMergeMenu"), QStringLiteral("Custom Mail Merge"), m_folderMenus.MailMergeLetters);
    fill(QStringLiteral("dxbLabelsMenu"), QStringLiteral("Labels"), m_folderMenus.Labels);
    fill(QStringLiteral("ApptLetters"), QStringLiteral("Appointment Letters"), m_folderMenus.AppointmentLetters);
    fill(QStringLiteral("pmPreview"), QStringLiteral("Clinical Reports"), m_folderMenus.ClinicalReports);
    fill(QStringLiteral("dxbCustomQuickReportsMenu"), QStringLiteral("Custom Quick Reports"),
         m_folderMenus.CustomQuickReports);
    fill(QStringLiteral("dxbChartsMenu"), QStringLiteral("Charts"), m_folderMenus.Charts);
    // The Charts command shows only when the folder has charts.
    m_commands[QStringLiteral("dxbCharts")]->setVisible(!m_folderMenus.Charts.isEmpty());
}

void TfrmMain::ReadSettings()
{
    TSettings& settings = *m_context.Settings;
    m_workAreas.SetMaximum(settings.ReadInteger(Setting::MaxWorkAreas));
    m_recent = TRecentClientList(settings.ReadInteger(Setting::RecentClientCount));
    m_mandatoryLocation = settings.ReadBool(Setting::MandatoryLocation);
    // A stored toolbar kind outside the known range is clamped to it.
    m_toolbarKind = qBound(int(TToolbarKind::Flat), settings.ReadInteger(Setting::LookAndFeelKind),
                           int(TToolbarKind::Office2003));
    m_nativeStyle = settings.ReadBool(Setting::LookAndFeelNativeStyle);
    m_skinName = SkinName(settings.ReadText(Setting::LookAndFeelSkinName));
    // Skins stay on only when the saved skin name has a style sheet.
    m_useSkins = settings.ReadBool(Setting::LookAndFeelUseSkins) && !SkinStyleSheet(m_skinName).isEmpty();
    const TProfile profile(m_context.ProfileFolder, settings.Folders().UserName);
    if (profile.IsAvailable()) {
        // The recent list is loaded only with a profile and with the list turned on.
        if (settings.ReadBool(Setting::MRUClientList)) {
            m_recent.Load(profile.RecentClientsFile());
            RefreshRecentList();
        }
        // Without a profile, m_dbNameInTitle keeps its default.
        m_dbNameInTitle = settings.ReadBool(Setting::DBNameInTitleBar);
    }
}

void TfrmMain::ApplyVisibility()
{
    TSettings& settings = *m_context.Settings;
    TNavigationInputs in;
    in.RightsInForce = settings.ReadBool(Setting::UseAdminMode);
    in.Administrator = m_context.Administrator;
    in.PowerUser = m_context.PowerUser;
    in.Login = m_context.Login;
    in.ServerName = settings.ReadText(Setting::ServerName);
    in.UsePMI = settings.ReadBool(Setting::UsePMI);
    // Each table counts as present when the system catalogue has a relation by that name.
    for (const char* table : {"PROCESS_LOG", "CALENDAR_CANCELLED"})
        if (ScalarQuery(*m_context.Db,
                        QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :NAME"),
                        {{QStringLiteral("NAME"), QString::fromLatin1(table)}})
                .toInt() > 0)
            in.Tables.insert(QString::fromLatin1(table));

    // Providers and their minor CSIDs.
    m_fillingBoxes = true;
    // m_fillingBoxes keeps the provider handler from running while the box is cleared and
    // refilled.
    const QStringList providers = TProviderChoice(m_dm, settings).Providers();
    m_provider->clear();
    m_provider->addItems(providers);
    m_fillingBoxes = false;
    in.ActiveProviders = int(providers.size());
    // Going through -1 makes the next setCurrentIndex always change the text. The handler then
    // fills the minor CSIDs even when the start provider is the one addItems already selected.
    m_provider->setCurrentIndex(-1);
    const QString start = TProviderChoice::StartProvider(providers, settings.ReadText(Setting::ServiceProviderID));
    m_provider->setCurrentIndex(int(providers.indexOf(start)));
    // Read after the handler above has refilled the minor CSID box for the start provider.
    in.ActiveMinorCsids = m_minorCsid->count();

    m_visibility = NavigationVisibility(in);
    // Only hides; commands shown here may still be hidden later by ShowCommandGroups.
    for (const QString& name : m_visibility.HiddenCommands)
        if (QAction* action = m_commands.value(name))
            action->setVisible(false);
}

// ---------------------------------------------------------------------------------------------------------
// Work areas

void TfrmMain::RegisterWorkArea(const QString& formName, TFactory factory)
{
    // Keys are lower-cased, so every lookup by form name ignores case.
    m_factories.insert(formName.toLower(), std::move(factory));
    // A work area registered once the window stands makes its items live.
    for (const TNavGroup& group : TNavigation::Groups())
        for (const TNavItem& item : group.Items)
            if (QAction* action = m_commands.value(item.ObjectName); action && ItemAvailable(item)) {
                // Only enables. An item stays disabled until its form is registered, and a later
                // registration never disables one.
                action->setEnabled(true);
                action->setToolTip(TNavigation::DisplayCaption(item.Caption));
            }
    // m_tree is still null for the registrations made in the constructor before BuildNavigator.
    if (m_tree)
        for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
            // Test nodes name their form directly. Other nodes are matched through the form their
            // caption maps to.
            const QString form = (*it)->data(0, Qt::UserRole + 1).toString();
            const QString caption = (*it)->data(0, Qt::UserRole).toString();
            if (form.isEmpty() ? TNavigation::FormNameFor(caption).compare(formName, Qt::CaseInsensitive) == 0
                               : form.compare(formName, Qt::CaseInsensitive) == 0)
                (*it)->setDisabled(false);
        }
}

TFormContext TfrmMain::FormContext()
{
    // A fresh context on each call, with the profile built from the current settings.
    TFormContext context;
    context.Data = &m_dm;
    context.Settings = m_context.Settings;
    context.Profile = TProfile(m_context.ProfileFolder, m_context.Settings->Folders().UserName);
    context.Administrator = m_context.Administrator;
    context.SettingsFolder = m_context.SettingsFolder;
    context.ReportFolder = m_context.ReportFolder;
    context.GoToClient = [this](qint64 clientPk) {
        // True only when ClientChosen left this very client current, so the caller can tell that
        // it was not in the selection.
        ClientChosen(clientPk);
        return m_dm.Clients.IsOpen() && m_dm.Clients.FieldValue(QStringLiteral("CLIENT_PK")).toLongLong() == clientPk;
    };
    context.OpenWorkArea = [this](const QString& formName) { OpenWorkArea(formName); };
    return context;
}

bool TfrmMain::IsAvailable(const QString& formName) const
{
    return m_factories.contains(formName.toLower());
}

TfrmCVBasicForm* TfrmMain::WorkArea(const QString& name) const
{
    // Null for a name that is not open; names are matched without case.
    return m_forms.value(name.toLower()).data();
}

TfrmCVBasicForm* TfrmMain::CurrentWorkArea() const
{
    return WorkArea(m_currentForm);
}

void TfrmMain::SetBaseWorkArea(const QString& name)
{
    // The name is validated first. Base choices whose form is not registered are marked not
    // available.
    m_baseWorkArea = ValidBaseWorkArea(name);
    for (const char* item : {"SearchforClient1", "Calendar1", "ClientDetails1"})
        if (QAction* action = Command(item)) {
            action->setChecked(action->data().toString() == m_baseWorkArea);
            if (!IsAvailable(action->data().toString()))
                NotAvailable(action);
        }
}

void TfrmMain::OpenWorkArea(const QString& formName, const QString& instanceName, const QString& caption)
{
    // The instance name lets one form class be open more than once under different names; it is
    // the key everywhere below.
    const QString target = instanceName.isEmpty() ? formName : instanceName;
    // Nothing happens when the target is already current or the database is not open.
    if (m_currentForm.compare(target, Qt::CaseInsensitive) == 0 || !m_context.Db || !m_context.Db->IsOpen())
        return;
    const QString previous = m_currentForm;
    // An edit under way in the current work area blocks switching away from it.
    if (NavigatorEditing()) {
        ShowMessageBox(QString::fromLatin1(SaveOrCancelText), TMessageKind::Warning, false, TAlignment::Centre);
        return;
    }
    // The old work area's FormHide runs guarded, so its error does not stop the switch.
    if (TfrmCVBasicForm* old = CurrentWorkArea())
        RunGuarded([old] { old->FormHide(); });
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Runs on every exit, including the early return and the path after the catch, so the cursor
    // is always restored.
    const auto restoreCursor = qScopeGuard([this] {
        m_opening = false;
        TrimWorkingSet();
        QApplication::restoreOverrideCursor();
    });

    // An open work area is brought forward, and shown and activated again.
    if (TfrmCVBasicForm* open = WorkArea(target)) {
        m_currentForm = open->objectName();
        RunGuarded([open] {
            open->FormShow();
            open->FormActivate();
        });
        FollowGrid(open);
        m_centre->setCurrentWidget(open);
        // The list widget rows and m_workAreas stay in the same order, so the index serves both.
        m_formsList->setCurrentRow(m_workAreas.IndexOf(target));
        UpdateCommandStates();
        return;
    }

    // While set, a close caused by eviction does not reopen the last work area.
    m_opening = true;
    TfrmCVBasicForm* form = nullptr;
    try {
        if (formName.isEmpty())
            throw ERefusal(QStringLiteral("Missing Form name!"));
        // A form name with no factory ends here with "… is not available yet".
        const auto factory = m_factories.constFind(formName.toLower());
        if (factory == m_factories.constEnd())
            throw ERefusal(QStringLiteral("%1 is not available yet.").arg(formName.mid(3)));
        form = (*factory)(m_centre);
        // The object name is the target, which CloseWorkArea and the lists use as the key.
        form->setObjectName(target);
        form->SetHost(this);
        m_currentForm = target;
        // A factory that set no title, or set the target as its title, gets the caption, or else
        // the form name without its first three characters.
        if (form->windowTitle().isEmpty() || form->windowTitle() == target)
            form->setWindowTitle(caption.isEmpty() ? formName.mid(3) : caption);
        // Registered before FormShow, so a lookup made by name during showing finds the form.
        m_forms.insert(target.toLower(), form);
        // A new work area takes the current font and the current client view before it first
        // shows.
        form->ApplyFont(font());
        form->ClientViewChanged({m_clientWhere, m_clientRowColour});
        m_centre->addWidget(form);
        m_centre->setCurrentWidget(form);
        form->FormShow();
        form->FormActivate();
        FollowGrid(form);
        // ToEvict names a work area once the count passes the maximum; it is closed quietly.
        m_workAreas.Add(target);
        m_formsList->addItem(form->windowTitle());
        m_formsList->setCurrentRow(m_formsList->count() - 1);
        UpdateCommandStates();
        const QString evict = m_workAreas.ToEvict();
        if (!evict.isEmpty())
            CloseWorkArea(WorkArea(evict), true);
    } catch (...) {
        // On failure, the half-made form is removed and deleted, and the previous work area is
        // opened again. m_currentForm is cleared first so the "already current" check does not
        // stop the reopening.
        const std::exception_ptr error = std::current_exception();
        if (form) {
            m_forms.remove(target.toLower());
            m_workAreas.Remove(target);
            delete form;
        }
        m_currentForm = previous;
        HandleApplicationException(error);
        m_opening = false;
        if (!previous.isEmpty()) {
            m_currentForm.clear();
            OpenWorkArea(previous);
        }
    }
}

void TfrmMain::CloseWorkArea(TfrmCVBasicForm* form, bool quiet)
{
    if (!form)
        return;
    // An edit blocks closing only the current work area.
    if (NavigatorEditing() && form == CurrentWorkArea()) {
        ShowMessageBox(QString::fromLatin1(SaveOrCancelText), TMessageKind::Warning, false, TAlignment::Centre);
        return;
    }
    // During shutdown, CloseQuery has already asked every work area.
    if (!m_shuttingDown && !MayClose(form))
        return;
    const QString name = form->objectName();
    const bool wasCurrent = name.compare(m_currentForm, Qt::CaseInsensitive) == 0;
    // During shutdown the lists are left alone; CloseQuery replaces m_workAreas afterwards.
    if (!m_shuttingDown) {
        const int index = m_workAreas.IndexOf(name);
        m_workAreas.Remove(name);
        if (index >= 0)
            delete m_formsList->takeItem(index);
    }
    // A FormHide error is shown only when not quiet; the work area goes either way.
    try {
        form->FormHide();
    } catch (...) {
        if (!quiet)
            HandleApplicationException(std::current_exception());
    }
    m_forms.remove(name.toLower());
    m_centre->removeWidget(form);
    // Deleted later, once the event being handled has returned.
    form->deleteLater();
    if (m_shuttingDown)
        return;
    if (wasCurrent)
        m_currentForm.clear();
    TrimWorkingSet();
    // With none left, the base work area opens, or search when the base is not registered. Closing
    // the current one opens the last in the list, unless an open is under way.
    if (m_workAreas.IsEmpty()) {
        m_currentForm.clear();
        OpenWorkArea(IsAvailable(m_baseWorkArea) ? m_baseWorkArea : QStringLiteral("frmSearch"));
    } else if (wasCurrent && !m_opening) {
        OpenWorkArea(m_workAreas.Last());
    }
}

void TfrmMain::ShowCommandGroups(const TGroupSet& groups)
{
    m_shownGroups = groups;
    // Updates pause while many actions change visibility at once.
    setUpdatesEnabled(false);
    for (const QString& name : TCommandGroups::AllCommands())
        if (QAction* action = m_commands.value(name))
            action->setVisible(TCommandGroups::IsVisible(name, groups));
    setUpdatesEnabled(true);
    UpdateCommandStates();
}

TDataset* TfrmMain::NavigatorDataset() const
{
    // Null when no work area is open or the work area has no dataset.
    TfrmCVBasicForm* form = CurrentWorkArea();
    return form ? form->NavigatorDataset() : nullptr;
}

bool TfrmMain::NavigatorEditing() const
{
    TDataset* dataset = NavigatorDataset();
    // True only while the current work area's dataset is in edit.
    return dataset && dataset->IsEditing();
}

TDataGrid* TfrmMain::GroupedGrid() const
{
    const auto* browse = qobject_cast<const TfrmCustomBrowse*>(CurrentWorkArea());
    return browse ? browse->Grid() : nullptr;
}

void TfrmMain::FollowGrid(TfrmCVBasicForm* form)
{
    // The grid's own menu expands and collapses too, and a new grouping starts collapsed: the main window's
    // command is captioned from the grid each time. Queued, so the grid has changed before it is read.
    const auto* browse = qobject_cast<const TfrmCustomBrowse*>(form);
    // Only custom browse work areas have a grouped grid.
    TDataGrid* grid = browse ? browse->Grid() : nullptr;
    if (!grid)
        return;
    // UniqueConnection keeps a work area that is shown again from connecting a second time.
    const auto queuedOnce = Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection);
    connect(grid, &TDataGrid::GroupingChanged, this, &TfrmMain::UpdateCommandStates, queuedOnce);
    if (QAction* expand = grid->Action(QStringLiteral("ExpandAll1")))
        connect(expand, &QAction::triggered, this, &TfrmMain::UpdateCommandStates, queuedOnce);
}

void TfrmMain::UpdateCommandStates()
{
    TfrmCVBasicForm* form = CurrentWorkArea();
    // The expand command reads "Collapse All" while the grid's groups are expanded.
    if (QAction* expand = m_commands.value(QStringLiteral("dxbExpandGroups"))) {
        const TDataGrid* grid = GroupedGrid();
        expand->setText(grid && grid->GroupsExpanded() ? QStringLiteral("Collapse All") : CaptionFor(expand->objectName()));
    }
    TDataset* dataset = NavigatorDataset();
    const bool open = dataset && dataset->IsOpen();
    const bool editing = open && dataset->IsEditing();
    for (const QString& name : TCommandGroups::AllCommands()) {
        QAction* action = m_commands.value(name);
        // Hidden commands are skipped and keep the state they last had.
        if (!action || !action->isVisible())
            continue;
        const TOperation op = TCommandGroups::OperationOf(name);
        bool enabled = false;
        // Navigator buttons follow the dataset. For an open, read-only, browsing dataset, moving
        // and Refresh are on, while Insert, Edit, Delete, Post and Cancel are off.
        if (name.startsWith(QLatin1String("dxBarDBNav"))) {
            const bool readOnly = open && dataset->IsReadOnly();
            if (name == QLatin1String("dxBarDBNavPost") || name == QLatin1String("dxBarDBNavCancel"))
                enabled = editing;
            else if (name == QLatin1String("dxBarDBNavInsert") || name == QLatin1String("dxBarDBNavEdit"))
                enabled = open && !editing && !readOnly;
            else if (name == QLatin1String("dxBarDBNavDelete"))
                enabled = open && !editing && !readOnly && !dataset->IsEmpty();
            else
                enabled = open;
        } else if (name.startsWith(QLatin1String("cx")) || name == QLatin1String("dxbLookupClient") ||
                   name == QLatin1String("dxbExternalID") || name == QLatin1String("dxbNewAddress")) {
            // Boxes, the lookup, External ID and New Address are always enabled.
            enabled = true;
        } else if (op != TOperation::None) {
            // Enabled when the work area can do it, or when it is spelling or thesaurus and the
            // work area has a rich-text editor.
            enabled = form && (form->CanPerform(op, name) || FirstRichTextEditor(op));
        }
        action->setEnabled(enabled);
        // Navigator buttons keep their caption as tooltip even when disabled; other disabled
        // commands say not available.
        action->setToolTip(enabled || name.startsWith(QLatin1String("dxBarDBNav")) ? action->text().remove(u'&')
                                                                                  : QString::fromLatin1(NotAvailableText));
    }
}

void TfrmMain::Execute(const QString& command)
{
    // The routed command runs guarded, and the states are refreshed even when it fails.
    RunGuarded([this, command] { RunRouted(command); });
    UpdateCommandStates();
}

void TfrmMain::RunRouted(const QString& command)
{
    QAction* action = Command(command);
    // Commands that finish an edit do nothing unless there is one.
    if (action && action->property("tag").toInt() == 1 && !NavigatorEditing())
        return;
    if (command.startsWith(QLatin1String("dxBarDBNav"))) {
        TDataset* dataset = NavigatorDataset();
        if (!dataset || !dataset->IsOpen())
            return;
        // Drops the ten characters of "dxBarDBNav", leaving the step name.
        const QString step = command.mid(10);
        if (step == QLatin1String("First"))
            dataset->First();
        else if (step == QLatin1String("Prev"))
            dataset->Prior();
        else if (step == QLatin1String("Next"))
            dataset->Next();
        else if (step == QLatin1String("Last"))
            dataset->Last();
        else if (step == QLatin1String("Refresh")) {
            dataset->Close();
            dataset->Open();
        } else if (step == QLatin1String("Insert"))
            dataset->Insert();
        else if (step == QLatin1String("Edit"))
            dataset->Edit();
        else if (step == QLatin1String("Post"))
            dataset->Post();
        else if (step == QLatin1String("Cancel"))
            dataset->Cancel();
        else if (step == QLatin1String("Delete")) {
            // Deleting asks first.
            if (AskChoice(QStringLiteral("Delete this record?"), TMessageKind::Question, QStringLiteral("&Yes;&No")))
                dataset->Delete();
        }
        return;
    }
    const TOperation op = TCommandGroups::OperationOf(command);
    TfrmCVBasicForm* form = CurrentWorkArea();
    if (op == TOperation::None || !form)
        return;
    // The work area's own handling comes first.
    if (form->CanPerform(op, command)) {
        form->Perform(op, command);
        return;
    }
    // Spelling and the thesaurus work on the work area's first letter or note editor unless the work area
    // does them itself.
    if (TRichTextEdit* editor = FirstRichTextEditor(op)) {
        // Falls back to the first rich-text editor for spelling and the thesaurus.
        if (op == TOperation::Spelling)
            editor->CheckSpelling();
        else
            editor->ShowThesaurus();
    }
}

TRichTextEdit* TfrmMain::FirstRichTextEditor(TOperation op) const
{
    if (op != TOperation::Spelling && op != TOperation::Thesaurus)
        return nullptr;
    TfrmCVBasicForm* form = CurrentWorkArea();
    // findChild returns the first match in the form's object tree.
    return form ? form->findChild<TRichTextEdit*>() : nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Client strip

TClientFilter TfrmMain::CurrentFilter() const
{
    TClientFilter filter;
    // qMax treats a box without a selection (-1) as its first value.
    filter.View = TClientView(qMax(0, m_view->currentIndex()));
    filter.Status = TClientStatus(qMax(0, m_status->currentIndex()));
    // Index 0 is "All Companies", which sets no key.
    if (filter.View == TClientView::Company && m_company->currentIndex() > 0)
        filter.CompanyKey = KeyFromLookup(CompanyKeyByName(*m_context.Db, m_company->currentText()));
    // Index 0 is "All Locations", which sets no site.
    if (m_location->currentIndex() > 0)
        filter.SiteKey = KeyFromLookup(SiteKeyByName(*m_context.Db, m_location->currentText()));
    filter.LocationRestriction = m_dm.LocationFilter();
    return filter;
}

void TfrmMain::ViewChange(bool reopen)
{
    const TClientFilter filter = CurrentFilter();
    m_companyAction->setVisible(filter.View == TClientView::Company);
    const QString where = ClientWhere(filter);
    // A box that narrows the list stands out.
    m_view->setProperty("highlighted", filter.View != TClientView::AllClients);
    // Highlighted boxes get a tinted style sheet; the others lose theirs.
    m_status->setProperty("highlighted", filter.Status != TClientStatus::AllClients);
    m_location->setProperty("highlighted", bool(filter.SiteKey));
    for (QComboBox* box : {m_view, m_status, m_location})
        box->setStyleSheet(box->property("highlighted").toBool() ? QStringLiteral("QComboBox { background: #ffe8a0; }")
                                                                 : QString());
    // The one place the client list's selection is rewritten: the list, its count and its lookup.
    TDataset& clients = m_dm.Clients;
    // Bound controls are held still while the list is rewritten; the guard lets them go again even
    // on an exception.
    clients.DisableControls();
    const auto enable = qScopeGuard([&clients] { clients.EnableControls(); });
    // A non-empty WHERE text loses its first six characters, leaving the bare condition the
    // datasets hold.
    const QString condition = where.isEmpty() ? QString() : where.mid(6);
    // Compared before the datasets are rewritten, so a change of condition is detected.
    const bool changed = condition != clients.Sql().Where;
    // The list, the count and the lookup share one condition, so the count and the lookup match
    // the list.
    for (TDataset* dataset : {&m_dm.Clients, &m_dm.Client_Lookup, &m_dm.Client_Count})
        dataset->Sql().Where = condition;
    // A change of the boxes reads the list again in any case; the first application at start only when
    // it changes what the start opened.
    if (reopen || changed || !clients.IsOpen()) {
        // The lookup dataset is reopened only when it was open.
        clients.Close();
        clients.Open();
        if (m_dm.Client_Lookup.IsOpen()) {
            m_dm.Client_Lookup.Close();
            m_dm.Client_Lookup.Open();
        }
    }
    // The open work areas that list clients follow the selection, in the View's row colour.
    m_clientRowColour = ::ClientRowColour(ClientRowStyleFor(filter.View));
    // Kept for work areas opened later, which OpenWorkArea gives the same view.
    m_clientWhere = where;
    const TClientViewChange change{where, m_clientRowColour};
    for (const QString& name : m_workAreas.Names())
        if (TfrmCVBasicForm* form = WorkArea(name))
            RunGuarded([form, &change] { form->ClientViewChanged(change); });
    // -2 matches no key and not the empty marker -1, so the next show is not skipped.
    m_shownClient = -2;
    // Counts the new selection too: counting here as well read the whole client table twice.
    ShowCurrentClient(true);
}

TClientFacts TfrmMain::CurrentClientFacts() const
{
    return ClientFactsOf(m_dm.Clients);
}

void TfrmMain::ShowCurrentClient(bool force)
{
    TDataset& clients = m_dm.Clients;
    if (!clients.IsOpen() || clients.CurrentRow() < 0) {
        // An empty selection names no client; the last one shown is not it.
        m_shownClient = -1;
        // The strip then names no client, and the window caption loses the client's name.
        m_currentClient->setText(NoClientText());
        ShowClientCount();
        UpdateCaption({});
        return;
    }
    const qint64 key = clients.FieldValue(QStringLiteral("CLIENT_PK")).toLongLong();
    // Shows the same client again only when forced.
    if (key == m_shownClient && !force)
        return;
    m_shownClient = key;
    ShowClientCount();
    // Among these commands, only working ones follow the list; not-built ones stay disabled.
    for (const char* name : {"dxbQuickForms", "dxbLabels", "dxbOHSExtract"})
        if (QAction* action = Command(name); action && !action->property("notBuilt").toBool())
            action->setEnabled(clients.IsOpen());
    TClientFacts facts = CurrentClientFacts();
    // With a mandatory location, the location is read from the client's site.
    if (m_mandatoryLocation) {
        const QVariant site = clients.FieldValue(QStringLiteral("SITE_PK"));
        if (!site.isNull())
            facts.Location = ScalarQuery(*m_context.Db, QStringLiteral("SELECT LOCATION FROM SITES WHERE SITE_PK = :SITE_PK"),
                                         {{QStringLiteral("SITE_PK"), site}})
                                 .toString()
                                 .trimmed();
    }
    m_currentClient->setText(CurrentClientText(facts, QDate::currentDate(), m_mandatoryLocation));
    // A non-blank ALERT puts a warning icon on the details command.
    const bool alert = !clients.FieldValue(QStringLiteral("ALERT")).toString().trimmed().isEmpty();
    QAction* details = Command("sbClient");
    details->setIcon(alert ? style()->standardIcon(QStyle::SP_MessageBoxWarning) : QIcon());
    details->setToolTip(alert ? QStringLiteral("Client Details (this client has an alert)") : QStringLiteral("Client Details"));
    UpdateCaption(facts.ListName);
}

void TfrmMain::UpdateCaption(const QString& listName)
{
    // With no client, the caption is just the base caption.
    setWindowTitle(listName.isEmpty() ? m_baseCaption : WindowCaption(m_baseCaption, listName, m_dbNameInTitle));
}

void TfrmMain::ShowClientCount()
{
    // The second argument tells the counter text whether a filter narrows the list.
    m_counter->setText(ClientCounterText(m_clientCounter->Count(), !m_dm.Clients.Sql().Where.isEmpty()));
}

void TfrmMain::RememberClient()
{
    TDataset& clients = m_dm.Clients;
    // Nothing is recorded without a current client.
    if (!clients.IsOpen() || clients.CurrentRow() < 0)
        return;
    m_recent.Remember(clients.FieldValue(QStringLiteral("LIST_NAME")).toString(),
                      clients.FieldValue(QStringLiteral("CLIENT_PK")).toLongLong());
    RefreshRecentList();
}

void TfrmMain::RefreshRecentList()
{
    // Called before the navigator exists on some paths; without the list there is nothing to show.
    if (!m_mruList)
        return;
    m_mruList->clear();
    m_mruList->addItems(m_recent.Names());
    if (m_recent.Selected() >= 0)
        m_mruList->setCurrentRow(m_recent.Selected());
    // The row height comes from the first row, or from the font height + 2 when the list is empty.
    const int row = m_mruList->sizeHintForRow(0) > 0 ? m_mruList->sizeHintForRow(0) : m_mruList->fontMetrics().height() + 2;
    m_mruList->setFixedHeight(m_recent.Height(row));
}

bool TfrmMain::GoToClient(qint64 clientPk)
{
    TDataset& clients = m_dm.Clients;
    // Opened when closed, so the key can be located.
    if (!clients.IsOpen())
        clients.Open();
    return clients.Locate(QStringLiteral("CLIENT_PK"), clientPk);
}

void TfrmMain::ClientChosen(qint64 clientPk)
{
    // The list is read again first, so a client added since the last read can be found.
    RefreshDataset(m_dm.Clients, m_dm.TableSqlFolder());
    // A client outside the current selection is not found and only a message shows.
    if (!GoToClient(clientPk)) {
        ShowMessageBox(QString::fromLatin1(NotVisibleText), TMessageKind::Information);
        return;
    }
    RememberClient();
    ShowCurrentClient();
}

void TfrmMain::ToolbarLookup(const QString& text)
{
    if (text.isEmpty())
        return;
    // The toolbar box looks a client up by the key the practice files them under.
    const bool external = Command("dxbExternalID")->isChecked();
    // FIRST 1 with ORDER BY takes the lowest key when several clients share the ID. The query is
    // not limited to the selection, so ClientChosen may still report the client as not visible.
    const QVariant key = ScalarQuery(
        *m_context.Db,
        external ? QStringLiteral("SELECT FIRST 1 CLIENT_PK FROM CLIENTS WHERE EXTERNAL_ID = :KEY ORDER BY CLIENT_PK")
                 : QStringLiteral("SELECT FIRST 1 CLIENT_PK FROM CLIENTS WHERE LOOKUP_ID = :KEY ORDER BY CLIENT_PK"),
        {{QStringLiteral("KEY"), text}});
    // A NULL result means no match.
    if (key.isNull()) {
        ShowMessageBox(QString::fromLatin1(NotVisibleText), TMessageKind::Information);
        return;
    }
    ClientChosen(key.toLongLong());
}

QList<TClientLookupRow> TfrmMain::LookupRows(const QString& text, int maximum)
{
    QList<TClientLookupRow> found;
    const QString prefix = text.trimmed();
    const bool byLookupId = Command("ByLookupID")->isChecked();
    // Uses Client_Lookup's WHERE, so only clients of the current selection are offered.
    const QString sql = ClientLookupSql(byLookupId, m_dm.Client_Lookup.Sql().Where, maximum);
    TTransaction tr(*m_context.Db, ReadOnlyOptions());
    TStatement st(tr, sql);
    // Names are kept in name case; what is typed is matched as it would be stored.
    st.SetParam(QStringLiteral("PREFIX"), byLookupId ? prefix : TypeAheadPrefix(prefix));
    // Rows come back as key, list name and lookup ID, in that column order.
    st.Execute();
    while (st.Next())
        found.append({st.Value(0).toLongLong(), st.Value(1).toString(), st.Value(2).toString().trimmed()});
    return found;
}

QList<TRecentClients::TEntry> TfrmMain::LookupClients(const QString& text, int maximum)
{
    QList<TRecentClients::TEntry> found;
    if (text.trimmed().isEmpty())
        return found;
    const bool byLookupId = Command("ByLookupID")->isChecked();
    for (const TClientLookupRow& row : LookupRows(text, maximum)) {
        // Clients of one name are told apart by their lookup ID.
        QString caption = row.ListName;
        // For example, "NAME  (ID)" by name, or "ID  NAME" by lookup ID. Without a lookup ID, the
        // caption is the name alone.
        if (!row.LookupId.isEmpty())
            caption = byLookupId ? row.LookupId + QStringLiteral("  ") + row.ListName
                                 : row.ListName + QStringLiteral("  (") + row.LookupId + QLatin1Char(')');
        found.append({caption, row.ClientPk});
    }
    return found;
}

void TfrmMain::ClientStepped(bool (TDataset::*step)())
{
    TDataset& clients = m_dm.Clients;
    if (!clients.IsOpen())
        return;
    (clients.*step)();
    RememberClient();
    ShowCurrentClient();
}

void TfrmMain::ChooseRecentClient(int index, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    // Ctrl + right click clears the list, and a plain right click removes one entry.
    if (button == Qt::RightButton && (modifiers & Qt::ControlModifier))
        m_recent.Clear();
    else if (button == Qt::RightButton)
        m_recent.RemoveAt(index);
    else if (index >= 0 && index < m_recent.Count()) {
        // A recent client that is no longer in the selection is dropped from the list.
        const qint64 pk = m_recent.Entries().at(index).ClientPk;
        if (GoToClient(pk)) {
            m_recent.Remember(m_recent.Entries().at(index).ListName, pk);
            ShowCurrentClient();
        } else {
            ShowMessageBox(QString::fromLatin1(NotVisibleText), TMessageKind::Information);
            m_recent.RemoveAt(index);
        }
    }
    RefreshRecentList();
}

void TfrmMain::FillLocationBox()
{
    // The current choice is kept by text across the refill, when it is still listed.
    const QString current = m_location->currentText();
    m_fillingBoxes = true;
    const auto done = qScopeGuard([this] { m_fillingBoxes = false; });
    m_location->clear();
    m_location->addItem(QStringLiteral("All Locations"));
    m_location->addItems(ComboItems(*m_context.Db, LocationBoxSql(m_dm.LocationFilter())));
    const int index = m_location->findText(current, Qt::MatchFixedString);
    // A lost choice falls back to "All Locations".
    m_location->setCurrentIndex(index > 0 ? index : 0);
}

void TfrmMain::FillCompanyBox()
{
    const QString current = m_company->currentText();
    m_fillingBoxes = true;
    const auto done = qScopeGuard([this] { m_fillingBoxes = false; });
    m_company->clear();
    m_company->addItem(QStringLiteral("All Companies"));
    m_company->addItems(ComboItems(*m_context.Db, CompanyBoxSql()));
    const int index = m_company->findText(current, Qt::MatchFixedString);
    // As with the location box, a lost company falls back to "All Companies".
    m_company->setCurrentIndex(index > 0 ? index : 0);
}

QString TfrmMain::SelectedCompany() const
{
    return m_company->currentText();
}

void TfrmMain::EnableViewDocument(bool enabled)
{
    // Enabled only when asked to and when the current work area can show documents.
    if (QAction* action = Command("dxbViewDocument"))
        action->setEnabled(enabled && CurrentWorkArea() && CurrentWorkArea()->CanPerform(TOperation::Documents, "dxbViewDocument"));
}

void TfrmMain::ClientDeleted(const QString&)
{
    // The deleted client leaves the recent clients by its key: another client of the same name stays.
    QList<qint64> gone;
    // Each recent client is checked with one query; entries whose key no longer exists are
    // removed.
    for (const TRecentClients::TEntry& entry : m_recent.Entries())
        if (ScalarQuery(*m_context.Db, QStringLiteral("SELECT COUNT(*) FROM CLIENTS WHERE CLIENT_PK = :PK"),
                        {{QStringLiteral("PK"), entry.ClientPk}})
                .toInt() == 0)
            gone << entry.ClientPk;
    for (qint64 pk : gone)
        m_recent.RemoveClient(pk);
    RefreshRecentList();
    // Forced, because the deleted client may be the one shown.
    ShowCurrentClient(true);
}

// ---------------------------------------------------------------------------------------------------------
// Navigation

void TfrmMain::ChooseNavigationItem(const QString& caption)
{
    const TNavItem* item = TNavigation::FindItem(caption);
    if (!item)
        return;
    // The caption is kept to name the work area being opened.
    m_navigationCaption = TNavigation::DisplayCaption(item->Caption);
    // These captions run actions of the main window rather than opening a form.
    if (item->Caption == QLatin1String("Appointments")) {
        OpenWorkArea(QStringLiteral("frmCalendar"));
        return;
    }
    if (item->Caption == QLatin1String("Default Preferences")) {
        ResetPreferences();
        return;
    }
    if (item->Caption == QLatin1String("Connect to Medicare")) {
        ConnectToMedicare();
        return;
    }
    if (item->Caption == QLatin1String("Prepare Batch")) {
        PrepareBatchNow(*m_batchScreens, this);
        return;
    }
    if (item->Caption == QLatin1String("Reset Batch Log")) {
        ResetBatchLogNow(*m_batchScreens);
        return;
    }
    // Items with handlers of their own do nothing here.
    if (item->OwnHandler())
        return; // handlers of Parts still to come are disabled items
    // The form name doubles as the instance name, so each item opens one work area.
    OpenWorkArea(item->FormName, item->FormName, TNavigation::DisplayCaption(item->Caption));
}

void TfrmMain::ChooseTreeNode(QTreeWidgetItem* node)
{
    // Disabled nodes do nothing.
    if (!node || node->isDisabled())
        return;
    const QString caption = node->data(0, Qt::UserRole).toString();
    // Top-level group nodes do nothing, except Calendar.
    if (!node->parent() && caption != QLatin1String("Calendar"))
        return;
    const QString testForm = node->data(0, Qt::UserRole + 1).toString();
    if (!testForm.isEmpty()) {
        OpenWorkArea(testForm, testForm, caption);
        return;
    }
    if (caption == QLatin1String("Calendar")) {
        ChooseNavigationItem(QStringLiteral("Appointments"));
        return;
    }
    // Choosing the current work area's node again does nothing.
    if (m_currentForm.compare(TNavigation::FormNameFor(caption), Qt::CaseInsensitive) == 0)
        return;
    ChooseNavigationItem(caption);
}

void TfrmMain::ClickOpenWorkArea(int index, Qt::MouseButton button)
{
    // Indexes outside the open work areas are ignored.
    if (index < 0 || index >= m_workAreas.Count())
        return;
    m_navigationCaption = m_formsList->item(index)->text();
    const QString name = m_workAreas.Names().at(index);
    // Errors of this list are not the user's concern: the list stays as it was.
    try {
        // A right click closes the work area, and any other click brings it forward.
        if (button == Qt::RightButton)
            CloseWorkArea(WorkArea(name), false);
        else
            OpenWorkArea(name);
    } catch (...) {
    }
}

bool TfrmMain::TreeView() const
{
    return m_navigationView == int(TNavigationView::Tree);
}

void TfrmMain::SetTreeView(bool tree)
{
    // Leaving the tree returns to the bar view used last.
    SetNavigationView(tree ? int(TNavigationView::Tree) : m_barView);
}

void TfrmMain::SetNavigationView(int view)
{
    // Values outside the enum's range fall back to Office.
    if (view < int(TNavigationView::Tree) || view > int(TNavigationView::Flat))
        view = int(TNavigationView::Office);
    m_navigationView = view;
    const bool tree = view == int(TNavigationView::Tree);
    // m_barView remembers the last bar view, which the tree falls back to.
    if (!tree)
        m_barView = view;
    for (const char* name : {"OfficeView", "XPView", "VistaView", "ExplorerView", "FlatView", "TreeView"})
        if (QAction* action = Command(name))
            action->setChecked(action->data().toInt() == view);
    m_tree->setVisible(tree);
    m_navBar->setVisible(!tree);
    Command("ExpandTree")->setEnabled(tree);
    Command("CollapseTree")->setEnabled(tree);
    ApplyLook();
}

void TfrmMain::SetToolbarStyle(int kind, bool nativeStyle)
{
    // Kinds outside the enum's range are clamped to it.
    m_toolbarKind = qBound(int(TToolbarKind::Flat), kind, int(TToolbarKind::Office2003));
    m_nativeStyle = nativeStyle;
    ApplyLook();
}

void TfrmMain::UseSkins(bool on)
{
    // Turning skins on brings back the skin last chosen, or the first one when none was.
    QString name = m_context.Settings->ReadText(Setting::LookAndFeelSkinName);
    // A saved name without a style sheet is replaced by the first skin.
    if (SkinStyleSheet(name).isEmpty())
        name = SkinName(SkinCaptions().value(0));
    // Turning skins off passes an empty name, which ApplySkin treats as unknown.
    ApplySkin(on ? name : QString());
}

void TfrmMain::ApplySkin(const QString& name)
{
    // An unknown or empty name turns skins off and keeps m_skinName.
    const bool known = !SkinStyleSheet(name).isEmpty();
    m_useSkins = known;
    if (known)
        m_skinName = SkinName(name);
    const TProfile profile(m_context.ProfileFolder, m_context.Settings->Folders().UserName);
    // Settings are written only with a profile; the look applies either way.
    if (profile.IsAvailable()) {
        TSettings& settings = *m_context.Settings;
        if (known)
            settings.WriteText(Setting::LookAndFeelSkinName, m_skinName);
        settings.WriteBool(Setting::LookAndFeelUseSkins, known);
    }
    ApplyLook();
}

void TfrmMain::ApplyLook()
{
    // Without skins the window has no style sheet.
    const QString skin = m_useSkins ? SkinStyleSheet(m_skinName) : QString();
    setStyleSheet(skin);
    const TToolbarLook look = ToolbarLook(m_toolbarKind, m_nativeStyle);
    for (QToolBar* bar : {m_toolbar, m_clientBar}) {
        if (!bar)
            continue;
        // The client bar's steps are pictures alone: its room belongs to the client and the filter boxes.
        bar->setToolButtonStyle(bar == m_clientBar ? Qt::ToolButtonIconOnly : look.ButtonStyle);
        // An invalid size in the look means the style's own toolbar icon size.
        bar->setIconSize(look.IconSize.isValid() ? look.IconSize
                                                 : QSize(style()->pixelMetric(QStyle::PM_ToolBarIconSize),
                                                         style()->pixelMetric(QStyle::PM_ToolBarIconSize)));
        // A skin colours the bars itself.
        bar->setStyleSheet(skin.isEmpty() ? look.StyleSheet : QString());
    }
    // The bar's look is taken from m_barView, so it stays right while the tree is shown.
    m_navBar->setStyleSheet(skin.isEmpty() ? NavigationViewStyleSheet(TNavigationView(m_barView))
                                           : QString());
    // The check marks and enabled states follow what has just been applied.
    Command("UseSkins1")->setChecked(m_useSkins);
    Command("SelectSkin1")->setEnabled(m_useSkins);
    Command("Toolbars1")->setEnabled(!m_useSkins);
    for (const QString& caption : SkinCaptions())
        Command(QStringLiteral("Skin") + SkinName(caption))
            ->setChecked(m_useSkins && SkinName(caption) == m_skinName);
    for (const char* name : {"FlatToolbars", "StandardToolbars", "UltraFlatToolbars", "OfficeStyleToolbars"})
        Command(name)->setChecked(Command(name)->data().toInt() == m_toolbarKind);
    Command("NativeStyle1")->setChecked(m_nativeStyle);
}

void TfrmMain::SetStretchToolbars(bool on)
{
    m_stretchToolbars = on;
    // The blocker keeps setChecked from running this method again through toggled.
    if (QAction* command = Command("dxbStretchToolbars"); command && command->isChecked() != on) {
        const QSignalBlocker block(command);
        command->setChecked(on);
    }
    // Stretched, "Close" sits at the far end of the toolbar with the spare room before it; otherwise it
    // leads the toolbar.
    QAction* close = Command("dxbCloseWindow");
    // The spacer shows only while stretched.
    m_toolbarSpacer->setVisible(on);
    if (on) {
        // addAction moves an action already on the bar to its end.
        m_toolbar->addAction(close);
        // The separator that set "Close" apart from the commands would lead the bar.
        if (QAction* first = m_toolbar->actions().first(); first->isSeparator())
            first->setVisible(false);
    } else {
        const QList<QAction*> actions = m_toolbar->actions();
        // Otherwise Close moves back to the front, either before the first action or, on an empty
        // bar, at the end.
        m_toolbar->insertAction(actions.isEmpty() || actions.first() == close ? nullptr : actions.first(),
                                close);
        if (m_toolbar->actions().first() != close)
            m_toolbar->insertAction(m_toolbar->actions().first(), close);
        // The separator after Close shows again.
        if (QAction* next = m_toolbar->actions().value(1); next && next->isSeparator())
            next->setVisible(true);
    }
    // Menus added later (by a subsystem's registration) go before Help, which stays last.
    if (QMenu* help = menuBar()->findChild<QMenu*>(QStringLiteral("HelpMenu"));
        help && menuBar()->actions().last() != help->menuAction()) {
        // Help is moved to the end of the menu bar.
        menuBar()->removeAction(help->menuAction());
        menuBar()->addAction(help->menuAction());
    }
}

QStringList TfrmMain::BaseForms() const
{
    // The work areas a base work area may be.
    return {QStringLiteral("frmSearch"), QStringLiteral("frmCalendar"), QStringLiteral("frmDetails")};
}

void TfrmMain::SetBaseForm(const QString& form)
{
    if (!form.isEmpty())
        SetBaseWorkArea(form);
}

QStringList TfrmMain::MenuCaptions(const QString& menuName) const
{
    // The commands of a menu, sub-menus left out.
    QStringList captions;
    // Captions lose their "&" marks; separators, submenus and empty captions are left out.
    if (const QMenu* menu = findChild<QMenu*>(menuName))
        for (const QAction* action : menu->actions())
            if (!action->menu() && !action->isSeparator() && !action->text().isEmpty())
                captions << action->text().remove(QLatin1Char('&'));
    return captions;
}

void TfrmMain::PracticeSettingsChanged()
{
    // What the window read from the practice's settings at its start takes the saved values.
    m_dm.ReadPracticeOptions(*m_context.Settings);
    // Then the quick hints and the client strip take the new values.
    ReadPracticeSettings();
    ShowQuickHints();
    ShowCurrentClient(true);
}

void TfrmMain::ShowQuickHints()
{
    // The two buttons run the practice's default quick form and quick report: their hints name them. While
    // those screens are still to come, the hint says so beneath the name.
    const QList<std::pair<const char*, const TSettingKey*>> buttons{
        {"dxbQuickForms", &Setting::DefaultQuickForm}, {"dxbQuickReports", &Setting::DefaultQuickReport}};
    // Each button's status tip is the setting's value. Its tooltip is that value, plus "not
    // available" for a not-built command.
    for (const auto& [name, key] : buttons) {
        QAction* action = Command(QString::fromLatin1(name));
        if (!action)
            continue;
        const QString hint = m_context.Settings->ReadText(*key).trimmed();
        action->setStatusTip(hint);
        QStringList tip;
        if (!hint.isEmpty())
            tip << hint;
        if (action->property("notBuilt").toBool())
            tip << QString::fromLatin1(NotAvailableText);
        action->setToolTip(tip.join(QLatin1Char('\n')));
    }
}

void TfrmMain::ReadPracticeSettings()
{
    TSettings& settings = *m_context.Settings;
    m_workAreas.SetMaximum(settings.ReadInteger(Setting::MaxWorkAreas));
    const int recent = settings.ReadInteger(Setting::RecentClientCount);
    // Example: when the count goes from 10 to 5, the newest five are kept. qMax keeps one entry
    // even for a count of 0.
    if (recent != m_recent.Maximum()) {
        // The list keeps its clients, the newest as many as now fit.
        TRecentClientList resized(recent);
        resized.SetEntries(m_recent.Entries().mid(0, qMax(1, recent)));
        m_recent = resized;
        RefreshRecentList();
    }
    m_mandatoryLocation = settings.ReadBool(Setting::MandatoryLocation);
}

void TfrmMain::DeriveFolders()
{
    // The menus built from the report folder's files follow a new report folder.
    const QString report = m_context.Settings->ReadText(Setting::ReportDir);
    // An empty setting leaves the folder unchanged.
    if (report.isEmpty())
        return;
    const QString folder = TFolders::WithTrailingSeparator(report);
    // Compared after a separator is added, so the same folder written differently does not
    // rebuild.
    if (folder == m_context.ReportFolder)
        return;
    m_context.ReportFolder = folder;
    if (m_batchScreens)
        m_batchScreens->ReportFolder = folder;
    BuildFolderMenus();
}

void TfrmMain::ApplySpeechDefaults(const QString& wordLists, const QString& speechDb)
{
    m_dm.ApplySpeechDefaults(wordLists, speechDb);
}

void TfrmMain::ReloadDefaultProvider(const QString& serviceProviderId)
{
    // The provider box moves to the new default, and the provider dataset is read again when it is
    // open.
    SelectProvider(serviceProviderId);
    if (m_dm.Service_Provider.IsOpen())
        m_dm.Service_Provider.Refresh();
}

void TfrmMain::SelectProvider(const QString& providerNumber)
{
    if (providerNumber.trimmed().isEmpty())
        return;
    // Matched without case; a number not listed is ignored.
    const int index = m_provider->findText(providerNumber.trimmed(), Qt::MatchFixedString);
    if (index >= 0)
        m_provider->setCurrentIndex(index);
}

void TfrmMain::SetPmiInUse(bool inUse)
{
    TDataset& pmi = m_dm.PMI;
    // The PMI dataset opens when PMI comes into use. It closes when PMI goes out of use, unless it
    // is being edited.
    if (inUse && !pmi.IsOpen())
        RefreshDataset(pmi, m_dm.TableSqlFolder());
    else if (!inUse && pmi.IsOpen() && !pmi.IsEditing())
        pmi.Close();
    // "External Clients" shows exactly while the practice uses them.
    const bool shown = m_visibility.ItemVisible(QStringLiteral("dxiPMI"));
    // ApplyVisibility refills the provider box, so the current provider is noted first and
    // selected again after.
    const QString provider = m_provider->currentText();
    ApplyVisibility();
    SelectProvider(provider);
    // The tree is rebuilt only when External Clients shows or hides.
    if (m_visibility.ItemVisible(QStringLiteral("dxiPMI")) != shown)
        BuildNavigationTree();
}

QString TfrmMain::ProgramFont() const
{
    // Written as "family,size", which SetProgramFont reads back.
    return font().family() + QLatin1Char(',') + QString::number(font().pointSize());
}

void TfrmMain::SetCardLines(bool on)
{
    // Every data card and card browser takes the same row lines.
    for (TfrmData* form : findChildren<TfrmData*>())
        form->Card()->SetRowLines(on);
    for (TfrmBrowseCards* form : findChildren<TfrmBrowseCards*>())
        form->Card()->SetRowLines(on);
}

void TfrmMain::SetProgramFont(const QString& text)
{
    // Splits at the last comma: "Segoe UI,10" gives family "Segoe UI" and size 10. Text without a
    // comma changes only the family, as does a size that is not a positive number.
    const qsizetype comma = text.lastIndexOf(QLatin1Char(','));
    const QString family = (comma < 0 ? text : text.left(comma)).trimmed();
    bool ok = false;
    const int size = comma < 0 ? 0 : text.mid(comma + 1).trimmed().toInt(&ok);
    if (family.isEmpty())
        return;
    QFont chosen = font();
    chosen.setFamily(family);
    if (ok && size > 0)
        chosen.setPointSize(size);
    SetMainFont(chosen);
}

void TfrmMain::SetMainFont(const QFont& chosen)
{
    setFont(chosen);
    ApplyMainFont();
}

void TfrmMain::ApplyMainFont()
{
    const QFont main = font();
    // Under a style sheet (a skin, a toolbar look) a widget takes its font from the sheet when it is polished
    // and no longer follows the window's, so the font is given to every widget that showed the old one; a
    // font chosen on purpose (a bold caption, a title) is left alone.
    if (m_appliedFont != main) {
        // Only widgets that show the old font take the new one.
        for (QWidget* widget : findChildren<QWidget*>())
            if (widget->font() == m_appliedFont)
                widget->setFont(main);
        m_appliedFont = main;
    }
    // Menus and pop-ups are windows of their own and do not take the font from the window.
    for (QMenu* menu : findChildren<QMenu*>())
        menu->setFont(main);
    // The strip's client name stays bold in the new font.
    QFont bold = main;
    bold.setBold(true);
    m_currentClient->setFont(bold);
    m_select->setFont(main);
    m_select->DropDown()->setFont(main);
    // The select box lays out its rows for the new height.
    m_select->FollowFont();
    RefreshRecentList();
    for (const QString& name : m_workAreas.Names())
        if (TfrmCVBasicForm* form = WorkArea(name))
            form->ApplyFont(main);
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A click beside the rows does nothing, except Ctrl + right click, which clears the list.
        if (watched == m_mruList->viewport()) {
            const QListWidgetItem* item = m_mruList->itemAt(mouse->position().toPoint());
            const int index = item ? m_mruList->row(item) : -1;
            if (index >= 0 || (mouse->button() == Qt::RightButton && (mouse->modifiers() & Qt::ControlModifier))) {
                const Qt::MouseButton button = mouse->button();
                const Qt::KeyboardModifiers modifiers = mouse->modifiers();
                RunGuarded([this, index, button, modifiers] { ChooseRecentClient(index, button, modifiers); });
                return true;
            }
        } else if (watched == m_formsList->viewport()) {
            const QListWidgetItem* item = m_formsList->itemAt(mouse->position().toPoint());
            if (item) {
                const int index = m_formsList->row(item);
                const Qt::MouseButton button = mouse->button();
                // Queued, so the press finishes before a work area is opened or its list item is
                // deleted.
                QMetaObject::invokeMethod(this, [this, index, button] { ClickOpenWorkArea(index, button); },
                                          Qt::QueuedConnection);
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------------------
// Period, reset, help

void TfrmMain::SetPeriod(QDate start, QDate end)
{
    // The end is set with signals blocked, so it does not run the handler on its own. The explicit
    // call below also covers a start that did not change.
    const QSignalBlocker blockEnd(m_end);
    m_end->setDate(end);
    m_start->setDate(start); // runs the correction and the push
    PeriodStartChanged();
}

QDate TfrmMain::PeriodStart() const
{
    return m_start->date();
}

QDate TfrmMain::PeriodEnd() const
{
    return m_end->date();
}

void TfrmMain::PeriodStartChanged()
{
    // The end is corrected against the start and today, with signals blocked so that it does not
    // run again.
    const QDate end = CorrectedPeriodEnd(m_start->date(), m_end->date(), QDate::currentDate());
    if (end != m_end->date()) {
        const QSignalBlocker block(m_end);
        m_end->setDate(end);
    }
    // The current work area gets the period's parameters.
    if (TfrmCVBasicForm* form = CurrentWorkArea())
        form->ApplyPeriod(PeriodParameters(m_start->date(), m_end->date()));
}

void TfrmMain::OpenResetStatus()
{
    TdlgSetReminderDate dialog(*m_context.Db, this);
    dialog.setWindowTitle(QStringLiteral("Reset appointment status for"));
    // The proposed date comes from today and the reminders setting.
    dialog.SetDate(ProposedResetDate(QDate::currentDate(), m_context.Settings->ReadInteger(Setting::Reminders)));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Only an accepted dialog resets anything.
    ResetAppointmentStatus(dialog.Date(), dialog.Choice());
}

void TfrmMain::ResetAppointmentStatus(QDate day, int choice)
{
    // The reset runs in its own transaction and is committed at once.
    TTransaction tr(*m_context.Db);
    TStatement st(tr, ResetStatusSql(choice));
    st.SetParam(QStringLiteral("EVENT_START"), day);
    st.Execute();
    tr.Commit();
}

void TfrmMain::ShowHelp(bool contents)
{
    const QString index = m_context.Settings->ReadText(Setting::HelpIndex);
    // Without a help index there is no help.
    if (index.trimmed().isEmpty())
        return;
    const TfrmCVBasicForm* form = CurrentWorkArea();
    // Contents opens the index itself. Context help builds an address from the work area's keyword
    // and whether the database is open.
    const QString address =
        contents ? index : HelpAddress(index, form ? form->HelpKeyword() : QString(), m_context.Db->IsOpen());
    QDesktopServices::openUrl(QUrl::fromUserInput(address));
}

QString TfrmMain::EngineVersion() const
{
    // A database error gives an empty version.
    try {
        return ScalarQuery(*m_context.Db, EngineVersionSql()).toString();
    } catch (const EDbError&) {
        return {};
    }
}

void TfrmMain::ShowAbout()
{
    TfrmAbout::TFacts facts;
    facts.FileVersion = m_productVersion;
    // The release date is the modification date of the program file.
    facts.ReleaseDate = QFileInfo(QCoreApplication::applicationFilePath()).lastModified().date();
    facts.Engine = QStringLiteral("Firebird ") + EngineVersion();
    facts.ServerName = m_context.Settings->ReadText(Setting::ServerName);
    facts.DatabasePath = m_context.DatabasePath;
    facts.SettingsFolder = m_context.SettingsFolder;
    TfrmAbout about(facts, this);
    about.exec();
}

void TfrmMain::ConnectToMedicare()
{
    // The claims portal, with the browser's downloads pointed at the e-claim folder.
    ConnectToPortal(*m_batchScreens);
}

void TfrmMain::MonitorLine(const QString& line)
{
    // Lines are kept even without the view, because CloseQuery writes them to a file at exit.
    m_monitorLines << line;
    if (m_monitor)
        m_monitor->appendPlainText(line);
}

void TfrmMain::ToggleMonitor(bool on)
{
    if (on) {
        // The dock is created once and shown or hidden afterwards; parentWidget is that dock.
        if (!m_monitor) {
            m_monitor = new QPlainTextEdit;
            m_monitor->setObjectName(QStringLiteral("frmMonitor"));
            m_monitor->setReadOnly(true);
            m_monitor->setWindowTitle(QStringLiteral("Monitor Database"));
            auto* dock = new QDockWidget(QStringLiteral("Monitor Database"), this);
            dock->setObjectName(QStringLiteral("MonitorDock"));
            dock->setWidget(m_monitor);
            addDockWidget(Qt::BottomDockWidgetArea, dock);
        }
        m_monitor->parentWidget()->show();
        m_context.Db->SetMonitor([this](const TMonitorEvent& event) {
            // The connection masks passwords; statements of other shapes are masked here as well.
            QString line = MaskPasswords(event.Text);
            // Parameters are added on a line of their own, masked too.
            if (!event.Params.isEmpty())
                line += QLatin1Char('\n') + MaskPasswords(event.Params);
            MonitorLine(line);
        });
    } else {
        // Turning off detaches the callback, but the lines gathered so far stay.
        m_context.Db->SetMonitor({});
        if (m_monitor)
            m_monitor->parentWidget()->hide();
    }
}

// ---------------------------------------------------------------------------------------------------------
// Start and end

void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Queued, so the first show's work runs after the window has appeared.
    if (m_firstShow)
        QMetaObject::invokeMethod(this, [this] { FirstShow(); }, Qt::QueuedConnection);
}

void TfrmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // For a 1280-pixel window the client label gets 380, always between 200 and 600.
    m_currentClient->setMinimumWidth(qBound(200, width() - 900, 600));
}

void TfrmMain::FirstShow()
{
    // Runs once, and only with an open database.
    if (!m_firstShow || !m_context.Db || !m_context.Db->IsOpen())
        return;
    m_firstShow = false;
    const bool rightsInForce = m_context.Settings->ReadBool(Setting::UseAdminMode);
    auto openStart = [this] {
        // The recalls-due report is a quick report, still to come: the base work area opens instead.
        OpenWorkArea(IsAvailable(m_baseWorkArea) ? m_baseWorkArea : QStringLiteral("frmSearch"));
    };
    // Without rights, or once "never again" has been answered (m_tag < 0), no reminder is shown.
    if ((rightsInForce && !m_context.Administrator) || m_tag < 0)
        openStart();
    else {
        RunGuarded([this] { PendingReminder(); });
        // A stop signal that came while the reminder was up leaves the database alone.
        if (TFirebird::StopRequested())
            return;
        // After the reminder the start work area opens.
        openStart();
    }
    // The newest recent client becomes current when it can be found; any error is ignored.
    if (m_recent.Count() > 0) {
        try {
            GoToClient(m_recent.Entries().first().ClientPk);
        } catch (...) {
        }
    }
    ShowCurrentClient(true);
}

void TfrmMain::PendingReminder()
{
    // A NULL or non-positive sum means nothing is pending.
    const QVariant sum = ScalarQuery(*m_context.Db, PendingClaimsSql());
    if (sum.isNull())
        return;
    // The sum is taken as a decimal directly when possible, else parsed from text.
    const TDecimal amount = sum.canConvert<TDecimal>() ? sum.value<TDecimal>() : TDecimal::Parse(sum.toString());
    if (!(amount > TDecimal()))
        return;
    const TPendingAnswer answer = AskPendingBatch(PendingReminderText(amount));
    // "Never again" sets m_tag to -1, which FirstShow checks.
    if (answer.NeverAgain)
        m_tag = -1;
    if (answer.Prepare)
        PrepareBatchNow(*m_batchScreens, this);
}

void TfrmMain::ResetPreferences()
{
    if (!AskChoice(QStringLiteral("Reset your preferences to program defaults?"), TMessageKind::Question,
                   QStringLiteral("&Yes;&No")))
        return;
    if (!AskChoice(QStringLiteral("All default program settings will now be restored\rand Quenvar 5.0 will shut "
                                  "down..."),
                   TMessageKind::Warning, QStringLiteral("&OK;&Cancel")))
        return;
    // The exit question is skipped, and so is saving the profile.
    m_resetPreferences = true;
    m_exitConfirmed = true;
    close();
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // Stopped by a signal: the database is gone already, and nobody is there to answer a question.
    if (TFirebird::StopRequested()) {
        // Marks shutdown so CloseQuery and CloseWorkArea skip their questions.
        m_shuttingDown = true;
        event->accept();
        return;
    }
    bool accept = false;
    // The close is accepted only when CloseQuery says so.
    RunGuarded([this, &accept] { accept = CloseQuery(); });
    if (accept)
        event->accept();
    else
        event->ignore();
}

bool TfrmMain::CloseQuery()
{
    // During shutdown, closing is always allowed.
    if (m_shuttingDown)
        return true;
    if (!m_exitConfirmed &&
        !AskChoice(QStringLiteral("Exit Quenvar 5.0 now?"), TMessageKind::Question, QStringLiteral("&Yes;&No"),
                   TAlignment::Centre))
        return false;
    // Cleared, so a later exit asks again.
    m_exitConfirmed = false;
    // An edit under way keeps the program open and cancels a preference reset.
    if (NavigatorEditing()) {
        ShowMessageBox(QString::fromLatin1(SaveOrCancelText));
        m_resetPreferences = false;
        return false;
    }
    // A work area holding work no dataset keeps (a template file being edited) may keep the program open.
    for (const QString& name : m_workAreas.Names())
        if (TfrmCVBasicForm* form = WorkArea(name); form && !MayClose(form)) {
            // A work area that declines keeps the program open.
            m_resetPreferences = false;
            return false;
        }
    // Whatever is still being edited elsewhere is saved now; a row that cannot be saved keeps the program
    // open, with the reason shown, rather than being lost at the exit.
    for (TDataset* dataset : m_dm.Datasets()) {
        // Each dataset in edit is posted; a failing post is shown and keeps the program open.
        if (!dataset->IsEditing())
            continue;
        try {
            dataset->Post();
        } catch (...) {
            HandleApplicationException(std::current_exception());
            m_resetPreferences = false;
            return false;
        }
    }
    // After a reset the old profile is not written back.
    if (!m_resetPreferences)
        SaveProfile();

    // Work areas close quietly, newest first. m_workAreas is then replaced with an empty list of
    // the same maximum.
    m_shuttingDown = true;
    const QStringList names = m_workAreas.Names();
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        CloseWorkArea(WorkArea(*it), true);
    m_workAreas = TWorkAreaList(m_workAreas.Maximum());
    m_currentForm.clear();

    // The backup at exit belongs to the backup work, still to come: nothing is started here.
    if (!m_monitorLines.isEmpty()) {
        // The monitor is detached before its lines are written.
        m_context.Db->SetMonitor({});
        // Kept on this computer: beside a local database, else in the user's own folder.
        const TConnectionParams& params = m_context.Db->Params();
        // Beside an embedded database file, else in the user's own folder.
        const QString folder = params.IsEmbedded() ? QFileInfo(params.FilePath()).absolutePath()
                                                   : m_context.Settings->Folders().UserDataFolder;
        QFile file(QDir(folder).filePath(MonitorFileName(QDateTime::currentDateTime())));
        if (file.open(QIODevice::WriteOnly | QIODevice::Text))
            file.write(m_monitorLines.join(QLatin1Char('\n')).toUtf8());
    }
    return true;
}

void TfrmMain::SaveProfile()
{
    const TProfile profile(m_context.ProfileFolder, m_context.Settings->Folders().UserName);
    if (!profile.IsAvailable())
        return;
    TSettings& settings = *m_context.Settings;
    const auto warn = [](const QString& text) { ShowMessageBox(text); };
    try {
        // A failing write is shown as a warning; the layout is stored either way.
        settings.WriteText(Setting::MainLocation, m_location->currentText());
        settings.WriteInteger(Setting::LookAndFeelKind, m_toolbarKind);
        settings.WriteBool(Setting::LookAndFeelNativeStyle, m_nativeStyle);
        settings.WriteBool(Setting::LookAndFeelUseSkins, m_useSkins);
        settings.Save(TSettingsFile::Profile);
        m_recent.Save(profile.RecentClientsFile());
    } catch (const std::exception& error) {
        warn(QString::fromLocal8Bit(error.what()));
    }
    StoreLayout(*m_layout, profile, warn);
    StoreToolbarLayout(this, profile, warn);
}
