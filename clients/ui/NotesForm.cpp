/*
 * Shows the client's notes as the base form's card and list, with a rich-text editor bound to the
 * NOTE field beside them, and a History tab holding a printout of all the client's notes.
 * FormCreate adds an AUTHOR_NAME lookup onto the practitioners and builds the card, including a
 * combo editor for the author. It then hands over to the base and links the editor. Dataset
 * handlers ask before saving content the editor cannot keep. While a note is inserted, the shared
 * practitioner list is narrowed to active ones. The list can be grouped by note type, and the same
 * printout feeds print preview.
 */
#include "clients/ui/NotesForm.h"
#include "clients/ui/CardParts.h"

#include "clients/Notes.h"
#include "core/data/TDataset.h"
#include "core/dm/TdmData.h"
#include "core/shell/CommandGroups.h"
#include "core/messages/TMessenger.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/TSettings.h"
#include "richtext/TPageSetup.h"
#include "richtext/TRichTextFormat.h"
#include "widgets/TDataGrid.h"
#include "widgets/TDataLinks.h"
#include "widgets/TRecordCard.h"
#include "widgets/TRichTextEdit.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSplitter>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

using CardParts::Row;
using CardParts::HideListColumn;

TfrmNotes::TfrmNotes(const TFormContext& context, QWidget* parent)
    : TfrmData(context, context.Data->Notes, parent)
{
    setObjectName(QStringLiteral("frmNotes"));
    AddCommandGroups(TCommandGroups::SetFor(QStringLiteral("TfrmNotes")));
    setWindowTitle(QStringLiteral("Notes"));
    SetHelpKeyword(QStringLiteral("Notes"));
    SetTableName(QStringLiteral("NOTES"));

    // The base lays out its card over its list; the note's editor goes beside them, and the two tabs
    // switch between that and the history of every note.
    auto* splitter = findChild<QSplitter*>(QStringLiteral("Splitter1"));
    m_tabs = new QTabWidget(Body());
    m_tabs->setObjectName(QStringLiteral("pcNotes"));
    m_tabs->setTabPosition(QTabWidget::South);
    auto* editPage = new QWidget(m_tabs);
    editPage->setObjectName(QStringLiteral("tsEdit"));
    auto* editLayout = new QVBoxLayout(editPage);
    editLayout->setContentsMargins(0, 0, 0, 0);
    auto* beside = new QSplitter(Qt::Horizontal, editPage);
    beside->setObjectName(QStringLiteral("Splitter2"));
    if (splitter) {
        // The base splitter leaves the body's layout before it is reparented, so the layout keeps
        // no stale item.
        Body()->layout()->removeWidget(splitter);
        splitter->setParent(beside);
        beside->addWidget(splitter);
    }
    m_editor = new TRichTextEdit(beside);
    m_editor->setObjectName(QStringLiteral("reNote"));
    m_editor->SetRulersVisible(true);
    beside->addWidget(m_editor);
    // Extra width is shared 1:2, giving the editor two thirds.
    beside->setStretchFactor(0, 1);
    beside->setStretchFactor(1, 2);
    editLayout->addWidget(beside);
    m_tabs->addTab(editPage, QStringLiteral("Add/Edit Notes"));

    m_history = new QTextEdit(m_tabs);
    m_history->setObjectName(QStringLiteral("reHistory"));
    m_history->setReadOnly(true);
    m_tabs->addTab(m_history, QStringLiteral("History"));
    Body()->layout()->addWidget(m_tabs);
    // Index 1 is the History tab, rebuilt each time it is selected, with failures handled by
    // RunGuarded.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            RunGuarded([this] { ShowHistory(); });
    });

    m_showNoteType = new QAction(QStringLiteral("Show Note Type"), this);
    m_showNoteType->setObjectName(QStringLiteral("ShowNoteType"));
    m_showNoteType->setCheckable(true);
    // Checked by default, so FormCreate groups the list by note type from the start.
    m_showNoteType->setChecked(true);
    List()->GridMenu()->addSeparator();
    List()->GridMenu()->addAction(m_showNoteType);
    connect(m_showNoteType, &QAction::toggled, this, [this](bool on) { SetShowNoteType(on); });
}

