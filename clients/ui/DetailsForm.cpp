/*
 * The client details screen: a record card of grouped rows over the client dataset, beside a list
 * that shows only the list name, with tabs for the current client's appointments and mail beneath
 * it. AddRows defines the card rows and runs before the base FormCreate. FormShow connects to the
 * dataset's current and state changes; each change restyles the card by client category and marks
 * the Attention! group. When the client key differs from the last one shown, a floating window
 * shows the client's alert text. The editor factory set in the constructor supplies the voucher
 * editor and the capitals rows.
 */
#include "clients/ui/DetailsForm.h"

#include "clients/AddressCheck.h"
#include "clients/ClientCopy.h"
#include "clients/Voucher.h"
#include "clients/ui/ClientLists.h"
#include "core/data/TDataset.h"
#include "core/data/TDatasetModel.h"
#include "core/data/TField.h"
#include "core/dm/TdmData.h"
#include "core/messages/TMessenger.h"
#include "core/shell/ClientStrip.h"
#include "core/ui/TLayoutStore.h"
#include "platform/ColourNumber.h"
#include "richtext/TRtfReader.h"
#include "widgets/TDataGrid.h"
#include "widgets/TGroupModel.h"
#include "widgets/TRecordCard.h"

#include <QAction>
#include <QFileInfo>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

// Must equal the card category caption used in AddRows, because HighlightAttention finds the group
// by this text.
const QString Attention = QStringLiteral("Attention!");
const QColor AttentionColour(0xFF, 0xD8, 0xD8);

// The voucher row of the card: kept in capitals as it is typed, and written only once it is left with a
// voucher the pattern and the issue date allow; otherwise it says why and keeps the focus.
class TVoucherEditor : public QObject, public TCardEditor
{
public:
    // The dataset is held through a QPointer, so once it is destroyed it reads as null instead of
    // being followed.
    TVoucherEditor(TDataset& dataset, const TCardRow& row, QWidget* parent)
        : m_dataset(&dataset), m_field(row.FieldName), m_edit(new QLineEdit(parent))
    {
        // FullLength is 19: ten characters, the dash and eight date digits.
        m_edit->setMaxLength(Voucher::FullLength);
        connect(m_edit, &QLineEdit::textEdited, this, [this](const QString& text) {
            // setText moves the cursor to the end, so its position is put back: typing "b" between
            // "A" and "C" leaves the cursor after the new "B".
            const QString upper = text.toUpper();
            if (upper != text) {
                const int cursor = m_edit->cursorPosition();
                m_edit->setText(upper);
                m_edit->setCursorPosition(cursor);
            }
            // Still the user's text, not yet written: the state change must not show the field over it.
            m_edit->setModified(true);
            // The first keystroke puts the dataset into edit mode, so Post and Cancel become
            // available at once; m_writing keeps Show from answering the state change this causes.
            if (m_dataset && !m_dataset->IsEditing() && m_dataset->IsOpen()) {
                m_writing = true;
                RunGuarded([this] { m_dataset->Edit(); });
                m_writing = false;
            }
        });
        // editingFinished comes on Enter and on loss of focus, with or without a change; Commit
        // ignores a text that has not been modified.
        connect(m_edit, &QLineEdit::editingFinished, this, [this] { Commit(); });
        // Each of these signals can bring another row or value under the editor; Show skips them
        // while unwritten user text is in it.
        connect(&dataset, &TDataset::CurrentChanged, this, [this] { Show(); });
        connect(&dataset, &TDataset::StateChanged, this, [this] { Show(); });
        connect(&dataset, &TDataset::RowChanged, this, [this] { Show(); });
        connect(&dataset, &TDataset::Opened, this, [this] { Show(); });
        connect(&dataset, &TDataset::RowsReset, this, [this] { Show(); });
        Show();
    }
    QWidget* Widget() const override { return m_edit; }
    QString Text() const override { return m_edit->text(); }

    void Commit() override
    {
        if (!m_dataset || !m_dataset->IsOpen() || !m_edit->isModified())
            return;
        const QString text = m_edit->text().trimmed();
        // An empty text is accepted and stored as null; otherwise the pattern and date checks
        // decide. On refusal the text stays marked modified, so dataset signals do not overwrite
        // it, and the focus goes back to it.
        if (const QString error = text.isEmpty() ? QString() : VoucherEntryError(text); !error.isEmpty()) {
            ShowMessageBox(error, TMessageKind::Error);
            m_edit->setFocus();
            return;
        }
        // Cleared before the write, so the Show at the end can replace the text with the value as
        // stored.
        m_edit->setModified(false);
        m_writing = true;
        // Edit is called only when the dataset is not already editing, since the first keystroke
        // has usually done it.
        RunGuarded([&] {
            if (!m_dataset->IsEditing())
                m_dataset->Edit();
            m_dataset->FieldByName(m_field).SetValue(text.isEmpty() ? QVariant() : QVariant(text));
        });
        m_writing = false;
        Show();
    }

private:
    void Show()
    {
        // Nothing is shown while this editor is writing, or while the user's unwritten text is in
        // it.
        if (m_writing || !m_dataset || m_edit->isModified())
            return;
        // With no open dataset or no current row, the editor is emptied.
        const bool there = m_dataset->IsOpen() && m_dataset->CurrentRow() >= 0;
        m_edit->setText(there ? m_dataset->FieldValue(m_field).toString() : QString());
        m_edit->setModified(false);
    }

