#pragma once

#include <QString>

class TSettings;

// Opens the programme's online claiming portal in the browser, with the browser's download folder
// pointed at the e-claim folder so that the responses land where reconciliation looks for them.
// False when the browser could not be started.
bool ConnectToClaimsPortal(const TSettings& settings, const QString& eClaimFolder);
