#pragma once

#include "admin/ui/WorkAreaLayout.h"
#include "core/rights/TUserManager.h"
#include "core/ui/CVBasicForm.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QSplitter;
class QTreeWidget;
class TConnection;
class TSecretStore;
class TSettings;

// The user manager " Database Users & Passwords": the server's logins beside the entry grid of the one
// selected and the sites it may see. Only the privileged logins get the list and the user commands; the
// work is TUserManager's, this form binds it to the widgets and keeps the add / modify / browse states.
class TfrmSecurity : public TfrmCVBasicForm
{
    Q_OBJECT
public:
    TfrmSecurity(TConnection& db, TSettings& settings, TSecretStore& secrets, QWidget* parent = nullptr);
    ~TfrmSecurity() override;

    void FormShow() override;
    void FormHide() override;
    bool CanPerform(TOperation operation, const QString& command) const override;
    void Perform(TOperation operation, const QString& command) override;

    bool IsOpen() const { return m_manager.IsOpen(); }
    TUserManager::TMode Mode() const { return m_mode; }
    QString SelectedUser() const;
    // Makes the login current (browse mode, its rows and sites shown); false when it is not listed.
    bool SelectUser(const QString& name);

private:
    void AddUser();
    void ModifyUser();
    void DeleteUser();
    void SaveUser();
    void CancelUser();

    void FillUsers(const QString& select);
    void ShowUser();
    void ShowLocations();
    void LocationChanged(QListWidgetItem* item);
    void SetEditing(bool editing, bool nameEditable);
    TUserManager::TEntry Entry() const;
    void SetEntry(const TUserManager::TEntry& entry);
    void CommandsChanged();

    TUserManager m_manager;
    const TSettings& m_settings;
    TUserManager::TMode m_mode = TUserManager::TMode::Browse;
    bool m_filling = false;
    QSplitter* m_split = nullptr;
    QTreeWidget* m_users = nullptr;
    QTreeWidget* m_grid = nullptr;
    QLineEdit* m_userName = nullptr;
    QLineEdit* m_newPassword = nullptr;
    QLineEdit* m_confirmPassword = nullptr;
    QLineEdit* m_firstName = nullptr;
    QLineEdit* m_middleName = nullptr;
    QLineEdit* m_familyName = nullptr;
    QComboBox* m_role = nullptr;
    QWidget* m_locationPanel = nullptr;
    QListWidget* m_locations = nullptr;
    TWorkAreaLayout m_layout;
};