    QPointer<TDataset> m_dataset;
    QString m_field;
    QLineEdit* m_edit;
    bool m_writing = false;
};

// Text typed into the numbers and identifiers is kept in capitals.
const QStringList& UpperCaseRows()
{
    // Matched against field names in the editor factory set in the TfrmDetails constructor;
    // OHS_NUMBER has its own editor and is not listed.
    static const QStringList rows{"CENTRELINK_NUMBER", "DVA_NUMBER", "MEDICARE_NUMBER", "INSURANCE_CLAIM",
                                  "CITY", "CONTACT_CITY", "LOOKUP_ID", "EXTERNAL_ID"};
    return rows;
}

// The appointment list, each row in its label's colour.
class TLabelColours : public QIdentityProxyModel
{
public:
    TLabelColours(TDatasetModel* source, QObject* parent) : QIdentityProxyModel(parent), m_source(source)
    {
        setSourceModel(source);
    }
    // The proxy keeps the source's row numbers, so index.row() is the appointment dataset's row; a
    // null COLOUR, or one that gives no valid colour, leaves the default background.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::BackgroundRole && index.isValid()) {
            TDataset* appointments = m_source->Dataset();
            const TField* colour = appointments ? appointments->FindField(QStringLiteral("COLOUR")) : nullptr;
            if (colour) {
                const QVariant number = appointments->ValueAt(index.row(), colour->Index());
                if (!number.isNull()) {
                    const QColor shade = TColourNumber::ToColor(number.toLongLong());
                    if (shade.isValid())
                        return shade;
                }
            }
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    TDatasetModel* m_source;
};

// The client list: each client on its category's colour, an inactive one greyed. The rows come from the
// grid's model, flat or grouped, whose source is the client dataset's model.
class TClientRowPainter : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Group header rows of a grouped list keep the base delegate's look; other rows are first
    // mapped back to the flat dataset model.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        QModelIndex flat = index;
        if (const auto* groups = qobject_cast<const TGroupModel*>(index.model())) {
            if (groups->IsGroup(index))
                return;
            flat = groups->MapToSource(index);
        }
        const auto* model = qobject_cast<const TDatasetModel*>(flat.model());
        const TDataset* clients = model ? model->Dataset() : nullptr;
        // A row past the dataset's end is left undecorated.
        if (!clients || !flat.isValid() || flat.row() >= clients->RowCount())
            return;
        const TClientCardStyle style = ClientListStyle(ClientFactsAt(*clients, flat.row()));
        // A private client keeps the view's own background; an inactive client also gets grey
        // text.
        if (style != TClientCardStyle::Private)
            option->backgroundBrush = ClientCardColour(style);
        if (style == TClientCardStyle::Inactive)
            option->palette.setColor(QPalette::Text, QColor(0x70, 0x70, 0x70));
    }
};

// An alert that looks like RTF is turned into its plain text; if reading it throws, the stored
// text is shown instead, trimmed like any other.
QString AlertText(const QString& stored)
{
    // A message written in the rich-text editor is shown as the text it holds.
    if (TRtfReader::LooksLikeRtf(stored.toLatin1())) {
        QTextDocument document;
        try {
            TRtfReader::Read(stored.toLatin1(), document);
            return document.toPlainText().trimmed();
        } catch (const std::exception&) {
        }
    }
    return stored.trimmed();
}

void ShowOnly(TDataset& dataset, const QList<std::pair<const char*, const char*>>& columns)
{
    QStringList order;
    for (const auto& [name, caption] : columns)
        order << QString::fromLatin1(name);
    // Fields that are not named become invisible; the named ones take the given captions and the
    // listed order.
    for (int i = 0; i < dataset.FieldCount(); ++i)
        dataset.Field(i).SetVisible(order.contains(dataset.Field(i).FieldName()));
    for (const auto& [name, caption] : columns)
        if (TField* field = dataset.FindField(QString::fromLatin1(name)))
            field->SetDisplayLabel(QString::fromLatin1(caption));
    dataset.SetFieldOrder(order);
}

// A read-only list with single-row selection, no row numbers, and rows six pixels taller than the
// font.
QTableView* MakeList(QWidget* parent, const QString& name)
{
    auto* view = new QTableView(parent);
    view->setObjectName(name);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

} // namespace

