/*
 * Runs the start-up steps that need an open connection, holding references to the module's
 * connection, session, registry and parts. m_options is filled only by LoadPracticeSettings and
 * ReadOptions, so OpenAtStart and OpenSharedDatasets reflect UsePMI and the speech defaults only
 * after one of those has run. CheckSchemaVersion records m_databaseVersion and may run update
 * scripts; BuildLocationFilter and SeedReferenceRows work on tables directly. Each schema change
 * releases the session's read transaction first and makes it forget its cached catalogue
 * afterwards.
 */
#include "core/dm/TdmStartup.h"

#include "core/data/DatasetRoutines.h"
#include "core/data/TDataSession.h"
#include "core/db/EDbError.h"
#include "core/db/TConnection.h"
#include "core/db/TScriptRunner.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/dm/ScalarQuery.h"
#include "core/dm/TClientData.h"
#include "core/dm/TCodeLists.h"
#include "core/dm/TDatasetRegistry.h"
#include "core/dm/TReportData.h"
#include "core/messages/TMessenger.h"
#include "core/rights/UserAccess.h"
#include "core/routines/DateRoutines.h"
#include "core/settings/ESettingsError.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/SettingsImage.h"
#include "core/settings/TSettings.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>

namespace {

const QString Contact = QStringLiteral("Please contact Corvanel Pty Ltd and your system administrator...");

// Runs one statement with its named parameters inside the caller's transaction; committing is left
// to the caller.
void Execute(TTransaction& tr, const QString& sql, const QVariantMap& params = {})
{
    TStatement st(tr, sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        st.SetParam(it.key(), it.value());
    st.Execute();
}

bool TableIsEmpty(TConnection& db, const char* table)
{
    // The table name is spliced into the SQL text, not bound as a parameter; the calls below pass
    // fixed names.
    return ScalarQuery(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)))
               .toLongLong() == 0;
}

bool TableExists(TConnection& db, const QString& table)
{
    // Looks the name up in Firebird's RDB$RELATIONS system table, matching it exactly as it is
    // passed.
    return ScalarQuery(db,
                       QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :NAME"),
                       {{QStringLiteral("NAME"), table}})
               .toLongLong() > 0;
}

QVariant NullIfEmpty(const QString& text)
{
    // Whitespace-only text becomes a null QVariant, so blank settings reach the database as NULL,
    // and other text is trimmed.
    return text.trimmed().isEmpty() ? QVariant() : QVariant(text.trimmed());
}

} // namespace

TdmStartup::TdmStartup(TConnection& db, TDataSession& session, const TDatasetRegistry& registry,
                       TClientData& clients, TReportData& reports, TCodeLists& lists,
                       const QString& tableSqlFolder)
    : m_db(db), m_session(session), m_registry(registry), m_clients(clients), m_reports(reports),
      m_lists(lists), m_tableSqlFolder(tableSqlFolder)
{
}

QList<TDataset*> TdmStartup::OpenAtStart() const
{
    // PMI is appended last, and only when the practice options say it is used.
    QList<TDataset*> list = m_registry.OpenAtStart();
    if (m_options.UsePMI)
        list << &m_clients.PMI;
    return list;
}

QString TdmStartup::LoginName() const
{
    return m_session.UserName();
}

TRights TdmStartup::RightsFor(const QString& login, const TSettings& settings)
{
    // Privileged logins skip the role lookup and get an empty role.
    if (TRights::IsPrivilegedLogin(login))
        return TRights(login, QString(), settings);
    // Roles is re-read, so grants made since the last read count.
    RefreshDataset(m_lists.Roles, m_tableSqlFolder);
    // Rows come by login, then role, so a login holding both roles is met with ADMINISTRATOR first.
    QList<TRoleGrant> grants;
    // First and Next return false past the end, so an empty Roles dataset gives an empty grant
    // list.
    for (bool more = m_lists.Roles.First(); more; more = m_lists.Roles.Next())
        grants.append({m_lists.Roles.FieldValue(QStringLiteral("RDB$USER")).toString(),
                       m_lists.Roles.FieldValue(QStringLiteral("ROLE_NAME")).toString()});
    return TRights(login, TRights::RoleOf(grants, login), settings);
}

