/*
 * Builds, once, the fixed table of options-grid rows and finds rows in it by id. Small builders
 * fill a TOptionRow with its editor and, for spin, choice or held rows, with a range, choices or
 * store. MakeRows lists the rows in grid order, appends the industrial-rule rows from parallel
 * arrays, then patches a few rows by id. OptionRows keeps the table in a function-local static, so
 * the reference and row pointers it and FindOptionRow hand out stay valid for the rest of the run.
 * Every row here points at a settings key, except those made by Held.
 */
#include "core/options/TOptionRow.h"

#include "core/settings/SettingKeys.h"

namespace {

using E = TOptionEditor;

// The base builder. Aggregate initialisation of the first five fields leaves Store as Key, the
// range open (INT_MIN..INT_MAX), no choices, FreeText and Hidden false and Scale 1. The other
// builders start from it and change only their own fields.
TOptionRow Row(const char* id, const char* category, const char* caption, E editor, const TSettingKey* key)
{
    return TOptionRow{id, category, caption, editor, key};
}

// Spin rows carry their own range, which the model's Refusal checks: with 2..100, a Recent Client
// Count of 1 or 101 is refused. Number rows have no range here and rely on any range of their
// settings key.
TOptionRow Spin(const char* id, const char* category, const char* caption, const TSettingKey* key,
                int minimum, int maximum)
{
    TOptionRow row = Row(id, category, caption, E::Spin, key);
    row.Minimum = minimum;
    row.Maximum = maximum;
    return row;
}

// In this table freeText is set only for the server name row, letting it take a name outside its
// two choices. An empty choice list, as on the quick report and quick form rows, is filled by the
// model's Choices from the host instead.
TOptionRow Choice(const char* id, const char* category, const char* caption, E editor, const TSettingKey* key,
                  const QStringList& choices, bool freeText = false)
{
    TOptionRow row = Row(id, category, caption, editor, key);
    row.Choices = choices;
    row.FreeText = freeText;
    return row;
}

// Held rows keep a null Key and a Store other than Key. Any code that reads or writes a row must
// go by Store before touching Key. The model writes keys only for rows whose Store is Key.
TOptionRow Held(const char* id, const char* category, const char* caption, E editor, TOptionStore store)
{
    TOptionRow row = Row(id, category, caption, editor, nullptr);
    row.Store = store;
    return row;
}

// The list's order is the grid's order. Id is the row's name and the key of the model's values; it
// need not match its settings key, as with UsePassword, which shows UseCVP. AccountsInterface's
// first choice is empty text, which hides every accounts row in the model. WPFont points only at
// the family key; the model pairs it with the size key.
QList<TOptionRow> MakeRows()
{
    // Category texts used by the rows below. The server rows carry a text of their own, separate
    // from the analysis rows' text.
    const char* general = "General";
    const char* letterhead = "Letterhead";
    const char* server = "Database & Analysis/Server";
    const char* analysis = "Database & Analysis";
    const char* ohs = "Office of Hearing Services";
    const char* calendar = "Calendar";
    const char* email = "EMail";
    const char* repairs = "Repairs";
    const char* labels = "Labels";
    const char* dataExport = "Data Export";
    const char* abr = "ABR & ECoG Norms";
    const char* industrial = "Industrial Screening Rules";
    const char* ovalune = "Ovalune";
    using namespace Setting;

    QList<TOptionRow> rows{
        Row("HideOHS", general, "International User", E::Check, &HideOHS),
        Row("PlainText", general, "Plain Text Memos", E::Check, &PlainText),
        Row("IncludeCopy", general, "Print Copy of Clinical Reports", E::Check, &IncludeCopy),
        Row("UsePassword", general, "Use Password Security", E::Check, &UseCVP),
        Held("NewPassword", general, "New Password", E::Password, TOptionStore::Password),
        Held("ConfirmPassword", general, "Confirm Password", E::Password, TOptionStore::Password),
        Choice("AccountsInterface", general, "Accounts Interface", E::Radio, &AccountsInterface,
               {"", "MYOB", "QuickBooks", "Launch"}),
        Row("QBXMLVersion", general, "QuickBooks QBXML Version", E::Text, &QBXMLVersion),
        Row("QBConnectionString", general, "QuickBooks Connection String", E::Text, &QBConnectionString),
        Row("MYOBDataSource", general, "MYOB ODBC Data Source", E::Text, &MYOBDataSource),
        Row("LaunchProgram", general, "Program Path", E::File, &LaunchProgram),
        Row("ObjectIDParam", general, "Pass the Object ID", E::Check, &ObjectIDParam),
        Row("WorkAreaParam", general, "Pass the Work-area", E::Check, &WorkAreaParam),
        Row("AutoExport", general, "Auto Export from Data Cards", E::Check, &AutoExport),
        Held("BaseForm", general, "Base Work-area", E::Radio, TOptionStore::MainWindow),
        Held("ProgramFont", general, "Program Font", E::Font, TOptionStore::MainWindow),
        Row("WPFont", general, "Default Rich Text Font", E::Font, &DefaultRTFFont),
        Row("MandatoryLocation", general, "Location Mandatory for Clients", E::Check, &MandatoryLocation),
        Row("UpdatePractitioner", general, "Update Client's Practitioner", E::Check, &UpdatePractitioner),
        Row("FullClinicalReport", general, "Full Clinical Report", E::Check, &FullClinicalReport),
        Row("ConstrainCharts", general, "Constrain Charts", E::Check, &ConstrainCharts),
        Row("UsePMI", general, "Use External Client List", E::Check, &UsePMI),
        Row("ShowRecallsDue", general, "Show Recalls Due", E::Check, &ShowRecallsDue),
        Held("ShowPendingItems", general, "Show Pending Amount at Start-Up", E::Check,
             TOptionStore::MainWindow),
        Row("ShowLinesInCards", general, "Show Lines in Cards", E::Check, &ShowLinesInCards),
        Row("DBNameInTitleBar", general, "Show Database Name in Title Bar", E::Check, &DBNameInTitleBar),
        Held("cbAlign", general, "Left-Align Checkboxes", E::Check, TOptionStore::MainWindow),
        Row("MRUClients", general, "Store Recently-Selected Client List", E::Check, &MRUClients),
        Spin("RecentClientCount", general, "Recent Client Count", &RecentClientCount, 2, 100),
        Spin("MaxWorkAreas", general, "Maximum Work-areas", &MaxWorkAreas, 2, 100),
        Row("Reminders", general, "Reminders", E::Number, &Reminders),
        Row("PurgeProcessLog", general, "Purge Process Log", E::Number, &PurgeProcessLog),
        Spin("IdleTime", general, "Minimise After Idle Time (Seconds)", &IdleTime, 0, 3600),
        Row("CustomURL", general, "Custom URL", E::Text, &CustomURL),
        Row("CustomURLButton", general, "Custom URL Button Caption", E::Text, &CustomURLButton),
        Spin("JPGQuality", general, "Scanned Document JPG Quality", &JPGQuality, 5, 100),
        Choice("SpeechDB", general, "Speech dB Units", E::List, &SpeechDB, {"HL", "SPL"}),
        Row("UseDefaultFittingDate", general, "Use a Default Fitting Date in Claims", E::Check,
            &DefaultFittingDate),
        Row("DefaultFittingDateWeeks", general, "Default Fitting Date (Weeks)", E::Number,
            &DefaultFittingDateWeeks),
        Row("WordLists", general, "Word Lists", E::Lookup, &WordLists),
        Row("PayTo", general, "\"Pay To\" Message", E::Text, &PayTo),

        Row("UseLetterhead", letterhead, "Use Letterhead", E::Check, &UseLetterhead),
        Row("LetterheadHeight", letterhead, "Letterhead Height", E::Number, &LetterheadHeight),

        Choice("Server", server, "Server Name", E::List, &ServerName, {"LOCAL", "LOCALHOST"}, true),
        Choice("NetworkProtocol", server, "Network Protocol", E::List, &NetworkProtocol,
               {"TCP/IP", "NetBEUI"}),
        Row("FirebirdDir", server, "Firebird Folder on Server", E::Folder, &ServerDir),
        Row("Database", server, "Database File on Server", E::File, &Database),
        Row("BackupDir", server, "Backup Folder", E::Folder, &BackupDir),
        Row("DateBackup", server, "Date Backup Files", E::Check, &DateBackup),
        Row("BackupOnExit", server, "Backup on Exit", E::Check, &BackupOnExit),
        Row("UseAdminMode", server, "Use Administrator Mode", E::Check, &UseAdminMode),

        Row("TableDir", analysis, "Table SQL Folder", E::Folder, &TableSQLDir),
        Row("ReportDir", analysis, "Report Template Folder", E::Folder, &ReportDir),
        Row("EClaimDir", analysis, "e-Claim Folder", E::Folder, &EClaimDir),
        Row("ScannedDocumentsDir", analysis, "Scanned Documents Folder", E::Folder, &ScannedDocsDir),
        Choice("QuickReport", analysis, "Default Quick Report", E::List, &DefaultQuickReport, {}),
        Choice("QuickForm", analysis, "Default Quick Form", E::List, &DefaultQuickForm, {}),

        Row("OHS_URL", ohs, "OHS URL", E::Text, &OHS_URL),
        Row("HSO_Connection", ohs, "HSO Connection", E::Text, &HSO_Connection),
        Row("ServiceProvider", ohs, "Service Provider", E::Lookup, &ServiceProviderID),
        Row("MinorCSID", ohs, "Minor CSID", E::Lookup, &MinorCSPID),
        Row("PrintInvoice", ohs, "Print Invoice", E::Check, &PrintInvoice),
        Row("EClaimSummary", ohs, "e-Claim Summary", E::Check, &EClaimSummary),
        Row("OHS3FAHLCriterion", ohs, "3FAHL Criterion", E::Number, &OHS3FAHLCriterion),
        Row("OHSHFACriterion", ohs, "HFA Criterion", E::Number, &OHSHFACriterion),

        Row("DayBegins", calendar, "Day Begins", E::Time, &DayBegins),
        Row("DayEnds", calendar, "Day Ends", E::Time, &DayEnds),
        Choice("Interval", calendar, "Interval", E::List, &TimeScale,
               {"60", "30", "20", "15", "10", "6", "5"}),
        Row("DefaultLabel", calendar, "Default Label", E::Lookup, &DefaultLabel),
        Row("CalendarNote", calendar, "Calendar Note", E::CheckList, &CalendarNote),
        Row("UseIcons", calendar, "Use Icons", E::Check, &UseIcons),
        Row("SharingBetweenResources", calendar, "Sharing Between Resources", E::Check,
            &SharingBetweenResources),
        Row("CalendarFiltering", calendar, "Calendar Filtering", E::Check, &CalendarFiltering),
        Row("WhyCancelled", calendar, "Why Cancelled", E::Check, &WhyCancelled),

        Row("SMTPHost", email, "Server", E::Text, &SmtpHost),
        Row("SMTPPort", email, "Port", E::Number, &SmtpPort),
        Choice("SMTPAuthenticationType", email, "Authentication Type", E::Radio, &SmtpAuthenticationType,
               {"0", "1"}),
        Row("SMTPPipeLine", email, "Pipeline", E::Check, &SmtpPipeline),
        Row("SMTPSSL", email, "SSL Required", E::Check, &SmtpSSLRequired),
        Row("SMTPUserID", email, "User ID", E::Text, &SmtpUserID),
        Held("SMTPPassword", email, "Password", E::Password, TOptionStore::SmtpPassword),
        Row("SMTPUserEMail", email, "Return Address", E::Text, &SmtpUserEmail),

        Row("DefaultWarranty", repairs, "Default Warranty", E::Number, &DefaultWarranty),
        Row("DefaultOHSWarranty", repairs, "Default OHS Warranty", E::Number, &DefaultOHSWarranty),
        Row("ReturnVia", repairs, "Return Via", E::Text, &ReturnVia),

        Row("LabelsAcross", labels, "Labels Across", E::Number, &LabelsAcross),
        Row("LabelsDown", labels, "Labels Down", E::Number, &LabelsDown),
        Row("LabelsTopMargin", labels, "Page Top Margin", E::Number, &LabelsTopMargin),

        Row("EMailTo", dataExport, "e-Mail To", E::Text, &ExportEMailTo),
        Row("Days", dataExport, "Days", E::Number, &ExportDays),
        Row("SiteCode", dataExport, "Site Code", E::Text, &ExportSiteCode),

        Row("FemaleWaveV", abr, "Female Wave V", E::Decimal, &Abr_fV),
        Row("FemaleWaveVSD", abr, "Female Wave V SD", E::Decimal, &Abr_fVs),
        Row("FemaleI_III_IPI", abr, "Female I-III IPI", E::Decimal, &Abr_fI_III),
        Row("FemaleI_III_SD", abr, "Female I-III SD", E::Decimal, &Abr_fI_IIIs),
        Row("FemaleIII_V_IPI", abr, "Female III-V IPI", E::Decimal, &Abr_fIII_V),
        Row("FemaleIII_V_SD", abr, "Female III-V SD", E::Decimal, &Abr_fIII_Vs),
        Row("FemaleI_V_IPI", abr, "Female I-V IPI", E::Decimal, &Abr_fI_V),
        Row("FemaleI_V_SD", abr, "Female I-V SD", E::Decimal, &Abr_fI_Vs),
        Row("MaleWaveV", abr, "Male Wave V", E::Decimal, &Abr_mV),
        Row("MaleWaveVSD", abr, "Male Wave V SD", E::Decimal, &Abr_mVs),
        Row("MaleI_III_IPI", abr, "Male I-III IPI", E::Decimal, &Abr_mI_III),
        Row("MaleI_III_SD", abr, "Male I-III SD", E::Decimal, &Abr_mI_IIIs),
        Row("MaleIII_V_IPI", abr, "Male III-V IPI", E::Decimal, &Abr_mIII_V),
        Row("MaleIII_V_SD", abr, "Male III-V SD", E::Decimal, &Abr_mIII_Vs),
        Row("MaleI_V_IPI", abr, "Male I-V IPI", E::Decimal, &Abr_mI_V),
        Row("MaleI_V_SD", abr, "Male I-V SD", E::Decimal, &Abr_mI_Vs),
        Row("WaveVITD", abr, "Interaural Difference Wave V", E::Decimal, &Abr_Vitd),
        Row("WaveVITD_SD", abr, "Interaural Difference Wave V SD", E::Decimal, &Abr_Vitds),
        Row("I_V_ITD", abr, "Interaural Difference I-V", E::Decimal, &Abr_I_Vitd),
        Row("I_V_SD", abr, "Interaural Difference I-V SD", E::Decimal, &Abr_I_Vitds),
        Row("SPAPNorm", abr, "ECoG SP/AP Ratio", E::Decimal, &ECoG_SPAPNorm),
    };
    // The four arrays below are parallel, eight entries each, one per frequency. Entry i of norms,
    // normIds and normCaptions makes one row, and likewise for the change arrays. A new frequency
    // means extending every array and both loop bounds of 8 together; otherwise the loops read
    // past an array's end or skip entries.
    const TSettingKey* norms[] = {&Norm500,  &Norm1000, &Norm1500, &Norm2000,
                                  &Norm3000, &Norm4000, &Norm6000, &Norm8000};
    const TSettingKey* changes[] = {&Change500,  &Change1000, &Change1500, &Change2000,
                                    &Change3000, &Change4000, &Change6000, &Change8000};
    static const char* const normIds[] = {"Norm500",  "Norm1000", "Norm1500", "Norm2000",
                                          "Norm3000", "Norm4000", "Norm6000", "Norm8000"};
    static const char* const changeIds[] = {"Change500",  "Change1000", "Change1500", "Change2000",
                                            "Change3000", "Change4000", "Change6000", "Change8000"};
    static const char* const normCaptions[] = {
        "Normal Limit 500 Hz", "Normal Limit 1 kHz", "Normal Limit 1.5 kHz", "Normal Limit 2 kHz",
        "Normal Limit 3 kHz",  "Normal Limit 4 kHz", "Normal Limit 6 kHz",   "Normal Limit 8 kHz"};
    static const char* const changeCaptions[] = {
        "Maximum Change 500 Hz", "Maximum Change 1 kHz", "Maximum Change 1.5 kHz", "Maximum Change 2 kHz",
        "Maximum Change 3 kHz",  "Maximum Change 4 kHz", "Maximum Change 6 kHz",   "Maximum Change 8 kHz"};
    // The industrial rows go in this order: the eight normal limits, the two age adjustments, then
    // the eight maximum changes. That makes 18 Number rows after the ABR rows.
    for (int i = 0; i < 8; ++i)
        rows << Row(normIds[i], industrial, normCaptions[i], E::Number, norms[i]);
    rows << Row("AgeAdjustment30", industrial, "Age Between 30 and 45", E::Number, &AgeAdjustment30)
         << Row("AgeAdjustment45", industrial, "Age Over 45", E::Number, &AgeAdjustment45);
    for (int i = 0; i < 8; ++i)
        rows << Row(changeIds[i], industrial, changeCaptions[i], E::Number, changes[i]);
    // The two Ovalune rows close the grid.
    rows << Row("OvaluneNumber", ovalune, "Practice Number", E::Text, &OvaluneNumber)
         << Row("OvaluneEMail", ovalune, "e-Mail To", E::Text, &OvaluneEMail);

    // Patches applied after the list is complete, matched by Name in exact case. IdleTime gets
    // Scale 1000, so a stored 300000 shows as 300 and a typed 300 is stored as 300000.
    // DBNameInTitleBar is kept out of the grid, but the model still loads it and writes it to the
    // profile.
    for (TOptionRow& row : rows) {
        const QString id = row.Name();
        if (id == QLatin1String("IdleTime"))
            row.Scale = 1000;
        if (id == QLatin1String("DBNameInTitleBar"))
            row.Hidden = true;
    }
    return rows;
}

} // namespace

// The list is built on the first call, and C++ runs a function-local static's initialiser only
// once, even when first calls run at the same time. Nothing changes the list afterwards, so the
// returned reference and pointers into it stay valid.
const QList<TOptionRow>& OptionRows()
{
    static const QList<TOptionRow> rows = MakeRows();
    return rows;
}

// A linear search that compares id with each Id without regard to case and returns the first
// match, or null when none matches. "idletime" finds the IdleTime row, and callers that store by
// the row's Name get the table's spelling whatever case was passed.
const TOptionRow* FindOptionRow(const QString& id)
{
    for (const TOptionRow& row : OptionRows())
        if (id.compare(QLatin1String(row.Id), Qt::CaseInsensitive) == 0)
            return &row;
    return nullptr;
}
