#pragma once

#include "forms/FormContext.h"

#include <QString>
#include <functional>

class TfrmCVBasicForm;
class QWidget;

// Registers the screens of the fee schedules and the provider set-up in place of their plain code lists:
// frmItems, frmOHSFees, frmDeviceCategories, frmPracticeProviders, frmMinorCSIDs, frmSites,
// frmPractitionersStaff, frmErrorCodes. The context is asked
// for each time a screen is made.
void RegisterScheduleScreens(
    const std::function<TFormContext()>& context,
    const std::function<void(const QString& formName, std::function<TfrmCVBasicForm*(QWidget* parent)>)>&
        add);
