/*
 * Binds a work area's layout store to the user's profile. The layout is restored the first time it
 * is asked for and stored on save only after such a restore. A failure either way becomes a
 * warning message box.
 */
#include "admin/ui/WorkAreaLayout.h"

#include "core/messages/TMessenger.h"
#include "core/settings/TProfile.h"
#include "core/settings/TSettings.h"

#include <QWidget>

namespace {

TProfile ProfileOf(const TSettings& settings)
{
    return TProfile(settings.Folders().ProfileFolder, settings.Folders().UserName);
}

// The form name is given only to a window that has none yet, and this happens before the store is
// built from the window.
QWidget* Named(QWidget* window, const QString& formName)
{
    if (window->objectName().isEmpty())
        window->setObjectName(formName);
    return window;
}

void Warn(const QString& text)
{
    ShowMessageBox(text, TMessageKind::Warning);
}

} // namespace

TWorkAreaLayout::TWorkAreaLayout(QWidget* window, const QString& formName, const TSettings& settings)
    : m_store(Named(window, formName)), m_settings(settings)
{
}

void TWorkAreaLayout::RestoreOnce()
{
    if (m_restored)
        return;
    m_restored = true;
    RestoreLayout(m_store, ProfileOf(m_settings), Warn);
}

void TWorkAreaLayout::Save()
{
    // A layout never restored was never shown: there is nothing of the user's to keep.
    if (m_restored)
        StoreLayout(m_store, ProfileOf(m_settings), Warn);
}
