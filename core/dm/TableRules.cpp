#include "core/dm/TableRules.h"

TDataConventions DataConventions()
{
    TDataConventions conventions;
    conventions.DisplayFormats.insert(QStringLiteral("CURRENCY"), QStringLiteral("$,0.00;-$,0.00"));
    conventions.FlagDomains = {QStringLiteral("BOOLEANN"), QStringLiteral("BOOLEANY")};
    return conventions;
}

const QList<TDatasetDefault>& DatasetDefaults()
{
    static const QList<TDatasetDefault> defaults{
        // The general list gives WARRANTY_REPAIR the devices' 3 months; on a repair it is a flag.
        {"Repairs", "WARRANTY_REPAIR", "'F'"},
        {"Consumable_Issues", "TAG", "0"},
        {"Calendar", "CREATED_BY", "USER"},
        {"Calendar", "OBJECT_ID", "GETGUID()"},
        {"Calendar_Tasks", "CAPTION", "'New Task'"},
        {"Calendar_Resources", "CAPTION", "'New Resource'"},
        {"Calendar_Resources", "CAPTION_COLOUR", "14024703"},
        {"Resources", "CAPTION", "'New Resource'"},
        {"Resources", "CAPTION_COLOUR", "14024703"},
        // The one row of the current provider: its key is always 1.
        {"Service_Provider", "PRIMARY_KEY", "1"},
    };
    return defaults;
}

const QList<TBlankIsNullColumns>& BlankIsNullColumns()
{
    static const QList<TBlankIsNullColumns> columns{
        {"DEVICES", {"MODEL", "STYLE", "DEVICE_CODE", "BATTERY_SIZE", "TIER", "PART_NUMBER"}},
        // A cleared error code must leave no code behind, or the claim still reads as rejected.
        {"CLAIMS", {"ERROR_CODE"}},
    };
    return columns;
}

void DeclareTableRules(TDataSession& session)
{
    session.SetConventions(DataConventions());
    for (const TDatasetDefault& each : DatasetDefaults())
        session.SetDatasetDefault(QLatin1String(each.Dataset), QLatin1String(each.Column),
                                  QLatin1String(each.Expression));
    for (const TBlankIsNullColumns& each : BlankIsNullColumns()) {
        QStringList names;
        for (const char* column : each.Columns)
            names << QLatin1String(column);
        session.SetBlankIsNull(QLatin1String(each.Table), names);
    }
}
