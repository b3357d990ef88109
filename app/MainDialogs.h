#pragma once

#include <QDate>
#include <QDialog>

class QButtonGroup;
class QCheckBox;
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

// The start-up reminder of pending claims worth lodging today, with its never-again box.
class TdlgBatchPending : public QDialog
{
    Q_OBJECT
public:
    explicit TdlgBatchPending(const QString& text, QWidget* parent = nullptr);
    bool NeverAgain() const;
    void SetNeverAgain(bool on);

private:
    QCheckBox* m_neverAgain = nullptr;
};
