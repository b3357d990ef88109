#pragma once

#include <QDate>
#include <QDialog>

class QButtonGroup;
class QDateEdit;
class QListWidget;
class TConnection;

// The date dialog of the appointment reminders, as the main window uses it: a day and which reminder
// statuses to reset (All, Email, SMS), with the day's appointments that have one.
class TdlgSetReminderDate : public QDialog
{
    Q_OBJECT
public:
    explicit TdlgSetReminderDate(TConnection& db, QWidget* parent = nullptr);

    void SetDate(QDate date);
    QDate Date() const;
    // 0 all, 1 e-mail reminders (status 10), 2 SMS reminders (status 9).
    int Choice() const;
    void SetChoice(int choice);

private:
    void ListAppointments();
    TConnection& m_db;
    QDateEdit* m_date = nullptr;
    QButtonGroup* m_choice = nullptr;
    QListWidget* m_list = nullptr;
};