int TdmStartup::CompareVersions(const QString& a, const QString& b)
{
    // Compares dotted versions part by part as integers and returns -1, 0 or 1. "5.0.10" against
    // "5.0.9" gives 1 because 10 > 9. A non-numeric part converts to 0, so "5.0.x" equals "5.0.0".
    const QStringList left = a.trimmed().split(QLatin1Char('.'));
    const QStringList right = b.trimmed().split(QLatin1Char('.'));
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        // A missing part is 0: "5.0" is "5.0.0.0".
        const qlonglong l = i < left.size() ? left[i].trimmed().toLongLong() : 0;
        const qlonglong r = i < right.size() ? right[i].trimmed().toLongLong() : 0;
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

TdmStartup::TStartUp TdmStartup::CheckSchemaVersion()
{
    // The highest version recorded, as a number: MAX of the text would put "5.0.9" after "5.0.10".
    auto storedVersion = [this] {
        QString highest;
        TTransaction tr(m_db, {TTransaction::TIsolation::ReadCommitted, true});
        TStatement versions(tr,
                            QStringLiteral("SELECT DB_VERSION FROM DB_VERSION WHERE DB_VERSION IS NOT NULL"));
        versions.Execute();
        while (versions.Next()) {
            const QString version = versions.Value(0).toString().trimmed();
            if (highest.isEmpty() || CompareVersions(version, highest) > 0)
                highest = version;
        }
        tr.Commit();
        return highest.isEmpty() ? QStringLiteral("5.0") : highest;
    };
    m_databaseVersion = storedVersion();
    if (CompareVersions(m_databaseVersion, QStringLiteral("5.0.3.1")) < 0) {
        if (SplashVisible)
            SplashVisible(false);
        ShowMessageBox(QStringLiteral("Database versions prior to 5.0.3.1 must be updated manually before "
                                      "continuing!\r\r") +
                           Contact,
                       TMessageKind::Error);
        return TStartUp::EndProgram;
    }
    QString current = m_databaseVersion;
    for (const char* target : {"5.0.4.1", "5.0.5.3", "5.0.5.5", "5.0.5.6"}) {
        if (CompareVersions(current, QLatin1String(target)) >= 0)
            continue;
        const TStartUp result = UpdateDatabaseSchema(QString::fromLatin1(target));
        // EndProgram comes from a cancelled confirmation, a missing script or a login other than
        // SYSDBA.
        if (result == TStartUp::EndProgram)
            return TStartUp::EndProgram;
        // A later script written for the version this one should have made would run on the old schema.
        if (result == TStartUp::UpdateFailed)
            return TStartUp::Continue;
        // Re-read from the table rather than set to the target, so the version the script recorded
        // decides the next step.
        current = storedVersion();
    }
    const QString login = LoginName();
    // Runs only for SYSDBA, and only when FITTINGS lacks CUSTOM_SHELL; it adds the column, moves
    // it to position 20, then makes the session forget its catalogue so datasets see the new
    // column.
    if (login.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0 &&
        ScalarQuery(m_db, QStringLiteral(
                              "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'FITTINGS' "
                              "AND RDB$FIELD_NAME = 'CUSTOM_SHELL'"))
                .toLongLong() == 0) {
        m_session.Release();
        TScriptRunner(m_db).Run(QStringLiteral("ALTER TABLE FITTINGS ADD CUSTOM_SHELL CODE_10;\nCOMMIT;\n"
                                               "ALTER TABLE FITTINGS ALTER COLUMN CUSTOM_SHELL POSITION 20;\n"
                                               "COMMIT;\n"));
        m_session.ForgetCatalogue();
    }
    return TStartUp::Continue;
}

TdmStartup::TStartUp TdmStartup::UpdateDatabaseSchema(const QString& version)
{
    // The splash would stand over the questions and messages; it comes back whatever the outcome.
    struct TSplashHidden
    {
        // Refers to SplashVisible rather than copying it; the guard lives only inside this call.
        const std::function<void(bool)>& Visible;
        explicit TSplashHidden(const std::function<void(bool)>& visible) : Visible(visible)
        {
            if (Visible)
                Visible(false);
        }
        ~TSplashHidden()
        {
            if (Visible)
                Visible(true);
        }
    } splash(SplashVisible);
    Messenger().SetBusy(false);

    // Cancel is the first choice; when AskChoice returns true, the program ends before any check
    // or change.
    if (AskChoice(QStringLiteral("Quenvar 5.0 is about to update the database...\r\rPlease ensure ALL other "
                                 "users have logged out\rof Quenvar 5.0 before continuing!"),
                  TMessageKind::Question, QStringLiteral("Cancel;Continue"), TAlignment::Centre))
        return TStartUp::EndProgram;
    // m_tableSqlFolder already ends in a slash, giving for example "<folder>/Update Schema
    // 5.0.4.1.ddl".
    const QString script =
        m_tableSqlFolder + QStringLiteral("Update Schema ") + version + QStringLiteral(".ddl");
    if (!QFile::exists(script)) {
        ShowMessageBox(QStringLiteral("The ") + version +
                           QStringLiteral(" Database update script is missing!\r\r") + Contact,
                       TMessageKind::Error);
        return TStartUp::EndProgram;
    }
    if (LoginName().compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) != 0) {
        ShowMessageBox(
            QStringLiteral("The Database can only be updated by SYSDBA!\r\rPlease log in to Quenvar "
                           "again as SYSDBA..."),
            TMessageKind::Error);
        return TStartUp::EndProgram;
    }

    QFile file(script);
    QString text;
    // A failed open is not reported here; it is thrown inside the try below, so it gets the same
    // message and the UpdateFailed result.
    if (file.open(QIODevice::ReadOnly))
        text = QString::fromLatin1(file.readAll());
    // The datasets' read transaction must not hold the tables the script alters.
    m_session.Release();
    TStartUp result = TStartUp::Continue;
    {
        TWaitMessage wait(QStringLiteral("Updating database..."));
        TTransaction tr(m_db);
        QString statement;
        try {
            if (!file.isOpen())
                throw std::runtime_error(file.errorString().toStdString());
            // Split breaks the script into statements that are run one by one, so a failure can
            // name the statement that caused it.
            for (const QString& each : TScriptRunner::Split(text)) {
                statement = each.trimmed();
                // Lines for isql alone (SET SQL DIALECT, SET NAMES, ...) are not the server's business.
                if (TScriptRunner::IsClientCommand(statement))
                    continue;
                // A COMMIT in the script makes the metadata so far visible to the statements after it;
                // the work before it can no longer be rolled back.
                if (TScriptRunner::IsTransactionEnd(statement))
                    tr.CommitRetaining();
                else
                    m_db.ExecuteDirect(tr, statement);
            }
            // Cleared so a failure in the final commit reports only the reason, without repeating
            // the last statement.
            statement.clear();
            tr.Commit();
        } catch (const std::exception& error) {
            // A rollback undoes only the work since the script's last COMMIT.
            if (tr.IsActive())
                tr.Rollback();
            const EDbError* dbError = dynamic_cast<const EDbError*>(&error);
            // A database error supplies the server's text; any other exception supplies its what()
            // string.
            const QString reason = dbError ? dbError->Text() : QString::fromUtf8(error.what());
            const QString detail =
                statement.isEmpty() ? reason
                                    : QStringLiteral("Error in statement:\r\r") + statement + "\r\r" + reason;
            ShowMessageBox(QStringLiteral("The ") + version + QStringLiteral(" Database update failed!\r\r") +
                               detail + "\r" + Contact,
                           TMessageKind::Error);
            // CheckSchemaVersion turns UpdateFailed into Continue without running later scripts.
            result = TStartUp::UpdateFailed;
        }
    }
    // The catalogue is forgotten whatever the outcome, since a failed script may have committed
    // part of its changes.
    m_session.ForgetCatalogue();
    return result;
}

