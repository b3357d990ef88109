#include "forms/LetterListForm.h"

#include "core/data/TDataset.h"
#include "core/data/TField.h"
#include "core/messages/TMessenger.h"
#include "core/ui/TLayoutStore.h"
#include "richtext/TRichTextFormat.h"
#include "widgets/TDataGrid.h"
#include "widgets/TDataLinks.h"
#include "widgets/TRecordCard.h"
#include "widgets/TRichTextEdit.h"

#include <QAction>
#include <QLayout>
#include <QLineEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeWidget>

namespace {

// The main window's word-processor commands and the letter editor's own actions they stand for.
const char* const WordActions[][2] = {
    {"dxbCut", "actCut"},
    {"dxbCopy", "actCopy"},
    {"dxbPaste", "actPaste"},
    {"dxbAlignLeft", "actAlignLeft"},
    {"dxbAlignCenter", "actAlignCentre"},
    {"dxbAlignRight", "actAlignRight"},
    {"dxbAlignJustify", "actJustify"},
    {"dxbBold", "actBold"},
    {"dxbItalic", "actItalic"},
    {"dxbUnderline", "actUnderline"},
    {"dxbSuperscript", "actSuperscript"},
    {"dxbBullets", "actBullets"},
    {"dxbNumbering", "actNumbering"},
    {"dxbIndent", "actIndent"},
    {"dxbOutdent", "actOutdent"},
    {"dxbSelectAll", "actSelectAll"},
    {"dxbUndo", "actUndo"},
    {"dxbRedo", "actRedo"},
    {"dxbFontName", "actFont"},
    {"dxbFontSize", "actFont"},
    {"dxbFontColour", "actFontColour"},
    {"dxbHighlightColour", "actHighlightColour"},
    {"dxbPageMenu", "actPageSetup"},
};

} // namespace

TfrmLetterList::TfrmLetterList(const TFormContext& context, TDataset* dataset, const QString& formClass,
                               const QString& letterField, const QString& letterName, bool withCard,
                               const TColumns& columns, QWidget* parent)
    : TfrmBrowse(context, nullptr, parent, formClass), m_letterField(letterField)
{
    auto* split = new QSplitter(withCard ? Qt::Horizontal : Qt::Vertical, Body());
    split->setObjectName(QStringLiteral("Splitter1"));
    Body()->layout()->removeWidget(Grid());
    Grid()->setParent(split);
    split->addWidget(Grid());
    QSplitter* letterSide = split;
    if (withCard) {
        letterSide = new QSplitter(Qt::Vertical, split);
        letterSide->setObjectName(QStringLiteral("Splitter2"));
        split->addWidget(letterSide);
        m_card = new TRecordCard(letterSide);
        m_card->setObjectName(QStringLiteral("cxCard"));
        letterSide->addWidget(m_card);
    }
    m_letter = new TRichTextEdit(letterSide);
    m_letter->setObjectName(letterName);
    letterSide->addWidget(m_letter);
    if (withCard) {
        split->setStretchFactor(0, 1);
        split->setStretchFactor(1, 3);
        letterSide->setStretchFactor(0, 1);
        letterSide->setStretchFactor(1, 4);
        // The letter's paper takes the card's shade while the row is not edited.
        m_letter->SetContentColour(ReadOnlyColour);
        LayoutStore().AddSplitter(split);
        LayoutStore().AddSplitter(letterSide);
    } else {
        split->setStretchFactor(0, 1);
        split->setStretchFactor(1, 2);
    }
    Body()->layout()->addWidget(split);
    // The list's columns are settled before the grid first reads them.
    if (dataset && !columns.isEmpty())
        ShowColumns(*dataset, columns);
    SetGridDataset(dataset);
}

void TfrmLetterList::FormCreate()
{
    TfrmBrowse::FormCreate();
    // The list's own commands come with the letter's: the navigator, and its editing buttons when the
    // screen may change data.
    TCommandGroups::TWorkAreaTraits traits;
    traits.ReadOnly = !Editing();
    AddCommandGroups(TCommandGroups::SetFor(QStringLiteral("TfrmBrowse"), traits));
    TDataset* dataset = GridDataset();
    if (!dataset || m_link)
        return;
    if (m_card) {
        RunGuarded([dataset] {
            if (!dataset->IsOpen())
                dataset->Open();
        });
        AddCardRows(*m_card);
        m_card->SetDataset(dataset);
        // After the card's own look: its shade while browsing (the edit colour while editing is its own).
        const auto shade = [this] {
            if (m_card->Dataset() && !m_card->Dataset()->IsEditing())
                m_card->Tree()->setStyleSheet(QStringLiteral("QTreeWidget#cxRecordCard { background: %1; }")
                                                  .arg(ReadOnlyColour.name()));
        };
        connect(dataset, &TDataset::StateChanged, m_card, shade);
        shade();
    }
    // The link remembers what the letter lost since its edit began.
    m_link = new TRichTextLink(m_letter, *dataset, m_letterField);
    // Another row's letter is read from its top, wherever the last one was scrolled to.
    connect(dataset, &TDataset::CurrentChanged, m_letter, [this] { ShowLetterTop(); });
    connect(dataset, &TDataset::Opened, m_letter, [this] { ShowLetterTop(); });
}

