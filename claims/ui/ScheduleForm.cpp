/*
 * Shows one table of dated schedule rows, filtered by the date chosen in a combo box placed above
 * the card list. The box is filled from the table's distinct dates plus a final "All Schedules"
 * entry with an empty value, and the chosen date is bound to the query's SCHEDULE_DATE parameter
 * before the query is reopened. m_filling keeps the box's change signal from reopening the query
 * while the box is being refilled. New rows take the shown date, and each post, delete or copy
 * refreshes the data module's shared list of the same table.
 */
#include "claims/ui/ScheduleForm.h"

#include "claims/ui/ProviderLookups.h"

#include "core/data/TDataSession.h"
#include "core/data/TDataset.h"
#include "core/data/TField.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/dm/TdmData.h"
#include "core/messages/TMessenger.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The rows one copied table gave, for the message after a copy.
QString CopyLine(const char* what, int rows, const QDate& from, const QDate& to)
{
    // No rows copied is reported as the target schedule already having entries, so the message
    // names the target date rather than the source.
    if (rows == 0)
        return QString::fromLatin1(what) + QStringLiteral(": already listed for ") + ShortDate(to) +
               QStringLiteral(" (left as it is)");
    return QString::fromLatin1(what) + QStringLiteral(": ") + QString::number(rows) +
           QStringLiteral(" copied from ") + ShortDate(from);
}

} // namespace

// The shape is kept because later steps read its table and OpensOnAll.
TfrmSchedule::TfrmSchedule(const TFormContext& context, const TShape& shape, QWidget* parent)
    : TfrmBrowseCards(context, nullptr, parent, shape.FormClass), m_shape(shape)
{
    setWindowTitle(shape.Caption);
    SetTableName(ScheduleTableName(shape.Table));

    auto* bar = new QWidget(Body());
    bar->setObjectName(QStringLiteral("pnlSchedule"));
    bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 4, 6, 4);
    auto* caption = new QLabel(QStringLiteral("Schedule Date:"), bar);
    m_dates = new QComboBox(bar);
    m_dates->setObjectName(QStringLiteral("cbScheduleDate"));
    m_dates->setMinimumContentsLength(14);
    caption->setBuddy(m_dates);
    m_copy = new QPushButton(QStringLiteral("Copy Schedule Forward..."), bar);
    m_copy->setObjectName(QStringLiteral("btnCopySchedule"));
    m_copy->setToolTip(QStringLiteral("Start a new financial year's items, fees and device categories as a "
                                      "copy of the last ones"));
    row->addWidget(caption);
    row->addWidget(m_dates);
    row->addSpacing(12);
    row->addWidget(m_copy);
    row->addStretch(1);
    // Index 0 puts the date bar above the grid in the body's vertical layout.
    qobject_cast<QVBoxLayout*>(Body()->layout())->insertWidget(0, bar);
    // Refilling the box also fires this signal, so those changes are ignored while m_filling is
    // set; only a choice made by the user reopens the query.
    connect(m_dates, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            RunGuarded([this] { Reopen(ScheduleDate()); });
    });
    connect(m_copy, &QPushButton::clicked, this, [this] { RunGuarded([this] { CopyScheduleForward(); }); });

    // One statement serves one schedule and all of them: a null date lets every row through.
    const QString table = ScheduleTableName(shape.Table);
    TDataset& query = Query();
    // The CAST gives the parameter a type for the IS NULL test, so a null date returns every
    // schedule, newest first, then in the shape's own order.
    query.SetSql(
        QStringLiteral("SELECT * FROM ") + table +
        QStringLiteral(" WHERE (CAST(:SCHEDULE_DATE AS DATE) IS NULL OR SCHEDULE_DATE = :SCHEDULE_DATE) "
                       "ORDER BY SCHEDULE_DATE DESC") +
        (shape.OrderBy.isEmpty() ? QString() : QStringLiteral(", ") + shape.OrderBy));
    query.SetDisplayLabels(shape.Labels);
    SetGridDataset(&query);
    FollowEditState(*this, query);
}

