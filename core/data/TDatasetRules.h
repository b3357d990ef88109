#pragma once

// The shared rules name the data module's datasets and columns, so they live with the data module; this
// header stays for code that still includes them from here.
#include "core/dm/TDatasetRules.h"
