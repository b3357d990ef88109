/*
 * Builds the table of setting keys and hands each one to the settings registry. Each key starts
 * from a helper that picks its file and records section, key name, value type and default text.
 * Optional wrappers then set a default base folder, an integer range, secret exposure or a family
 * flag on that copy. Define passes the finished key to TSettingsRegistry::Define and stores what
 * it returns in the matching Setting constant. These constants are namespace-scope objects of one
 * translation unit, so the language initialises them top to bottom at startup, and the registry
 * receives them in that order.
 */
#include "core/settings/SettingKeys.h"

#include "core/settings/TSettingsRegistry.h"

namespace {

// Fills the five fields every key needs and leaves DefaultBase, Minimum, Maximum, Exposure and
// IsFamily as TSettingKey's own construction gives them. In this file only Under, Ranged, Secret
// and Family change those fields. The default is text whatever the type, so Boolean defaults are
// written "0" or "1", Money as decimal text such as "36.75", and Time as "08:30".
TSettingKey In(TSettingsFile file, const char* section, const char* key, TSettingType type,
               const char* defaultValue)
{
    TSettingKey made;
    made.File = file;
    made.Section = section;
    made.Key = key;
    made.Type = type;
    made.Default = defaultValue;
    // Returns by value, so each definition line builds its own key and shares nothing with the
    // others.
    return made;
}

// Connection, Practice and Profile differ only in the TSettingsFile they pass, so the file a key
// belongs to is chosen by which of the three wraps it. Keys in different files may share a section
// name, as Options does in the practice and profile files, and then differ in File.
TSettingKey Connection(const char* section, const char* key, TSettingType type, const char* defaultValue)
{
    return In(TSettingsFile::Connection, section, key, type, defaultValue);
}

// Used for every key of the practice file, from the Options section through ECoG.
TSettingKey Practice(const char* section, const char* key, TSettingType type, const char* defaultValue)
{
    return In(TSettingsFile::Practice, section, key, type, defaultValue);
}

// Used for every key of the per-user profile, the last group in this file.
TSettingKey Profile(const char* section, const char* key, TSettingType type, const char* defaultValue)
{
    return In(TSettingsFile::Profile, section, key, type, defaultValue);
}

// Each wrapper takes the key by value and returns the changed copy, so wrappers nest around a file
// helper. Each of the four sets a different field, so nesting order does not change the result.
// Under records the folder that a relative path default is measured from.
TSettingKey Under(TDefaultBase base, TSettingKey key)
{
    key.DefaultBase = base;
    return key;
}

// Stores the lowest and highest integer allowed. Each use in this file puts the default inside its
// bounds, e.g. JPGQuality 70 within 5 to 100.
TSettingKey Ranged(int minimum, int maximum, TSettingKey key)
{
    key.Minimum = minimum;
    key.Maximum = maximum;
    return key;
}

// Sets the exposure to Secret. Six keys get it: LocalPassword, SecretKey, MaintenanceCode,
// InitialSerialNo, SerialNo and SmtpPassword. All six are Text with empty defaults.
TSettingKey Secret(TSettingKey key)
{
    key.Exposure = TSettingExposure::Secret;
    return key;
}

// Sets IsFamily. Only ExportEMailList uses it, and its key name eMail is the stem of the numbered
// names eMail0, eMail1 and so on.
TSettingKey Family(TSettingKey key)
{
    key.IsFamily = true;
    return key;
}

// Every Setting constant below is initialised from this call and holds whatever the registry
// returns. Because the constants are dynamically initialised, a static initialiser in another file
// that reads one of them may run before this file's initialisers have.
TSettingKey Define(const TSettingKey& key)
{
    return TSettingsRegistry::Define(key);
}

// Seven local aliases, so each definition names its type in one word. The unnamed namespace keeps
// them and the helpers above private to this file.
constexpr auto Text = TSettingType::Text;
constexpr auto Boolean = TSettingType::Boolean;
constexpr auto Integer = TSettingType::Integer;
constexpr auto Decimal = TSettingType::Decimal;
constexpr auto Money = TSettingType::Money;
constexpr auto Date = TSettingType::Date;
constexpr auto Time = TSettingType::Time;

} // namespace

// Keys are defined in the order of this file, which is the order the registry lists them in.

