/*
 * Lets the database's users be browsed, added, changed and deleted through TUserManager, using a
 * property grid for the entry and a checklist of access locations. The constructor opens the
 * manager and fills the location list and the user list; selecting a user runs ShowUser, which
 * loads that user's entry and ticked locations. m_mode is Browse, Add or Modify: AddUser and
 * ModifyUser switch the grid to editing, SaveUser and CancelUser return to Browse, and CanPerform
 * asks TUserManager::CommandStates which commands the mode allows. m_filling is set around changes
 * made by code, so the list signals do not treat those changes as the user's.
 */
#include "admin/ui/SecurityForm.h"

#include "core/messages/TMessenger.h"
#include "core/rights/TRights.h"
#include "core/rights/UserAccess.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/TSettings.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

using TMode = TUserManager::TMode;

// The entry grid's look while a user is being added or changed.
const QColor EditColour(0xFF, 0xFF, 0xE1);

// Category rows are bold, span both columns and start expanded, so every field shows without a
// click.
QTreeWidgetItem* Category(QTreeWidget* grid, const QString& caption)
{
    auto* item = new QTreeWidgetItem(grid, QStringList{caption});
    QFont bold = item->font(0);
    bold.setBold(true);
    item->setFont(0, bold);
    item->setFirstColumnSpanned(true);
    item->setExpanded(true);
    return item;
}

// Each field is a tree row under its category, with its editor as the widget in column 1 and named
// so it can be found by name.
template<typename TEditor>
TEditor* Row(QTreeWidget* grid, QTreeWidgetItem* category, const QString& caption, const QString& name)
{
    auto* item = new QTreeWidgetItem(category, QStringList{caption});
    auto* editor = new TEditor(grid);
    editor->setObjectName(name);
    grid->setItemWidget(item, 1, editor);
    return editor;
}

} // namespace

