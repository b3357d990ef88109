/*
 * Loads every options row into a map of values keyed by row name, checks and converts each edited
 * value, and on Save writes the values back to the settings files, secret store, host and
 * database. Read and Write translate between a row and its settings key by Store, key type and
 * editor. They split the font row into family and size keys and apply Scale to integers. Load must
 * run before editing or saving, since SetValue, IsVisible and every Save step read m_values. Save
 * always saves the personal settings first, and goes on only for an administrator whose calendar
 * times pass the check.
 */
#include "core/options/TOptionsModel.h"

#include "core/db/TDecimal.h"
#include "core/dm/SupervisorCheck.h"
#include "core/messages/TMessenger.h"
#include "core/settings/ProgramDefaults.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/SettingsImage.h"
#include "core/settings/TSettings.h"
#include "core/settings/TSmtpPassword.h"
#include "core/settings/TSupervisorPassword.h"

#include <QTime>

namespace {

// IdleTime's message; Refusal checks this rule instead of the row's spin range.
const QString IdleTimeRefusal =
    QStringLiteral("Idle Time must be either 0 or at least 60 seconds and no more than 3600 seconds");

// Exact-case comparison with the table's Id, unlike FindOptionRow.
bool Is(const TOptionRow& row, const char* id)
{
    return qstrcmp(row.Id, id) == 0;
}

// "family,size" of a font row; the size is 0 when missing or not a number.
std::pair<QString, int> SplitFont(const QString& font)
{
    // The last comma splits the text: "Arial,10" gives ("Arial", 10) and "Arial" gives ("Arial",
    // 0). A size such as "ten" also gives 0, which Refusal then refuses.
    const int comma = font.lastIndexOf(QLatin1Char(','));
    if (comma < 0)
        return {font.trimmed(), 0};
    return {font.left(comma).trimmed(), font.mid(comma + 1).trimmed().toInt()};
}

// Numbers and text both go through trimmed text: " 42 " gives 42 and true, while "", "4.5" or
// "42s" give false with number 0.
bool ParseInteger(const QVariant& value, int& number)
{
    bool ok = false;
    number = value.toString().trimmed().toInt(&ok);
    return ok;
}

} // namespace

// Rights are held as a copy, the rest by reference or pointer, so the settings, secret store and
// host must outlive the model. db may be null.
TOptionsModel::TOptionsModel(TSettings& settings, TSecretStore& secrets, const TRights& rights,
                             TConnection* db, TOptionsHost& host)
    : m_settings(settings), m_secrets(secrets), m_rights(rights), m_db(db), m_host(host)
{
}

// Chooses by Store first, so Key is dereferenced only for rows stored in a key, and each such row
// has one in the row table.
QVariant TOptionsModel::Read(const TOptionRow& row) const
{
    switch (row.Store) {
    case TOptionStore::Password:
    case TOptionStore::SmtpPassword:
        // Secrets are written, never read back into the grid.
        return QString();
    // A MainWindow row whose id is not listed here loads as an invalid QVariant.
    case TOptionStore::MainWindow:
        if (Is(row, "ProgramFont"))
            return m_host.ProgramFont();
        if (Is(row, "cbAlign"))
            return m_host.CheckBoxesLeft();
        // The pending-amount check shows as on when the tag is 0 or more; SavePersonal writes back
        // 0 or -1.
        if (Is(row, "ShowPendingItems"))
            return m_host.MainWindowTag() >= 0;
        if (Is(row, "BaseForm"))
            return m_host.BaseForm();
        return {};
    case TOptionStore::Key:
        break;
    }
    const TSettingKey& key = *row.Key;
    // The font row joins two keys, family and size, into "family,size" so the Font editor sees one
    // value; Write splits it again.
    if (Is(row, "WPFont"))
        return m_settings.ReadText(Setting::DefaultRTFFont) + QLatin1Char(',') +
               QString::number(m_settings.ReadInteger(Setting::DefaultRTFFontSize));
    switch (key.Type) {
    case TSettingType::Boolean:
        return m_settings.ReadBool(key);
    case TSettingType::Integer:
        // List and radio rows compare against text choices such as "60" or "1", so their integers
        // are given as text. Other integer rows are divided by Scale, so IdleTime's stored 90000
        // shows as 90; integer division drops any remainder.
        if (row.Editor == TOptionEditor::List || row.Editor == TOptionEditor::Radio)
            return QString::number(m_settings.ReadInteger(key));
        return m_settings.ReadInteger(key) / row.Scale;
    case TSettingType::Decimal:
    case TSettingType::Money:
        // Decimal and money values stay exact text here, and Write parses them again before
        // writing.
        return m_settings.ReadText(key).trimmed();
    case TSettingType::Time:
        return m_settings.ReadTime(key);
    case TSettingType::Date:
    case TSettingType::Text:
        break;
    }
    return m_settings.ReadText(key);
}

