#pragma once

#include <QByteArray>
#include <QString>

class TConnection;
class TSettings;
class TTransaction;

// The practice settings file "Quenvar5.ini" has its master copy in table INI, so that every workstation
// starts with what was saved last anywhere. The text is stored pure ASCII (Windows-1252 bytes above 127
// as %XX after a marker line), so that "é" and "£" survive a connection in any character set; an image
// without the marker is taken as plain text, as older installations stored it.

inline constexpr const char* SettingsImageName = "QUENVAR5";

QString EncodeSettingsImage(const QByteArray& fileBytes);
// False for an image whose escapes are damaged.
bool DecodeSettingsImage(const QString& image, QByteArray& fileBytes);

// Writes the stored image over the practice settings file and reads it again; false (file untouched) when
// the table holds no image. Throws ESettingsError when the image is damaged or the file cannot be
// written, EDbError for the database.
bool LoadSettingsImage(TConnection& db, TSettings& settings);
// Saves the practice settings file, then replaces the stored image with it in one transaction (delete and
// insert); the file stays written when the database refuses. Throws ESettingsError or EDbError.
void SaveSettingsImage(TConnection& db, TSettings& settings);
// The same inside the caller's unit of work, which commits.
void SaveSettingsImage(TTransaction& tr, TSettings& settings);