void TfrmSchedule::FormCreate()
{
    // The date stays invalid, which selects "All Schedules", when the shape opens on all or there
    // is no data module.
    QDate chosen;
    if (!m_shape.OpensOnAll && Context().Data)
        chosen =
            ScheduleOnFileFor(Context().Data->Session().Connection(), m_shape.Table, QDate::currentDate());
    FillScheduleBox(chosen);
    // The parameter is set to match the box's choice before the base class's FormCreate runs.
    Query().SetParam(QStringLiteral("SCHEDULE_DATE"), chosen.isValid() ? QVariant(chosen) : QVariant());
    TfrmBrowseCards::FormCreate();
}

void TfrmSchedule::FormShow()
{
    // On the first showing FormCreate has only just filled the box, so the refill below is
    // skipped.
    const bool first = FirstShow();
    TfrmBrowseCards::FormShow();
    // Another workstation (or the command line) may have started a schedule meanwhile.
    if (!first)
        FillScheduleBox(ScheduleDate());
    // CopyScheduleForward also checks Editing, so the button's state and the method agree.
    m_copy->setEnabled(Editing());
}

void TfrmSchedule::InstallHandlers()
{
    TfrmBrowseCards::InstallHandlers();
    TDatasetEvents& events = GridDataset()->Events();
    // Under "All Schedules" the shown date is invalid and the new row's SCHEDULE_DATE is left for
    // the user to fill in.
    Handlers().Subscribe(events.NewRecord, [this](TDataset& ds) {
        if (const QDate shown = ScheduleDate(); shown.isValid())
            ds.FieldByName(QStringLiteral("SCHEDULE_DATE")).SetValue(shown);
    });
    Handlers().Subscribe(events.AfterPost, [this](TDataset&) { RefreshSharedList(); });
    Handlers().Subscribe(events.AfterDelete, [this](TDataset&) { RefreshSharedList(); });
}

QDate TfrmSchedule::ScheduleDate() const
{
    // The "All Schedules" entry holds an empty QVariant, whose toDate() is invalid.
    return m_dates->currentData().toDate();
}

void TfrmSchedule::ShowSchedule(const QDate& scheduleDate)
{
    // A date missing from the box, such as a schedule started elsewhere, is added by refilling the
    // box and looked up again.
    int index = IndexOf(scheduleDate);
    if (index < 0) {
        FillScheduleBox(scheduleDate);
        index = IndexOf(scheduleDate);
    }
    // Choosing the index that is already current emits no change signal, so the query is reopened
    // directly.
    if (index == m_dates->currentIndex())
        Reopen(scheduleDate);
    else
        m_dates->setCurrentIndex(index);
}

int TfrmSchedule::IndexOf(const QDate& scheduleDate) const
{
    // "All Schedules" is the last entry.
    if (!scheduleDate.isValid())
        return m_dates->count() - 1;
    // The loop stops before the last entry: with three entries (two dates and "All Schedules")
    // only indexes 0 and 1 are compared.
    for (int i = 0; i + 1 < m_dates->count(); ++i)
        if (m_dates->itemData(i).toDate() == scheduleDate)
            return i;
    return -1;
}

void TfrmSchedule::FillScheduleBox(const QDate& chosen)
{
    QList<QDate> dates;
    // Without a data module the box holds only the chosen date and "All Schedules".
    if (Context().Data) {
        TTransaction tr(Context().Data->Session().Connection());
        TStatement st(tr, QStringLiteral("SELECT DISTINCT SCHEDULE_DATE FROM ") +
                              ScheduleTableName(m_shape.Table) + QStringLiteral(" ORDER BY 1 DESC"));
        st.Execute();
        while (st.Next())
            dates << st.Value(0).toDate();
    }
    // The chosen date is added even when it has no rows yet, so it can be selected.
    if (chosen.isValid() && !dates.contains(chosen))
        dates << chosen; // a schedule about to get its first row
    // Sorting newest first places an added date among the dates read from the table.
    std::sort(dates.begin(), dates.end(), std::greater<>());
    // clear, addItem and setCurrentIndex can each emit currentIndexChanged, and the flag covers
    // all of them.
    m_filling = true;
    m_dates->clear();
    for (const QDate& date : dates)
        m_dates->addItem(ShortDate(date), date);
    m_dates->addItem(QString::fromLatin1(AllSchedulesText), QVariant());
    m_dates->setCurrentIndex(IndexOf(chosen));
    m_filling = false;
}

