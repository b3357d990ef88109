#pragma once

#include <QString>
#include <stdexcept>

// The input of an audiology calculation cannot be used: not JSON, a required field missing, a value of
// the wrong kind. Nothing has been computed.
class EAudiologyInput : public std::runtime_error
{
public:
    explicit EAudiologyInput(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString Text() const { return m_text; }

private:
    QString m_text;
};
