/*
 * Checks TDecimal's parsing, printing and arithmetic with Qt Test. Parse runs once for each row of
 * Parse_data, which gives the input text, whether TryParse should accept it and the text it should
 * print. Arithmetic covers sums, rounding, division and the exceptions for a zero divisor and for
 * overflow.
 */
#include "core/db/TDecimal.h"

#include <QTest>

class TstDecimal : public QObject
{
    Q_OBJECT
private slots:
    // These rows show what the parser keeps and drops. "-1234.50" keeps its trailing zero, and
    // ".5" gains a leading zero. " +7 " loses its plus sign and outer spaces. The digits stop at
    // the int64 maximum, so 9223372036854775807 passes and one more fails.
    void Parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("printed");
        QTest::newRow("cent") << "0.01" << true << "0.01";
        QTest::newRow("largest money") << "99999999999999.99" << true << "99999999999999.99";
        QTest::newRow("negative") << "-1234.50" << true << "-1234.50";
        QTest::newRow("leading point") << ".5" << true << "0.5";
        QTest::newRow("plus and spaces") << " +7 " << true << "7";
        QTest::newRow("negative small") << "-0.05" << true << "-0.05";
        QTest::newRow("int64 max") << "9223372036854775807" << true << "9223372036854775807";
        QTest::newRow("too big") << "9223372036854775808" << false << "";
        QTest::newRow("exponent") << "1e5" << false << "";
        QTest::newRow("two points") << "1.2.3" << false << "";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("sign only") << "-" << false << "";
        QTest::newRow("grouping") << "1,000" << false << "";
    }
    void Parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, printed);
        TDecimal d;
        QCOMPARE(TDecimal::TryParse(text, d), ok);
        // The printed column only matters for accepted rows, and rejected rows carry an empty
        // string.
        if (ok)
            QCOMPARE(d.ToString(), printed);
    }

    void Arithmetic()
    {
        const TDecimal a = TDecimal::Parse("0.10");
        const TDecimal b = TDecimal::Parse("0.2");
        // Adding scales 2 and 1 keeps the larger scale, so the sum prints as 0.30. The next line
        // shows that equality still ignores the scale.
        QCOMPARE((a + b).ToString(), QString("0.30"));
        QVERIFY(a + b == TDecimal::Parse("0.3"));
        QCOMPARE((a - b).ToString(), QString("-0.10"));
        // GST of 10% on $19.95, to the cent, half away from zero.
        QCOMPARE((TDecimal::Parse("19.95") * TDecimal::Parse("0.1")).Rounded(2).ToString(), QString("2.00"));
        // Rounding goes half away from zero, so -2.345 becomes -2.35 and not -2.34.
        QCOMPARE(TDecimal::Parse("-2.345").Rounded(2).ToString(), QString("-2.35"));
        // The second argument is the result scale. 100/3 = 33.333… gives 33.33, and -2/3 = -0.666…
        // gives -0.67, which shows rounding rather than cutting.
        QCOMPARE(TDecimal::Parse("100").DividedBy(TDecimal::Parse("3"), 2).ToString(), QString("33.33"));
        QCOMPARE(TDecimal::Parse("-2").DividedBy(TDecimal::Parse("3"), 2).ToString(), QString("-0.67"));
        QVERIFY(TDecimal::Parse("1.5") > TDecimal::Parse("1.49"));
        // A default TDecimal acts as the zero divisor here.
        QVERIFY_THROWS_EXCEPTION(std::domain_error, a.DividedBy(TDecimal(), 2));
        // Adding 1 to the largest unscaled value must throw instead of wrapping.
        QVERIFY_THROWS_EXCEPTION(std::overflow_error,
                                 TDecimal::Parse("9223372036854775807") + TDecimal::FromInt(1));
    }
};

QTEST_GUILESS_MAIN(TstDecimal)
#include "tst_decimal.moc"
