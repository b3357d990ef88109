#pragma once

#include <QString>

// Facts about the session the program runs in. Opening documents, addresses and other programs is
// TProcessLauncher's (platform/ProcessLauncher.h): never through a shell.

// The name the user logged in to this computer with, at most 255 characters; "Unknown" when the
// session does not say.
QString WindowsUserName();
// This computer's network name; empty when the system gives none.
QString ComputerName();
// Hands memory the program no longer uses back to the system after a large operation. Any failure is
// ignored; letting pending events run afterwards is the caller's affair.
void TrimWorkingSet();
