/*
 * An editable list over one dataset that can also act as a generic table browser. FormCreate
 * settles m_editing once and picks command groups from it. FormShow forces read-only when not
 * editing, opens or refreshes the dataset, installs handlers and connects the record count. Leave
 * undoes all of that and is guarded by m_isShown, so calls from FormHide, the destructor and the
 * start of FormShow act once per show. ShowTableBox adds the table box, OpenBrowseTable points the
 * dataset at a chosen table, and ImportTable or ImportFile load an XML packet into that table.
 */
#include "forms/BrowseForm.h"

#include "core/data/TDataset.h"
#include "core/dm/SupervisorCheck.h"
#include "core/dm/TdmData.h"
#include "core/messages/TMessenger.h"
#include "core/routines/EDataPacketError.h"
#include "core/routines/TDataPacketReader.h"
#include "core/routines/TextRoutines.h"
#include "forms/logic/FormRules.h"
#include "forms/logic/TableBrowser.h"
#include "widgets/TDataGrid.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TfrmBrowse::TfrmBrowse(const TFormContext& context, TDataset* dataset, QWidget* parent, const QString& formClass)
    : TfrmCustomBrowse(context, parent), m_formClass(formClass)
{
    SetGridDataset(dataset);
}

TfrmBrowse::~TfrmBrowse()
{
    Leave();
}

void TfrmBrowse::FormCreate()
{
    TfrmCustomBrowse::FormCreate();
    // Editing is allowed when the screen does not ask for the password, when there are no
    // settings, or when the supervisor check passes; the result holds for the life of the screen.
    m_editing = !m_asksPassword || !Context().Settings ||
                CheckSupervisorPassword(Context().Administrator, *Context().Settings);
    if (!m_editing)
        ShowMessageBox(QString::fromLatin1(ReadOnlyText), TMessageKind::Warning);
    TCommandGroups::TWorkAreaTraits traits;
    traits.InstanceName = objectName();
    traits.ReadOnly = !m_editing;
    TGroupSet groups = TCommandGroups::SetFor(m_formClass, traits);
    // A form class with no groups of its own falls back to the plain browse groups.
    if (groups.none())
        groups = TCommandGroups::SetFor(QStringLiteral("TfrmBrowse"), traits);
    SetCommandGroups(groups);
}

void TfrmBrowse::FormShow()
{
    // Read before the base call; on the first show an open dataset is not refreshed.
    const bool first = FirstShow();
    TfrmCustomBrowse::FormShow();
    // Leaving first keeps a second show without a hide from subscribing handlers and connections
    // twice.
    Leave();
    m_isShown = true;
    TDataset* dataset = GridDataset();
    if (dataset) {
        // Read-only for as long as this screen shows it: the navigator and the grid both ask the dataset.
        m_readOnlyBefore = dataset->IsReadOnly();
        if (!m_editing)
            dataset->SetReadOnly(true);
        // In browser mode a closed dataset stays closed until a table is chosen; an open one is
        // refreshed on later shows unless a row is being edited, so pending changes survive.
        if (!dataset->IsOpen() && !m_tables)
            dataset->Open();
        else if (!first && dataset->IsOpen() && !dataset->IsEditing())
            dataset->Refresh();
        InstallHandlers();
        const auto count = [this] { UpdateRecordCount(); };
        // Kept in a list so Leave can disconnect exactly these connections.
        m_countConnections << connect(dataset, &TDataset::Opened, this, count)
                           << connect(dataset, &TDataset::RowsReset, this, count)
                           << connect(dataset, &TDataset::RowRemoved, this, count);
    }
    // The grid allows editing only when the screen may edit and the dataset is writable.
    Grid()->SetEditable(m_editing && dataset && !dataset->IsReadOnly());
    UpdateRecordCount();
    // The command groups show too much for a list: the table browser's own commands go, and the browser
    // shows its import, which no group holds.
    const bool browser = m_tables != nullptr;
    SetCommandVisible(QStringLiteral("dxbTables"), browser);
    SetCommandVisible(QStringLiteral("dxbImportData"), browser && m_editing);
    if (browser) {
        SetCommandVisible(QStringLiteral("dxbParams"), false);
        SetCommandVisible(QStringLiteral("dxbExportQuery"), m_editing);
    } else {
        SetCommandVisible(QStringLiteral("dxbAutoWidth"), false);
        SetCommandVisible(QStringLiteral("dxbExpandGroups"), false);
    }
    if (Host())
        Host()->NavigatorChanged();
}

void TfrmBrowse::SetCommandVisible(const QString& command, bool visible)
{
    if (!Host())
        return;
    // Commands are actions looked up by object name on the top window; a form that is its own
    // window or has no host changes nothing.
    if (QWidget* main = window(); main && main != this)
        if (QAction* action = main->findChild<QAction*>(command))
            action->setVisible(visible);
}

