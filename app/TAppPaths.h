#pragma once

#include "core/db/TConnectionParams.h"

class TSettings;

namespace TAppPaths {
// The database the program opens, from "Firebird.ini": the file of `Database` through the embedded
// engine when `ServerName` is "LOCAL" (the default), else that path on the named server.
TConnectionParams DatabaseConnection(const TSettings& settings);
} // namespace TAppPaths
