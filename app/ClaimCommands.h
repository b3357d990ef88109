#pragma once

class TCli;

// "claims price": one claim priced and checked from JSON; "schedule copy": a new financial year's
// schedule started from the last one.
void RegisterClaimCommands(TCli& cli);