void TfrmBrowse::InstallHandlers()
{
    TDataset& dataset = *GridDataset();
    TDatasetEvents& events = dataset.Events();
    // A dataset the data module does not look after (the table browser's) gets its shared rules from the
    // screen: defaults and identity of new rows, stamps before a post, the question before a cancel.
    if (m_editing && Context().Data && events.BeforePost.Count(THandlerTier::DataModule) == 0) {
        TDatasetRules& rules = Context().Data->Rules();
        m_shown.Subscribe(events.NewRecord, [&rules](TDataset& ds) { rules.NewRecord(ds); });
        m_shown.Subscribe(events.BeforePost, [&rules](TDataset& ds) { rules.BeforePost(ds); });
        if (events.BeforeCancel.Count(THandlerTier::DataModule) == 0)
            m_shown.Subscribe(events.BeforeCancel, [&rules](TDataset& ds) { rules.BeforeCancel(ds); });
    }
    m_shown.Subscribe(events.AfterPost, [this](TDataset&) { UpdateRecordCount(); });
    m_shown.Subscribe(events.AfterDelete, [this](TDataset&) { UpdateRecordCount(); });
    // The main window's Post and Cancel follow a row into edit and out of it, whether the grid or a card
    // started the edit.
    const auto tellHost = [this](TDataset&) {
        if (Host())
            Host()->NavigatorChanged();
    };
    m_shown.Subscribe(events.StateChange, tellHost);
    m_shown.Subscribe(events.AfterDelete, tellHost);
}

void TfrmBrowse::FormHide()
{
    Leave();
    TfrmCustomBrowse::FormHide();
}

void TfrmBrowse::Leave()
{
    if (!m_isShown)
        return;
    m_isShown = false;
    // std::exchange empties the list in the same step, so a later Leave finds nothing to
    // disconnect.
    for (const auto& c : std::exchange(m_countConnections, {}))
        disconnect(c);
    m_shown.Release();
    // The flag is restored only when this screen forced read-only, which happens only when not
    // editing.
    if (TDataset* dataset = GridDataset(); dataset && !m_editing)
        dataset->SetReadOnly(m_readOnlyBefore);
}

void TfrmBrowse::UpdateRecordCount()
{
    TDataset* dataset = GridDataset();
    // The count is zero when the dataset is closed or the guarded RecordCount call fails, e.g. "0
    // records".
    m_records = 0;
    if (dataset && dataset->IsOpen())
        RunGuarded([this, dataset] { m_records = dataset->RecordCount(); });
    SetHeaderNote(RecordCountText());
}

QString TfrmBrowse::RecordCountText() const
{
    return QString::number(m_records) + QStringLiteral(" records");
}

bool TfrmBrowse::CanPerform(TOperation operation, const QString& command) const
{
    TDataset* dataset = GridDataset();
    switch (operation) {
    case TOperation::Duplicate:
        return m_editing && dataset && dataset->IsOpen() && !dataset->IsReadOnly();
    case TOperation::SelectTable:
        return m_tables != nullptr;
    case TOperation::ImportData:
        return m_tables != nullptr && m_editing;
    case TOperation::ExportGrid:
        // Exporting the grid also needs edit rights, on top of the base's own conditions.
        return m_editing && TfrmCustomBrowse::CanPerform(operation, command);
    default:
        return TfrmCustomBrowse::CanPerform(operation, command);
    }
}

void TfrmBrowse::Perform(TOperation operation, const QString& command)
{
    switch (operation) {
    case TOperation::Duplicate:
        if (TDataset* dataset = GridDataset(); dataset && dataset->IsOpen())
            DuplicateRecord(*dataset);
        break;
    case TOperation::SelectTable:
        if (m_tables)
            OpenBrowseTable(m_tables->currentText());
        break;
    case TOperation::ImportData:
        ImportTable();
        break;
    default:
        TfrmCustomBrowse::Perform(operation, command);
    }
}

