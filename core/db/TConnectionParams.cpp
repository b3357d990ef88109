/*
 * Splits Database into host, port and path with one pattern, and rebuilds from those parts the
 * target string the client library takes.
 */
#include "core/db/TConnectionParams.h"

#include <QRegularExpression>

namespace {

// "host:path" or "host/port:path". A single letter before the colon is a Windows drive, not a host.
const QRegularExpression& ServerPattern()
{
    // "db.lan/3051:/srv/a.fdb" gives host db.lan, port 3051 and path /srv/a.fdb; "C:\a.fdb" fails
    // the two-character host rule, so it stays embedded.
    static const QRegularExpression pattern(
        QStringLiteral("^([A-Za-z0-9_.\\-]{2,}|\\[[0-9A-Fa-f:]+\\])(?:/(\\d{1,5}))?:(.+)$"));
    return pattern;
}

} // namespace

bool TConnectionParams::IsEmbedded() const
{
    return Host().isEmpty();
}

QString TConnectionParams::Host() const
{
    const auto match = ServerPattern().match(Database.trimmed());
    return match.hasMatch() ? match.captured(1) : QString();
}

int TConnectionParams::Port() const
{
    const auto match = ServerPattern().match(Database.trimmed());
    return match.hasMatch() ? match.captured(2).toInt() : 0;
}

QString TConnectionParams::FilePath() const
{
    const auto match = ServerPattern().match(Database.trimmed());
    return match.hasMatch() ? match.captured(3) : Database.trimmed();
}

QString TConnectionParams::ConnectString() const
{
    if (IsEmbedded())
        return FilePath();
    // A port of 0, whether absent or written as 0, is left out, giving "host:path".
    QString result = Host();
    if (Port() != 0)
        result += u'/' + QString::number(Port());
    return result + u':' + FilePath();
}