// Connection file "Firebird.ini"
const TSettingKey Setting::UseAdminMode = Define(Connection("Connection", "UseAdminMode", Boolean, "0"));
// Text default, with no base folder and no range.
const TSettingKey Setting::ServerName = Define(Connection("Connection", "ServerName", Text, "LOCAL"));
const TSettingKey Setting::NetworkProtocol = Define(Connection("Connection", "NetworkProtocol", Text, ""));
// A relative default measured from the user data folder, which puts the database file in a
// Database subfolder there.
const TSettingKey Setting::Database = Define(
    Under(TDefaultBase::UserDataFolder, Connection("Connection", "Database", Text, "Database/Quenvar.fdb")));
// An absolute path with no default base, unlike the relative folder defaults around it.
const TSettingKey Setting::ServerDir =
    Define(Connection("Connection", "ServerDir", Text, "/var/lib/firebird/3.0/system"));
const TSettingKey Setting::SecurityDB = Define(Connection("Connection", "SecurityDB", Text, "security3.fdb"));
// Same base and same Database subfolder as the database default, so by default backups go beside
// the database file.
const TSettingKey Setting::BackupDir =
    Define(Under(TDefaultBase::UserDataFolder, Connection("Connection", "BackupDir", Text, "Database")));
const TSettingKey Setting::DateBackup = Define(Connection("Connection", "DateBackup", Boolean, "0"));
// Defaults to on ("1"), while DateBackup just above defaults to off.
const TSettingKey Setting::BackupOnExit = Define(Connection("Connection", "BackupOnExit", Boolean, "1"));
const TSettingKey Setting::TableSQLDir =
    Define(Under(TDefaultBase::ProgramFolder, Connection("Connection", "TableSQLDir", Text, "Tables")));
// Based on the settings folder, whereas TableSQLDir and ReportDir start from the program folder.
const TSettingKey Setting::EClaimDir =
    Define(Under(TDefaultBase::SettingsFolder, Connection("Connection", "EClaimDir", Text, "EClaims")));
const TSettingKey Setting::ReportDir =
    Define(Under(TDefaultBase::ProgramFolder, Connection("Connection", "ReportDir", Text, "Reports")));
const TSettingKey Setting::ScannedDocsDir = Define(Under(
    TDefaultBase::UserDataFolder, Connection("Connection", "ScannedDocsDir", Text, "Scanned Documents")));
const TSettingKey Setting::HelpIndex =
    Define(Connection("Connection", "HelpIndex", Text, "https://quenvar.example.com/help/"));
// The bounds are milliseconds. 3600000 ms is 3600 s, the options screen's upper limit, and the
// default 0 sits on the lower bound.
const TSettingKey Setting::IdleTime =
    Define(Ranged(0, 3600000, Connection("Connection", "IdleTime", Integer, "0")));
const TSettingKey Setting::LocalPassword =
    Define(Secret(Connection("Connection", "LocalPassword", Text, "")));
// Stored in the connection file but under section Export, a section name the practice file also
// uses for its export keys and the profile uses for its export path.
const TSettingKey Setting::ExportButton = Define(Connection("Export", "Button", Text, "Export"));
// The range 0 to 65535 spans an unsigned 16-bit value, and the default lies inside it.
const TSettingKey Setting::ScrambleKey =
    Define(Ranged(0, 65535, Connection("Connection", "ScrambleKey", Integer, "46499")));
const TSettingKey Setting::SecretKey = Define(Secret(Connection("Connection", "SecretKey", Text, "")));
// Set by whoever maintains the installation, never by the program itself.
const TSettingKey Setting::MaintenanceCode = Define(Secret(Connection("User", "MaintenanceCode", Text, "")));
const TSettingKey Setting::InitialSerialNo =
    Define(Secret(Connection("Connection", "InitialSerialNo", Text, "")));

// Practice settings "Quenvar5.ini", section Options
const TSettingKey Setting::ServiceProviderID = Define(Practice("Options", "ServiceProviderID", Text, ""));
const TSettingKey Setting::MinorCSPID = Define(Practice("Options", "MinorCSPID", Text, ""));
const TSettingKey Setting::DefaultWarranty = Define(Practice("Options", "DefaultWarranty", Integer, "12"));
const TSettingKey Setting::DefaultOHSWarranty =
    Define(Practice("Options", "DefaultOHSWarranty", Integer, "12"));
const TSettingKey Setting::DefaultFittingDate =
    Define(Practice("Options", "DefaultFittingDate", Boolean, "1"));
const TSettingKey Setting::DefaultFittingDateWeeks =
    Define(Practice("Options", "DefaultFittingDateWeeks", Integer, "2"));
