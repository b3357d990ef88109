/*
 * Builds the client search form: a criteria panel on the left of a splitter, and on the right a
 * stack holding a read-only grid and a card list, both over one TDatasetModel on the results
 * dataset. RunSearch turns the criteria into a statement through ClientSearch::Build, reopens the
 * results with its SQL and parameters, and updates the count header and the buttons. Choosing a
 * card moves the results' current row, so GoToClient, the grid and the navigator all read the same
 * client. Each database step runs inside RunGuarded, whose false result RunSearch and GoToClient
 * pass on.
 */
#include "clients/ui/SearchForm.h"

#include "clients/ui/ClientLists.h"
#include "core/data/TDataset.h"
#include "core/data/TDatasetModel.h"
#include "core/dm/TdmData.h"
#include "core/messages/TMessenger.h"
#include "widgets/TDataGrid.h"
#include "widgets/TDateEdit.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The result as cards: one block of text per client, read as the list scrolls, like the grid.
class TClientCardModel : public QAbstractListModel
{
public:
    // Mirrors the source model's signals so card rows stay in step with dataset rows: a reset or a
    // removal resets the cards, an insertion inserts the same row range, a data change is
    // re-emitted for the same rows.
    TClientCardModel(TDatasetModel* source, QObject* parent) : QAbstractListModel(parent), m_source(source)
    {
        connect(source, &QAbstractItemModel::modelReset, this, [this] {
            beginResetModel();
            endResetModel();
        });
        connect(source, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
            beginInsertRows({}, first, last);
            endInsertRows();
        });
        // Removals reset the whole list, since the handler ignores which rows went.
        connect(source, &QAbstractItemModel::rowsRemoved, this, [this] {
            beginResetModel();
            endResetModel();
        });
        connect(source, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
            // The source's columns are dropped: a card is one item per row, always column 0.
            emit dataChanged(index(from.row()), index(to.row()));
        });
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A flat list: only the invisible root has children.
        return parent.isValid() ? 0 : m_source->rowCount();
    }
    // Fetching is passed to the source, so the cards load more rows as they scroll in the same way
    // the grid does.
    bool canFetchMore(const QModelIndex& parent) const override { return m_source->canFetchMore(parent); }
    void fetchMore(const QModelIndex& parent) override { m_source->fetchMore(parent); }

    // Builds a card's text: the list name first, then one line per non-empty field with its
    // caption, for at most seven lines. Example: an address stored as the two lines "A" and "B"
    // shows as the single line "A, B".
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        TDataset* results = m_source->Dataset();
        const auto value = [&](const char* name) {
            const TField* field = results->FindField(QString::fromLatin1(name));
            // A field absent from the result gives an empty string, which add skips; a missing
            // LIST_NAME still leaves an empty first line.
            return field ? field->DisplayTextOf(results->ValueAt(index.row(), field->Index())) : QString();
        };
        QStringList lines{value("LIST_NAME")};
        const auto add = [&](const char* caption, const char* name) {
            QString text = value(name).trimmed();
            if (!text.isEmpty())
                lines << QString::fromLatin1(caption) + text.replace(u'\n', QStringLiteral(", "));
        };
        add("Born: ", "DOB");
        // The address goes in without a caption.
        add("", "ADDRESS");
        add("Phone: ", "PHONE");
        add("OHS Number: ", "OHS_NUMBER");
        add("Location: ", "LOCATION");
        add("Account ID: ", "ACCOUNT_ID");
        return lines.join(u'\n');
    }

private:
    TDatasetModel* m_source;
};

// The grid's columns and their captions, in the order the result shows them.
const QList<std::pair<const char*, const char*>>& ShownColumns()
{
    // Static, so the list is built once and the returned reference stays valid.
    static const QList<std::pair<const char*, const char*>> columns{
        {"LIST_NAME", "Client"}, {"DOB", "Date of Birth"},   {"ADDRESS", "Address"},
        {"PHONE", "Phone"},      {"OHS_NUMBER", "OHS Number"}, {"LOCATION", "Location"}};
    return columns;
}

} // namespace

