/*
 * Checks that a login name is a plain SQL identifier and quotes it for GRANT or REVOKE text.
 * Quoted checks the name first, so it never returns text for a name IsValid refuses.
 */
#include "core/rights/SqlIdentifier.h"

#include <stdexcept>

namespace SqlIdentifier {

bool IsValid(const QString& name)
{
    if (name.isEmpty() || name.size() > 63)
        return false;
    for (int i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
        const bool other = (c >= u'0' && c <= u'9') || c == u'_' || c == u'$';
        // Only letters may come first, so "A1$" passes while "1A" and "_A" fail.
        if (!(letter || (i > 0 && other)))
            return false;
    }
    return true;
}

QString Quoted(const QString& name)
{
    if (!IsValid(name))
        throw std::invalid_argument("not a plain SQL identifier");
    return QLatin1Char('"') + name.toUpper() + QLatin1Char('"');
}

} // namespace SqlIdentifier
