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

namespace {

// What the options read from and tell the main window.
class TMainOptionsHost : public QObject, public TOptionsHost
{
public:
    explicit TMainOptionsHost(TfrmMain& main) : m_main(main) {}

    QString ProgramFont() const override
    {
        const QFont font = m_main.font();
        return font.family() + QLatin1Char(',') + QString::number(font.pointSize());
    }
    void SetProgramFont(const QString& text) override
    {
        const int comma = text.lastIndexOf(QLatin1Char(','));
        const int size = comma < 0 ? 0 : text.mid(comma + 1).trimmed().toInt();
        const QString family = (comma < 0 ? text : text.left(comma)).trimmed();
        if (family.isEmpty() || size <= 0)
            return;
        QFont font = m_main.font();
        font.setFamily(family);
        font.setPointSize(size);
        m_main.setFont(font);
    }
    int MainWindowTag() const override { return m_main.PendingReminderTag(); }
    void SetMainWindowTag(int tag) override { m_main.SetPendingReminderTag(tag); }
    QString BaseForm() const override { return m_main.BaseWorkArea(); }
    QStringList BaseForms() const override
    {
        return {QStringLiteral("frmSearch"), QStringLiteral("frmCalendar"), QStringLiteral("frmDetails")};
    }
    void SetBaseForm(const QString& form) override
    {
        if (!form.isEmpty())
            m_main.SetBaseWorkArea(form);
    }
    QStringList QuickReports() const override { return Captions(QStringLiteral("QuickPopup")); }
    QStringList QuickForms() const override { return Captions(QStringLiteral("QuickForms")); }

private:
    // The commands of a menu, sub-menus left out.
    QStringList Captions(const QString& menuName) const
    {
        QStringList captions;
        if (const QMenu* menu = m_main.findChild<QMenu*>(menuName))
            for (const QAction* action : menu->actions())
                if (!action->menu() && !action->isSeparator() && !action->text().isEmpty())
                    captions << action->text().remove(QLatin1Char('&'));
        return captions;
    }

    TfrmMain& m_main;
};

} // namespace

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
        main.RegisterWorkArea(
            QStringLiteral("frmOptions"), [&main, db, settings, secrets, rights](QWidget* parent) {
                auto* host = new TMainOptionsHost(main);
                auto* form = new TfrmOptions(*settings, *secrets, rights, db, *host, parent);
                host->setParent(form);
                return form;
            });
    }
    if (dm)
        main.RegisterWorkArea(QStringLiteral("frmDefaultValues"), [dm, settings, rights](QWidget* parent) {
            return new TfrmDefaultValues(*dm, *settings, rights, parent);
        });
}
