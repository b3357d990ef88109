/*
 * Sets up the items screen as a schedule over the Items table, with a caption for each field it
 * lists. The fields are the current and previous-year amount, tax, total and effective tax rate;
 * the fitting, maintenance, binaural, rehab, test, replacement, reprogramming and spare item
 * columns; the current-voucher requirement; the active flag; and the tag.
 */
#include "claims/ui/ItemsForm.h"

// Each pair gives a field and its caption, and the OLD_ fields hold the previous year's figures
// beside the current ones.
TfrmItems::TfrmItems(const TFormContext& context, QWidget* parent)
    : TfrmSchedule(context,
                   {TScheduleTable::Items,
                    QStringLiteral("TfrmItems"),
                    QStringLiteral("Items"),
                    QStringLiteral("ITEM"),
                    {{"SCHEDULE_DATE", "Schedule Date"},
                     {"ITEM", "Item"},
                     {"DESCRIPTION", "Description"},
                     {"ITEM_AMOUNT", "Item Amount"},
                     {"ITEM_TAX", "Item Tax"},
                     {"ITEM_TOTAL", "Item Total"},
                     {"TAX_RATE", "Effective Tax Rate"},
                     {"OLD_ITEM_AMOUNT", "Item Amount (Previous year)"},
                     {"OLD_ITEM_TAX", "Item Tax (Previous year)"},
                     {"OLD_ITEM_TOTAL", "Item Total (Previous year)"},
                     {"OLD_TAX_RATE", "Effective Tax Rate (Previous year)"},
                     {"FITTING_ITEM", "Fitting Item"},
                     {"MAINTENANCE_ITEM", "Maintenance Item"},
                     {"BINAURAL_ITEM", "Binaural Item"},
                     {"REHAB_ITEM", "Rehab Item"},
                     {"TEST_ITEM", "Test Item"},
                     {"REPLACEMENT_ITEM", "Replacement Item"},
                     {"REPROGRAM_ITEM", "Reprogramming Item"},
                     {"SPARE_ITEM", "Spare Item"},
                     {"NEED_CURRENT_VOUCHER", "Need Current Voucher"},
                     {"IS_ACTIVE", "Active"},
                     {"TAG", "Tag"}}},
                   parent)
{
}
