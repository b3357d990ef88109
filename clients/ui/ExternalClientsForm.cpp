/*
 * Lists external clients from the PMI dataset in a browse-with-card form and puts a search panel
 * above the grid. Typing in a search box upper-cases it. Search or Enter turns the boxes into a
 * WHERE clause and parameters through ClientSearch::BuildExternal, then reopens the dataset with
 * them. The list is ordered by LIST_NAME when shown and by LOOKUP_ID while that column has focus.
 * On hide, the dataset is reset to no filter, ordered by LOOKUP_ID, and left open only if it was
 * open. The card's context menu offers Copy to Clients and Duplicate.
 */
#include "clients/ui/ExternalClientsForm.h"

#include "clients/ClientCopy.h"
#include "core/data/TDataset.h"
#include "core/data/TDatasetModel.h"
#include "core/dm/TdmData.h"
#include "core/messages/TMessenger.h"
#include "widgets/TDataGrid.h"
#include "widgets/TDateEdit.h"
#include "widgets/TRecordCard.h"

#include <QAction>
#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTreeWidget>

TfrmExternalClients::TfrmExternalClients(const TFormContext& context, QWidget* parent)
    : TfrmBrowseCards(context, &context.Data->PMI, parent, QStringLiteral("TfrmExternalClients"))
{
    setWindowTitle(QStringLiteral("External Clients"));
    SetTableName(QStringLiteral("EXTERNAL_CLIENTS"));

    // The search, above the list.
    auto* criteria = new QWidget(Body());
    criteria->setObjectName(QStringLiteral("pnlCriteria"));
    auto* grid = new QGridLayout(criteria);
    grid->setContentsMargins(4, 4, 4, 4);
    // The date editor is inserted ahead of City, giving eight editors in all: Family Name, Given
    // Name(s), Date of Birth, City, Postcode, Look-up ID, External ID, Client PK.
    const QList<std::pair<const char*, const char*>> texts{
        {"FamilyName", "Family Name"}, {"GivenName", "Given Name(s)"}, {"City", "City/Suburb/Town"},
        {"Postcode", "Postcode"},      {"LookupId", "Look-up ID"},     {"ExternalId", "External ID"},
        {"ClientPk", "Client PK"}};
    int at = 0;
    // Four editors fit in each grid row, each taking a label column and an editor column. For
    // example, at = 5 (Look-up ID) lands in row 1, label in column 2 and editor in column 3. The
    // eight editors fill rows 0 and 1, columns 0 to 7, which leaves column 8 for the buttons.
    const auto place = [&](const QString& caption, QWidget* editor) {
        grid->addWidget(new QLabel(caption, criteria), at / 4, (at % 4) * 2);
        grid->addWidget(editor, at / 4, (at % 4) * 2 + 1);
        ++at;
    };
    for (const auto& [name, caption] : texts) {
        // Date of Birth takes the slot before City, so the date sits third in the first row.
        if (QLatin1String(name) == QLatin1String("City")) {
            m_dob = new TDateEdit(criteria);
            m_dob->setObjectName(QStringLiteral("DateOfBirth"));
            // Enter in the date box runs the search, the same as in the text boxes.
            connect(m_dob, &QLineEdit::returnPressed, this, [this] { RunSearch(); });
            place(QStringLiteral("Date of Birth"), m_dob);
        }
        place(QString::fromLatin1(caption), AddText(criteria, QString::fromLatin1(name)));
    }
    // Client PK accepts digits only, up to nine. The lookup cannot return null because the loop
    // above added this name to m_texts.
    m_texts.value(QStringLiteral("ClientPk"))
        ->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), criteria));
    auto* search = new QPushButton(QStringLiteral("&Search"), criteria);
    search->setObjectName(QStringLiteral("btnSearch"));
    auto* newSearch = new QPushButton(QStringLiteral("&New"), criteria);
    newSearch->setObjectName(QStringLiteral("btnNewSearch"));
    grid->addWidget(search, 0, 8);
    grid->addWidget(newSearch, 1, 8);
    connect(search, &QPushButton::clicked, this, [this] { RunSearch(); });
    connect(newSearch, &QPushButton::clicked, this, [this] { NewSearch(); });
    // The panel is put at the top of the body only when the body's layout is a box layout.
    if (auto* layout = qobject_cast<QBoxLayout*>(Body()->layout()))
        layout->insertWidget(0, criteria);

    auto* copy = new QAction(QStringLiteral("Copy to Clients"), this);
    copy->setObjectName(QStringLiteral("CopytoClients1"));
    connect(copy, &QAction::triggered, this, [this] { CopyToClients(); });
    auto* duplicate = new QAction(QStringLiteral("Duplicate"), this);
    duplicate->setObjectName(QStringLiteral("Duplicate1"));
    // Duplicate goes through Perform with the toolbar's command name. This override passes it on
    // to the base.
    connect(duplicate, &QAction::triggered, this, [this] { Perform(TOperation::Duplicate, QStringLiteral("dxbDuplicate")); });
    Card()->addAction(copy);
    Card()->addAction(duplicate);
    // The card's right-click menu shows just these two actions.
    Card()->setContextMenuPolicy(Qt::ActionsContextMenu);
}