const TSettingKey Setting::EClaimSummary = Define(Practice("Options", "EClaimSummary", Boolean, "0"));
const TSettingKey Setting::PrintInvoice = Define(Practice("Options", "PrintInvoice", Boolean, "1"));
const TSettingKey Setting::OHS3FAHLCriterion = Define(Practice("Options", "OHS3FAHLCriterion", Integer, "0"));
const TSettingKey Setting::OHSHFACriterion = Define(Practice("Options", "OHSHFACriterion", Integer, "0"));
const TSettingKey Setting::HideOHS = Define(Practice("Options", "HideOHS", Boolean, "0"));
const TSettingKey Setting::MandatoryLocation = Define(Practice("Options", "MandatoryLocation", Boolean, "0"));
const TSettingKey Setting::UpdatePractitioner =
    Define(Practice("Options", "UpdatePractitioner", Boolean, "0"));
const TSettingKey Setting::UsePMI = Define(Practice("Options", "UsePMI", Boolean, "0"));
const TSettingKey Setting::UseCVP = Define(Practice("Options", "UseCVP", Boolean, "0"));
const TSettingKey Setting::PlainText = Define(Practice("Options", "PlainText", Boolean, "0"));
const TSettingKey Setting::FullClinicalReport =
    Define(Practice("Options", "FullClinicalReport", Boolean, "0"));
const TSettingKey Setting::ShowRecallsDue = Define(Practice("Options", "ShowRecallsDue", Boolean, "0"));
const TSettingKey Setting::MRUClients = Define(Practice("Options", "MRUClients", Boolean, "0"));
// RecentClientCount and MaxWorkAreas share the range 2 to 100 and the default 5.
const TSettingKey Setting::RecentClientCount =
    Define(Ranged(2, 100, Practice("Options", "RecentClientCount", Integer, "5")));
const TSettingKey Setting::MaxWorkAreas =
    Define(Ranged(2, 100, Practice("Options", "MaxWorkAreas", Integer, "5")));
const TSettingKey Setting::Reminders = Define(Practice("Options", "Reminders", Integer, "1"));
const TSettingKey Setting::PurgeProcessLog = Define(Practice("Options", "PurgeProcessLog", Integer, "1"));
// Default 70, inside the bounds 5 and 100.
const TSettingKey Setting::JPGQuality =
    Define(Ranged(5, 100, Practice("Options", "JPGQuality", Integer, "70")));
const TSettingKey Setting::CalendarFiltering = Define(Practice("Options", "CalendarFiltering", Boolean, "0"));
const TSettingKey Setting::WhyCancelled = Define(Practice("Options", "WhyCancelled", Boolean, "0"));
// 16777215 is $00FFFFFF, so in the $00BBGGRR layout the blue, green and red bytes are each FF.
const TSettingKey Setting::DefaultLabel = Define(Practice("Options", "DefaultLabel", Integer, "16777215"));
// A sheet has at least one label each way; labels per page is across times down.
const TSettingKey Setting::LabelsAcross =
    Define(Ranged(1, INT_MAX, Practice("Options", "LabelsAcross", Integer, "3")));
// With the defaults a sheet holds 3 × 8 = 24 labels. Neither count has an upper bound below
// INT_MAX.
const TSettingKey Setting::LabelsDown =
    Define(Ranged(1, INT_MAX, Practice("Options", "LabelsDown", Integer, "8")));
const TSettingKey Setting::LabelsTopMargin = Define(Practice("Options", "LabelsTopMargin", Integer, "5"));
const TSettingKey Setting::UseLetterhead = Define(Practice("Options", "UseLetterhead", Boolean, "0"));
const TSettingKey Setting::LetterheadHeight = Define(Practice("Options", "LetterheadHeight", Integer, "25"));
const TSettingKey Setting::PayTo =
    Define(Practice("Options", "PayTo", Text, "Please make your cheque payable to..."));
const TSettingKey Setting::ReturnVia = Define(
    Practice("Options", "ReturnVia", Text, "Please return via overnight courier to the above address"));
const TSettingKey Setting::DefaultQuickForm =
    Define(Practice("Options", "DefaultQuickForm", Text, "Hearing Aid Outcome Inventory"));
const TSettingKey Setting::DefaultQuickReport =
    Define(Practice("Options", "DefaultQuickReport", Text, "OHS Maintenance Due"));
const TSettingKey Setting::DefaultRTFFont = Define(Practice("Options", "DefaultRTFFont", Text, "Arial"));
const TSettingKey Setting::DefaultRTFFontSize =
    Define(Practice("Options", "DefaultRTFFontSize", Integer, "10"));
