/*
 * Keeps a settings file as a list of lines, each holding its exact text plus a parsed kind and
 * name, so a rewrite keeps comments, spacing, key spelling and the file's line breaks. Load reads
 * at most MaxFileSize bytes, and LoadBytes decodes them from Windows-1252 and splits them into
 * lines. Lookups run FindSection, then FindEntry within that header's span up to the next header,
 * case-insensitively, and the first match wins. The write methods check names and values, edit or
 * insert lines and set m_modified; UpdateFile and SaveAs turn the lines back into bytes through
 * ToBytes and write them with QSaveFile.
 */
#include "platform/IniFile.h"

#include <QSet>

#include "platform/CodePage1252.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cctype>
#include <climits>

TIniFile::TIniFile(const QString& fileName)
{
    // Load's result is dropped here; a failure shows only in m_loadError.
    Load(fileName);
}

bool TIniFile::Load(const QString& fileName)
{
    m_fileName = fileName;
    m_loadError.clear();
    m_modified = false;
    // Emptying first means a missing, oversized or unreadable file leaves no lines from an earlier
    // load; a missing file is not an error, and later writes create it.
    LoadBytes({});
    QFile file(fileName);
    if (!file.exists())
        return true;
    if (QFileInfo(file).size() > MaxFileSize) {
        m_loadError = QStringLiteral("%1 is too large to be a settings file.").arg(fileName);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        m_loadError = QStringLiteral("%1 cannot be read: %2").arg(fileName, file.errorString());
        return false;
    }
    // Reading one byte past the limit catches a file that grew after the size check.
    const QByteArray bytes = file.read(MaxFileSize + 1);
    if (bytes.size() > MaxFileSize) {
        m_loadError = QStringLiteral("%1 is too large to be a settings file.").arg(fileName);
        return false;
    }
    LoadBytes(bytes);
    return true;
}