TfrmSecurity::TfrmSecurity(TConnection& db, TSettings& settings, TSecretStore& secrets, QWidget* parent)
    : TfrmCVBasicForm(parent), m_manager(db, settings, secrets), m_settings(settings),
      m_layout(this, QStringLiteral("frmSecurity"), settings)
{
    setWindowTitle(QStringLiteral(" Database Users & Passwords"));
    SetHelpKeyword(QStringLiteral("Security"));

    auto* layout = new QVBoxLayout(Body());
    layout->setContentsMargins(0, 0, 0, 0);
    m_split = new QSplitter(Qt::Horizontal, Body());
    m_split->setObjectName(QStringLiteral("Splitter"));
    layout->addWidget(m_split);

    m_users = new QTreeWidget(m_split);
    m_users->setObjectName(QStringLiteral("grdUsers"));
    m_users->setHeaderLabels({QStringLiteral("User Name"), QStringLiteral("Name")});
    m_users->setRootIsDecorated(false);
    m_users->setAlternatingRowColors(true);
    m_users->header()->setObjectName(QStringLiteral("grdUsersHeader"));

    m_grid = new QTreeWidget(m_split);
    m_grid->setObjectName(QStringLiteral("cxUserGrid"));
    m_grid->setColumnCount(2);
    m_grid->setHeaderHidden(true);
    m_grid->setIndentation(12);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setFocusPolicy(Qt::NoFocus);
    QTreeWidgetItem* required = Category(m_grid, QStringLiteral("Required Information"));
    m_userName = Row<QLineEdit>(m_grid, required, QStringLiteral("User Name"), QStringLiteral("UserName"));
    m_newPassword =
        Row<QLineEdit>(m_grid, required, QStringLiteral("New Password"), QStringLiteral("NewPassword"));
    m_confirmPassword = Row<QLineEdit>(m_grid, required, QStringLiteral("Confirm Password"),
                                       QStringLiteral("ConfirmPassword"));
    QTreeWidgetItem* optional = Category(m_grid, QStringLiteral("Optional Information"));
    m_firstName = Row<QLineEdit>(m_grid, optional, QStringLiteral("First Name"), QStringLiteral("FirstName"));
    m_middleName =
        Row<QLineEdit>(m_grid, optional, QStringLiteral("Middle Name"), QStringLiteral("MiddleName"));
    m_familyName =
        Row<QLineEdit>(m_grid, optional, QStringLiteral("Family Name"), QStringLiteral("FamilyName"));
    QTreeWidgetItem* role = Category(m_grid, QStringLiteral("Database Role"));
    m_role =
        Row<QComboBox>(m_grid, role, QStringLiteral("Grant Role Privileges"), QStringLiteral("GrantRole"));
    // The role choices are the three names TRights defines.
    m_role->addItems({QLatin1String(TRights::Administrator), QLatin1String(TRights::Power),
                      QLatin1String(TRights::Public)});
    for (QLineEdit* password : {m_newPassword, m_confirmPassword}) {
        password->setEchoMode(QLineEdit::Password);
        // What is typed here must never be copied out of the grid.
        password->setContextMenuPolicy(Qt::NoContextMenu);
    }
    for (QLineEdit* edit :
         {m_userName, m_newPassword, m_confirmPassword, m_firstName, m_middleName, m_familyName})
        edit->setFrame(false);
    // The caption column fits its text, and the editors take the remaining width.
    m_grid->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_grid->header()->setStretchLastSection(true);
    if (m_settings.ReadBool(Setting::ShowLinesInCards))
        m_grid->setStyleSheet(QStringLiteral("QTreeView::item { border-bottom: 1px solid palette(mid); }"));

    m_locationPanel = new QWidget(m_split);
    m_locationPanel->setObjectName(QStringLiteral("pnlLocations"));
    auto* panel = new QVBoxLayout(m_locationPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(QStringLiteral("Access Locations"), m_locationPanel);
    caption->setObjectName(QStringLiteral("lblLocations"));
    panel->addWidget(caption);
    m_locations = new QListWidget(m_locationPanel);
    m_locations->setObjectName(QStringLiteral("clbLocations"));
    panel->addWidget(m_locations);

    // Extra width goes to the entry grid, the splitter's second widget.
    m_split->setStretchFactor(1, 1);
    m_split->setSizes({260, 420, 240});
    // The splitter sizes and the user list's columns are stored with the layout, restored on the
    // first show and saved on destruction.
    m_layout.Store().AddSplitter(m_split);
    m_layout.Store().AddHeader(m_users->header());

    // Selections made by FillUsers and SelectUser under m_filling are ignored here, since those
    // callers show the user themselves.
    connect(m_users, &QTreeWidget::currentItemChanged, this, [this] {
        if (m_filling)
            return;
        // Moving to another user ends an add or a change without saving it.
        m_mode = TMode::Browse;
        RunGuarded([this] { ShowUser(); });
        CommandsChanged();
    });
    // Ticks set by the constructor or ShowLocations carry m_filling and are not written back.
    connect(m_locations, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!m_filling)
            RunGuarded([this, item] { LocationChanged(item); });
    });

    // The entry is made read-only before the manager is opened, so it stays read-only when the
    // open fails.
    SetEditing(false, false);
    const bool open = m_manager.Open();
    TCommandGroups::TWorkAreaTraits traits;
    // The work area's commands are shown only when the manager opened.
    traits.Shown = open;
    SetCommandGroups(TCommandGroups::SetFor(QStringLiteral("TfrmSecurity"), traits));
    m_users->setEnabled(open);
    // The location panel appears only when the manager opened and the user-access data exists.
    m_locationPanel->setVisible(open && m_manager.UserAccessExists());
    if (!open)
        return;
    m_filling = true;
    for (const QString& entry : m_manager.LocationEntries()) {
        auto* item = new QListWidgetItem(entry, m_locations);
        // Every location starts unticked; ShowLocations ticks those of the selected user.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    m_filling = false;
    // An empty name selects the first user, if there is one.
    FillUsers(QString());
}

TfrmSecurity::~TfrmSecurity()
{
    m_layout.Save();
    // The layout is saved before the manager is closed.
    m_manager.Close();
}

void TfrmSecurity::FormShow()
{
    TfrmCVBasicForm::FormShow();
    m_layout.RestoreOnce();
    m_userName->setFocus();
}

void TfrmSecurity::FormHide()
{
    // An add or change left unsaved is dropped, as moving to another user drops it; the sites are saved
    // as they are ticked.
    if (m_mode != TMode::Browse) {
        m_mode = TMode::Browse;
        ShowUser();
    }
}

QString TfrmSecurity::SelectedUser() const
{
    const QTreeWidgetItem* item = m_users->currentItem();
    return item ? item->text(0) : QString();
}

bool TfrmSecurity::SelectUser(const QString& name)
{
    for (int i = 0; i < m_users->topLevelItemCount(); ++i)
        if (m_users->topLevelItem(i)->text(0).compare(name.trimmed(), Qt::CaseInsensitive) == 0) {
            m_users->setCurrentItem(m_users->topLevelItem(i));
            return true;
        }
    return false;
}

