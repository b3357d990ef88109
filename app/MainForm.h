#pragma once

#include "app/ClientSelectGrid.h"
#include "core/dm/TMainWindowLink.h"
#include "core/options/TOptionsModel.h"
#include "core/shell/ClientStrip.h"
#include "core/shell/FolderMenus.h"
#include "core/shell/Navigation.h"
#include "core/shell/TClientCounter.h"
#include "core/shell/TRecentClientList.h"
#include "core/shell/TWorkAreaList.h"
#include "core/ui/CVBasicForm.h"
#include "forms/FormContext.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QComboBox;
class QCompleter;
class QDateEdit;
class QFont;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QSplitter;
class QStackedWidget;
class QStandardItemModel;
class QToolBar;
class QToolBox;
class QTreeWidget;
class QTreeWidgetItem;
class TClientSelectGrid;
class TConnection;
class TDataGrid;
class TDataset;
class TLayoutStore;
class TClientRules;
class TRights;
class TSecretStore;
class TRichTextEdit;
class TSettings;
class TdmData;
struct TBatchScreenContext;

// What the main window works with, all settled by the start-up before it is made.
struct TMainContext
{
    TdmData* Data = nullptr;
    TConnection* Db = nullptr;
    TSettings* Settings = nullptr;
    QString Login;
    bool Administrator = false;
    bool PowerUser = false;
    QString SettingsFolder;
    QString ProfileFolder; // empty when the run has no profile
    QString ReportFolder;
    QString EClaimFolder;
    QString DatabasePath;
    // The client record's rules, which take the window's filters and current-client text; may be null.
    TClientRules* ClientRules = nullptr;
    const TRights* Rights = nullptr; // the login's rights for the run (without them the login alone decides)
    TSecretStore* Secrets = nullptr;
};

// The program's main window: the work areas and their list, the navigation bar and its tree, every command
// in the menus and toolbars (shown by the current work area's groups and routed to it), the client strip and
// its filters, the reporting-period and provider boxes, start-up and exit.
class TfrmMain : public QMainWindow, public TMainWindowLink, public TWorkAreaHost, public TOptionsHost
{
    Q_OBJECT
    Q_PROPERTY(int PendingReminderTag READ PendingReminderTag WRITE SetPendingReminderTag)
    Q_PROPERTY(QString BaseWorkArea READ BaseWorkArea WRITE SetBaseWorkArea)
    Q_PROPERTY(bool TreeView READ TreeView WRITE SetTreeView)
    Q_PROPERTY(int NavigationView READ NavigationView WRITE SetNavigationView)
    Q_PROPERTY(QString ProgramFont READ ProgramFont WRITE SetProgramFont)
    Q_PROPERTY(bool CheckBoxesLeft READ CheckBoxesLeft WRITE SetCheckBoxesLeft)
public:
    using TFactory = std::function<TfrmCVBasicForm*(QWidget* parent)>;

