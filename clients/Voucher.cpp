/*
 * Checks and takes apart OHS voucher numbers. A cached, anchored pattern decides whether a text is
 * a voucher, and VoucherIssueDate reads the DDMMYYYY part after the dash. VoucherEntryError
 * combines the two into the message an editor shows on entry, and ClientOHSNumber reads a client's
 * stored voucher.
 */
#include "clients/Voucher.h"

#include "core/db/TConnection.h"
#include "core/dm/ScalarQuery.h"
#include "core/messages/TMessenger.h"

namespace Voucher {

const QRegularExpression& Pattern()
{
    // Built once on first call and then shared; the anchored form makes a match cover the whole
    // text, so only texts of 10 or 19 characters can match.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral(
        "([A-Za-z0-9]{10}|[A-Za-z0-9]{10}-((0[1-9]|[12][0-9])|(30|31))(0[0-9]|1[012])(19|20)[0-9]{2})")));
    return pattern;
}

bool MatchesPattern(const QString& text)
{
    return Pattern().match(text).hasMatch();
}

QString ClientPart(const QString& voucher)
{
    return voucher.left(ClientPartLength);
}

} // namespace Voucher

QDate VoucherIssueDate(const QString& voucher, bool showErrors)
{
    const qsizetype dash = voucher.indexOf(u'-');
    // At most eight characters are taken after the first dash, so "ABCDE12345-15032021" gives
    // "15032021" and the date 15 March 2021; a text with no dash gives an empty part and an
    // invalid date.
    const QString part = dash < 0 ? QString() : voucher.mid(dash + 1, 8);
    if (part.isEmpty())
        return {};
    const QString message = QString::fromLatin1(Voucher::InvalidIssueDateText);
    if (part.size() != 8 && showErrors)
        StopWithError(message);
    bool digits = part.size() == 8;
    // isDigit also accepts digits of other scripts, so the code limit keeps the part to 0-9 before
    // toInt reads it.
    for (const QChar c : part)
        digits = digits && c.isDigit() && c.unicode() < 128;
    const QDate date =
        digits ? QDate(part.mid(4, 4).toInt(), part.mid(2, 2).toInt(), part.left(2).toInt()) : QDate();
    if (!date.isValid() && showErrors)
        ShowMessageBox(message, TMessageKind::Error);
    return date.isValid() ? date : QDate();
}

QString VoucherEntryError(const QString& voucher)
{
    if (voucher.isEmpty())
        return {};
    if (!Voucher::MatchesPattern(voucher))
        return QString::fromLatin1(Voucher::InvalidPatternText);
    // Once the pattern has matched, a text longer than ten characters has a date part; the pattern
    // does not tie day to month, so "31042021" passes it and is refused here.
    if (voucher.size() > Voucher::ClientPartLength && !VoucherIssueDate(voucher, false).isValid())
        return QString::fromLatin1(Voucher::InvalidIssueDateText);
    return {};
}

QString ClientOHSNumber(TConnection& db, qint64 clientPk)
{
    return ScalarQuery(db, QStringLiteral("SELECT OHS_NUMBER FROM CLIENTS WHERE CLIENT_PK = :CLIENT_PK"),
                       {{QStringLiteral("CLIENT_PK"), clientPk}})
        .toString();
}
