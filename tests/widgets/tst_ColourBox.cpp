#include "platform/ColourNumber.h"
#include "widgets/TColourBox.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

class TstColourBox : public QObject
{
    Q_OBJECT
private slots:
    void CalendarDefaultComesFirst();
    void StoredColoursAreShownAndKept();
};

void TstColourBox::CalendarDefaultComesFirst()
{
    TColourBox box;
    QCOMPARE(box.itemText(0), QString("Calendar Default"));
    QCOMPARE(box.ColourNumber(), std::int64_t(14024703));
    // $D5FFFF is blue D5, green FF, red FF: a light yellow.
    QCOMPARE(TColourNumber::ToColor(box.ColourNumber()), QColor(0xFF, 0xFF, 0xD5));
    QCOMPARE(box.itemText(box.count() - 1), QString("Custom..."));
}

void TstColourBox::StoredColoursAreShownAndKept()
{
    TColourBox box;
    box.SetColourNumber(0x0000FF);
    QCOMPARE(box.currentText(), QString("Red"));
    QCOMPARE(box.ColourNumber(), std::int64_t(0x0000FF));
    // A colour of no name keeps its number, shown as the number, and "Custom..." stays last.
    const int before = box.count();
    box.SetColourNumber(0xABCDEF);
    QCOMPARE(box.count(), before + 1);
    QCOMPARE(box.currentText(), QString("$ABCDEF"));
    QCOMPARE(box.ColourNumber(), std::int64_t(0xABCDEF));
    QCOMPARE(box.itemText(box.count() - 1), QString("Custom..."));
    box.SetColourNumber(0xABCDEF);
    QCOMPARE(box.count(), before + 1);
    // Choosing from the list tells the number.
    QSignalSpy changed(&box, &TColourBox::ColourChanged);
    box.setCurrentIndex(0);
    emit box.activated(0);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().first().value<std::int64_t>(), std::int64_t(TColourBox::CalendarDefault));
}

QTEST_MAIN(TstColourBox)
#include "tst_ColourBox.moc"