TfrmSearch::TfrmSearch(TdmData& dm, TDataset& results, QWidget* parent)
    : TfrmCVBasicForm(parent), m_dm(dm), m_results(results)
{
    setWindowTitle(QStringLiteral("Search for Client"));
    SetHelpKeyword(QStringLiteral("Search"));
    SetCommandGroups(TCommandGroups::SetFor(QStringLiteral("TfrmSearch")));
    // Neither view edits the results.
    m_results.SetReadOnly(true);

    auto* layout = new QHBoxLayout(Body());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal, Body());
    split->setObjectName(QStringLiteral("Splitter"));
    layout->addWidget(split);

    // The criteria, one a row; Enter in any of them runs the search.
    m_criteria = new QWidget(split);
    m_criteria->setObjectName(QStringLiteral("pnlCriteria"));
    auto* criteriaLayout = new QVBoxLayout(m_criteria);
    auto* form = new QFormLayout;
    criteriaLayout->addLayout(form);
    const auto addRow = [form](const QString& caption, QWidget* editor) { form->addRow(caption, editor); };
    addRow(QStringLiteral("Family Name"), AddText(QStringLiteral("FamilyName"), {}));
    addRow(QStringLiteral("Given Name(s)"), AddText(QStringLiteral("GivenName"), {}));
    addRow(QStringLiteral("Preferred Name"), AddText(QStringLiteral("PreferredName"), {}));
    m_dob = new TDateEdit(m_criteria);
    m_dob->setObjectName(QStringLiteral("DateOfBirth"));
    connect(m_dob, &QLineEdit::returnPressed, this, [this] { RunSearch(); });
    addRow(QStringLiteral("Date of Birth"), m_dob);
    addRow(QStringLiteral("City/Suburb/Town"), AddText(QStringLiteral("City"), {}));
    addRow(QStringLiteral("Postcode"), AddText(QStringLiteral("Postcode"), {}));
    addRow(QStringLiteral("Phone"), AddText(QStringLiteral("Phone"), {}));
    addRow(QStringLiteral("OHS Client Number"), AddText(QStringLiteral("OhsNumber"), {}));
    addRow(QStringLiteral("Account ID"), AddText(QStringLiteral("AccountId"), {}));
    // Client PK accepts digits only, up to nine of them.
    addRow(QStringLiteral("Client PK"), AddText(QStringLiteral("ClientPk"), {}, true));
    addRow(QStringLiteral("Record ID"), AddText(QStringLiteral("RecordId"), {}));
    m_location = new QComboBox(m_criteria);
    m_location->setObjectName(QStringLiteral("Location"));
    // The sites are read guarded, so a database failure does not stop the form from being built.
    RunGuarded([this] { ClientLists::Fill(m_location, ClientLists::Sites(m_dm.Session().Connection(), false)); });
    addRow(QStringLiteral("Location"), m_location);
    m_active = new QComboBox(m_criteria);
    m_active->setObjectName(QStringLiteral("Active"));
    // Criteria maps the item data A, T and F to the Active choice, and SetCriteria relies on this
    // order (All, Active, Inactive as indexes 0 to 2).
    m_active->addItem(QStringLiteral("All"), QStringLiteral("A"));
    m_active->addItem(QStringLiteral("Active"), QStringLiteral("T"));
    m_active->addItem(QStringLiteral("Inactive"), QStringLiteral("F"));
    addRow(QStringLiteral("Active"), m_active);

    auto* buttons = new QHBoxLayout;
    auto* search = new QPushButton(QStringLiteral("&Search"), m_criteria);
    search->setObjectName(QStringLiteral("btnSearch"));
    auto* newSearch = new QPushButton(QStringLiteral("&New"), m_criteria);
    newSearch->setObjectName(QStringLiteral("btnNewSearch"));
    buttons->addWidget(search);
    buttons->addWidget(newSearch);
    criteriaLayout->addLayout(buttons);
    auto* resultButtons = new QHBoxLayout;
    m_goTo = new QPushButton(QStringLiteral("&Go to Client"), m_criteria);
    m_goTo->setObjectName(QStringLiteral("btnGoToClient"));
    m_print = new QPushButton(QStringLiteral("&Print List"), m_criteria);
    m_print->setObjectName(QStringLiteral("btnPrintSearch"));
    resultButtons->addWidget(m_goTo);
    resultButtons->addWidget(m_print);
    criteriaLayout->addLayout(resultButtons);
    m_cardsButton = new QToolButton(m_criteria);
    m_cardsButton->setObjectName(QStringLiteral("btnCards"));
    m_cardsButton->setText(QStringLiteral("Show as Cards"));
    m_cardsButton->setCheckable(true);
    m_cardsButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    criteriaLayout->addWidget(m_cardsButton);
    criteriaLayout->addStretch();
    connect(search, &QPushButton::clicked, this, [this] { RunSearch(); });
    connect(newSearch, &QPushButton::clicked, this, [this] { NewSearch(); });
    connect(m_goTo, &QPushButton::clicked, this, [this] { GoToClient(); });
    connect(m_print, &QPushButton::clicked, this, [this] { PrintList(); });
    connect(m_cardsButton, &QToolButton::toggled, this, [this](bool on) { ShowCards(on); });

    // The result.
    m_views = new QStackedWidget(split);
    // One model serves both views, so the grid and the cards show the same rows and share one
    // fetch state.
    m_model = new TDatasetModel(&m_results, this);
    m_grid = new TDataGrid(m_views);
    m_grid->setObjectName(QStringLiteral("cxGrid"));
    m_grid->setWindowTitle(QStringLiteral("Search for Client"));
    m_grid->SetModel(m_model);
    m_grid->SetEditable(false);
    m_views->addWidget(m_grid);
    m_cards = new QListView(m_views);
    m_cards->setObjectName(QStringLiteral("cxCards"));
    m_cards->setModel(new TClientCardModel(m_model, this));
    m_cards->setViewMode(QListView::IconMode);
    m_cards->setFlow(QListView::LeftToRight);
    m_cards->setWrapping(true);
    m_cards->setResizeMode(QListView::Adjust);
    m_cards->setUniformItemSizes(true);
    // Each card cell is 260 pixels wide and eight text lines plus 12 pixels tall, room for the
    // seven lines data can produce.
    m_cards->setGridSize(QSize(260, 8 * m_cards->fontMetrics().lineSpacing() + 12));
    m_cards->setWordWrap(true);
    m_cards->setSpacing(4);
    m_cards->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_views->addWidget(m_cards);
    split->addWidget(m_criteria);
    split->addWidget(m_views);
    // Only the result side grows when the window widens.
    split->setStretchFactor(1, 1);
    split->setSizes({300, 900});

    // The key passed by the grid is ignored: GoToClient reads the client from the results' current
    // row.
    connect(m_grid, &TDataGrid::ClientChosen, this, [this](qint64) { GoToClient(); });
    connect(m_cards, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
        // The current row is moved first, since GoToClient reads the client from it.
        RunGuarded([&] { m_results.MoveTo(index.row()); });
        GoToClient();
    });
    connect(m_cards->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) {
                // Keeps the dataset's current row on the focused card, so the navigator and
                // GoToClient follow the cards.
                if (index.isValid())
                    RunGuarded([&] { m_results.MoveTo(index.row()); });
            });
    UpdateButtons();
}

