#pragma once

#include "core/settings/TSettingKey.h"

// Every key of the settings files, with its type and default. Defaults that are paths start from the
// folder named beside them in SettingKeys.cpp. A key's name in code is its name in the file, prefixed
// with its section where two sections share a name.
namespace Setting {

// Connection file "Firebird.ini"
extern const TSettingKey UseAdminMode;
extern const TSettingKey ServerName;
extern const TSettingKey NetworkProtocol;
extern const TSettingKey Database;
extern const TSettingKey ServerDir;
extern const TSettingKey SecurityDB;
extern const TSettingKey BackupDir;
extern const TSettingKey DateBackup;
extern const TSettingKey BackupOnExit;
extern const TSettingKey TableSQLDir;
extern const TSettingKey EClaimDir;
extern const TSettingKey ReportDir;
extern const TSettingKey ScannedDocsDir;
extern const TSettingKey HelpIndex;
extern const TSettingKey IdleTime; // milliseconds; the options screen shows seconds, 0 or 60 to 3600
extern const TSettingKey LocalPassword;
extern const TSettingKey ExportButton;
extern const TSettingKey ScrambleKey; // key of the reversible scramble of older stored passwords
extern const TSettingKey SecretKey;   // per-installation key of the encrypted secrets file, made on first use
extern const TSettingKey MaintenanceCode; // salted one-way hash of the maintenance code; empty: none
extern const TSettingKey InitialSerialNo; // hash of the supervisor password set up with the installation,
                                          // used until the practice sets its own

// Practice settings "Quenvar5.ini", section Options
extern const TSettingKey ServiceProviderID;
extern const TSettingKey MinorCSPID;
extern const TSettingKey DefaultWarranty;
extern const TSettingKey DefaultOHSWarranty;
extern const TSettingKey DefaultFittingDate;
extern const TSettingKey DefaultFittingDateWeeks;
extern const TSettingKey EClaimSummary;
extern const TSettingKey PrintInvoice;
extern const TSettingKey OHS3FAHLCriterion;
extern const TSettingKey OHSHFACriterion;
extern const TSettingKey HideOHS;
extern const TSettingKey MandatoryLocation;
extern const TSettingKey UpdatePractitioner;
extern const TSettingKey UsePMI;
extern const TSettingKey UseCVP;
extern const TSettingKey PlainText;
extern const TSettingKey FullClinicalReport;
extern const TSettingKey ShowRecallsDue;
extern const TSettingKey MRUClients;
extern const TSettingKey RecentClientCount;
extern const TSettingKey MaxWorkAreas;
extern const TSettingKey Reminders;
extern const TSettingKey PurgeProcessLog;
extern const TSettingKey JPGQuality; // 5 to 100
extern const TSettingKey CalendarFiltering;
extern const TSettingKey WhyCancelled;
extern const TSettingKey DefaultLabel; // colour number $00BBGGRR
extern const TSettingKey LabelsAcross;
extern const TSettingKey LabelsDown;
extern const TSettingKey LabelsTopMargin;
extern const TSettingKey UseLetterhead;
extern const TSettingKey LetterheadHeight;
extern const TSettingKey PayTo;
extern const TSettingKey ReturnVia;
extern const TSettingKey DefaultQuickForm;
extern const TSettingKey DefaultQuickReport;
extern const TSettingKey DefaultRTFFont;
extern const TSettingKey DefaultRTFFontSize;
extern const TSettingKey MultiUserSMSAdvantage;
extern const TSettingKey DefaultSite;
extern const TSettingKey DefaultPractitioner;
extern const TSettingKey DefaultAP;
extern const TSettingKey OHSScheduleDate; // absent: the schedule date of today
extern const TSettingKey HSC;
extern const TSettingKey HSCTopUp;
extern const TSettingKey HSCDVATopUp;
extern const TSettingKey BTEFee;
extern const TSettingKey ReplacementFee;

// Practice settings "Quenvar5.ini", other sections
extern const TSettingKey TradingName;
extern const TSettingKey DeliveryAddress;
extern const TSettingKey Phone;
extern const TSettingKey OvaluneNumber;
extern const TSettingKey SerialNo; // salted one-way hash of the supervisor password
extern const TSettingKey SmtpHost;
extern const TSettingKey SmtpPort;
extern const TSettingKey SmtpAuthenticationType;
extern const TSettingKey SmtpPipeline;
extern const TSettingKey SmtpSSLRequired;
extern const TSettingKey SmtpUserID;
extern const TSettingKey
    SmtpPassword; // older installations only: the scrambled password, read once and then removed
extern const TSettingKey SmtpUserEmail;
extern const TSettingKey OHS_URL;
extern const TSettingKey HSO_Connection;
extern const TSettingKey CustomURL;
extern const TSettingKey CustomURLButton;
extern const TSettingKey WordLists;
extern const TSettingKey SpeechDB;
extern const TSettingKey IncludeCopy;
extern const TSettingKey ConstrainCharts;
extern const TSettingKey ExportDays;
extern const TSettingKey ExportEMailTo;
extern const TSettingKey ExportSiteCode;
extern const TSettingKey OvaluneEMail;
extern const TSettingKey TimeScale;
extern const TSettingKey DayBegins;
extern const TSettingKey DayEnds;
extern const TSettingKey CalendarNote; // bit mask of the note items, kept as text
extern const TSettingKey SharingBetweenResources;
extern const TSettingKey UseIcons;
extern const TSettingKey AccountsInterface; // "MYOB", "QUICKBOOKS", "LAUNCH" or empty (off)
extern const TSettingKey AutoExport;
extern const TSettingKey MYOBDataSource;
extern const TSettingKey QBConnectionString;
extern const TSettingKey QBXMLVersion;
extern const TSettingKey LaunchProgram;
extern const TSettingKey ObjectIDParam;
extern const TSettingKey WorkAreaParam;

// Practice settings, section Industrial (occupational hearing criteria, dB; -1 means not checked)
extern const TSettingKey Norm500;
extern const TSettingKey Norm1000;
extern const TSettingKey Norm1500;
extern const TSettingKey Norm2000;
extern const TSettingKey Norm3000;
extern const TSettingKey Norm4000;
extern const TSettingKey Norm6000;
extern const TSettingKey Norm8000;
extern const TSettingKey AgeAdjustment30;
extern const TSettingKey AgeAdjustment45;
extern const TSettingKey Change500;
extern const TSettingKey Change1000;
extern const TSettingKey Change1500;
extern const TSettingKey Change2000;
extern const TSettingKey Change3000;
extern const TSettingKey Change4000;
extern const TSettingKey Change6000;
extern const TSettingKey Change8000;

// Practice settings, section ABR (latency norms in ms; a key ending in "s" is the standard deviation)
extern const TSettingKey Abr_mI_III;
extern const TSettingKey Abr_mI_IIIs;
extern const TSettingKey Abr_mIII_V;
extern const TSettingKey Abr_mIII_Vs;
extern const TSettingKey Abr_mI_V;
extern const TSettingKey Abr_mI_Vs;
extern const TSettingKey Abr_mV;
extern const TSettingKey Abr_mVs;
extern const TSettingKey Abr_fI_III;
extern const TSettingKey Abr_fI_IIIs;
extern const TSettingKey Abr_fIII_V;
extern const TSettingKey Abr_fIII_Vs;
extern const TSettingKey Abr_fI_V;
extern const TSettingKey Abr_fI_Vs;
extern const TSettingKey Abr_fV;
extern const TSettingKey Abr_fVs;
extern const TSettingKey Abr_I_Vitd;
extern const TSettingKey Abr_I_Vitds;
extern const TSettingKey Abr_Vitd;
extern const TSettingKey Abr_Vitds;
extern const TSettingKey Abr_ITDI_V99;
extern const TSettingKey Abr_ITDI_V95;
extern const TSettingKey Abr_IPII_V99LR;
extern const TSettingKey Abr_IPII_V99L;
extern const TSettingKey Abr_IPII_V99R;
extern const TSettingKey Abr_IPII_V95LR;
extern const TSettingKey Abr_IPII_V95L;
extern const TSettingKey Abr_IPII_V95R;
extern const TSettingKey Abr_NormalIPII_VLR;
extern const TSettingKey Abr_ITDV99;
extern const TSettingKey Abr_ITDV95;
extern const TSettingKey Abr_V99LR;
extern const TSettingKey Abr_V99L;
extern const TSettingKey Abr_V99R;
extern const TSettingKey Abr_V95LR;
extern const TSettingKey Abr_V95L;
extern const TSettingKey Abr_V95R;
extern const TSettingKey Abr_NormalWaveVLR;
extern const TSettingKey Abr_NoWaveVL;
extern const TSettingKey Abr_NoWaveVLLowSLL;
extern const TSettingKey Abr_NoWaveVR;
extern const TSettingKey Abr_NoWaveVRLowSLR;
extern const TSettingKey Abr_NoWaveVLR;
extern const TSettingKey Abr_NoWaveVLRLowSLR;
extern const TSettingKey Abr_NoWaveVLRLowSLL;
extern const TSettingKey Abr_NoWaveVLRLowSLLR;

// Practice settings, section ECoG
extern const TSettingKey ECoG_SPAPNorm;
extern const TSettingKey ECoG_ECoGNrm;
extern const TSettingKey ECoG_BothNormal;
extern const TSettingKey ECoG_LeftNormal;
extern const TSettingKey ECoG_RightNormal;
extern const TSettingKey ECoG_NeitherNormal;

// User profile (login name + ".cfg")
extern const TSettingKey MRUClientList;
extern const TSettingKey DBNameInTitleBar;
extern const TSettingKey ShowLinesInCards;
extern const TSettingKey MainLocation;
extern const TSettingKey MainUserName;
extern const TSettingKey LookAndFeelKind;
extern const TSettingKey LookAndFeelNativeStyle;
extern const TSettingKey LookAndFeelUseSkins;
extern const TSettingKey LookAndFeelSkinName;
extern const TSettingKey QueryPath;
extern const TSettingKey ImportPath;
extern const TSettingKey ExportPath;      // absent: the settings folder's "Export"
extern const TSettingKey ExportEMailList; // eMail0, eMail1, ...: export recipients remembered
extern const TSettingKey SynchroniseApplication;
extern const TSettingKey ViewXLSPath;
extern const TSettingKey ViewXMLPath;
extern const TSettingKey PreviewSMSMessages;
extern const TSettingKey CalendarBookmark;         // absent: today
extern const TSettingKey ScheduleSelectedDayCount; // removed at start so that the calendar opens on one day
extern const TSettingKey ScheduleView; // removed at start so that the calendar opens in the day view

} // namespace Setting
