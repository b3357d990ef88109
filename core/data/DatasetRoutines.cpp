/*
 * Helpers over TDataset. One group copies a record into another dataset, skipping key fields and
 * the OBJECT_ID identity. Others format a dataset's key list and give a field's value, with a
 * typed empty value for null. RefreshDataset opens a dataset from its SQL file and display labels
 * after opening its master.
 */
#include "core/data/DatasetRoutines.h"

#include "core/data/TDataset.h"
#include "core/routines/ObjectId.h"
#include "platform/FileLookup.h"

#include <QFile>
#include <QHash>
#include <stdexcept>

namespace {

// Re-enables controls however the routine ends.
class TControlsDisabled
{
public:
    // Controls are disabled on construction and enabled again on destruction. An exception from
    // Edit, Post, Refresh or Open therefore still re-enables them.
    explicit TControlsDisabled(TDataset& dataset) : m_dataset(dataset) { m_dataset.DisableControls(); }
    ~TControlsDisabled() { m_dataset.EnableControls(); }

private:
    TDataset& m_dataset;
};

bool IsIdentity(const QString& name)
{
    return name.compare(QStringLiteral("OBJECT_ID"), Qt::CaseInsensitive) == 0;
}

// Copies by field name, starting from field index firstField. It skips a source field that is not
// data. It also skips a target field that is missing, not updatable, named OBJECT_ID, or found in
// the target's key list when upper-cased.
void CopyFields(TDataset& source, TDataset& target, int firstField)
{
    const QStringList keys = target.KeyFields();
    for (int i = firstField; i < source.FieldCount(); ++i) {
        const TField& from = source.Field(i);
        if (from.Kind() != TField::TKind::Data)
            continue; // calculated and lookup fields follow from the data
        TField* to = target.FindField(from.FieldName());
        if (!to || !to->Updatable() || IsIdentity(to->FieldName()) ||
            keys.contains(to->FieldName().toUpper()))
            continue;
        to->SetValue(from.Value());
    }
}

} // namespace

QString KeyFieldList(const TDataset& dataset)
{
    QStringList keys;
    for (const QString& key : dataset.KeyFields())
        keys << key.mid(key.lastIndexOf(u'.') + 1);
    return keys.join(u';');
}

QVariant FieldValueOrEmpty(const TField& field)
{
    if (!field.IsNull())
        return field.IsBoolean() ? QVariant(field.AsBoolean()) : field.Value();
    // A null boolean reads as false. Null text reads as an empty string and a binary blob as empty
    // bytes. Unknown gives an invalid QVariant, and every other type gives 0.
    if (field.IsBoolean())
        return false;
    switch (field.Type()) {
    case TFieldType::Char:
    case TFieldType::VarChar:
    case TFieldType::TextBlob:
        return QString();
    case TFieldType::BinaryBlob:
        return QByteArray();
    case TFieldType::Unknown:
        return QVariant();
    default:
        return 0;
    }
}

void CopyRecordAsNew(TDataset& source, TDataset& target, bool post, bool newIdentity)
{
    target.Append();
    // Copying starts at the source's second field, so the first field is never copied here.
    // CopyRecordInto starts at the first field.
    CopyFields(source, target, 1);
    // Without newIdentity, OBJECT_ID keeps whatever Append gave it, because CopyFields never
    // writes it.
    if (newIdentity)
        if (TField* id = target.FindField(QStringLiteral("OBJECT_ID")))
            id->SetValue(NewObjectId());
    if (post)
        target.Post();
}

void CopyRecordInto(TDataset& source, TDataset& target, bool post)
{
    // Unlike CopyRecordAsNew, this routine disables the target's controls for the whole copy.
    TControlsDisabled disabled(target);
    // Edit is called only when the target is not already editing, so a pending insert or edit
    // keeps its mode.
    if (!target.IsEditing())
        target.Edit();
    CopyFields(source, target, 0);
    // The target gets a new OBJECT_ID every time, whatever it held before.
    if (TField* id = target.FindField(QStringLiteral("OBJECT_ID")))
        id->SetValue(NewObjectId());
    if (post)
        target.Post();
}

void RefreshDataset(TDataset& dataset, const QString& tableSqlFolder, bool prepare)
{
    TControlsDisabled disabled(dataset);
    // An open dataset is only refreshed. Its SQL and labels are read only on the way to opening
    // it.
    if (dataset.IsOpen()) {
        dataset.Refresh();
        return;
    }
    // A closed master is opened first through the same routine, which climbs as many levels as
    // needed.
    if (TDataset* master = dataset.Master(); master && !master->IsOpen())
        RefreshDataset(*master, tableSqlFolder, prepare);
    if (!tableSqlFolder.isEmpty()) {
        const QString sqlFile =
            TFileLookup::FindFile(tableSqlFolder, dataset.Name() + QStringLiteral(".sql"));
        if (!sqlFile.isEmpty()) {
            QFile file(sqlFile);
            // An SQL file that exists but cannot be read throws, leaving the dataset closed.
            if (!file.open(QIODevice::ReadOnly))
                throw std::runtime_error(
                    ("Cannot read " + sqlFile + ": " + file.errorString()).toStdString());
            dataset.SetSql(QString::fromUtf8(file.readAll()));
        }
        const QString labelFile =
            TFileLookup::FindFile(tableSqlFolder, dataset.Name() + QStringLiteral(".FieldDisplayLabel.txt"));
        if (!labelFile.isEmpty()) {
            QFile file(labelFile);
            // A labels file that cannot be opened is passed over without error.
            if (file.open(QIODevice::ReadOnly)) {
                QHash<QString, QString> labels;
                for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
                    const qsizetype eq = line.indexOf(u'=');
                    // Each line has the form Name=Label. A line without "=" or beginning with it
                    // is ignored. For example, "L_AIR_500 = Left 500" gives the key "L_AIR_500"
                    // and the label "Left 500"; trimming also removes a trailing carriage return.
                    if (eq > 0)
                        labels.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
                }
                dataset.SetDisplayLabels(labels);
            }
        }
    }
    // A page size of 0 becomes 200; any other size is kept.
    if (dataset.PageSize() == 0)
        dataset.SetPageSize(200);
    dataset.Open();
}
