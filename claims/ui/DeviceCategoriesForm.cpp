/*
 * Sets up the device categories screen as a schedule over the Tiers table, with a caption for each
 * column, and adds the provider rules' tier check to each save made from its browse.
 */
#include "claims/ui/DeviceCategoriesForm.h"

#include "claims/ProviderRules.h"

// The TIER field is captioned "Category", so tiers appear to the user as categories.
TfrmDeviceCategories::TfrmDeviceCategories(const TFormContext& context, QWidget* parent)
    : TfrmSchedule(context,
                   {TScheduleTable::Tiers,
                    QStringLiteral("TfrmDeviceCategories"),
                    QStringLiteral("Device Categories"),
                    QStringLiteral("CODE"),
                    {{"SCHEDULE_DATE", "Schedule Date"},
                     {"CODE", "Code"},
                     {"TIER", "Category"},
                     {"DESCRIPTION", "Description"},
                     {"TIER_AMOUNT", "Amount"},
                     {"TIER_TAX", "Category Tax"},
                     {"IS_ACTIVE", "Active"},
                     {"TAG", "Tag"}}},
                   parent)
{
}

void TfrmDeviceCategories::BrowseBeforePost(TDataset& dataset)
{
    // The shared browse check runs first, then the tier rule.
    TfrmBrowseCards::BrowseBeforePost(dataset);
    // The screen lists the table through its own query, so the table's rule is applied here as well.
    TProviderRules::TiersBeforePost(dataset);
}
