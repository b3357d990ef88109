/*
 * Tests the data packet XML format end to end. A fixed set of fields and rows is written with
 * TDataPacketWriter and must match a stored golden file byte for byte, then be read back with
 * TDataPacketReader value for value. A second test fills a database table with every column type,
 * writes a live SELECT result into a buffer, and checks that reading it back gives the statement's
 * metadata and typed values. The remaining tests check that the writer refuses values that do not
 * fit their field and that the reader refuses malformed packets, each with an EDataPacketError
 * whose text is checked.
 */
#include "core/db/TConnection.h"
#include "core/db/TDecimal.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/routines/EDataPacketError.h"
#include "core/routines/TDataPacketReader.h"
#include "core/routines/TDataPacketWriter.h"
#include "tests/support/TTestDatabase.h"
#include "tests/support/TestData.h"

#include <QBuffer>
#include <QFile>
#include <QTest>

namespace {

// Wraps a parsed TDecimal in a QVariant so that exact money values can sit in the same row lists
// as plain ints, strings and dates.
QVariant Dec(const char* text)
{
    return QVariant::fromValue(TDecimal::Parse(text));
}

QString GoldenPath()
{
    // Shared by GoldenFile, which writes and compares it, and by RejectsBadPackets_data, which
    // cuts and edits its bytes to build broken packets.
    return TestDataPath(QStringLiteral("datapacket/every_type.xml"));
}

// Every type, NULLs, text that XML must escape or cannot carry at all, and names that are no XML names.
QVector<TDataPacketField> GoldenFields()
{
    // The fifteenth field repeats the name ID, and only the first ID is Required. The golden file
    // must read back without error, yet the reader refuses two fields with one attribute, so the
    // writer has to give these two fields different attributes.
    return {
        {"ID", TFieldType::Integer, 4, 0, true},      {"SMALL", TFieldType::SmallInt, 2, 0, false},
        {"BIG", TFieldType::BigInt, 8, 0, false},     {"RATIO", TFieldType::Float, 8, 0, false},
        {"PRICE", TFieldType::Numeric, 8, 2, false},  {"CODE", TFieldType::Char, 3, 0, false},
        {"NAME", TFieldType::VarChar, 40, 0, false},  {"BORN", TFieldType::Date, 4, 0, false},
        {"AT", TFieldType::Time, 4, 0, false},        {"STAMP", TFieldType::Timestamp, 8, 0, false},
        {"NOTE", TFieldType::TextBlob, 8, 0, false},  {"IMAGE", TFieldType::BinaryBlob, 8, 0, false},
        {"ACTIVE", TFieldType::Boolean, 1, 0, false}, {"LINE TOTAL", TFieldType::Numeric, 8, 4, false},
        {"ID", TFieldType::Integer, 4, 0, false},
    };
}

QVector<QVector<QVariant>> GoldenRows()
{
    // A default QVariant is invalid and stands for NULL throughout these rows.
    const QVariant null;
    QByteArray bytes;
    // Steps of 17 give the 16 bytes 0, 17, … 255, so both the zero byte and 0xFF appear in the
    // binary value.
    for (int i = 0; i < 256; i += 17)
        bytes.append(char(i));
    // Row 1 carries extreme or awkward values, row 2 is NULL in every column but the key, and row
    // 3 holds empty strings and zero values that must stay distinct from NULL. Dec("0.0000") keeps
    // its four places, and the last field of row 3 is NULL.
    return {
        {1, -32768, qlonglong(9223372036854775807LL), 0.1, Dec("99999999999999.99"), "ab ",
         QString::fromUtf8("Zoë O'Brien <&> \"quoted\" €"), QDate(2026, 6, 30), QTime(23, 59, 59, 999),
         QDateTime(QDate(2026, 12, 14), QTime(9, 30, 0, 125)), "line 1\r\nline 2\n\ttabbed", bytes, true,
         Dec("-0.0001"), 2},
        {2, null, null, null, null, null, null, null, null, null, null, null, null, null, null},
        {3, 0, qlonglong(0), -1.5e300, Dec("-0.01"), "", QString("bell\a and \x01 start"),
         QDate(1899, 12, 30), QTime(0, 0), QDateTime(QDate(2000, 2, 29), QTime(0, 0)), QString(""),
         QByteArray(""), false, Dec("0.0000"), null},
    };
}

} // namespace

