/*
 * Shows the e-claim folder's batch files in a list beside the chosen file's text, with a find
 * dialog and a print preview of that text. Choosing a list item writes its full path into the
 * shared screen state and loads it through ShowFile. Double-clicking an item also asks the host to
 * open the parse screen. FormShow refills the list on every show: on the first show it picks a
 * batch file by lookup, and on later shows it reselects the file the state holds. ShowFile tells
 * the host the navigator changed, so CanPerform is asked again.
 */
#include "claims/ui/ViewBatchForm.h"

#include "claims/BatchFile.h"
#include "claims/ui/TextPrint.h"
#include "core/messages/TMessenger.h"
#include "platform/CodePage1252.h"
#include "platform/FileLookup.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTextDocument>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

TfrmViewBatch::TfrmViewBatch(const TBatchScreenContext& context, QWidget* parent)
    : TfrmCVBasicForm(parent), m_context(context)
{
    setWindowTitle(QStringLiteral("View Batch File"));
    SetCommandGroups(TCommandGroups::SetFor(QStringLiteral("TfrmViewBatch")));
    auto* layout = new QVBoxLayout(Body());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal, Body());
    split->setObjectName(QStringLiteral("Splitter"));
    m_files = new QTreeWidget(split);
    m_files->setObjectName(QStringLiteral("lvBatchFiles"));
    m_files->setHeaderLabels({QStringLiteral("Batch Files")});
    m_files->setRootIsDecorated(false);
    // FillList orders the names with BatchFileListBefore, and the tree's own sorting would reorder
    // them.
    m_files->setSortingEnabled(false);
    auto* right = new QWidget(split);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(4, 2, 0, 0);
    m_header = new QLabel(right);
    m_header->setObjectName(QStringLiteral("lblBatch"));
    QFont bold = m_header->font();
    bold.setBold(true);
    m_header->setFont(bold);
    rightLayout->addWidget(m_header);
    m_text = new QPlainTextEdit(right);
    m_text->setObjectName(QStringLiteral("memBatch"));
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont fixed(QStringLiteral("Courier New"));
    fixed.setStyleHint(QFont::TypeWriter);
    m_text->setFont(fixed);
    // The right-click menu shows only the actions added to the text box, here Find Text, instead
    // of the standard edit menu.
    m_text->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* find = new QAction(QStringLiteral("Find Text"), m_text);
    find->setObjectName(QStringLiteral("actFindText"));
    find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    // Ctrl+F fires only while the focus is inside the text box.
    find->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QAction::triggered, this, [this] { OpenFind(); });
    m_text->addAction(find);
    rightLayout->addWidget(m_text, 1);
    split->addWidget(m_files);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    // These are starting widths in pixels; the stretch factor set above gives any extra width to
    // the text side.
    split->setSizes({220, 800});
    layout->addWidget(split);

    // The null check covers a list left with no current item. The state keeps the full path
    // (folder plus item name), not just the name.
    connect(m_files, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (!item)
            return;
        m_context.State->CurrentBatchFile = QDir(m_context.EClaimFolder).filePath(item->text(0));
        ShowFile(m_context.State->CurrentBatchFile);
    });
    // The state is set before the host is asked, so the parse screen finds this file; with no
    // OpenWorkArea set, only the state changes.
    connect(m_files, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        m_context.State->CurrentBatchFile = QDir(m_context.EClaimFolder).filePath(item->text(0));
        if (m_context.OpenWorkArea)
            m_context.OpenWorkArea(QStringLiteral("frmParseBatch"));
    });
}

void TfrmViewBatch::FormShow()
{
    TfrmCVBasicForm::FormShow();
    // FillList blocks signals, so restoring the previous item neither rewrites the state nor
    // reloads the text; the SelectFile calls below do that.
    const QString current = m_context.State->CurrentBatchFile;
    FillList();
    if (!m_shown) {
        m_shown = true;
        // The current file of a single Minor CSID set-up, or else that of the main window's Minor CSID.
        QString found = TFileLookup::FindFile(m_context.EClaimFolder, QStringLiteral("eclaims.txt"));
        // The per-CSID name is tried only when eclaims.txt is not found and the callback exists
        // and gives a non-empty value, e.g. CSID "12" gives ECLAIMS12.TXT. With neither file, the
        // state gets the folder's ECLAIMS.TXT path but nothing is selected, so the text stays
        // empty.
        if (found.isEmpty() && m_context.CurrentMinorCsid && !m_context.CurrentMinorCsid().isEmpty())
            found = TFileLookup::FindFile(m_context.EClaimFolder, QStringLiteral("ECLAIMS") +
                                                                      m_context.CurrentMinorCsid() +
                                                                      QStringLiteral(".TXT"));
        m_context.State->CurrentBatchFile =
            found.isEmpty() ? QDir(m_context.EClaimFolder).filePath(QStringLiteral("ECLAIMS.TXT")) : found;
        if (!found.isEmpty())
            SelectFile(QFileInfo(found).fileName());
    } else if (!current.isEmpty()) {
        SelectFile(QFileInfo(current).fileName());
    }
}

