#pragma once

#include "core/settings/TProfile.h"

#include <QString>
#include <functional>

class TdmData;
class TSettings;

// What a work area built on the base forms needs of the program: the data module, the settings, who is
// logged in, the user's profile (layout files) and the way to make a client the current one.
struct TFormContext
{
    TdmData* Data = nullptr;
    TSettings* Settings = nullptr;
    TProfile Profile;
    bool Administrator = false;
    QString SettingsFolder; // the export folder is made under it
    QString ReportFolder;
    // Moves `Clients` to the client and remembers it among the recent clients; false when the client is
    // not in the current selection (the caller has said so).
    std::function<bool(qint64 clientPk)> GoToClient;
    // Opens another work area by its form name ("frmDetails").
    std::function<void(const QString& formName)> OpenWorkArea;
};