class TstDataPacket : public QObject
{
    Q_OBJECT
private slots:
    void GoldenFile()
    {
        // The third argument becomes the packet's Name and is checked after reading.
        const QByteArray written = TDataPacketWriter::ToBytes(GoldenFields(), GoldenRows(), "Every Type");
        // With this variable set, the fresh output replaces the golden file before the comparison,
        // so the comparison that follows then passes by construction.
        if (qEnvironmentVariableIsSet("QUENVAR_UPDATE_GOLDEN")) {
            QFile out(GoldenPath());
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(written);
        }
        QFile golden(GoldenPath());
        QVERIFY2(golden.open(QIODevice::ReadOnly), qPrintable(GoldenPath()));
        // A byte-for-byte comparison, so any change in attribute order, escaping or number
        // formatting in the writer changes the golden file.
        QCOMPARE(written, golden.readAll());

        // Reads the file from disk rather than the in-memory bytes, so the file path through the
        // reader is covered too.
        const TDataPacket packet = TDataPacketReader::ReadFile(GoldenPath());
        QCOMPARE(packet.Name, QString("Every Type"));
        QCOMPARE(packet.Fields.size(), GoldenFields().size());
        for (int i = 0; i < packet.Fields.size(); ++i) {
            const TDataPacketField& field = packet.Fields.at(i);
            const TDataPacketField& expected = GoldenFields().at(i);
            QCOMPARE(field.Name, expected.Name);
            QCOMPARE(field.Type, expected.Type);
            QCOMPARE(field.Width, expected.Width);
            QCOMPARE(field.Scale, expected.Scale);
            QCOMPARE(field.Required, expected.Required);
        }
        const QVector<QVector<QVariant>> rows = GoldenRows();
        QCOMPARE(packet.Rows.size(), rows.size());
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < rows.at(r).size(); ++c) {
                const QVariant& got = packet.Rows.at(r).at(c);
                const QVariant& expected = rows.at(r).at(c);
                // Validity is compared first, so a NULL that comes back as an empty string, or the
                // reverse, fails here with the row and field named.
                QVERIFY2(got.isValid() == expected.isValid(),
                         qPrintable(QString("row %1 field %2").arg(r).arg(c)));
                // Money keeps its digits exactly: compare the text, not only the value.
                if (expected.metaType() == QMetaType::fromType<TDecimal>())
                    QCOMPARE(got.value<TDecimal>().ToString(), expected.value<TDecimal>().ToString());
                else if (expected.isValid())
                    QCOMPARE(got.toString(), expected.toString());
                // Binary values are also compared as raw bytes, on top of the text comparison
                // above.
                if (expected.typeId() == QMetaType::QByteArray)
                    QCOMPARE(got.toByteArray(), expected.toByteArray());
            }
        }
        // The lower-case name "note" finds the field NOTE, so FieldIndex matches names without
        // regard to case. The CR LF pair and the tab must also come through unchanged.
        QCOMPARE(packet.Rows.at(0).at(packet.FieldIndex("note")).toString(),
                 QString("line 1\r\nline 2\n\ttabbed"));
    }

    // A real result: the packet gives back exactly what the database gave, type for type.
    void StatementRoundTrip()
    {
        // Each TTestDatabase gives a database of its own, reached through Db().
        TTestDatabase test;
        TConnection& db = test.Db();
        // One column per SQL type the packet must carry. NUMERIC(18,2) and NUMERIC(9,4) give two
        // different scales, and the BLOB subtypes split text from binary.
        db.ExecuteImmediate("CREATE TABLE T_PACKET (ID INTEGER NOT NULL PRIMARY KEY, C_SMALL SMALLINT, "
                            "C_BIG BIGINT, C_DOUBLE DOUBLE PRECISION, C_FLOAT FLOAT, C_MONEY NUMERIC(18,2), "
                            "C_RATIO NUMERIC(9,4), C_CHAR CHAR(5), C_TEXT VARCHAR(100), C_DATE DATE, "
                            "C_TIME TIME, C_STAMP TIMESTAMP, C_MEMO BLOB SUB_TYPE TEXT, "
                            "C_BINARY BLOB SUB_TYPE BINARY, C_BOOL BOOLEAN)");
        {
            TTransaction tr(db);
            TStatement insert(tr,
                              "INSERT INTO T_PACKET VALUES (:ID, :C_SMALL, :C_BIG, :C_DOUBLE, :C_FLOAT, "
                              ":C_MONEY, :C_RATIO, :C_CHAR, :C_TEXT, :C_DATE, :C_TIME, :C_STAMP, :C_MEMO, "
                              ":C_BINARY, :C_BOOL)");
            // Values are in the table's column order, because they are bound by position against
            // ParamNames below.
            const QVariantList full{1,
                                    32767,
                                    qlonglong(-9223372036854775807LL),
                                    1.0 / 3,
                                    0.25,
                                    Dec("99999999999999.99"),
                                    Dec("-12.3456"),
                                    "T",
                                    QString::fromUtf8("Ngāti Zoë \"<&>\"\r\nline two"),
                                    QDate(2026, 7, 1),
                                    QTime(8, 15, 30, 5),
                                    QDateTime(QDate(2026, 6, 30), QTime(23, 59, 59, 999)),
                                    QString("memo\x01with a control\ncharacter"),
                                    QByteArray("\x00\xff\r\n<", 5),
                                    true};
            // Edge values: negative zero, a tiny double, the first and last representable years,
            // and empty text and blobs as distinct from NULL.
            const QVariantList edge{3,
                                    0,
                                    qlonglong(0),
                                    -0.0,
                                    1e-30,
                                    Dec("-0.01"),
                                    Dec("0"),
                                    "",
                                    "",
                                    QDate(1, 1, 1),
                                    QTime(0, 0),
                                    QDateTime(QDate(9999, 12, 31), QTime(0, 0)),
                                    QString(""),
                                    QByteArray(""),
                                    false};
            // Each row is bound by index, so the i-th value goes to the i-th named parameter.
            for (const QVariantList& row : {full, edge}) {
                for (int i = 0; i < row.size(); ++i)
                    insert.SetParam(insert.ParamNames().at(i), row.at(i));
                insert.Execute();
            }
            // Inserted last but selected second by ORDER BY ID, so the all-NULL row sits between
            // the full and edge rows in the packet.
            TStatement nulls(tr, "INSERT INTO T_PACKET (ID) VALUES (2)");
            nulls.Execute();
            // Committed so that the separate read transaction below sees all three rows.
            tr.Commit();
        }

        TTransaction tr(db);
        TStatement select(tr, "SELECT * FROM T_PACKET ORDER BY ID");
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // WriteResult runs the statement itself, writes to the open device and returns the number
        // of rows it wrote.
        QCOMPARE(TDataPacketWriter::WriteResult(select, buffer, "T_PACKET"), 3);
        const TDataPacket packet = TDataPacketReader::Read(bytes);

        // Executed again so that its rows can be walked beside the packet's rows for comparison.
        select.Execute();
        QCOMPARE(packet.Fields.size(), select.ColumnCount());
        for (int c = 0; c < select.ColumnCount(); ++c) {
            QCOMPARE(packet.Fields.at(c).Name, select.Column(c).Name);
            QCOMPARE(packet.Fields.at(c).Type, select.Column(c).Type);
            // The packet's Width is the column's Length as the statement reports it.
            QCOMPARE(packet.Fields.at(c).Width, select.Column(c).Length);
            QCOMPARE(packet.Fields.at(c).Scale, select.Column(c).Scale);
        }
        // The NOT NULL primary key gives Required, and a nullable column does not.
        QVERIFY(packet.Fields.at(0).Required);
        QVERIFY(!packet.Fields.at(1).Required);
        int r = 0;
        while (select.Next()) {
            for (int c = 0; c < select.ColumnCount(); ++c) {
                const QVariant expected = select.Value(c);
                const QVariant got = packet.Rows.at(r).at(c);
                // Both the type and the value must match, so a value that reads back equal but
                // with another QVariant type still fails.
                QVERIFY2(got.metaType() == expected.metaType() && got == expected,
                         qPrintable(QString("row %1, %2: %3 (%4) instead of %5 (%6)")
                                        .arg(r)
                                        .arg(select.Column(c).Name, got.toString(), got.typeName(),
                                             expected.toString(), expected.typeName())));
            }
            ++r;
        }
        // Guards against the packet holding more rows than the statement returned.
        QCOMPARE(r, packet.Rows.size());
        // The NULL row holds its key and nothing else.
        QVERIFY(bytes.contains("<ROW ID=\"2\"/>"));
    }

    void RefusesValuesThatDoNotFit_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("value");
        // Each row pairs a field type with a value the writer must refuse. 40000 is above the
        // SMALLINT maximum of 32767. A double is refused for Numeric even though 0.1 would fit two
        // places, and "1,000.00" fails because of its group separator.
        QTest::newRow("text for an integer") << int(TFieldType::Integer) << QVariant("12a");
        QTest::newRow("too large for a smallint") << int(TFieldType::SmallInt) << QVariant(40000);
        QTest::newRow("a fraction for an integer") << int(TFieldType::Integer) << Dec("1.5");
        QTest::newRow("a double for money") << int(TFieldType::Numeric) << QVariant(0.1);
        QTest::newRow("not a number for money") << int(TFieldType::Numeric) << QVariant("1,000.00");
        QTest::newRow("a date not in ISO form") << int(TFieldType::Date) << QVariant("31/12/2026");
        QTest::newRow("text for a blob") << int(TFieldType::BinaryBlob) << QVariant("bytes");
        QTest::newRow("neither true nor false") << int(TFieldType::Boolean) << QVariant("maybe");
    }
    void RefusesValuesThatDoNotFit()
    {
        QFETCH(int, type);
        QFETCH(QVariant, value);
        // VALUE has width 8 and scale 2 whatever type the row supplies.
        const QVector<TDataPacketField> fields{{"ID", TFieldType::Integer, 4, 0, true},
                                               {"VALUE", TFieldType(type), 8, 2, false}};
        try {
            TDataPacketWriter::ToBytes(fields, {{1, value}});
            QFAIL("the value was written");
        } catch (const EDataPacketError& error) {
            // The error text must name the offending field, here as "field VALUE".
            QVERIFY2(error.Text().contains("field VALUE"), qPrintable(error.Text()));
        }
        // A row with one value for two fields is refused as well.
        QVERIFY_THROWS_EXCEPTION(EDataPacketError, TDataPacketWriter::ToBytes(fields, {{1}}));
    }

    void RejectsBadPackets_data()
    {
        QFile golden(GoldenPath());
        QVERIFY(golden.open(QIODevice::ReadOnly));
        const QByteArray good = golden.readAll();
        // A minimal packet with an integer key and a binary blob. Each case below appends rows to
        // it or edits it and then closes it with tail.
        const QByteArray head =
            "<DATAPACKET Version=\"1\"><METADATA>"
            "<FIELD Name=\"ID\" Attribute=\"ID\" Type=\"Integer\" Width=\"4\" Scale=\"0\" "
            "Required=\"true\"/>"
            "<FIELD Name=\"B\" Attribute=\"B\" Type=\"BinaryBlob\" Width=\"8\" Scale=\"0\" "
            "Required=\"false\"/></METADATA><ROWDATA>";
        const QByteArray tail = "</ROWDATA></DATAPACKET>";
        QTest::addColumn<QByteArray>("xml");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not XML") << QByteArray("ID;NAME\n1;Smith\n");
        // Half the golden bytes, so the document ends in the middle of an element or row.
        QTest::newRow("cut short") << good.left(good.size() / 2);
        QTest::newRow("last tag missing") << good.left(good.lastIndexOf("</DATAPACKET>"));
        QTest::newRow("another root") << QByteArray("<DATAPACKETS Version=\"1\"/>");
        QTest::newRow("another version") << QByteArray(good).replace("Version=\"1\"", "Version=\"2\"");
        QTest::newRow("document type with entities")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaa\">]>") + head + tail;
        QTest::newRow("unknown type") << QByteArray(head).replace("BinaryBlob", "Picture") + tail;
        // Both fields now claim the attribute ID, so a row value could not be told apart.
        QTest::newRow("two fields, one attribute")
            << QByteArray(head).replace("Attribute=\"B\"", "Attribute=\"ID\"") + tail;
        QTest::newRow("value of an unknown field") << head + "<ROW ID=\"1\" C=\"x\"/>" + tail;
        QTest::newRow("not an integer") << head + "<ROW ID=\"1x\"/>" + tail;
        // 2147483648 is 2^31, one past the largest 32-bit signed integer.
        QTest::newRow("integer out of range") << head + "<ROW ID=\"2147483648\"/>" + tail;
        QTest::newRow("bad base64") << head + "<ROW ID=\"1\" B=\"**\"/>" + tail;
        // The ".Base64" attribute suffix is refused on an Integer field.
        QTest::newRow("base64 form of a non-text field") << head + "<ROW ID.Base64=\"MQ==\"/>" + tail;
        // Character 1 cannot appear in XML 1.0, even as a character reference.
        QTest::newRow("forbidden character reference") << head + "<ROW ID=\"1&#1;\"/>" + tail;
        QTest::newRow("text between rows") << head + "<ROW ID=\"1\"/>stray" + tail;
        QTest::newRow("element inside a row") << head + "<ROW ID=\"1\"><X/></ROW>" + tail;
        // ROWDATA with no METADATA before it, so no row could be matched to fields.
        QTest::newRow("rows before fields")
            << QByteArray("<DATAPACKET Version=\"1\"><ROWDATA/></DATAPACKET>");
        // A complete valid packet followed by a second root element.
        QTest::newRow("second root") << QByteArray(good).append("<DATAPACKET Version=\"1\"/>");
    }
    void RejectsBadPackets()
    {
        QFETCH(QByteArray, xml);
        try {
            TDataPacketReader::Read(xml);
            QFAIL("the packet was read");
        } catch (const EDataPacketError& error) {
            // Every refusal, whatever its cause, must start with this common prefix.
            QVERIFY2(error.Text().startsWith("The data packet cannot be read: "), qPrintable(error.Text()));
        }
    }

    void MissingFileIsNamed()
    {
        try {
            TDataPacketReader::ReadFile("/nonexistent/Claims.XML");
            QFAIL("a missing file was read");
        } catch (const EDataPacketError& error) {
            // The error text begins with the path, so the missing file is named first.
            QVERIFY(error.Text().startsWith("/nonexistent/Claims.XML"));
        }
    }
};

QTEST_GUILESS_MAIN(TstDataPacket)
#include "tst_DataPacket.moc"
