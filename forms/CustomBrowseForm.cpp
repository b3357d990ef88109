/*
 * Implements the grid screen base. It builds a read-only grid in the body, binds the grid to a
 * dataset through a model the screen owns, creates its own query on demand, and maps main-window
 * operations onto grid actions. The layout is restored once, on the first show, and stored again
 * on every hide after that. Destruction detaches and deletes the model before the query closes.
 */
#include "forms/CustomBrowseForm.h"

#include "core/data/TDataset.h"
#include "core/data/TDatasetModel.h"
#include "core/dm/TdmData.h"
#include "core/messages/TMessenger.h"
#include "core/routines/TextRoutines.h"
#include "core/ui/TLayoutStore.h"
#include "widgets/TDataGrid.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QVBoxLayout>

TfrmCustomBrowse::TfrmCustomBrowse(const TFormContext& context, QWidget* parent)
    : TfrmCVBasicForm(parent), m_context(context)
{
    auto* layout = new QVBoxLayout(Body());
    layout->setContentsMargins(0, 0, 0, 0);
    m_grid = new TDataGrid(Body());
    m_grid->setObjectName(QStringLiteral("cxGrid"));
    m_grid->SetAdministrator(context.Administrator);
    m_grid->SetEditable(false);
    layout->addWidget(m_grid);
    // The grid's menu exports as the toolbar's export command does: same folder, same proposed name.
    m_grid->SetExportTarget(context.SettingsFolder, [this] { return ExportName(); });
    connect(m_grid, &TDataGrid::ClientChosen, this,
            [this](qint64 clientPk) { RunGuarded([this, clientPk] { ClientChosen(clientPk); }); });
    // The main window names the form after its work area once made; the layout store wants a name now.
    setObjectName(QStringLiteral("frmCustomBrowse"));
    m_layout = std::make_unique<TLayoutStore>(this);
}

// The model has this form as its parent, but Qt would delete children only after m_query's
// unique_ptr has already destroyed the query, so it is deleted here explicitly.
TfrmCustomBrowse::~TfrmCustomBrowse()
{
    // The grid lets go of the model before the query it reads goes.
    m_grid->SetModel(nullptr);
    delete m_model;
    m_model = nullptr;
    if (m_query)
        m_query->Close();
}

// Made on the first call over the data module's session, so m_context.Data must be set; later
// calls return the same query.
TDataset& TfrmCustomBrowse::Query()
{
    if (!m_query) {
        m_query = std::make_unique<TDataset>(m_context.Data->Session(), QStringLiteral("qryQuery"));
    }
    return *m_query;
}

void TfrmCustomBrowse::SetGridDataset(TDataset* dataset)
{
    // Rebinding the same dataset keeps its model. Otherwise the old model is dropped and the
    // virtual CreateModel builds the new one. A null dataset leaves the grid with no model, which
    // disables every grid command in CanPerform.
    if (dataset == m_dataset && m_model)
        return;
    m_grid->SetModel(nullptr);
    delete m_model;
    m_model = nullptr;
    m_dataset = dataset;
    if (dataset) {
        m_model = CreateModel(dataset);
        m_grid->SetModel(m_model);
    }
}

TDatasetModel* TfrmCustomBrowse::CreateModel(TDataset* dataset)
{
    return new TDatasetModel(dataset, this);
}

void TfrmCustomBrowse::ClientChosen(qint64 clientPk)
{
    if (m_context.GoToClient)
        m_context.GoToClient(clientPk);
}

void TfrmCustomBrowse::EnsureCreated()
{
    // This guard makes FormCreate run once, however often the screen is shown.
    if (m_created)
        return;
    m_created = true;
    FormCreate();
}

void TfrmCustomBrowse::FormCreate()
{
    if (HelpKeyword().isEmpty())
        SetHelpKeyword(windowTitle());
    m_grid->AddToLayoutStore(*m_layout);
    // The layout is restored only with a profile and a form name; a failure is shown as a warning.
    if (m_context.Profile.IsAvailable() && !objectName().isEmpty())
        RestoreLayout(*m_layout, m_context.Profile,
                      [](const QString& text) { ShowMessageBox(text, TMessageKind::Warning); });
}

void TfrmCustomBrowse::FormShow()
{
    EnsureCreated();
    TfrmCVBasicForm::FormShow();
    // Cleared after the base FormShow, so FirstShow() reads true throughout the first show.
    m_firstShow = false;
    if (Host())
        Host()->NavigatorChanged();
}

void TfrmCustomBrowse::FormHide()
{
    // A screen that was never created stores nothing, so its saved layout is not overwritten.
    if (m_created && m_context.Profile.IsAvailable() && !objectName().isEmpty())
        StoreLayout(*m_layout, m_context.Profile,
                    [](const QString& text) { ShowMessageBox(text, TMessageKind::Warning); });
}

bool TfrmCustomBrowse::CanPerform(TOperation operation, const QString&) const
{
    switch (operation) {
    case TOperation::LoadAll:
    case TOperation::Filter:
    case TOperation::ExpandGroups:
    case TOperation::AutoWidth:
    case TOperation::BestFit:
    case TOperation::Print:
    case TOperation::ExportGrid:
        // The command text is ignored, and every grid operation needs a bound dataset.
        return m_dataset != nullptr;
    default:
        return false;
    }
}

void TfrmCustomBrowse::Perform(TOperation operation, const QString&)
{
    switch (operation) {
    case TOperation::LoadAll:
        // The one button loads all rows, or goes back to reading them as they are shown.
        if (m_grid->LoadsAllRecords())
            m_grid->LoadOnDemand();
        else
            m_grid->LoadAllRecords();
        break;
    case TOperation::Filter:
        m_grid->SetFiltering(!m_grid->Filtering());
        break;
    case TOperation::ExpandGroups:
        if (m_grid->GroupsExpanded())
            m_grid->CollapseAll();
        else
            m_grid->ExpandAll();
        break;
    case TOperation::AutoWidth:
        m_grid->SetAutoColumnWidth(!m_grid->AutoColumnWidth());
        break;
    case TOperation::BestFit:
        m_grid->BestFit();
        break;
    case TOperation::Print: {
        const auto* main = qobject_cast<QMainWindow*>(window());
        // Outside a QMainWindow, the print gets an empty rectangle and false for maximized.
        m_grid->Print(m_context.Administrator, main ? main->geometry() : QRect(),
                      main && main->isMaximized());
        break;
    }
    case TOperation::ExportGrid:
        ExportTable();
        break;
    default:
        break;
    }
}

QString TfrmCustomBrowse::ExportName() const
{
    return NameCase(windowTitle());
}

void TfrmCustomBrowse::SetExportFormat(TExportFormat format)
{
    m_grid->SetExportFormat(format);
}

TExportFormat TfrmCustomBrowse::ExportFormat() const
{
    return m_grid->ExportFormat();
}

void TfrmCustomBrowse::ExportTable()
{
    // The administrator check comes before the open-data check, and both run before the grid
    // exports.
    CheckExportAllowed(m_context.Administrator);
    if (!m_dataset || !m_dataset->IsOpen())
        StopWithError(QString::fromLatin1(ExecuteQueryFirstText));
    m_grid->ExportTable();
}
