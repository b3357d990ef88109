/*
 * Declares each client dataset as a public member built on the part's session, under a name string
 * equal to its member name. The constructor then gives each one its SQL and flags through the
 * registry.
 */
#pragma once

#include "core/data/TDataset.h"
#include "core/dm/TDatasetRegistry.h"

// The client list and every dataset of the current client's records, following `Clients`.
class TClientData : protected TDataPart
{
public:
    // Every member below is already constructed when this body runs, because members are
    // initialised before the constructor body.
    TClientData(TDataSession& session, TDatasetRegistry& registry);

    // The master of the other datasets here; their queries take :CLIENT_PK, or :SITE_PK for
    // ClientLocation.
    TDataset Clients{m_partSession, QStringLiteral("Clients")};
    TDataset Client_Lookup{m_partSession, QStringLiteral("Client_Lookup")};
    TDataset Claims{m_partSession, QStringLiteral("Claims")};
    TDataset Claim_List{m_partSession, QStringLiteral("Claim_List")};
    TDataset Fittings{m_partSession, QStringLiteral("Fittings")};
    TDataset Fitting_List{m_partSession, QStringLiteral("Fitting_List")};
    TDataset OwnerList{m_partSession, QStringLiteral("OwnerList")};
    TDataset Notes{m_partSession, QStringLiteral("Notes")};
    TDataset Recalls{m_partSession, QStringLiteral("Recalls")};
    TDataset Repairs{m_partSession, QStringLiteral("Repairs")};
    TDataset Orders{m_partSession, QStringLiteral("Orders")};
    TDataset Consumable_Issues{m_partSession, QStringLiteral("Consumable_Issues")};
    TDataset Documents{m_partSession, QStringLiteral("Documents")};
    TDataset MailOuts{m_partSession, QStringLiteral("MailOuts")};
    TDataset Client_Notes{m_partSession, QStringLiteral("Client_Notes")};
    TDataset Appointments{m_partSession, QStringLiteral("Appointments")};
    // Linked to the current client by SITE_PK, not CLIENT_PK, so it follows the client's site.
    TDataset ClientLocation{m_partSession, QStringLiteral("ClientLocation")};
    // The external client index: opened at start only when the practice keeps one.
    TDataset PMI{m_partSession, QStringLiteral("PMI")};
};
