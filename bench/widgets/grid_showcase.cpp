// Shows the claims of a practice grouped by state in the data grid, with its filter row and sums, beside
// the record card of the first client, so that a person can look at both (under Xvfb, say):
//
//   quenvar-cli demo create /tmp/demo.fdb
//   grid_showcase /tmp/demo.fdb [SECONDS]   (closes by itself after SECONDS when given)

#include "core/data/TDataSession.h"
#include "core/data/TDataset.h"
#include "core/data/TDatasetModel.h"
#include "core/db/TConnection.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/dm/TableRules.h"
#include "widgets/TDataGrid.h"
#include "widgets/TRecordCard.h"

#include <QApplication>
#include <QSplitter>
#include <QTimer>

int main(int argc, char* argv[])
{
    // Built before any widget or dataset exists; a missing database path then exits with code 2.
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    TConnectionParams params;
    // The command-line path is decoded with the local 8-bit encoding.
    params.Database = QString::fromLocal8Bit(argv[1]);
    TConnection db(params);
    db.Open();
    TDataSession session(db);
    // Defaults, flags and formats as the program's data module declares them.
    DeclareTableRules(session);

    TDataset claims(session, QStringLiteral("Claims"));
    // The CASE tests the flags in order, so a claim marked both paid and pending shows "Paid", and
    // one with no flag set shows "Manual". The CAST gives STATE a fixed VARCHAR(16) type.
    claims.SetSql(QStringLiteral(
        "SELECT C.CLAIM_PK, C.CLIENT_PK, L.LIST_NAME, C.ITEM, C.SERVICE_DATE, C.ITEM_TOTAL, C.PAID, "
        "CAST(CASE WHEN C.PAID = 'T' THEN 'Paid' WHEN C.PROCESSING = 'T' THEN 'Processing' "
        "WHEN C.PENDING = 'T' THEN 'Pending' WHEN C.E_CLAIM = 'T' THEN 'Ready to send' ELSE 'Manual' END AS VARCHAR(16)) AS STATE "
        "FROM CLAIMS C JOIN CLIENTS L ON L.CLIENT_PK = C.CLIENT_PK ORDER BY C.SERVICE_DATE DESC, C.CLAIM_PK"));
    claims.SetDisplayLabels({{QStringLiteral("CLAIM_PK"), QStringLiteral("Claim")},
                             {QStringLiteral("CLIENT_PK"), QStringLiteral("Client")},
                             {QStringLiteral("LIST_NAME"), QStringLiteral("Name")},
                             {QStringLiteral("ITEM"), QStringLiteral("Item")},
                             {QStringLiteral("SERVICE_DATE"), QStringLiteral("Service Date")},
                             {QStringLiteral("ITEM_TOTAL"), QStringLiteral("Total")},
                             {QStringLiteral("PAID"), QStringLiteral("Paid")},
                             {QStringLiteral("STATE"), QStringLiteral("State")}});
    claims.Open();
    // The display format is set on the field of the opened dataset.
    claims.FieldByName(QStringLiteral("ITEM_TOTAL")).SetDisplayFormat(QStringLiteral("$#,##0.00"));
    TDatasetModel claimModel(&claims);

    TDataset clients(session, QStringLiteral("Clients"));
    clients.SetSql(QStringLiteral("SELECT * FROM CLIENTS ORDER BY LIST_NAME, CLIENT_PK"));
    clients.Open();

    QSplitter window;
    window.setWindowTitle(QStringLiteral("Quenvar: claims and client card"));
    auto* grid = new TDataGrid(&window);
    grid->SetModel(&claimModel);
    // The column index of ITEM_TOTAL; both the footer sum and the group sum use it.
    const int total = claims.FieldByName(QStringLiteral("ITEM_TOTAL")).Index();
    // Column 0 (CLAIM_PK) counts the rows, and the total column is summed with the currency
    // format.
    grid->SetFooterSummaries({{0, TSummaryKind::Count, QStringLiteral("0 'claims'")},
                              {total, TSummaryKind::Sum, QStringLiteral("$#,##0.00")}});
    grid->SetGroupSummaries({{total, TSummaryKind::Sum, QStringLiteral("'Total '$#,##0.00")}});
    grid->SetFiltering(true);
    // Groups by the STATE column that the CASE in the SELECT produces.
    grid->GroupBy(claims.FieldByName(QStringLiteral("STATE")).Index());
    grid->ExpandAll();
    // After everything is expanded, the view's first top-level row is collapsed again, so the
    // window shows one closed row among open ones.
    grid->View()->collapse(grid->View()->model()->index(0, 0));

    QList<QPair<QString, QString>> titles;
    {
        // Scoped so that the statement and its transaction end before the card is built.
        TTransaction tr(db);
        TStatement st(tr, QStringLiteral("SELECT TITLE FROM TITLES ORDER BY TITLE"));
        st.Execute();
        while (st.Next())
            titles.append({st.Value(0).toString(), st.Value(0).toString()});
    }
    auto* card = new TRecordCard(&window);
    const QString name = QStringLiteral("Name and Address");
    const QString hearing = QStringLiteral("Hearing Services");
    const QString notes = QStringLiteral("Notes");
    // The name, hearing and notes strings are category names shared by the rows placed under them.
    card->AddRow({QStringLiteral("TITLE"), QStringLiteral("Title"), TCardEditorKind::Lookup, name, 0, titles});
    card->AddRow({QStringLiteral("FAMILY_NAME"), QStringLiteral("Family Name"), TCardEditorKind::Text, name});
    card->AddRow({QStringLiteral("GIVEN_NAME"), QStringLiteral("Given Name(s)"), TCardEditorKind::Text, name});
    card->AddRow({QStringLiteral("DOB"), QStringLiteral("Date of Birth"), TCardEditorKind::Date, name});
    card->AddRow({QStringLiteral("ADDRESS_LINE_1"), QStringLiteral("Address"), TCardEditorKind::Text, name});
    card->AddRow({QStringLiteral("CITY"), QStringLiteral("City/Suburb/Town"), TCardEditorKind::Text, name});
    card->AddRow({QStringLiteral("POSTCODE"), QStringLiteral("Postcode"), TCardEditorKind::Text, name});
    card->AddRow({QStringLiteral("ACTIVE_CLIENT"), QStringLiteral("Active"), TCardEditorKind::Check, hearing});
    card->AddRow({QStringLiteral("OHS_NUMBER"), QStringLiteral("OHS Voucher Number"), TCardEditorKind::Text, hearing});
    card->AddRow({QStringLiteral("MAINTENANCE_AMOUNT"), QStringLiteral("Maintenance Amount"), TCardEditorKind::Money,
                  hearing});
    card->AddRow({QStringLiteral("L_3FAHL"), QStringLiteral("Left 3-FAHL"), TCardEditorKind::Text, hearing, 1});
    card->AddRow({QStringLiteral("R_3FAHL"), QStringLiteral("Right 3-FAHL"), TCardEditorKind::Text, hearing, 2});
    card->AddRow({QStringLiteral("NOTES"), QStringLiteral("Comment"), TCardEditorKind::Memo, notes});
    card->AddRow({QStringLiteral("ALERT"), QStringLiteral("Message"), TCardEditorKind::RichText, notes});
    // Bound to the clients dataset only after all its rows have been added.
    card->SetDataset(&clients);
    card->SetCategoriesExpanded(true);

    window.addWidget(grid);
    window.addWidget(card);
    // Starting sizes for the grid and the card, in the order they were added.
    window.setSizes({900, 480});
    window.resize(1390, 880);
    window.move(5, 5);
    window.show();
    // Widths fit what is in view, so they are measured once the rows are there.
    QTimer::singleShot(0, grid, [grid] { grid->BestFit(); });
    // The seconds are read with atoi: "30" quits after 30000 ms, and a non-number reads as 0 and
    // quits as soon as the loop runs.
    if (argc > 2)
        QTimer::singleShot(atoi(argv[2]) * 1000, &app, &QApplication::quit);
    const int rc = app.exec();
    // The datasets are closed and the session released after the loop ends, while db is still
    // alive; the widgets are children of window and are destroyed with it.
    claims.Close();
    clients.Close();
    session.Release();
    return rc;
}