void TdmStartup::LoadPracticeSettings(TSettings& settings)
{
    try {
        // A settings error is shown only as a warning; the options are still read from the
        // settings afterwards.
        LoadSettingsImage(m_db, settings);
    } catch (const ESettingsError& error) {
        // The workstation's own copy of the file still holds usable settings.
        ShowMessageBox(error.Text(), TMessageKind::Warning);
    }
    m_options = TPracticeOptions::Read(settings);
    m_userAccessExists = TableExists(m_db, QStringLiteral("USER_ACCESS"));
}

void TdmStartup::OpenSharedDatasets(const std::function<void(int done, int total)>& progress)
{
    const QList<TDataset*> datasets = OpenAtStart();
    int done = 0;
    for (TDataset* dataset : datasets) {
        // The progress callback receives (done, total) after each dataset, e.g. (1,5) up to (5,5);
        // nothing is reported when it is empty.
        RefreshDataset(*dataset, m_tableSqlFolder);
        if (progress)
            progress(++done, int(datasets.size()));
    }
    // The practice's choices become the defaults of new speech records.
    ApplySpeechDefaults(m_options.WordLists, m_options.SpeechDB);
}

void TdmStartup::ReadOptions(TSettings& settings)
{
    m_options = TPracticeOptions::Read(settings);
}

