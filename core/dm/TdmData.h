#pragma once

#include "core/data/TDataSession.h"
#include "core/data/TDataset.h"
#include "core/data/TDatasetRules.h"
#include "core/dm/TPracticeOptions.h"
#include "core/rights/TRights.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class TConnection;
class TMainWindowLink;
class TSettings;

// The data module: every shared dataset of the run over the one connection, the rules that hold
// wherever those tables are edited, and the start-up steps that need an open connection.
class TdmData : public QObject
{
    Q_OBJECT
    // Declared first: every dataset member below is built on the session.
    TConnection& m_db;
    TDataSession m_session;

public:
    // What the start-up should do after a step. UpdateFailed: the update was rolled back and said so;
    // the start goes on, but no later update may build on it.
    enum class TStartUp { Continue, EndProgram, UpdateFailed };

    TdmData(TConnection& db, const QString& tableSqlFolder, QObject* parent = nullptr);
    ~TdmData() override;

    TDataSession& Session() { return m_session; }
    TDatasetRules& Rules() { return m_rules; }
    QString TableSqlFolder() const { return m_tableSqlFolder; }
    void SetTableSqlFolder(const QString& folder);

    // Throws std::invalid_argument for a name that is not a dataset of the module.
    TDataset& Dataset(const QString& name);
    QList<TDataset*> Datasets() const { return m_all; }
    // The datasets opened at start (PMI only when the practice uses it).
    QList<TDataset*> OpenAtStart();

    // Wired by the program: the client archive writer and the main window once it exists.
    std::function<void(qint64 clientKey)> BackupClientData;
    void SetMainWindow(TMainWindowLink* link) { m_mainWindow = link; }
    // The client export archives the client itself; this spares the next deletion its archive.
    void SkipArchiveOnce() { m_skipArchiveOnce = true; }

    // Start-up, on an open connection.
    // The server administrator and the service account: administrators whatever their roles.
    static bool IsPrivilegedLogin(const QString& login) { return TRights::IsPrivilegedLogin(login); }
    // The login's rights: its role from `Roles`, whether rights are in force and the password gate from
    // the settings.
    TRights RightsFor(const QString& login, const TSettings& settings);
    TStartUp CheckSchemaVersion();
    TStartUp UpdateDatabaseSchema(const QString& version);
    // Schema versions compare part by part as numbers ("5.0.10.1" is after "5.0.9.2"): negative, 0 or
    // positive as a is before, the same as or after b.
    static int CompareVersions(const QString& a, const QString& b);
    // Hides the start-up's splash while the schema update asks or reports, and shows it again after.
    std::function<void(bool visible)> SplashVisible;
    void LoadPracticeSettings(TSettings& settings);
    void OpenSharedDatasets(const std::function<void(int done, int total)>& progress = {});
    QString BuildLocationFilter(const QString& login);
    void SeedReferenceRows(TSettings& settings);

    // Run-wide values the start-up established.
    QString DatabaseVersion() const { return m_databaseVersion; }
    QString LocationFilter() const { return m_locationFilter; }
    bool UserAccessExists() const { return m_userAccessExists; }
    const TPracticeOptions& Options() const { return m_options; }
    bool UsePMI() const { return m_options.UsePMI; }
    bool UseCVP() const { return m_options.UseCVP; }
    bool PlainText() const { return m_options.PlainText; }
    QString DefaultQuickForm() const { return m_options.DefaultQuickForm; }
    QString DefaultQuickReport() const { return m_options.DefaultQuickReport; }
    QString QBXMLVersion() const { return m_options.QBXMLVersion; }
    QString QBConnectionString() const { return m_options.QBConnectionString; }
    QString WordLists() const { return m_options.WordLists; }
    QString SpeechDB() const { return m_options.SpeechDB; }

    // Client and client-owned data.
    TDataset Clients{m_session, QStringLiteral("Clients")};
    TDataset Client_Lookup{m_session, QStringLiteral("Client_Lookup")};
    TDataset Claims{m_session, QStringLiteral("Claims")};
    TDataset Claim_List{m_session, QStringLiteral("Claim_List")};
    TDataset Fittings{m_session, QStringLiteral("Fittings")};
    TDataset Fitting_List{m_session, QStringLiteral("Fitting_List")};
    TDataset OwnerList{m_session, QStringLiteral("OwnerList")};
    TDataset Notes{m_session, QStringLiteral("Notes")};
    TDataset Recalls{m_session, QStringLiteral("Recalls")};
    TDataset Repairs{m_session, QStringLiteral("Repairs")};
    TDataset Orders{m_session, QStringLiteral("Orders")};
    TDataset Consumable_Issues{m_session, QStringLiteral("Consumable_Issues")};
    TDataset Documents{m_session, QStringLiteral("Documents")};
    TDataset MailOuts{m_session, QStringLiteral("MailOuts")};
    TDataset Client_Notes{m_session, QStringLiteral("Client_Notes")};
    TDataset Appointments{m_session, QStringLiteral("Appointments")};
    TDataset ClientLocation{m_session, QStringLiteral("ClientLocation")};
    TDataset PMI{m_session, QStringLiteral("PMI")};

