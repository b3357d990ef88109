#include "forms/EmployeeLettersForm.h"

#include "core/dm/TdmData.h"
#include "widgets/TRecordCard.h"
#include "widgets/TRichTextEdit.h"

TfrmEmployeeLetters::TfrmEmployeeLetters(const TFormContext& context, QWidget* parent)
    : TfrmLetterList(context, &context.Data->Industrial_Letters, QStringLiteral("TfrmEmployeeLetters"),
                     QStringLiteral("CONTENT"), QStringLiteral("reContent"), true,
                     {{QStringLiteral("DESCRIPTION"), QStringLiteral("Outcome Classification")}}, parent)
{
    setObjectName(QStringLiteral("frmEmployeeLetters"));
    setWindowTitle(QStringLiteral("Employee Letters"));
    SetHelpKeyword(QStringLiteral("Employee Letters"));
    // The classification is stored by the hearing test as a capital letter and found by it.
    TypeInCapitals({QStringLiteral("CLASSIFICATION")});
    // The employer's letters are laid out to the page with a ruler; the other letter lists show none.
    Letter()->SetRulersVisible(true);
}

void TfrmEmployeeLetters::AddCardRows(TRecordCard& card)
{
    card.AddRow(CardRow(QStringLiteral("CLASSIFICATION"), QStringLiteral("Outcome Classification")));
    card.AddRow(CardRow(QStringLiteral("DESCRIPTION"), QStringLiteral("Description")));
    card.AddRow(CardRow(QStringLiteral("TAG"), QStringLiteral("Tag")));
}
