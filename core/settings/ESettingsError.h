#pragma once

#include <QString>
#include <stdexcept>

// A settings file, the settings image or a stored secret that cannot be read or written; the text says
// what and why, in words the user can act on.
class ESettingsError : public std::runtime_error
{
public:
    explicit ESettingsError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString Text() const { return m_text; }

private:
    QString m_text;
};
