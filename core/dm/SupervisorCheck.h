#pragma once

class TSettings;

// The password gate in front of protected functions: administrators and practices that do not use the
// gate pass; anyone else must give the supervisor password.
bool CheckSupervisorPassword(bool administrator, const TSettings& settings);