// Creates a named criterion editor in the criteria panel and registers it in m_texts, where
// Criteria, SetCriteria, NewSearch and FormShow look it up by that name.
QLineEdit* TfrmSearch::AddText(const QString& name, const QString&, bool digitsOnly)
{
    auto* edit = new QLineEdit(m_criteria);
    edit->setObjectName(name);
    if (digitsOnly)
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), edit));
    // Criteria are entered in capitals, as the search compares them.
    connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            // setText moves the cursor to the end, so its old place is put back.
            const int cursor = edit->cursorPosition();
            edit->setText(upper);
            edit->setCursorPosition(cursor);
        }
    });
    connect(edit, &QLineEdit::returnPressed, this, [this] { RunSearch(); });
    m_texts.insert(name, edit);
    return edit;
}

TClientSearchCriteria TfrmSearch::Criteria() const
{
    TClientSearchCriteria criteria;
    // Looks up editors by the names given to AddText in the constructor.
    const auto text = [this](const char* name) { return m_texts.value(QString::fromLatin1(name))->text(); };
    criteria.FamilyName = text("FamilyName");
    criteria.GivenName = text("GivenName");
    criteria.PreferredName = text("PreferredName");
    QDate dob;
    // A date that does not parse leaves DateOfBirth unset here; RunSearch refuses such a date
    // before this is called.
    if (m_dob->ReadDate(dob))
        criteria.DateOfBirth = dob;
    criteria.City = text("City");
    criteria.Postcode = text("Postcode");
    criteria.Phone = text("Phone");
    criteria.OhsNumber = text("OhsNumber");
    criteria.AccountId = text("AccountId");
    criteria.ClientPk = text("ClientPk");
    criteria.RecordId = text("RecordId");
    criteria.SitePk = ClientLists::Value(m_location);
    const QString active = m_active->currentData().toString();
    // T maps to Active, F to Inactive, and anything else (A) to All.
    criteria.Active = active == u"T"   ? TClientSearchCriteria::TActive::Active
                      : active == u"F" ? TClientSearchCriteria::TActive::Inactive
                                       : TClientSearchCriteria::TActive::All;
    return criteria;
}

