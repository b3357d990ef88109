/*
 * Builds a DDL script holding only the schema steps a database still lacks and runs it through
 * TScriptRunner. Script reads the system tables: PDF_KEY is widened only when it exists and is
 * narrower than PdfKeyLength, and each entry of Indexes is created only when no index of that name
 * exists. NeedsUpdate and Update each build the script afresh, so each one reflects the database
 * at the moment of the call.
 */
#include "clients/ClientSchema.h"

#include "core/db/TConnection.h"
#include "core/db/TScriptRunner.h"
#include "core/dm/ScalarQuery.h"

#include <QStringList>

namespace {

// Characters PDF_KEY holds; 0 when the table or column is not there (nothing to widen then).
int PdfKeyWidth(TConnection& db)
{
    // When no row matches, the result is null and toInt turns it into 0.
    return ScalarQuery(db, QStringLiteral("SELECT F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS R "
                                          "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE "
                                          "WHERE R.RDB$RELATION_NAME = 'ADDRESS_BOOK' AND "
                                          "R.RDB$FIELD_NAME = 'PDF_KEY'"))
        .toInt();
}

struct TExpressionIndex
{
    const char* Name;
    const char* Expression;
};

const TExpressionIndex Indexes[] = {
    {"IX_CLIENTS_UPPER_FAMILY", "UPPER(FAMILY_NAME)"},
    {"IX_CLIENTS_UPPER_POSTCODE", "UPPER(POSTCODE)"},
};

bool HasIndex(TConnection& db, const char* name)
{
    return !ScalarQuery(db, QStringLiteral("SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = :NAME"),
                        {{QStringLiteral("NAME"), QString::fromLatin1(name)}})
                .isNull();
}

QString Script(TConnection& db)
{
    QString script;
    const int width = PdfKeyWidth(db);
    // A width of 40 gives an ALTER to VARCHAR(100), while a width of 100 or more, or 0, adds
    // nothing.
    if (width > 0 && width < ClientSchema::PdfKeyLength)
        script += QStringLiteral("ALTER TABLE ADDRESS_BOOK ALTER COLUMN PDF_KEY TYPE VARCHAR(%1);\nCOMMIT;\n")
                      .arg(ClientSchema::PdfKeyLength);
    // Each statement is followed by its own COMMIT, so every step is committed separately.
    for (const TExpressionIndex& index : Indexes)
        if (!HasIndex(db, index.Name))
            script += QStringLiteral("CREATE INDEX %1 ON CLIENTS COMPUTED BY (%2);\nCOMMIT;\n")
                          .arg(QLatin1String(index.Name), QLatin1String(index.Expression));
    return script;
}

} // namespace

namespace ClientSchema {

bool NeedsUpdate(TConnection& db)
{
    return !Script(db).isEmpty();
}

bool Update(TConnection& db)
{
    const QString script = Script(db);
    // An empty script means there is nothing to run, and false is returned without touching the
    // database.
    if (script.isEmpty())
        return false;
    TScriptRunner(db).Run(script);
    return true;
}

} // namespace ClientSchema