// Clears every value and the SMTP-typed flag, then reads all rows, hidden ones included. The flag
// passed here decides whether WhyCancelled is shown.
void TOptionsModel::Load(bool calendarCancelledExists)
{
    m_calendarCancelledExists = calendarCancelledExists;
    m_values.clear();
    m_smtpPasswordTyped = false;
    for (const TOptionRow& row : OptionRows())
        m_values.insert(row.Name(), Read(row));
}

// The rules run in this order: IdleTime's own rule, the data source characters, the editor's rule,
// then a one-line rule for text keys. IdleTime returns before any other check. It allows 0 or
// 60..3600, so 0 and 600 pass while 30 and 3601 are refused.
QString TOptionsModel::Refusal(const TOptionRow& row, const QVariant& value)
{
    const QString caption = QLatin1String(row.Caption);
    int number = 0;
    if (Is(row, "IdleTime")) {
        if (!ParseInteger(value, number) || number < 0 || (number > 0 && number < 60) || number > 3600)
            return IdleTimeRefusal;
        return {};
    }
    if (Is(row, "MYOBDataSource") && !IsSafeDataSourceName(value.toString()))
        return QStringLiteral(
            "The MYOB ODBC Data Source cannot hold \";\", \"=\", \"{\", \"}\" or line breaks.");
    switch (row.Editor) {
    case TOptionEditor::Spin:
        if (!ParseInteger(value, number) || number < row.Minimum || number > row.Maximum)
            return QStringLiteral("%1 must be a number from %2 to %3.")
                .arg(caption)
                .arg(row.Minimum)
                .arg(row.Maximum);
        break;
    case TOptionEditor::Number:
        if (!ParseInteger(value, number))
            return caption + QStringLiteral(" must be a whole number.");
        // Number rows have no range of their own. A key with a range bounds them; otherwise any
        // whole number passes.
        if (row.Key && row.Key->HasRange() && (number < row.Key->Minimum || number > row.Key->Maximum))
            return QStringLiteral("%1 must be a number from %2 to %3.")
                .arg(caption)
                .arg(row.Key->Minimum)
                .arg(row.Key->Maximum);
        break;
    case TOptionEditor::Decimal: {
        TDecimal decimal;
        if (!TDecimal::TryParse(value.toString().trimmed(), decimal))
            return caption + QStringLiteral(" must be a number.");
        break;
    }
    case TOptionEditor::Time:
        // A value that already holds a valid QTime passes; otherwise its text must parse as a
        // time.
        if (!value.toTime().isValid()) {
            QTime time;
            if (!TSettings::ParseTime(value.toString(), time))
                return caption + QStringLiteral(" must be a time (hh:mm).");
        }
        break;
    case TOptionEditor::Font: {
        const auto [family, size] = SplitFont(value.toString());
        if (family.isEmpty() || size <= 0)
            return caption + QStringLiteral(" must name a font and its size.");
        break;
    }
    default:
        break;
    }
    // Holds for any text key whatever its editor, so a free-text server name with a line break is
    // refused.
    if (row.Key && row.Key->Type == TSettingType::Text && value.toString().contains(QLatin1Char('\n')))
        return caption + QStringLiteral(" must be one line.");
    return {};
}

