/*
 * Joins the trimmed name line, each non-blank address line, and city and postcode with newlines,
 * then adds the salutation when asked.
 */
#include "clients/AddressBlock.h"

#include <QStringList>

QString TAddressBlock::Text(bool includeSalutation) const
{
    QStringList lines{NameLine.trimmed()};
    for (const QString& line : {Line1, Line2})
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    lines << City.trimmed() + QStringLiteral("  ") + Postcode.trimmed();
    QString text = lines.join(u'\n');
    if (includeSalutation)
        text += QStringLiteral("\n\n\nDear ") + SalutationName.trimmed() + QStringLiteral("\n\n");
    return text;
}
