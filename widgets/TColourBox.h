#pragma once

#include <QComboBox>
#include <QList>
#include <cstdint>

// A colour list: each entry a swatch and its name, the colour kept as the colour number the tables and
// settings store. The first entry is "Calendar Default", the colour new calendar resources get; a colour
// that is not in the list is added under its hexadecimal number, and "Custom..." picks any other.
class TColourBox : public QComboBox
{
    Q_OBJECT
public:
    struct TChoice
    {
        QString Name;
        std::int64_t Number;
    };
    // 14024703 = $D5FFFF, a light yellow.
    static constexpr std::int64_t CalendarDefault = 0xD5FFFF;
    static const QList<TChoice>& Choices();

    explicit TColourBox(QWidget* parent = nullptr);

    std::int64_t ColourNumber() const;
    void SetColourNumber(std::int64_t number);

signals:
    void ColourChanged(std::int64_t number);

private:
    int AddColour(const QString& name, std::int64_t number);
    void ChooseCustom();
    int m_previous = 0;
};
