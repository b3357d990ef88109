/*
 * Registers a factory for each schedule and provider set-up screen under its form name, through
 * the caller's add function.
 */
#include "claims/ui/ScheduleScreens.h"

#include "claims/ui/DeviceCategoriesForm.h"
#include "claims/ui/ErrorCodesForm.h"
#include "claims/ui/ItemsForm.h"
#include "claims/ui/MinorCSIDsForm.h"
#include "claims/ui/OHSFeesForm.h"
#include "claims/ui/PracticeProvidersForm.h"
#include "claims/ui/PractitionersStaffForm.h"
#include "claims/ui/SitesForm.h"

void RegisterScheduleScreens(
    const std::function<TFormContext()>& context,
    const std::function<void(const QString& formName, std::function<TfrmCVBasicForm*(QWidget* parent)>)>& add)
{
    // Each lambda keeps a copy of the context function and calls it only when its screen is made,
    // so every screen gets the context current at that moment.
    add(QStringLiteral("frmItems"), [context](QWidget* parent) { return new TfrmItems(context(), parent); });
    add(QStringLiteral("frmOHSFees"),
        [context](QWidget* parent) { return new TfrmOHSFees(context(), parent); });
    add(QStringLiteral("frmDeviceCategories"),
        [context](QWidget* parent) { return new TfrmDeviceCategories(context(), parent); });
    add(QStringLiteral("frmPracticeProviders"),
        [context](QWidget* parent) { return new TfrmPracticeProviders(context(), parent); });
    add(QStringLiteral("frmMinorCSIDs"),
        [context](QWidget* parent) { return new TfrmMinorCSIDs(context(), parent); });
    add(QStringLiteral("frmSites"), [context](QWidget* parent) { return new TfrmSites(context(), parent); });
    add(QStringLiteral("frmPractitionersStaff"),
        [context](QWidget* parent) { return new TfrmPractitionersStaff(context(), parent); });
    add(QStringLiteral("frmErrorCodes"),
        [context](QWidget* parent) { return new TfrmErrorCodes(context(), parent); });
}
