#include "forms/TemplatesForm.h"

#include "core/dm/TdmData.h"
#include "widgets/TRecordCard.h"

TfrmTemplates::TfrmTemplates(const TFormContext& context, QWidget* parent)
    : TfrmLetterList(context, &context.Data->Templates, QStringLiteral("TfrmTemplates"),
                     QStringLiteral("TEMPLATE_TEXT"), QStringLiteral("reTemplateText"), true,
                     {{QStringLiteral("TEMPLATE_NAME"), QStringLiteral("Template Name")}}, parent)
{
    setObjectName(QStringLiteral("frmTemplates"));
    setWindowTitle(QStringLiteral("Templates"));
    SetHelpKeyword(QStringLiteral("Templates"));
    TypeInCapitals({QStringLiteral("TEMPLATE_NAME")});
}

void TfrmTemplates::AddCardRows(TRecordCard& card)
{
    card.AddRow(CardRow(QStringLiteral("TEMPLATE_NAME"), QStringLiteral("Template Name")));
    TCardRow type = CardRow(QStringLiteral("TEMPLATE_TYPE"), QStringLiteral("Template Type"));
    type.Kind = TCardEditorKind::Lookup;
    type.LookupItems = {{QStringLiteral("L"), QStringLiteral("Letter")},
                        {QStringLiteral("N"), QStringLiteral("Note")},
                        {QStringLiteral("R"), QStringLiteral("Report")}};
    card.AddRow(type);
    card.AddRow(CardRow(QStringLiteral("TAG"), QStringLiteral("Tag")));
}
