#pragma once

#include <QList>
#include <QString>

// The menus the report folders fill at start: one command per file, captioned with the file's name up
// to its first ".", in name order. Names match without regard to case, as they did on Windows.
struct TFolderMenuItem
{
    QString Caption;
    QString FilePath;
    bool Checked = false; // radio menus: the item that starts chosen
};

struct TFolderMenus
{
    QList<TFolderMenuItem> MailMergeQueries;    // Mail Merge/*.SQL
    QList<TFolderMenuItem> QuickFormPdfs;       // Quick Forms/*.PDF
    QList<TFolderMenuItem> QuickForms;          // Quick Forms/*.RTM
    QList<TFolderMenuItem> MailMergeLetters;    // Mail Merge/*.RTF
    QList<TFolderMenuItem> Labels;              // Labels/*.RTM but address labels
    QList<TFolderMenuItem> AppointmentLetters;  // Forms/*.RTF named for appointments
    QList<TFolderMenuItem> ClinicalReports;     // Forms/*.RTM clinical reports but the short and full ones
    QList<TFolderMenuItem> CustomQuickReports;  // Quick Reports/Custom/*.SQL
    QList<TFolderMenuItem> Charts;              // Quick Reports/Charts/*.SQL

    // Reads the report folder; missing folders give empty menus.
    static TFolderMenus Read(const QString& reportFolder);
};