void TfrmSchedule::Reopen(const QDate& scheduleDate)
{
    TDataset& query = Query();
    // The query leaves edit mode before its parameter changes.
    query.CheckBrowseMode();
    query.SetParam(QStringLiteral("SCHEDULE_DATE"),
                   scheduleDate.isValid() ? QVariant(scheduleDate) : QVariant());
    // A query that is not open only keeps the parameter until it is opened.
    if (!query.IsOpen())
        return;
    query.Close();
    query.Open();
    query.First();
    UpdateRecordCount();
    if (Host())
        Host()->NavigatorChanged();
}

QDate TfrmSchedule::CopyScheduleForward()
{
    // An invalid date tells the caller that nothing was copied.
    if (!Editing() || !Context().Data)
        return {};
    Query().CheckBrowseMode();
    TConnection& db = Context().Data->Session().Connection();
    // The next financial year to start: this one when nothing is listed for it yet.
    QDate proposed = ScheduleDateFor(QDate::currentDate());
    const QDate latest = LatestScheduleDate(db, m_shape.Table);
    // When the table already holds a schedule on or after the proposal, the proposal becomes one
    // year after that latest schedule.
    if (latest.isValid() && latest >= proposed)
        proposed = latest.addYears(1);
    QString text = ShortDate(proposed);
    if (!AskText(QStringLiteral("Copy Schedule Forward"),
                 QStringLiteral("Schedule Date of the new financial year (1 July):"), text))
        return {};
    QDate to;
    // A date that cannot be parsed is refused with an exception, which reaches the RunGuarded call
    // behind the button.
    if (!TField::ParseDate(text.trimmed(), to) || !to.isValid())
        throw ERefusal(QStringLiteral("\"") + text.trimmed() + QStringLiteral("\" is not a valid date!"));
    // The leading :: calls the free function that copies all three tables, not this member.
    const TScheduleCopy copy = ::CopyScheduleForward(db, to);
    RefreshSharedList();
    // The copy changes items, fees and device categories, so all three shared lists are refreshed,
    // except any that is open for editing.
    for (TDataset* shared : {&Context().Data->Items, &Context().Data->OHS_Fees, &Context().Data->Tiers})
        if (shared->IsOpen() && !shared->IsEditing())
            shared->Refresh();
    ShowMessageBox(QStringLiteral("The schedule of ") + ShortDate(to) +
                       QStringLiteral(" has been started:\r\r") +
                       CopyLine("Items", copy.Items, copy.ItemsFrom, to) + u'\r' +
                       CopyLine("OHS Fees", copy.Fees, copy.FeesFrom, to) + u'\r' +
                       CopyLine("Device Categories", copy.Tiers, copy.TiersFrom, to),
                   TMessageKind::Information);
    // Refilling lists the new date even if this table got no rows, and Reopen is still needed
    // because the refill's selection is ignored while m_filling is set.
    FillScheduleBox(to);
    Reopen(to);
    return to;
}

void TfrmSchedule::RefreshSharedList()
{
    if (!Context().Data)
        return;
    TdmData& dm = *Context().Data;
    TDataset* shared = nullptr;
    // The switch maps this screen's table to the data module's dataset of the same table.
    switch (m_shape.Table) {
    case TScheduleTable::Items:
        shared = &dm.Items;
        break;
    case TScheduleTable::OhsFees:
        shared = &dm.OHS_Fees;
        break;
    case TScheduleTable::Tiers:
        shared = &dm.Tiers;
        break;
    }
    if (shared && shared->IsOpen() && !shared->IsEditing())
        shared->Refresh();
}
