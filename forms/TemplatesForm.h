#pragma once

#include "forms/LetterListForm.h"

// The database templates ("frmTemplates"): letters, notes and report paragraphs inserted into other
// screens' texts. Template names on the left; the card (name, type, tag) above the text ("reTemplateText").
// Names show in capitals in the list and on the card, also those an earlier version stored in lower case (the
// stored rows are left as they are); a name typed anew is kept in capitals as it is typed.
class TfrmTemplates : public TfrmLetterList
{
    Q_OBJECT
public:
    TfrmTemplates(const TFormContext& context, QWidget* parent = nullptr);

protected:
    void AddCardRows(TRecordCard& card) override;
    TDatasetModel* CreateModel(TDataset* dataset) override;
};