const TSettingKey Setting::MultiUserSMSAdvantage =
    Define(Practice("Options", "MultiUserSMSAdvantage", Boolean, "0"));
const TSettingKey Setting::DefaultSite = Define(Practice("Options", "DefaultSite", Text, ""));
const TSettingKey Setting::DefaultPractitioner = Define(Practice("Options", "DefaultPractitioner", Text, ""));
const TSettingKey Setting::DefaultAP = Define(Practice("Options", "DefaultAP", Text, ""));
// Its default is empty, as is CalendarBookmark's; these are the only two Date keys.
const TSettingKey Setting::OHSScheduleDate = Define(Practice("Options", "OHSScheduleDate", Date, ""));
// Money defaults are decimal text. HSC, HSCTopUp and HSCDVATopUp all default to 36.75.
const TSettingKey Setting::HSC = Define(Practice("Options", "HSC", Money, "36.75"));
const TSettingKey Setting::HSCTopUp = Define(Practice("Options", "HSCTopUp", Money, "36.75"));
const TSettingKey Setting::HSCDVATopUp = Define(Practice("Options", "HSCDVATopUp", Money, "36.75"));
const TSettingKey Setting::BTEFee = Define(Practice("Options", "BTEFee", Money, "23.0"));
const TSettingKey Setting::ReplacementFee = Define(Practice("Options", "ReplacementFee", Money, "31.0"));

// Practice settings "Quenvar5.ini", other sections
const TSettingKey Setting::TradingName =
    Define(Practice("Practice", "TradingName", Text, "Your Hearing Professional"));
const TSettingKey Setting::DeliveryAddress =
    Define(Practice("Practice", "DeliveryAddress", Text, "INSERT DELIVERY ADDRESS HERE"));
const TSettingKey Setting::Phone = Define(Practice("Practice", "Phone", Text, "INSERT PHONE NUMBER HERE"));
const TSettingKey Setting::OvaluneNumber = Define(Practice("Practice", "OvaluneNumber", Text, "999"));
// Section User here is in the practice file, while MaintenanceCode's User section is in the
// connection file.
const TSettingKey Setting::SerialNo = Define(Secret(Practice("User", "SerialNo", Text, "")));
const TSettingKey Setting::SmtpHost = Define(Practice("SMTP", "Host", Text, "smtp.example.com"));
const TSettingKey Setting::SmtpPort = Define(Practice("SMTP", "Port", Integer, "25"));
const TSettingKey Setting::SmtpAuthenticationType =
    Define(Practice("SMTP", "AuthenticationType", Integer, "1"));
const TSettingKey Setting::SmtpPipeline = Define(Practice("SMTP", "Pipeline", Boolean, "1"));
const TSettingKey Setting::SmtpSSLRequired = Define(Practice("SMTP", "SSLRequired", Boolean, "0"));
const TSettingKey Setting::SmtpUserID = Define(Practice("SMTP", "UserID", Text, "your_login"));
// Marked Secret, like the connection file's password and key entries.
const TSettingKey Setting::SmtpPassword = Define(Secret(Practice("SMTP", "Password", Text, "")));
const TSettingKey Setting::SmtpUserEmail =
    Define(Practice("SMTP", "UserEmail", Text, "reception@example.com"));
const TSettingKey Setting::OHS_URL =
    Define(Practice("Internet", "OHS_URL", Text, "https://www.servicesaustralia.gov.au/hpos"));
const TSettingKey Setting::HSO_Connection = Define(Practice(
    "Internet", "HSO_Connection", Text, "https://www.health.gov.au/our-work/hearing-services-program"));
