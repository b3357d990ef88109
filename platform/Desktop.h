#pragma once

// Facts about the desktop session this program runs in.
class TDesktop
{
public:
    // Whether a desktop keyring can be there to ask. On Linux the keyrings are services of the session
    // bus: without one, asking would only wait for a timeout. QUENVAR_NO_KEYRING turns it off anywhere.
    static bool KeyringMayExist();
};