    // Reports.
    TDataset Reports{m_session, QStringLiteral("Reports")};
    TDataset Reports_PTA{m_session, QStringLiteral("Reports_PTA")};
    TDataset Reports_Speech{m_session, QStringLiteral("Reports_Speech")};
    TDataset Reports_Impedance{m_session, QStringLiteral("Reports_Impedance")};
    TDataset Reports_ABR{m_session, QStringLiteral("Reports_ABR")};
    TDataset Reports_ECoG{m_session, QStringLiteral("Reports_ECoG")};
    TDataset Reports_Copies{m_session, QStringLiteral("Reports_Copies")};
    TDataset CopiesTo{m_session, QStringLiteral("CopiesTo")};
    TDataset Report_By{m_session, QStringLiteral("Report_By")};
    TDataset CoSigned{m_session, QStringLiteral("CoSigned")};
    TDataset Referred_By{m_session, QStringLiteral("Referred_By")};

    // Lists.
    TDataset Account_Map{m_session, QStringLiteral("Account_Map")};
    TDataset Address_Book{m_session, QStringLiteral("Address_Book")};
    TDataset Address_List{m_session, QStringLiteral("Address_List")};
    TDataset Audiogram_Type{m_session, QStringLiteral("Audiogram_Type")};
    TDataset Authorised_Persons{m_session, QStringLiteral("Authorised_Persons")};
    TDataset Battery_Sizes{m_session, QStringLiteral("Battery_Sizes")};
    TDataset Calendar_Holidays{m_session, QStringLiteral("Calendar_Holidays")};
    TDataset Calendar_Labels{m_session, QStringLiteral("Calendar_Labels")};
    TDataset Calendar_Views{m_session, QStringLiteral("Calendar_Views")};
    TDataset Client_Type{m_session, QStringLiteral("Client_Type")};
    TDataset Colours{m_session, QStringLiteral("Colours")};
    TDataset Companies{m_session, QStringLiteral("Companies")};
    TDataset Connectors{m_session, QStringLiteral("Connectors")};
    TDataset Consumables{m_session, QStringLiteral("Consumables")};
    TDataset Devices{m_session, QStringLiteral("Devices")};
    TDataset Devices_Technology{m_session, QStringLiteral("Devices_Technology")};
    TDataset eClaims_Errors{m_session, QStringLiteral("eClaims_Errors")};
    TDataset eClaims_Log{m_session, QStringLiteral("eClaims_Log")};
    TDataset Fittings_Status{m_session, QStringLiteral("Fittings_Status")};
    TDataset Fittings_Type{m_session, QStringLiteral("Fittings_Type")};
    TDataset FittingsWhyMonaural{m_session, QStringLiteral("FittingsWhyMonaural")};
    TDataset Industrial_Letters{m_session, QStringLiteral("Industrial_Letters")};
    TDataset Insurance_Companies{m_session, QStringLiteral("Insurance_Companies")};
    TDataset Items{m_session, QStringLiteral("Items")};
    TDataset Minor_CSIDs{m_session, QStringLiteral("Minor_CSIDs")};
    TDataset Notes_Type{m_session, QStringLiteral("Notes_Type")};
    TDataset OHS_Fees{m_session, QStringLiteral("OHS_Fees")};
    TDataset Orders_Client_Type{m_session, QStringLiteral("Orders_Client_Type")};
    TDataset Orders_Forms{m_session, QStringLiteral("Orders_Forms")};
    TDataset Orders_Material{m_session, QStringLiteral("Orders_Material")};
    TDataset Orders_Order_Code{m_session, QStringLiteral("Orders_Order_Code")};
    TDataset Orders_Order_Type{m_session, QStringLiteral("Orders_Order_Type")};
    TDataset Orders_Shell{m_session, QStringLiteral("Orders_Shell")};
    TDataset Orders_Style{m_session, QStringLiteral("Orders_Style")};
    TDataset Orders_Third_Party{m_session, QStringLiteral("Orders_Third_Party")};
    TDataset Orders_Tubing{m_session, QStringLiteral("Orders_Tubing")};
    TDataset Orders_Vent{m_session, QStringLiteral("Orders_Vent")};
    TDataset Orders_Wax{m_session, QStringLiteral("Orders_Wax")};
    TDataset Postcodes{m_session, QStringLiteral("Postcodes")};
    TDataset Practitioners{m_session, QStringLiteral("Practitioners")};
    TDataset Program_Defaults{m_session, QStringLiteral("Program_Defaults")};
    TDataset Provider_Numbers{m_session, QStringLiteral("Provider_Numbers")};
    TDataset Recalls_Code{m_session, QStringLiteral("Recalls_Code")};
    TDataset Receivers{m_session, QStringLiteral("Receivers")};
    TDataset Resources{m_session, QStringLiteral("Resources")};
    TDataset Sites{m_session, QStringLiteral("Sites")};
    TDataset Suppliers{m_session, QStringLiteral("Suppliers")};
    TDataset Tags{m_session, QStringLiteral("Tags")};
    TDataset Templates{m_session, QStringLiteral("Templates")};
    TDataset Tiers{m_session, QStringLiteral("Tiers")};
    TDataset Tips{m_session, QStringLiteral("Tips")};
    TDataset Titles{m_session, QStringLiteral("Titles")};
    TDataset Tympanogram_Type{m_session, QStringLiteral("Tympanogram_Type")};
    TDataset Word_Lists{m_session, QStringLiteral("Word_Lists")};
    TDataset Noise_Surveys{m_session, QStringLiteral("Noise_Surveys")};

