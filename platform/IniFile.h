#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <stdexcept>

// A settings file that cannot be read or written, or a value that cannot be stored in one.
class EIniError : public std::runtime_error
{
public:
    explicit EIniError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString Text() const { return m_text; }

private:
    QString m_text;
};

// An INI file read and written by the rules the Windows build lived by, so that files written by either
// read the same in both: sections and keys match without regard to case, the first of two equal sections
// or keys wins, a value is everything after the first "=", booleans are "1"/"0" and any non-zero number
// reads as true, a number that does not parse gives the default. A rewrite keeps every other line (order,
// comments, spacing) as it was. The text is Windows-1252 on disk.
class TIniFile
{
public:
    // Settings files are small; anything larger is not one of ours and is refused rather than read.
    static constexpr qint64 MaxFileSize = 8 * 1024 * 1024;

    TIniFile() = default;
    // Reads the file when it exists. A missing file is an empty one; a file that exists but cannot be read
    // is also empty, with LoadError() saying why, so that every read gives its default.
    explicit TIniFile(const QString& fileName);

    // Returns false (and sets LoadError) when the file exists but cannot be read; the content is then empty.
    bool Load(const QString& fileName);
    void LoadBytes(const QByteArray& bytes);
    QByteArray ToBytes() const;
    // Writes the whole file atomically to FileName(); throws EIniError when it cannot be written.
    void UpdateFile();
    void SaveAs(const QString& fileName);

    QString FileName() const { return m_fileName; }
    void SetFileName(const QString& fileName) { m_fileName = fileName; }
    QString LoadError() const { return m_loadError; }
    bool IsModified() const { return m_modified; }

    QStringList Sections() const;
    QStringList Keys(const QString& section) const;
    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;

    // Throw EIniError, changing nothing, for a name or value that cannot be written as one INI line or a
    // character Windows-1252 cannot hold.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);
    void DeleteKey(const QString& section, const QString& key);
    void EraseSection(const QString& section);

    // The number rules of the Windows build: optional sign, decimal digits, or hexadecimal after "$" or
    // "0x"; surrounding blanks allowed; anything else, or a number outside 32 bits, does not parse.
    static bool TryParseInteger(const QString& text, int& value);

private:
    enum class TLineKind { Other, Section, Entry };
    struct TLine
    {
        QString text;
        TLineKind kind = TLineKind::Other;
        QString name; // section name or key, trimmed
    };

    static TLine ParseLine(const QString& text);
    int FindSection(const QString& section) const;
    int SectionEnd(int header) const;
    int FindEntry(int header, const QString& key) const;
    static void CheckName(const QString& what, const QString& name);

    QVector<TLine> m_lines;
    QString m_fileName;
    QString m_loadError;
    QString m_lineBreak = QStringLiteral("\r\n");
    bool m_endsWithBreak = true;
    bool m_modified = false;
};
