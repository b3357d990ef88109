/*
 * Free helpers that put a provider, its Minor CSIDs and sites, clients and claims into a test
 * database by SQL. Provider empties the provider and Minor CSID tables, then writes one provider
 * plus a Minor CSID and a site for each CSID. Claim links a claim to the site Provider made for a
 * CSID, through SiteOf. It copies the client's OBJECT_ID and OHS_NUMBER from CLIENTS, so Client
 * must have been called first. ClaimState reads back the four status flags that Claim set.
 */
#pragma once

// A small practice for the claim tests: one provider with the Minor CSIDs asked for (each with a site of
// its own), clients with vouchers, and claims in the state a case needs.
#include "tests/support/SqlHelpers.h"

#include <QDate>
#include <QStringList>

namespace ClaimsFixture {

// The site number for a CSID, e.g. "40101" gives "S40101". Provider and Claim both use it, so
// their site numbers agree.
inline QString SiteOf(const QString& csid)
{
    return QStringLiteral("S") + csid;
}

// Calling it again replaces the provider and Minor CSID rows but not the sites. An empty list
// writes only the provider row.
inline void Provider(TConnection& db, const QStringList& csids)
{
    TestSql::Exec(db, QStringLiteral("DELETE FROM MINOR_CSIDS"));
    TestSql::Exec(db, QStringLiteral("DELETE FROM PROVIDER_NUMBERS"));
    TestSql::Exec(db,
                  QStringLiteral("INSERT INTO PROVIDER_NUMBERS (PROVIDER_NUMBER, COMPANY, CONTRACTOR, ABN, "
                                 "ABN_EXTENSION, GST_REGISTERED, GST_EXEMPT) VALUES ('2468ab', 'Demo Hearing "
                                 "Pty Ltd', 'Demo Hearing Services', '12 345 678 901', '001', 'T', 'F')"));
    for (const QString& csid : csids) {
        TestSql::Exec(
            db,
            QStringLiteral("INSERT INTO MINOR_CSIDS (PROVIDER_NUMBER, MINOR_CSID, DESCRIPTION) VALUES "
                           "('2468AB', :CSID, :DESCRIPTION)"),
            {{"CSID", csid}, {"DESCRIPTION", QStringLiteral("Office ") + csid}});
        TestSql::Exec(
            db,
            QStringLiteral("INSERT INTO SITES (LOCATION, SITE_NUMBER, MINOR_CSID, IS_ACTIVE) VALUES "
                           "(:LOCATION, :SITE, :CSID, 'T')"),
            {{"LOCATION", QStringLiteral("Site ") + csid}, {"SITE", SiteOf(csid)}, {"CSID", csid}});
    }
}

// Returns the new CLIENT_PK through RETURNING. Columns not named here get whatever the database
// fills in.
inline qint64 Client(TConnection& db, const QString& family, const QString& voucher, QVariant l3 = 35,
                     QVariant r3 = 40)
{
    return TestSql::Scalar(
               db,
               QStringLiteral("INSERT INTO CLIENTS (FAMILY_NAME, GIVEN_NAME, OHS_NUMBER, L_3FAHL, "
                              "R_3FAHL) VALUES (:FAMILY, 'Pat', :VOUCHER, :L3, :R3) RETURNING "
                              "CLIENT_PK"),
               {{"FAMILY", family}, {"VOUCHER", voucher}, {"L3", l3}, {"R3", r3}})
        .toLongLong();
}

// Where a claim stands; Claim turns it into the E_CLAIM, PENDING, PROCESSING and PAID flags.
enum class TState { New, Pending, Processing, Paid };

// An INSERT ... SELECT from CLIENTS, so nothing is inserted unless a client with that key exists.
// Both signed dates are set to the service date.
inline qint64 Claim(TConnection& db, qint64 client, const QString& item, const QDate& service,
                    const QString& csid, TState state = TState::Pending,
                    const QString& amount = QStringLiteral("100.00"))
{
    // New leaves all four flags "F". Every other state sets E_CLAIM and exactly one of the three
    // status flags.
    const auto flag = [](bool on) { return on ? QStringLiteral("T") : QStringLiteral("F"); };
    return TestSql::Scalar(
               db,
               QStringLiteral(
                   "INSERT INTO CLAIMS (CLIENT_PK, CLIENT_ID, ITEM, SERVICE_DATE, SITE_NUMBER, "
                   "PRACTITIONER_NUMBER, AUTHORISED_PERSON, AUTHORISED_PERSON_SIGNED, CLIENT_SIGNED, "
                   "OHS_NUMBER, ITEM_AMOUNT, ITEM_TAX, E_CLAIM, PENDING, PROCESSING, PAID) SELECT "
                   "CLIENT_PK, OBJECT_ID, :ITEM, :SERVICE, :SITE, 'P71001', 'Helen Carter', :SERVICE, "
                   ":SERVICE, OHS_NUMBER, :AMOUNT, 0, :ECLAIM, :PENDING, :PROCESSING, :PAID FROM "
                   "CLIENTS WHERE CLIENT_PK = :CLIENT RETURNING CLAIM_PK"),
               {{"ITEM", item},
                {"SERVICE", service},
                {"SITE", SiteOf(csid)},
                {"AMOUNT", amount},
                {"ECLAIM", flag(state != TState::New)},
                {"PENDING", flag(state == TState::Pending)},
                {"PROCESSING", flag(state == TState::Processing)},
                {"PAID", flag(state == TState::Paid)},
                {"CLIENT", client}})
        .toLongLong();
}

// The four flags joined in column order, e.g. "TTFF" for Pending, "TFFT" for Paid and "FFFF" for
// New.
inline QString ClaimState(TConnection& db, qint64 claim)
{
    return TestSql::Scalar(db,
                           QStringLiteral("SELECT E_CLAIM || PENDING || PROCESSING || PAID FROM CLAIMS WHERE "
                                          "CLAIM_PK = :PK"),
                           {{"PK", claim}})
        .toString();
}

} // namespace ClaimsFixture
