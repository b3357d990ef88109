#pragma once

#include <QString>

// The address the address chooser puts into a letter or note: the name line, each address line that
// is there, then city and postcode two blanks apart; with the salutation, "Dear " and the name after
// two empty lines, and an empty line after it.
struct TAddressBlock
{
    QString NameLine; // ADDRESS_NAME, or CONTACT_NAME for the client's contact
    QString Line1;
    QString Line2;
    QString City;
    QString Postcode;
    QString SalutationName; // TITLE_NAME, or CONTACT_NAME for the contact

    QString Text(bool includeSalutation) const;
};