void TfrmLetterList::ShowColumns(TDataset& dataset, const TColumns& columns)
{
    // The fields exist once the dataset is open, and what is set on them stays with them.
    RunGuarded([&] {
        if (!dataset.IsOpen())
            dataset.Open();
        QStringList order;
        for (const auto& [name, caption] : columns) {
            order << name;
            if (TField* field = dataset.FindField(name); field && field->DisplayLabel() == field->FieldName())
                field->SetDisplayLabel(caption);
        }
        for (int i = 0; i < dataset.FieldCount(); ++i)
            dataset.Field(i).SetVisible(order.contains(dataset.Field(i).FieldName(), Qt::CaseInsensitive));
        dataset.SetFieldOrder(order);
    });
}

void TfrmLetterList::TypeInCapitals(const QStringList& fields)
{
    if (!m_card)
        return;
    m_card->SetEditorFactory(
        [fields](const TCardRow& row, TDataset& dataset, QWidget* parent) -> std::unique_ptr<TCardEditor> {
            std::unique_ptr<TCardEditor> editor = DefaultCardEditorFactory()(row, dataset, parent);
            auto* edit = qobject_cast<QLineEdit*>(editor->Widget());
            if (!edit || !fields.contains(row.FieldName))
                return editor;
            KeepUpperCase(edit);
            return editor;
        });
}

TCardRow TfrmLetterList::CardRow(const QString& field, const QString& caption)
{
    TCardRow row;
    row.FieldName = field;
    row.Caption = caption;
    return row;
}

void TfrmLetterList::ShowLetterTop()
{
    if (m_letter->IsEditing())
        return;
    m_letter->moveCursor(QTextCursor::Start);
    m_letter->verticalScrollBar()->setValue(0);
    m_letter->horizontalScrollBar()->setValue(0);
}

void TfrmLetterList::InstallHandlers()
{
    TfrmBrowse::InstallHandlers();
    TDataset* dataset = GridDataset();
    if (!dataset)
        return;
    // What the letter held that RTF cannot keep (a comment, an embedded object) is lost only when the user
    // agrees. It is asked from what the letter lost since the edit began: by the time the rules before a post
    // run, the letter has been written to its field and shown again from there, without it.
    Handlers().Subscribe(dataset->Events().BeforePost, [this](TDataset&) {
        const QStringList lost = m_link ? m_link->LostContent() : QStringList();
        if (lost.isEmpty())
            return;
        if (!AskChoice(TRichTextFormat::LossWarning(lost), TMessageKind::Question, QStringLiteral("&Yes;&No")))
            throw ESilentAbort();
        m_link->ForgetLostContent();
    });
    Handlers().Subscribe(dataset->Events().AfterInsert, [this](TDataset&) { FocusNewRow(); });
}

void TfrmLetterList::FocusNewRow()
{
    if (m_card)
        m_card->FocusFirstRow();
    else
        Grid()->View()->setFocus();
}

QAction* TfrmLetterList::WordAction(const QString& command) const
{
    for (const auto& [name, action] : WordActions)
        if (command == QLatin1String(name))
            return m_letter->Action(QString::fromLatin1(action));
    return nullptr;
}

bool TfrmLetterList::CanPerform(TOperation operation, const QString& command) const
{
    // The letter's own actions know when they apply: editing ones only while its row is edited.
    if (operation == TOperation::WordProcessor) {
        const QAction* action = WordAction(command);
        return action && action->isEnabled();
    }
    if (operation == TOperation::Spelling || operation == TOperation::Thesaurus) {
        // A letter being edited, or one that may be: the check puts its row into edit first.
        if (m_letter->IsEditing())
            return true;
        const TDataset* dataset = GridDataset();
        return dataset && dataset->IsOpen() && dataset->CurrentRow() >= 0 && !dataset->IsReadOnly();
    }
    return TfrmBrowse::CanPerform(operation, command);
}

void TfrmLetterList::Perform(TOperation operation, const QString& command)
{
    if (operation == TOperation::WordProcessor) {
        if (QAction* action = WordAction(command); action && action->isEnabled())
            action->trigger();
    } else if (operation == TOperation::Spelling)
        m_letter->CheckSpelling();
    else if (operation == TOperation::Thesaurus)
        m_letter->ShowThesaurus();
    else
        TfrmBrowse::Perform(operation, command);
}