void TdmStartup::ApplySpeechDefaults(const QString& wordLists, const QString& speechDb)
{
    auto quoted = [](QString text) {
        // Makes an SQL string literal by doubling apostrophes: Kid's list becomes 'Kid''s list'.
        return "'" + text.replace(QLatin1String("'"), QLatin1String("''")) + "'";
    };
    // A missing field or an empty value leaves that default as it was.
    if (TField* field = m_reports.Reports_Speech.FindField(QStringLiteral("WORD_LISTS"));
        field && !wordLists.isEmpty())
        field->SetDefaultExpression(quoted(wordLists));
    if (TField* field = m_reports.Reports_Speech.FindField(QStringLiteral("DB_UNITS"));
        field && !speechDb.isEmpty())
        field->SetDefaultExpression(quoted(speechDb));
}

QString TdmStartup::BuildLocationFilter(const QString& login)
{
    // An empty filter means no restriction; clearing it first means every early return leaves it
    // empty.
    m_locationFilter.clear();
    if (!TableExists(m_db, QStringLiteral("USER_ACCESS")))
        return m_locationFilter;
    QString locations;
    {
        TTransaction tr(m_db);
        TStatement st(tr, QStringLiteral("SELECT LOCATIONS FROM USER_ACCESS WHERE USER_NAME = :NAME"));
        st.SetParam(QStringLiteral("NAME"), login);
        // No row: the user sees every location.
        if (!st.ExecuteAndFetch())
            return m_locationFilter;
        locations = st.Value(0).toString();
    }
    // LOCATIONS holds whole entries, each introduced by ":"; a site matches only an entry of its own name.
    const QStringList entries = UserAccess::DecodeLocations(locations);
    if (UserAccess::GrantsAllLocations(entries))
        return m_locationFilter;
    // Starting the list with -1 keeps it valid SQL even when no site is granted. Sites 3 and 7
    // give "(SITE_PK IN (-1,3,7))".
    QString filter = QStringLiteral("(SITE_PK IN (-1");
    TTransaction tr(m_db);
    TStatement sites(tr, QStringLiteral("SELECT SITE_PK, LOCATION FROM SITES ORDER BY LOCATION"));
    sites.Execute();
    while (sites.Next()) {
        const QString location = sites.Value(1).toString().trimmed();
        if (UserAccess::GrantsLocation(entries, location))
            filter += QLatin1Char(',') + QString::number(sites.Value(0).toLongLong());
    }
    m_locationFilter = filter + QStringLiteral("))");
    return m_locationFilter;
}

