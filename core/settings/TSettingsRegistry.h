#pragma once

#include "core/settings/TSettingKey.h"

#include <QList>

// The list of every key the program knows, filled when SettingKeys.cpp is initialised; the options screen,
// the checks and the tests walk it.
class TSettingsRegistry
{
public:
    // Records the key and gives it back, so that a key is declared once, where it is defined.
    static TSettingKey Define(const TSettingKey& key);
    static const QList<TSettingKey>& All();
    // Matched without regard to case, as the files match; nullptr for an unknown key.
    static const TSettingKey* Find(TSettingsFile file, const QString& section, const QString& key);
};