QLineEdit* TfrmExternalClients::AddText(QWidget* parent, const QString& name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // textEdited fires only for user edits, not for setText, so upper-casing here does not call
    // itself again. The cursor is restored because setText moves it to the end.
    connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            const int cursor = edit->cursorPosition();
            edit->setText(upper);
            edit->setCursorPosition(cursor);
        }
    });
    connect(edit, &QLineEdit::returnPressed, this, [this] { RunSearch(); });
    // Criteria and SetCriteria find the boxes by these object names.
    m_texts.insert(name, edit);
    return edit;
}

void TfrmExternalClients::FormCreate()
{
    TRecordCard* card = Card();
    // Rows are added only to an empty card, so the card is built once even if FormCreate runs
    // again.
    if (card->Tree()->topLevelItemCount() == 0) {
        using K = TCardEditorKind;
        const QList<std::tuple<const char*, const char*, K>> rows{
            {"CLIENT_PK", "Client PK", K::Text},         {"LOOKUP_ID", "Lookup ID", K::Text},
            {"EXTERNAL_ID", "External ID", K::Text},     {"TITLE", "Title", K::Text},
            {"FAMILY_NAME", "Family Name", K::Text},     {"GIVEN_NAME", "Given Name(s)", K::Text},
            {"DOB", "Date of Birth", K::Date},           {"SEX", "Sex", K::Text},
            {"ADDRESS_LINE_1", "Address Line 1", K::Text}, {"ADDRESS_LINE_2", "Address Line 2", K::Text},
            {"CITY", "City/Suburb/Town", K::Text},       {"POSTCODE", "Postcode", K::Text},
            {"PHONE_1", "Phone #1", K::Text},            {"PHONE_2", "Phone #2", K::Text},
            {"EMAIL_ADDRESS", "Email Address", K::Text}, {"CONTACT_NAME", "Contact Name", K::Text},
            {"OBJECT_ID", "Record ID", K::Text}};
        for (const auto& [field, caption, kind] : rows)
            card->AddRow({QString::fromLatin1(field), QString::fromLatin1(caption), kind});
    }
    TfrmBrowseCards::FormCreate();
    // The list: "Name", "Lookup ID", "Client PK".
    TDataset& pmi = *GridDataset();
    for (const auto& [field, caption] :
         {std::pair{"LIST_NAME", "Name"}, std::pair{"LOOKUP_ID", "Lookup ID"}, std::pair{"CLIENT_PK", "Client PK"}})
        if (TField* f = pmi.FindField(QString::fromLatin1(field)); f && f->DisplayLabel() == f->FieldName())
            f->SetDisplayLabel(QString::fromLatin1(caption));
    if (auto* model = qobject_cast<TDatasetModel*>(Grid()->Model())) {
        const QStringList shown{"LIST_NAME", "LOOKUP_ID", "CLIENT_PK"};
        // Every column other than the three listed is hidden, including columns the model maps to
        // no field.
        for (int column = 0; column < model->columnCount(); ++column) {
            const TField* field = model->FieldOf(column);
            Grid()->View()->setColumnHidden(column, !field || !shown.contains(field->FieldName()));
        }
    }
    // Focusing the LOOKUP_ID column orders by LOOKUP_ID. Focusing any other column, or one with no
    // field, orders by LIST_NAME.
    connect(Grid()->View()->selectionModel(), &QItemSelectionModel::currentColumnChanged, this,
            [this](const QModelIndex& current) {
                auto* model = qobject_cast<TDatasetModel*>(Grid()->Model());
                const TField* field = model ? model->FieldOf(current.column()) : nullptr;
                Reorder(field && field->FieldName() == QLatin1String("LOOKUP_ID") ? QStringLiteral("LOOKUP_ID")
                                                                                  : QStringLiteral("LIST_NAME"));
            });
}

