/*
 * Exercises the data grid against one demo practice built once for the whole run: grouping with
 * groups counted by the database, footer and group summaries, the filter row, exports, reading on
 * demand against loading everything, stored layouts, and check-box painting and editing. Each test
 * opens a fresh dataset, model and grid through Show or ClientsGridIn. cleanup destroys the grid,
 * then the model, then the dataset, and fails if a scripted answer was left unused. Expected
 * values come from SQL run through the TestSql helpers on the same connection, so the checks do
 * not depend on what the generator produced. The helpers in the unnamed namespace read exports
 * back: a CSV record counter, a CSV parser and a worksheet XML reader.
 */
#include "app/TDemoPractice.h"
#include "core/data/TDataSession.h"
#include "core/data/TDataset.h"
#include "core/data/TDatasetModel.h"
#include "core/data/TSelect.h"
#include "core/dm/TableRules.h"
#include "core/messages/TScriptedMessenger.h"
#include "core/routines/TDataPacketReader.h"
#include "core/ui/TLayoutStore.h"
#include "platform/FormatPatterns.h"
#include "platform/ZipReader.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TTestDatabase.h"
#include "widgets/TDataGrid.h"
#include "widgets/TGridHeader.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QXmlStreamReader>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

using TestSql::Exec;
using TestSql::Scalar;

// CLAIM_STATE is derived from the three flags in order of precedence: paid wins over processing,
// processing over pending, and anything else reads 'Not sent'. The CAST gives the column a fixed
// text type, and the grid groups by it.
const QString ClaimsSql = QStringLiteral(
    "SELECT C.CLAIM_PK, C.CLIENT_PK, C.ITEM, C.SERVICE_DATE, C.ITEM_TOTAL, C.PAID, "
    "CAST(CASE WHEN C.PAID = 'T' THEN 'Paid' WHEN C.PROCESSING = 'T' THEN 'Processing' "
    "WHEN C.PENDING = 'T' THEN 'Pending' ELSE 'Not sent' END AS VARCHAR(12)) AS CLAIM_STATE "
    "FROM CLAIMS C ORDER BY C.CLAIM_PK");
// The client list's columns in another order, less some and with one more.
const QString OtherClientsSql = QStringLiteral("SELECT C.CITY, C.CLIENT_PK, C.POSTCODE, C.FAMILY_NAME, C.DOB "
                                               "FROM CLIENTS C ORDER BY C.FAMILY_NAME, C.CLIENT_PK");
// The ORDER BY ends on the key, so the order is total and the keys under a group can be compared
// exactly with the same ORDER BY run directly.
const QString ClientsSql = QStringLiteral("SELECT C.CLIENT_PK, C.FAMILY_NAME, C.CITY, C.ACTIVE_CLIENT, C.DOB, "
                                          "C.MAINTENANCE_AMOUNT, C.CREATED FROM CLIENTS C "
                                          "ORDER BY C.FAMILY_NAME, C.CLIENT_PK");

// The field's index in the dataset, or -1 when the dataset has no field of that name.
int Column(const TDataset& dataset, const QString& name)
{
    const TField* field = dataset.FindField(name);
    return field ? field->Index() : -1;
}

// Formats a sum with the money pattern the tests give the grid. A null or missing SUM, as from a
// group with no amounts, is formatted as a default-made TDecimal.
QString Money(const QVariant& sum)
{
    return FormatFloat(QStringLiteral("#,##0.00"), sum.isValid() && !sum.isNull() ? sum.value<TDecimal>() : TDecimal());
}

// Counts line feeds outside quotes, so a quoted value holding a line break stays inside its
// record. A doubled quote inside a value toggles the state twice and leaves it unchanged. For
// example, a,"x\ny" followed by a line feed counts 1. A last record with no line feed after it is
// not counted.
int CsvRecords(const QByteArray& csv)
{
    int records = 0;
    bool quoted = false;
    for (char c : csv) {
        if (c == '"')
            quoted = !quoted;
        else if (c == '\n' && !quoted)
            ++records;
    }
    return records;
}

// The cells of a worksheet's rows as the spreadsheet stores them (inline strings and numbers), row by row.
QList<QStringList> SheetRows(const QByteArray& xml)
{
    QList<QStringList> rows;
    QXmlStreamReader reader(xml);
    int column = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        // Each row element starts a new list. Cells seen before any row are dropped by the isEmpty
        // check below.
        if (reader.name() == u"row") {
            rows.append(QStringList());
        } else if (reader.name() == u"c") {
            // "B7": the letters give the column; cells left empty are not stored.
            const QString ref = reader.attributes().value(QStringLiteral("r")).toString();
            // The letters of the reference give the column, and the loop stops at the first digit:
            // "B7" gives 2, then 1 after the decrement; "AA3" gives 1*26+1 = 27, then 26.
            column = 0;
            for (QChar ch : ref) {
                if (!ch.isLetter())
                    break;
                column = column * 26 + (ch.unicode() - u'A' + 1);
            }
            // column keeps the value of the last c element, so the t or v text that follows lands
            // in that cell.
            --column;
        } else if ((reader.name() == u"t" || reader.name() == u"v") && !rows.isEmpty()) {
            QStringList& row = rows.last();
            // Columns that were skipped are padded with empty strings, so each cell keeps its own
            // index even when earlier cells were not stored.
            while (row.size() <= column)
                row.append(QString());
            // readElementText reads up to the element's end, and the loop goes on from there.
            row[column] = reader.readElementText();
        }
    }
    return rows;
}

// A CSV's records (a quoted value may hold a line break), each split into its fields.
QList<QStringList> CsvRows(const QByteArray& csv)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    const QString text = QString::fromUtf8(csv);
    // A small state machine over the characters: inside quotes everything is data, and outside
    // them commas and line ends split the text.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Inside quotes a doubled quote is one literal quote, and i skips the second one:
            // "a""b" gives a"b.
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            // std::exchange moves the field into the row and leaves it empty for the next one.
            row.append(std::exchange(field, QString()));
        } else if (c == u'\n' || c == u'\r') {
            // CR LF counts as one line end, and a lone CR ends a record too.
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            row.append(std::exchange(field, QString()));
            rows.append(std::exchange(row, QStringList()));
        } else {
            field += c;
        }
    }
    // A last record with no line end is still kept. After a final line end both field and row are
    // empty, so no empty record is added.
    if (!field.isEmpty() || !row.isEmpty()) {
        row.append(field);
        rows.append(row);
    }
    return rows;
}

} // namespace

// One demo practice for the whole run: the grids only read it (filters and loads change no row).
class TstDataGrid : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void GroupingAndSummaries();
    void GroupsCountedByTheDatabase();
    void FilterRow_data();
    void FilterRow();
    void FilterRowInMemory();
    void FilterFollowsTheShownColumns();
    void SpreadsheetOfTheGroupedGrid();
    void ExportMenuChoosesTheFormat();
    void BlobColumnsHiddenAndShownAsText();
    void LoneColumnFillsTheWidth();
    void LoadAllRecordsWarning_data();
    void LoadAllRecordsWarning();
    void ExportWritesWhatTheGridHolds();
    void DoubleClickTellsTheClient();
    void IncrementalSearchReadsOn();
    void LayoutIsKeptPerForm();
    void LayoutFollowsTheColumnNames_data();
    void LayoutFollowsTheColumnNames();
    void CheckBoxesFollowTheUsersChoice();
    void CellsPaintedAsTheStylePaintsThem();
    void ReadOnlyGridsKeepTheirCheckBoxes_data();
    void ReadOnlyGridsKeepTheirCheckBoxes();

private:
    // Made once in initTestCase and kept for the whole run; the session and every statement the
    // tests run use its connection.
    std::unique_ptr<TTestDatabase> m_database;
    std::unique_ptr<TDataSession> m_session;
    // Records every message the grid shows. The scope installs it for the run, tests read its
    // texts, and init clears them.
    TScriptedMessenger m_messages;
    std::unique_ptr<TMessengerScope> m_scope;
    std::unique_ptr<TDataset> m_dataset;
    std::unique_ptr<TDatasetModel> m_model;
    std::unique_ptr<TDataGrid> m_grid;

    // The client list in a grid filling a window of its own (not shown yet), for the check-box cases.
    TDataGrid* ClientsGridIn(QWidget& window)
    {
        // The window owns the grid as its parent and deletes it. Only the dataset and the model
        // live in members, and the tests close the one and reset the other themselves.
        m_dataset = std::make_unique<TDataset>(*m_session, QStringLiteral("Query"));
        m_dataset->SetSql(ClientsSql);
        m_dataset->Open();
        // The model is made after Open, so it sees the dataset's fields.
        m_model = std::make_unique<TDatasetModel>(m_dataset.get());
        auto* grid = new TDataGrid(&window);
        grid->SetModel(m_model.get());
        grid->resize(900, 500);
        window.resize(900, 500);
        return grid;
    }

    // pageSize sets how many rows the dataset reads at a time. With small values LoadedRows stays
    // below the table's count, which is how tests tell reading on demand from loading everything.
    void Show(const QString& sql, int pageSize = 25)
    {
        m_dataset = std::make_unique<TDataset>(*m_session, QStringLiteral("Query"));
        m_dataset->SetSql(sql);
        m_dataset->SetPageSize(pageSize);
        m_dataset->Open();
        m_model = std::make_unique<TDatasetModel>(m_dataset.get());
        m_grid = std::make_unique<TDataGrid>();
        m_grid->resize(900, 500);
        m_grid->SetModel(m_model.get());
        // Showing the grid and processing events lets the view lay itself out and pull its first
        // rows, which LoadedRows then reports.
        m_grid->show();
        QCoreApplication::processEvents();
    }
    // Runs in a committed transaction of its own on the test connection, apart from the dataset's
    // reads.
    int Count(const QString& sql) { return Scalar(m_database->Db(), sql).toInt(); }
};

