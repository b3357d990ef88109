#pragma once

#include <QDate>
#include <QLineEdit>

// A date typed as people type it: "now" or "today" for today, d/m/yyyy, d/m/yy, yyyy-mm-dd. It shows
// dd/mm/yyyy once typed. Empty text is no date.
class TDateEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TDateEdit(QWidget* parent = nullptr);

    void SetDate(const QDate& date);
    // The date typed; false for text that is no date (empty text gives a null date and true).
    bool ReadDate(QDate& date) const;
    static QString Text(const QDate& date) { return date.isValid() ? date.toString(u"dd/MM/yyyy") : QString(); }
};
