#pragma once

#include <QString>
#include <QTemporaryDir>

// A folder only this user can enter, for files that hold client data on their way somewhere (extracts,
// attachments, unpacked responses). It and everything in it are removed when the object goes.
class TPrivateTempDir
{
public:
    explicit TPrivateTempDir(const QString& purpose = QStringLiteral("work"));

    bool IsValid() const { return m_dir.isValid(); }
    QString ErrorString() const { return m_dir.errorString(); }
    QString Path() const { return m_dir.path(); }
    // The path of a file in the folder; the name is reduced to a bare file name first.
    QString FilePath(const QString& name) const;
    // Keeps the folder after this object goes (the caller has handed it on and removes it later).
    void SetAutoRemove(bool remove) { m_dir.setAutoRemove(remove); }

private:
    QTemporaryDir m_dir;
};
