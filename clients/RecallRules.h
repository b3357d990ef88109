#pragma once

#include "core/data/TDatasetEvents.h"

#include <QDate>
#include <QString>
#include <vector>

class TDataset;
class TField;
class TdmData;

// The rules of a client's recalls wherever they are edited: choosing a recall code brings the code's
// interval with it, and the due date that the recall lists read is worked out on save from the date the
// recall began and its interval, whenever it has none or those changed (a date the user set by hand
// otherwise stays).
class TRecallRules
{
public:
    explicit TRecallRules(TdmData& dm);

    void Install();

    // `initiated` plus `after` periods: "D" days, "W" weeks, "M" months, "Y" years. Null when the date,
    // the count or the period is missing or not one of those.
    static QDate RecallDue(const QDate& initiated, const QVariant& after, const QString& period);

    void RecallsDataChange(TDataset& recalls, TField* field);
    void RecallsBeforePost(TDataset& recalls);

private:
    TdmData& m_dm;
    std::vector<TEventToken> m_tokens;
};
