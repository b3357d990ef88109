#include "schema/TSchema.h"

#include "core/db/TConnection.h"

namespace TSchema {

QString CurrentVersion()
{
    return QStringLiteral("5.0.5.6");
}

void CreateDatabase(TConnection& db)
{
    db.CreateDatabase();
}

}  // namespace TSchema
