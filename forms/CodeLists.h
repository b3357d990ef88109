#pragma once

#include <QList>
#include <QString>

class TfrmCVBasicForm;
class QWidget;
struct TFormContext;

// The code lists: each entry of the navigation bar's "Lists" group is a list or card list over one dataset
// of the data module, described here once.
struct TCodeList
{
    enum TRule {
        None = 0,
        CityPostcode = 1,   // choosing a city proposes its postcode
        CopyToInsurers = 2, // the card's menu copies the current company as a new insurer
    };
    QString FormName;  // frmAddressBook: what the navigation item opens
    QString FormClass; // TfrmAddressBook: its command groups
    QString Caption;
    QString Dataset;   // the data module's dataset; empty when the screen reads its own Sql
    QString Sql;
    bool Cards = false;
    QString TableName; // the table whose tags a card record may take
    int Rules = None;
};

const QList<TCodeList>& CodeLists();
const TCodeList* FindCodeList(const QString& formName);
// Makes the screen of a code list.
TfrmCVBasicForm* CreateCodeList(const TCodeList& list, const TFormContext& context, QWidget* parent);
