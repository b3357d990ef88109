/*
 * Builds a browse form whose grid shares a horizontal splitter with a record card of the current
 * row. The constructor moves the grid from the body layout into the splitter. FormCreate clears
 * any filter, opens the dataset at its first row, fills the card from the display fields once and
 * binds the card to the dataset. On top of the base's handlers, InstallHandlers adds the text trim
 * before a post and a state-change handler that focuses the card on insert and refilters tags by
 * table and state.
 */
#include "forms/BrowseCardsForm.h"

#include "core/data/TDataset.h"
#include "core/dm/TdmData.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/TSettings.h"
#include "core/ui/TLayoutStore.h"
#include "forms/CardRows.h"
#include "forms/logic/FormRules.h"
#include "widgets/TDataGrid.h"
#include "widgets/TRecordCard.h"

#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmBrowseCards::TfrmBrowseCards(const TFormContext& context, TDataset* dataset, QWidget* parent,
                                 const QString& formClass)
    : TfrmBrowse(context, dataset, parent, formClass)
{
    m_splitter = new QSplitter(Qt::Horizontal, Body());
    m_splitter->setObjectName(QStringLiteral("Splitter1"));
    // The splitter takes the grid's place in the layout first, and then the grid goes inside it; a
    // stretch of 3 to 2 gives the grid about three fifths of the width.
    Body()->layout()->replaceWidget(Grid(), m_splitter);
    m_splitter->addWidget(Grid());
    m_card = new TRecordCard(m_splitter);
    m_card->setObjectName(QStringLiteral("cxCard"));
    m_splitter->addWidget(m_card);
    m_splitter->setStretchFactor(0, 3);
    m_splitter->setStretchFactor(1, 2);
    LayoutStore().AddSplitter(m_splitter);
}

void TfrmBrowseCards::FormCreate()
{
    TfrmBrowse::FormCreate();
    TDataset* dataset = GridDataset();
    if (!dataset)
        return;
    if (dataset->HasFilter())
        dataset->SetFilter({});
    dataset->Open();
    dataset->First();
    Grid()->CollapseAll();
    // Rows are added only to an empty card, so running FormCreate again does not add duplicate
    // rows.
    if (m_card->Tree()->topLevelItemCount() == 0)
        AddFieldRows(*m_card, *dataset);
    // Without settings, row lines stay off.
    const bool lines = Context().Settings && Context().Settings->ReadBool(Setting::ShowLinesInCards);
    m_card->SetRowLines(lines);
    m_card->SetDataset(dataset);
}

void TfrmBrowseCards::FormShow()
{
    TfrmBrowse::FormShow();
    if (Context().Data)
        FilterTags(Context().Data->Tags, QString(), false, false);
}

void TfrmBrowseCards::FormHide()
{
    TfrmBrowse::FormHide();
    if (Context().Data)
        FilterTags(Context().Data->Tags, QString(), false, false);
}

void TfrmBrowseCards::InstallHandlers()
{
    TfrmBrowse::InstallHandlers();
    TDatasetEvents& events = GridDataset()->Events();
    // Both handlers go into the per-show set that the base releases on hiding, and both call
    // virtual methods so a subclass can override them.
    Handlers().Subscribe(events.StateChange, [this](TDataset& ds) { dfStateChange(ds); });
    Handlers().Subscribe(events.BeforePost, [this](TDataset& ds) { BrowseBeforePost(ds); });
}

void TfrmBrowseCards::BrowseBeforePost(TDataset& dataset)
{
    TrimTextFields(dataset);
}

void TfrmBrowseCards::dfStateChange(TDataset& dataset)
{
    const bool inserting = dataset.State() == TDataset::TState::Insert;
    if (inserting)
        m_card->FocusFirstRow();
    // m_tableName is always upper case because SetTableName converts it.
    if (Context().Data)
        FilterTags(Context().Data->Tags, m_tableName, dataset.IsEditing(), inserting);
}

bool TfrmBrowseCards::CanPerform(TOperation operation, const QString& command) const
{
    return operation == TOperation::ExpandCategories || TfrmBrowse::CanPerform(operation, command);
}

void TfrmBrowseCards::Perform(TOperation operation, const QString& command)
{
    if (operation == TOperation::ExpandCategories)
        m_card->ToggleCategories();
    else
        TfrmBrowse::Perform(operation, command);
}
