#include "forms/DataForm.h"

#include "core/data/TDataset.h"
#include "core/data/TDatasetModel.h"
#include "core/data/TField.h"
#include "core/dm/TdmData.h"
#include "core/messages/TMessenger.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/TSettings.h"
#include "core/ui/TLayoutStore.h"
#include "forms/CardRows.h"
#include "forms/logic/FormRules.h"
#include "widgets/TDataGrid.h"
#include "widgets/TRecordCard.h"

#include <QAction>
#include <QMenu>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

TfrmData::TfrmData(const TFormContext& context, TDataset& dataset, QWidget* parent)
    : TfrmCVBasicForm(parent), m_context(context), m_dataset(dataset)
{
    SetCommandGroups(MakeGroupSet({1, 2}));
    auto* layout = new QVBoxLayout(Body());
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Vertical, Body());
    m_splitter->setObjectName(QStringLiteral("Splitter1"));
    m_card = new TRecordCard(m_splitter);
    m_card->setObjectName(QStringLiteral("cxRecordCard"));
    m_list = new TDataGrid(m_splitter);
    m_list->setObjectName(QStringLiteral("cxData"));
    m_list->SetAdministrator(context.Administrator);
    m_list->SetExportTarget(context.SettingsFolder, [this] { return windowTitle(); });
    m_list->View()->viewport()->installEventFilter(this);
    m_splitter->addWidget(m_card);
    m_splitter->addWidget(m_list);
    m_splitter->setStretchFactor(0, 3);
    m_splitter->setStretchFactor(1, 1);
    layout->addWidget(m_splitter);

    m_card->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* customise = new QAction(QStringLiteral("Customise..."), m_card);
    customise->setObjectName(QStringLiteral("Customise1"));
    connect(customise, &QAction::triggered, this, [this] { RunGuarded([this] { CustomiseCard(); }); });
    auto* print = new QAction(QStringLiteral("Print Card..."), m_card);
    print->setObjectName(QStringLiteral("PrintCard"));
    connect(print, &QAction::triggered, this, [this] { RunGuarded([this] { PrintCard(); }); });
    m_card->addAction(customise);
    m_card->addAction(print);
    m_card->Tree()->setContextMenuPolicy(Qt::NoContextMenu);

    // The main window names the form after its work area once made; the layout store wants a name now.
    setObjectName(QStringLiteral("frmData"));
    m_layout = std::make_unique<TLayoutStore>(this);
    m_layout->AddSplitter(m_splitter);
}

TfrmData::~TfrmData()
{
    Leave();
}

void TfrmData::EnsureCreated()
{
    if (m_created)
        return;
    m_created = true;
    FormCreate();
}

void TfrmData::FormCreate()
{
    m_dataset.Open();
    if (HelpKeyword().isEmpty())
        SetHelpKeyword(windowTitle());
    if (m_card->Tree()->topLevelItemCount() == 0)
        AddFieldRows(*m_card, m_dataset);
    const bool lines = m_context.Settings && m_context.Settings->ReadBool(Setting::ShowLinesInCards);
    m_card->SetRowLines(lines);
    // Rows whose field the dataset lacks are hidden as the card binds.
    m_card->SetDataset(&m_dataset);
    m_card->SetLayoutFile(CardLayoutFile());
    if (!CardLayoutFile().isEmpty())
        m_card->RestoreLayout(CardLayoutFile());
    m_model = new TDatasetModel(&m_dataset, this);
    m_list->SetModel(m_model);
    m_list->AddToLayoutStore(*m_layout);
    if (m_context.Profile.IsAvailable())
        RestoreLayout(*m_layout, m_context.Profile,
                      [](const QString& text) { ShowMessageBox(text, TMessageKind::Warning); });
}

QString TfrmData::CardLayoutFile() const
{
    if (!m_context.Profile.IsAvailable() || objectName().isEmpty())
        return {};
    return m_context.Profile.CardLayoutFile(objectName());
}

void TfrmData::FormShow()
{
    EnsureCreated();
    TfrmCVBasicForm::FormShow();
    m_shown.Release();
    InstallHandlers();
    m_dataset.DisableControls();
    try {
        if (!m_dataset.IsOpen())
            m_dataset.Open();
        else if (!m_firstShow)
            m_dataset.Refresh();
    } catch (...) {
        m_dataset.EnableControls();
        throw;
    }
    m_dataset.EnableControls();
    SetToolBar();
    if (m_context.Data)
        FilterTags(m_context.Data->Tags, QString(), false, false);
    m_firstShow = false;
    m_list->ShowSourceRow(m_dataset.CurrentRow());
    if (Host())
        Host()->NavigatorChanged();
}

