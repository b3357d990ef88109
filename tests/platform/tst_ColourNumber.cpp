/*
 * Checks that TColourNumber converts stored colour numbers to QColor and back, with red in the low
 * byte and blue in the high byte. It also checks that its special numbers map to invalid colours
 * or to colours taken from the palette.
 */
#include "platform/ColourNumber.h"

#include <QGuiApplication>
#include <QPalette>
#include <QTest>

class TestColourNumber : public QObject
{
    Q_OBJECT

private slots:
    void conversion_data()
    {
        QTest::addColumn<qint64>("number");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("light yellow, not light cyan") << qint64(14024703) << QColor(255, 255, 213);
        QTest::newRow("white, the default label") << qint64(0xFFFFFF) << QColor(255, 255, 255);
        QTest::newRow("black") << qint64(0) << QColor(0, 0, 0);
        QTest::newRow("red is the low byte") << qint64(0x0000FF) << QColor(255, 0, 0);
        QTest::newRow("blue is the high byte") << qint64(0xFF0000) << QColor(0, 0, 255);
        QTest::newRow("missing-claim row") << qint64(0x0047D5FE) << QColor(254, 213, 71);
    }

    void conversion()
    {
        QFETCH(qint64, number);
        QFETCH(QColor, colour);
        QCOMPARE(TColourNumber::ToColor(number), colour);
        // Each row must survive the return trip, so FromColor has to give back exactly the number
        // the row started from.
        QCOMPARE(TColourNumber::FromColor(colour), number);
    }

    void specialNumbers()
    {
        QVERIFY(!TColourNumber::ToColor(TColourNumber::None).isValid());
        QVERIFY(!TColourNumber::ToColor(TColourNumber::Default).isValid());
        QCOMPARE(TColourNumber::FromColor(QColor()), TColourNumber::None);
        // clWindow, stored as a signed 32-bit number, is the palette's base colour.
        QCOMPARE(TColourNumber::ToColor(qint64(qint32(0x80000005))),
                 QGuiApplication::palette().color(QPalette::Base));
        QVERIFY(TColourNumber::ToColor(qint64(0x8000000F)).isValid());
        // Alpha is dropped, so a fully transparent colour still gives 10 + 20×256 + 30×65536 =
        // 1971210 rather than None.
        QCOMPARE(TColourNumber::FromColor(QColor(10, 20, 30, 0)), qint64(10 | 20 << 8 | 30 << 16));
    }
};

QTEST_MAIN(TestColourNumber)
#include "tst_ColourNumber.moc"
