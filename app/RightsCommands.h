#pragma once

class TCli;

// Users and the installation's own secrets: "users list", "settings service-password",
// "settings maintenance-code".
void RegisterRightsCommands(TCli& cli);
