#pragma once

#include <QString>
#include <stdexcept>

// A data packet that cannot be written or read, with the reason in words.
class EDataPacketError : public std::runtime_error
{
public:
    explicit EDataPacketError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString Text() const { return m_text; }

private:
    QString m_text;
};
