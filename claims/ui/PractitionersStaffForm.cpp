/*
 * Sets up the Practitioners & Staff list screen over the data module's Practitioners dataset, with
 * captions for its sixteen columns. These include the OHS practitioner number and the list, title,
 * address and qualified names. Unlike the provider and Minor CSID screens, this one installs no
 * lookup editor factory, so SUPERVISOR_PK is edited as it stands.
 */
#include "claims/ui/PractitionersStaffForm.h"

#include "core/dm/TdmData.h"

TfrmPractitionersStaff::TfrmPractitionersStaff(const TFormContext& context, QWidget* parent)
    : TfrmSetupList(context, context.Data->Practitioners, QStringLiteral("TfrmPractitionersStaff"),
                    QStringLiteral("Practitioners & Staff"), QStringLiteral("PRACTITIONERS"),
                    {{"PRACTITIONER_PK", "Staff PK"},
                     {"TITLE", "Title"},
                     {"FAMILY_NAME", "Family Name"},
                     {"GIVEN_NAME", "Given Name"},
                     {"QUALIFICATIONS", "Qualifications"},
                     {"PRACTITIONER_NUMBER", "Practitioner Number"},
                     {"EMPLOYEE_NUMBER", "Employee Number"},
                     {"OCCUPATIONAL_HEALTH_NUMBER", "Occ. Health Number"},
                     {"SUPERVISOR_PK", "Supervisor"},
                     {"SIGNATURE", "Signature"},
                     {"IS_ACTIVE", "Active"},
                     {"TAG", "Tag"},
                     {"LIST_NAME", "List Name"},
                     {"TITLE_NAME", "Title Name"},
                     {"ADDRESS_NAME", "Address Name"},
                     {"QUALIFIED_NAME", "Qualified Name"}},
                    parent)
{
}