// The first match wins, in this order: inactive, OHS, insurer, company, private. Active holds no
// value when the flag is null, so a client without the flag is not greyed.
TClientCardStyle ClientCardStyle(const TClientFacts& client)
{
    if (client.Active.has_value() && !*client.Active)
        return TClientCardStyle::Inactive;
    if (client.HasOhsNumber)
        return client.Complex ? TClientCardStyle::OHSComplex : TClientCardStyle::OHS;
    // The card puts an insurer before a company, unlike the list.
    if (client.HasInsurer)
        return TClientCardStyle::Insured;
    if (client.HasCompany)
        return TClientCardStyle::Company;
    return TClientCardStyle::Private;
}

// The same order as the card except that company comes before insurer: a client with both shows
// Company in the list and Insured on the card.
TClientCardStyle ClientListStyle(const TClientFacts& client)
{
    if (client.Active.has_value() && !*client.Active)
        return TClientCardStyle::Inactive;
    if (client.HasOhsNumber)
        return client.Complex ? TClientCardStyle::OHSComplex : TClientCardStyle::OHS;
    if (client.HasCompany)
        return TClientCardStyle::Company;
    if (client.HasInsurer)
        return TClientCardStyle::Insured;
    return TClientCardStyle::Private;
}

// Reads one dataset row by field name into the facts that both style functions use.
TClientFacts ClientFactsAt(const TDataset& clients, int row)
{
    const auto value = [&](const char* name) { return clients.RowValue(row, QString::fromLatin1(name)); };
    // Null or empty gives no value; a bool is taken as it is, and any other value is true only
    // when it reads "T".
    const auto flag = [&](const char* name) -> std::optional<bool> {
        const QVariant stored = value(name);
        if (stored.isNull() || stored.toString().isEmpty())
            return std::nullopt;
        return stored.typeId() == QMetaType::Bool ? stored.toBool() : stored.toString() == QLatin1String("T");
    };
    TClientFacts facts;
    // A voucher made only of blanks does not count as an OHS number.
    facts.HasOhsNumber = !value("OHS_NUMBER").toString().trimmed().isEmpty();
    // A null COMPLEX counts as not complex, while Active keeps its empty state for the style
    // functions.
    facts.Complex = flag("COMPLEX").value_or(false);
    facts.HasCompany = !value("COMPANY_PK").isNull();
    facts.HasInsurer = !value("INSURER_PK").isNull();
    facts.Active = flag("ACTIVE_CLIENT");
    return facts;
}

// Private drops out of the switch to the white at the end.
QColor ClientCardColour(TClientCardStyle style)
{
    switch (style) {
    case TClientCardStyle::OHS:
        return QColor(0xE8, 0xF4, 0xE8);
    case TClientCardStyle::OHSComplex:
        return QColor(0xFF, 0xF0, 0xD8);
    case TClientCardStyle::Insured:
        return QColor(0xE8, 0xEE, 0xFF);
    case TClientCardStyle::Company:
        return QColor(0xF2, 0xE8, 0xFA);
    case TClientCardStyle::Inactive:
        return QColor(0xE4, 0xE4, 0xE4);
    case TClientCardStyle::Private:
        break;
    }
    return QColor(Qt::white);
}

// A frameless tool window that stays on top; WA_ShowWithoutActivating leaves the focus on the card
// when the window appears.
TfrmAlert::TfrmAlert(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmAlert"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QVBoxLayout(this);
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("lblCaption"));
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("lblAlert"));
    m_text->setWordWrap(true);
    // Plain-text format, so any markup in an alert is shown literally.
    m_text->setTextFormat(Qt::PlainText);
    layout->addWidget(m_caption);
    layout->addWidget(m_text, 1);
    // The style sheet gives the border, and the palette's Window colour, with automatic background
    // fill, paints the same yellow.
    setStyleSheet(QStringLiteral("TfrmAlert { background: #FFF4C0; border: 1px solid #C08000; }"));
    setAutoFillBackground(true);
    QPalette shade = palette();
    shade.setColor(QPalette::Window, QColor(0xFF, 0xF4, 0xC0));
    setPalette(shade);
    setMinimumSize(260, 110);
}

void TfrmAlert::ShowAlert(const QString& caption, const QString& text)
{
    setWindowTitle(caption);
    m_caption->setText(caption);
    m_text->setText(text);
    // Sized to its text before showing, because the caller places the window by its width right
    // afterwards.
    adjustSize();
    show();
}

QString TfrmAlert::Text() const
{
    return m_text->text();
}

