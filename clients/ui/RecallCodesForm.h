#pragma once

#include "forms/LetterListForm.h"

// The recall codes ("frmRecallCodes"): the code list, and under it the recall letter of the current code
// ("reRecallLetter") in the rich-text editor.
class TfrmRecallCodes : public TfrmLetterList
{
    Q_OBJECT
public:
    TfrmRecallCodes(const TFormContext& context, QWidget* parent = nullptr);
};
