#pragma once

class TCli;

// "claims pending|unpend|prepare|load|reconcile": the claim batch work without a screen.
void RegisterClaimsCommands(TCli& cli);