void TfrmSecurity::FillUsers(const QString& select)
{
    {
        m_filling = true;
        // The guard clears m_filling even when reading the users throws.
        const auto done = qScopeGuard([this] { m_filling = false; });
        m_users->clear();
        for (const TUserManager::TUser& user : m_manager.Users()) {
            // Blank name parts are dropped before joining: "Ann", "", "Lee" gives "Ann Lee".
            const QString full = QStringList{user.FirstName, user.MiddleName, user.LastName}
                                     .filter(QRegularExpression(QStringLiteral("\\S")))
                                     .join(QLatin1Char(' '));
            new QTreeWidgetItem(m_users, QStringList{user.Name, full});
        }
    }
    m_filling = true;
    // The selection is made under m_filling so the change signal does not show the user a second
    // time. A name not in the list falls back to the first user, and an empty list leaves none
    // selected.
    if (!SelectUser(select) && m_users->topLevelItemCount() > 0)
        m_users->setCurrentItem(m_users->topLevelItem(0));
    m_filling = false;
    // Refilling always ends in Browse, so any add or change in progress is dropped.
    m_mode = TMode::Browse;
    ShowUser();
    CommandsChanged();
}

void TfrmSecurity::ShowUser()
{
    SetEditing(false, false);
    const QString name = SelectedUser();
    // With no user selected, a blank new entry is shown and the role shows nothing.
    SetEntry(name.isEmpty() ? TUserManager::NewEntry() : m_manager.EntryFor(name));
    if (name.isEmpty())
        m_role->setCurrentIndex(-1);
    ShowLocations();
}

