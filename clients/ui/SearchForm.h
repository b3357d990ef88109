#pragma once

#include "clients/ClientSearch.h"
#include "core/ui/CVBasicForm.h"

#include <QHash>
#include <functional>

class QComboBox;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;
class TDataGrid;
class TDataset;
class TDatasetModel;
class TDateEdit;
class TdmData;

// "Search for Client": thirteen criteria, typed in capitals, and the clients they find as a grid or as
// cards, headed by "<n> records". Going to a client makes it the current client and opens its details.
// The criteria's editors are named after the criteria ("FamilyName", "ClientPk", "Active"...), the
// result's views "cxGrid" and "cxCards".
class TfrmSearch : public TfrmCVBasicForm
{
    Q_OBJECT
public:
    // `results` is the dataset the search reads into (the data module's qrySearch).
    TfrmSearch(TdmData& dm, TDataset& results, QWidget* parent = nullptr);

    // What going to a client does: set by the main window (current client, then the details view).
    std::function<void(qint64 clientPk)> GoToClientHandler;
    // Whether the login may print the result list.
    void SetMayPrint(bool mayPrint) { m_mayPrint = mayPrint; }

    TClientSearchCriteria Criteria() const;
    void SetCriteria(const TClientSearchCriteria& criteria);
    // Runs the search; false when a criterion was refused (its message shown).
    bool RunSearch();
    void NewSearch();
    // The chosen row's client; false when the result is empty.
    bool GoToClient();
    void PrintList();
    // The header's text and the number of rows found.
    QString CountText() const { return m_countText; }
    qint64 Count() const { return m_count; }
    bool ShowsCards() const;
    void ShowCards(bool cards);
    TDataGrid* Grid() const { return m_grid; }

    // The navigator steps through the clients found.
    TDataset* NavigatorDataset() const override { return &m_results; }
    void FormShow() override;
    void ClientViewChanged(const TClientViewChange& change) override;
    bool CanPerform(TOperation operation, const QString& command) const override;
    void Perform(TOperation operation, const QString& command) override;

private:
    QLineEdit* AddText(const QString& name, const QString& caption, bool digitsOnly = false);
    void ShowColumns();
    void UpdateButtons();
    qint64 ChosenClient() const;

    TdmData& m_dm;
    TDataset& m_results;
    TDatasetModel* m_model = nullptr;
    TDataGrid* m_grid = nullptr;
    QListView* m_cards = nullptr;
    QStackedWidget* m_views = nullptr;
    QHash<QString, QLineEdit*> m_texts;
    TDateEdit* m_dob = nullptr;
    QComboBox* m_location = nullptr;
    QComboBox* m_active = nullptr;
    QPushButton* m_goTo = nullptr;
    QPushButton* m_print = nullptr;
    QToolButton* m_cardsButton = nullptr;
    QWidget* m_criteria = nullptr;
    QString m_countText;
    qint64 m_count = 0;
    bool m_mayPrint = false;
    bool m_shown = false;
    bool m_columnsSet = false;
};