void TfrmBrowse::ShowTableBox()
{
    if (m_tables)
        return;
    // The bar goes in at index 0 of the body's vertical layout, above the grid.
    auto* bar = new QWidget(Body());
    bar->setObjectName(QStringLiteral("pnlTables"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 4, 6, 4);
    auto* caption = new QLabel(QStringLiteral("Table:"), bar);
    m_tables = new QComboBox(bar);
    m_tables->setObjectName(QStringLiteral("cbTables"));
    m_tables->setMinimumContentsLength(28);
    caption->setBuddy(m_tables);
    row->addWidget(caption);
    row->addWidget(m_tables);
    row->addStretch(1);
    qobject_cast<QVBoxLayout*>(Body()->layout())->insertWidget(0, bar);
    if (Context().Data)
        RunGuarded([this] { m_tables->addItems(TableBrowser::Tables(Context().Data->Session().Connection())); });
    // No table is selected at first, so nothing opens until the user activates one.
    m_tables->setCurrentIndex(-1);
    connect(m_tables, &QComboBox::activated, this, [this] { OpenBrowseTable(m_tables->currentText()); });
}

bool TfrmBrowse::OpenBrowseTable(const QString& table)
{
    TDataset* dataset = GridDataset();
    if (!dataset || !Context().Data)
        return false;
    TConnection& db = Context().Data->Session().Connection();
    QString sql;
    const bool opened = RunGuarded([&] {
        dataset->Close();
        // Cleared before anything else, so ExportName and ImportFile see no table while this one
        // is not yet open.
        m_browseTable.clear();
        try {
            // Only a name the catalogue lists is ever pasted into a statement.
            if (!TableBrowser::IsOfferedTable(db, table))
                throw ERefusal(table);
            const QStringList columns = TableBrowser::Columns(db, table);
            // The first catalogue column is passed to the statement together with the table name.
            sql = TableBrowser::BrowseStatement(table, columns.value(0));
            dataset->SetSql(sql);
            dataset->SetUpdateTable(table);
            // A table without a primary key has no key fields: its rows are shown, never written.
            dataset->SetKeyFields(TableBrowser::PrimaryKey(db, table));
            dataset->SetReadOnly(!m_editing);
            dataset->Open();
        } catch (const ESilentAbort&) {
            throw;
        } catch (const std::exception&) {
            dataset->Close();
            StopWithError(QStringLiteral("Could not open table ") + table + QStringLiteral("!\r\rSQL: ") +
                          (sql.isEmpty() ? table : sql));
        }
        m_browseTable = table;
    });
    // Keeps the box in step when a table is opened from code; findText gives -1 for an unlisted
    // name, which clears the selection.
    if (m_tables && m_tables->currentText() != table)
        m_tables->setCurrentIndex(m_tables->findText(table));
    if (auto* caption = findChild<QLabel*>(QStringLiteral("cxHeaderCaption")))
        caption->setText(opened ? QStringLiteral("Browsing ") + table : windowTitle());
    // The grid is editable only after a successful open, with edit rights and a writable dataset,
    // so a table without a primary key stays read-only.
    Grid()->SetEditable(opened && m_editing && !dataset->IsReadOnly());
    UpdateRecordCount();
    if (Host())
        Host()->NavigatorChanged();
    return opened;
}

QString TfrmBrowse::ExportName() const
{
    // While a table is browsed, exports are named after it, in NameCase.
    return m_browseTable.isEmpty() ? TfrmCustomBrowse::ExportName() : NameCase(m_browseTable);
}

void TfrmBrowse::ImportTable()
{
    RunGuarded([this] {
        if (!Context().Administrator)
            StopWithError(QString::fromLatin1(ImportNotAllowedText));
        // ImportFile repeats these checks because it is public and can be called without this
        // dialog.
        if (m_browseTable.isEmpty() || !GridDataset() || !GridDataset()->IsOpen())
            StopWithError(QString::fromLatin1(OpenTableFirstText));
        const QString fileName = QFileDialog::getOpenFileName(
            this, QStringLiteral("Import Data from XML Table"), Context().SettingsFolder,
            QStringLiteral("XML Table (*.xml)"));
        if (!fileName.isEmpty())
            ImportFile(fileName);
    });
}

void TfrmBrowse::ImportFile(const QString& fileName)
{
    RunGuarded([this, &fileName] {
        if (!Context().Administrator)
            StopWithError(QString::fromLatin1(ImportNotAllowedText));
        TDataset* dataset = GridDataset();
        if (m_browseTable.isEmpty() || !dataset || !dataset->IsOpen())
            StopWithError(QString::fromLatin1(OpenTableFirstText));
        TDataPacket packet;
        try {
            packet = TDataPacketReader::ReadFile(fileName);
        } catch (const EDataPacketError& error) {
            StopWithError(error.Text() + QString::fromLatin1(TableBrowser::ImportFailedText));
        }
        TConnection& db = Context().Data->Session().Connection();
        // The file's columns are checked before anyone is asked to overwrite anything.
        const QStringList columns = TableBrowser::Columns(db, m_browseTable);
        // The file must have exactly the table's columns: with 3 table columns and 4 packet fields
        // it is refused even if all 3 are present.
        bool matches = columns.size() == packet.Fields.size();
        for (const QString& column : columns)
            matches = matches && packet.FieldIndex(column) >= 0;
        if (!matches)
            StopWithError(QString::fromLatin1(TableBrowser::MismatchText));
        // Declining the question leaves the table untouched.
        if (!AskChoice(QString::fromLatin1(TableBrowser::ImportQuestionText), TMessageKind::Question,
                       QStringLiteral("&Yes;&No")))
            return;
        // The dataset leaves edit or insert before the import writes to the table.
        dataset->CheckBrowseMode();
        try {
            TableBrowser::ImportPacket(db, m_browseTable, packet);
        } catch (const ERefusal& refusal) {
            // Refreshing before the error lets the grid show the table as it now stands.
            dataset->Refresh();
            StopWithError(refusal.Text());
        }
        dataset->Refresh();
        UpdateRecordCount();
        ShowMessageBox(QString::fromLatin1(TableBrowser::ImportedText), TMessageKind::Information);
    });
}