TfrmNotes::~TfrmNotes() = default;

void TfrmNotes::FormCreate()
{
    TDataset& notes = Dataset();
    TdmData& dm = *Context().Data;
    // The AUTHOR_NAME lookup reads from the practitioners, so they are opened first.
    if (!dm.Practitioners.IsOpen())
        dm.Practitioners.Open();
    if (!notes.FindField(QStringLiteral("AUTHOR_NAME"))) {
        notes.AddLookupField(QStringLiteral("AUTHOR_NAME"), QStringLiteral("PRACTITIONER_PK"), dm.Practitioners,
                             QStringLiteral("PRACTITIONER_PK"), QStringLiteral("LIST_NAME"),
                             QStringLiteral("Author"));
        // The author's name is a field from the next opening on; the base opens the notes again.
        if (notes.IsOpen())
            notes.Close();
    }
    QList<QPair<QString, QString>> types;
    // FetchAll comes first so RowCount covers every note type, not just the rows fetched so far.
    // Each pair is CODE with DESCRIPTION, for the Note Type lookup.
    dm.Notes_Type.FetchAll();
    for (int row = 0; row < dm.Notes_Type.RowCount(); ++row)
        types << qMakePair(dm.Notes_Type.RowValue(row, QStringLiteral("CODE")).toString(),
                           dm.Notes_Type.RowValue(row, QStringLiteral("DESCRIPTION")).toString());

    TRecordCard* card = Card();
    card->SetEditorFactory([fallback = DefaultCardEditorFactory()](const TCardRow& row, TDataset& dataset,
                                                                    QWidget* parent) -> std::unique_ptr<TCardEditor> {
        // Only AUTHOR_NAME gets the custom editor. Every other row uses the default factory
        // captured at creation.
        if (row.FieldName != QLatin1String("AUTHOR_NAME"))
            return fallback(row, dataset, parent);
        // The author is chosen from the practitioners, by name.
        class TAuthorEditor : public TCardEditor
        {
        public:
            TAuthorEditor(TDataset& dataset, QWidget* parent) : m_combo(new QComboBox(parent))
            {
                m_combo->setObjectName(QStringLiteral("cbAuthor"));
                // The link binds the combo to the AUTHOR_NAME lookup field of the dataset the card
                // edits.
                m_link = new TLookupComboLink(m_combo, dataset, QStringLiteral("AUTHOR_NAME"));
            }
            QWidget* Widget() const override { return m_combo; }
            QString Text() const override { return m_combo->currentText(); }

        private:
            QComboBox* m_combo;
            TLookupComboLink* m_link;
        };
        return std::make_unique<TAuthorEditor>(dataset, parent);
    });
    card->AddRow(Row("NOTE_DATE", "Date", TCardEditorKind::Date));
    card->AddRow(Row("NOTE_TYPE", "Note Type", TCardEditorKind::Lookup, types));
    card->AddRow(Row("AUTHOR_NAME", "Author", TCardEditorKind::Lookup));
    card->AddRow(Row("CONFIDENTIAL", "Confidential", TCardEditorKind::Check));

    // The list reads a note by its date, type and author first.
    notes.SetFieldOrder({QStringLiteral("NOTE_DATE"), QStringLiteral("NOTE_TYPE"), QStringLiteral("AUTHOR_NAME"),
                         QStringLiteral("CONFIDENTIAL")});
    // The base runs after the rows and field order are set.
    TfrmData::FormCreate();

    // The note's text appears in the editor, not as a list column.
    HideListColumn(List(), Dataset(), QStringLiteral("NOTE"));
    // The editor is linked to NOTE only after the base's FormCreate.
    m_link = new TRichTextLink(m_editor, notes, QStringLiteral("NOTE"));
    ApplyDefaultFont();
    // Applies the grouping that matches the menu item's current state.
    SetShowNoteType(m_showNoteType->isChecked());
}