TfrmDetails::TfrmDetails(const TFormContext& context, QWidget* parent)
    : TfrmData(context, context.Data->Clients, parent)
{
    setWindowTitle(QStringLiteral("Client Details"));
    SetHelpKeyword(QStringLiteral("Client Details"));
    SetCommandGroups(TCommandGroups::SetFor(QStringLiteral("TfrmDetails")));
    SetTableName(QStringLiteral("CLIENTS"));

    // The card with its own voucher row and capitals where numbers are typed.
    Card()->SetEditorFactory([](const TCardRow& row, TDataset& dataset, QWidget* parent) -> std::unique_ptr<TCardEditor> {
        // The voucher row gets TVoucherEditor; every other row comes from the default factory.
        if (row.FieldName == QLatin1String("OHS_NUMBER"))
            return std::make_unique<TVoucherEditor>(dataset, row, parent);
        std::unique_ptr<TCardEditor> editor = DefaultCardEditorFactory()(row, dataset, parent);
        // Upper-casing is added only to line edits of the rows in UpperCaseRows.
        if (auto* edit = qobject_cast<QLineEdit*>(editor->Widget()); edit && UpperCaseRows().contains(row.FieldName))
            QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
                const QString upper = text.toUpper();
                if (upper != text) {
                    const int cursor = edit->cursorPosition();
                    edit->setText(upper);
                    edit->setCursorPosition(cursor);
                    // The upper-cased text is sent again as textEdited so that other receivers see
                    // the capitals. This lambda receives it too, finds nothing left to change and
                    // stops, so there is at most one extra round.
                    emit edit->textEdited(upper);
                }
            });
        return editor;
    });

    // Card and list side by side; the appointments and mail under the list.
    auto* split = findChild<QSplitter*>(QStringLiteral("Splitter1"));
    TDataGrid* list = List();
    list->setWindowTitle(QStringLiteral("Client List"));
    // Without Splitter1, the tabs are parented to the body, and the appointment splitter, its
    // stored sizes and its height reset have no effect.
    if (split) {
        split->setOrientation(Qt::Horizontal);
        const int at = split->indexOf(list);
        m_listSplit = new QSplitter(Qt::Vertical);
        m_listSplit->setObjectName(QStringLiteral("Splitter2"));
        // The list is replaced by a vertical splitter at the same place in Splitter1 and then
        // moved inside it, above the tabs.
        split->replaceWidget(at, m_listSplit);
        m_listSplit->addWidget(list);
        split->setStretchFactor(0, 1);
        split->setStretchFactor(1, 1);
    }
    m_tabs = new QTabWidget(m_listSplit ? static_cast<QWidget*>(m_listSplit) : Body());
    m_tabs->setObjectName(QStringLiteral("cxTabs"));
    m_appointments = MakeList(m_tabs, QStringLiteral("cxAppointments"));
    m_mail = MakeList(m_tabs, QStringLiteral("cxMail"));
    m_tabs->addTab(m_appointments, QStringLiteral("Appointments"));
    m_tabs->addTab(m_mail, QStringLiteral("Mail"));
    if (m_listSplit) {
        m_listSplit->addWidget(m_tabs);
        m_listSplit->setStretchFactor(0, 1);
        // The tabs do not take extra height when the window grows; the list does.
        m_listSplit->setStretchFactor(1, 0);
        LayoutStore().AddSplitter(m_listSplit);
    }
    // A double-click on an appointment goes to OpenAppointment.
    connect(m_appointments, &QTableView::doubleClicked, this, [this](const QModelIndex& index) { OpenAppointment(index); });

    // The card's menu.
    auto* copy = new QAction(QStringLiteral("Copy to External Clients"), Card());
    copy->setObjectName(QStringLiteral("CopytoExternalClients1"));
    connect(copy, &QAction::triggered, this, [this] { CopyToExternalClients(); });
    auto* height = new QAction(QStringLiteral("Default Appointment List Height"), Card());
    height->setObjectName(QStringLiteral("ShowAppointmentList"));
    connect(height, &QAction::triggered, this, [this] { ResetAppointmentListHeight(); });
    Card()->addAction(copy);
    Card()->addAction(height);

    // Checking the address against the postcode list is part of editing it.
    m_validateAddress = new QAction(QStringLiteral("Validate Address"), this);
    m_validateAddress->setObjectName(QStringLiteral("ValidateAddress"));
    m_validateAddress->setToolTip(QStringLiteral("Check the towns and postcodes against the postcode list"));
    // Off until the dataset enters edit mode; dfStateChange switches it on and off with the state.
    m_validateAddress->setEnabled(false);
    connect(m_validateAddress, &QAction::triggered, this, [this] { ValidateAddress(); });
    Card()->AddButton(m_validateAddress);
}

TfrmDetails::~TfrmDetails()
{
    // The connections are dropped first, so no late signal reaches the form while it is being
    // destroyed. The alert window's parent is the top-level window rather than this form, so it is
    // deleted here.
    disconnect(m_currentConnection);
    disconnect(m_stateConnection);
    if (m_alert)
        m_alert->deleteLater();
}

