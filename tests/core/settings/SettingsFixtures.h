#pragma once

#include "core/settings/TSettingsFolders.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtGlobal>

// Small helpers the settings tests share: fixture files and a private set of folders.
namespace SettingsFixtures {

inline void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write fixture %s", qPrintable(path));
}

inline QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The folders of one workstation for user "clerk", all below base.
inline TSettingsFolders FoldersIn(const QString& base)
{
    TSettingsFolders folders;
    folders.ProgramFolder = base + "/program";
    folders.SettingsFolder = base + "/settings";
    folders.UserDataFolder = base + "/data";
    folders.ProfileFolder = base + "/Profiles";
    folders.UserName = "clerk";
    QDir().mkpath(folders.SettingsFolder);
    QDir().mkpath(folders.ProfileFolder);
    return folders;
}

} // namespace SettingsFixtures