void TfrmNotes::FormShow()
{
    TfrmData::FormShow();
    // When the form is shown with History already selected, the history is rebuilt, because no tab
    // change will trigger it.
    if (m_tabs->currentIndex() == 1)
        ShowHistory();
    UpdatePrintCommand();
}

void TfrmNotes::FormHide()
{
    // Practitioners is the data module's shared dataset, so its active-only filter is turned off
    // before the form hides.
    FilterPractitioners(false);
    TfrmData::FormHide();
}

void TfrmNotes::InstallHandlers()
{
    TfrmData::InstallHandlers();
    TDataset& notes = Dataset();
    // A note read from a word processor may hold what the editor cannot keep: the user says whether it
    // is saved without it. The link remembers it from the start of the edit: by the time the rules before a
    // post run, the note has been written to its field and shown again from there, without it.
    Handlers().Subscribe(notes.Events().BeforePost, [this](TDataset&) {
        // Holds whatever the link recorded at the start of this edit. An empty list means nothing
        // is lost and the post goes ahead.
        const QStringList lost = m_link->LostContent();
        if (lost.isEmpty())
            return;
        // No aborts the post without a message. Yes clears the record, so a later post in this
        // edit does not ask again.
        if (!AskChoice(TRichTextFormat::LossWarning(lost), TMessageKind::Question, QStringLiteral("&Yes;&No")))
            throw ESilentAbort();
        m_link->ForgetLostContent();
    });
    // Moving to another note puts the editor's cursor at the top of its text.
    Handlers().Subscribe(notes.Events().AfterScroll, [this](TDataset&) { m_editor->moveCursor(QTextCursor::Start); });
    Handlers().Subscribe(notes.Events().AfterPost, [this](TDataset&) { UpdatePrintCommand(); });
    Handlers().Subscribe(notes.Events().AfterCancel, [this](TDataset&) { UpdatePrintCommand(); });
}

void TfrmNotes::dfAfterInsert(TDataset& dataset)
{
    TfrmData::dfAfterInsert(dataset);
    // A new note starts in the default font from settings.
    ApplyDefaultFont();
    UpdatePrintCommand();
}

void TfrmNotes::dfStateChange(TDataset& dataset)
{
    TfrmData::dfStateChange(dataset);
    // Only active practitioners write new notes; an old note still shows the one who wrote it.
    FilterPractitioners(dataset.State() == TDataset::TState::Insert);
    UpdatePrintCommand();
}

void TfrmNotes::ApplyDefaultFont()
{
    const TSettings* settings = Context().Settings;
    // Without settings, the editor keeps its current typing font.
    if (!settings)
        return;
    m_editor->SetTypingFont(settings->ReadText(Setting::DefaultRTFFont),
                            settings->ReadInteger(Setting::DefaultRTFFontSize));
}

void TfrmNotes::FilterPractitioners(bool activeOnly)
{
    TDataset& practitioners = Context().Data->Practitioners;
    if (activeOnly) {
        // The filter keeps practitioners whose IS_ACTIVE is "T". It is installed before being
        // activated below.
        practitioners.SetPickFilter([](const TDataset& list, int row) {
            return list.StoredValue(row, QStringLiteral("IS_ACTIVE")).toString() == QLatin1String("T");
        });
    }
    // The active state is only set when it differs from what is wanted.
    if (practitioners.PickFilterActive() != activeOnly)
        practitioners.SetPickFilterActive(activeOnly);
}

