#pragma once

#include "core/options/TOptionRow.h"
#include "core/rights/TRights.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

class TConnection;
class TSecretStore;
class TSettings;

// What the options need of the main window and the data module. Each has a harmless default, so that a
// caller gives only what it has.
class TOptionsHost
{
public:
    virtual ~TOptionsHost() = default;

    // Personal settings kept by the main window.
    virtual QString ProgramFont() const { return {}; }  // "family,size"
    virtual void SetProgramFont(const QString& font) {} // applies it too
    virtual bool CheckBoxesLeft() const { return false; }
    virtual void SetCheckBoxesLeft(bool left) {}
    virtual int MainWindowTag() const { return 0; }
    virtual void SetMainWindowTag(int tag) {}
    virtual QString BaseForm() const { return {}; }
    virtual QStringList BaseForms() const { return {}; }
    virtual void SetBaseForm(const QString& form) {}
    virtual void SetKeepRecentClients(bool keep) {}
    virtual void SetCardLines(bool on) {}
    // The captions of the main window's quick report and quick form commands (sub-menus left out).
    virtual QStringList QuickReports() const { return {}; }
    virtual QStringList QuickForms() const { return {}; }

    // After the practice settings are saved: the run takes the new values.
    virtual void PracticeSettingsChanged() {}
    virtual void DeriveFolders() {}
    virtual void SupervisorGateOn() {}
    virtual void ApplySpeechDefaults(const QString& wordLists, const QString& speechDb) {}
    virtual void SetAccountingConnections(const QString& quickBooks, const QString& myob) {}
    virtual void ReloadDefaultProvider(const QString& serviceProviderId) {}
    virtual void SetPmiInUse(bool inUse) {}
};

// The options grid's logic: every row loaded from its setting, edited with its checks, and saved in the
// order the practice relies on. A screen binds its editors to the rows and calls Load and Save.
class TOptionsModel
{
public:
    enum class TSaveResult {
        PersonalOnly,    // not an administrator: the practice's settings were left alone, silently
        DayEndsTooEarly, // the warning was shown; the practice's settings were not saved
        Saved
    };

    // db may be null when there is no database (nothing is then written to it).
    TOptionsModel(TSettings& settings, TSecretStore& secrets, const TRights& rights, TConnection* db,
                  TOptionsHost& host);

    // Reads every row. calendarCancelledExists: whether WhyCancelled is offered.
    void Load(bool calendarCancelledExists = false);

    QVariant Value(const QString& id) const { return m_values.value(id); }
    // Checks the value (with its message when refused) and takes it; false when refused.
    bool SetValue(const QString& id, const QVariant& value);
    // Whether a row is shown now (the accounts interface decides over its rows).
    bool IsVisible(const QString& id) const;
    // The choices of a list row (the quick lists come from the main window).
    QStringList Choices(const QString& id) const;

    TSaveResult Save();

    // The refusal text for a value of the row, empty when it is fine.
    static QString Refusal(const TOptionRow& row, const QVariant& value);
    // The MYOB connection for a data source name; empty for a name that would change the string's
    // meaning (";", "=", braces, control characters).
    static QString MyobConnectionString(const QString& dataSource);
    static bool IsSafeDataSourceName(const QString& dataSource);
    // Which of the accounts rows the interface shows.
    static bool AccountsRowVisible(const QString& accountsInterface, const QString& rowId);

private:
    QVariant Read(const TOptionRow& row) const;
    void Write(const TOptionRow& row);
    void SavePersonal();
    void SaveConnection();
    void SavePractice();
    void SaveSupervisorPassword();

    TSettings& m_settings;
    TSecretStore& m_secrets;
    TRights m_rights;
    TConnection* m_db;
    TOptionsHost& m_host;
    QHash<QString, QVariant> m_values;
    bool m_calendarCancelledExists = false;
    bool m_smtpPasswordTyped = false;
};