void TfrmViewBatch::FillList()
{
    // Without the blocker, clear and setCurrentItem would emit currentItemChanged, writing the
    // state and reloading the text in the middle of the refill.
    const QSignalBlocker block(m_files);
    const QString selected = m_files->currentItem() ? m_files->currentItem()->text(0) : QString();
    m_files->clear();
    QStringList names;
    const QDir folder(m_context.EClaimFolder);
    for (const QString& name : folder.entryList(QDir::Files))
        if (TFileLookup::MatchesWildcard(name, QStringLiteral("eclaims*.*")))
            names << name;
    // The previously current name is reselected if it is still in the folder; if it is gone, no
    // item is current.
    std::sort(names.begin(), names.end(), BatchFileListBefore);
    for (const QString& name : names) {
        auto* item = new QTreeWidgetItem(m_files, {name});
        if (name == selected)
            m_files->setCurrentItem(item);
    }
}

QStringList TfrmViewBatch::FileNames() const
{
    QStringList names;
    for (int i = 0; i < m_files->topLevelItemCount(); ++i)
        names << m_files->topLevelItem(i)->text(0);
    return names;
}

void TfrmViewBatch::SelectFile(const QString& fileName)
{
    for (int i = 0; i < m_files->topLevelItemCount(); ++i)
        if (m_files->topLevelItem(i)->text(0).compare(fileName, Qt::CaseInsensitive) == 0) {
            // Setting an item that is already current emits no change signal, so the file is
            // reloaded directly to pick up what is on disk now.
            if (m_files->currentItem() == m_files->topLevelItem(i))
                ShowFile(QDir(m_context.EClaimFolder).filePath(m_files->currentItem()->text(0)));
            else
                m_files->setCurrentItem(m_files->topLevelItem(i));
            return;
        }
}

void TfrmViewBatch::ShowFile(const QString& path)
{
    QFile file(path);
    // An unreadable file leaves the old text and header in place, and the host is not told.
    if (!file.open(QIODevice::ReadOnly))
        return;
    // The bytes are decoded as code page 1252, not as UTF-8.
    m_text->setPlainText(TCodePage1252::Decode(file.readAll()));
    m_header->setText(QStringLiteral("Batch ") + BatchNumberOfFile(path));
    // Host may be null while the form is not yet hosted.
    if (Host())
        Host()->NavigatorChanged(); // "Print Batch File" now has something to print
}

QString TfrmViewBatch::Header() const
{
    return m_header->text();
}

QString TfrmViewBatch::PrintTitle() const
{
    // Upper-cases the header and strips only leading spaces, e.g. "Batch 42" becomes "BATCH 42".
    QString title = m_header->text().toUpper();
    while (title.startsWith(u' '))
        title.remove(0, 1);
    return title;
}

bool TfrmViewBatch::FindText(const QString& text, bool wholeWord)
{
    if (text.isEmpty())
        return false;
    // Without FindCaseSensitively the search ignores case, and it runs forward.
    QTextDocument::FindFlags flags;
    if (wholeWord)
        flags |= QTextDocument::FindWholeWords;
    const QTextCursor from = m_text->textCursor();
    // Starting at the end of the selection lets repeated Find Next skip the match just selected.
    // The search does not wrap, so after the last match each search beeps.
    const QTextCursor found = m_text->document()->find(text, from.selectionEnd(), flags);
    if (found.isNull()) {
        QApplication::beep();
        return false;
    }
    // The focus moves to the text box so the found selection shows as highlighted.
    m_text->setFocus();
    m_text->setTextCursor(found);
    return true;
}

void TfrmViewBatch::OpenFind()
{
    // The dialog lives on the stack and owns its widgets. Find Next leaves it open for further
    // searches, and only Cancel closes it.
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("dlgFind"));
    dialog.setWindowTitle(QStringLiteral("Find"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* what = new QLineEdit(&dialog);
    what->setObjectName(QStringLiteral("edtFind"));
    layout->addWidget(new QLabel(QStringLiteral("Fi&nd what:"), &dialog));
    layout->addWidget(what);
    auto* whole = new QCheckBox(QStringLiteral("Match &whole word only"), &dialog);
    whole->setObjectName(QStringLiteral("cbWholeWord"));
    layout->addWidget(whole);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* next = buttons->addButton(QStringLiteral("&Find Next"), QDialogButtonBox::ActionRole);
    // As the default button, Enter runs another search.
    next->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(next, &QPushButton::clicked, &dialog,
            [this, what, whole] { FindText(what->text(), whole->isChecked()); });
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.exec();
}

bool TfrmViewBatch::CanPerform(TOperation operation, const QString& command) const
{
    // Only printing the batch is offered, and only while text is shown; the command string is
    // ignored.
    return operation == TOperation::PrintBatch && !m_text->toPlainText().isEmpty();
}

void TfrmViewBatch::Perform(TOperation operation, const QString& command)
{
    // Opens a preview rather than printing straight away, titled with PrintTitle.
    if (operation == TOperation::PrintBatch)
        PreviewPlainText(PrintTitle(), m_text->toPlainText(), this);
}