void TfrmDetails::AddRows()
{
    TdmData& dm = *Context().Data;
    TConnection& db = dm.Session().Connection();
    // Card lookups take string pairs, so the list values are turned into text: a site key 3
    // becomes "3".
    const auto items = [](const ClientLists::TItems& list) {
        QList<QPair<QString, QString>> pairs;
        for (const auto& [value, text] : list)
            pairs.append({value.toString(), text});
        return pairs;
    };
    // Stored rows show every site, practitioner and tag; an edit offers only the active ones (and, for
    // tags, those of this table).
    ClientLists::TItems sites, practitioners, types, companies, insurers, doctors, tags, titles;
    ClientLists::TItems activeSites, activePractitioners, allTags;
    // All the reads share one RunGuarded call; a failed read leaves that list and the later ones
    // empty, and the rows are still added below.
    RunGuarded([&] {
        sites = ClientLists::Sites(db, false);
        activeSites = ClientLists::Sites(db, true);
        practitioners = ClientLists::Practitioners(db, false);
        activePractitioners = ClientLists::Practitioners(db, true);
        allTags = ClientLists::AllTags(db);
        types = ClientLists::ClientTypes(db);
        companies = ClientLists::Companies(db);
        insurers = ClientLists::Insurers(db);
        doctors = ClientLists::AddressBook(db);
        tags = ClientLists::Tags(db, QStringLiteral("CLIENTS"));
        titles = ClientLists::Titles(db);
    });
    using K = TCardEditorKind;
    struct TRowDef
    {
        const char* Field;
        const char* Caption;
        K Kind;
        QList<QPair<QString, QString>> Items = {};
        // Set only for site, practitioner and tag: the first list shows stored values, and this
        // one is what an edit offers.
        std::optional<QList<QPair<QString, QString>>> EditingItems = {};
    };
    const QList<std::pair<const char*, QList<TRowDef>>> groups{
        {"Identity",
         {{"CLIENT_PK", "Client PK", K::Text},
          {"OBJECT_ID", "Record ID", K::Text},
          {"LOOKUP_ID", "Lookup ID", K::Text},
          {"EXTERNAL_ID", "External ID", K::Text},
          {"ACCOUNT_ID", "Account ID", K::Text},
          {"MAZE_ID", "Maze ID", K::Text},
          {"MAZE_FAMILY_ID", "Maze Family ID", K::Text},
          {"CREATED", "Created", K::Text},
          {"AUTHOR", "Created By", K::Text},
          {"UPDATED", "Last Updated", K::Text},
          {"EXPORTED", "Exported", K::Text}}},
        {"Name",
         {{"TITLE", "Title", K::Lookup, items(titles)},
          {"FAMILY_NAME", "Family Name", K::Text},
          {"GIVEN_NAME", "Given Name(s)", K::Text},
          {"PREFERRED_NAME", "Preferred Name", K::Text},
          {"LIST_NAME", "List Name", K::Text},
          {"ADDRESS_NAME", "Name", K::Text},
          {"TITLE_NAME", "Title Name", K::Text}}},
        {"Personal",
         {{"DOB", "Date of Birth", K::Date},
          {"SEX", "Sex", K::Lookup, {{"F", "Female"}, {"M", "Male"}, {"U", "Unknown"}}}}},
        {"Address",
         {{"ADDRESS_LINE_1", "Address Line 1", K::Text},
          {"ADDRESS_LINE_2", "Address Line 2", K::Text},
          {"CITY", "City/Suburb/Town", K::Text},
          {"POSTCODE", "Postcode", K::Text},
          {"PHONE_1", "Phone #1", K::Text},
          {"PHONE_2", "Phone #2", K::Text},
          {"PHONE_3", "Phone #3", K::Text},
          {"FAX", "Fax", K::Text},
          {"EMAIL_ADDRESS", "Email Address", K::Text}}},
        {"Practice",
         {{"SITE_PK", "Location", K::Lookup, items(sites), items(activeSites)},
          {"PRACTITIONER_PK", "Practitioner", K::Lookup, items(practitioners), items(activePractitioners)},
          {"CLIENT_TYPE", "Client Type", K::Lookup, items(types)},
          {"TRANSFER", "Transferred/Relocated", K::Lookup,
           {{"I", "To Us - From Another Provider"},
            {"T", "To Us - Moved Into Our Area"},
            {"O", "Away From Us - To another Provider"},
            {"A", "Away From Us - Moved Out Of Our Area"}}},
          {"ACTIVE_CLIENT", "Active", K::Check},
          {"NOTES", "Comment", K::Memo},
          {"ON_MAILING_LIST", "On Mailing List", K::Check},
          {"TAG", "Tag", K::Lookup, items(allTags), items(tags)}}},
        {"Contact",
         {{"CONTACT_NAME", "Contact Name", K::Text},
          {"CONTACT_ADDRESS_LINE_1", "Address Line 1", K::Text},
          {"CONTACT_ADDRESS_LINE_2", "Address Line 2", K::Text},
          {"CONTACT_CITY", "City/Suburb/Town", K::Text},
          {"CONTACT_POSTCODE", "Postcode", K::Text},
          {"CONTACT_PHONE", "Phone", K::Text}}},
        {"Attention!", {{"ALERT", "Message", K::Memo}}},
        {"OHS",
         {{"OHS_PORTAL_PERMISSION", "Permission to Access HSO Portal", K::Check},
          {"OHS_NUMBER", "OHS Voucher Number", K::Text},
          {"OHS_VOUCHER_TYPE", "OHS Voucher Type", K::Lookup, {{"N", "New"}, {"R", "Return"}}},
          {"DVA_ELIGIBLE", "DVA Maintenance Exempt", K::Check},
          {"MAINTENANCE_DATE", "Maint. Date", K::Date},
          {"MAINTENANCE_EXPIRES", "Maint. Expires", K::Date},
          {"MAINTENANCE_AMOUNT", "Maint. Amount", K::Money},
          {"MAINTENANCE_PAID", "Maint. Paid", K::Date},
          {"HSC", "Maintenance Agreement", K::Check},
          {"ELIGIBLE", "Still Eligible", K::Check},
          {"TOP_UP", "Top Up", K::Check},
          {"COMPLEX", "Complex Client", K::Check},
          {"REHAB_PLUS", "Rehab Plus", K::Lookup,
           {{"0", "Declined/Ineligible"}, {"1", "Accepted/Waiting"}, {"2", "In Process/Completed"}}},
          {"L_3FAHL", "Left 3-FAHL", K::Text},
          {"R_3FAHL", "Right  3-FAHL", K::Text},
          {"BINAURAL", "Binaural Devices", K::Check}}},
        {"Identifiers",
         {{"CENTRELINK_NUMBER", "Centrelink Number", K::Text},
          {"DVA_NUMBER", "DVA Number", K::Text},
          {"MEDICARE_NUMBER", "Medicare Number", K::Text},
          {"COMPANY_PK", "Company/Employer", K::Lookup, items(companies)},
          {"INSURER_PK", "Insurer", K::Lookup, items(insurers)},
          {"INSURANCE_CLAIM", "Insurance Claim Reference", K::Text},
          {"DATE_OF_INJURY", "Date of Injury (Workcover)", K::Date},
          {"ADDRESS_PK", "Doctor", K::Lookup, items(doctors)}}},
    };
    // Categories appear in the order of groups, and each row carries its category's caption.
    for (const auto& [category, rows] : groups) {
        Card()->AddCategory(QString::fromLatin1(category));
        for (const TRowDef& row : rows)
            Card()->AddRow({QString::fromLatin1(row.Field), QString::fromLatin1(row.Caption), row.Kind,
                            QString::fromLatin1(category), 0, row.Items, row.EditingItems});
    }
}

