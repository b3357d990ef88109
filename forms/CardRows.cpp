/*
 * Gives a record card one row per display field, with the field's name and label and an editor
 * chosen by type: dates and timestamps get a date editor, numerics of scale 2 a money editor, text
 * blobs a memo, booleans a check box and the rest text. Binary blobs get no row.
 */
#include "forms/CardRows.h"

#include "core/data/TDataset.h"
#include "core/data/TField.h"
#include "widgets/TRecordCard.h"

void AddFieldRows(TRecordCard& card, TDataset& dataset)
{
    for (TField* field : dataset.DisplayFields()) {
        TCardRow row;
        row.FieldName = field->FieldName();
        row.Caption = field->DisplayLabel();
        switch (field->Type()) {
        case TFieldType::Date:
        case TFieldType::Timestamp:
            row.Kind = TCardEditorKind::Date;
            break;
        case TFieldType::Numeric:
            // Only scale 2 counts as money; any other numeric is edited as text.
            row.Kind = field->Scale() == 2 ? TCardEditorKind::Money : TCardEditorKind::Text;
            break;
        case TFieldType::TextBlob:
            row.Kind = TCardEditorKind::Memo;
            break;
        case TFieldType::BinaryBlob:
            continue;
        default:
            row.Kind = field->IsBoolean() ? TCardEditorKind::Check : TCardEditorKind::Text;
        }
        card.AddRow(row);
    }
}
