#pragma once

#include <QString>

class TSettings;

// The supervisor password of the password gate. Only a salted one-way hash (Argon2id) is stored: in the
// practice settings once the practice sets one, before that the one set up with the installation. The
// program itself knows no password.
class TSupervisorPassword
{
public:
    // A hash with its salt and parameters, in the standard "$argon2id$..." form.
    static QString Hash(const QString& password);
    static bool IsHash(const QString& text);
    static bool Matches(const QString& hash, const QString& password);

    // Whether a supervisor password exists at all.
    static bool IsSet(const TSettings& settings);
    static bool Verify(const TSettings& settings, const QString& password);
    // Stores the hash of a new password in the practice settings (not yet saved); throws ESettingsError
    // for an empty password.
    static void Change(TSettings& settings, const QString& password);
};
