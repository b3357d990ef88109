#pragma once

#include "core/ui/CVBasicForm.h"

class QTableView;
class TDataset;
class TDatasetModel;

// The client list as the base work area: every client of the current selection in a grid, the grid's
// row being the current client. It stands where client search will be until that screen is built.
class TfrmClientList : public TfrmCVBasicForm
{
    Q_OBJECT
public:
    TfrmClientList(TDataset& clients, QWidget* parent = nullptr);

    TDataset* NavigatorDataset() const override { return &m_clients; }
    void FormShow() override;
    void ClientViewChanged(const TClientViewChange& change) override;
    QTableView* Grid() const { return m_grid; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void ShowColumns();
    void FitToFont();
    void FollowDataset(int row);
    TDataset& m_clients;
    TDatasetModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
};