void TfrmDetails::FormCreate()
{
    // AddRows comes first so that the rows are in place when TfrmData::FormCreate runs.
    AddRows();
    TfrmData::FormCreate();
    // Until the user has a layout of their own, every group of the card is open.
    if (CardLayoutFile().isEmpty() || !QFileInfo::exists(CardLayoutFile()))
        Card()->SetCategoriesExpanded(true);
    // What the card shows but no one types: the key, the stamps, the derived names.
    for (const char* name : {"CLIENT_PK", "OBJECT_ID", "CREATED", "AUTHOR", "UPDATED", "EXPORTED",
                             "MAINTENANCE_EXPIRES", "LIST_NAME", "ADDRESS_NAME", "TITLE_NAME"})
        if (TField* field = Dataset().FindField(QString::fromLatin1(name)))
            field->SetReadOnly(true);
    // The list shows the client by list name alone.
    TdmData& dm = *Context().Data;
    List()->setWindowTitle(QStringLiteral("Client List"));
    List()->View()->setObjectName(QStringLiteral("cxDataTable"));
    // The label is replaced only while it is still just the field name.
    if (TField* name = Dataset().FindField(QStringLiteral("LIST_NAME")); name && name->DisplayLabel() == name->FieldName())
        name->SetDisplayLabel(QStringLiteral("List Name"));
    // Every column except LIST_NAME is hidden, in the view only.
    if (auto* model = qobject_cast<TDatasetModel*>(List()->Model())) {
        const int name = model->ColumnOf(QStringLiteral("LIST_NAME"));
        for (int column = 0; column < model->columnCount(); ++column)
            List()->View()->setColumnHidden(column, column != name);
    }
    // With one column shown, it takes the list's whole width rather than leaving names cut short.
    List()->SetAutoColumnWidth(true);
    // The delegate is parented to the view and goes with it.
    List()->View()->setItemDelegate(new TClientRowPainter(List()->View()));

    // The detail datasets are opened if they are closed, before their fields are narrowed and the
    // models are built over them.
    for (TDataset* detail : {&dm.Appointments, &dm.MailOuts})
        if (!detail->IsOpen())
            RunGuarded([detail] { detail->Open(); });
    ShowOnly(dm.Appointments, {{"EVENT_START", "Date"}, {"EVENT_STATUS", "Status"}, {"CATEGORY", "Appointment"}});
    ShowOnly(dm.MailOuts, {{"TEMPLATE", "Template"}, {"DATE_SENT", "Date Sent"}});
    m_appointmentModel = new TDatasetModel(&dm.Appointments, this);
    // The appointment view reads its model through TLabelColours to get the row colours; the mail
    // view uses its model directly.
    m_appointments->setModel(new TLabelColours(m_appointmentModel, this));
    m_mailModel = new TDatasetModel(&dm.MailOuts, this);
    m_mail->setModel(m_mailModel);
    // A tab area lower than the default is raised to it, and ResetAppointmentListHeight takes the
    // difference from the list.
    if (m_listSplit && m_listSplit->sizes().value(1) < DefaultAppointmentListHeight)
        ResetAppointmentListHeight();
}