void TdmStartup::SeedReferenceRows(TSettings& settings)
{
    // Each table is seeded only when it is empty, so running this again adds no duplicates.
    if (TableIsEmpty(m_db, "PROVIDER_NUMBERS")) {
        TTransaction tr(m_db);
        Execute(tr, QStringLiteral("INSERT INTO PROVIDER_NUMBERS (PROVIDER_NUMBER, COMPANY, CONTRACTOR, "
                                   "DEFAULT_MINOR_CSID) VALUES ('000000X', 'Dummy Company', "
                                   "'Dummy Contractor Name', 'XXX00001')"));
        tr.Commit();
        RefreshDataset(m_lists.Provider_Numbers, m_tableSqlFolder);
    }
    if (TableIsEmpty(m_db, "MINOR_CSIDS")) {
        TWaitMessage wait(QStringLiteral("Please wait..."));
        // Provider_Numbers is re-read even when nothing was seeded above and is moved to its first
        // row when it has no current row. That row's PROVIDER_NUMBER and DEFAULT_MINOR_CSID fill
        // the new minor CSID.
        RefreshDataset(m_lists.Provider_Numbers, m_tableSqlFolder);
        if (m_lists.Provider_Numbers.CurrentRow() < 0)
            m_lists.Provider_Numbers.First();
        TTransaction tr(m_db);
        Execute(
            tr,
            QStringLiteral("INSERT INTO MINOR_CSIDS (PROVIDER_NUMBER, MINOR_CSID, DESCRIPTION, DEFAULT_SITE, "
                           "DEFAULT_PRACTITIONER, DEFAULT_AUTHORISED_PERSON) VALUES (:PROVIDER_NUMBER, "
                           ":MINOR_CSID, 'Default Minor CSID', :DEFAULT_SITE, :DEFAULT_PRACTITIONER, "
                           ":DEFAULT_AUTHORISED_PERSON)"),
            {{QStringLiteral("PROVIDER_NUMBER"),
              m_lists.Provider_Numbers.FieldValue(QStringLiteral("PROVIDER_NUMBER"))},
             {QStringLiteral("MINOR_CSID"),
              m_lists.Provider_Numbers.FieldValue(QStringLiteral("DEFAULT_MINOR_CSID"))},
             {QStringLiteral("DEFAULT_SITE"), NullIfEmpty(settings.ReadText(Setting::DefaultSite))},
             {QStringLiteral("DEFAULT_PRACTITIONER"),
              NullIfEmpty(settings.ReadText(Setting::DefaultPractitioner))},
             {QStringLiteral("DEFAULT_AUTHORISED_PERSON"),
              NullIfEmpty(settings.ReadText(Setting::DefaultAP))}});
        // MINOR_CSIDS was empty before this transaction, which sees its own insert, so FIRST 1
        // gives sites without a minor CSID the row just added.
        Execute(tr,
                QStringLiteral("UPDATE SITES SET SITES.MINOR_CSID = (SELECT FIRST 1 MINOR_CSIDS.MINOR_CSID "
                               "FROM MINOR_CSIDS) WHERE SITES.MINOR_CSID IS NULL"));
        tr.Commit();
        RefreshDataset(m_lists.Minor_CSIDs, m_tableSqlFolder);
        // Sites is refreshed only when it is already open.
        if (m_lists.Sites.IsOpen())
            m_lists.Sites.Refresh();
    }
    if (TableIsEmpty(m_db, "OHS_FEES")) {
        QDate schedule = settings.ReadDate(Setting::OHSScheduleDate);
        // When no schedule date is stored, ScheduleDateFor works one out from today's date.
        if (!schedule.isValid())
            schedule = ScheduleDateFor(QDate::currentDate());
        TTransaction tr(m_db);
        Execute(
            tr,
            QStringLiteral(
                "INSERT INTO OHS_FEES (SCHEDULE_DATE, FEE, FEE_TOPUP, FEE_DVA_TOPUP, DISPENSING_FEE, "
                "REPLACEMENT_FEE) VALUES (:SCHEDULE_DATE, :FEE, :FEE_TOPUP, :FEE_DVA_TOPUP, "
                ":DISPENSING_FEE, :REPLACEMENT_FEE)"),
            {{QStringLiteral("SCHEDULE_DATE"), schedule},
             {QStringLiteral("FEE"), QVariant::fromValue(settings.ReadDecimal(Setting::HSC))},
             {QStringLiteral("FEE_TOPUP"), QVariant::fromValue(settings.ReadDecimal(Setting::HSCTopUp))},
             {QStringLiteral("FEE_DVA_TOPUP"),
              QVariant::fromValue(settings.ReadDecimal(Setting::HSCDVATopUp))},
             {QStringLiteral("DISPENSING_FEE"), QVariant::fromValue(settings.ReadDecimal(Setting::BTEFee))},
             {QStringLiteral("REPLACEMENT_FEE"),
              QVariant::fromValue(settings.ReadDecimal(Setting::ReplacementFee))}});
        tr.Commit();
        RefreshDataset(m_lists.OHS_Fees, m_tableSqlFolder);
    }
}
