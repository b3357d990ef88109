#pragma once

#include "forms/LetterListForm.h"

// The letter paragraph of each hearing classification of employees ("frmEmployeeLetters"): the list by
// description, the card with the classification, and the paragraph ("reContent") under it.
class TfrmEmployeeLetters : public TfrmLetterList
{
    Q_OBJECT
public:
    TfrmEmployeeLetters(const TFormContext& context, QWidget* parent = nullptr);

protected:
    void AddCardRows(TRecordCard& card) override;
};
