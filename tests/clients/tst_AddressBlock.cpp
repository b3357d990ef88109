/*
 * Checks TAddressBlock::Text. The expected strings show the address lines joined by newlines, with
 * town and postcode on one line two spaces apart, a blank second street line dropped, and an
 * optional salutation appended.
 */
#include "clients/AddressBlock.h"

#include <QTest>

class TstAddressBlock : public QObject
{
    Q_OBJECT
private slots:
    void Text_data();
    void Text();
};

void TstAddressBlock::Text_data()
{
    QTest::addColumn<QString>("line2");
    QTest::addColumn<bool>("salutation");
    QTest::addColumn<QString>("expected");
    QTest::newRow("both lines") << "Unit 4" << false << "Mrs Jane Smith\n1 Main St\nUnit 4\nBONDI  2026";
    // A second line of spaces alone counts as empty, so three lines come out, not four with a
    // blank one.
    QTest::newRow("empty line left out") << "  " << false << "Mrs Jane Smith\n1 Main St\nBONDI  2026";
    // The salutation comes after two blank lines and is followed by one.
    QTest::newRow("with salutation") << "" << true
                                     << "Mrs Jane Smith\n1 Main St\nBONDI  2026\n\n\nDear Mrs Smith\n\n";
}

void TstAddressBlock::Text()
{
    QFETCH(QString, line2);
    QFETCH(bool, salutation);
    QFETCH(QString, expected);
    const TAddressBlock block{"Mrs Jane Smith", "1 Main St", line2, "BONDI", "2026", "Mrs Smith"};
    QCOMPARE(block.Text(salutation), expected);
}

QTEST_GUILESS_MAIN(TstAddressBlock)
#include "tst_AddressBlock.moc"