    explicit TfrmMain(const TMainContext& context, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Work areas.
    void RegisterWorkArea(const QString& formName, TFactory factory);
    // What a work area built on the base forms is given: the data module, settings, login and profile.
    TFormContext FormContext();
    bool IsAvailable(const QString& formName) const;
    QString CurrentForm() const { return m_currentForm; }
    TfrmCVBasicForm* CurrentWorkArea() const;
    TfrmCVBasicForm* WorkArea(const QString& name) const;
    QStringList OpenWorkAreas() const { return m_workAreas.Names(); }
    void OpenWorkArea(const QString& formName, const QString& instanceName = {}, const QString& caption = {});
    void CloseWorkArea(TfrmCVBasicForm* form, bool quiet);
    QString BaseWorkArea() const { return m_baseWorkArea; }
    void SetBaseWorkArea(const QString& name);

    // The start-up work of the first showing: reminder, recalls or the base work area, the first recent
    // client. Runs once.
    void FirstShow();

    // The pending-claims reminder: the question's answer (prepare now?) and the never-again box. The dialog
    // by default; tests answer it themselves.
    struct TPendingAnswer
    {
        bool Prepare = false;
        bool NeverAgain = false;
    };
    std::function<TPendingAnswer(const QString& text)> AskPendingBatch;

    // Commands.
    QAction* Command(const QString& name) const { return m_commands.value(name); }
    QList<QAction*> Commands() const { return m_commands.values(); }
    void Execute(const QString& command);

    // Client strip.
    void ShowCurrentClient(bool force = false);
    void ShowClientCount();
    // Counted once per selection of the client list, not at every step.
    TClientCounter& ClientCounter() { return *m_clientCounter; }
    void RememberClient();
    void ViewChange(bool reopen = true);
    void FillLocationBox();
    void FillCompanyBox();
    const TRecentClientList& RecentClients() const { return m_recent; }
    // The type-ahead of the "Select Client" box: the first clients whose name (or lookup ID) begins with
    // the text, within the current selection.
    QList<TRecentClients::TEntry> LookupClients(const QString& text, int maximum = 25);
    // The rows of the "Select Client" drop-down; an empty text gives the first clients of the selection.
    QList<TClientLookupRow> LookupRows(const QString& text, int maximum = 50);
    bool GoToClient(qint64 clientPk);
    void ChooseRecentClient(int index, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void ClickOpenWorkArea(int index, Qt::MouseButton button);
    void ChooseNavigationItem(const QString& caption);
    void ChooseTreeNode(QTreeWidgetItem* node);

    // Reporting period.
    void SetPeriod(QDate start, QDate end);
    QDate PeriodStart() const;
    QDate PeriodEnd() const;

    void ResetAppointmentStatus(QDate day, int choice);
    void ResetPreferences();
    bool PreferencesReset() const { return m_resetPreferences; }

    int PendingReminderTag() const { return m_tag; }
    void SetPendingReminderTag(int tag) { m_tag = tag; }
    bool TreeView() const;
    void SetTreeView(bool tree);

    // The look: the navigation view (TNavigationView), the toolbar look (LookAndFeel Kind and native style),
    // the skin (a name of SkinCaptions(); an empty or unknown name turns skins off).
    int NavigationView() const { return m_navigationView; }
    void SetNavigationView(int view);
    void SetToolbarStyle(int kind, bool nativeStyle);
    int ToolbarKind() const { return m_toolbarKind; }
    bool NativeStyle() const { return m_nativeStyle; }
    void ApplySkin(const QString& name);
    void UseSkins(bool on);
    bool SkinsOn() const { return m_useSkins; }
    QString CurrentSkin() const { return m_useSkins ? m_skinName : QString(); }
    // The main window's font ("family,size" as the options keep it) on every bar, menu, the navigation, the
    // client strip and every work area with its title strip.
    QString ProgramFont() const override;
    void SetProgramFont(const QString& font) override;
    void SetMainFont(const QFont& font);
    void ApplyMainFont();
    // The row colour the client grids show for the current View.
    QColor ClientRowColour() const { return m_clientRowColour; }

    // TMainWindowLink
    void ClientDeleted(const QString& listName) override;
    void CurrentClientChanged() override { ShowCurrentClient(); }
    void CompaniesChanged() override { FillCompanyBox(); }
    void LocationsChanged() override { FillLocationBox(); }
    QString SelectedCompany() const override;
    void EnableViewDocument(bool enabled) override;

    // "Stretch Toolbars": the toolbar uses the rest of its row, "Close" at its far end; the Help menu stays
    // last on the menu bar.
    void SetStretchToolbars(bool on);
    bool StretchToolbars() const { return m_stretchToolbars; }

    // TOptionsHost: what saving the options changes in the running program.
    bool CheckBoxesLeft() const override { return m_checkBoxesLeft; }
    void SetCheckBoxesLeft(bool left) override { m_checkBoxesLeft = left; }
    int MainWindowTag() const override { return m_tag; }
    void SetMainWindowTag(int tag) override { m_tag = tag; }
    QString BaseForm() const override { return m_baseWorkArea; }
    QStringList BaseForms() const override;
    void SetBaseForm(const QString& form) override;
    // The record cards and card lists open now take the choice at once; screens made later read it as they
    // are made. (The letter lists' cards keep their own shade and no lines.)
    void SetCardLines(bool on) override;
    QStringList QuickReports() const override { return MenuCaptions(QStringLiteral("QuickPopup")); }
    QStringList QuickForms() const override { return MenuCaptions(QStringLiteral("QuickForms")); }
    void PracticeSettingsChanged() override;
    void DeriveFolders() override;
    void ApplySpeechDefaults(const QString& wordLists, const QString& speechDb) override;
    void ReloadDefaultProvider(const QString& serviceProviderId) override;
    void SetPmiInUse(bool inUse) override;

    // TWorkAreaHost
    void ShowCommandGroups(const TGroupSet& groups) override;
    void NavigatorChanged() override { UpdateCommandStates(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* AddCommand(const QString& name, const QString& caption, const std::function<void()>& run = {});
    void NotAvailable(QAction* action);
    void BuildCommands();
    void BuildMenus();
    void BuildToolbars();
    void BuildClientStrip();
    void BuildNavigator();
    void BuildNavigationTree();
    void BuildFolderMenus();
    bool ItemAvailable(const TNavItem& item) const;
    void ApplyVisibility();
    void ApplyLook();
    void ReadSettings();
    void ReadPracticeSettings();
    void ShowQuickHints();
    void SelectProvider(const QString& providerNumber);
    QStringList MenuCaptions(const QString& menuName) const;
    void UpdateCommandStates();
    // The grid the group commands work on in the current work area, if it has one.
    TDataGrid* GroupedGrid() const;
    void FollowGrid(TfrmCVBasicForm* form);
    void RunRouted(const QString& command);
    void Navigate(const std::function<void(TDataset&)>& move);
    void ClientStepped(bool (TDataset::*step)());
    TDataset* NavigatorDataset() const;
    TRichTextEdit* FirstRichTextEditor(TOperation op) const;
    bool NavigatorEditing() const;
    TClientFilter CurrentFilter() const;
    TClientFacts CurrentClientFacts() const;
    void UpdateCaption(const QString& listName);
    void RefreshRecentList();
    void ClientChosen(qint64 clientPk);
    void ToolbarLookup(const QString& text);
    void PeriodStartChanged();
    void ShowHelp(bool contents);
    void ShowAbout();
    void ConnectToMedicare();
    void OpenResetStatus();
    void ToggleMonitor(bool on);
    void PendingReminder();
    bool CloseQuery();
    void SaveProfile();
    QString EngineVersion() const;
    void MonitorLine(const QString& line);

    TMainContext m_context;
    TdmData& m_dm;

    QHash<QString, QAction*> m_commands;
    QHash<QString, TFactory> m_factories; // by form name, lower case
    QHash<QString, QPointer<TfrmCVBasicForm>> m_forms; // by instance name, lower case
    TWorkAreaList m_workAreas;
    QString m_currentForm;
    QString m_baseWorkArea = QStringLiteral("frmSearch");
    QString m_navigationCaption;
    QString m_productVersion;
    QString m_baseCaption;
    TGroupSet m_shownGroups;
    TNavigationVisibility m_visibility;
    TFolderMenus m_folderMenus;
    TRecentClientList m_recent;
    qint64 m_shownClient = -1;
    bool m_firstShow = true;
    bool m_opening = false;
    bool m_shuttingDown = false;
    bool m_resetPreferences = false;
    bool m_exitConfirmed = false;
    bool m_fillingBoxes = false;
    bool m_dbNameInTitle = false;
    bool m_mandatoryLocation = false;
    int m_tag = 0;
    int m_navigationView = 1; // TNavigationView::Office
    int m_barView = 1;
    int m_toolbarKind = 3;
    bool m_nativeStyle = false;
    bool m_stretchToolbars = false;
    bool m_checkBoxesLeft = false;
    bool m_useSkins = false;
    QString m_skinName;
    QColor m_clientRowColour;
    QFont m_appliedFont; // the main font the widgets were last given
    QString m_clientWhere;

    // Centre.
    QStackedWidget* m_centre = nullptr;
    // Navigator panel.
    QSplitter* m_navigatorSplit = nullptr;
    TClientSelectGrid* m_select = nullptr; // lbClients
    QListWidget* m_mruList = nullptr;
    QToolBox* m_navBar = nullptr;
    QTreeWidget* m_tree = nullptr;
    QWidget* m_formsBox = nullptr;
    QListWidget* m_formsList = nullptr;
    // Client strip.
    QLabel* m_currentClient = nullptr;
    QLabel* m_counter = nullptr;
    QComboBox* m_view = nullptr;
    QComboBox* m_status = nullptr;
    QComboBox* m_location = nullptr;
    QComboBox* m_company = nullptr;
    QAction* m_companyAction = nullptr;
    QComboBox* m_provider = nullptr;
    QComboBox* m_minorCsid = nullptr;
    QDateEdit* m_start = nullptr;
    QDateEdit* m_end = nullptr;
    QToolBar* m_toolbar = nullptr;
    QAction* m_toolbarSpacer = nullptr; // takes the toolbar's spare room while the toolbars stretch
    QToolBar* m_clientBar = nullptr;
    QPlainTextEdit* m_monitor = nullptr;
    QStringList m_monitorLines;
    std::unique_ptr<TLayoutStore> m_layout;
    std::unique_ptr<TClientCounter> m_clientCounter;
    std::unique_ptr<TBatchScreenContext> m_batchScreens;
};
