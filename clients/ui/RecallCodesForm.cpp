#include "clients/ui/RecallCodesForm.h"

#include "core/data/TDataset.h"
#include "core/dm/TdmData.h"
#include "core/messages/TMessenger.h"
#include "richtext/TRichTextFormat.h"
#include "widgets/TDataGrid.h"
#include "widgets/TDataLinks.h"
#include "widgets/TRichTextEdit.h"

#include <QLayout>
#include <QSplitter>

TfrmRecallCodes::TfrmRecallCodes(const TFormContext& context, QWidget* parent)
    : TfrmBrowse(context, &context.Data->Recalls_Code, parent, QStringLiteral("TfrmRecallCodes"))
{
    setObjectName(QStringLiteral("frmRecallCodes"));
    setWindowTitle(QStringLiteral("Recall Codes"));
    SetHelpKeyword(QStringLiteral("Recall Codes"));
    auto* split = new QSplitter(Qt::Vertical, Body());
    split->setObjectName(QStringLiteral("Splitter1"));
    Body()->layout()->removeWidget(Grid());
    Grid()->setParent(split);
    split->addWidget(Grid());
    m_letter = new TRichTextEdit(split);
    m_letter->setObjectName(QStringLiteral("reRecallLetter"));
    split->addWidget(m_letter);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);
    Body()->layout()->addWidget(split);
}

void TfrmRecallCodes::FormCreate()
{
    TfrmBrowse::FormCreate();
    // The link gives the letter the look of the code's state: read-only content paper without live
    // spelling while browsing, white editable paper with it while the code is edited.
    if (!m_link && GridDataset())
        m_link = new TRichTextLink(m_letter, *GridDataset(), QStringLiteral("RECALL_LETTER"));
}

void TfrmRecallCodes::InstallHandlers()
{
    TfrmBrowse::InstallHandlers();
    TDataset* codes = GridDataset();
    if (!codes)
        return;
    Handlers().Subscribe(codes->Events().BeforePost, [this](TDataset&) {
        const QStringList lost = TRichTextFormat::LostContent(*m_letter->document());
        if (lost.isEmpty())
            return;
        if (!AskChoice(TRichTextFormat::LossWarning(lost), TMessageKind::Question, QStringLiteral("&Yes;&No")))
            throw ESilentAbort();
        TRichTextFormat::SetLostContent(*m_letter->document(), {});
    });
    // A new code starts at its code, in the list.
    Handlers().Subscribe(codes->Events().AfterInsert, [this](TDataset&) { Grid()->View()->setFocus(); });
}

bool TfrmRecallCodes::CanPerform(TOperation operation, const QString& command) const
{
    if (operation == TOperation::Spelling || operation == TOperation::Thesaurus)
        return m_letter->IsEditing();
    return TfrmBrowse::CanPerform(operation, command);
}

void TfrmRecallCodes::Perform(TOperation operation, const QString& command)
{
    if (operation == TOperation::Spelling)
        m_letter->CheckSpelling();
    else if (operation == TOperation::Thesaurus)
        m_letter->ShowThesaurus();
    else
        TfrmBrowse::Perform(operation, command);
}