const TSettingKey Setting::CustomURL = Define(Practice("Internet", "CustomURL", Text, ""));
const TSettingKey Setting::CustomURLButton = Define(Practice("Internet", "CustomURLButton", Text, ""));
const TSettingKey Setting::WordLists = Define(Practice("Results", "WordLists", Text, "AB"));
const TSettingKey Setting::SpeechDB = Define(Practice("Results", "SpeechDB", Text, "SPL"));
const TSettingKey Setting::IncludeCopy = Define(Practice("Results", "IncludeCopy", Boolean, "0"));
const TSettingKey Setting::ConstrainCharts = Define(Practice("Results", "ConstrainCharts", Boolean, "1"));
// Key Days of section Export, reached in code as ExportDays. EMailTo and SiteCode take the same
// prefix.
const TSettingKey Setting::ExportDays = Define(Practice("Export", "Days", Integer, "5"));
const TSettingKey Setting::ExportEMailTo = Define(Practice("Export", "EMailTo", Text, ""));
const TSettingKey Setting::ExportSiteCode = Define(Practice("Export", "SiteCode", Text, ""));
const TSettingKey Setting::OvaluneEMail = Define(Practice("Export", "OvaluneEMail", Text, ""));
const TSettingKey Setting::TimeScale = Define(Practice("Calendar", "TimeScale", Integer, "15"));
// Time defaults are HH:MM text. 08:30 to 17:00 spans 8 h 30 min.
const TSettingKey Setting::DayBegins = Define(Practice("Calendar", "DayBegins", Time, "08:30"));
const TSettingKey Setting::DayEnds = Define(Practice("Calendar", "DayEnds", Time, "17:00"));
// Typed Text although it holds a mask. 13 is binary 1101, so bits 0, 2 and 3 are set by default.
const TSettingKey Setting::CalendarNote = Define(Practice("Calendar", "CalendarNote", Text, "13"));
const TSettingKey Setting::SharingBetweenResources =
    Define(Practice("Calendar", "SharingBetweenResources", Boolean, "1"));
const TSettingKey Setting::UseIcons = Define(Practice("Calendar", "UseIcons", Boolean, "0"));
// The section and the key share the name AccountsInterface. The empty default leaves the interface
// off.
const TSettingKey Setting::AccountsInterface =
    Define(Practice("AccountsInterface", "AccountsInterface", Text, ""));
const TSettingKey Setting::AutoExport = Define(Practice("AccountsInterface", "AutoExport", Boolean, "0"));
const TSettingKey Setting::MYOBDataSource = Define(Practice("AccountsInterface", "MYOBDataSource", Text, ""));
const TSettingKey Setting::QBConnectionString =
    Define(Practice("AccountsInterface", "QBConnectionString", Text, ""));
// Kept as Text rather than Decimal, so a dotted version string is stored exactly as written.
const TSettingKey Setting::QBXMLVersion = Define(Practice("AccountsInterface", "QBXMLVersion", Text, "6.1"));
const TSettingKey Setting::LaunchProgram = Define(Practice("AccountsInterface", "LaunchProgram", Text, ""));
const TSettingKey Setting::ObjectIDParam =
    Define(Practice("AccountsInterface", "ObjectIDParam", Boolean, "0"));
const TSettingKey Setting::WorkAreaParam =
    Define(Practice("AccountsInterface", "WorkAreaParam", Boolean, "0"));

// Practice settings, section Industrial (occupational hearing criteria, dB; -1 means not checked)
const TSettingKey Setting::Norm500 = Define(Practice("Industrial", "Norm500", Integer, "-1"));
// Norm4000 is the only Norm key checked by default (20 dB). Every other Norm defaults to -1.
const TSettingKey Setting::Norm1000 = Define(Practice("Industrial", "Norm1000", Integer, "-1"));
const TSettingKey Setting::Norm1500 = Define(Practice("Industrial", "Norm1500", Integer, "-1"));
const TSettingKey Setting::Norm2000 = Define(Practice("Industrial", "Norm2000", Integer, "-1"));
const TSettingKey Setting::Norm3000 = Define(Practice("Industrial", "Norm3000", Integer, "-1"));
const TSettingKey Setting::Norm4000 = Define(Practice("Industrial", "Norm4000", Integer, "20"));
const TSettingKey Setting::Norm6000 = Define(Practice("Industrial", "Norm6000", Integer, "-1"));
const TSettingKey Setting::Norm8000 = Define(Practice("Industrial", "Norm8000", Integer, "-1"));
// The two age adjustments default to 15 and 25. They are the only keys in this section with no -1
// default.
const TSettingKey Setting::AgeAdjustment30 = Define(Practice("Industrial", "AgeAdjustment30", Integer, "15"));
const TSettingKey Setting::AgeAdjustment45 = Define(Practice("Industrial", "AgeAdjustment45", Integer, "25"));
const TSettingKey Setting::Change500 = Define(Practice("Industrial", "Change500", Integer, "-1"));
const TSettingKey Setting::Change1000 = Define(Practice("Industrial", "Change1000", Integer, "-1"));
const TSettingKey Setting::Change1500 = Define(Practice("Industrial", "Change1500", Integer, "-1"));
const TSettingKey Setting::Change2000 = Define(Practice("Industrial", "Change2000", Integer, "-1"));
// Change3000 and Change4000 are the only Change keys checked by default, each at 10 dB.
const TSettingKey Setting::Change3000 = Define(Practice("Industrial", "Change3000", Integer, "10"));
const TSettingKey Setting::Change4000 = Define(Practice("Industrial", "Change4000", Integer, "10"));
const TSettingKey Setting::Change6000 = Define(Practice("Industrial", "Change6000", Integer, "-1"));
const TSettingKey Setting::Change8000 = Define(Practice("Industrial", "Change8000", Integer, "-1"));

