/*
 * Holds the shared rules that the list and card screens call on their datasets: narrowing the tag
 * list, copying a row, trimming text and proposing a postcode. Each function works only on the
 * dataset it is given, plus the connection passed for the postcode lookup.
 */
#include "forms/logic/FormRules.h"

#include "core/data/TDataSession.h"
#include "core/data/TDataset.h"
#include "core/data/TField.h"
#include "core/messages/TMessenger.h"
#include "core/routines/LookupRoutines.h"
#include "core/routines/ObjectId.h"

void FilterTags(TDataset& tags, const QString& tableName, bool editing, bool inserting)
{
    // A tag row being edited would be lost by the Close below, so nothing changes while one is
    // open.
    if (tags.IsEditing())
        return;
    const TTableInfo& info = tags.Session().Table(QStringLiteral("TAGS"));
    if (!info.Column(QStringLiteral("TABLE_NAME")))
        return;
    QString where;
    // For example, editing a CLIENTS record narrows the tags to those with no table or table
    // "CLIENTS", and inserting one also requires IS_ACTIVE = 'T'. With no edit, or an empty table
    // name, the WHERE text stays empty.
    if (editing && !tableName.isEmpty()) {
        where = QStringLiteral("((TABLE_NAME IS NULL) OR (UPPER(TABLE_NAME) = :TABLE_NAME))");
        if (inserting)
            where += QStringLiteral(" AND (IS_ACTIVE = 'T')");
    }
    // With no WHERE text the expected value is an invalid QVariant, which equals the value read
    // back for a missing parameter, so repeated calls without a filter also return early below.
    const QVariant table = where.isEmpty() ? QVariant() : QVariant(tableName.toUpper());
    // The same narrowing again reads nothing again: every state change of a card passes here.
    if (tags.IsOpen() && tags.Sql().Where == where && tags.Params().value(QStringLiteral("TABLE_NAME")) == table)
        return;
    tags.Close();
    tags.Sql().Where = where;
    if (where.isEmpty())
        tags.Params().remove(QStringLiteral("TABLE_NAME"));
    else
        tags.SetParam(QStringLiteral("TABLE_NAME"), table);
    tags.Open();
}

void DuplicateRecord(TDataset& dataset)
{
    if (!dataset.IsOpen() || dataset.CurrentRow() < 0)
        return;
    // The pending edit is posted before the values are read, so the copy matches what is stored.
    if (dataset.IsEditing())
        dataset.Post();
    struct TCopied
    {
        QString Name;
        QVariant Value;
    };
    QList<TCopied> copy;
    for (int i = 0; i < dataset.DataFieldCount(); ++i) {
        TField& field = dataset.Field(i);
        // Only an integer column in the first position counts as the key to leave out; a text
        // first column is copied.
        const bool integerKey = i == 0 && (field.Type() == TFieldType::SmallInt || field.Type() == TFieldType::Integer ||
                                           field.Type() == TFieldType::BigInt);
        if (integerKey || field.FieldName() == QLatin1String("OBJECT_ID") || !field.Updatable())
            continue;
        copy.append({field.FieldName(), field.Value()});
    }
    // The values are read into the list before Append, because Append moves the dataset to the new
    // row.
    dataset.Append();
    QStringList errors;
    for (const TCopied& value : copy) {
        // Each field is set on its own, so one refused value doesn't stop the rest from being
        // copied.
        try {
            dataset.FieldByName(value.Name).SetValue(value.Value);
        } catch (const ERefusal& refusal) {
            errors << refusal.Text();
        } catch (const std::exception& error) {
            errors << QString::fromUtf8(error.what());
        }
    }
    // OBJECT_ID is set after the copied fields, so the new row never carries the source's value.
    if (TField* objectId = dataset.FindField(QStringLiteral("OBJECT_ID")))
        objectId->SetValue(NewObjectId());
    if (!errors.isEmpty())
        ShowMessageBox(errors.join(u'\r'), TMessageKind::Error);
}

void TrimTextFields(TDataset& dataset)
{
    for (int i = 0; i < dataset.DataFieldCount(); ++i) {
        TField& field = dataset.Field(i);
        // Only CHAR and VARCHAR fields that are non-null, updatable and not read-only are touched.
        if ((field.Type() != TFieldType::Char && field.Type() != TFieldType::VarChar) || field.IsNull() ||
            !field.Updatable() || field.ReadOnly())
            continue;
        const QString text = field.AsString();
        const QString trimmed = text.trimmed();
        // A field is written only when trimming changed it, so fields that are already trimmed are
        // left as they are.
        if (trimmed != text)
            field.SetValue(trimmed);
    }
}

void ProposePostcode(TDataset& dataset, TConnection& db)
{
    TField* city = dataset.FindField(QStringLiteral("CITY"));
    TField* postcode = dataset.FindField(QStringLiteral("POSTCODE"));
    // A missing CITY or POSTCODE column, or a blank city, leaves the row untouched.
    if (!city || !postcode || city->IsNull() || city->AsString().trimmed().isEmpty())
        return;
    const QString found = PostcodeForLocality(db, city->AsString().trimmed());
    // An unknown city gives an empty result and leaves POSTCODE as it is; an equal postcode is not
    // written again.
    if (!found.isEmpty() && postcode->AsString() != found)
        postcode->SetValue(found);
}