void TfrmSecurity::ShowLocations()
{
    // Nothing is done when the panel is hidden and the user-access data is missing.
    if (!m_locationPanel->isVisibleTo(this) && !m_manager.UserAccessExists())
        return;
    const QString name = SelectedUser();
    const QStringList ticked = name.isEmpty() ? QStringList() : m_manager.LocationsOf(name);
    m_filling = true;
    for (int i = 0; i < m_locations->count(); ++i) {
        QListWidgetItem* item = m_locations->item(i);
        bool on = false;
        for (const QString& entry : ticked)
            on = on || entry.compare(item->text(), Qt::CaseInsensitive) == 0;
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
    // A login that is being added has no sites until it exists.
    m_locations->setEnabled(!name.isEmpty() && m_mode != TMode::Add);
}

void TfrmSecurity::LocationChanged(QListWidgetItem* item)
{
    const QString name = SelectedUser();
    if (name.isEmpty() || m_mode == TMode::Add)
        return;
    QStringList entries;
    QStringList ticked;
    for (int i = 0; i < m_locations->count(); ++i) {
        entries << m_locations->item(i)->text();
        // The changed item is left out of ticked, so UserAccess::Toggle gets the other ticks, the
        // full entry list, and the changed entry with its new state, and returns the list to
        // store.
        if (m_locations->item(i) != item && m_locations->item(i)->checkState() == Qt::Checked)
            ticked << m_locations->item(i)->text();
    }
    ticked = UserAccess::Toggle(entries, ticked, item->text(), item->checkState() == Qt::Checked);
    m_manager.SetLocations(name, ticked);
    // The list is redrawn from the manager, so it shows what was stored rather than the raw click.
    ShowLocations();
}

void TfrmSecurity::SetEditing(bool editing, bool nameEditable)
{
    // While editing, fields get EditColour as their base; while browsing, they keep the grid's
    // palette.
    QPalette palette = m_grid->palette();
    if (editing)
        palette.setColor(QPalette::Base, EditColour);
    for (QLineEdit* edit :
         {m_userName, m_newPassword, m_confirmPassword, m_firstName, m_middleName, m_familyName}) {
        edit->setReadOnly(!editing);
        edit->setPalette(palette);
    }
    // The user name can be typed only while adding; while modifying it stays read-only and keeps
    // the grid's look.
    m_userName->setReadOnly(!(editing && nameEditable));
    if (editing && !nameEditable)
        m_userName->setPalette(m_grid->palette());
    m_role->setEnabled(editing);
}

TUserManager::TEntry TfrmSecurity::Entry() const
{
    TUserManager::TEntry entry;
    entry.UserName = m_userName->text();
    entry.NewPassword = m_newPassword->text();
    entry.ConfirmPassword = m_confirmPassword->text();
    entry.FirstName = m_firstName->text();
    entry.MiddleName = m_middleName->text();
    entry.FamilyName = m_familyName->text();
    // The role is taken by its shown text.
    entry.Role = m_role->currentText();
    return entry;
}

void TfrmSecurity::SetEntry(const TUserManager::TEntry& entry)
{
    m_userName->setText(entry.UserName);
    // Password fields are always cleared, so no password is ever shown from an entry.
    m_newPassword->clear();
    m_confirmPassword->clear();
    m_firstName->setText(entry.FirstName);
    m_middleName->setText(entry.MiddleName);
    m_familyName->setText(entry.FamilyName);
    // A role not in the list gives index -1, so no role is shown.
    m_role->setCurrentIndex(m_role->findText(entry.Role));
}

void TfrmSecurity::CommandsChanged()
{
    // Without a host, the change is not announced.
    if (Host())
        Host()->NavigatorChanged();
}

bool TfrmSecurity::CanPerform(TOperation operation, const QString& command) const
{
    // Only the Users operation is handled, and only while the manager is open.
    if (operation != TOperation::Users || !m_manager.IsOpen())
        return false;
    const QString user = SelectedUser();
    const TUserManager::TCommandStates states = TUserManager::CommandStates(m_mode, user);
    if (command == QLatin1String("dxbAddUser"))
        return states.Add;
    // Modify and delete also need a selected user.
    if (command == QLatin1String("dxbModifyUser"))
        return states.Modify && !user.isEmpty();
    if (command == QLatin1String("dxbDeleteUser"))
        return states.Delete && !user.isEmpty();
    if (command == QLatin1String("dxbSaveUser"))
        return states.Save;
    if (command == QLatin1String("dxbCancelUser"))
        return states.Cancel;
    return false;
}

void TfrmSecurity::Perform(TOperation operation, const QString& command)
{
    // Checking again keeps a command from running when the current state does not allow it.
    if (!CanPerform(operation, command))
        return;
    if (command == QLatin1String("dxbAddUser"))
        AddUser();
    else if (command == QLatin1String("dxbModifyUser"))
        ModifyUser();
    else if (command == QLatin1String("dxbDeleteUser"))
        DeleteUser();
    else if (command == QLatin1String("dxbSaveUser"))
        SaveUser();
    else if (command == QLatin1String("dxbCancelUser"))
        CancelUser();
}

void TfrmSecurity::AddUser()
{
    m_mode = TMode::Add;
    SetEntry(TUserManager::NewEntry());
    SetEditing(true, true);
    // Locations cannot be ticked for a login that does not exist yet.
    m_locations->setEnabled(false);
    m_userName->setFocus();
    CommandsChanged();
}

void TfrmSecurity::ModifyUser()
{
    m_mode = TMode::Modify;
    SetEditing(true, false);
    // Focus goes to the new password, since the name cannot change while modifying.
    m_newPassword->setFocus();
    CommandsChanged();
}

void TfrmSecurity::DeleteUser()
{
    const QString name = SelectedUser();
    // The list is refilled only when the manager reports the delete; the first user is then
    // selected.
    if (m_manager.Delete(name))
        FillUsers(QString());
}

void TfrmSecurity::SaveUser()
{
    const TUserManager::TEntry entry = Entry();
    // The mode is copied before saving because FillUsers resets m_mode to Browse.
    const TMode mode = m_mode;
    try {
        m_manager.Save(mode, entry);
    } catch (const ESilentAbort&) {
        // A check refused the entry: its message is shown and the user is still editing.
        throw;
    } catch (...) {
        // The server refused: back to browsing what the server now holds, then the error is reported.
        const std::exception_ptr error = std::current_exception();
        try {
            // An error while rereading is ignored, so the save's own error is the one rethrown.
            m_manager.ReadUsers();
        } catch (...) {
        }
        // After a refused add the first user is selected, since the new name may not exist; after
        // a refused change the edited user is selected again.
        FillUsers(mode == TMode::Add ? QString() : entry.UserName.trimmed());
        std::rethrow_exception(error);
    }
    // On success the saved user, found by trimmed name, is selected and shown in Browse.
    FillUsers(entry.UserName.trimmed());
}

void TfrmSecurity::CancelUser()
{
    // The entry is shown again from the manager, dropping what was typed.
    m_mode = TMode::Browse;
    ShowUser();
    CommandsChanged();
}
