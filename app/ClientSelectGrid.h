#pragma once

#include <QFrame>
#include <functional>

class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;

// One client the "Select Client" drop-down lists.
struct TClientLookupRow
{
    qint64 ClientPk = 0;
    QString ListName;
    QString LookupId;
};

// The "Select Client" box: a one-row grid under its column header whose only cell is the client lookup
// editor. What is typed lists the matching clients in a drop-down grid of two columns, the lookup ID or the
// name first as the ordering says; choosing a row selects that client. The grid keeps no row: once a client
// is chosen the cell is empty again, ready for the next.
class TClientSelectGrid : public QFrame
{
    Q_OBJECT
public:
    using TLookup = std::function<QList<TClientLookupRow>(const QString& prefix)>;

    explicit TClientSelectGrid(QWidget* parent = nullptr);

    void SetLookup(TLookup lookup) { m_lookup = std::move(lookup); }
    // By lookup ID: the lookup ID column first; else the name first.
    void SetByLookupId(bool byLookupId);
    bool ByLookupId() const { return m_byLookupId; }

    QLineEdit* Editor() const { return m_editor; }
    QTableView* DropDown() const { return m_dropDown; }
    QStandardItemModel* Rows() const { return m_rows; }

    // Lists the clients whose name (or lookup ID) begins with the text and shows the drop-down when any do;
    // an empty text lists the first clients of the selection.
    void ShowDropDown(const QString& text);
    // Chooses the drop-down's row: the client is chosen and the cell emptied.
    void ChooseRow(int row);
    void CloseDropDown();
    // The row height the box is laid out to, for the main font.
    void FollowFont();

signals:
    void ClientChosen(qint64 clientPk);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Fill(const QString& text);
    void PlaceDropDown();
    void Clear();

    TLookup m_lookup;
    bool m_byLookupId = false;
    QLabel* m_header = nullptr;
    QLineEdit* m_editor = nullptr;
    QTableView* m_dropDown = nullptr;
    QStandardItemModel* m_rows = nullptr;
};
