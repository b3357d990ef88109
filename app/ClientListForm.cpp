#include "app/ClientListForm.h"

#include "core/data/TDataset.h"
#include "core/data/TDatasetModel.h"
#include "core/messages/TMessenger.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The columns a receptionist reads a client by; the rest stay in the record.
const QStringList& ShownColumns()
{
    static const QStringList columns{"LIST_NAME", "DOB",     "LOOKUP_ID", "ADDRESS_LINE_1", "CITY",
                                     "POSTCODE",  "PHONE_1", "OHS_NUMBER"};
    return columns;
}

const QHash<QString, QString>& Captions()
{
    static const QHash<QString, QString> captions{
        {"LIST_NAME", "Client"}, {"DOB", "Date of Birth"},  {"LOOKUP_ID", "Lookup ID"}, {"ADDRESS_LINE_1", "Address"},
        {"CITY", "City"},        {"POSTCODE", "Postcode"}, {"PHONE_1", "Phone"},       {"OHS_NUMBER", "OHS Number"}};
    return captions;
}

} // namespace

TfrmClientList::TfrmClientList(TDataset& clients, QWidget* parent) : TfrmCVBasicForm(parent), m_clients(clients)
{
    setWindowTitle(QStringLiteral("Client List"));
    SetHelpKeyword(QStringLiteral("Search"));
    SetCommandGroups(MakeGroupSet({1}));
    auto* layout = new QVBoxLayout(Body());
    layout->setContentsMargins(0, 0, 0, 0);
    m_grid = new QTableView(Body());
    m_grid->setObjectName(QStringLiteral("cxGrid"));
    m_model = new TDatasetModel(&m_clients, this);
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setAlternatingRowColors(true);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_grid);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        ShowColumns();
        FollowDataset(m_clients.CurrentRow());
    });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        if (current.isValid() && current.row() != m_clients.CurrentRow())
            RunGuarded([this, row = current.row()] { m_clients.MoveTo(row); });
    });
    connect(&m_clients, &TDataset::CurrentChanged, this, [this](int row) { FollowDataset(row); });
    connect(&m_clients, &TDataset::StateChanged, this, [this] {
        if (Host())
            Host()->NavigatorChanged();
    });
    ShowColumns();
    FitToFont();
}

void TfrmClientList::changeEvent(QEvent* event)
{
    TfrmCVBasicForm::changeEvent(event);
    // Once the grid itself has the new font (it is given it after its form), it is measured with it.
    if (event->type() == QEvent::FontChange)
        QMetaObject::invokeMethod(this, [this] { FitToFont(); }, Qt::QueuedConnection);
}

void TfrmClientList::FitToFont()
{
    // Rows and columns as the font needs them, so that a larger font still shows whole names and numbers.
    const QFontMetrics metrics(font());
    m_grid->verticalHeader()->setDefaultSectionSize(metrics.height() + 6);
    if (!m_clients.IsOpen())
        return;
    QHeaderView* header = m_grid->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!m_grid->isColumnHidden(logical) && visual + 1 < header->count()) {
            m_grid->resizeColumnToContents(logical);
            m_grid->setColumnWidth(logical, qMax(metrics.horizontalAdvance(QLatin1Char('0')) * 8,
                                                 m_grid->columnWidth(logical) + 12));
        }
    }
    m_grid->setColumnWidth(header->logicalIndex(0), qMax(metrics.horizontalAdvance(QLatin1Char('M')) * 16,
                                                         m_grid->columnWidth(header->logicalIndex(0))));
}

void TfrmClientList::FormShow()
{
    TfrmCVBasicForm::FormShow();
    SetHeaderNote(QString());
    FollowDataset(m_clients.CurrentRow());
}

void TfrmClientList::ClientViewChanged(const TClientViewChange& change)
{
    // The rows take the View's colour, every other row a shade darker, so that the View shows at a glance.
    if (!change.RowColour.isValid())
        return;
    QPalette palette = m_grid->palette();
    palette.setColor(QPalette::Base, change.RowColour);
    palette.setColor(QPalette::AlternateBase, change.RowColour.darker(106));
    m_grid->setPalette(palette);
    // A skin's sheet would paint over the palette: the grid's own sheet keeps the View's colours. It is set
    // once the list has been read again, as restyling the grid reads its rows.
    const QString sheet = QStringLiteral("QTableView { background: %1; alternate-background-color: %2; }")
                              .arg(change.RowColour.name(), change.RowColour.darker(106).name());
    QMetaObject::invokeMethod(this, [this, sheet] {
        if (m_grid->styleSheet() != sheet)
            m_grid->setStyleSheet(sheet);
    }, Qt::QueuedConnection);
}

void TfrmClientList::ShowColumns()
{
    if (!m_clients.IsOpen())
        return;
    QHash<QString, int> columnOf;
    for (int column = 0; column < m_clients.FieldCount(); ++column) {
        TField& field = m_clients.Field(column);
        columnOf.insert(field.FieldName(), column);
        m_grid->setColumnHidden(column, !ShownColumns().contains(field.FieldName()));
        // A caption of the practice's own (from its label file) stays.
        if (Captions().contains(field.FieldName()) && field.DisplayLabel() == field.FieldName())
            field.SetDisplayLabel(Captions().value(field.FieldName()));
    }
    // The grid reads in the order a receptionist reads a client, not in the table's column order.
    QHeaderView* header = m_grid->horizontalHeader();
    for (int i = 0; i < ShownColumns().size(); ++i) {
        const int logical = columnOf.value(ShownColumns().at(i), -1);
        if (logical >= 0)
            header->moveSection(header->visualIndex(logical), i);
    }
    m_grid->setColumnWidth(header->logicalIndex(0), 220);
}

void TfrmClientList::FollowDataset(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QModelIndex current = m_grid->currentIndex();
    if (current.isValid() && current.row() == row)
        return;
    const int column = m_grid->horizontalHeader()->logicalIndex(0);
    m_grid->setCurrentIndex(m_model->index(row, column));
    m_grid->scrollTo(m_model->index(row, column));
}