void TfrmNotes::SetShowNoteType(bool show)
{
    if (m_showNoteType->isChecked() != show) {
        m_showNoteType->setChecked(show); // toggled comes back here
        return;
    }
    TDataGrid* list = List();
    list->ClearGrouping();
    // type is NOTE_TYPE's position among the displayed fields. When that field is missing or not
    // displayed, the list is left ungrouped.
    const int type = int(Dataset().DisplayFields().indexOf(Dataset().FindField(QStringLiteral("NOTE_TYPE"))));
    if (show && type >= 0) {
        // Groups need every row: a group shown half would miscount.
        list->LoadAllRecords();
        list->GroupBy(type);
        list->ExpandAll();
    } else {
        // Without grouping, the list goes back to loading rows on demand.
        list->LoadOnDemand();
    }
}

void TfrmNotes::ShowHistory()
{
    TdmData& dm = *Context().Data;
    // The first call opens the notes; later calls refresh them, so notes saved since then appear.
    if (!dm.Client_Notes.IsOpen())
        dm.Client_Notes.Open();
    else
        dm.Client_Notes.Refresh();
    const auto printout =
        TNotes::Printout(dm.Client_Notes, dm.Clients.FieldValue(QStringLiteral("LIST_NAME")).toString());
    // A history shown before is ours to free; the editor's own first document it frees itself.
    QTextDocument* previous = m_history->document();
    const bool ours = previous && previous->parent() == m_history;
    // The printout lasts only until this method returns, so the view gets a clone owned by
    // m_history, which the next call deletes.
    m_history->setDocument(printout->clone(m_history));
    if (ours)
        delete previous;
}

void TfrmNotes::InsertText(const QString& text)
{
    // Inserting text starts an edit of the current note when the editor is not already editing.
    if (!m_editor->IsEditing())
        Dataset().Edit();
    m_editor->textCursor().insertText(text);
}

bool TfrmNotes::CanPerform(TOperation operation, const QString& command) const
{
    // Print Notes is enabled only when TNotes::CanPrint allows it for the notes dataset.
    if (command == QLatin1String("dxbPrintNotes"))
        return TNotes::CanPrint(Dataset());
    // Spelling and thesaurus are always offered and are handled by the editor.
    if (operation == TOperation::Spelling || operation == TOperation::Thesaurus)
        return true;
    return TfrmData::CanPerform(operation, command);
}

void TfrmNotes::Perform(TOperation operation, const QString& command)
{
    if (command == QLatin1String("dxbPrintNotes")) {
        PrintNotes();
        return;
    }
    if (operation == TOperation::Spelling) {
        m_editor->CheckSpelling();
        return;
    }
    if (operation == TOperation::Thesaurus) {
        m_editor->ShowThesaurus();
        return;
    }
    TfrmData::Perform(operation, command);
}

void TfrmNotes::PrintNotes()
{
    // Repeats the CanPerform check, so a direct call does nothing when printing is not allowed.
    if (!TNotes::CanPrint(Dataset()))
        return;
    TdmData& dm = *Context().Data;
    if (!dm.Client_Notes.IsOpen())
        dm.Client_Notes.Open();
    else
        dm.Client_Notes.Refresh();
    const auto printout =
        TNotes::Printout(dm.Client_Notes, dm.Clients.FieldValue(QStringLiteral("LIST_NAME")).toString());
    QPrinter printer(QPrinter::HighResolution);
    // The page layout comes from the stored page setup.
    printer.setPageLayout(TPageSetup().PageLayout());
    QPrintPreviewDialog preview(&printer, this);
    preview.setObjectName(QStringLiteral("dlgPrintNotes"));
    preview.setWindowTitle(QStringLiteral("Print Notes"));
    // The preview can ask for painting more than once. The printout is captured by reference and
    // lives until exec returns.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [&printout](QPrinter* target) { printout->print(target); });
    preview.exec();
}

void TfrmNotes::UpdatePrintCommand()
{
    // Without a host there is nothing to notify. With one, the navigator is told to update after
    // post, cancel, insert, state changes and showing.
    if (Host())
        Host()->NavigatorChanged();
}
