/*
 * Sets up the client fee schedule screen as a TfrmSchedule over the OhsFees table, with its form
 * name, caption, and captions for the schedule date and five fee columns, all passed in one
 * descriptor.
 */
#include "claims/ui/OHSFeesForm.h"

TfrmOHSFees::TfrmOHSFees(const TFormContext& context, QWidget* parent)
    : TfrmSchedule(context,
                   {TScheduleTable::OhsFees,
                    QStringLiteral("TfrmOHSFees"),
                    QStringLiteral("OHS Fees"),
                    QString(),
                    {{"SCHEDULE_DATE", "Schedule Date"},
                     {"FEE", "Maintenance Fee"},
                     {"FEE_TOPUP", "Maintenance Fee - Top-Up"},
                     {"FEE_DVA_TOPUP", "Maintenance Fee - DVA Top-Up"},
                     {"DISPENSING_FEE", "(BTE) Dispensing Fee"},
                     {"REPLACEMENT_FEE", "Replacement Fee"}},
                    true},
                   parent)
{
}
