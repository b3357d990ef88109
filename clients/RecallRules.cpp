#include "clients/RecallRules.h"

#include "core/dm/ScalarQuery.h"
#include "core/dm/TdmData.h"

TRecallRules::TRecallRules(TdmData& dm) : m_dm(dm) {}

void TRecallRules::Install()
{
    m_tokens.push_back(m_dm.Recalls.Events().DataChange.Subscribe(
        [this](TDataset& ds, TField* field) { RecallsDataChange(ds, field); }, THandlerTier::Subsystem));
    m_tokens.push_back(m_dm.Recalls.Events().BeforePost.Subscribe(
        [this](TDataset& ds) { RecallsBeforePost(ds); }, THandlerTier::Subsystem));
}

QDate TRecallRules::RecallDue(const QDate& initiated, const QVariant& after, const QString& period)
{
    bool ok = false;
    const int count = after.toInt(&ok);
    if (!initiated.isValid() || after.isNull() || !ok)
        return {};
    const QString unit = period.trimmed().toUpper();
    if (unit == QLatin1String("D"))
        return initiated.addDays(count);
    if (unit == QLatin1String("W"))
        return initiated.addDays(qint64(count) * 7);
    if (unit == QLatin1String("M"))
        return initiated.addMonths(count);
    if (unit == QLatin1String("Y"))
        return initiated.addYears(count);
    return {};
}

void TRecallRules::RecallsDataChange(TDataset& recalls, TField* field)
{
    if (!field || !recalls.IsEditing() || field->FieldName() != QLatin1String("RECALL_CODE") || field->IsNull())
        return;
    // Read from the table, not from the shared code list, which may not have been read again since
    // another workstation changed a code.
    TConnection& db = m_dm.Session().Connection();
    const QVariantMap code{{QStringLiteral("CODE"), field->Value()}};
    const QVariant after =
        ScalarQuery(db, QStringLiteral("SELECT RECALL_AFTER FROM RECALLS_CODE WHERE CODE = :CODE"), code);
    // A code without an interval of its own leaves the recall's as it stands.
    if (after.isNull())
        return;
    const QVariant period =
        ScalarQuery(db, QStringLiteral("SELECT PERIOD FROM RECALLS_CODE WHERE CODE = :CODE"), code);
    recalls.FieldByName(QStringLiteral("RECALL_AFTER")).SetValue(after);
    recalls.FieldByName(QStringLiteral("PERIOD")).SetValue(period);
}

void TRecallRules::RecallsBeforePost(TDataset& recalls)
{
    TField& field = recalls.FieldByName(QStringLiteral("RECALL_DUE"));
    // A due date the user set stays until the start or the interval it came from changes.
    bool changed = field.IsNull();
    for (const char* name : {"INITIATED", "RECALL_AFTER", "PERIOD"}) {
        const TField& source = recalls.FieldByName(QString::fromLatin1(name));
        changed = changed || source.Value() != source.OldValue();
    }
    if (!changed)
        return;
    const QDate due = RecallDue(recalls.FieldByName(QStringLiteral("INITIATED")).AsDate(),
                                recalls.FieldValue(QStringLiteral("RECALL_AFTER")),
                                recalls.FieldValue(QStringLiteral("PERIOD")).toString());
    // A recall whose interval cannot be read keeps the due date it has.
    if (due.isValid() && field.AsDate() != due)
        field.SetValue(due);
}