void TfrmSearch::SetCriteria(const TClientSearchCriteria& criteria)
{
    const auto set = [this](const char* name, const QString& value) {
        // Values are upper-cased, as typed criteria are.
        m_texts.value(QString::fromLatin1(name))->setText(value.toUpper());
    };
    set("FamilyName", criteria.FamilyName);
    set("GivenName", criteria.GivenName);
    set("PreferredName", criteria.PreferredName);
    m_dob->SetDate(criteria.DateOfBirth);
    set("City", criteria.City);
    set("Postcode", criteria.Postcode);
    set("Phone", criteria.Phone);
    set("OhsNumber", criteria.OhsNumber);
    set("AccountId", criteria.AccountId);
    set("ClientPk", criteria.ClientPk);
    set("RecordId", criteria.RecordId);
    ClientLists::Select(m_location, criteria.SitePk);
    // The indexes follow the order in which the items were added in the constructor.
    m_active->setCurrentIndex(criteria.Active == TClientSearchCriteria::TActive::Active     ? 1
                              : criteria.Active == TClientSearchCriteria::TActive::Inactive ? 2
                                                                                              : 0);
}

bool TfrmSearch::RunSearch()
{
    // A bad date throws ERefusal before the results are touched, so the previous result stays open
    // and RunSearch returns false.
    const bool done = RunGuarded([this] {
        QDate dob;
        if (!m_dob->ReadDate(dob))
            throw ERefusal(QStringLiteral("'%1' is not a valid date").arg(m_dob->text()));
        const TSearchStatement statement = ClientSearch::Build(Criteria());
        // The results are closed before the SQL and parameters change, then reopened with them.
        m_results.Close();
        m_results.SetSql(statement.Sql);
        m_results.Params() = statement.Params;
        m_results.Open();
        // The columns' captions and order are set once the fields exist; they stay for later searches.
        if (!m_columnsSet) {
            // The flag is set before ShowColumns runs, so the column setup is not tried again on
            // later searches.
            m_columnsSet = true;
            ShowColumns();
            m_results.Refresh();
        }
        // m_count and its text feed UpdateButtons, CanPerform and the header that FormShow
        // restores.
        m_count = m_results.RecordCount();
        m_countText = ClientSearch::CountText(m_count);
        SetHeaderNote(m_countText);
    });
    // Runs even when the search failed, so the buttons match whatever result is open.
    UpdateButtons();
    return done;
}

void TfrmSearch::NewSearch()
{
    // Resets every criterion to default-constructed criteria; the results stay as they are until
    // the next search.
    SetCriteria(TClientSearchCriteria());
    m_texts.value(QStringLiteral("FamilyName"))->setFocus();
}

qint64 TfrmSearch::ChosenClient() const
{
    // -1 marks no client: either the result is closed or it has no current row.
    if (!m_results.IsOpen() || m_results.CurrentRow() < 0)
        return -1;
    return m_results.FieldValue(QStringLiteral("CLIENT_PK")).toLongLong();
}

bool TfrmSearch::GoToClient()
{
    const qint64 key = ChosenClient();
    if (key < 0)
        return false;
    // The main window's handler takes precedence; without one, the form only moves the data
    // module's Clients dataset to the key, opening it first if needed.
    if (GoToClientHandler)
        return RunGuarded([&] { GoToClientHandler(key); });
    return RunGuarded([&] {
        if (!m_dm.Clients.IsOpen())
            m_dm.Clients.Open();
        m_dm.Clients.Locate(QStringLiteral("CLIENT_PK"), key);
    });
}

