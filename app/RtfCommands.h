#pragma once

class TCli;

void RegisterRtfCommands(TCli& cli);