void TstDataGrid::initTestCase()
{
    m_database = std::make_unique<TTestDatabase>();
    TDemoPractice::TOptions options;
    // 120 clients, a fixed seed and a fixed today make the practice the same on every run; the
    // tests still take their expected values from SQL.
    options.Clients = 120;
    options.Seed = 7;
    options.Today = QDate(2026, 11, 20);
    TDemoPractice(m_database->Db(), options).Build();
    m_session = std::make_unique<TDataSession>(m_database->Db());
    DeclareTableRules(*m_session);
    m_scope = std::make_unique<TMessengerScope>(m_messages);
    // There must be enough claims that a first page of 10 or 50 leaves some unread.
    QVERIFY(Count(QStringLiteral("SELECT COUNT(*) FROM CLAIMS")) > 50);
    // Five clients made on one afternoon, for the timestamp filter; a note in rich text for the blob column.
    Exec(m_database->Db(), QStringLiteral("UPDATE CLIENTS SET CREATED = '2026-03-04 15:30:00' WHERE CLIENT_PK IN "
                                          "(SELECT FIRST 5 CLIENT_PK FROM CLIENTS ORDER BY CLIENT_PK)"));
    // The note is bound as a parameter, so its braces and backslashes reach the column unchanged.
    // BlobColumnsHiddenAndShownAsText expects the markup stripped from it.
    Exec(m_database->Db(), QStringLiteral("UPDATE CLIENTS SET NOTES = :NOTE WHERE CLIENT_PK = "
                                          "(SELECT MIN(CLIENT_PK) FROM CLIENTS)"),
         {{QStringLiteral("NOTE"), QStringLiteral("{\\rtf1\\ansi Hears {\\b well} now\\par}")}});
}

void TstDataGrid::init()
{
    // Every test starts with no recorded messages.
    m_messages.Clear();
}

void TstDataGrid::cleanup()
{
    m_grid.reset();
    m_model.reset();
    m_dataset.reset();
    // Every scripted answer must have been used by the end of the test.
    QCOMPARE(m_messages.PendingAnswers(), 0);
}

void TstDataGrid::GroupingAndSummaries()
{
    Show(ClaimsSql, 10);
    const int state = Column(*m_dataset, QStringLiteral("CLAIM_STATE"));
    const int total = Column(*m_dataset, QStringLiteral("ITEM_TOTAL"));
    const int claims = Count(QStringLiteral("SELECT COUNT(*) FROM CLAIMS"));
    // With pages of 10, fewer rows than there are claims have been read.
    QVERIFY(m_grid->LoadedRows() < claims); // read on demand so far
    // The footer sums ITEM_TOTAL with the money pattern and counts rows on column 0. The quoted
    // text in the pattern is literal, so 73 rows show as "73 claims".
    m_grid->SetFooterSummaries({{total, TSummaryKind::Sum, QStringLiteral("#,##0.00")},
                                {0, TSummaryKind::Count, QStringLiteral("0 'claims'")}});
    // The quoted 'Total ' in the pattern is written before the formatted sum in each group row.
    m_grid->SetGroupSummaries({{total, TSummaryKind::Sum, QStringLiteral("'Total '#,##0.00")}});
    QAction* expand = m_grid->Action(QStringLiteral("ExpandAll1"));
    // The expand-all action stays hidden while nothing is grouped.
    QVERIFY(!expand->isVisible());

    // Once grouped, the view's model has one top-level row for each state.
    m_grid->GroupBy(state);
    // The groups come from the database, so grouping must not read the rows that are still unread.
    QVERIFY(m_grid->LoadedRows() < claims); // read on demand, the database counts the groups
    const QAbstractItemModel* view = m_grid->View()->model();
    // The groups the database finds, in their order, with their counts and sums.
    QList<std::tuple<QString, int, QVariant>> expected;
    {
        TTransaction tr(m_database->Db());
        // The expected groups are computed over the claims statement's own select list, wrapped as
        // a derived table, so CLAIM_STATE is worked out exactly as the dataset works it out. The
        // statement's columns become "SELECT C.CLAIM_PK, ... AS CLAIM_STATE FROM CLAIMS C", and
        // GROUP BY 1 ORDER BY 1 groups and orders by the state.
        TStatement st(tr, QStringLiteral("SELECT CLAIM_STATE, COUNT(*), SUM(ITEM_TOTAL) FROM (") +
                              TSelect::Parse(ClaimsSql).Columns.prepend(QStringLiteral("SELECT ")) +
                              QStringLiteral(" FROM CLAIMS C) GROUP BY 1 ORDER BY 1"));
        st.Execute();
        while (st.Next())
            expected.append({st.Value(0).toString(), st.Value(1).toInt(), st.Value(2)});
    }
    // At least three states are needed for the order of the groups to be tested.
    QVERIFY(expected.size() >= 3);
    QCOMPARE(view->rowCount(), expected.size());
    for (int g = 0; g < expected.size(); ++g) {
        const auto& [name, count, sum] = expected.at(g);
        const QModelIndex group = view->index(g, 0);
        QCOMPARE(view->rowCount(group), count);
        // A group caption is the column caption, a colon, the value, the count in brackets, four
        // spaces and the group summary, as in "CLAIM_STATE: Paid (12)    Total 1,234.50".
        QCOMPARE(group.data().toString(),
                 QStringLiteral("CLAIM_STATE: %1 (%2)    Total %3").arg(name).arg(count).arg(Money(sum)));
    }
    // The footer's sum covers every claim, not only the rows read so far.
    QCOMPARE(m_grid->FooterText(total), Money(Scalar(m_database->Db(), QStringLiteral("SELECT SUM(ITEM_TOTAL) FROM CLAIMS"))));
    QCOMPARE(m_grid->FooterText(0), QStringLiteral("%1 claims").arg(claims));
    // The footer widget is found by its object name, and the grouping chip by "GroupChip" followed
    // by the column index.
    QVERIFY(m_grid->findChild<QWidget*>(QStringLiteral("GridFooter"))->isVisible());
    QVERIFY(m_grid->findChild<QWidget*>(QStringLiteral("GroupChip%1").arg(state)));

    // Expand All / Collapse All, shown only while grouped.
    QVERIFY(expand->isVisible());
    QCOMPARE(expand->text(), QStringLiteral("Expand All"));
    // Each trigger flips the action: it expands every group and turns its text to Collapse All,
    // and the next trigger does the reverse.
    expand->trigger();
    QVERIFY(m_grid->View()->isExpanded(view->index(0, 0)));
    QCOMPARE(expand->text(), QStringLiteral("Collapse All"));
    expand->trigger();
    QVERIFY(!m_grid->View()->isExpanded(view->index(0, 0)));
    QCOMPARE(expand->text(), QStringLiteral("Expand All"));

    // Two levels, then back to none.
    m_grid->GroupBy(Column(*m_dataset, QStringLiteral("PAID")));
    // A second GroupBy adds a level instead of replacing the first.
    QCOMPARE(m_grid->GroupedColumns().size(), 2);
    m_grid->ExpandAll();
    // With both levels removed, the view shows the dataset model itself again, and the grouped
    // column's section is visible again.
    m_grid->Ungroup(state);
    m_grid->Ungroup(Column(*m_dataset, QStringLiteral("PAID")));
    QVERIFY(!expand->isVisible());
    QCOMPARE(expand->text(), QStringLiteral("Expand All"));
    QCOMPARE(m_grid->View()->model(), m_model.get());
    QCOMPARE(m_grid->View()->model()->rowCount(), m_grid->LoadedRows());
    QVERIFY(!m_grid->Header()->isSectionHidden(state));

    // With every row loaded the rows in memory are grouped, with the same groups and sums.
    m_grid->LoadAllRecords();
    m_grid->GroupBy(state);
    QCOMPARE(m_grid->LoadedRows(), claims);
    view = m_grid->View()->model();
    for (int g = 0; g < expected.size(); ++g) {
        const auto& [name, count, sum] = expected.at(g);
        QCOMPARE(view->rowCount(view->index(g, 0)), count);
        QCOMPARE(view->index(g, 0).data().toString(),
                 QStringLiteral("CLAIM_STATE: %1 (%2)    Total %3").arg(name).arg(count).arg(Money(sum)));
    }
    m_grid->ClearGrouping();
}

