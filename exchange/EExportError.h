#pragma once

#include <QString>
#include <stdexcept>

// An export that could not be written: the text says which file and why.
class EExportError : public std::runtime_error
{
public:
    explicit EExportError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString Text() const { return m_text; }

private:
    QString m_text;
};
