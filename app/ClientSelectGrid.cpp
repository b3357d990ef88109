/*
 * A client picker built from a header label over a one-line editor, with a popup table that lists
 * the clients matching what is typed. Each edit refills the model through the lookup callback,
 * then shows, places or hides the popup. Enter in the editor, a click on a row, or Return or Tab
 * in the popup turns one row into its client key; the box then empties and emits ClientChosen. The
 * popup never takes focus: its event filter keeps the keys that move and choose, and passes all
 * typing on to the editor. The column order follows the by-lookup-ID flag, which every refill
 * applies again.
 */
#include "app/ClientSelectGrid.h"

#include "core/messages/TMessenger.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The popup is sized for at most this many rows. With more matches it keeps this height and the
// rest scroll.
constexpr int DropDownRows = 12;
constexpr int LookupMaximum = 50;
const char* PlaceholderText = "Click here to select a client";

} // namespace

TClientSelectGrid::TClientSelectGrid(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("lbClients"));
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    m_header = new QLabel(QStringLiteral("Select Client"), this);
    m_header->setObjectName(QStringLiteral("lbClientsHeader"));
    m_header->setAutoFillBackground(true);
    m_header->setBackgroundRole(QPalette::Button);
    m_header->setContentsMargins(4, 1, 4, 1);
    layout->addWidget(m_header);
    m_editor = new QLineEdit(this);
    m_editor->setObjectName(QStringLiteral("cxLookupClient"));
    m_editor->setPlaceholderText(QString::fromLatin1(PlaceholderText));
    m_editor->setFrame(false);
    // The arrow inside the editor lists clients for whatever the editor holds, even when it is
    // empty, unlike typing, which closes the list on blank text.
    QAction* drop =
        m_editor->addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    drop->setObjectName(QStringLiteral("cxLookupClientDropDown"));
    drop->setToolTip(QStringLiteral("List the clients"));
    connect(drop, &QAction::triggered, this, [this] { ShowDropDown(m_editor->text()); });
    layout->addWidget(m_editor);

    m_rows = new QStandardItemModel(this);
    m_dropDown = new QTableView(this);
    m_dropDown->setObjectName(QStringLiteral("lbClientsDropDown"));
    // As a Qt::Popup the table is a top-level window that closes on a click outside it. That is
    // why PlaceDropDown works in global screen coordinates.
    m_dropDown->setWindowFlags(Qt::Popup);
    m_dropDown->setModel(m_rows);
    m_dropDown->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_dropDown->setSelectionMode(QAbstractItemView::SingleSelection);
    m_dropDown->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The table never takes focus, so the caret stays in the editor. The popup's own key presses
    // are sorted out in eventFilter.
    m_dropDown->setFocusPolicy(Qt::NoFocus);
    m_dropDown->verticalHeader()->hide();
    m_dropDown->horizontalHeader()->setStretchLastSection(true);
    m_dropDown->setAlternatingRowColors(true);
    m_dropDown->setShowGrid(true);
    m_dropDown->installEventFilter(this);
    connect(m_dropDown, &QTableView::clicked, this,
            [this](const QModelIndex& index) { ChooseRow(index.row()); });

    // textEdited fires only for user typing, not for clear() or setText, so Clear does not start a
    // new lookup. Blank or spaces-only text closes the list instead of listing.
    connect(m_editor, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.trimmed().isEmpty())
            CloseDropDown();
        else
            ShowDropDown(text);
    });
    connect(m_editor, &QLineEdit::returnPressed, this, [this] {
        // Enter takes the client the drop-down offers first, as choosing it would.
        if (!m_editor->text().trimmed().isEmpty()) {
            // Enter looks the text up again rather than trusting the popup's rows, so it acts on
            // the text as it stands even when the popup was never opened. With no match,
            // ChooseRow(0) is out of range and only closes.
            Fill(m_editor->text());
            ChooseRow(0);
        }
    });
    m_editor->installEventFilter(this);
    // Gives the empty model its header labels before the first lookup.
    SetByLookupId(false);
    FollowFont();
}

void TClientSelectGrid::SetByLookupId(bool byLookupId)
{
    // clear() drops the header labels as well as the rows, so they are set again each time.
    // Switching the order while the popup is up therefore empties it.
    m_byLookupId = byLookupId;
    m_rows->clear();
    m_rows->setHorizontalHeaderLabels(byLookupId
                                          ? QStringList{QStringLiteral("Lookup ID"), QStringLiteral("Name")}
                                          : QStringList{QStringLiteral("Name"), QStringLiteral("Lookup ID")});
}