void TstDataGrid::GroupsCountedByTheDatabase()
{
    // A few clients without a suburb, for the group of nulls; put back at the end (the practice is shared).
    const QString withoutCity = QStringLiteral("CLIENT_PK IN (SELECT FIRST 4 CLIENT_PK FROM CLIENTS ORDER BY CLIENT_PK DESC)");
    // Their old cities are read first, inside a block, so that transaction has ended before the
    // update runs.
    QList<std::pair<qint64, QVariant>> cities;
    {
        TTransaction tr(m_database->Db());
        TStatement st(tr, QStringLiteral("SELECT CLIENT_PK, CITY FROM CLIENTS WHERE ") + withoutCity);
        st.Execute();
        while (st.Next())
            cities.append({st.Value(0).toLongLong(), st.Value(1)});
    }
    Exec(m_database->Db(), QStringLiteral("UPDATE CLIENTS SET CITY = NULL WHERE ") + withoutCity);
    // qScopeGuard runs the restore however the function returns, including the early return of a
    // failed QCOMPARE, so later tests see the practice unchanged. Each city is written back by
    // key, and a city that was null goes back as null.
    const auto restore = qScopeGuard([&] {
        for (const auto& [key, city] : cities)
            Exec(m_database->Db(), QStringLiteral("UPDATE CLIENTS SET CITY = :CITY WHERE CLIENT_PK = :PK"),
                 {{QStringLiteral("CITY"), city}, {QStringLiteral("PK"), key}});
    });

    Show(ClientsSql, 15);
    const int city = Column(*m_dataset, QStringLiteral("CITY"));
    const int active = Column(*m_dataset, QStringLiteral("ACTIVE_CLIENT"));
    const int amount = Column(*m_dataset, QStringLiteral("MAINTENANCE_AMOUNT"));
    // The grid's caption for CITY, which starts every group row.
    const QString cityCaption = m_model->headerData(city, Qt::Horizontal).toString();
    m_grid->SetFooterSummaries({{amount, TSummaryKind::Sum, QStringLiteral("#,##0.00")},
                                {0, TSummaryKind::Count, QStringLiteral("0 'clients'")}});
    m_grid->SetGroupSummaries({{amount, TSummaryKind::Sum, QStringLiteral("'Due '#,##0.00")}});

    // What the grid must show, straight from the database: groups nulls first, then by suburb in any case.
    struct TExpected
    {
        QString City;
        int Count;
        QVariant Sum;
        QList<qint64> Keys; // in the grid's order
    };
    // expect builds the expected groups from SQL for a where clause and a row order: the count and
    // sum for each city, ordered with the null group first and the rest without regard to case,
    // and then each group's keys in the given order. The order of the GROUP BY result is not
    // relied on, because the sort sets it.
    const auto expect = [&](const QString& where, const QString& order) {
        QList<TExpected> groups;
        TTransaction tr(m_database->Db());
        TStatement st(tr, QStringLiteral("SELECT CITY, COUNT(*), SUM(MAINTENANCE_AMOUNT) FROM CLIENTS C WHERE ") +
                              where + QStringLiteral(" GROUP BY CITY"));
        st.Execute();
        while (st.Next())
            groups.append({st.Value(0).toString(), st.Value(1).toInt(), st.Value(2), {}});
        std::sort(groups.begin(), groups.end(), [](const TExpected& a, const TExpected& b) {
            // A null city reads as an empty string. Empty sorts first, and the rest compare
            // without case, so null, "bay", "Cove" come in that order.
            return a.City.isEmpty() != b.City.isEmpty() ? a.City.isEmpty()
                                                         : a.City.compare(b.City, Qt::CaseInsensitive) < 0;
        });
        for (TExpected& group : groups) {
            // The null group needs IS NULL, because = :CITY never matches a null; so the parameter
            // is bound only for the other groups.
            TStatement rows(tr, QStringLiteral("SELECT CLIENT_PK FROM CLIENTS C WHERE ") + where +
                                    (group.City.isEmpty() ? QStringLiteral(" AND CITY IS NULL")
                                                          : QStringLiteral(" AND CITY = :CITY")) +
                                    QStringLiteral(" ORDER BY ") + order);
            if (!group.City.isEmpty())
                rows.SetParam(QStringLiteral("CITY"), group.City);
            rows.Execute();
            while (rows.Next())
                group.Keys.append(rows.Value(0).toLongLong());
        }
        return groups;
    };
    // check compares the grid's top-level rows with the expected groups: their number, each
    // caption with its count and summary, and the rows under each. It then opens the first and the
    // last group and compares their keys in order.
    const auto check = [&](const QList<TExpected>& groups) {
        const QAbstractItemModel* view = m_grid->View()->model();
        QCOMPARE(view->rowCount(), groups.size());
        QCOMPARE(m_grid->GroupRowCount(), groups.size());
        for (int g = 0; g < groups.size(); ++g) {
            const TExpected& group = groups.at(g);
            const QModelIndex index = view->index(g, 0);
            // A null city shows as "(none)" in its caption.
            QCOMPARE(index.data().toString(), QStringLiteral("%1: %2 (%3)    Due %4")
                                                  .arg(cityCaption, group.City.isEmpty() ? QStringLiteral("(none)") : group.City)
                                                  .arg(group.Count)
                                                  .arg(Money(group.Sum)));
            QCOMPARE(view->rowCount(index), group.Count);
        }
        // The first group (the clients without a suburb) and the last, opened: their rows in the grid's order.
        for (int g : {0, int(groups.size()) - 1}) {
            const QModelIndex index = view->index(g, 0);
            m_grid->View()->expand(index);
            QList<qint64> keys;
            for (int r = 0; r < view->rowCount(index); ++r)
                keys.append(view->index(r, 0, index).data(Qt::EditRole).toLongLong());
            QCOMPARE(keys, groups.at(g).Keys);
            // A child row's cell in the grouped column still carries its group's value; for the
            // null group both sides are empty.
            QCOMPARE(view->index(0, city, index).data().toString(), groups.at(g).City);
        }
    };

    const int clients = Count(QStringLiteral("SELECT COUNT(*) FROM CLIENTS"));
    const int read = m_grid->LoadedRows(); // the first page, as the view filled itself
    QVERIFY(read < clients);
    m_grid->GroupBy(city);
    // Grouping reads no rows: the groups and their counts come from queries.
    QCOMPARE(m_grid->LoadedRows(), read); // no row read for the groups
    QList<TExpected> groups = expect(QStringLiteral("1 = 1"), QStringLiteral("FAMILY_NAME, CLIENT_PK"));
    QCOMPARE(groups.first().City, QString());
    QCOMPARE(groups.first().Count, 4);
    check(groups);
    // The footer counts every client, though few rows have been read.
    QCOMPARE(m_grid->FooterText(0), QStringLiteral("%1 clients").arg(clients));
    QCOMPARE(m_grid->FooterText(amount),
             Money(Scalar(m_database->Db(), QStringLiteral("SELECT SUM(MAINTENANCE_AMOUNT) FROM CLIENTS"))));

    // A row opened in a group is the dataset's current row too, and a double-click chooses its client.
    const QAbstractItemModel* view = m_grid->View()->model();
    const QModelIndex last = view->index(view->rowCount() - 1, 0);
    // Selecting the first row under the last group moves the dataset's current row to that client.
    m_grid->View()->setCurrentIndex(view->index(0, 0, last));
    QCOMPARE(m_dataset->FieldValue(QStringLiteral("CLIENT_PK")).toLongLong(), groups.last().Keys.first());
    QSignalSpy chosen(m_grid.get(), &TDataGrid::ClientChosen);
    // Column 2 is not the key column: a double-click on any cell of a client's row sends that
    // client's CLIENT_PK.
    emit m_grid->View()->doubleClicked(view->index(0, 2, last));
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.first().first().toLongLong(), groups.last().Keys.first());

    // Sorted by the grid, then filtered by the database: groups, counts, sums and rows follow.
    m_grid->View()->model()->sort(Column(*m_dataset, QStringLiteral("FAMILY_NAME")), Qt::DescendingOrder);
    QCoreApplication::processEvents();
    check(expect(QStringLiteral("1 = 1"), QStringLiteral("FAMILY_NAME DESC, CLIENT_PK")));
    // TRUE is matched against the stored 'T' (see FilterRow). The groups, counts and sums are
    // worked out again with the filter applied in the database.
    QVERIFY(m_model->SetFilter({{QStringLiteral("ACTIVE_CLIENT"), TDataset::TFilterCondition::Equal, QStringLiteral("TRUE")}}));
    QCoreApplication::processEvents();
    const QList<TExpected> filtered = expect(QStringLiteral("ACTIVE_CLIENT = 'T'"), QStringLiteral("FAMILY_NAME DESC, CLIENT_PK"));
    QVERIFY(filtered.size() > 1);
    check(filtered);
    QCOMPARE(m_grid->FooterText(0), QStringLiteral("%1 clients").arg(Count(QStringLiteral("SELECT COUNT(*) FROM CLIENTS WHERE ACTIVE_CLIENT = 'T'"))));
    // Filtering and grouping again still leave the dataset reading on demand.
    QVERIFY(!m_dataset->AllFetched());

    // Two levels: under each suburb its clients by the active flag, counted by the database as well.
    QVERIFY(m_model->SetFilter({}));
    // ACTIVE_CLIENT becomes a second level under each city.
    m_grid->GroupBy(active);
    QCoreApplication::processEvents();
    QCOMPARE(m_grid->GroupedColumns(), (QList<int>{city, active}));
    QVERIFY(!m_dataset->AllFetched());
    groups = expect(QStringLiteral("1 = 1"), QStringLiteral("FAMILY_NAME DESC, CLIENT_PK"));
    QCOMPARE(view->rowCount(), groups.size());
    for (int g = 0; g < groups.size(); ++g) {
        const QModelIndex suburb = view->index(g, 0);
        int sum = 0;
        for (int a = 0; a < view->rowCount(suburb); ++a) {
            const QModelIndex flag = view->index(a, 0, suburb);
            // Each second-level caption starts with the flag column's caption and a colon.
            QVERIFY(flag.data().toString().startsWith(m_model->headerData(active, Qt::Horizontal).toString() + u':'));
            sum += view->rowCount(flag);
        }
        // The counts of a city's flag groups add up to that city's count.
        QCOMPARE(sum, groups.at(g).Count);
    }
    const QModelIndex flag = view->index(0, 0, view->index(groups.size() - 1, 0));
    // Whether the first flag group under the last city holds the ticked clients is read from its
    // caption, where ": T (" shows the stored T.
    const bool on = flag.data().toString().contains(QStringLiteral(": T ("));
    // The city goes into the SQL text with its quotes doubled, so Bay's End becomes 'Bay''s End'.
    // IS DISTINCT FROM 'T' also counts null flags with the unticked group.
    const int inGroup = Count(QStringLiteral("SELECT COUNT(*) FROM CLIENTS WHERE CITY = '%1' AND ACTIVE_CLIENT %2")
                                  .arg(QString(groups.last().City).replace(u'\'', QStringLiteral("''")),
                                       on ? QStringLiteral("= 'T'") : QStringLiteral("IS DISTINCT FROM 'T'")));
    QCOMPARE(view->rowCount(flag), inGroup);
    m_grid->View()->expand(flag);
    for (int r = 0; r < view->rowCount(flag); ++r)
        QCOMPARE(view->index(r, active, flag).data(Qt::CheckStateRole).toInt(), int(on ? Qt::Checked : Qt::Unchecked));
    m_grid->ClearGrouping();
}

