#pragma once

#include "core/data/TDataset.h"
#include "core/dm/TDatasetRegistry.h"

// The fee schedule in force for a date and the provider the claims are made under.
class TScheduleData : protected TDataPart
{
public:
    TScheduleData(TDataSession& session, TDatasetRegistry& registry);

    TDataset ActiveFees{m_partSession, QStringLiteral("ActiveFees")};
    TDataset ActiveItems{m_partSession, QStringLiteral("ActiveItems")};
    TDataset ActiveItem{m_partSession, QStringLiteral("ActiveItem")};
    TDataset ActiveTiers{m_partSession, QStringLiteral("ActiveTiers")};
    TDataset Default_Provider{m_partSession, QStringLiteral("Default_Provider")};
    TDataset Service_Provider{m_partSession, QStringLiteral("Service_Provider")};
};