void TfrmSearch::PrintList()
{
    // An empty result has nothing to print; the button is disabled then as well.
    if (m_count <= 0)
        return;
    if (!m_mayPrint) {
        ShowMessageBox(QStringLiteral("Your database login does not allow you to print this table!"),
                       TMessageKind::Error);
        return;
    }
    m_grid->Print(true);
}

bool TfrmSearch::ShowsCards() const
{
    return m_views->currentWidget() == m_cards;
}

void TfrmSearch::ShowCards(bool cards)
{
    // The cast gives both branches the type QWidget*.
    m_views->setCurrentWidget(cards ? static_cast<QWidget*>(m_cards) : m_grid);
    // Called from code, this checks the button, whose toggled signal calls ShowCards again; by
    // then the states match, so nothing more is set.
    if (m_cardsButton->isChecked() != cards)
        m_cardsButton->setChecked(cards);
    m_cardsButton->setText(cards ? QStringLiteral("Show as Grid") : QStringLiteral("Show as Cards"));
}

void TfrmSearch::ShowColumns()
{
    // Runs after the first search has opened the result; a closed result has no fields to set.
    if (!m_results.IsOpen())
        return;
    QStringList order;
    for (const auto& [name, caption] : ShownColumns())
        order << QString::fromLatin1(name);
    for (int i = 0; i < m_results.FieldCount(); ++i) {
        TField& field = m_results.Field(i);
        // Hides every field not in the shown list, CLIENT_PK among them, which ChosenClient still
        // reads.
        field.SetVisible(order.contains(field.FieldName()));
    }
    for (const auto& [name, caption] : ShownColumns())
        if (TField* field = m_results.FindField(QString::fromLatin1(name)))
            field->SetDisplayLabel(QString::fromLatin1(caption));
    m_results.SetFieldOrder(order);
}

void TfrmSearch::UpdateButtons()
{
    const bool found = m_results.IsOpen() && m_count > 0;
    m_goTo->setEnabled(found);
    m_print->setEnabled(found);
    // The host is told so that the navigator picks up the changed results.
    if (Host())
        Host()->NavigatorChanged();
}

void TfrmSearch::ClientViewChanged(const TClientViewChange& change)
{
    // The found rows take the colour of the main window's View, every other row a shade darker, so that
    // the View shows at a glance.
    if (!change.RowColour.isValid())
        return;
    QTreeView* view = m_grid->View();
    QPalette palette = view->palette();
    palette.setColor(QPalette::Base, change.RowColour);
    // darker(106) divides the colour's value by 1.06, making it about 6% darker.
    palette.setColor(QPalette::AlternateBase, change.RowColour.darker(106));
    view->setPalette(palette);
    // A skin's sheet would paint over the palette: the grid keeps the View's colours in a sheet of its own,
    // set once the rows have been read again, since restyling the grid reads its rows.
    const QString sheet = QStringLiteral("QTreeView { background: %1; alternate-background-color: %2; }")
                              .arg(change.RowColour.name(), change.RowColour.darker(106).name());
    // Queued to run after the event in progress; an unchanged sheet is not set again.
    QMetaObject::invokeMethod(this, [view, sheet] {
        if (view->styleSheet() != sheet)
            view->setStyleSheet(sheet);
    }, Qt::QueuedConnection);
}

void TfrmSearch::FormShow()
{
    TfrmCVBasicForm::FormShow();
    // Each showing puts the last count text back in the header.
    SetHeaderNote(m_countText);
    // Focus goes to Family Name only on the first showing; later showings leave focus where the
    // user put it.
    if (!m_shown) {
        m_shown = true;
        m_texts.value(QStringLiteral("FamilyName"))->setFocus();
    }
}

bool TfrmSearch::CanPerform(TOperation operation, const QString&) const
{
    switch (operation) {
    case TOperation::Search:
    case TOperation::NewSearch:
        return true;
    case TOperation::GoToClient:
    case TOperation::PrintSearch:
        // The same condition as for the buttons in UpdateButtons.
        return m_results.IsOpen() && m_count > 0;
    default:
        return false;
    }
}

void TfrmSearch::Perform(TOperation operation, const QString&)
{
    switch (operation) {
    case TOperation::Search:
        RunSearch();
        break;
    case TOperation::NewSearch:
        NewSearch();
        break;
    case TOperation::GoToClient:
        GoToClient();
        break;
    case TOperation::PrintSearch:
        PrintList();
        break;
    default:
        break;
    }
}