void TstDataGrid::FilterRow_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    // An empty where means the text must be refused. bound is the value that must be among the
    // dataset's bound parameters.
    QTest::addColumn<QString>("where"); // empty: the text is refused
    QTest::addColumn<QVariant>("bound");
    // Text columns match with CONTAINING, whatever the case, and the typed text is bound as it is.
    QTest::newRow("text contains, any case") << "FAMILY_NAME" << "sMi" << "FAMILY_NAME CONTAINING 'smi'"
                                             << QVariant(QStringLiteral("sMi"));
    // Boolean texts are taken in any case and turned into the stored T or F.
    QTest::newRow("TRUE is the stored T") << "ACTIVE_CLIENT" << "TRUE" << "ACTIVE_CLIENT = 'T'" << QVariant(QStringLiteral("T"));
    QTest::newRow("false is the stored F") << "ACTIVE_CLIENT" << "false" << "ACTIVE_CLIENT = 'F'" << QVariant(QStringLiteral("F"));
    QTest::newRow("whole number") << "CLIENT_PK" << "3" << "CLIENT_PK = 3" << QVariant(3);
    // A timestamp column is filtered on its date part. The typed date is read day first, the whole
    // day matches through the CAST, and the bound value is that day's midnight.
    QTest::newRow("a timestamp matches its whole day")
        << "CREATED" << "4/3/2026" << "CAST(CREATED AS DATE) = '2026-03-04'"
        << QVariant(QDateTime(QDate(2026, 3, 4), QTime(0, 0)));
    // The quote reaches the database as a bound value; the doubled quote in where only serves the
    // count query below.
    QTest::newRow("quote is a value, not SQL") << "FAMILY_NAME" << "O'" << "FAMILY_NAME CONTAINING 'O'''"
                                               << QVariant(QStringLiteral("O'"));
    // Refused texts: letters for a number, a day that does not exist, and a word that reads as no
    // boolean.
    QTest::newRow("letters in a number column") << "CLIENT_PK" << "abc" << "" << QVariant();
    QTest::newRow("no such date") << "DOB" << "31/02/2020" << "" << QVariant();
    QTest::newRow("maybe is no boolean") << "ACTIVE_CLIENT" << "maybe" << "" << QVariant();
}

void TstDataGrid::FilterRow()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, where);
    QFETCH(QVariant, bound);
    Show(ClientsSql, 20);
    const int clients = Count(QStringLiteral("SELECT COUNT(*) FROM CLIENTS"));
    QAction* filtering = m_grid->Action(QStringLiteral("Filtering"));
    // Switching the filter row on loads every row, as the next check shows.
    filtering->trigger();
    QVERIFY(filtering->isChecked());
    QCOMPARE(m_grid->LoadedRows(), clients); // switching the filter row on loads every row

    // Typed into the column's editor as a user would.
    const int column = Column(*m_dataset, field);
    // Each column's editor is found by "FilterEditor" followed by the column index. Boolean
    // columns get a combo box, the others a line edit.
    QWidget* editor = m_grid->findChild<QWidget*>(QStringLiteral("FilterEditor%1").arg(column));
    QVERIFY(editor);
    QVERIFY(editor->isVisible());
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // The combo's items are upper case, so the text is upper-cased to find it. A text the
        // combo does not hold, such as "maybe", goes through SetColumnFilter, as a user could not
        // choose it.
        const int index = combo->findText(text.toUpper());
        if (index >= 0) {
            combo->setCurrentIndex(index);
            // setCurrentIndex does not emit activated, so the test emits it as a user's choice
            // would.
            emit combo->activated(index);
        } else {
            m_grid->SetColumnFilter(column, text);
        }
    } else {
        auto* edit = qobject_cast<QLineEdit*>(editor);
        QTest::keyClicks(edit, text);
        // Return applies the typed text.
        QTest::keyClick(edit, Qt::Key_Return);
    }
    QCoreApplication::processEvents();

    // A refused text leaves the rows as they were, shows a message naming the text, empties the
    // editor and sets no column filter.
    if (where.isEmpty()) {
        QCOMPARE(m_grid->LoadedRows(), clients);
        QVERIFY2(!m_messages.Texts().isEmpty() && m_messages.Texts().last().contains(text), qPrintable(m_messages.Texts().join(u'|')));
        QCOMPARE(m_grid->Header()->FilterText(column), QString()); // back to the filter in force
        QVERIFY(!m_grid->FilterTarget()->HasColumnFilters());
        return;
    }
    QVERIFY2(m_messages.Texts().isEmpty(), qPrintable(m_messages.Texts().join(u'|')));
    // The dataset's own filter holds the condition, its value bound (the export runs the same).
    QVERIFY(m_dataset->HasFilter());
    // The bound value must be among the effective parameters; on failure the message prints the
    // effective where clause.
    QVERIFY2(m_dataset->EffectiveParams().values().contains(bound),
             qPrintable(m_dataset->EffectiveSelect().Where));
    // The condition is kept in the dataset's filter, not in the statement's own where.
    QVERIFY(m_dataset->Sql().Where.isEmpty());
    // The row count equals a direct count with the expected where, so the condition matches the
    // same rows.
    QCOMPARE(m_model->rowCount(), Count(QStringLiteral("SELECT COUNT(*) FROM CLIENTS WHERE ") + where));

    // Switching the row off drops every condition.
    filtering->trigger();
    QVERIFY(!m_grid->Header()->FilterEditor(column)->isVisible());
    // With every condition gone, LoadAllRecords reads all rows, so the model holds every client.
    m_grid->LoadAllRecords();
    QCOMPARE(m_model->rowCount(), clients);
}

