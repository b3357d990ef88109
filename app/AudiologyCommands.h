#pragma once

class TCli;

void RegisterAudiologyCommands(TCli& cli);
