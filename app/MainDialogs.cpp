/*
 * A dialog that takes a day and which reminder statuses to reset, and lists that day's
 * appointments carrying one. The list is read again on every date change, whether the user makes
 * it or SetDate does. The caller reads Date and Choice after exec; the radio buttons' ids are the
 * choice values.
 */
#include "app/MainDialogs.h"

#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/messages/TMessenger.h"
#include "core/shell/MainWindowRules.h"
#include "widgets/TDateEdit.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TdlgSetReminderDate::TdlgSetReminderDate(TConnection& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("dlgSetReminderDate"));
    auto* layout = new QVBoxLayout(this);
    auto* dateBox = new QGroupBox(QStringLiteral("Reset appointment status for"), this);
    auto* dateLayout = new QHBoxLayout(dateBox);
    // Starts on today; the caller usually replaces the date through SetDate.
    m_date = new TDateBox(QDate::currentDate(), dateBox);
    m_date->setObjectName(QStringLiteral("cxDate"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("dddd d MMMM yyyy"));
    dateLayout->addWidget(m_date);
    layout->addWidget(dateBox);

    auto* resetBox = new QGroupBox(QStringLiteral("Reset Reminders"), this);
    resetBox->setObjectName(QStringLiteral("rgReset"));
    auto* resetLayout = new QHBoxLayout(resetBox);
    m_choice = new QButtonGroup(this);
    int id = 0;
    // Ids follow the loop order: All 0, Email 1, SMS 2. Choice returns these ids.
    for (const char* caption : {"All", "Email", "SMS"}) {
        auto* button = new QRadioButton(QString::fromLatin1(caption), resetBox);
        button->setObjectName(QStringLiteral("rbReset") + QString::fromLatin1(caption));
        m_choice->addButton(button, id++);
        resetLayout->addWidget(button);
    }
    // With "All" checked from the start, checkedId is never -1.
    m_choice->button(0)->setChecked(true);
    layout->addWidget(resetBox);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("cxReminders"));
    layout->addWidget(m_list, 1);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The listing runs inside RunGuarded, so a failing query does not escape the signal.
    connect(m_date, &QDateEdit::dateChanged, this, [this] { RunGuarded([this] { ListAppointments(); }); });
    resize(460, 380);
}

void TdlgSetReminderDate::SetDate(QDate date)
{
    m_date->setDate(date);
    // SetDate lists explicitly too: setDate with the date already shown emits no dateChanged, yet
    // the list must still be filled.
    RunGuarded([this] { ListAppointments(); });
}

QDate TdlgSetReminderDate::Date() const
{
    return m_date->date();
}

int TdlgSetReminderDate::Choice() const
{
    return m_choice->checkedId();
}

void TdlgSetReminderDate::SetChoice(int choice)
{
    // An id with no button is ignored.
    if (QAbstractButton* button = m_choice->button(choice))
        button->setChecked(true);
}

void TdlgSetReminderDate::ListAppointments()
{
    // Each listing opens its own transaction. The WHERE text from ResetStatusListWhere is bound
    // through the EVENT_START parameter set below.
    m_list->clear();
    TTransaction tr(m_db);
    TStatement st(tr, QStringLiteral("SELECT CALENDAR.EVENT_START, CALENDAR.CAPTION, CALENDAR.EVENT_STATUS FROM CALENDAR ") +
                          ResetStatusListWhere() + QStringLiteral(" ORDER BY CALENDAR.EVENT_START"));
    st.SetParam(QStringLiteral("EVENT_START"), m_date->date());
    st.Execute();
    // Each row reads like "9:30 am  Caption  (Email Reminder Sent)". Status 10 shows as the e-mail
    // text and any other status as SMS.
    while (st.Next())
        m_list->addItem(QStringLiteral("%1  %2  (%3)")
                            .arg(st.Value(0).toDateTime().toString(QStringLiteral("h:mm ap")), st.Value(1).toString(),
                                 st.Value(2).toInt() == 10 ? QStringLiteral("Email Reminder Sent")
                                                           : QStringLiteral("SMS Reminder Sent")));
}
