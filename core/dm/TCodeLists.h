/*
 * Holds one dataset object per practice code table and per list derived from them, each built on
 * the session of its TDataPart base and named by the string beside it. The base is constructed
 * before these member initialisers run, so m_partSession is already bound when each dataset is
 * made. The constructor receives the registry in which statements, masters and flags are defined.
 * The registry, not this class, records which datasets open at start and in what order.
 */
#pragma once

#include "core/data/TDataset.h"
#include "core/dm/TDatasetRegistry.h"

// The practice's code tables and the lists drawn from them, every one declared in one table
// (TCodeLists.cpp): its statement and whether it opens at start.
class TCodeLists : protected TDataPart
{
public:
    // Define is handed the addresses of these members and keeps them in the registry's lists. This
    // object must therefore stay alive and in place for as long as the registry is used.
    TCodeLists(TDataSession& session, TDatasetRegistry& registry);

    // Code tables, whole, in their listing order.
    TDataset Account_Map{m_partSession, QStringLiteral("Account_Map")};
    // Find looks up the quoted string, not the member name, and the registry upper-cases it. Two
    // names differing only in case would share one entry, and the later Define would replace the
    // earlier one.
    TDataset Address_Book{m_partSession, QStringLiteral("Address_Book")};
    TDataset Address_List{m_partSession, QStringLiteral("Address_List")};
    TDataset Audiogram_Type{m_partSession, QStringLiteral("Audiogram_Type")};
    TDataset Authorised_Persons{m_partSession, QStringLiteral("Authorised_Persons")};
    TDataset Battery_Sizes{m_partSession, QStringLiteral("Battery_Sizes")};
    TDataset Calendar_Holidays{m_partSession, QStringLiteral("Calendar_Holidays")};
    TDataset Calendar_Labels{m_partSession, QStringLiteral("Calendar_Labels")};
    TDataset Calendar_Views{m_partSession, QStringLiteral("Calendar_Views")};
    TDataset Client_Type{m_partSession, QStringLiteral("Client_Type")};
    TDataset Colours{m_partSession, QStringLiteral("Colours")};
    TDataset Companies{m_partSession, QStringLiteral("Companies")};
    TDataset Connectors{m_partSession, QStringLiteral("Connectors")};
    TDataset Consumables{m_partSession, QStringLiteral("Consumables")};
    TDataset Devices{m_partSession, QStringLiteral("Devices")};
    TDataset Devices_Technology{m_partSession, QStringLiteral("Devices_Technology")};
    TDataset eClaims_Errors{m_partSession, QStringLiteral("eClaims_Errors")};
    TDataset eClaims_Log{m_partSession, QStringLiteral("eClaims_Log")};
    TDataset Fittings_Status{m_partSession, QStringLiteral("Fittings_Status")};
    TDataset Fittings_Type{m_partSession, QStringLiteral("Fittings_Type")};
    TDataset FittingsWhyMonaural{m_partSession, QStringLiteral("FittingsWhyMonaural")};
    TDataset Industrial_Letters{m_partSession, QStringLiteral("Industrial_Letters")};
    TDataset Insurance_Companies{m_partSession, QStringLiteral("Insurance_Companies")};
    TDataset Items{m_partSession, QStringLiteral("Items")};
    TDataset Minor_CSIDs{m_partSession, QStringLiteral("Minor_CSIDs")};
    TDataset Notes_Type{m_partSession, QStringLiteral("Notes_Type")};
    TDataset OHS_Fees{m_partSession, QStringLiteral("OHS_Fees")};
    TDataset Orders_Client_Type{m_partSession, QStringLiteral("Orders_Client_Type")};
    TDataset Orders_Forms{m_partSession, QStringLiteral("Orders_Forms")};
    TDataset Orders_Material{m_partSession, QStringLiteral("Orders_Material")};
    TDataset Orders_Order_Code{m_partSession, QStringLiteral("Orders_Order_Code")};
    TDataset Orders_Order_Type{m_partSession, QStringLiteral("Orders_Order_Type")};
    TDataset Orders_Shell{m_partSession, QStringLiteral("Orders_Shell")};
    TDataset Orders_Style{m_partSession, QStringLiteral("Orders_Style")};
    TDataset Orders_Third_Party{m_partSession, QStringLiteral("Orders_Third_Party")};
    TDataset Orders_Tubing{m_partSession, QStringLiteral("Orders_Tubing")};
    TDataset Orders_Vent{m_partSession, QStringLiteral("Orders_Vent")};
    TDataset Orders_Wax{m_partSession, QStringLiteral("Orders_Wax")};
    TDataset Postcodes{m_partSession, QStringLiteral("Postcodes")};
    TDataset Practitioners{m_partSession, QStringLiteral("Practitioners")};
    TDataset Program_Defaults{m_partSession, QStringLiteral("Program_Defaults")};
    TDataset Provider_Numbers{m_partSession, QStringLiteral("Provider_Numbers")};
    TDataset Recalls_Code{m_partSession, QStringLiteral("Recalls_Code")};
    TDataset Receivers{m_partSession, QStringLiteral("Receivers")};
    TDataset Resources{m_partSession, QStringLiteral("Resources")};
    TDataset Sites{m_partSession, QStringLiteral("Sites")};
    TDataset Suppliers{m_partSession, QStringLiteral("Suppliers")};
    TDataset Tags{m_partSession, QStringLiteral("Tags")};
    TDataset Templates{m_partSession, QStringLiteral("Templates")};
    TDataset Tiers{m_partSession, QStringLiteral("Tiers")};
    TDataset Tips{m_partSession, QStringLiteral("Tips")};
    TDataset Titles{m_partSession, QStringLiteral("Titles")};
    TDataset Tympanogram_Type{m_partSession, QStringLiteral("Tympanogram_Type")};
    TDataset Word_Lists{m_partSession, QStringLiteral("Word_Lists")};
    // Member order here sets only construction and destruction order; All() lists datasets in the
    // order of the Define calls.
    TDataset Noise_Surveys{m_partSession, QStringLiteral("Noise_Surveys")};

    // Lists drawn from them: the active rows, the rows a pick list offers, the catalogue's tables and roles.
    TDataset Practitioner_List{m_partSession, QStringLiteral("Practitioner_List")};
    // These lists are plain datasets like the tables above. What makes one a list of active or
    // pickable rows is only the statement Define gives it.
    TDataset Claim_Practitioner_List{m_partSession, QStringLiteral("Claim_Practitioner_List")};
    TDataset Site_Addresses{m_partSession, QStringLiteral("Site_Addresses")};
    TDataset Tier_List{m_partSession, QStringLiteral("Tier_List")};
    TDataset Active_Resources{m_partSession, QStringLiteral("Active_Resources")};
    TDataset Active_Provider_Numbers{m_partSession, QStringLiteral("Active_Provider_Numbers")};
    TDataset Active_Minor_CSIDs{m_partSession, QStringLiteral("Active_Minor_CSIDs")};
    TDataset Table_List{m_partSession, QStringLiteral("Table_List")};
    TDataset Roles{m_partSession, QStringLiteral("Roles")};
    // Find ignores case, so this dataset is found as qryPostcode, QRYPOSTCODE or any other mix.
    TDataset qryPostcode{m_partSession, QStringLiteral("qryPostcode")};
};
