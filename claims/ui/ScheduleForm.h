#pragma once

#include "claims/ScheduleCopy.h"
#include "claims/Schedules.h"
#include "forms/BrowseCardsForm.h"

#include <QHash>

class QComboBox;
class QPushButton;

// A dated schedule (items, client fees or device categories) as a card list of one schedule at a time.
// The box "cbScheduleDate" offers every schedule on file, newest first, and all of them together; the
// screen opens on this financial year's schedule, or the newest when this year's has not been entered.
// A new row takes the schedule shown. "Copy Schedule Forward" ("btnCopySchedule") starts a new financial
// year's items, fees and device categories as a copy of the last ones, for those who may edit.
class TfrmSchedule : public TfrmBrowseCards
{
    Q_OBJECT
public:
    inline static constexpr const char* AllSchedulesText = "All Schedules";

    struct TShape
    {
        TScheduleTable Table;
        QString FormClass;
        QString Caption;
        QString OrderBy; // after SCHEDULE_DATE DESC
        QHash<QString, QString> Labels;
        bool OpensOnAll = false; // a table of one row per schedule reads best whole
    };
    TfrmSchedule(const TFormContext& context, const TShape& shape, QWidget* parent = nullptr);

    QComboBox* ScheduleBox() const { return m_dates; }
    QPushButton* CopyButton() const { return m_copy; }
    // The schedule shown; invalid while all are.
    QDate ScheduleDate() const;
    // Shows one schedule, or all of them for an invalid date.
    void ShowSchedule(const QDate& scheduleDate);
    // Asks for the new year's schedule date and copies the last schedules forward to it; the new schedule
    // is then shown. The date the copy started, invalid when the user declined.
    QDate CopyScheduleForward();

    void FormShow() override;

protected:
    void FormCreate() override;
    void InstallHandlers() override;

private:
    void FillScheduleBox(const QDate& chosen);
    int IndexOf(const QDate& scheduleDate) const;
    void Reopen(const QDate& scheduleDate);
    // The data module's list of the same table follows what was changed here.
    void RefreshSharedList();
    TShape m_shape;
    QComboBox* m_dates = nullptr;
    QPushButton* m_copy = nullptr;
    bool m_filling = false;
};