void TfrmDetails::FormShow()
{
    TfrmData::FormShow();
    // Each show drops the previous connection before connecting, so a form shown twice does not
    // call ClientChanged twice for one change.
    disconnect(m_currentConnection);
    m_currentConnection = connect(&Dataset(), &TDataset::CurrentChanged, this, [this] { ClientChanged(); });
    // Post and Cancel of the main window follow the card into edit and out of it.
    disconnect(m_stateConnection);
    m_stateConnection = connect(&Dataset(), &TDataset::StateChanged, this, [this] {
        if (Host())
            Host()->NavigatorChanged();
    });
    // -2 differs from -1, the key used when there is no row, so the ClientChanged below raises the
    // alert even for an empty dataset or for the client that was shown before the form was hidden.
    m_shownClient = -2;
    ClientChanged();
}

void TfrmDetails::FormHide()
{
    disconnect(m_currentConnection);
    disconnect(m_stateConnection);
    // The alert is a separate window and would stay on screen while the form is hidden.
    if (m_alert)
        m_alert->hide();
    TfrmData::FormHide();
}

void TfrmDetails::dfStateChange(TDataset& dataset)
{
    TfrmData::dfStateChange(dataset);
    // The card's own look for the state has been applied (its style sheet and row colours): the client's
    // look goes on top again.
    m_styled = false;
    // Clearing the cache forces HighlightAttention to repaint: the highlight is off while editing,
    // and back on after Post or Cancel for a client with an alert.
    m_attentionShown.reset();
    ApplyStyle();
    HighlightAttention();
    // Validate Address can be used only while editing.
    m_validateAddress->setEnabled(dataset.IsEditing());
}

void TfrmDetails::ClientChanged()
{
    // The key is -1 when the dataset has no current row.
    const qint64 key = Dataset().CurrentRow() >= 0 ? Dataset().FieldValue(QStringLiteral("CLIENT_PK")).toLongLong() : -1;
    ApplyStyle();
    HighlightAttention();
    // Style and highlight follow every current change, but the alert follows only a change of
    // client, so a refresh of the same row does not raise it again.
    if (key == m_shownClient)
        return;
    m_shownClient = key;
    ShowAlert();
}

void TfrmDetails::ShowAlert()
{
    if (m_alert)
        m_alert->hide();
    const QString text = AlertText(Dataset().FieldValue(QStringLiteral("ALERT")).toString());
    // Nothing is raised for an empty alert or while the form is not visible; in either case the
    // earlier window has already been hidden.
    if (text.isEmpty() || !isVisible())
        return;
    if (!m_alert)
        m_alert = new TfrmAlert(window());
    m_alert->ShowAlert(Dataset().FieldValue(QStringLiteral("ADDRESS_NAME")).toString(), text);
    const QPoint corner = Card()->mapToGlobal(QPoint(Card()->width(), 0));
    // Placed 8 pixels in from the card's top-right corner, in screen coordinates: a card whose
    // right edge is at x 900 and an alert 260 pixels wide give x 632.
    m_alert->move(corner.x() - m_alert->width() - 8, corner.y() + 8);
}

void TfrmDetails::ApplyStyle()
{
    const TClientFacts facts = ClientFactsOf(Dataset());
    const TClientCardStyle style = ClientCardStyle(facts);
    // A new palette travels to every one of the card's editors: stepping between clients of one category
    // must not pay for it.
    if (style != m_style || !m_styled) {
        m_style = style;
        m_styled = true;
        QPalette shade = Card()->Tree()->palette();
        shade.setColor(QPalette::Base, ClientCardColour(m_style));
        // An inactive client gets grey text; the others keep the form's normal text colour.
        shade.setColor(QPalette::Text, m_style == TClientCardStyle::Inactive ? QColor(0x70, 0x70, 0x70)
                                                                              : palette().color(QPalette::Text));
        Card()->Tree()->setPalette(shade);
    }
    // The tooltip gives the client's kind as of today and is set only when it changes.
    const QString kind = ClientKind(facts, QDate::currentDate());
    if (kind != Card()->toolTip())
        Card()->setToolTip(kind);
}

