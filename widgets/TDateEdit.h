#pragma once

#include <QDate>
#include <QDateEdit>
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

// A date box with its calendar (the main window's period, the reset date) that also takes "now" or "today"
// typed over its date, as the card's date editor does: a letter typed starts the word in place of the date,
// and the whole word gives today. Anything else is typed into the date's parts as usual.
class TDateBox : public QDateEdit
{
    Q_OBJECT
public:
    explicit TDateBox(const QDate& date, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    QValidator::State validate(QString& input, int& pos) const override;
    QDateTime dateTimeFromText(const QString& text) const override;
};
