/*
 * Fills a combo box with named colour numbers, each drawn as a small swatch, followed by a last
 * "Custom..." entry whose item data is the sentinel -1. Activating a named entry records its index
 * in m_previous and emits ColourChanged. Activating "Custom..." opens a colour dialog that starts
 * on the colour at m_previous, and cancelling it returns the selection there. SetColourNumber
 * selects the entry holding a number, or inserts a new entry named by its hex digits just before
 * "Custom...".
 */
#include "widgets/TColourBox.h"

#include "platform/ColourNumber.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

namespace {

// Item data of the "Custom..." entry. Every number in the table is non-negative, so none of them
// can be mistaken for it.
constexpr int CustomEntry = -1;

QIcon Swatch(const QColor& colour)
{
    // A 16 by 12 pixmap filled with the colour, then framed in grey so the swatch keeps an edge
    // even against a background of its own colour.
    QPixmap pixmap(16, 12);
    pixmap.fill(colour);
    QPainter painter(&pixmap);
    painter.setPen(Qt::gray);
    // With a one-pixel pen, drawRect paints the right and bottom edges one pixel past the
    // rectangle, so shrinking it by one keeps the whole frame inside the pixmap.
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return QIcon(pixmap);
}

} // namespace

const QList<TColourBox::TChoice>& TColourBox::Choices()
{
    // Numbers are $00BBGGRR, as stored.
    static const QList<TChoice> choices{
        {QStringLiteral("Calendar Default"), CalendarDefault},
        {QStringLiteral("Black"), 0x000000},
        {QStringLiteral("Maroon"), 0x000080},
        {QStringLiteral("Green"), 0x008000},
        {QStringLiteral("Olive"), 0x008080},
        {QStringLiteral("Navy"), 0x800000},
        {QStringLiteral("Purple"), 0x800080},
        {QStringLiteral("Teal"), 0x808000},
        {QStringLiteral("Gray"), 0x808080},
        {QStringLiteral("Silver"), 0xC0C0C0},
        {QStringLiteral("Red"), 0x0000FF},
        {QStringLiteral("Lime"), 0x00FF00},
        {QStringLiteral("Yellow"), 0x00FFFF},
        {QStringLiteral("Blue"), 0xFF0000},
        {QStringLiteral("Fuchsia"), 0xFF00FF},
        {QStringLiteral("Aqua"), 0xFFFF00},
        {QStringLiteral("White"), 0xFFFFFF},
        {QStringLiteral("Money Green"), 0xC0DCC0},
        {QStringLiteral("Sky Blue"), 0xF0CAA6},
        {QStringLiteral("Cream"), 0xF0FBFF},
        {QStringLiteral("Medium Gray"), 0xA4A0A0},
    };
    return choices;
}

TColourBox::TColourBox(QWidget* parent) : QComboBox(parent)
{
    for (const TChoice& choice : Choices())
        AddColour(choice.Name, choice.Number);
    // Added after the table, so it starts out as the last item, which is where AddColour expects
    // to find it.
    addItem(QStringLiteral("Custom..."), QVariant::fromValue<qlonglong>(CustomEntry));
    setCurrentIndex(0);
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (itemData(index).toLongLong() == CustomEntry)
            ChooseCustom();
        else {
            m_previous = index;
            emit ColourChanged(ColourNumber());
        }
    });
}

int TColourBox::AddColour(const QString& name, std::int64_t number)
{
    // Kept before "Custom...", which stays last.
    const int at = count() > 0 && itemData(count() - 1).toLongLong() == CustomEntry ? count() - 1 : count();
    // For example, with the 21 table entries plus "Custom..." (count 22), a new colour is inserted
    // at 21 and "Custom..." moves to 22.
    insertItem(at, Swatch(TColourNumber::ToColor(number)), name, QVariant::fromValue<qlonglong>(number));
    return at;
}

std::int64_t TColourBox::ColourNumber() const
{
    const qlonglong number = currentData().toLongLong();
    // A box left showing "Custom..." reports the calendar default rather than the sentinel.
    return number == CustomEntry ? CalendarDefault : number;
}

void TColourBox::SetColourNumber(std::int64_t number)
{
    int index = findData(QVariant::fromValue<qlonglong>(number));
    // A number not in the list, or the sentinel itself, gets its own entry named by at least six
    // upper-case hex digits. For example, 0x1A2B3C becomes "$1A2B3C".
    if (index < 0 || number == CustomEntry)
        index = AddColour(QStringLiteral("$%1").arg(qulonglong(number), 6, 16, QLatin1Char('0')).toUpper(),
                          number);
    // Remembered so that a cancelled custom choice can come back to this entry.
    m_previous = index;
    setCurrentIndex(index);
}

void TColourBox::ChooseCustom()
{
    // m_previous is used because the current index is "Custom..." while the dialog is open.
    const QColor chosen =
        QColorDialog::getColor(TColourNumber::ToColor(itemData(m_previous).toLongLong()), this);
    if (!chosen.isValid()) {
        // Cancelled: the earlier colour is shown again and no signal is emitted.
        setCurrentIndex(m_previous);
        return;
    }
    // SetColourNumber selects or adds the chosen colour's entry and moves m_previous to it.
    SetColourNumber(TColourNumber::FromColor(chosen));
    emit ColourChanged(ColourNumber());
}
