#include "core/settings/TSettingsRegistry.h"

#include "core/settings/SettingKeys.h"

namespace {

QList<TSettingKey>& Keys()
{
    static QList<TSettingKey> keys;
    return keys;
}

// Naming one key pulls the file that defines them all into any program that asks the registry, even one
// that names no key itself (the keys live in a static library).
const TSettingKey* const LinkAllKeys = &Setting::UseAdminMode;

} // namespace

TSettingKey TSettingKey::Indexed(int index) const
{
    TSettingKey member = *this;
    member.IsFamily = false;
    member.MemberName = KeyName() + QString::number(index);
    return member;
}

TSettingKey TSettingsRegistry::Define(const TSettingKey& key)
{
    Keys().append(key);
    return key;
}

const QList<TSettingKey>& TSettingsRegistry::All()
{
    (void)LinkAllKeys;
    return Keys();
}

const TSettingKey* TSettingsRegistry::Find(TSettingsFile file, const QString& section, const QString& key)
{
    for (const TSettingKey& candidate : All()) {
        if (candidate.File == file && candidate.SectionName().compare(section, Qt::CaseInsensitive) == 0 &&
            candidate.KeyName().compare(key, Qt::CaseInsensitive) == 0)
            return &candidate;
    }
    return nullptr;
}
