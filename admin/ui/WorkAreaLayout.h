#pragma once

#include "core/ui/TLayoutStore.h"

#include <QString>

class QWidget;
class TSettings;

// A work area's layout in the user's profile ("clerk.Options.cfg" for frmOptions): restored the first
// time the work area is shown (its name is given by the main window only after it is made) and stored
// when it closes. Without a profile nothing is read or written.
class TWorkAreaLayout
{
public:
    // formName: the work area's form name ("frmOptions"), its object name until the main window names it.
    TWorkAreaLayout(QWidget* window, const QString& formName, const TSettings& settings);

    TLayoutStore& Store() { return m_store; }
    // Restores once; a file that cannot be read warns "Restoring your settings failed...".
    void RestoreOnce();
    void Save();

private:
    TLayoutStore m_store;
    const TSettings& m_settings;
    bool m_restored = false;
};
