#include "core/data/TDataSession.h"
#include "core/data/TDataset.h"
#include "core/data/TRowStore.h"
#include "core/db/TDecimal.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "tests/support/TTestDatabase.h"

#include <QDateTime>
#include <QTest>
#include <ctime>

namespace {

// A zone with daylight saving, for as long as a test runs.
class TZoneScope
{
public:
    explicit TZoneScope(const char* zone) : m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~TZoneScope()
    {
        if (m_old.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_old);
        tzset();
    }

private:
    QByteArray m_old;
};

QString Describe(const QVariant& v)
{
    QString text = QString::fromLatin1(v.typeName() ? v.typeName() : "null") + u' ';
    if (v.typeId() == QMetaType::QDateTime)
        return text + v.toDateTime().toString(Qt::ISODateWithMs) + u' ' +
               QString::number(int(v.toDateTime().timeSpec()));
    if (v.userType() == qMetaTypeId<TDecimal>())
        return text + v.value<TDecimal>().ToString();
    if (v.typeId() == QMetaType::QByteArray)
        return text + QString::fromLatin1(v.toByteArray().toHex());
    return text + v.toString() + u'|';
}

} // namespace

class TstRowStore : public QObject
{
    Q_OBJECT
private slots:
    // Rows go into a dataset's store straight from the statement's buffer: every kind of column must
    // come back as the same value, of the same type, that the statement itself gives.
    void StoredRowsHoldTheStatementsValues()
    {
        TZoneScope zone("Australia/Sydney");
        TTestDatabase test;
        TConnection& db = test.Db();
        db.ExecuteImmediate(
            "CREATE TABLE T_ALL (ID INTEGER NOT NULL PRIMARY KEY, C_SHORT SMALLINT, C_INT INTEGER, C_BIG BIGINT, "
            "C_MONEY NUMERIC(18,2), C_SMALLDEC NUMERIC(4,1), C_INTDEC DECIMAL(9,3), C_DOUBLE DOUBLE PRECISION, "
            "C_FLOAT FLOAT, C_FLAG CHAR(1), C_CHAR CHAR(6), C_VARCHAR VARCHAR(20), C_OCTETS CHAR(3) CHARACTER SET "
            "OCTETS, C_VAROCTETS VARCHAR(4) CHARACTER SET OCTETS, C_LATIN CHAR(4) CHARACTER SET ISO8859_1, "
            "C_DATE DATE, C_TIME TIME, C_STAMP TIMESTAMP, C_BOOL BOOLEAN, C_NOTE BLOB SUB_TYPE TEXT, "
            "C_BIN BLOB SUB_TYPE BINARY)");
        db.ExecuteImmediate(
            "INSERT INTO T_ALL VALUES (1, -32768, -2147483648, -9223372036854775807, -92233720368547758.07, "
            "-999.9, 123456.789, -1.5e300, 0.1, 'T', 'Zoë', 'Zoë 😀 ünïcode', x'00FF10', x'', 'Größ', "
            "'0001-01-01', '00:00:00.000', '2026-10-04 02:30:00.000', TRUE, 'a note ä', x'0102')");
        db.ExecuteImmediate(
            "INSERT INTO T_ALL VALUES (2, 32767, 2147483647, 9223372036854775807, 92233720368547758.07, 999.9, "
            "-0.001, 0, -3.25, ' ', '😀😀😀😀😀😀', '', x'414243', x'41', '', '9999-12-31', '23:59:59.999', "
            "'2026-04-05 02:30:00.000', FALSE, '', x'')");
        db.ExecuteImmediate("INSERT INTO T_ALL (ID, C_STAMP) VALUES (3, '1858-11-17 12:00:00.100')");
        db.ExecuteImmediate("INSERT INTO T_ALL (ID) VALUES (4)");
        // Padding of a multi-byte CHAR is cut to its width, even where the width ends inside a
        // character that takes two UTF-16 units.
        db.ExecuteImmediate("INSERT INTO T_ALL (ID, C_CHAR) VALUES (5, 'abcde😀')");

        const QString sql = QStringLiteral("SELECT * FROM T_ALL ORDER BY ID");
        TTransaction tr(db);
        TStatement statement(tr, sql);
        QList<QStringList> expected;
        statement.Execute();
        while (statement.Next()) {
            QStringList row;
            for (int c = 0; c < statement.ColumnCount(); ++c)
                row << Describe(statement.Value(c));
            expected << row;
        }
        QCOMPARE(expected.size(), 5);
        // A CHAR is cut to its width in characters, never inside one.
        QCOMPARE(expected[1][10], QStringLiteral("QString 😀😀😀😀😀😀|"));
        QCOMPARE(expected[4][10], QStringLiteral("QString abcde😀|"));
        QCOMPARE(expected[0][10], QStringLiteral("QString Zoë   |"));

        // With a key the blobs wait until their field is read; without one they come with the row.
        for (const bool keyed : {true, false}) {
            TDataSession session(db);
            TDataset dataset(session, QStringLiteral("T_ALL"));
            dataset.SetSql(sql);
            if (!keyed)
                dataset.SetKeyFields({QStringLiteral("NOT_A_COLUMN")});
            dataset.Open();
            dataset.FetchAll();
            QCOMPARE(dataset.RowCount(), expected.size());
            for (int r = 0; r < dataset.RowCount(); ++r) {
                dataset.MoveTo(r);
                for (int c = 0; c < dataset.DataFieldCount(); ++c) {
                    const QString where = QStringLiteral("row %1 %2").arg(r).arg(dataset.Field(c).FieldName());
                    QCOMPARE(where + u' ' + Describe(dataset.Field(c).Value()),
                             where + u' ' + expected[r][c]);
                    QCOMPARE(where + u' ' + Describe(dataset.ValueAt(r, c)), where + u' ' + expected[r][c]);
                }
            }
            session.Release();
        }
    }

    // Rows replaced again and again (blobs read in, edits posted) leave old copies behind; the store
    // gives their room back and keeps every row as last written.
    void ReplacedRowsGiveTheirRoomBack()
    {
        TRowStore store;
        const int rows = 50;
        for (int r = 0; r < rows; ++r)
            store.Append({QVariant(r), QVariant(QStringLiteral("first %1").arg(r))});
        const QString big(20000, u'x');
        for (int round = 0; round < 40; ++round)
            for (int r = 0; r < rows; ++r)
                store.Replace(r, {QVariant(r), QVariant(big + QString::number(round)), QVariant(qlonglong(round))});
        store.Remove(0);
        store.Insert(0, {QVariant(-1), QVariant(QStringLiteral("new"))});
        QCOMPARE(store.Count(), rows);
        QCOMPARE(store.Value(0, 0), QVariant(-1));
        QCOMPARE(store.Value(0, 1), QVariant(QStringLiteral("new")));
        for (int r = 1; r < rows; ++r) {
            const std::vector<QVariant> row = store.Row(r, 3);
            QCOMPARE(row[0], QVariant(r));
            QCOMPARE(row[1], QVariant(big + QStringLiteral("39")));
            QCOMPARE(row[2], QVariant(qlonglong(39)));
        }
        // 40 rounds wrote 40 MB; what is held stays within a few times the 1 MB the rows need now.
        QVERIFY2(store.BytesHeld() < 8 * 1024 * 1024, qPrintable(QString::number(store.BytesHeld())));
        store.Clear();
        QCOMPARE(store.Count(), 0);
        QCOMPARE(store.BytesHeld(), 0);
    }
};

QTEST_GUILESS_MAIN(TstRowStore)
#include "tst_RowStore.moc"
