/*
 * Holds the table of numbered command groups and everything derived from it: a reverse index from
 * command to groups, and a routing table from command to TOperation. Each is built once, on first
 * use, in a function-local static. A work area's class name and traits are mapped to a bitset of
 * group numbers, and a command is visible when any of its groups except 0 is in that set.
 * OperationOf checks the routing table first and only then falls back to the main window's or the
 * work area's own handling, so the order of its tests matters.
 */
#include "core/shell/CommandGroups.h"

#include <QHash>
#include <tuple>

// Each number sets its own bit, and a repeated number does no harm. std::bitset::set throws
// std::out_of_range for any number from 56 up.
TGroupSet MakeGroupSet(std::initializer_list<int> groups)
{
    TGroupSet set;
    for (int group : groups)
        set.set(size_t(group));
    return set;
}

namespace {

// Splits on single spaces and skips empty pieces, so doubled spaces add no empty command and an
// empty string gives an empty list (as for dxgWeb).
QStringList Words(const char* text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The word processor's commands, one per editing action of the letter editors.
const char* WordCommands =
    "dxbCut dxbCopy dxbPaste dxbAlignLeft dxbAlignCenter dxbAlignRight dxbAlignJustify dxbBold dxbItalic "
    "dxbUnderline dxbSuperscript dxbBullets dxbNumbering dxbIndent dxbOutdent dxbSelectAll dxbUndo dxbRedo "
    "dxbFontName dxbFontSize dxbFontColour dxbHighlightColour dxbPageMenu dxbTableMenu dxbDefaultFont "
    "dxbDefaultPageLayout dxbLayouts";

// Group 16 lists these commands, and MakeRouting sends every one of them to TOperation::Calendar.
// Adding a command here therefore both shows it with the calendar and routes it.
const char* CalendarCommands =
    "dxbToday dxbWorkWeek dxb2Weeks dxb3Weeks dxb4Weeks dxb2Months dxb3Months dxb6Months dxbRefresh "
    "dxbFindAppointment dxbPrintSchedule dxbPrintOptions dxbTimeView dxbGroupByResource dxbCalendarOptions "
    "dxbFindAppt dxbCancellations dxbSubject dxbCalendarHints dxbAppointmentLetter dxbGradientColours "
    "dxbAllowOverlap dxbWorkHours dxbUseSingleResource dxbBookMark dxbGoToBookmark dxbShowAllDayinSheet "
    "dxbShowEventTime dxbOutlookExport dxbOutlookImport dxbReminders dxbRecalculateRanges "
    "dxbViewArchivedEvents dxbFindResource";

QList<TCommandGroup> MakeGroups()
{
    // Each row is a group number, the group's name and its commands as one space-separated string.
    // A command may appear in several groups; for example, dxbExpandCategories is in groups 4, 8,
    // 9, 10, 11 and 24.
    const QList<std::tuple<int, const char*, const char*>> rows{
        {0, "dxgHide", "dxbImportData dxbSendClientToAccounts dxbImportFromAccounts"},
        {1, "dxgNavigator", "dxBarDBNavFirst dxBarDBNavPrev dxBarDBNavNext dxBarDBNavLast dxBarDBNavRefresh"},
        {2, "dxgNavEdit",
         "dxBarDBNavInsert dxBarDBNavDelete dxBarDBNavEdit dxBarDBNavPost dxBarDBNavCancel dxBarDBNavRefresh"},
        {3, "dxgSearch", "dxbRunSearch dxbGoToClient dxbNewSearch dxbPrintSearch"},
        {4, "dxgClients",
         "dxbLookupClient dxbExternalID dxbOHSClient dxBarOHSComplex dxbPrivateClient dxbExpandCategories "
         "dxbCompanyClient dxbInsuranceClient dxbDuplicate dxbClaims"},
        {5, "dxgNotes", "dxbPrintLetter dxbInsertAddress dxbPrintCurrentNote dxbPrintNotes"},
        {6, "dxgTests",
         "dxbCopyL2R dxbClear dxBarDBNavDelete dxBarDBNavEdit dxBarDBNavPost dxBarDBNavCancel dxBarDBNavRefresh "
         "dxbReport dxbPTA dxbSpeech dxbImpedance dxbABR dxbECoG dxbPreview dxbDuplicateReport dxbShortReport "
         "dxbFullReport dxbFileCopy dxbClientCopy"},
        {7, "dxgEvoked", "dxbAnalyse dxPrintAnalysis"},
        {8, "dxgOrders",
         "dxbExpandCategories dxbCopyL2R dxbLinkToClaim dxbUnlinkFromclaim dxbFinalise dxbRetrieveClaim "
         "dxbGoToClaim dxbPrintOrder dxbCreateFittings dxbClaims"},
        {9, "dxgFittings", "dxbSerialNo dxbFindOwner dxbExpandCategories dxbCopyL2R"},
        {10, "dxgClaims",
         "dxbPrintClaimItems dxbPrintClaim dxbPrintHSCLetter dxbPrintReceipt dxbSendToPending "
         "dxbExpandCategories dxbDuplicateClaim dxbHideClaimDates"},
        {11, "dxgRecalls", "dxbPrintRecallLetter dxbExpandCategories"},
        {13, "dxgWord", WordCommands},
        {14, "dxgAddict", "dxbSpelling dxbThesaurus dxSpellSetup"},
        {15, "dxgOptions", "dxbSaveOptions dxbExpand"},
        {16, "dxgCalendar", CalendarCommands},
        {17, "dxgReconcile",
         "dxbReconcile dxbPrintReconcileList dxbAcceptedCaption dxbRejectedCaption dxbMissingCaption dxbReUnzip"},
        {18, "dxgExplorer", "dxbNewReport dxbPreviewReport dxbModifyReport"},
        {19, "dxgBrowseTable", "dxbDuplicate dxbPrint dxbExpandGroups dxbAutoWidth dxbLoad dxbBestFit"},
        {20, "dxgQuery",
         "dxbExpandGroups dxbExecuteSQL dxbPrint dxbLoadSQL dxbSaveSQL dxbExportQuery dxbNewQuery dxbAutoWidth "
         "dxbCustomMailMerge dxbMergeLabels dxbEMail dxbMail dxbMailAll dxbLoad dxbBestFit dxbFilter "
         "dxbQuickEMail"},
        {21, "dxgUsers", "dxbAddUser dxbModifyUser dxbDeleteUser dxbSaveUser dxbCancelUser"},
        {22, "dxgTables", "dxbTables"},
        {23, "dxgTemplates", "dxbLoadTemplate dxbSaveTemplate"},
        {24, "dxgRepairs", "dxbRepairOrder dxbExpandCategories"},
        {25, "dxgExport", "dxbExport"},
        {26, "dxgPending", "dxbPrint dxbUnPending dxbFilter dxbExpandGroups"},
        {27, "dxgBatch", "dxbPrintBatch"},
        {28, "dxgClientTable",
         "dxbPrint dxbFilter dxbExpandGroups dxbOHSClient dxbPrivateClient dxbInsuranceClient dxbCompanyClient "
         "dxbCustomMailMerge dxbMergeLabels dxbEMail dxbMail dxbMailAll dxbLoad dxbQuickEMail"},
        {29, "dxgImport", "dxbImport"},
        {30, "dxgPeriod", "dxbRefreshQuery cxStart cxEnd"},
        {31, "dxgQuick", "dxbAutoWidth dxbExpandGroups dxbFilter dxbExportQuery dxbPrint dxbLoad dxbParams"},
        {32, "dxgAuto", "dxbPrintAuto dxbProcessClaims dxbAutoMaintOptions dxbSelAuthorisedPerson"},
        {33, "dxgWeb", ""},
        {34, "dxgMerge", "dxbMerge cxMergeIn"},
        {35, "dxgUnZip", "dxbRecreateFolders"},
        {36, "dxgIndustrial", "dxbAutoWidth dxbExpandGroups dxbFilter dxbPrintReport"},
        {37, "dxgEditor", "dxbWPNew dxbWPOpen dxbWPSave"},
        {39, "dxgLabel", "dxbPrintLabel"},
        {40, "dxgDocuments", "dxbScanDocument dxbViewDocument"},
        {41, "dxgReports",
         "dxbNewAddress dxbReport dxbPTA dxbSpeech dxbImpedance dxbABR dxbECoG dxbPreview dxbDuplicateReport "
         "dxbShortReport dxbFullReport dxbFileCopy dxbClientCopy dxbNoahImport"},
        {42, "dxgSynch", "dxbSynchronise"},
        {43, "dxgOvalune", "dxbOvalune dxbOvaluneExtract"},
        {44, "dxgAccounts", "dxbSendToAccounts"},
        {45, "dxgDefaults", "dxbSaveTemplate"},
        {46, "dxgPrepareBatch", "dxbPrepareBatch"},
        {48, "dxgSpreadsheet", "dxbWPOpen dxbWPSave"},
        {52, "dxgChart", "dxbPrint dxbParams"},
    };
    QList<TCommandGroup> groups;
    // Groups keep the order of the table, which sets the order used by AllCommands, GroupsOf and
    // VisibleCommands.
    for (const auto& [number, name, commands] : rows)
        groups.append({number, QString::fromLatin1(name), Words(commands)});
    return groups;
}

// Inverts the group table into a map from each command to the numbers of the groups that list it,
// in table order. For example, dxbCopyL2R maps to 6, 8, 9.
QHash<QString, QList<int>> MakeMembership()
{
    QHash<QString, QList<int>> membership;
    for (const TCommandGroup& group : TCommandGroups::All())
        for (const QString& command : group.Commands)
            membership[command].append(group.Number);
    return membership;
}

QHash<QString, TOperation> MakeRouting()
{
    using Op = TOperation;
    // Explicit routes. Several commands can share one operation, and the work area then tells them
    // apart by the command name passed with it.
    const QList<std::pair<const char*, Op>> rows{
        {"dxbRunSearch", Op::Search}, {"dxbNewSearch", Op::NewSearch}, {"dxbGoToClient", Op::GoToClient},
        {"dxbPrintSearch", Op::PrintSearch}, {"dxbDuplicate", Op::Duplicate},
        {"dxbExpandCategories", Op::ExpandCategories}, {"dxbExpandGroups", Op::ExpandGroups},
        {"dxbPrint", Op::Print}, {"dxbAutoWidth", Op::AutoWidth}, {"dxbBestFit", Op::BestFit},
        {"dxbFilter", Op::Filter}, {"dxbLoad", Op::LoadAll}, {"dxbTables", Op::SelectTable},
        {"dxbImportData", Op::ImportData}, {"dxbExportQuery", Op::ExportGrid},
        {"dxbSaveOptions", Op::SaveOptions}, {"dxbExpand", Op::ExpandAll},
        {"dxbSaveTemplate", Op::SaveTemplate}, {"dxbLoadTemplate", Op::LoadTemplate},
        {"dxbGoToClaim", Op::OrderClaimLink}, {"dxbLinkToClaim", Op::OrderClaimLink},
        {"dxbRetrieveClaim", Op::OrderClaimLink}, {"dxbUnlinkFromclaim", Op::OrderClaimLink},
        {"dxbFinalise", Op::OrderClaimLink}, {"dxbCreateFittings", Op::OrderClaimLink},
        {"dxbFindOwner", Op::FindOwner},
        {"dxbDuplicateClaim", Op::ClaimOperation}, {"dxbSendToPending", Op::ClaimOperation},
        {"dxbPrintHSCLetter", Op::ClaimOperation}, {"dxbPrintReceipt", Op::ClaimOperation},
        {"dxbPrintClaim", Op::ClaimOperation}, {"dxbUnPending", Op::UnPending},
        {"dxbPrintBatch", Op::PrintBatch}, {"dxbReconcile", Op::Reconcile},
        {"dxbPrintReconcileList", Op::Reconcile}, {"dxbReUnzip", Op::Reconcile},
        {"dxbPrintAuto", Op::AutoMaintenance}, {"dxbProcessClaims", Op::AutoMaintenance},
        {"dxbCopyL2R", Op::TestOperation}, {"dxbClear", Op::TestOperation}, {"dxbAnalyse", Op::TestOperation},
        {"dxPrintAnalysis", Op::TestOperation}, {"dxbPreview", Op::TestOperation},
        {"dxbFileCopy", Op::TestOperation}, {"dxbClientCopy", Op::TestOperation},
        {"dxbDuplicateReport", Op::TestOperation},
        {"dxbNewReport", Op::ReportTemplate}, {"dxbModifyReport", Op::ReportTemplate},
        {"dxbPreviewReport", Op::ReportTemplate}, {"dxbParams", Op::Parameters},
        {"dxbExecuteSQL", Op::QueryOperation}, {"dxbLoadSQL", Op::QueryOperation},
        {"dxbSaveSQL", Op::QueryOperation}, {"dxbNewQuery", Op::QueryOperation},
        {"dxbRefreshQuery", Op::QueryOperation}, {"dxbQuickEMail", Op::QuickEMail},
        {"dxbExport", Op::ExportData}, {"dxbImport", Op::ImportDataNow}, {"dxbMerge", Op::Merge},
        {"cxMergeIn", Op::Merge}, {"dxbSynchronise", Op::Synchronise}, {"dxbScanDocument", Op::Documents},
        {"dxbViewDocument", Op::Documents}, {"dxbOvalune", Op::Ovalune},
        {"dxbOvaluneExtract", Op::OvaluneExtract}, {"dxbImportFromAccounts", Op::Accounts},
        {"dxbSendClientToAccounts", Op::Accounts}, {"dxbAddUser", Op::Users}, {"dxbModifyUser", Op::Users},
        {"dxbDeleteUser", Op::Users}, {"dxbSaveUser", Op::Users}, {"dxbCancelUser", Op::Users},
        {"dxbSpelling", Op::Spelling}, {"dxbThesaurus", Op::Thesaurus}, {"dxSpellSetup", Op::SpellSetup},
        {"dxbDefaultFont", Op::DefaultFont}, {"dxbDefaultPageLayout", Op::DefaultPageLayout},
        {"dxbLayouts", Op::Layouts},
    };
    QHash<QString, TOperation> routing;
    for (const auto& [command, op] : rows)
        routing.insert(QString::fromLatin1(command), op);
    // QHash::insert replaces an existing value, so these loops override any explicit row for the
    // same command.
    for (const QString& command : Words(CalendarCommands))
        routing.insert(command, Op::Calendar);
    // dxbDefaultFont, dxbDefaultPageLayout and dxbLayouts are among the word commands, so this
    // loop turns them into WordProcessor, overwriting their explicit rows.
    for (const QString& command : Words(WordCommands))
        routing.insert(command, Op::WordProcessor);
    // These three lines restore the specific operations. They must come after the word loop;
    // placed before it, or removed, the three commands would route as WordProcessor.
    routing.insert(QStringLiteral("dxbDefaultFont"), Op::DefaultFont);
    routing.insert(QStringLiteral("dxbDefaultPageLayout"), Op::DefaultPageLayout);
    routing.insert(QStringLiteral("dxbLayouts"), Op::Layouts);
    return routing;
}

} // namespace

// Built on first call and kept for the life of the program, so callers may hold the returned
// reference.
const QList<TCommandGroup>& TCommandGroups::All()
{
    static const QList<TCommandGroup> groups = MakeGroups();
    return groups;
}

// Rebuilt on every call. A command keeps the place of its first group, and repeats in later groups
// are skipped with a linear contains check.
QStringList TCommandGroups::AllCommands()
{
    QStringList commands;
    for (const TCommandGroup& group : All())
        for (const QString& command : group.Commands)
            if (!commands.contains(command))
                commands << command;
    return commands;
}

QList<int> TCommandGroups::GroupsOf(const QString& command)
{
    // An unknown command gives an empty list.
    static const QHash<QString, QList<int>> membership = MakeMembership();
    return membership.value(command);
}

bool TCommandGroups::IsVisible(const QString& command, const TGroupSet& set)
{
    // Group 0 is skipped, so a command found only in group 0, such as dxbImportData, is never
    // visible. With the set {1, 2}, dxBarDBNavRefresh (groups 1, 2, 6) is visible.
    for (int group : GroupsOf(command))
        if (group != 0 && set.test(size_t(group)))
            return true;
    return false;
}

// Applies the same rule as IsVisible to every command at once. Group 0 is skipped, so its commands
// enter the set only through another group that is selected.
QSet<QString> TCommandGroups::VisibleCommands(const TGroupSet& set)
{
    QSet<QString> visible;
    for (const TCommandGroup& group : All())
        if (group.Number != 0 && set.test(size_t(group.Number)))
            for (const QString& command : group.Commands)
                visible.insert(command);
    return visible;
}

TOperation TCommandGroups::OperationOf(const QString& command)
{
    static const QHash<QString, TOperation> routing = MakeRouting();
    // The routing table is checked before the fallbacks below. That is how cxMergeIn reaches Merge
    // despite its "cx" prefix.
    const auto it = routing.constFind(command);
    if (it != routing.constEnd())
        return *it;
    // The navigator's commands act on the work area's dataset and are the main window's; every other
    // grouped command belongs to the work area that shows it.
    // The client lookup of the toolbar and its key switch are the main window's too.
    if (command.startsWith(QLatin1String("dxBarDBNav")) || command.startsWith(QLatin1String("cx")) ||
        command == QLatin1String("dxbLookupClient") || command == QLatin1String("dxbExternalID") ||
        GroupsOf(command).isEmpty())
        return TOperation::None;
    return TOperation::Own;
}

bool TCommandGroups::NeedsEditState(const QString& command)
{
    // Only post and cancel are listed; the other navigator commands run in any state.
    return command == QLatin1String("dxBarDBNavPost") || command == QLatin1String("dxBarDBNavCancel");
}

TGroupSet TCommandGroups::SetFor(const QString& className, const TWorkAreaTraits& traits)
{
    const QString& c = className;
    // The navigator and navigator-edit groups, shared by the plain data areas.
    const TGroupSet data = MakeGroupSet({1, 2});
    // The card lists are table browsers with a card beside the list.
    const auto cards = [&traits] {
        TWorkAreaTraits browse = traits;
        browse.InstanceName.clear();
        return SetFor(QStringLiteral("TfrmBrowse"), browse);
    };
    // Class names are compared exactly and case-sensitively, and the first matching branch
    // returns.
    if (c == "TfrmData")
        return data;
    if (c == "TfrmDetails")
        return MakeGroupSet({1, 2, 4});
    if (c == "TfrmClaims")
        return data | MakeGroupSet({10});
    if (c == "TfrmNotes")
        return MakeGroupSet({5, 23, 14, 13});
    if (c == "TfrmTests")
        return MakeGroupSet({1, 2, 41, 23, 14, 13, 39});
    if (c == "TfrmReport" || c == "TfrmAudiometry" || c == "TfrmSpeech" || c == "TfrmImpedance")
        return MakeGroupSet({6});
    if (c == "TfrmABR" || c == "TfrmECoG")
        return MakeGroupSet({6, 7, 23, 14, 13});
    if (c == "TfrmFittings")
        return MakeGroupSet({9, 39});
    if (c == "TfrmOrders")
        return MakeGroupSet({8, 39});
    if (c == "TfrmRepairs")
        return MakeGroupSet({24, 39});
    if (c == "TfrmRecalls")
        return data | MakeGroupSet({11});
    if (c == "TfrmDocuments")
        return data | MakeGroupSet({40});
    if (c == "TfrmSearch")
        return MakeGroupSet({1, 3});
    if (c == "TfrmTable")
        return MakeGroupSet({1, 19, 28});
    if (c == "TfrmBrowse") {
        // A read-only browser returns only the navigator, before the instance-name test, so it
        // never gets group 31.
        if (traits.ReadOnly)
            return MakeGroupSet({1});
        TGroupSet set = MakeGroupSet({1, 2, 19});
        // Only the instance named frmBrowse, in any letter case, gets group 31 added to {1, 2,
        // 19}.
        if (traits.InstanceName.compare(QLatin1String("frmBrowse"), Qt::CaseInsensitive) == 0)
            set.set(31);
        return set;
    }
    if (c == "TfrmXMLTables")
        return MakeGroupSet({1, 19});
    if (c == "TfrmBrowseCards")
        return cards();
    if (c == "TfrmAddressBook" || c == "TfrmCompanies" || c == "TfrmDevices" || c == "TfrmInsurers" ||
        c == "TfrmOrderForms" || c == "TfrmSuppliers")
        return cards() | MakeGroupSet({39});
    // The union with the card set gives {1, 2, 3, 19, 31}. Group 19 appears on both sides, which
    // does no harm.
    if (c == "TfrmExternalClients")
        return cards() | MakeGroupSet({3, 19, 31});
    if (c == "TfrmCalendar")
        return MakeGroupSet({16});
    // The period group 30 is added only when the query has a period.
    if (c == "TfrmQuickReport")
        return traits.HasPeriod ? MakeGroupSet({1, 31, 30}) : MakeGroupSet({1, 31});
    // The accounts group 44 is added only when the accounts interface is on.
    if (c == "TfrmAccepted")
        return traits.AccountsInterface ? MakeGroupSet({1, 31, 44}) : MakeGroupSet({1, 31});
    if (c == "TfrmRejected")
        return MakeGroupSet({1, 31});
    if (c == "TfrmQuickChart")
        return traits.HasPeriod ? MakeGroupSet({1, 52, 30}) : MakeGroupSet({1, 31});
    if (c == "TfrmAutoMaintenance")
        return MakeGroupSet({1, 30, 32});
    if (c == "TfrmPending")
        return MakeGroupSet({1, 26});
    if (c == "TfrmViewBatch")
        return MakeGroupSet({27});
    if (c == "TfrmReconcile")
        return MakeGroupSet({17});
    if (c == "TfrmQuery")
        return MakeGroupSet({1, 20});
    if (c == "TfrmCustomExplorer" || c == "TfrmExplorer")
        return MakeGroupSet({18});
    if (c == "TfrmExport")
        return MakeGroupSet({25});
    if (c == "TfrmImport")
        return MakeGroupSet({29});
    if (c == "TfrmMerge")
        return MakeGroupSet({34});
    if (c == "TfrmSynchronise")
        return MakeGroupSet({42});
    if (c == "TfrmSpreadsheets")
        return MakeGroupSet({48});
    if (c == "TfrmOptions")
        return MakeGroupSet({15});
    if (c == "TfrmDefaultValues")
        return MakeGroupSet({45});
    // The user commands of group 21 join the navigator only once the manager has been shown.
    if (c == "TfrmSecurity")
        return traits.Shown ? MakeGroupSet({1, 21}) : MakeGroupSet({1});
    if (c == "TfrmEditor")
        return MakeGroupSet({14, 13, 37});
    if (c == "TfrmTemplates" || c == "TfrmEmployeeLetters" || c == "TfrmRecallCodes")
        return MakeGroupSet({14, 13});
    if (c == "TfrmLetters" || c == "TfrmSummary" || c == "TfrmResults")
        return MakeGroupSet({1, 36, 30});
    if (c == "TfrmNoiseSurvey")
        return MakeGroupSet({36, 30});
    if (c == "TfrmSurvey")
        return MakeGroupSet({1, 30, 43});
    if (c == "TfrmFollowUp")
        return MakeGroupSet({1, 43});
    // An unknown class gets an empty set, so only commands that no group controls stay available
    // to it.
    return {};
}

QStringList TCommandGroups::KnownWorkAreaClasses()
{
    // Lists the same class names that SetFor tests, in the same order.
    return Words("TfrmData TfrmDetails TfrmClaims TfrmNotes TfrmTests TfrmReport TfrmAudiometry TfrmSpeech "
                 "TfrmImpedance TfrmABR TfrmECoG TfrmFittings TfrmOrders TfrmRepairs TfrmRecalls TfrmDocuments "
                 "TfrmSearch TfrmTable TfrmBrowse TfrmXMLTables TfrmBrowseCards TfrmAddressBook TfrmCompanies "
                 "TfrmDevices TfrmInsurers TfrmOrderForms TfrmSuppliers TfrmExternalClients TfrmCalendar "
                 "TfrmQuickReport TfrmAccepted TfrmRejected TfrmQuickChart TfrmAutoMaintenance TfrmPending "
                 "TfrmViewBatch TfrmReconcile TfrmQuery TfrmCustomExplorer TfrmExplorer TfrmExport TfrmImport "
                 "TfrmMerge TfrmSynchronise TfrmSpreadsheets TfrmOptions TfrmDefaultValues TfrmSecurity "
                 "TfrmEditor TfrmTemplates TfrmEmployeeLetters TfrmRecallCodes TfrmLetters TfrmSummary "
                 "TfrmResults TfrmNoiseSurvey TfrmSurvey TfrmFollowUp");
}
