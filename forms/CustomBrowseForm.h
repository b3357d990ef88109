#pragma once

#include "core/ui/CVBasicForm.h"
#include "exchange/ExportFiles.h"
#include "forms/FormContext.h"

#include <memory>

class TDataGrid;
class TDataset;
class TDatasetModel;
class TLayoutStore;

// The base of lists, queries and reports: a data grid ("cxGrid") over a dataset, either one of the data
// module's or the screen's own query ("qryQuery"), with the grid's load modes, filter row, grouping,
// printing and export as commands of the main window. Double-clicking a row that carries CLIENT_PK makes
// that client the current one.
class TfrmCustomBrowse : public TfrmCVBasicForm
{
    Q_OBJECT
public:
    explicit TfrmCustomBrowse(const TFormContext& context, QWidget* parent = nullptr);
    ~TfrmCustomBrowse() override;

    TDataGrid* Grid() const { return m_grid; }
    // The dataset the grid shows: the one given, else the screen's own query.
    TDataset* GridDataset() const { return m_dataset; }
    TDataset* NavigatorDataset() const override { return m_dataset; }
    // The screen's own query, made on first use over the data module's session.
    TDataset& Query();

    void FormShow() override;
    void FormHide() override;
    bool CanPerform(TOperation operation, const QString& command) const override;
    void Perform(TOperation operation, const QString& command) override;

    // Exports the grid as the pressed format button says (CSV unless another was chosen); only for
    // administrators, and only with data open.
    void ExportTable();
    void SetExportFormat(TExportFormat format);
    TExportFormat ExportFormat() const;
    // The proposed export file name: the table box's text in name case.
    virtual QString ExportName() const;

protected:
    // Binds the grid to a dataset (not owned); null shows nothing.
    void SetGridDataset(TDataset* dataset);
    const TFormContext& Context() const { return m_context; }
    TLayoutStore& LayoutStore() const { return *m_layout; }
    // The model the grid reads the dataset through; a screen that colours or adds to the rows gives its own.
    virtual TDatasetModel* CreateModel(TDataset* dataset);
    // A row with CLIENT_PK was double-clicked: the client becomes the current one.
    virtual void ClientChosen(qint64 clientPk);
    // Runs once, before the first show.
    virtual void FormCreate();
    bool FirstShow() const { return m_firstShow; }

private:
    void EnsureCreated();
    TFormContext m_context;
    TDataGrid* m_grid = nullptr;
    TDataset* m_dataset = nullptr;
    TDatasetModel* m_model = nullptr;
    std::unique_ptr<TDataset> m_query;
    std::unique_ptr<TLayoutStore> m_layout;
    bool m_created = false;
    bool m_firstShow = true;
};
