#pragma once

#include "forms/DataForm.h"

// The client's recalls ("frmRecalls"). Choosing a recall code brings the code's interval, and the due date
// follows the interval on save: both are rules of the recalls wherever they are edited (clients/RecallRules).
class TfrmRecalls : public TfrmData
{
    Q_OBJECT
public:
    TfrmRecalls(const TFormContext& context, QWidget* parent = nullptr);

protected:
    void FormCreate() override;
};