void TfrmData::InstallHandlers()
{
    TDatasetEvents& events = m_dataset.Events();
    m_shown.Subscribe(events.StateChange, [this](TDataset& ds) { dfStateChange(ds); });
    m_shown.Subscribe(events.AfterCancel, [this](TDataset& ds) { dfAfterCancel(ds); });
    m_shown.Subscribe(events.AfterInsert, [this](TDataset& ds) { dfAfterInsert(ds); });
    m_shown.Subscribe(events.AfterPost, [this](TDataset& ds) { dfAfterPost(ds); });
    m_shown.Subscribe(events.BeforePost, [this](TDataset& ds) { dfBeforePost(ds); });
    // The list marks the row the card shows, however the dataset got there (navigator, client strip, search).
    m_shown.Subscribe(events.AfterScroll, [this](TDataset& ds) { m_list->ShowSourceRow(ds.CurrentRow()); });
    // The main window's Insert, Edit, Post, Cancel and Delete follow the card into edit and out of it, and
    // Delete goes when the last row does.
    const auto tellHost = [this](TDataset&) {
        if (Host())
            Host()->NavigatorChanged();
    };
    m_shown.Subscribe(events.StateChange, tellHost);
    m_shown.Subscribe(events.AfterDelete, tellHost);
}

void TfrmData::FormHide()
{
    Leave();
    if (m_created && m_context.Profile.IsAvailable())
        StoreLayout(*m_layout, m_context.Profile,
                    [](const QString& text) { ShowMessageBox(text, TMessageKind::Warning); });
}

void TfrmData::Leave()
{
    if (m_shown.IsEmpty())
        return;
    if (m_context.Data)
        FilterTags(m_context.Data->Tags, QString(), false, false);
    if (m_dataset.HasFilter())
        m_dataset.SetFilter({});
    for (const QString& name : std::exchange(m_hookedFields, {}))
        if (TField* field = m_dataset.FindField(name))
            field->SetChangeHook({});
    m_shown.Release();
}

void TfrmData::SetFieldChangeHook(TField& field, std::function<void(TField&)> hook)
{
    field.SetChangeHook(std::move(hook));
    if (!m_hookedFields.contains(field.FieldName()))
        m_hookedFields << field.FieldName();
}

void TfrmData::dfBeforePost(TDataset& dataset)
{
    // The shared rules have run by now (they come first); the screen only notes that the row changed.
    m_modified = m_modified || dataset.IsModified();
}

void TfrmData::dfStateChange(TDataset& dataset)
{
    // The card follows the state by itself (its editing look, rich text read-only while browsing).
    const bool editing = dataset.IsEditing();
    const bool inserting = dataset.State() == TDataset::TState::Insert;
    if (inserting)
        m_card->FocusFirstRow();
    if (m_context.Data)
        FilterTags(m_context.Data->Tags, m_tableName, editing, inserting);
}

void TfrmData::dfAfterInsert(TDataset&)
{
    m_inserting = true;
}

void TfrmData::dfAfterPost(TDataset&)
{
    m_inserting = false;
    m_modified = false;
}

void TfrmData::dfAfterCancel(TDataset&)
{
    m_inserting = false;
}

bool TfrmData::CanPerform(TOperation operation, const QString&) const
{
    return operation == TOperation::ExpandCategories;
}

void TfrmData::Perform(TOperation operation, const QString&)
{
    if (operation == TOperation::ExpandCategories)
        m_card->ToggleCategories();
}

bool TfrmData::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel && watched == m_list->View()->viewport()) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // A notch is 120 eighths of a degree; touch pads send smaller steps, which add up to one.
        m_wheelRemainder += wheel->angleDelta().y();
        const int notches = m_wheelRemainder / 120;
        m_wheelRemainder -= notches * 120;
        if (notches != 0)
            RunGuarded([this, notches] { WheelRows(notches); });
        return true;
    }
    return TfrmCVBasicForm::eventFilter(watched, event);
}

void TfrmData::WheelRows(int notches)
{
    if (!m_dataset.IsOpen() || m_dataset.IsEmpty())
        return;
    // Rolling away from the user goes up the list. Leaving an edited row posts it, as any move does; a
    // refused post stops the move on that row.
    for (int i = 0; i < std::abs(notches); ++i)
        if (!(notches > 0 ? m_dataset.Prior() : m_dataset.Next()))
            break;
}

void TfrmData::CustomiseCard()
{
    m_card->Customise();
}

void TfrmData::PrintCard()
{
    m_card->Print(windowTitle());
}