    // Derived lists.
    TDataset Practitioner_List{m_session, QStringLiteral("Practitioner_List")};
    TDataset Claim_Practitioner_List{m_session, QStringLiteral("Claim_Practitioner_List")};
    TDataset Site_Addresses{m_session, QStringLiteral("Site_Addresses")};
    TDataset Tier_List{m_session, QStringLiteral("Tier_List")};
    TDataset Active_Resources{m_session, QStringLiteral("Active_Resources")};
    TDataset Active_Provider_Numbers{m_session, QStringLiteral("Active_Provider_Numbers")};
    TDataset Active_Minor_CSIDs{m_session, QStringLiteral("Active_Minor_CSIDs")};
    TDataset Table_List{m_session, QStringLiteral("Table_List")};
    TDataset Roles{m_session, QStringLiteral("Roles")};
    TDataset qryPostcode{m_session, QStringLiteral("qryPostcode")};

    // Schedule and provider queries.
    TDataset ActiveFees{m_session, QStringLiteral("ActiveFees")};
    TDataset ActiveItems{m_session, QStringLiteral("ActiveItems")};
    TDataset ActiveItem{m_session, QStringLiteral("ActiveItem")};
    TDataset ActiveTiers{m_session, QStringLiteral("ActiveTiers")};
    TDataset Default_Provider{m_session, QStringLiteral("Default_Provider")};
    TDataset Service_Provider{m_session, QStringLiteral("Service_Provider")};

    // Working datasets.
    TDataset qrySearch{m_session, QStringLiteral("qrySearch")};
    TDataset qryQuery{m_session, QStringLiteral("qryQuery")};
    TDataset User_Access{m_session, QStringLiteral("User_Access")};
    // Statements set by the screens and flows that use them: a table browse, claim batches, the mail
    // merge, the quick form.
    TDataset qBrowse{m_session, QStringLiteral("qBrowse")};
    TDataset qryBatch{m_session, QStringLiteral("qryBatch")};
    TDataset qryItems{m_session, QStringLiteral("qryItems")};
    TDataset qryMailMerge{m_session, QStringLiteral("qryMailMerge")};
    TDataset QuickForm{m_session, QStringLiteral("QuickForm")};
    TDataset Client_Count{m_session, QStringLiteral("Client_Count")};

private:
    // How a dataset is declared: its statement, whether it opens at start, whether it is read-only.
    enum TFlags { None = 0, Open = 1, ReadOnly = 2 };
    void Define(TDataset& dataset, const QString& sql, int flags, TDataset* master = nullptr,
                const QStringList& keys = {});
    void DefineDatasets();
    void InstallEvents();

    // Events of the module (TdmDataEvents.cpp).
    void ClientsBeforeDelete(TDataset& dataset);
    void ClientsAfterDelete(TDataset& dataset);
    void ClientsAfterScroll(TDataset& dataset);
    void DevicesBeforeDelete(TDataset& dataset);
    void ReportsBeforeEdit(TDataset& dataset);
    void Noise_SurveysAfterInsert(TDataset& dataset);
    void Noise_SurveysBeforePost(TDataset& dataset);
    void PMIBeforePost(TDataset& dataset);
    void Address_BookBeforePost(TDataset& dataset);
    void Address_BookAfterPost(TDataset& dataset);
    void CompaniesAfterPost(TDataset& dataset);
    void PractitionersAfterPost(TDataset& dataset);
    void SitesAfterPost(TDataset& dataset);
    void eClaims_LogBeforeEdit(TDataset& dataset);
    void eClaims_LogBeforeDelete(TDataset& dataset);
    void dsDocumentsDataChange(TDataset& dataset, TField* field);
    void dsItemsDataChange(TDataset& dataset, TField* field);

    QString LoginName() const;

    TDatasetRules m_rules;
    std::vector<TEventToken> m_ruleTokens;
    QString m_tableSqlFolder;
    QList<TDataset*> m_all;
    QHash<QString, TDataset*> m_byName; // upper-case name
    QList<TDataset*> m_openAtStart;
    TMainWindowLink* m_mainWindow = nullptr;
    bool m_skipArchiveOnce = false;
    QString m_deletedListName;

    QString m_databaseVersion;
    QString m_locationFilter;
    bool m_userAccessExists = false;
    TPracticeOptions m_options;
};