void TClientSelectGrid::FollowFont()
{
    // For a 16-pixel font, row is 22: the editor is 22 high, the header and popup rows are 20, and
    // the frame is 46 plus twice its frame width.
    const int row = fontMetrics().height() + 6;
    m_editor->setFixedHeight(row);
    m_header->setFixedHeight(row - 2);
    m_dropDown->verticalHeader()->setDefaultSectionSize(row - 2);
    setFixedHeight(2 * row + 2 + 2 * frameWidth());
}

void TClientSelectGrid::Fill(const QString& text)
{
    // Applying the current order again empties the model and restores its headers, so every fill
    // starts from nothing. Without a lookup callback the model stays empty.
    SetByLookupId(m_byLookupId);
    if (!m_lookup)
        return;
    QList<TClientLookupRow> found;
    // An exception from the lookup is handled inside RunGuarded and leaves found empty, so the
    // popup then closes.
    RunGuarded([this, &text, &found] { found = m_lookup(text.trimmed()); });
    for (const TClientLookupRow& client : found) {
        auto* name = new QStandardItem(client.ListName);
        auto* lookupId = new QStandardItem(client.LookupId);
        // The key goes on both cells, so column 0 carries it whichever order is in force.
        // ChooseRow reads it from there.
        name->setData(client.ClientPk, Qt::UserRole);
        lookupId->setData(client.ClientPk, Qt::UserRole);
        m_rows->appendRow(m_byLookupId ? QList<QStandardItem*>{lookupId, name}
                                       : QList<QStandardItem*>{name, lookupId});
    }
}

void TClientSelectGrid::ShowDropDown(const QString& text)
{
    Fill(text);
    if (m_rows->rowCount() == 0) {
        CloseDropDown();
        return;
    }
    // The first row starts selected, so Return or Tab takes it without any arrow key.
    m_dropDown->selectRow(0);
    PlaceDropDown();
    if (!m_dropDown->isVisible())
        m_dropDown->show();
}

void TClientSelectGrid::PlaceDropDown()
{
    // Worked example: 30 matches, 20-pixel rows, a 24-pixel header and a 1-pixel frame give 24 +
    // 12 × 20 + 2 = 266 pixels. The width is the box's own width, but never under 320.
    m_dropDown->resizeColumnToContents(0);
    const int width = qMax(this->width(), 320);
    const int rows = qMin(int(m_rows->rowCount()), DropDownRows);
    const int height = m_dropDown->horizontalHeader()->sizeHint().height() +
                       rows * m_dropDown->verticalHeader()->defaultSectionSize() +
                       2 * m_dropDown->frameWidth();
    QPoint below = m_editor->mapToGlobal(QPoint(0, m_editor->height()));
    if (const QScreen* screen = m_editor->screen()) {
        const QRect free = screen->availableGeometry();
        // The popup is shifted left so its right edge stays on the screen. When it would run past
        // the bottom, it opens above the editor instead.
        below.setX(qMin(below.x(), free.right() - width));
        if (below.y() + height > free.bottom())
            below.setY(m_editor->mapToGlobal(QPoint(0, 0)).y() - height);
    }
    m_dropDown->setGeometry(QRect(below, QSize(width, height)));
}

void TClientSelectGrid::ChooseRow(int row)
{
    // A row of -1, or row 0 of an empty model, only closes the popup and emits nothing.
    if (row < 0 || row >= m_rows->rowCount()) {
        CloseDropDown();
        return;
    }
    // The key is read before Clear, because Clear empties the model.
    const qint64 pk = m_rows->item(row, 0)->data(Qt::UserRole).toLongLong();
    Clear();
    emit ClientChosen(pk);
}

void TClientSelectGrid::CloseDropDown()
{
    m_dropDown->hide();
}

void TClientSelectGrid::Clear()
{
    CloseDropDown();
    m_editor->clear();
    SetByLookupId(m_byLookupId);
}

bool TClientSelectGrid::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses are filtered; all other events go to the base class.
    if (event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == m_editor) {
        // Down on the editor opens the list when it is closed. Any other key reaches the editor as
        // usual.
        if (key->key() == Qt::Key_Down && !m_dropDown->isVisible()) {
            ShowDropDown(m_editor->text());
            return true;
        }
        return false;
    }
    if (watched != m_dropDown)
        return false;
    // The drop-down has the keyboard while it is up: it moves and chooses, the editor gets the typing.
    switch (key->key()) {
    // Returning false lets the table itself move its current row for these keys.
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab: {
        const QModelIndex current = m_dropDown->currentIndex();
        // With no current row, the first row is chosen.
        ChooseRow(current.isValid() ? current.row() : 0);
        return true;
    }
    case Qt::Key_Escape:
        CloseDropDown();
        return true;
    default:
        // Other keys are forwarded to the editor, so typing goes on while the list is up. A
        // textEdited from that typing refills the list.
        QApplication::sendEvent(m_editor, event);
        return true;
    }
}
