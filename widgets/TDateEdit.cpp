#include "widgets/TDateEdit.h"

#include "core/data/TColumnFilter.h"

TDateEdit::TDateEdit(QWidget* parent) : QLineEdit(parent)
{
    setPlaceholderText(QStringLiteral("dd/mm/yyyy"));
    setToolTip(QStringLiteral("A date as dd/mm/yyyy, or \"now\" for today"));
}

void TDateEdit::SetDate(const QDate& date)
{
    setText(Text(date));
}

bool TDateEdit::ReadDate(QDate& date) const
{
    const QString t = text().trimmed();
    if (t.isEmpty()) {
        date = QDate();
        return true;
    }
    date = ParseDateText(t);
    return date.isValid();
}
