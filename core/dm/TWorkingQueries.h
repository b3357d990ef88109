#pragma once

#include "core/data/TDataset.h"
#include "core/dm/TDatasetRegistry.h"

// Scratch queries whose statements the screens and flows that use them set (a table browse, claim
// batches, the mail merge, the quick form), and the module's one-off questions.
class TWorkingQueries : protected TDataPart
{
public:
    TWorkingQueries(TDataSession& session, TDatasetRegistry& registry);

    TDataset qrySearch{m_partSession, QStringLiteral("qrySearch")};
    TDataset qryQuery{m_partSession, QStringLiteral("qryQuery")};
    TDataset User_Access{m_partSession, QStringLiteral("User_Access")};
    TDataset qBrowse{m_partSession, QStringLiteral("qBrowse")};
    TDataset qryBatch{m_partSession, QStringLiteral("qryBatch")};
    TDataset qryItems{m_partSession, QStringLiteral("qryItems")};
    TDataset qryMailMerge{m_partSession, QStringLiteral("qryMailMerge")};
    TDataset QuickForm{m_partSession, QStringLiteral("QuickForm")};
    TDataset Client_Count{m_partSession, QStringLiteral("Client_Count")};
};