void TstDataGrid::FilterRowInMemory()
{
    // A model that is no dataset is filtered in memory, booleans by their check boxes.
    QStandardItemModel model(0, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Active")});
    const QList<QPair<QString, bool>> rows = {{QStringLiteral("Ann"), true}, {QStringLiteral("Bob"), false},
                                              {QStringLiteral("Anna"), false}};
    for (const auto& [name, active] : rows) {
        auto* check = new QStandardItem;
        check->setCheckable(true);
        check->setCheckState(active ? Qt::Checked : Qt::Unchecked);
        model.appendRow({new QStandardItem(name), check});
    }
    TDataGrid grid;
    grid.SetModel(&model);
    grid.SetFiltering(true);
    // A checkable column gets a combo editor, like a dataset's boolean.
    QVERIFY(qobject_cast<QComboBox*>(grid.Header()->FilterEditor(1)));
    // "an" matches two of the three names, whatever the case. FALSE on the second column then
    // leaves only the row that matches both, since the conditions combine.
    QVERIFY(grid.SetColumnFilter(0, QStringLiteral("an")));
    QCOMPARE(grid.View()->model()->rowCount(), 2);
    QVERIFY(grid.SetColumnFilter(1, QStringLiteral("FALSE")));
    QCOMPARE(grid.View()->model()->rowCount(), 1);
    QCOMPARE(grid.View()->model()->index(0, 0).data().toString(), QStringLiteral("Anna"));
    // A text that reads as no boolean is refused, and the filter already in force stays.
    QVERIFY(!grid.SetColumnFilter(1, QStringLiteral("perhaps")));
    QCOMPARE(grid.View()->model()->rowCount(), 1);
    // Switching filtering off brings back all three rows.
    grid.SetFiltering(false);
    QCOMPARE(grid.View()->model()->rowCount(), 3);
}

void TstDataGrid::FilterFollowsTheShownColumns()
{
    // Columns in another order than the statement's, and one the dataset computes: the filter row's
    // column is the one shown, whatever the field's place in the statement.
    m_dataset = std::make_unique<TDataset>(*m_session, QStringLiteral("Query"));
    m_dataset->SetSql(ClientsSql);
    // The named fields come first in the order given, so ACTIVE_CLIENT is at model column 2,
    // although it is the fourth column of ClientsSql.
    m_dataset->SetFieldOrder({QStringLiteral("SHOUTED"), QStringLiteral("CITY"), QStringLiteral("ACTIVE_CLIENT")});
    // Computed for each row from the same row's FAMILY_NAME, upper-cased.
    m_dataset->AddCalculatedField(QStringLiteral("SHOUTED"), TFieldType::VarChar, [](const TDataset& ds, int row) {
        return QVariant(ds.RowValue(row, QStringLiteral("FAMILY_NAME")).toString().toUpper());
    });
    m_dataset->Open();
    m_model = std::make_unique<TDatasetModel>(m_dataset.get());
    m_grid = std::make_unique<TDataGrid>();
    m_grid->SetModel(m_model.get());
    m_grid->SetFiltering(true);
    const int active = m_model->ColumnOf(QStringLiteral("ACTIVE_CLIENT"));
    QCOMPARE(active, 2);
    QVERIFY(qobject_cast<QComboBox*>(m_grid->Header()->FilterEditor(active))); // a boolean column's editor
    // The filter goes to the field shown in that column, ACTIVE_CLIENT, not to the statement's
    // third column.
    QVERIFY(m_grid->SetColumnFilter(active, QStringLiteral("FALSE")));
    const int inactive = Count(QStringLiteral("SELECT COUNT(*) FROM CLIENTS WHERE ACTIVE_CLIENT = 'F'"));
    QCOMPARE(m_model->rowCount(), inactive);

    // The computed column is no column of a table: refused, and the rows stay as they were.
    QVERIFY(!m_grid->SetColumnFilter(0, QStringLiteral("A")));
    QVERIFY(!m_messages.Texts().isEmpty());
    QVERIFY(m_messages.Texts().last().contains(QStringLiteral("SHOUTED")));
    QCOMPARE(m_model->rowCount(), inactive);
    QCOMPARE(m_grid->Header()->FilterText(0), QString());
    // The refusal keeps the FALSE filter that was already in force.
    QCOMPARE(m_grid->FilterTarget()->ColumnFilter(active), QStringLiteral("FALSE"));
    m_messages.Clear();

    // A screen that takes the filter off its dataset (on hiding) empties the filter row with it.
    m_dataset->SetFilter({});
    QCoreApplication::processEvents();
    QVERIFY(!m_grid->FilterTarget()->HasColumnFilters());
    QCOMPARE(m_grid->Header()->FilterText(active), QString());
}

void TstDataGrid::SpreadsheetOfTheGroupedGrid()
{
    // The claims grouped by state, as the claims screen shows them, written as XLSX: read back from the
    // archive, the sheet has the captions, each group's row and every claim; LibreOffice reads the same.
    Show(ClaimsSql, 50);
    const int state = Column(*m_dataset, QStringLiteral("CLAIM_STATE"));
    m_grid->GroupBy(state);
    // Every group is expanded, so the export writes each claim under its group.
    m_grid->ExpandAll();
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("claims.xlsx"));
    // The last argument grants the export; with false the export is refused (see
    // ExportWritesWhatTheGridHolds).
    QVERIFY(m_grid->Export(TExportFormat::Xlsx, xlsx, true));
    const int claims = Count(QStringLiteral("SELECT COUNT(*) FROM CLAIMS"));
    const int groups = m_grid->GroupRowCount();
    QVERIFY(groups >= 2);

    TZipReader archive(xlsx);
    const QList<QStringList> rows = SheetRows(archive.Read(QStringLiteral("sheet1.xml")));
    // One caption row, one row per group and one per claim: every claim is written, though only
    // pages of 50 were read.
    QCOMPARE(rows.size(), 1 + groups + claims);
    QStringList captions;
    // The expected captions in visual order, skipping hidden sections. The grouped column is
    // hidden while grouped, so its caption is absent.
    for (int visual = 0; visual < m_grid->Header()->count(); ++visual) {
        const int logical = m_grid->Header()->logicalIndex(visual);
        if (!m_grid->Header()->isSectionHidden(logical))
            captions << m_model->headerData(logical, Qt::Horizontal).toString();
    }
    QCOMPARE(rows.first(), captions);
    QVERIFY(!captions.contains(m_model->headerData(state, Qt::Horizontal).toString())); // the grouped column
    const QString groupCaption = m_model->headerData(state, Qt::Horizontal).toString();
    int groupRows = 0;
    // A group row is recognised by its first cell starting with the grouped column's caption and
    // ": ".
    for (const QStringList& row : rows)
        groupRows += row.value(0).startsWith(groupCaption + QStringLiteral(": ")) ? 1 : 0;
    QCOMPARE(groupRows, groups);
    // The ITEM column is found by its caption among the exported ones, because the positions shift
    // when the grouped column is left out.
    const int item = int(captions.indexOf(m_model->headerData(Column(*m_dataset, QStringLiteral("ITEM")),
                                                                Qt::Horizontal).toString()));
    QVERIFY(item >= 0);

    // Without soffice the rest is skipped; the checks above have already passed.
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        QSKIP("LibreOffice (soffice) is not installed");
    QProcess office;
    office.setWorkingDirectory(dir.path());
    // The converter gets a fresh profile inside the temporary folder, and writes the CSV there
    // under the workbook's base name.
    office.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                           QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                           QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"), QStringLiteral("--outdir"),
                           dir.path(), xlsx});
    // Up to three minutes for the conversion.
    QVERIFY(office.waitForFinished(180000));
    QFile converted(dir.filePath(QStringLiteral("claims.csv")));
    QVERIFY2(converted.open(QIODevice::ReadOnly), office.readAllStandardError().constData());
    const QList<QStringList> officeRows = CsvRows(converted.readAll());
    // The converted rows must match in number, and in their first and ITEM cells, what was read
    // from the archive directly.
    QCOMPARE(officeRows.size(), rows.size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        QCOMPARE(officeRows.at(r).value(0), rows.at(r).value(0));
        QCOMPARE(officeRows.at(r).value(item), rows.at(r).value(item));
    }
}

void TstDataGrid::ExportMenuChoosesTheFormat()
{
    Show(ClientsSql);
    QAction* menu = m_grid->Action(QStringLiteral("ExportTable"));
    QVERIFY(menu);
    // Until an export folder is set, the export menu is not offered.
    QVERIFY(!menu->isVisible()); // no folder to export to, no export offered
    QTemporaryDir dir;
    m_grid->SetExportTarget(dir.path(), [] { return QStringLiteral("Clients"); });
    QVERIFY(menu->isVisible());
    // CSV is the default format, and its button is checked.
    QCOMPARE(m_grid->ExportFormat(), TExportFormat::Csv);
    QVERIFY(m_grid->Action(QStringLiteral("dxbCSV"))->isChecked());
    const QList<std::pair<const char*, TExportFormat>> buttons = {
        {"dxbExcel", TExportFormat::Xlsx}, {"dxbHTML", TExportFormat::Html}, {"dxbXML", TExportFormat::XmlPacket},
        {"dxbText", TExportFormat::Text}, {"dxbCSV", TExportFormat::Csv}};
    // Each format chosen checks its own button. The list ends on CSV, so the default is back
    // afterwards.
    for (const auto& [name, format] : buttons) {
        m_grid->SetExportFormat(format);
        QVERIFY(m_grid->Action(QString::fromLatin1(name))->isChecked());
    }
    // The menu's export is an administrator's only; anyone else is told, and no dialog opens.
    QVERIFY(!m_grid->ExportTable());
    QCOMPARE(m_messages.Texts(), QStringList{QString::fromLatin1(ExportNotAllowedText)});
}