// Practice settings, section ABR (latency norms in ms; a key ending in "s" is the standard deviation)
const TSettingKey Setting::Abr_mI_III = Define(Practice("ABR", "mI_III", Decimal, "2.15"));
const TSettingKey Setting::Abr_mI_IIIs = Define(Practice("ABR", "mI_IIIs", Decimal, "0.12"));
const TSettingKey Setting::Abr_mIII_V = Define(Practice("ABR", "mIII_V", Decimal, "1.95"));
const TSettingKey Setting::Abr_mIII_Vs = Define(Practice("ABR", "mIII_Vs", Decimal, "0.12"));
// The m and f sets match except I_V (4.1 against 3.93), its deviation (0.16 against 0.17) and V
// (5.65 against 5.51).
const TSettingKey Setting::Abr_mI_V = Define(Practice("ABR", "mI_V", Decimal, "4.1"));
const TSettingKey Setting::Abr_mI_Vs = Define(Practice("ABR", "mI_Vs", Decimal, "0.16"));
const TSettingKey Setting::Abr_mV = Define(Practice("ABR", "mV", Decimal, "5.65"));
const TSettingKey Setting::Abr_mVs = Define(Practice("ABR", "mVs", Decimal, "0.18"));
const TSettingKey Setting::Abr_fI_III = Define(Practice("ABR", "fI_III", Decimal, "2.15"));
const TSettingKey Setting::Abr_fI_IIIs = Define(Practice("ABR", "fI_IIIs", Decimal, "0.12"));
const TSettingKey Setting::Abr_fIII_V = Define(Practice("ABR", "fIII_V", Decimal, "1.95"));
const TSettingKey Setting::Abr_fIII_Vs = Define(Practice("ABR", "fIII_Vs", Decimal, "0.12"));
const TSettingKey Setting::Abr_fI_V = Define(Practice("ABR", "fI_V", Decimal, "3.93"));
const TSettingKey Setting::Abr_fI_Vs = Define(Practice("ABR", "fI_Vs", Decimal, "0.17"));
const TSettingKey Setting::Abr_fV = Define(Practice("ABR", "fV", Decimal, "5.51"));
const TSettingKey Setting::Abr_fVs = Define(Practice("ABR", "fVs", Decimal, "0.18"));
const TSettingKey Setting::Abr_I_Vitd = Define(Practice("ABR", "I_Vitd", Decimal, "0.1"));
const TSettingKey Setting::Abr_I_Vitds = Define(Practice("ABR", "I_Vitds", Decimal, "0.12"));
const TSettingKey Setting::Abr_Vitd = Define(Practice("ABR", "Vitd", Decimal, "0.12"));
const TSettingKey Setting::Abr_Vitds = Define(Practice("ABR", "Vitds", Decimal, "0.08"));
// From here on the section's keys are Text holding default sentences. Names in the file use
// hyphens, as in ITDI-V99, and the code names use underscores because a hyphen cannot appear in a
// C++ identifier.
const TSettingKey Setting::Abr_ITDI_V99 = Define(Practice(
    "ABR", "ITDI-V99", Text,
    "Abnormal study: Interaural difference for I-V interpeak interval was outside the 99th percentile."));
const TSettingKey Setting::Abr_ITDI_V95 =
    Define(Practice("ABR", "ITDI-V95", Text,
                    "Questionable study: Interaural difference for I-V interpeak interval was between the "
                    "95th and 99th percentiles."));
// Suffixes LR, L and R pick the sentence for both sides, the left only or the right only, as the
// texts themselves state.
const TSettingKey Setting::Abr_IPII_V99LR = Define(Practice(
    "ABR", "IPII-V99LR", Text, "Abnormal study: I-V interpeak intervals were outside the 99th percentile."));
const TSettingKey Setting::Abr_IPII_V99L =
    Define(Practice("ABR", "IPII-V99L", Text,
                    "Abnormal study: Left I-V interpeak interval was outside the 99th percentile."));
const TSettingKey Setting::Abr_IPII_V99R =
    Define(Practice("ABR", "IPII-V99R", Text,
                    "Abnormal study: Right I-V interpeak interval was outside the 99th percentile."));
