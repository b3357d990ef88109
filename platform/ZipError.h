#pragma once

#include <QString>
#include <stdexcept>

// A zip archive that cannot be opened, read or written, with the reason in words.
class EZipError : public std::runtime_error
{
public:
    explicit EZipError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString Text() const { return m_text; }

private:
    QString m_text;
};
