#include "app/AudiologyCommands.h"

#include "app/TCli.h"

void RegisterAudiologyCommands(TCli& cli) {}