const TSettingKey Setting::Abr_IPII_V95LR = Define(
    Practice("ABR", "IPII-V95LR", Text,
             "Questionable study: I-V interpeak intervals were between the 95th and 99th percentiles."));
const TSettingKey Setting::Abr_IPII_V95L = Define(
    Practice("ABR", "IPII-V95L", Text,
             "Questionable study: Left I-V interpeak interval was between the 95th and 99th percentiles."));
const TSettingKey Setting::Abr_IPII_V95R = Define(
    Practice("ABR", "IPII-V95R", Text,
             "Questionable study: Right I-V interpeak interval was between the 95th and 99th percentiles."));
const TSettingKey Setting::Abr_NormalIPII_VLR = Define(Practice(
    "ABR", "NormalIPII-VLR", Text, "Normal study: I-V interpeak intervals were below the 95th percentile."));
const TSettingKey Setting::Abr_ITDV99 =
    Define(Practice("ABR", "ITDV99", Text,
                    "Abnormal study: Interaural difference for wave V latency was outside the 99th "
                    "percentile. Response morphology was degraded."));
const TSettingKey Setting::Abr_ITDV95 =
    Define(Practice("ABR", "ITDV95", Text,
                    "Questionable study: Interaural difference for wave V latency was between the 95th and "
                    "99th percentiles. Response morphology was degraded."));
const TSettingKey Setting::Abr_V99LR = Define(Practice(
    "ABR", "V99LR", Text,
    "Abnormal study: Wave V latencies were outside the 99th percentile. Response morphology was degraded."));
const TSettingKey Setting::Abr_V99L = Define(Practice("ABR", "V99L", Text,
                                                      "Abnormal study: Left wave V latency was outside the "
                                                      "99th percentile. Response morphology was degraded."));
const TSettingKey Setting::Abr_V99R = Define(Practice("ABR", "V99R", Text,
                                                      "Abnormal study: Right wave V latency was outside the "
                                                      "99th percentile. Response morphology was degraded."));
const TSettingKey Setting::Abr_V95LR =
    Define(Practice("ABR", "V95LR", Text,
                    "Questionable study: Wave V latencies were between the 95th and 99th percentiles. "
                    "Response morphology was degraded."));
const TSettingKey Setting::Abr_V95L =
    Define(Practice("ABR", "V95L", Text,
                    "Questionable study: Left wave V latency was between the 95th and 99th percentiles. "
                    "Response morphology was degraded."));
const TSettingKey Setting::Abr_V95R =
    Define(Practice("ABR", "V95R", Text,
                    "Questionable study: Right wave V latency was between the 95th and 99th percentiles. "
                    "Response morphology was degraded."));
const TSettingKey Setting::Abr_NormalWaveVLR = Define(Practice(
    "ABR", "NormalWaveVLR", Text,
    "Normal study: Wave V latencies were below the 95th percentile. Response morphology was degraded."));
// First of eight NoWaveV keys, ending with NoWaveVLRLowSLLR. The LowSL suffix names the side with
// a low click sensation level.
const TSettingKey Setting::Abr_NoWaveVL =
    Define(Practice("ABR", "NoWaveVL", Text, "Abnormal study: No wave V in the left ear."));
const TSettingKey Setting::Abr_NoWaveVLLowSLL =
    Define(Practice("ABR", "NoWaveVLLowSLL", Text,
                    "Questionable study: No wave V in the left ear; low click sensation level."));
const TSettingKey Setting::Abr_NoWaveVR =
    Define(Practice("ABR", "NoWaveVR", Text, "Abnormal study: No wave V in the right ear."));
const TSettingKey Setting::Abr_NoWaveVRLowSLR =
    Define(Practice("ABR", "NoWaveVRLowSLR", Text,
                    "Questionable study: No wave V in the right ear; low click sensation level."));
const TSettingKey Setting::Abr_NoWaveVLR =
    Define(Practice("ABR", "NoWaveVLR", Text, "Abnormal study: No wave V in the either ear."));
const TSettingKey Setting::Abr_NoWaveVLRLowSLR =
    Define(Practice("ABR", "NoWaveVLRLowSLR", Text,
                    "Abnormal study left and questionable right: No wave V in the either ear; low click "
                    "sensation level in the right ear."));
const TSettingKey Setting::Abr_NoWaveVLRLowSLL =
    Define(Practice("ABR", "NoWaveVLRLowSLL", Text,
                    "Abnormal study right and questionable left: No wave V in the either ear; low click "
                    "sensation level in the left ear."));
