#pragma once

#include "forms/LetterListForm.h"

// The database templates ("frmTemplates"): letters, notes and report paragraphs inserted into other
// screens' texts. Template names on the left; the card (name, type, tag) above the text ("reTemplateText").
class TfrmTemplates : public TfrmLetterList
{
    Q_OBJECT
public:
    TfrmTemplates(const TFormContext& context, QWidget* parent = nullptr);

protected:
    void AddCardRows(TRecordCard& card) override;
};
