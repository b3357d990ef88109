/*
 * Shows the template list through the letter-list screen, with the template text as the letter and
 * a card of name, type and tag. The list's model puts TEMPLATE_NAME in capitals only for display.
 * The card's name row turns what is typed into capitals. The type row stores a one-letter code and
 * shows its word.
 */
#include "forms/TemplatesForm.h"

#include "core/data/TDatasetModel.h"
#include "core/data/TField.h"
#include "core/dm/TdmData.h"
#include "widgets/TRecordCard.h"

namespace {

const QString NameField = QStringLiteral("TEMPLATE_NAME");

// The list's names in capitals, whatever case they were stored in.
class TTemplatesModel : public TDatasetModel
{
public:
    using TDatasetModel::TDatasetModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        QVariant value = TDatasetModel::data(index, role);
        // Only displayed strings are changed; the edit role still gives the stored text, so an
        // editor opens on the name as it is stored.
        if (role != Qt::DisplayRole || value.typeId() != QMetaType::QString)
            return value;
        const TField* field = FieldOf(index.column());
        return field && field->FieldName() == NameField ? QVariant(value.toString().toUpper()) : value;
    }
};

} // namespace

TfrmTemplates::TfrmTemplates(const TFormContext& context, QWidget* parent)
    : TfrmLetterList(context, &context.Data->Templates, QStringLiteral("TfrmTemplates"),
                     QStringLiteral("TEMPLATE_TEXT"), QStringLiteral("reTemplateText"), true,
                     {{NameField, QStringLiteral("Template Name")}}, parent)
{
    setObjectName(QStringLiteral("frmTemplates"));
    setWindowTitle(QStringLiteral("Templates"));
    SetHelpKeyword(QStringLiteral("Templates"));
    // The base gave the list its model before this screen was made: the list takes this screen's instead.
    SetGridDataset(nullptr);
    SetGridDataset(&context.Data->Templates);
}

void TfrmTemplates::AddCardRows(TRecordCard& card)
{
    TCardRow name = CardRow(NameField, QStringLiteral("Template Name"));
    name.Capitals = true;
    card.AddRow(name);
    TCardRow type = CardRow(QStringLiteral("TEMPLATE_TYPE"), QStringLiteral("Template Type"));
    type.Kind = TCardEditorKind::Lookup;
    // The card shows the word and stores its one-letter code; for example, choosing "Note" stores
    // "N".
    type.LookupItems = {{QStringLiteral("L"), QStringLiteral("Letter")},
                        {QStringLiteral("N"), QStringLiteral("Note")},
                        {QStringLiteral("R"), QStringLiteral("Report")}};
    card.AddRow(type);
    card.AddRow(CardRow(QStringLiteral("TAG"), QStringLiteral("Tag")));
}

TDatasetModel* TfrmTemplates::CreateModel(TDataset* dataset)
{
    return new TTemplatesModel(dataset, this);
}