void TfrmExternalClients::Reorder(const QString& field)
{
    TDataset* pmi = GridDataset();
    // Nothing happens when the order is already this field (compared without case), so moving
    // between name columns does not refresh.
    if (!pmi || pmi->Sql().OrderBy.compare(field, Qt::CaseInsensitive) == 0)
        return;
    RunGuarded([&] {
        pmi->Sql().OrderBy = field;
        // A closed dataset only stores the new order, which takes effect at its next open.
        if (pmi->IsOpen())
            pmi->Refresh();
    });
}

void TfrmExternalClients::FormShow()
{
    // Each showing starts ordered by name, whatever order FormHide or a column focus left behind.
    if (TDataset* pmi = GridDataset())
        pmi->Sql().OrderBy = QStringLiteral("LIST_NAME");
    TfrmBrowseCards::FormShow();
}

void TfrmExternalClients::FormHide()
{
    TfrmBrowseCards::FormHide();
    // The calendar finds external clients by Lookup ID in the whole list.
    TDataset* pmi = GridDataset();
    if (!pmi)
        return;
    // The dataset is closed before its SQL and parameters change. It is reopened only if it was
    // open, so a closed list stays closed.
    RunGuarded([pmi] {
        const bool open = pmi->IsOpen();
        pmi->Close();
        pmi->Sql().Where.clear();
        pmi->Sql().OrderBy = QStringLiteral("LOOKUP_ID");
        pmi->Params().clear();
        if (open)
            pmi->Open();
    });
}

TExternalClientSearchCriteria TfrmExternalClients::Criteria() const
{
    TExternalClientSearchCriteria criteria;
    const auto text = [this](const char* name) { return m_texts.value(QString::fromLatin1(name))->text(); };
    criteria.FamilyName = text("FamilyName");
    criteria.GivenName = text("GivenName");
    QDate dob;
    if (m_dob->ReadDate(dob))
        criteria.DateOfBirth = dob;
    criteria.City = text("City");
    criteria.Postcode = text("Postcode");
    criteria.LookupId = text("LookupId");
    criteria.ExternalId = text("ExternalId");
    criteria.ClientPk = text("ClientPk");
    return criteria;
}

void TfrmExternalClients::SetCriteria(const TExternalClientSearchCriteria& criteria)
{
    const auto set = [this](const char* name, const QString& value) {
        m_texts.value(QString::fromLatin1(name))->setText(value.toUpper());
    };
    set("FamilyName", criteria.FamilyName);
    set("GivenName", criteria.GivenName);
    m_dob->SetDate(criteria.DateOfBirth);
    set("City", criteria.City);
    set("Postcode", criteria.Postcode);
    set("LookupId", criteria.LookupId);
    set("ExternalId", criteria.ExternalId);
    set("ClientPk", criteria.ClientPk);
}

bool TfrmExternalClients::RunSearch()
{
    TDataset* pmi = GridDataset();
    if (!pmi)
        return false;
    return RunGuarded([&] {
        QDate dob;
        // A bad date is refused before the dataset is closed, so the current results stay on
        // screen.
        if (!m_dob->ReadDate(dob))
            throw ERefusal(QStringLiteral("'%1' is not a valid date").arg(m_dob->text()));
        const TSearchStatement statement = ClientSearch::BuildExternal(Criteria());
        // Closing first means the new WHERE and parameters are used together at the reopen.
        pmi->Close();
        pmi->Sql().Where = statement.Where;
        pmi->Params() = statement.Params;
        pmi->Open();
    });
}

void TfrmExternalClients::NewSearch()
{
    TExternalClientSearchCriteria criteria = Criteria();
    criteria.Clear();
    SetCriteria(criteria);
}

qint64 TfrmExternalClients::CopyToClients()
{
    TDataset* pmi = GridDataset();
    // With no open list or no current row it returns -1 without copying.
    if (!pmi || !pmi->IsOpen() || pmi->CurrentRow() < 0)
        return -1;
    qint64 key = -1;
    // key stays -1 when the copy throws and RunGuarded handles it.
    RunGuarded([&] { key = ::CopyToClients(*Context().Data, pmi->FieldValue(QStringLiteral("CLIENT_PK")).toLongLong()); });
    return key;
}

bool TfrmExternalClients::CanPerform(TOperation operation, const QString& command) const
{
    // Search and New are always available on this form, whatever the base would say.
    if (operation == TOperation::Search || operation == TOperation::NewSearch)
        return true;
    return TfrmBrowseCards::CanPerform(operation, command);
}

void TfrmExternalClients::Perform(TOperation operation, const QString& command)
{
    if (operation == TOperation::Search)
        RunSearch();
    else if (operation == TOperation::NewSearch)
        NewSearch();
    else
        TfrmBrowseCards::Perform(operation, command);
}