void TstDataGrid::BlobColumnsHiddenAndShownAsText()
{
    Show(QStringLiteral("SELECT C.CLIENT_PK, C.FAMILY_NAME, C.NOTES FROM CLIENTS C ORDER BY C.CLIENT_PK"));
    const int notes = Column(*m_dataset, QStringLiteral("NOTES"));
    // Blob columns start hidden, while the others show.
    QVERIFY(m_grid->Header()->isSectionHidden(notes));
    QVERIFY(!m_grid->Header()->isSectionHidden(Column(*m_dataset, QStringLiteral("FAMILY_NAME"))));
    // Shown by the user, the note reads as text, without its markup.
    m_grid->Header()->showSection(notes);
    const QModelIndex cell = m_grid->View()->model()->index(0, notes);
    auto* delegate = qobject_cast<QStyledItemDelegate*>(m_grid->View()->itemDelegate());
    QVERIFY(delegate);
    // Row 0 is the lowest CLIENT_PK, the client initTestCase gave the note. The delegate's display
    // text drops the rich-text markup and leaves the plain words.
    QCOMPARE(delegate->displayText(cell.data(), QLocale()), QStringLiteral("Hears well now"));
    // Reading the same rows again keeps the user's choice.
    m_dataset->Refresh();
    QCoreApplication::processEvents();
    QVERIFY(!m_grid->Header()->isSectionHidden(notes));

    // A binary blob is a mark, never its bytes.
    Exec(m_database->Db(), QStringLiteral("INSERT INTO DOCUMENTS (DOCUMENT_PK, DOCUMENT_NAME, DOCUMENT) "
                                          "VALUES (GEN_ID(DOCUMENTS_GEN, 1), 'Grid scan', :DOC)"),
         {{QStringLiteral("DOC"), QByteArray("\x89PNG\r\n\x1a\n\0\0binary", 16)}});
    Show(QStringLiteral("SELECT DOCUMENT_PK, DOCUMENT_NAME, DOCUMENT FROM DOCUMENTS "
                        "WHERE DOCUMENT_NAME = 'Grid scan'"));
    const int document = Column(*m_dataset, QStringLiteral("DOCUMENT"));
    QVERIFY(m_grid->Header()->isSectionHidden(document));
    // A binary column shows the model's fixed mark text instead of its bytes.
    QCOMPARE(m_grid->View()->model()->index(0, document).data().toString(),
             QString::fromLatin1(TDatasetModel::BinaryText));
}

void TstDataGrid::LoneColumnFillsTheWidth()
{
    Show(ClientsSql);
    // With many columns visible, the last section does not stretch.
    QVERIFY(!m_grid->Header()->stretchLastSection());
    const int family = Column(*m_dataset, QStringLiteral("FAMILY_NAME"));
    // Columns are hidden while the grid is hidden; once it is shown again with one visible column,
    // the last section stretches.
    m_grid->hide();
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_grid->View()->setColumnHidden(c, c != family);
    m_grid->show();
    QCoreApplication::processEvents();
    QVERIFY(m_grid->Header()->stretchLastSection());
    // The lone column fills the viewport's width, give or take 2 pixels.
    QVERIFY(m_grid->Header()->sectionSize(family) >= m_grid->View()->viewport()->width() - 2);
}

void TstDataGrid::LoadAllRecordsWarning_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("warned");
    // The limit lies between 15,000 and 15,001 rows: 15,000 gives no warning and 15,001 warns.
    QTest::newRow("15,000 rows: no warning") << 15000 << false;
    QTest::newRow("15,001 rows: warned, loaded all the same") << 15001 << true;
}

void TstDataGrid::LoadAllRecordsWarning()
{
    QFETCH(int, rows);
    QFETCH(bool, warned);
    // A table of its own per row of data: no table is dropped while the session may still know it.
    const QString table = QStringLiteral("GRID_ROWS_%1").arg(rows);
    Exec(m_database->Db(), QStringLiteral("CREATE TABLE %1 (N INTEGER NOT NULL PRIMARY KEY, T VARCHAR(10))").arg(table));
    // The system table cross-joined with itself gives enough rows; FIRST cuts them to exactly the
    // number asked, numbered from 1 by ROW_NUMBER. The count below checks the result.
    Exec(m_database->Db(), QStringLiteral("INSERT INTO %1 (N, T) SELECT FIRST %2 ROW_NUMBER() OVER (), 'x' "
                                          "FROM RDB$TYPES A CROSS JOIN RDB$TYPES B")
                               .arg(table)
                               .arg(rows));
    QCOMPARE(Count(QStringLiteral("SELECT COUNT(*) FROM ") + table), rows);
    // The session forgets what it had read of the catalogue before Show opens a table made after
    // the session started.
    m_session->ForgetCatalogue();
    Show(QStringLiteral("SELECT * FROM %1 ORDER BY N").arg(table), 200);
    QVERIFY(m_grid->LoadedRows() < rows);
    // Opening every group of rows read on demand warns alike, and reads no row of the list for it.
    const int read = m_grid->LoadedRows();
    // Column 1 is T, 'x' in every row, so there is one group holding all the rows.
    m_grid->GroupBy(1);
    // Expanding every group of a grid reading on demand warns past the limit, as loading
    // everything does, yet reads no row into the dataset.
    m_grid->Action(QStringLiteral("ExpandAll1"))->trigger();
    QCOMPARE(m_messages.Texts().contains(QString::fromLatin1(TDataGrid::LoadAllWarningText)), warned);
    QVERIFY(m_grid->GroupsExpanded());
    // The single group holds every row.
    QCOMPARE(m_grid->View()->model()->rowCount(m_grid->View()->model()->index(0, 0)), rows);
    QCOMPARE(m_grid->LoadedRows(), read);
    m_grid->ClearGrouping();
    m_messages.Clear();
    m_grid->Action(QStringLiteral("LoadAllRecords"))->trigger();
    QCOMPARE(m_messages.Texts().contains(QString::fromLatin1(TDataGrid::LoadAllWarningText)), warned);
    // When warned, the first recorded message has the Warning kind.
    if (warned)
        QCOMPARE(m_messages.Records().first().Kind, TMessageKind::Warning);
    QCOMPARE(m_grid->LoadedRows(), rows);
    QVERIFY(m_grid->Action(QStringLiteral("LoadAllRecords"))->isChecked());
    // LoadOnDemand and LoadAllRecords act as a pair: triggering one unchecks the other.
    m_grid->Action(QStringLiteral("LoadOnDemand"))->trigger();
    QVERIFY(!m_grid->LoadsAllRecords());
    QVERIFY(m_grid->Action(QStringLiteral("LoadOnDemand"))->isChecked());
}

void TstDataGrid::ExportWritesWhatTheGridHolds()
{
    Show(ClientsSql, 20);
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("clients.csv"));

    // With false the export is refused: the message is shown and no file is written.
    QVERIFY(!m_grid->Export(TExportFormat::Csv, csv, false));
    QCOMPARE(m_messages.Texts(), QStringList{QString::fromLatin1(ExportNotAllowedText)});
    QVERIFY(!QFile::exists(csv));

    // The view formats of a grid reading on demand write every row, not only the rows read so far.
    QVERIFY(!m_dataset->AllFetched());
    const QString plainName = dir.filePath(QStringLiteral("clients.txt"));
    QVERIFY(m_grid->Export(TExportFormat::Text, plainName, true));
    QFile plain(plainName);
    QVERIFY(plain.open(QIODevice::ReadOnly));
    // The text export of a grid reading on demand has at least one line per client, and more with
    // its caption lines.
    QVERIFY(plain.readAll().count('\n') >= Count(QStringLiteral("SELECT COUNT(*) FROM CLIENTS")));

    // The CSV of a filtered grid holds the filtered rows only, every one of them, not just those read.
    m_grid->SetFiltering(true);
    QVERIFY(m_grid->SetColumnFilter(Column(*m_dataset, QStringLiteral("ACTIVE_CLIENT")), QStringLiteral("TRUE")));
    const int active = Count(QStringLiteral("SELECT COUNT(*) FROM CLIENTS WHERE ACTIVE_CLIENT = 'T'"));
    QVERIFY(m_grid->Export(TExportFormat::Csv, csv, true));
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Records, not lines, are counted, so a line break inside a quoted value does not add one; the
    // caption row accounts for the extra record.
    QCOMPARE(CsvRecords(file.readAll()), 1 + active);

    const QString xml = dir.filePath(QStringLiteral("clients.xml"));
    // The XML data packet carries the dataset's name, and every row has the stored T in
    // ACTIVE_CLIENT.
    QVERIFY(m_grid->Export(TExportFormat::XmlPacket, xml, true));
    const TDataPacket packet = TDataPacketReader::ReadFile(xml);
    QCOMPARE(packet.Rows.size(), active);
    QCOMPARE(packet.Name, QStringLiteral("Query"));
    const int flag = packet.FieldIndex(QStringLiteral("ACTIVE_CLIENT"));
    for (const auto& row : packet.Rows)
        QCOMPARE(row.at(flag).toString(), QStringLiteral("T"));

    // The view formats write what is shown: grouped, the group rows come with it.
    m_grid->GroupBy(Column(*m_dataset, QStringLiteral("CITY")));
    const QString html = dir.filePath(QStringLiteral("clients.html"));
    QVERIFY(m_grid->Export(TExportFormat::Html, html, true));
    QFile page(html);
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QByteArray text = page.readAll();
    // One HTML group row per distinct city among the active clients; COALESCE puts null cities
    // into one group.
    QCOMPARE(text.count("<tr class=\"group\">"),
             Count(QStringLiteral("SELECT COUNT(DISTINCT COALESCE(CITY, '')) FROM CLIENTS WHERE ACTIVE_CLIENT = 'T'")));

    m_dataset->Close();
    m_messages.Clear();
    // A closed dataset cannot export, and the message says to run the query first.
    QVERIFY(!m_grid->Export(TExportFormat::Csv, csv, true));
    QCOMPARE(m_messages.Texts(), QStringList{QString::fromLatin1(ExecuteQueryFirstText)});
}

