/*
 * Tidies text in one pass, copying each non-blank character and replacing each run of blanks with
 * one space, or with two when the run follows a full stop and holds at least two blanks.
 */
#include "core/data/TextRules.h"

QString TrimColumnText(const QString& text)
{
    const QString trimmed = text.trimmed();
    QString out;
    out.reserve(trimmed.size());
    for (qsizetype i = 0; i < trimmed.size();) {
        const QChar c = trimmed.at(i);
        if (!c.isSpace()) {
            out += c;
            ++i;
            continue;
        }
        qsizetype run = 0;
        while (i < trimmed.size() && trimmed.at(i).isSpace()) {
            ++run;
            ++i;
        }
        const bool afterFullStop = !out.isEmpty() && out.back() == u'.';
        // "End.  Next" keeps both spaces, while "End. Next" and "a   b" each get one.
        out += afterFullStop && run >= 2 ? QStringLiteral("  ") : QStringLiteral(" ");
    }
    return out;
}
