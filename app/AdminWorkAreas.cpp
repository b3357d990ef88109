#include "app/AdminWorkAreas.h"

#include "admin/ui/DefaultValuesForm.h"
#include "admin/ui/OptionsForm.h"
#include "admin/ui/SecurityForm.h"
#include "app/MainForm.h"
#include "core/rights/TRights.h"
#include "core/settings/TSettings.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

void RegisterAdminWorkAreas(TfrmMain& main, const TMainContext& context)
{
    TdmData* dm = context.Data;
    TConnection* db = context.Db;
    TSettings* settings = context.Settings;
    TSecretStore* secrets = context.Secrets;
    // Without the rights of the start-up the login alone decides: a privileged login, or nobody.
    const TRights rights = context.Rights ? *context.Rights : TRights(context.Login, QString(), *settings);
    if (secrets && db) {
        main.RegisterWorkArea(QStringLiteral("frmSecurity"), [db, settings, secrets](QWidget* parent) {
            return new TfrmSecurity(*db, *settings, *secrets, parent);
        });
        // Saving the options reaches the running window: its font, base work area and practice values.
        main.RegisterWorkArea(QStringLiteral("frmOptions"),
                              [&main, db, settings, secrets, rights](QWidget* parent) {
                                  return new TfrmOptions(*settings, *secrets, rights, db, main, parent);
                              });
    }
    if (dm)
        main.RegisterWorkArea(QStringLiteral("frmDefaultValues"), [dm, settings, rights](QWidget* parent) {
            return new TfrmDefaultValues(*dm, *settings, rights, parent);
        });
}
