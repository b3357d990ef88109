#pragma once

#include <QString>
#include <stdexcept>

// RTF text that cannot be read: not RTF at all, or cut short or damaged. The text says which, and where.
class ERtfError : public std::runtime_error
{
public:
    explicit ERtfError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString Text() const { return m_text; }

private:
    QString m_text;
};
