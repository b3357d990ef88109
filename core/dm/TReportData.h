/*
 * Holds the current client's clinical report datasets on the part's session. The constructor
 * defines them all, with Reports taking the clients dataset passed in as its master.
 */
#pragma once

#include "core/data/TDataset.h"
#include "core/dm/TDatasetRegistry.h"

// The current client's clinical reports and, following `Reports`, the tests, copies and people of the
// current report.
class TReportData : protected TDataPart
{
public:
    // Define is called with the addresses of these members, and the registry keeps them in its
    // lists.
    TReportData(TDataSession& session, TDatasetRegistry& registry, TDataset& clients);

    TDataset Reports{m_partSession, QStringLiteral("Reports")};
    TDataset Reports_PTA{m_partSession, QStringLiteral("Reports_PTA")};
    TDataset Reports_Speech{m_partSession, QStringLiteral("Reports_Speech")};
    TDataset Reports_Impedance{m_partSession, QStringLiteral("Reports_Impedance")};
    TDataset Reports_ABR{m_partSession, QStringLiteral("Reports_ABR")};
    TDataset Reports_ECoG{m_partSession, QStringLiteral("Reports_ECoG")};
    TDataset Reports_Copies{m_partSession, QStringLiteral("Reports_Copies")};
    TDataset CopiesTo{m_partSession, QStringLiteral("CopiesTo")};
    TDataset Report_By{m_partSession, QStringLiteral("Report_By")};
    TDataset CoSigned{m_partSession, QStringLiteral("CoSigned")};
    TDataset Referred_By{m_partSession, QStringLiteral("Referred_By")};
};
