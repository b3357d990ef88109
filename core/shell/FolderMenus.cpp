/*
 * Builds the start-up menus that list files in the report folder. Read first resolves each
 * subfolder with SubFolder, then Items globs one subfolder for one pattern and makes one item per
 * file, captioned by FileCaption from MainWindowRules. Mail Merge and Quick Forms each feed two
 * menus, and Forms feeds both the appointment letters and the clinical reports. A report folder
 * that is empty or has no such subfolder gives an empty subfolder path, and Items turns that into
 * an empty menu.
 */
#include "core/shell/FolderMenus.h"

#include "core/shell/MainWindowRules.h"
#include "platform/FileLookup.h"

#include <QFileInfo>
#include <functional>

namespace {

QString SubFolder(const QString& base, const QString& relative)
{
    // With no report folder there is nothing to look under, so the lookup is skipped.
    if (base.isEmpty())
        return {};
    return TFileLookup::FindPath(base, relative);
}

QList<TFolderMenuItem> Items(const QString& folder, const QString& pattern,
                             const std::function<bool(const QString& name)>& wanted = {})
{
    QList<TFolderMenuItem> items;
    if (folder.isEmpty())
        return items;
    for (const QString& path : TFileLookup::Glob(folder, pattern)) {
        const QString name = QFileInfo(path).fileName();
        // An empty filter keeps every file the pattern matched; the filter sees only the file
        // name, not the path.
        if (wanted && !wanted(name))
            continue;
        // Each item starts unchecked; only the appointment letters set Checked afterwards.
        items.append({FileCaption(name), path, false});
    }
    return items;
}

} // namespace

TFolderMenus TFolderMenus::Read(const QString& reportFolder)
{
    TFolderMenus menus;
    const QString mailMerge = SubFolder(reportFolder, QStringLiteral("Mail Merge"));
    const QString quickForms = SubFolder(reportFolder, QStringLiteral("Quick Forms"));
    const QString labels = SubFolder(reportFolder, QStringLiteral("Labels"));
    const QString forms = SubFolder(reportFolder, QStringLiteral("Forms"));
    const QString custom = SubFolder(reportFolder, QStringLiteral("Quick Reports/Custom"));
    const QString charts = SubFolder(reportFolder, QStringLiteral("Quick Reports/Charts"));

    menus.MailMergeQueries = Items(mailMerge, QStringLiteral("*.SQL"));
    menus.QuickFormPdfs = Items(quickForms, QStringLiteral("*.PDF"));
    menus.QuickForms = Items(quickForms, QStringLiteral("*.RTM"));
    menus.MailMergeLetters = Items(mailMerge, QStringLiteral("*.RTF"));
    menus.Labels = Items(labels, QStringLiteral("*.RTM"), [](const QString& name) {
        // This is a substring test, so "Client Address Label.rtm" is dropped as well as "Address
        // Label.rtm".
        return !name.contains(QLatin1String("Address Label.rtm"), Qt::CaseInsensitive);
    });
    menus.AppointmentLetters = Items(forms, QStringLiteral("*.RTF"), [](const QString& name) {
        return name.toUpper().contains(QLatin1String("APPOINTMENT"));
    });
    // Only the letter named exactly "Appointment Message.rtf", in any case, starts chosen; if that
    // file is missing, no letter is checked.
    for (TFolderMenuItem& item : menus.AppointmentLetters)
        item.Checked = QFileInfo(item.FilePath).fileName().compare(QLatin1String("Appointment Message.rtf"),
                                                                   Qt::CaseInsensitive) == 0;
    // This keeps a name such as "Hearing Clinical Report.rtm" but drops the two standard reports
    // by exact name.
    menus.ClinicalReports = Items(forms, QStringLiteral("*.RTM"), [](const QString& name) {
        return name.contains(QLatin1String("clinical report"), Qt::CaseInsensitive) &&
               name.compare(QLatin1String("Short Clinical Report.rtm"), Qt::CaseInsensitive) != 0 &&
               name.compare(QLatin1String("Full Clinical Report.rtm"), Qt::CaseInsensitive) != 0;
    });
    menus.CustomQuickReports = Items(custom, QStringLiteral("*.SQL"));
    menus.Charts = Items(charts, QStringLiteral("*.SQL"));
    return menus;
}
