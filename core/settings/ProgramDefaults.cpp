/*
 * Copies a few practice settings into TProgramDefaults and rewrites the single PROGRAM_DEFAULTS
 * row from them. The rewrite reads the current LAST_BACKUP, deletes every row and inserts row 1
 * with bound values, carrying that LAST_BACKUP over. The transaction overload runs inside the
 * caller's transaction; the connection overload opens its own and commits it.
 */
#include "core/settings/ProgramDefaults.h"

#include "core/db/TConnection.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/TSettings.h"

TProgramDefaults TProgramDefaults::FromSettings(const TSettings& settings)
{
    TProgramDefaults defaults;
    defaults.MinorCsid = settings.ReadText(Setting::MinorCSPID);
    defaults.UseLetterhead = settings.ReadBool(Setting::UseLetterhead);
    defaults.LetterheadHeight = settings.ReadInteger(Setting::LetterheadHeight);
    defaults.LabelsAcross = settings.ReadInteger(Setting::LabelsAcross);
    defaults.LabelsDown = settings.ReadInteger(Setting::LabelsDown);
    defaults.LabelsTopMargin = settings.ReadInteger(Setting::LabelsTopMargin);
    return defaults;
}

void RewriteProgramDefaults(TTransaction& tr, const TProgramDefaults& defaults)
{
    QVariant lastBackup;
    {
        // LAST_BACKUP must be read before the delete. When no row exists, lastBackup stays invalid
        // and is inserted as NULL.
        TStatement read(tr, QStringLiteral("SELECT LAST_BACKUP FROM PROGRAM_DEFAULTS WHERE PRIMARY_KEY = 1"));
        if (read.ExecuteAndFetch())
            lastBackup = read.Value(0);
        // The read cursor is closed before the same transaction runs the DELETE.
        read.CloseCursor();
    }
    // Every row is deleted, not only key 1, so the table ends with exactly one row.
    TStatement remove(tr, QStringLiteral("DELETE FROM PROGRAM_DEFAULTS"));
    remove.Execute();
    TStatement insert(
        tr, QStringLiteral("INSERT INTO PROGRAM_DEFAULTS (PRIMARY_KEY, MINOR_CSID, USE_LETTERHEAD, "
                           "LETTERHEAD_HEIGHT, LABELS_ACROSS, LABELS_DOWN, LABELS_TOP_MARGIN, "
                           "LAST_BACKUP) VALUES (1, :MINOR_CSID, :USE_LETTERHEAD, :LETTERHEAD_HEIGHT, "
                           ":LABELS_ACROSS, :LABELS_DOWN, :LABELS_TOP_MARGIN, :LAST_BACKUP)"));
    // An empty MinorCsid is stored as NULL rather than as an empty string.
    insert.SetParam(QStringLiteral("MINOR_CSID"),
                    defaults.MinorCsid.isEmpty() ? QVariant() : defaults.MinorCsid);
    // The flag is stored as the letter 'T' or 'F'.
    insert.SetParam(QStringLiteral("USE_LETTERHEAD"),
                    defaults.UseLetterhead ? QStringLiteral("T") : QStringLiteral("F"));
    insert.SetParam(QStringLiteral("LETTERHEAD_HEIGHT"), defaults.LetterheadHeight);
    insert.SetParam(QStringLiteral("LABELS_ACROSS"), defaults.LabelsAcross);
    insert.SetParam(QStringLiteral("LABELS_DOWN"), defaults.LabelsDown);
    insert.SetParam(QStringLiteral("LABELS_TOP_MARGIN"), defaults.LabelsTopMargin);
    insert.SetParam(QStringLiteral("LAST_BACKUP"), lastBackup);
    insert.Execute();
}

void RewriteProgramDefaults(TConnection& db, const TProgramDefaults& defaults)
{
    TTransaction tr(db);
    RewriteProgramDefaults(tr, defaults);
    // Commit is reached only when the rewrite has not thrown.
    tr.Commit();
}
