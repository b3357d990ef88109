#pragma once

#include <QString>

namespace TAppPaths {
// The embedded database a new installation uses: Quenvar.fdb in the user's data folder.
QString DefaultDatabase();
}