void TIniFile::LoadBytes(const QByteArray& bytes)
{
    m_lines.clear();
    m_modified = false;
    // CRLF and a final break are the defaults for an empty or new file.
    m_lineBreak = QStringLiteral("\r\n");
    m_endsWithBreak = true;
    const QString text = TCodePage1252::Decode(bytes);
    if (text.isEmpty())
        return;

    // The file's own line break is kept on rewrite; the first one found decides.
    qsizetype firstBreak = 0;
    while (firstBreak < text.size() && text[firstBreak] != u'\r' && text[firstBreak] != u'\n')
        ++firstBreak;
    if (firstBreak == text.size())
        firstBreak = -1;
    if (firstBreak >= 0) {
        // "a\nb" keeps "\n", "a\r\nb" keeps "\r\n", and "a\rb" keeps a lone "\r".
        if (text[firstBreak] == u'\n')
            m_lineBreak = QStringLiteral("\n");
        else if (firstBreak + 1 < text.size() && text[firstBreak + 1] == u'\n')
            m_lineBreak = QStringLiteral("\r\n");
        else
            m_lineBreak = QStringLiteral("\r");
    }
    m_endsWithBreak = text.endsWith(u'\n') || text.endsWith(u'\r');

    qsizetype start = 0;
    const qsizetype size = text.size();
    // CR, LF and CRLF each end one line, so "a\r\r\nb" gives "a", "" and "b"; a final break adds
    // no empty last line, which m_endsWithBreak restores on write.
    while (start < size) {
        qsizetype end = start;
        while (end < size && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        m_lines.append(ParseLine(text.mid(start, end - start)));
        if (end < size && text[end] == u'\r' && end + 1 < size && text[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
}

QByteArray TIniFile::ToBytes() const
{
    QString text;
    for (int i = 0; i < m_lines.size(); ++i) {
        text += m_lines[i].text;
        // The break is written after every line but the last, and after the last only when the
        // file ended with one.
        if (i + 1 < m_lines.size() || m_endsWithBreak)
            text += m_lineBreak;
    }
    // Every line was either read from Windows-1252 or checked by WriteString, so this is exact.
    return TCodePage1252::Encode(text);
}

void TIniFile::UpdateFile()
{
    if (m_fileName.isEmpty())
        throw EIniError(QStringLiteral("The settings have no file to be written to."));
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EIniError(QStringLiteral("Cannot write to %1: %2").arg(m_fileName, file.errorString()));
    const QByteArray bytes = ToBytes();
    // A short write or failed commit throws before m_modified is cleared, and QSaveFile leaves the
    // existing file as it was unless commit succeeds.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw EIniError(QStringLiteral("Cannot write to %1: %2").arg(m_fileName, file.errorString()));
    m_modified = false;
}

void TIniFile::SaveAs(const QString& fileName)
{
    // The new name is kept even when the write then throws.
    m_fileName = fileName;
    UpdateFile();
}

TIniFile::TLine TIniFile::ParseLine(const QString& text)
{
    // Blank lines, ";" comments and lines with no "=" or an empty key keep the default kind and
    // survive only as text.
    TLine line;
    line.text = text;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(u';'))
        return line;
    if (trimmed.startsWith(u'[')) {
        const qsizetype close = trimmed.indexOf(u']');
        line.kind = TLineKind::Section;
        // "[ Main ] x" names "Main"; with no "]" the rest of the line is the name.
        line.name = (close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1)).trimmed();
        return line;
    }
    const qsizetype equals = text.indexOf(u'=');
    if (equals < 0)
        return line;
    line.name = text.left(equals).trimmed();
    if (!line.name.isEmpty())
        line.kind = TLineKind::Entry;
    return line;
}

int TIniFile::FindSection(const QString& section) const
{
    const QString name = section.trimmed();
    for (int i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == TLineKind::Section && m_lines[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Returns the next header's index, or the line count for the last section; lines before the first
// header belong to no section.
int TIniFile::SectionEnd(int header) const
{
    int i = header + 1;
    while (i < m_lines.size() && m_lines[i].kind != TLineKind::Section)
        ++i;
    return i;
}

int TIniFile::FindEntry(int header, const QString& key) const
{
    // Taking -1 lets callers pass FindSection's result straight through.
    if (header < 0)
        return -1;
    const QString name = key.trimmed();
    const int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        if (m_lines[i].kind == TLineKind::Entry && m_lines[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

namespace {
// Whether a name was met before, without regard to case; remembers it when not.
bool Contains(QSet<QString>& seen, const QString& name)
{
    const QString folded = name.toCaseFolded();
    if (seen.contains(folded))
        return true;
    seen.insert(folded);
    return false;
}
} // namespace

QStringList TIniFile::Sections() const
{
    QStringList names;
    QSet<QString> seen; // case-folded, so that a long file stays quick
    // Sections named more than once are listed once, with the first spelling, in order of first
    // appearance.
    for (const TLine& line : m_lines) {
        if (line.kind == TLineKind::Section && !Contains(seen, line.name))
            names.append(line.name);
    }
    return names;
}

QStringList TIniFile::Keys(const QString& section) const
{
    QStringList names;
    const int header = FindSection(section);
    // Only the first section of that name is searched, as in every lookup.
    if (header < 0)
        return names;
    const int end = SectionEnd(header);
    QSet<QString> seen;
    for (int i = header + 1; i < end; ++i) {
        if (m_lines[i].kind == TLineKind::Entry && !Contains(seen, m_lines[i].name))
            names.append(m_lines[i].name);
    }
    return names;
}

bool TIniFile::SectionExists(const QString& section) const
{
    return FindSection(section) >= 0;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    return FindEntry(FindSection(section), key) >= 0;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const int entry = FindEntry(FindSection(section), key);
    if (entry < 0)
        return defaultValue;
    const QString& text = m_lines[entry].text;
    // The value is everything after the first "=", blanks included: "Key = 5" reads " 5".
    return text.mid(text.indexOf(u'=') + 1);
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    int value = 0;
    return TryParseInteger(ReadString(section, key), value) ? value : defaultValue;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    // Any nonzero integer is true; text that is no integer gives defaultValue.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::CheckName(const QString& what, const QString& name)
{
    // Blanks at either end would be trimmed away by ParseLine on the next read, so such a name
    // could never be found again.
    if (name.isEmpty() || name != name.trimmed() || name.contains(u'\r') || name.contains(u'\n') ||
        name.contains(QChar(0)))
        throw EIniError(
            QStringLiteral("The %1 name \"%2\" cannot be written to a settings file.").arg(what, name));
    if (!TCodePage1252::CanEncode(name))
        throw EIniError(QStringLiteral("The %1 name \"%2\" holds characters a settings file cannot store.")
                            .arg(what, name));
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    CheckName(QStringLiteral("section"), section);
    CheckName(QStringLiteral("key"), key);
    // A "]" would end the header early and a leading "[" would change the name read back; an "="
    // in a key, or a key starting with "[" or ";", would read back as another key, a header or a
    // comment.
    if (section.contains(u']') || section.startsWith(u'['))
        throw EIniError(
            QStringLiteral("The section name \"%1\" cannot be written to a settings file.").arg(section));
    if (key.contains(u'=') || key.startsWith(u'[') || key.startsWith(u';'))
        throw EIniError(QStringLiteral("The key name \"%1\" cannot be written to a settings file.").arg(key));
    if (value.contains(u'\r') || value.contains(u'\n') || value.contains(QChar(0)))
        throw EIniError(
            QStringLiteral("The value of %1 in section %2 holds a line break, which a settings file "
                           "cannot store.")
                .arg(key, section));
    if (!TCodePage1252::CanEncode(value))
        throw EIniError(
            QStringLiteral("The value of %1 in section %2 holds characters a settings file cannot "
                           "store.")
                .arg(key, section));

    int header = FindSection(section);
    if (header < 0) {
        // A new section goes at the end, set off by a blank line as the Windows build wrote them.
        if (!m_lines.isEmpty() && !m_lines.last().text.trimmed().isEmpty())
            m_lines.append(ParseLine(QString()));
        m_lines.append(ParseLine(QLatin1Char('[') + section + QLatin1Char(']')));
        header = m_lines.size() - 1;
        // The new header may be appended after a last line that had no break, so the file now
        // needs one.
        m_endsWithBreak = true;
    }
    const int entry = FindEntry(header, key);
    if (entry >= 0) {
        // Keep the key as spelled in the file, and any blanks around it.
        TLine& line = m_lines[entry];
        // Everything up to and including "=" is kept: writing 7 over "Key = 5" gives "Key =7".
        const QString newText = line.text.left(line.text.indexOf(u'=') + 1) + value;
        if (newText != line.text) {
            line.text = newText;
            m_modified = true;
        }
        return;
    }
    // A new key goes after the section's last entry, so blank lines and comments that close the
    // section stay after it; with no entries it follows the header.
    int insertAt = header + 1;
    const int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        if (m_lines[i].kind == TLineKind::Entry)
            insertAt = i + 1;
    }
    m_lines.insert(insertAt, ParseLine(key + QLatin1Char('=') + value));
    // A key appended at the very end must end with a break like the rest.
    if (insertAt == m_lines.size() - 1)
        m_endsWithBreak = true;
    m_modified = true;
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::DeleteKey(const QString& section, const QString& key)
{
    const int header = FindSection(section);
    // Removes every copy of the key in the first matching section; the search restarts because
    // removal shifts the indices.
    for (int entry = FindEntry(header, key); entry >= 0; entry = FindEntry(header, key)) {
        m_lines.removeAt(entry);
        m_modified = true;
    }
}

void TIniFile::EraseSection(const QString& section)
{
    // Every section of that name goes, each with all its lines.
    for (int header = FindSection(section); header >= 0; header = FindSection(section)) {
        int end = SectionEnd(header);
        // The blank line that set the section off goes with it.
        if (header > 0 && m_lines[header - 1].text.trimmed().isEmpty() && end == m_lines.size())
            --header;
        m_lines.remove(header, end - header);
        m_modified = true;
    }
}

bool TIniFile::TryParseInteger(const QString& text, int& value)
{
    QString digits = text.trimmed();
    bool negative = false;
    if (digits.startsWith(u'-') || digits.startsWith(u'+')) {
        negative = digits.startsWith(u'-');
        digits = digits.mid(1);
    }
    // Hexadecimal is written "$1F" or "0x1F", after any sign: "-$10" gives -16.
    int base = 10;
    if (digits.startsWith(u'$')) {
        base = 16;
        digits = digits.mid(1);
    } else if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        digits = digits.mid(2);
    }
    if (digits.isEmpty())
        return false;
    // The loop takes only digits of the chosen base; other characters, such as inner blanks, fail
    // the parse.
    for (QChar c : digits) {
        const bool ok =
            base == 10 ? (c >= u'0' && c <= u'9') : std::isxdigit(c.unicode() < 128 ? c.unicode() : 0);
        if (!ok)
            return false;
    }
    bool ok = false;
    const qulonglong magnitude = digits.toULongLong(&ok, base);
    if (!ok)
        return false;
    qint64 result = 0;
    if (base == 16) {
        // Hexadecimal covers the whole 32-bit pattern, so $FFFFFFFF is -1 as it was on Windows.
        if (magnitude > 0xFFFFFFFFull)
            return false;
        // "$FFFFFFFF" becomes the 32-bit pattern -1 and "$80000000" becomes INT_MIN.
        result = qint32(quint32(magnitude));
        if (negative)
            result = -result;
        // "-$80000000" negates INT_MIN to 2147483648, which this range check rejects.
        if (result < INT_MIN || result > INT_MAX)
            return false;
    } else {
        // 2147483648 is allowed only with a minus sign, giving INT_MIN.
        if (magnitude > 2147483648ull || (!negative && magnitude > 2147483647ull))
            return false;
        result = negative ? -qint64(magnitude) : qint64(magnitude);
    }
    value = int(result);
    return true;
}
