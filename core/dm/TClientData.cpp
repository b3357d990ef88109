/*
 * Gives each client dataset its SQL and flags through the registry. The full client list and a
 * read-only lookup share one ORDER BY. The per-client datasets are defined with Clients as master
 * and a link field list. Most of them filter on :CLIENT_PK, while ClientLocation links on SITE_PK.
 * Flags choose whether a dataset is opened at start (Open, or None when it is not) and whether it
 * may be edited (ReadOnly).
 */
#include "core/dm/TClientData.h"

TClientData::TClientData(TDataSession& session, TDatasetRegistry& registry) : TDataPart(session)
{
    using enum TDatasetRegistry::TFlags;
    // The link field list passed with &Clients to every dataset whose query filters on :CLIENT_PK.
    const QStringList client{QStringLiteral("CLIENT_PK")};
    // Column list shared by Client_Lookup and PMI. ADDRESS joins both address lines and the city
    // with single spaces, each null taken as empty, so a client with only CITY 'Perth' gets '
    // Perth' rather than null.
    const QString clientAddress = QStringLiteral(
        "CLIENT_PK, EXTERNAL_ID, LOOKUP_ID, DOB, ADDRESS_LINE_1, ADDRESS_LINE_2, CITY, POSTCODE, PHONE_1, "
        "PHONE_2, LIST_NAME, ADDRESS_NAME, OBJECT_ID, COALESCE(ADDRESS_LINE_1, '') || ' ' || "
        "COALESCE(ADDRESS_LINE_2, '') || ' ' || COALESCE(CITY, '') AS ADDRESS");

    // LIST_NAME, then CLIENT_PK, written as the expression of the index that keeps this order.
    const QString clientOrder = QStringLiteral(
        " ORDER BY COALESCE(FAMILY_NAME, '') || ', ' || COALESCE(GIVEN_NAME, '') || ASCII_CHAR(1) || "
        "LPAD(CLIENT_PK, 10, '0')");
    // Clients and Client_Lookup both use clientOrder, so their rows come in the same order.
    // ASCII_CHAR(1) sorts below any printable character, so 'Smith, Jo' sorts before 'Smith,
    // Joan'. LPAD makes key 9 sort before 10 as text ('0000000009' < '0000000010').
    registry.Define(Clients, "SELECT * FROM CLIENTS" + clientOrder, Open);
    Clients.SetBlankIsNull(true);
    // Only the lookup columns plus the computed ADDRESS, read-only and in Clients order.
    registry.Define(Client_Lookup, "SELECT " + clientAddress + " FROM CLIENTS" + clientOrder,
                    Open | ReadOnly);
    // Newest service first; ITEM orders claims made on the same date.
    registry.Define(
        Claims,
        QStringLiteral("SELECT * FROM CLAIMS WHERE CLIENT_PK = :CLIENT_PK ORDER BY SERVICE_DATE DESC, ITEM"),
        Open, &Clients, client);
    // The inner JOIN adds the client's LIST_NAME, so a claim whose CLIENT_PK has no client row is
    // left out of this list.
    registry.Define(
        Claim_List,
        QStringLiteral("SELECT C.CLAIM_PK, C.CLIENT_PK, C.SERVICE_DATE, C.ITEM, L.LIST_NAME FROM CLAIMS C "
                       "JOIN CLIENTS L ON L.CLIENT_PK = C.CLIENT_PK WHERE C.CLIENT_PK = :CLIENT_PK "
                       "ORDER BY C.SERVICE_DATE DESC, C.ITEM"),
        Open | ReadOnly, &Clients, client);
    registry.Define(
        Fittings,
        QStringLiteral("SELECT * FROM FITTINGS WHERE CLIENT_PK = :CLIENT_PK ORDER BY DATE_FITTED DESC, EAR"),
        Open, &Clients, client);
    registry.Define(
        Fitting_List,
        QStringLiteral("SELECT F.FITTING_PK, F.CLIENT_PK, F.SERIAL_NUMBER, L.LIST_NAME FROM FITTINGS F "
                       "JOIN CLIENTS L ON L.CLIENT_PK = F.CLIENT_PK WHERE F.CLIENT_PK = :CLIENT_PK "
                       "ORDER BY F.SERIAL_NUMBER"),
        Open | ReadOnly, &Clients, client);
    // No master and no parameter: every fitting with a serial number across all clients. The two
    // tests keep out both null and empty serials.
    registry.Define(
        OwnerList,
        QStringLiteral("SELECT F.FITTING_PK, F.CLIENT_PK, F.SERIAL_NUMBER, L.LIST_NAME FROM FITTINGS F "
                       "JOIN CLIENTS L ON L.CLIENT_PK = F.CLIENT_PK "
                       "WHERE F.SERIAL_NUMBER IS NOT NULL AND F.SERIAL_NUMBER <> '' "
                       "ORDER BY F.SERIAL_NUMBER"),
        Open | ReadOnly);
    registry.Define(
        Notes, QStringLiteral("SELECT * FROM NOTES WHERE CLIENT_PK = :CLIENT_PK ORDER BY NOTE_DATE DESC"),
        Open, &Clients, client);
    registry.Define(
        Recalls,
        QStringLiteral(
            "SELECT * FROM RECALLS WHERE CLIENT_PK = :CLIENT_PK ORDER BY INITIATED DESC, RECALL_CODE"),
        Open, &Clients, client);
    registry.Define(
        Repairs,
        QStringLiteral(
            "SELECT * FROM REPAIRS WHERE CLIENT_PK = :CLIENT_PK ORDER BY DATE_SENT DESC, SERIAL_NUMBER"),
        Open, &Clients, client);
    registry.Define(
        Orders,
        QStringLiteral("SELECT * FROM ORDERS WHERE CLIENT_PK = :CLIENT_PK ORDER BY DATE_ORDERED DESC"), Open,
        &Clients, client);
    registry.Define(
        Consumable_Issues,
        QStringLiteral(
            "SELECT * FROM CONSUMABLE_ISSUES WHERE CLIENT_PK = :CLIENT_PK ORDER BY DATE_ISSUED DESC"),
        Open, &Clients, client);
    registry.Define(
        Documents,
        QStringLiteral("SELECT * FROM DOCUMENTS WHERE CLIENT_PK = :CLIENT_PK ORDER BY DOCUMENT_PK"), Open,
        &Clients, client);
    // Unlike the other detail tables, only three columns are selected, ordered by send date and
    // then template.
    registry.Define(
        MailOuts,
        QStringLiteral("SELECT CLIENT_PK, DATE_SENT, TEMPLATE FROM MAIL_OUTS WHERE CLIENT_PK = :CLIENT_PK "
                       "ORDER BY DATE_SENT DESC, TEMPLATE"),
        Open, &Clients, client);
    // Has no Open flag. The LEFT JOINs keep a note with no type or practitioner, leaving those
    // columns null. PRACTITIONER becomes null when either name part is null, because concatenating
    // with null gives null.
    registry.Define(Client_Notes,
                    QStringLiteral("SELECT N.*, T.DESCRIPTION, P.PRACTITIONER_NUMBER, "
                                   "P.GIVEN_NAME || ' ' || P.FAMILY_NAME AS PRACTITIONER FROM NOTES N "
                                   "LEFT JOIN NOTES_TYPE T ON T.CODE = N.NOTE_TYPE "
                                   "LEFT JOIN PRACTITIONERS P ON P.PRACTITIONER_PK = N.PRACTITIONER_PK "
                                   "WHERE N.CLIENT_PK = :CLIENT_PK ORDER BY N.NOTE_DATE DESC"),
                    ReadOnly, &Clients, client);
    // Keeps only events with USE_EXTERNAL_ID 'F'. CATEGORY takes the caption of the first label
    // whose COLOUR matches EVENT_LABEL, and falls back to the event's own CAPTION when no label
    // matches.
    registry.Define(
        Appointments,
        QStringLiteral("SELECT E.EVENT_PK, E.RESOURCE_PK, E.EVENT_START, E.EVENT_STATUS, "
                       "E.EVENT_LABEL AS COLOUR, COALESCE((SELECT FIRST 1 L.CAPTION FROM CALENDAR_LABELS L "
                       "WHERE L.COLOUR = E.EVENT_LABEL), E.CAPTION) AS CATEGORY FROM CALENDAR E "
                       "WHERE E.CLIENT_PK = :CLIENT_PK AND E.USE_EXTERNAL_ID = 'F' "
                       "ORDER BY E.EVENT_START DESC"),
        Open | ReadOnly, &Clients, client);
    // Linked to Clients through SITE_PK rather than CLIENT_PK, and registered with None.
    registry.Define(ClientLocation, QStringLiteral("SELECT * FROM SITES WHERE SITE_PK = :SITE_PK"), None,
                    &Clients, {QStringLiteral("SITE_PK")});
    // Opened at start only when the practice keeps external clients (OpenAtStart adds it).
    registry.Define(
        PMI, "SELECT " + clientAddress + ", FAMILY_NAME, GIVEN_NAME FROM EXTERNAL_CLIENTS ORDER BY LIST_NAME",
        None);
    PMI.SetBlankIsNull(true);
}