const TSettingKey Setting::Abr_NoWaveVLRLowSLLR = Define(
    Practice("ABR", "NoWaveVLRLowSLLR", Text,
             "Questionable study: No wave V in the either ear; low click sensation levels bilaterally."));

// Practice settings, section ECoG
const TSettingKey Setting::ECoG_SPAPNorm = Define(Practice("ECoG", "SPAPNorm", Decimal, "0.3"));
// Same 0.3 default as SPAPNorm above.
const TSettingKey Setting::ECoG_ECoGNrm = Define(Practice("ECoG", "ECoGNrm", Decimal, "0.3"));
const TSettingKey Setting::ECoG_BothNormal =
    Define(Practice("ECoG", "BothNormal", Text, "SP/AP ratios were normal bilaterally."));
// Named for the ear that is normal: LeftNormal's text has the right ear elevated, and
// RightNormal's has the left.
const TSettingKey Setting::ECoG_LeftNormal =
    Define(Practice("ECoG", "LeftNormal", Text,
                    "The SP/AP ratio was normal in the left ear but elevated in the right, consistent with "
                    "endolymphatic hydrops."));
const TSettingKey Setting::ECoG_RightNormal =
    Define(Practice("ECoG", "RightNormal", Text,
                    "The SP/AP ratio was normal in the right ear but elevated in the left, consistent with "
                    "endolymphatic hydrops."));
const TSettingKey Setting::ECoG_NeitherNormal =
    Define(Practice("ECoG", "NeitherNormal", Text,
                    "SP/AP ratios were elevated bilaterally, consistent with endolymphatic hydrops."));

// User profile (login name + ".cfg")
const TSettingKey Setting::MRUClientList = Define(Profile("Options", "MRUClientList", Boolean, "0"));
// Profile keys sit in the per-user file, so two users on one machine can differ here.
const TSettingKey Setting::DBNameInTitleBar = Define(Profile("Options", "DBNameInTitleBar", Boolean, "0"));
const TSettingKey Setting::ShowLinesInCards = Define(Profile("Options", "ShowLinesInCards", Boolean, "0"));
const TSettingKey Setting::MainLocation = Define(Profile("Main", "Location", Text, "All Locations"));
const TSettingKey Setting::MainUserName = Define(Profile("Main", "UserName", Text, "SYSDBA"));
const TSettingKey Setting::LookAndFeelKind = Define(Profile("LookAndFeel", "Kind", Integer, "3"));
const TSettingKey Setting::LookAndFeelNativeStyle =
    Define(Profile("LookAndFeel", "NativeStyle", Boolean, "0"));
const TSettingKey Setting::LookAndFeelUseSkins = Define(Profile("LookAndFeel", "UseSkins", Boolean, "0"));
const TSettingKey Setting::LookAndFeelSkinName = Define(Profile("LookAndFeel", "SkinName", Text, ""));
// Key Path recurs in sections Query, Import, Export, ViewXLS and ViewXML, so each code name
// carries its section to stay distinct.
const TSettingKey Setting::QueryPath = Define(Profile("Query", "Path", Text, ""));
const TSettingKey Setting::ImportPath = Define(Profile("Import", "Path", Text, ""));
// Based on the settings folder, like EClaimDir in the connection file.
const TSettingKey Setting::ExportPath =
    Define(Under(TDefaultBase::SettingsFolder, Profile("Export", "Path", Text, "Export")));
const TSettingKey Setting::ExportEMailList = Define(Family(Profile("eMailList", "eMail", Text, "")));
// Based on the program folder, like TableSQLDir and ReportDir.
const TSettingKey Setting::SynchroniseApplication =
    Define(Under(TDefaultBase::ProgramFolder, Profile("Synchronise", "Application", Text, "")));
const TSettingKey Setting::ViewXLSPath = Define(Profile("ViewXLS", "Path", Text, ""));
const TSettingKey Setting::ViewXMLPath = Define(Profile("ViewXML", "Path", Text, ""));
const TSettingKey Setting::PreviewSMSMessages =
    Define(Profile("Reminders", "PreviewSMSMessages", Boolean, "1"));
const TSettingKey Setting::CalendarBookmark = Define(Profile("Calendar", "Bookmark", Date, ""));
// A count of days with default 1 and no Ranged bounds, unlike RecentClientCount.
const TSettingKey Setting::ScheduleSelectedDayCount =
    Define(Profile("Schedule", "SelectedDayCount", Integer, "1"));
const TSettingKey Setting::ScheduleView = Define(Profile("Schedule", "View", Integer, "0"));