// An unknown id is refused without a message. A refused value shows its message and leaves the
// stored value unchanged.
bool TOptionsModel::SetValue(const QString& id, const QVariant& value)
{
    const TOptionRow* row = FindOptionRow(id);
    if (!row)
        return false;
    const QString refusal = Refusal(*row, value);
    if (!refusal.isEmpty()) {
        ShowMessageBox(refusal, TMessageKind::Error);
        return false;
    }
    QVariant taken = value;
    // After Refusal, a time row is stored as a QTime and spin or number rows as an int, so Save's
    // calendar check and Write see typed values. Other values are kept as given.
    if (row->Editor == TOptionEditor::Time && !value.toTime().isValid()) {
        QTime time;
        TSettings::ParseTime(value.toString(), time);
        taken = time;
    } else if (row->Editor == TOptionEditor::Spin || row->Editor == TOptionEditor::Number) {
        taken = value.toString().trimmed().toInt();
    }
    m_values.insert(row->Name(), taken);
    // Only a typed SMTP password is written at save, so an untouched empty field does not clear
    // the stored one.
    if (row->Store == TOptionStore::SmtpPassword)
        m_smtpPasswordTyped = true;
    return true;
}

// Interface names match without regard to case, but the row id must match exactly. With an empty
// interface all seven accounts rows are hidden. Any row outside that set is visible as far as this
// test goes.
bool TOptionsModel::AccountsRowVisible(const QString& accountsInterface, const QString& rowId)
{
    auto is = [&](const char* name) {
        return accountsInterface.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    if (rowId == QLatin1String("QBXMLVersion") || rowId == QLatin1String("QBConnectionString"))
        return is("QuickBooks");
    if (rowId == QLatin1String("MYOBDataSource"))
        return is("MYOB");
    if (rowId == QLatin1String("LaunchProgram") || rowId == QLatin1String("AutoExport") ||
        rowId == QLatin1String("ObjectIDParam") || rowId == QLatin1String("WorkAreaParam"))
        return is("Launch");
    return true;
}

bool TOptionsModel::IsVisible(const QString& id) const
{
    const TOptionRow* row = FindOptionRow(id);
    if (!row || row->Hidden)
        return false;
    if (Is(*row, "WhyCancelled"))
        return m_calendarCancelledExists;
    // The accounts rows follow the interface value now in m_values, so their visibility changes as
    // soon as SetValue takes a new interface.
    return AccountsRowVisible(m_values.value(QStringLiteral("AccountsInterface")).toString(), row->Name());
}

// The quick lists and base forms are asked of the host on every call. Any other row gives its
// table choices, and an unknown id gives none.
QStringList TOptionsModel::Choices(const QString& id) const
{
    if (id == QLatin1String("QuickReport"))
        return m_host.QuickReports();
    if (id == QLatin1String("QuickForm"))
        return m_host.QuickForms();
    if (id == QLatin1String("BaseForm"))
        return m_host.BaseForms();
    const TOptionRow* row = FindOptionRow(id);
    return row ? row->Choices : QStringList();
}

bool TOptionsModel::IsSafeDataSourceName(const QString& dataSource)
{
    // Other_Control covers line breaks and the other control characters, so "A;B" or a name
    // holding a newline is refused.
    for (const QChar c : dataSource)
        if (c == u';' || c == u'=' || c == u'{' || c == u'}' || c.category() == QChar::Other_Control)
            return false;
    return true;
}

// " Sales " becomes the fixed provider text ending in "Data Source=Sales". An empty or unsafe name
// gives empty text rather than a partial string.
QString TOptionsModel::MyobConnectionString(const QString& dataSource)
{
    const QString name = dataSource.trimmed();
    if (name.isEmpty() || !IsSafeDataSourceName(name))
        return {};
    return QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Data Source=") + name;
}

// Reached only for rows whose Store is Key. A font, decimal or time value that doesn't parse
// leaves its stored setting unchanged, while an integer that doesn't parse is written as 0.
void TOptionsModel::Write(const TOptionRow& row)
{
    const TSettingKey& key = *row.Key;
    const QVariant value = m_values.value(row.Name());
    if (Is(row, "WPFont")) {
        const auto [family, size] = SplitFont(value.toString());
        if (!family.isEmpty() && size > 0) {
            m_settings.WriteText(Setting::DefaultRTFFont, family);
            m_settings.WriteInteger(Setting::DefaultRTFFontSize, size);
        }
        return;
    }
    switch (key.Type) {
    case TSettingType::Boolean:
        m_settings.WriteBool(key, value.toBool());
        return;
    case TSettingType::Integer:
        // Scale is applied back, so an IdleTime of 90 is written as 90000. List rows holding text
        // such as "30" parse here too.
        m_settings.WriteInteger(key, value.toString().trimmed().toInt() * row.Scale);
        return;
    case TSettingType::Decimal:
    case TSettingType::Money: {
        TDecimal decimal;
        if (TDecimal::TryParse(value.toString().trimmed(), decimal))
            m_settings.WriteDecimal(key, decimal);
        return;
    }
    case TSettingType::Time:
        if (value.toTime().isValid())
            m_settings.WriteTime(key, value.toTime());
        return;
    case TSettingType::Date:
    case TSettingType::Text:
        break;
    }
    m_settings.WriteText(key, value.toString());
}

// The host settings are applied on every save. The three profile keys are written, and the profile
// file saved, only when there is a profile file path. ShowLinesInCards goes both to the profile
// and to the host.
void TOptionsModel::SavePersonal()
{
    m_host.SetProgramFont(m_values.value(QStringLiteral("ProgramFont")).toString());
    m_host.SetCheckBoxesLeft(m_values.value(QStringLiteral("cbAlign")).toBool());
    const bool keepRecent = m_values.value(QStringLiteral("MRUClients")).toBool();
    m_host.SetKeepRecentClients(keepRecent);
    m_host.SetBaseForm(m_values.value(QStringLiteral("BaseForm")).toString());
    if (!m_settings.FilePath(TSettingsFile::Profile).isEmpty()) {
        m_settings.WriteBool(Setting::DBNameInTitleBar,
                             m_values.value(QStringLiteral("DBNameInTitleBar")).toBool());
        m_settings.WriteBool(Setting::MRUClientList, keepRecent);
        m_settings.WriteBool(Setting::ShowLinesInCards,
                             m_values.value(QStringLiteral("ShowLinesInCards")).toBool());
        m_settings.Save(TSettingsFile::Profile);
    }
    m_host.SetCardLines(m_values.value(QStringLiteral("ShowLinesInCards")).toBool());
    // An on check gives tag 0 and off gives -1, matching Read's tag >= 0 test.
    m_host.SetMainWindowTag(m_values.value(QStringLiteral("ShowPendingItems")).toBool() ? 0 : -1);
}

// Writes each key row that belongs to the connection file, then saves that file once.
void TOptionsModel::SaveConnection()
{
    for (const TOptionRow& row : OptionRows())
        if (row.Store == TOptionStore::Key && row.Key->File == TSettingsFile::Connection)
            Write(row);
    m_settings.Save(TSettingsFile::Connection);
}

void TOptionsModel::SavePractice()
{
    for (const TOptionRow& row : OptionRows())
        if (row.Store == TOptionStore::Key && row.Key->File == TSettingsFile::Practice)
            Write(row);
    // The typed password goes to the secret store. It is then cleared from m_values along with its
    // flag, so a second Save does not write it again.
    if (m_smtpPasswordTyped) {
        TSmtpPassword(m_settings, m_secrets).Write(m_values.value(QStringLiteral("SMTPPassword")).toString());
        m_smtpPasswordTyped = false;
        m_values.insert(QStringLiteral("SMTPPassword"), QString());
    }
    m_settings.Save(TSettingsFile::Practice);
    // The host is told only after the practice file is saved.
    m_host.PracticeSettingsChanged();
}

// Both fields are emptied first, so after a change or a mismatch they must be typed again. A
// mismatch shows an error but does not stop Save, which still returns Saved.
void TOptionsModel::SaveSupervisorPassword()
{
    const QString password = m_values.value(QStringLiteral("NewPassword")).toString();
    const QString confirmation = m_values.value(QStringLiteral("ConfirmPassword")).toString();
    m_values.insert(QStringLiteral("NewPassword"), QString());
    m_values.insert(QStringLiteral("ConfirmPassword"), QString());
    // Nothing typed: the password stays as it is (an empty password would lock nobody out).
    if (password.isEmpty() && confirmation.isEmpty())
        return;
    if (password != confirmation) {
        ShowMessageBox(QStringLiteral("Password Confirmation does not match Password!!"),
                       TMessageKind::Error);
        return;
    }
    TSupervisorPassword::Change(m_settings, password);
    m_settings.Save(TSettingsFile::Practice);
    m_host.SupervisorGateOn();
}

// Personal settings are saved for everyone first. For an administrator, the calendar check then
// runs before anything else is written, so a refused day writes nothing to the practice or
// connection files.
TOptionsModel::TSaveResult TOptionsModel::Save()
{
    SavePersonal();
    if (!m_rights.IsAdministrator())
        return TSaveResult::PersonalOnly;

    const QTime begins = m_values.value(QStringLiteral("DayBegins")).toTime();
    const QTime ends = m_values.value(QStringLiteral("DayEnds")).toTime();
    // Day Ends must be at least 3600 seconds after Day Begins. 08:00 to 08:30 gives 1800 and is
    // refused, and 17:00 to 08:00 is negative and refused. A missing time skips the check.
    if (begins.isValid() && ends.isValid() && begins.secsTo(ends) < 3600) {
        ShowMessageBox(
            QStringLiteral("The \"Day Ends\" time in the Calendar settings must be\rat least 1 hour "
                           "later than the \"Day Begins\" time!"),
            TMessageKind::Warning);
        return TSaveResult::DayEndsTooEarly;
    }
    // The connection file is written only when CheckSupervisorPassword passes; the practice
    // settings are saved either way.
    if (CheckSupervisorPassword(m_rights.IsAdministrator(), m_settings))
        SaveConnection();
    SavePractice();
    // Folders are derived after the practice save. The password step and the defaults and settings
    // image below also come after that save.
    m_host.DeriveFolders();
    SaveSupervisorPassword();
    m_host.ApplySpeechDefaults(m_values.value(QStringLiteral("WordLists")).toString(),
                               m_values.value(QStringLiteral("SpeechDB")).toString());
    m_host.SetAccountingConnections(
        m_values.value(QStringLiteral("QBConnectionString")).toString(),
        MyobConnectionString(m_values.value(QStringLiteral("MYOBDataSource")).toString()));
    // With no database, the program defaults, default provider and settings image are skipped; the
    // PMI flag is still passed on.
    if (m_db) {
        RewriteProgramDefaults(*m_db, TProgramDefaults::FromSettings(m_settings));
        m_host.ReloadDefaultProvider(m_values.value(QStringLiteral("ServiceProvider")).toString());
        SaveSettingsImage(*m_db, m_settings);
    }
    m_host.SetPmiInUse(m_values.value(QStringLiteral("UsePMI")).toBool());
    return TSaveResult::Saved;
}