void TstDataGrid::DoubleClickTellsTheClient()
{
    Show(ClaimsSql);
    QSignalSpy chosen(m_grid.get(), &TDataGrid::ClientChosen);
    // Row 3, column 2 of the ungrouped view; the expected client is row 3's CLIENT_PK in the
    // dataset.
    const QModelIndex index = m_grid->View()->model()->index(3, 2);
    emit m_grid->View()->doubleClicked(index);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.first().first().toLongLong(),
             m_dataset->ValueAt(3, Column(*m_dataset, QStringLiteral("CLIENT_PK"))).toLongLong());

    // Grouped, the row under the mouse is still the one that counts.
    m_grid->GroupBy(Column(*m_dataset, QStringLiteral("CLAIM_STATE")));
    m_grid->ExpandAll();
    const QAbstractItemModel* view = m_grid->View()->model();
    // Row 0 under the second group, column 2. The expected client is read from column 1 of the
    // same row, CLIENT_PK in ClaimsSql.
    const QModelIndex row = view->index(0, 2, view->index(1, 0));
    emit m_grid->View()->doubleClicked(row);
    QCOMPARE(chosen.size(), 2);
    QCOMPARE(chosen.last().first().toLongLong(), view->index(0, 1, view->index(1, 0)).data(Qt::EditRole).toLongLong());
    // A double-click on a group row sends nothing.
    emit m_grid->View()->doubleClicked(view->index(1, 0)); // a group row chooses nobody
    QCOMPARE(chosen.size(), 2);

    // From TITLES no client is chosen. The double-click is sent only when the table has rows;
    // otherwise the count is zero anyway.
    Show(QStringLiteral("SELECT * FROM TITLES"));
    QSignalSpy none(m_grid.get(), &TDataGrid::ClientChosen);
    if (m_grid->View()->model()->rowCount() > 0)
        emit m_grid->View()->doubleClicked(m_grid->View()->model()->index(0, 0));
    QCOMPARE(none.size(), 0);
}

void TstDataGrid::IncrementalSearchReadsOn()
{
    Show(ClientsSql, 10);
    // The last family name in the grid's order, well past the first page of 10.
    const QString last = Scalar(m_database->Db(),
                                QStringLiteral("SELECT FIRST 1 FAMILY_NAME FROM CLIENTS ORDER BY FAMILY_NAME DESC, CLIENT_PK DESC"))
                             .toString();
    const int family = Column(*m_dataset, QStringLiteral("FAMILY_NAME"));
    m_grid->View()->setCurrentIndex(m_grid->View()->model()->index(0, family));
    // Its first four letters, in lower case, are typed into the view. The search ignores case and
    // reads further pages until it finds a match.
    QTest::keyClicks(m_grid->View(), last.left(4).toLower());
    QVERIFY(m_grid->CurrentSourceRow() >= 10); // found past the first page, which it read on to
    QVERIFY(m_dataset->ValueAt(m_grid->CurrentSourceRow(), family).toString().startsWith(last.left(4), Qt::CaseInsensitive));
    QCOMPARE(m_dataset->CurrentRow(), m_grid->CurrentSourceRow()); // the dataset follows the grid
    // A text that matches nothing returns false.
    QVERIFY(!m_grid->IncrementalSearch(QStringLiteral("zzzzqqq")));
}

void TstDataGrid::LayoutIsKeptPerForm()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("clerk.Clients.cfg"));
    QWidget form;
    // The same form object owns the store that writes the layout and the store that reads it back.
    form.setObjectName(QStringLiteral("frmClients"));
    {
        Show(ClientsSql);
        TLayoutStore store(&form);
        m_grid->AddToLayoutStore(store);
        m_grid->GroupBy(Column(*m_dataset, QStringLiteral("CITY")));
        // Section 1 is set to 217 pixels, a width it does not have by default.
        m_grid->Header()->resizeSection(1, 217);
        m_grid->SetFiltering(true);
        store.Store(file);
    }
    Show(ClientsSql);
    TLayoutStore store(&form);
    m_grid->AddToLayoutStore(store);
    // The new grid gets back the grouping, the filter row and the width from the file.
    QVERIFY(store.Restore(file));
    QCOMPARE(m_grid->GroupedColumns(), QList<int>{Column(*m_dataset, QStringLiteral("CITY"))});
    QVERIFY(m_grid->Filtering());
    QCOMPARE(m_grid->Header()->sectionSize(1), 217);
}

void TstDataGrid::LayoutFollowsTheColumnNames_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("sql");
    QTest::newRow("read again, same columns") << "reset" << ClientsSql;
    QTest::newRow("read again, other columns") << "reset" << OtherClientsSql;
    QTest::newRow("stored, same columns") << "file" << ClientsSql;
    QTest::newRow("stored, other columns") << "file" << OtherClientsSql;
    QTest::newRow("stored before names were kept") << "old file" << ClientsSql;
}

void TstDataGrid::LayoutFollowsTheColumnNames()
{
    QFETCH(QString, how);
    QFETCH(QString, sql);
    // The user's layout: CITY hidden, FAMILY_NAME wider, DOB moved to the front.
    Show(ClientsSql);
    TGridHeader* header = m_grid->Header();
    header->hideSection(Column(*m_dataset, QStringLiteral("CITY")));
    header->resizeSection(Column(*m_dataset, QStringLiteral("FAMILY_NAME")), 217);
    header->moveSection(header->visualIndex(Column(*m_dataset, QStringLiteral("DOB"))), 0);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("clerk.Clients.cfg"));
    QWidget form;
    form.setObjectName(QStringLiteral("frmClients"));
    // "reset" reopens the dataset under the same grid with the new statement. The other cases
    // write the layout, make a new grid and restore the layout onto it.
    if (how == u"reset") {
        m_dataset->Close();
        m_dataset->SetSql(sql);
        m_dataset->Open();
    } else {
        {
            TLayoutStore store(&form);
            m_grid->AddToLayoutStore(store);
            store.Store(file);
        }
        if (how == u"old file") {
            // A file written before the column names were kept with the layout.
            QFile ini(file);
            QVERIFY(ini.open(QIODevice::ReadOnly));
            QByteArray text = ini.readAll();
            ini.close();
            const qsizetype at = text.indexOf("Columns=");
            QVERIFY(at >= 0);
            // Removes the Columns= line through its line feed, as files written without column
            // names are.
            text.remove(at, text.indexOf('\n', at) - at + 1);
            QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ini.write(text);
            ini.close();
        }
        Show(sql);
        TLayoutStore store(&form);
        m_grid->AddToLayoutStore(store);
        QVERIFY(store.Restore(file));
    }
    QCoreApplication::processEvents();

    // Each column keeps what the user did to it, found by its name; a column new to the grid shows as usual.
    header = m_grid->Header();
    // One section per display field.
    QCOMPARE(header->count(), m_dataset->DisplayFields().size());
    for (int c = 0; c < header->count(); ++c) {
        const QString name = m_dataset->DisplayFields().at(c)->FieldName();
        // Only CITY is hidden, wherever it stands in the statement.
        QCOMPARE(header->isSectionHidden(c), name == u"CITY");
    }
    QCOMPARE(header->sectionSize(Column(*m_dataset, QStringLiteral("FAMILY_NAME"))), 217);
    QCOMPARE(header->visualIndex(Column(*m_dataset, QStringLiteral("DOB"))), 0);
    // POSTCODE is not in the stored layout, yet gets a width above zero.
    if (sql == OtherClientsSql)
        QVERIFY(header->sectionSize(Column(*m_dataset, QStringLiteral("POSTCODE"))) > 0);
}

