/*
 * Scans SQL text with one shared rule for what is not code. QuotedEnd finds the end of '…', "…"
 * and q'…' text, and SkipNonCode adds the two comment forms. ParseParams walks a statement with
 * these and rewrites named parameters to ?. MaskSecrets, IsIdentifier and QuoteIdentifier stand on
 * their own and serve display and the building of names.
 */
#include "core/db/TSqlScanner.h"

#include <QRegularExpression>

namespace TSqlScanner {

namespace {

bool IsNameStart(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

bool IsNamePart(QChar c)
{
    return IsNameStart(c) || (c >= u'0' && c <= u'9') || c == u'$';
}

// Index just past a literal, identifier or comment that starts at i, or i when none starts there.
int SkipNonCode(const QString& sql, int i)
{
    const int n = sql.size();
    const QChar c = sql[i];
    const int quoted = QuotedEnd(sql, i);
    if (quoted >= 0)
        return quoted;
    if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
        const int end = sql.indexOf(u'\n', i);
        return end < 0 ? n : end;
    }
    if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
        const int end = sql.indexOf(QStringLiteral("*/"), i + 2);
        return end < 0 ? n : end + 2;
    }
    return i;
}

} // namespace

int QuotedEnd(const QString& sql, int start)
{
    const int n = sql.size();
    const QChar c = sql[start];
    if (c == u'\'' || c == u'"') {
        // An unclosed literal runs to the end of the text, so n is returned. For 'it''s' at 0, the
        // doubled quote at 3 is stepped over and 7 comes back, the literal's length.
        int j = start + 1;
        while (j < n) {
            if (sql[j] == c) {
                if (j + 1 < n && sql[j + 1] == c) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return n;
    }
    // q'<…>' with a delimiter of choice: brackets close with their partner, anything else with itself.
    if ((c == u'q' || c == u'Q') && start + 2 < n && sql[start + 1] == u'\'' &&
        (start == 0 || !IsNamePart(sql[start - 1]))) {
        // A q right after a name character ends that name, so only a free-standing q opens a
        // literal. For q'{a}' at 0 the loop finds '}' at 4 followed by a quote and returns 6.
        const QChar open = sql[start + 2];
        const QChar close = open == u'('   ? u')'
                            : open == u'[' ? u']'
                            : open == u'{' ? u'}'
                            : open == u'<' ? u'>'
                                           : open;
        for (int j = start + 3; j + 1 < n; ++j)
            if (sql[j] == close && sql[j + 1] == u'\'')
                return j + 2;
        return n;
    }
    return -1;
}

TParsedParams ParseParams(const QString& sql)
{
    TParsedParams result;
    result.Sql.reserve(sql.size());
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const int skipped = SkipNonCode(sql, i);
        if (skipped != i) {
            result.Sql += QStringView(sql).mid(i, skipped - i);
            i = skipped;
            continue;
        }
        const QChar c = sql[i];
        // "::" is copied whole so that its second colon is never read as the start of a parameter.
        if (c == u':' && i + 1 < n && sql[i + 1] == u':') {
            result.Sql += QStringLiteral("::");
            i += 2;
            continue;
        }
        // A name right after an identifier character is part of something else (e.g. a time literal
        // inside a string is already skipped; "a:b" without spaces is not valid SQL anyway).
        if (c == u':' && i + 1 < n && IsNameStart(sql[i + 1])) {
            int j = i + 1;
            while (j < n && IsNamePart(sql[j]))
                ++j;
            // For example, "WHERE ID = :id" becomes "WHERE ID = ?" with the name "ID".
            result.Names << sql.mid(i + 1, j - i - 1).toUpper();
            result.Sql += u'?';
            i = j;
            continue;
        }
        if (c == u':' && i + 1 < n && sql[i + 1] == u'"') {
            // :"Quoted Name" keeps its case.
            const int end = SkipNonCode(sql, i + 1);
            // For :"a""b" at 0 the quoted name ends at 7. The four characters between the outer
            // quotes, a""b, become the name a"b.
            result.Names << sql.mid(i + 2, end - i - 3).replace(QStringLiteral("\"\""), QStringLiteral("\""));
            result.Sql += u'?';
            i = end;
            continue;
        }
        // A lone ':' and every other code character pass through unchanged.
        result.Sql += c;
        ++i;
    }
    return result;
}

QString MaskSecrets(const QString& sql)
{
    static const QRegularExpression password(QStringLiteral("(\\bPASSWORD\\s*)'(?:[^']|'')*'"),
                                             QRegularExpression::CaseInsensitiveOption);
    QString masked = sql;
    // \1 keeps the keyword and its spacing. The whole literal, including any '' inside it, becomes
    // five asterisks, so its length is hidden as well.
    masked.replace(password, QStringLiteral("\\1'*****'"));
    return masked;
}

bool IsIdentifier(const QString& name)
{
    // Unlike IsNameStart, this test does not let an underscore open a plain identifier.
    if (name.isEmpty() || name.size() > 63 ||
        !((name[0] >= u'A' && name[0] <= u'Z') || (name[0] >= u'a' && name[0] <= u'z')))
        return false;
    for (QChar c : name)
        if (!IsNamePart(c))
            return false;
    return true;
}

QString QuoteIdentifier(const QString& name)
{
    QString inner = name;
    // For a"b the result is "a""b".
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

} // namespace TSqlScanner
