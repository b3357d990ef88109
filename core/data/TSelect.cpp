/*
 * Splits a select statement into its clause texts and rebuilds the statement from them.
 * TopLevelClauses walks the SQL once, skipping quoted text, comments and anything inside brackets,
 * and records where each known keyword and its body start. Parse cuts out the text between one
 * keyword and the next and files it under that clause. MainTable and MainAlias read words from the
 * start of the FROM text through FirstWord.
 */
#include "core/data/TSelect.h"

#include <QList>
#include <QRegularExpression>
#include <stdexcept>

namespace {

// Positions of the top-level keywords of a select: outside strings, quoted names, comments, brackets.
struct TClause
{
    QString Keyword;
    qsizetype Start; // of the keyword
    qsizetype BodyStart;
};

bool IsWordChar(QChar c)
{
    // '$' counts as part of a word, so "A$FROM" holds no FROM keyword.
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

QList<TClause> TopLevelClauses(const QString& sql)
{
    static const QStringList keywords = {QStringLiteral("SELECT"),   QStringLiteral("FROM"),
                                         QStringLiteral("WHERE"),    QStringLiteral("GROUP BY"),
                                         QStringLiteral("ORDER BY"), QStringLiteral("HAVING")};
    QList<TClause> clauses;
    int depth = 0;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql.at(i);
        // A doubled quote ('' or "") stays inside the string. An unclosed quote runs to the end,
        // leaving i at n + 1, which ends the loop.
        if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            while (j < n) {
                if (sql.at(j) == c) {
                    if (j + 1 < n && sql.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            i = j + 1;
            continue;
        }
        // Stops at the newline, which the final ++i then passes over. An unclosed block comment
        // below likewise runs to the end.
        if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            while (i < n && sql.at(i) != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            continue;
        }
        if (c == u'(') {
            ++depth;
            ++i;
            continue;
        }
        if (c == u')') {
            --depth;
            ++i;
            continue;
        }
        // Only a whole word at depth 0 is compared, so "FROMAGE" or a FROM inside a subquery's
        // brackets is ignored.
        if (depth == 0 && IsWordChar(c) && (i == 0 || !IsWordChar(sql.at(i - 1)))) {
            qsizetype j = i;
            while (j < n && IsWordChar(sql.at(j)))
                ++j;
            QString word = sql.mid(i, j - i).toUpper();
            qsizetype bodyStart = j;
            // GROUP or ORDER followed by blanks and BY becomes one keyword, and its body starts
            // after BY. In "ORDER\n  by NAME" the body is "NAME".
            if (word == u"GROUP" || word == u"ORDER") {
                static const QRegularExpression by(QStringLiteral("^\\s+BY\\b"),
                                                   QRegularExpression::CaseInsensitiveOption);
                const auto match = by.match(sql.mid(j));
                if (match.hasMatch()) {
                    word += QStringLiteral(" BY");
                    bodyStart = j + match.capturedLength();
                }
            }
            if (keywords.contains(word))
                clauses << TClause{word, i, bodyStart};
            // Words that are not keywords are skipped whole.
            i = j;
            continue;
        }
        ++i;
    }
    return clauses;
}

// Skips blanks and returns a double-quoted name as written, without its quotes, or else the run of
// word characters in upper case. At a character such as ',' it returns an empty string and leaves
// pos there.
QString FirstWord(const QString& text, qsizetype& pos)
{
    while (pos < text.size() && text.at(pos).isSpace())
        ++pos;
    if (pos >= text.size())
        return {};
    if (text.at(pos) == u'"') {
        const qsizetype end = text.indexOf(u'"', pos + 1);
        const QString word = text.mid(pos + 1, (end < 0 ? text.size() : end) - pos - 1);
        pos = end < 0 ? text.size() : end + 1;
        return word;
    }
    const qsizetype start = pos;
    while (pos < text.size() && IsWordChar(text.at(pos)))
        ++pos;
    return text.mid(start, pos - start).toUpper();
}

} // namespace

// FROM is always written. WHERE, GROUP BY and ORDER BY are left out when blank, and the clauses
// always come in this order.
QString TSelect::Text() const
{
    QString sql = QStringLiteral("SELECT ") + Columns + QStringLiteral("\nFROM ") + From;
    if (!Where.trimmed().isEmpty())
        sql += QStringLiteral("\nWHERE ") + Where;
    if (!GroupBy.trimmed().isEmpty())
        sql += QStringLiteral("\nGROUP BY ") + GroupBy;
    if (!OrderBy.trimmed().isEmpty())
        sql += QStringLiteral("\nORDER BY ") + OrderBy;
    return sql;
}

TSelect TSelect::Parse(const QString& sql)
{
    // Only blanks may come before the first keyword, and that keyword must be SELECT.
    const QList<TClause> clauses = TopLevelClauses(sql);
    if (clauses.isEmpty() || clauses.first().Keyword != u"SELECT" ||
        !sql.left(clauses.first().Start).trimmed().isEmpty())
        throw std::invalid_argument("Not a select statement: " + sql.left(80).toStdString());
    TSelect select;
    select.Columns.clear();
    bool haveFrom = false;
    for (qsizetype k = 0; k < clauses.size(); ++k) {
        const qsizetype end = k + 1 < clauses.size() ? clauses.at(k + 1).Start : sql.size();
        // The body runs from the end of the keyword to the start of the next one, trimmed and
        // without a trailing ';'.
        QString body = sql.mid(clauses.at(k).BodyStart, end - clauses.at(k).BodyStart).trimmed();
        if (body.endsWith(u';'))
            body.chop(1);
        const QString& keyword = clauses.at(k).Keyword;
        // A SELECT that is not the first clause, or a second FROM, falls to the throw. "SELECT a
        // FROM t UNION SELECT b FROM u" therefore fails at its second SELECT.
        if (keyword == u"SELECT" && k == 0)
            select.Columns = body;
        else if (keyword == u"FROM" && !haveFrom) {
            select.From = body;
            haveFrom = true;
        } else if (keyword == u"WHERE")
            select.Where = body;
        else if (keyword == u"GROUP BY")
            select.GroupBy = body;
        else if (keyword == u"ORDER BY")
            select.OrderBy = body;
        else if (keyword == u"HAVING")
            select.GroupBy += QStringLiteral(" HAVING ") + body;
        else
            throw std::invalid_argument("Unexpected " + keyword.toStdString() +
                                        " in: " + sql.left(80).toStdString());
    }
    // "SELECT FROM t" fails here because its columns are empty.
    if (!haveFrom || select.Columns.isEmpty())
        throw std::invalid_argument("A select needs columns and FROM: " + sql.left(80).toStdString());
    return select;
}

QString TSelect::MainTable() const
{
    // For From "clients c join orders o ..." this gives "CLIENTS". A double-quoted name keeps its
    // case.
    qsizetype pos = 0;
    return FirstWord(From, pos);
}

// "CLIENTS C LEFT JOIN ..." and "CLIENTS AS C" give "C". "CLIENTS LEFT JOIN ..." gives "CLIENTS".
// So does "CLIENTS, ORDERS", because at the comma FirstWord returns "", which is in notAlias.
QString TSelect::MainAlias() const
{
    qsizetype pos = 0;
    const QString table = FirstWord(From, pos);
    QString next = FirstWord(From, pos);
    if (next == u"AS")
        next = FirstWord(From, pos);
    static const QStringList notAlias = {
        QStringLiteral("JOIN"), QStringLiteral("LEFT"),  QStringLiteral("RIGHT"),   QStringLiteral("INNER"),
        QStringLiteral("FULL"), QStringLiteral("CROSS"), QStringLiteral("NATURAL"), QStringLiteral("")};
    return notAlias.contains(next) ? table : next;
}
