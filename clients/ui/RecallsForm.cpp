/*
 * Lays out the card for the client's recalls over the data module's Recalls dataset. FormCreate
 * reads every recall code first so the code lookup can offer them, then adds the card's rows and
 * sets the dataset's field order, and only then lets the base form run its own FormCreate.
 */
#include "clients/ui/RecallsForm.h"
#include "clients/ui/CardParts.h"

#include "core/data/TDataset.h"
#include "core/dm/TdmData.h"
#include "core/shell/CommandGroups.h"
#include "widgets/TRecordCard.h"

using CardParts::Row;

TfrmRecalls::TfrmRecalls(const TFormContext& context, QWidget* parent)
    : TfrmData(context, context.Data->Recalls, parent)
{
    setObjectName(QStringLiteral("frmRecalls"));
    AddCommandGroups(TCommandGroups::SetFor(QStringLiteral("TfrmRecalls")));
    setWindowTitle(QStringLiteral("Recalls"));
    SetHelpKeyword(QStringLiteral("Recalls"));
    SetTableName(QStringLiteral("RECALLS"));
}

void TfrmRecalls::FormCreate()
{
    TDataset& codes = Context().Data->Recalls_Code;
    if (!codes.IsOpen())
        codes.Open();
    // Reads every row so that RowCount covers all codes, not only those fetched so far.
    codes.FetchAll();
    QList<QPair<QString, QString>> items;
    for (int row = 0; row < codes.RowCount(); ++row) {
        const QString code = codes.RowValue(row, QStringLiteral("CODE")).toString();
        const QString description = codes.RowValue(row, QStringLiteral("DESCRIPTION")).toString();
        // Each item pairs the stored code with its caption: code X with description Y shows as "X
        // - Y", and an empty description shows the code alone.
        items << qMakePair(code, description.isEmpty() ? code : code + QStringLiteral(" - ") + description);
    }
    const QList<QPair<QString, QString>> periods{{"D", "Days"}, {"W", "Weeks"}, {"M", "Months"}, {"Y", "Years"}};
    TRecordCard* card = Card();
    card->AddRow(Row("RECALL_CODE", "Recall Code", TCardEditorKind::Lookup, items));
    card->AddRow(Row("INITIATED", "Initiated", TCardEditorKind::Date));
    card->AddRow(Row("RECALL_AFTER", "Recall After"));
    card->AddRow(Row("PERIOD", "Period", TCardEditorKind::Lookup, periods));
    card->AddRow(Row("RECALL_DUE", "Recall Due", TCardEditorKind::Date));
    card->AddRow(Row("CONTACTED", "Contacted", TCardEditorKind::Check));
    card->AddRow(Row("NOTE", "Note", TCardEditorKind::Memo));
    // The first six card rows set the field order; NOTE is left out of it.
    Dataset().SetFieldOrder({QStringLiteral("RECALL_CODE"), QStringLiteral("INITIATED"), QStringLiteral("RECALL_AFTER"),
                             QStringLiteral("PERIOD"), QStringLiteral("RECALL_DUE"), QStringLiteral("CONTACTED")});
    // Called after the card rows and field order are in place, so the base form's setup finds
    // them.
    TfrmData::FormCreate();
}
