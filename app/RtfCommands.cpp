#include "app/RtfCommands.h"

#include "app/TCli.h"

void RegisterRtfCommands(TCli& cli) {}
