/*
 * Defines the report datasets. Reports follows the given clients dataset by CLIENT_PK, newest test
 * date first, and every other dataset follows Reports. All of them open at start, and Reports is
 * defined before its details so All lists it first.
 */
#include "core/dm/TReportData.h"

TReportData::TReportData(TDataSession& session, TDatasetRegistry& registry, TDataset& clients)
    : TDataPart(session)
{
    using enum TDatasetRegistry::TFlags;
    const QStringList client{QStringLiteral("CLIENT_PK")};
    const QStringList report{QStringLiteral("REPORT_PK")};
    registry.Define(
        Reports, QStringLiteral("SELECT * FROM REPORTS WHERE CLIENT_PK = :CLIENT_PK ORDER BY TEST_DATE DESC"),
        Open, &clients, client);
    const std::pair<TDataset*, const char*> tests[] = {{&Reports_PTA, "REPORTS_PTA"},
                                                       {&Reports_Speech, "REPORTS_SPEECH"},
                                                       {&Reports_Impedance, "REPORTS_IMPEDANCE"},
                                                       {&Reports_ABR, "REPORTS_ABR"},
                                                       {&Reports_ECoG, "REPORTS_ECOG"},
                                                       {&Reports_Copies, "REPORTS_COPIES"}};
    // Each test table's statement is built from its name: REPORTS_PTA gives SELECT * FROM
    // REPORTS_PTA WHERE REPORT_PK = :REPORT_PK. All six are left editable.
    for (const auto& [dataset, table] : tests)
        registry.Define(
            *dataset,
            QStringLiteral("SELECT * FROM %1 WHERE REPORT_PK = :REPORT_PK").arg(QLatin1String(table)), Open,
            &Reports, report);
    // Only copies whose EMAIL column is 'F' appear, each with the address-book fields of its
    // recipient.
    registry.Define(
        CopiesTo,
        QStringLiteral("SELECT C.ADDRESS_PK, A.ADDRESS_LINE_1, A.ADDRESS_LINE_2, A.CITY, A.POSTCODE, A.FAX, "
                       "A.EMAIL_ADDRESS, A.USE_EMAIL, A.PDF_KEY, A.ADDRESS_NAME, A.TITLE_NAME "
                       "FROM REPORTS_COPIES C JOIN ADDRESS_BOOK A ON A.ADDRESS_PK = C.ADDRESS_PK "
                       "WHERE C.REPORT_PK = :REPORT_PK AND C.EMAIL = 'F'"),
        Open | ReadOnly, &Reports, report);
    registry.Define(Report_By,
                    QStringLiteral("SELECT * FROM PRACTITIONERS WHERE PRACTITIONER_PK = :PRACTITIONER_PK"),
                    Open | ReadOnly, &Reports, {QStringLiteral("PRACTITIONER_PK")});
    // CoSigned and Report_By read the same table through different Reports keys, COSIGNED_PK and
    // PRACTITIONER_PK, each matching the parameter in its statement.
    registry.Define(CoSigned,
                    QStringLiteral("SELECT * FROM PRACTITIONERS WHERE PRACTITIONER_PK = :COSIGNED_PK"),
                    Open | ReadOnly, &Reports, {QStringLiteral("COSIGNED_PK")});
    registry.Define(
        Referred_By,
        QStringLiteral("SELECT ADDRESS_PK, ADDRESS_NAME, TITLE_NAME, EMAIL_ADDRESS FROM ADDRESS_BOOK "
                       "WHERE ADDRESS_PK = :ADDRESS_PK"),
        Open | ReadOnly, &Reports, {QStringLiteral("ADDRESS_PK")});
}
