/*
 * Tests how the standard default-value list picks an expression for a column of a new row. Column
 * builds a bare TColumn from a name, type and length. Each data row adds a domain and the expected
 * expression, and DefaultFitsTheColumn asks StandardDefaultValues for it, passing whether the
 * domain is one of the flag domains from DataConventions. A second test checks the conventions
 * themselves: the currency display format and the two flag domains.
 */
#include "core/data/TDefaultValues.h"
#include "core/dm/TableRules.h"

#include <QTest>

namespace {

// Only name, type and length are set; every other member keeps TColumn's own defaults.
TColumn Column(const char* name, TFieldType type, int length = 0)
{
    TColumn column;
    column.Name = QString::fromLatin1(name);
    column.Type = type;
    column.Length = length;
    return column;
}

} // namespace

// Which default a new row's column gets from the general list: the list names columns of several
// tables, and a value meant for one table's column must not land in another's of another kind.
class TstTableRules : public QObject
{
    Q_OBJECT
private slots:
    void DefaultFitsTheColumn_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("expression"); // what the column gets; empty for nothing
        const int text = int(TFieldType::VarChar);
        const int flag = int(TFieldType::Char);
        const int integer = int(TFieldType::Integer);
        // One list entry can give different values depending on the column kind. A one-character
        // column in a flag domain gets 'F', while a 100-character text EMAIL column gets nothing.
        QTest::newRow("a flag named in the list") << "PAID" << flag << 1 << "BOOLEANN"
                                                  << "'F'";
        QTest::newRow("a provider's e-mail address is no flag") << "EMAIL" << text << 100 << ""
                                                                << "";
        QTest::newRow("a copy's e-mail flag") << "EMAIL" << flag << 1 << "BOOLEANN"
                                              << "'F'";
        // WARRANTY_REPAIR gives 3 in an integer column but 'F' in a BOOLEANN flag column. The
        // choice follows the column, not just its name.
        QTest::newRow("a device's warranty in months") << "WARRANTY_REPAIR" << integer << 0 << ""
                                                       << "3";
        QTest::newRow("a repair's warranty flag takes its domain's")
            << "WARRANTY_REPAIR" << flag << 1 << "BOOLEANN"
            << "'F'";
        // The number 2 is accepted in a ten-character text column. In a BOOLEANY flag column the
        // flag domain's own value 'T' is used instead.
        QTest::newRow("a number in a text column") << "QUANTITY" << text << 10 << ""
                                                   << "2";
        QTest::newRow("a number is no flag") << "QUANTITY" << flag << 1 << "BOOLEANY"
                                             << "'T'";
        QTest::newRow("a date only in a date") << "SERVICE_DATE" << int(TFieldType::Date) << 0 << ""
                                               << "CURRENT_DATE";
        QTest::newRow("a date is no text") << "SERVICE_DATE" << text << 20 << ""
                                           << "";
        QTest::newRow("now in a timestamp") << "CREATED" << int(TFieldType::Timestamp) << 0 << ""
                                            << "CURRENT_TIMESTAMP";
        // 'UNKNOWN' is seven characters, so a five-character column gets nothing rather than a
        // cut-down value, while a 40-character one gets the literal.
        QTest::newRow("text longer than the column") << "SITE" << text << 5 << ""
                                                     << "";
        QTest::newRow("text that fits") << "SITE" << text << 40 << ""
                                        << "'UNKNOWN'";
        QTest::newRow("text is no number") << "SITE" << integer << 0 << ""
                                           << "";
        QTest::newRow("money by its domain") << "OUR_COST" << int(TFieldType::Numeric) << 8 << "CURRENCY"
                                             << "0";
        // L_AIR_500_MASKED has no domain yet still gets 'F', matched through a name pattern in the
        // list.
        QTest::newRow("a pattern") << "L_AIR_500_MASKED" << flag << 1 << ""
                                   << "'F'";
        QTest::newRow("nothing for this name") << "NOTHING" << text << 10 << ""
                                               << "";
    }

    void DefaultFitsTheColumn()
    {
        QFETCH(QString, column);
        QFETCH(int, type);
        QFETCH(int, length);
        QFETCH(QString, domain);
        // The name goes through Latin-1 because Column takes a const char*; the names here are
        // plain ASCII.
        const TColumn c = Column(column.toLatin1().constData(), TFieldType(type), length);
        const TDataConventions conventions = DataConventions();
        // The third argument tells ExpressionFor whether the domain counts as a flag domain, so
        // flag handling follows the conventions rather than the domain's name.
        QTEST(StandardDefaultValues().ExpressionFor(c, domain, conventions.FlagDomains.contains(domain)),
              "expression");
    }

    void ConventionsAndDeclarations()
    {
        const TDataConventions conventions = DataConventions();
        // The currency format has a positive and a negative section separated by ';'.
        QCOMPARE(conventions.DisplayFormats.value("CURRENCY"), QStringLiteral("$,0.00;-$,0.00"));
        QVERIFY(conventions.FlagDomains.contains("BOOLEANN"));
        QVERIFY(conventions.FlagDomains.contains("BOOLEANY"));
    }
};

QTEST_GUILESS_MAIN(TstTableRules)
#include "tst_TableRules.moc"