void TfrmDetails::HighlightAttention()
{
    const bool alert = !Dataset().FieldValue(QStringLiteral("ALERT")).toString().trimmed().isEmpty();
    const bool highlighted = alert && !Dataset().IsEditing();
    // An unset cache always repaints; otherwise nothing happens unless the highlight flips.
    if (m_attentionShown && *m_attentionShown == highlighted)
        return;
    m_attentionShown = highlighted;
    for (QTreeWidgetItemIterator it(Card()->Tree()); *it; ++it) {
        QTreeWidgetItem* item = *it;
        // Both the Attention! category item and its rows are found by their text.
        const bool attention = item->text(0) == Attention || (item->parent() && item->parent()->text(0) == Attention);
        if (!attention)
            continue;
        if (highlighted)
            item->setBackground(0, AttentionColour);
        else if (item->parent())
            item->setData(0, Qt::BackgroundRole, QVariant());
    }
}

void TfrmDetails::ValidateAddress()
{
    TDataset& clients = Dataset();
    if (!clients.IsEditing())
        return;
    // Text still pending in the card's editors is written to the fields first, so the check sees
    // what was typed.
    Card()->CommitEditors();
    RunGuarded([&clients] {
        TConnection& db = clients.Session().Connection();
        QStringList problems;
        // The home address and the contact address are checked in turn; a pair whose fields the
        // dataset lacks is skipped.
        for (const auto& [what, cityField, postcodeField] :
             {std::tuple{"Address", "CITY", "POSTCODE"}, std::tuple{"Contact Address", "CONTACT_CITY", "CONTACT_POSTCODE"}}) {
            TField* city = clients.FindField(QString::fromLatin1(cityField));
            TField* postcode = clients.FindField(QString::fromLatin1(postcodeField));
            if (!city || !postcode)
                continue;
            const QString typedCity = city->Value().toString();
            const QString typedPostcode = postcode->Value().toString();
            const AddressCheck::TResult result = AddressCheck::Check(db, typedCity, typedPostcode);
            // A city with one postcode can correct the address at once.
            if (result.Verdict == AddressCheck::TVerdict::OtherPostcode && result.Postcodes.size() == 1) {
                // A city with exactly one other postcode asks whether to use it; on acceptance
                // that postcode is written into the field, otherwise the problem is reported with
                // the rest.
                const QString question = AddressCheck::Problem(QString::fromLatin1(what), typedCity, typedPostcode, result) +
                                         QStringLiteral("\r\rUse %1?").arg(result.Postcodes.first());
                if (AskChoice(question, TMessageKind::Question, QStringLiteral("&Yes;&No")))
                    postcode->SetValue(result.Postcodes.first());
                else
                    problems << AddressCheck::Problem(QString::fromLatin1(what), typedCity, typedPostcode, result);
                continue;
            }
            const QString problem = AddressCheck::Problem(QString::fromLatin1(what), typedCity, typedPostcode, result);
            // An empty problem text means the pair agrees with the postcode list.
            if (!problem.isEmpty())
                problems << problem;
        }
        // One message covers both pairs, with the problems joined by line breaks.
        if (problems.isEmpty())
            ShowMessageBox(QStringLiteral("The address agrees with the postcode list."), TMessageKind::Information);
        else
            ShowMessageBox(problems.join(QStringLiteral("\r")), TMessageKind::Warning);
    });
}

void TfrmDetails::CopyToExternalClients()
{
    TdmData& dm = *Context().Data;
    // The :: reaches the free function of that name, which this member function would otherwise
    // hide.
    RunGuarded([&dm] { ::CopyToExternalClients(dm); });
}

void TfrmDetails::ResetAppointmentListHeight()
{
    if (!m_listSplit)
        return;
    const QList<int> sizes = m_listSplit->sizes();
    // The total height is kept: with sizes 400 and 50 and the default height D, the list gets 450
    // - D and the tabs get D; a total below D gives the list 0.
    const int total = sizes.value(0) + sizes.value(1);
    m_listSplit->setSizes({std::max(total - DefaultAppointmentListHeight, 0), DefaultAppointmentListHeight});
}

int TfrmDetails::AppointmentListHeight() const
{
    // Returns 0 when the form has no appointment splitter.
    return m_listSplit ? m_listSplit->sizes().value(1) : 0;
}

void TfrmDetails::OpenAppointment(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    TDataset& appointments = Context().Data->Appointments;
    const TField* start = appointments.FindField(QStringLiteral("EVENT_START"));
    const TField* resource = appointments.FindField(QStringLiteral("RESOURCE_PK"));
    if (!start || !resource)
        return;
    // The view's row is the dataset row, because TLabelColours keeps the row numbers.
    const QDateTime when = appointments.ValueAt(index.row(), start->Index()).toDateTime();
    const QVariant where = appointments.ValueAt(index.row(), resource->Index());
    // A set OpenCalendar callback opens the calendar at the appointment's time and resource;
    // without one, only the calendar work area is opened, with no position.
    if (OpenCalendar)
        RunGuarded([&] { OpenCalendar(when, where); });
    else if (Context().OpenWorkArea)
        RunGuarded([this] { Context().OpenWorkArea(QStringLiteral("frmCalendar")); });
}
