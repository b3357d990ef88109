#pragma once

class TfrmMain;
struct TMainContext;

// Makes the Tools group's administration work areas available in the main window: "Security" (the user
// manager), "Options" and "Default Values".
void RegisterAdminWorkAreas(TfrmMain& main, const TMainContext& context);