void TstDataGrid::CheckBoxesFollowTheUsersChoice()
{
    // The window that hosts the grids keeps the user's choice; a grid takes it whenever it is shown.
    QWidget window;
    // The grid reads the window's CheckBoxesLeft property when it is shown.
    window.setProperty("CheckBoxesLeft", false);
    TDataGrid* grid = ClientsGridIn(window);
    window.show();
    QCoreApplication::processEvents();
    const int active = Column(*m_dataset, QStringLiteral("ACTIVE_CLIENT"));
    const QModelIndex cell = grid->View()->model()->index(0, active);
    const QRect rect = grid->View()->visualRect(cell);
    QVERIFY(!grid->CheckBoxesLeft());
    QRect box = grid->CheckBoxRect(cell);
    QVERIFY(box.isValid());
    // In the middle, the box is centred on the cell within one pixel.
    QVERIFY(qAbs(box.center().x() - rect.center().x()) <= 1);
    // A column that is not boolean has no box, so its rect is null.
    QVERIFY(grid->CheckBoxRect(grid->View()->model()->index(0, Column(*m_dataset, QStringLiteral("CITY")))).isNull());

    // A click on the box where it is painted ticks it.
    const bool was = m_dataset->ValueAt(0, active).toString() == u"T";
    QTest::mouseClick(grid->View()->viewport(), Qt::LeftButton, {}, box.center());
    // A click at the box's centre flips the tick; QTRY waits for the change to show.
    QTRY_COMPARE(cell.data(Qt::CheckStateRole).toInt(), int(was ? Qt::Unchecked : Qt::Checked));
    // Discard drops the edit, so the shared practice stays unchanged.
    m_dataset->Discard();

    // The window is hidden and shown again so the grid reads the new property.
    window.hide();
    window.setProperty("CheckBoxesLeft", true);
    window.show();
    QCoreApplication::processEvents();
    QVERIFY(grid->CheckBoxesLeft());
    box = grid->CheckBoxRect(cell);
    // At the left, the box ends before the cell's centre.
    QVERIFY(box.right() < rect.center().x());
    // The dataset is closed and the model reset before the window, which owns the grid, goes.
    m_dataset->Close();
    m_model.reset();
}

void TstDataGrid::ReadOnlyGridsKeepTheirCheckBoxes_data()
{
    QTest::addColumn<bool>("datasetReadOnly");
    QTest::addColumn<bool>("boxesLeft");
    QTest::newRow("grid made read-only, box in the middle") << false << false;
    QTest::newRow("grid made read-only, box at the left") << false << true;
    QTest::newRow("read-only dataset") << true << false;
}

void TstDataGrid::ReadOnlyGridsKeepTheirCheckBoxes()
{
    QFETCH(bool, datasetReadOnly);
    QFETCH(bool, boxesLeft);
    QWidget window;
    window.setProperty("CheckBoxesLeft", boxesLeft);
    TDataGrid* grid = ClientsGridIn(window);
    // Makes the grid read-only in one of two ways: through the dataset's read-only flag or through
    // the grid's own editable flag, so both are tested.
    const auto setEditable = [&](bool editable) {
        if (datasetReadOnly)
            m_dataset->SetReadOnly(!editable);
        else
            grid->SetEditable(editable);
    };
    setEditable(false);
    window.show();
    QCoreApplication::processEvents();
    const int active = Column(*m_dataset, QStringLiteral("ACTIVE_CLIENT"));
    const QModelIndex cell = grid->View()->model()->index(0, active);
    const int before = cell.data(Qt::CheckStateRole).toInt();
    grid->View()->setCurrentIndex(cell);

    // Neither a click on the box nor the space bar ticks it.
    QTest::mouseClick(grid->View()->viewport(), Qt::LeftButton, {}, grid->CheckBoxRect(cell).center());
    QCoreApplication::processEvents();
    QCOMPARE(cell.data(Qt::CheckStateRole).toInt(), before);
    QTest::keyClick(grid->View(), Qt::Key_Space);
    QCoreApplication::processEvents();
    QCOMPARE(cell.data(Qt::CheckStateRole).toInt(), before);
    // Neither attempt started an edit on the dataset.
    QVERIFY(!m_dataset->IsEditing());

    // Editable again, the same click ticks it: the grid held it back, not the click.
    setEditable(true);
    QTest::mouseClick(grid->View()->viewport(), Qt::LeftButton, {}, grid->CheckBoxRect(cell).center());
    // Once editable, the same click flips the tick, so it was the read-only state that held it
    // back.
    QTRY_VERIFY(cell.data(Qt::CheckStateRole).toInt() != before);
    m_dataset->Discard();
    m_dataset->Close();
    m_model.reset();
}

QTEST_MAIN(TstDataGrid)
// The grid paints its ordinary cells itself, for speed; they must come out as the style's own delegate paints
// them on the same view: left and right alignment, a text cut short, an empty cell, a row in a font and a
// colour of its own, a selected row and the current cell.
void TstDataGrid::CellsPaintedAsTheStylePaintsThem()
{
    // Six rows and four columns: texts, right-aligned amounts, centred numbers, and the same texts
    // in reverse order.
    QStandardItemModel model(6, 4);
    const QStringList texts{QStringLiteral("Smith"), QStringLiteral("O'Brien-Papadopoulos, Katherine Alexandra"),
                            QString(), QStringLiteral("Nguyễn Thị Minh Khai"), QStringLiteral("Łódź"),
                            QStringLiteral("12 The Esplanade, Surfers Paradise")};
    for (int r = 0; r < model.rowCount(); ++r) {
        model.setItem(r, 0, new QStandardItem(texts.at(r)));
        // Row 2 gives 2469.00.
        auto* amount = new QStandardItem(QString::number(r * 1234.5, 'f', 2));
        amount->setData(int(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
        model.setItem(r, 1, amount);
        auto* centred = new QStandardItem(QString::number(r));
        centred->setData(int(Qt::AlignCenter), Qt::TextAlignmentRole);
        model.setItem(r, 2, centred);
        // Row 0 gets the last text, so long and short texts meet in different rows.
        model.setItem(r, 3, new QStandardItem(texts.at(model.rowCount() - 1 - r)));
    }
    QFont bold;
    bold.setBold(true);
    model.item(3, 0)->setFont(bold);
    model.item(4, 3)->setForeground(Qt::red);

    TDataGrid grid;
    grid.SetModel(&model);
    grid.resize(700, 260);
    grid.show();
    // Waiting for the window to be exposed makes the grabs paint the real geometry.
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QTreeView* view = grid.View();
    // 120 pixels cuts the long texts short.
    view->header()->resizeSection(0, 120); // the long texts are cut short with an ellipsis
    // The current cell and the selected row are in different rows, so both kinds of highlight are
    // painted.
    view->setCurrentIndex(model.index(2, 1));
    view->selectionModel()->select(model.index(5, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QImage ours = view->viewport()->grab().toImage();
    // A second grab must equal the first.
    QCOMPARE(view->viewport()->grab().toImage(), ours); // painted again from the lines it keeps
    QStyledItemDelegate plain;
    QAbstractItemDelegate* own = view->itemDelegate();
    // The style's plain delegate paints the same view for a while, then the grid's own is put
    // back; the two images must match pixel for pixel.
    view->setItemDelegate(&plain);
    const QImage style = view->viewport()->grab().toImage();
    view->setItemDelegate(own);
    QCOMPARE(ours.size(), style.size());
    QVERIFY2(ours == style, "a cell differs from the style's painting");

    // The header measures one caption for its height; it must be the height the base finds from them all, with
    // and without the sort indicator, and a caption of two lines makes it taller.
    QHeaderView base(Qt::Horizontal);
    base.setModel(&model);
    for (int c = 0; c < model.columnCount(); ++c)
        model.setHeaderData(c, Qt::Horizontal, c == 1 ? QStringLiteral("Amount paid") : QStringLiteral("Name"));
    const int oneLine = base.sizeHint().height();
    QCOMPARE(view->header()->sizeHint().height(), oneLine);
    // The sort indicator must not change the height.
    view->sortByColumn(1, Qt::AscendingOrder);
    QCOMPARE(view->header()->sizeHint().height(), oneLine);
    // A caption of two lines makes the reference taller, and the grid's header must grow to the
    // same height.
    model.setHeaderData(2, Qt::Horizontal, QStringLiteral("Amount\npaid"));
    QVERIFY(base.sizeHint().height() > oneLine);
    QCOMPARE(view->header()->sizeHint().height(), base.sizeHint().height());
}

#include "tst_DataGrid.moc"
