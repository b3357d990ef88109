#include "clients/ui/RecallsForm.h"

#include "core/data/TDataset.h"
#include "core/dm/TdmData.h"
#include "widgets/TRecordCard.h"

TfrmRecalls::TfrmRecalls(const TFormContext& context, QWidget* parent)
    : TfrmData(context, context.Data->Recalls, parent)
{
    setObjectName(QStringLiteral("frmRecalls"));
    setWindowTitle(QStringLiteral("Recalls"));
    SetHelpKeyword(QStringLiteral("Recalls"));
    SetTableName(QStringLiteral("RECALLS"));
}

void TfrmRecalls::FormCreate()
{
    TDataset& codes = Context().Data->Recalls_Code;
    if (!codes.IsOpen())
        codes.Open();
    codes.FetchAll();
    QList<QPair<QString, QString>> items;
    for (int row = 0; row < codes.RowCount(); ++row) {
        const QString code = codes.RowValue(row, QStringLiteral("CODE")).toString();
        const QString description = codes.RowValue(row, QStringLiteral("DESCRIPTION")).toString();
        items << qMakePair(code, description.isEmpty() ? code : code + QStringLiteral(" - ") + description);
    }
    const QList<QPair<QString, QString>> periods{{"D", "Days"}, {"W", "Weeks"}, {"M", "Months"}, {"Y", "Years"}};
    TRecordCard* card = Card();
    card->AddRow({QStringLiteral("RECALL_CODE"), QStringLiteral("Recall Code"), TCardEditorKind::Lookup, {}, 0, items});
    card->AddRow({QStringLiteral("INITIATED"), QStringLiteral("Initiated"), TCardEditorKind::Date});
    card->AddRow({QStringLiteral("RECALL_AFTER"), QStringLiteral("Recall After")});
    card->AddRow({QStringLiteral("PERIOD"), QStringLiteral("Period"), TCardEditorKind::Lookup, {}, 0, periods});
    card->AddRow({QStringLiteral("RECALL_DUE"), QStringLiteral("Recall Due"), TCardEditorKind::Date});
    card->AddRow({QStringLiteral("CONTACTED"), QStringLiteral("Contacted"), TCardEditorKind::Check});
    card->AddRow({QStringLiteral("NOTE"), QStringLiteral("Note"), TCardEditorKind::Memo});
    TfrmData::FormCreate();
}
