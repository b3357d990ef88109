/*
 * Browses the files under one root folder through a folder tree and a file list, previews the
 * chosen file, shows the query file beside it, and lets RTF templates be edited and saved in
 * place. A choice in either view ends up in m_selected, which the preview, the template commands
 * and TargetFolder all read. Editing is a mode held in m_editing: StartEditing disables both views
 * so m_selected cannot move, and the public entry points refuse work until StopEditing clears it.
 * SetRoot must run first, because Select and NewReport refuse while the root is empty.
 */
#include "forms/ExplorerForm.h"

#include "core/dm/SupervisorCheck.h"
#include "core/messages/TMessenger.h"
#include "platform/CodePage1252.h"
#include "platform/FileLookup.h"
#include "richtext/ERtfError.h"
#include "widgets/TRichTextEdit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfDocument>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// A query file is a few lines of SQL; anything far bigger is not one and is not shown.
constexpr qint64 MaxQueryFileSize = 1024 * 1024;

} // namespace

TfrmCustomExplorer::TfrmCustomExplorer(const TFormContext& context, QWidget* parent)
    : TfrmCVBasicForm(parent), m_context(context)
{
    SetCommandGroups(MakeGroupSet({18}));
    auto* layout = new QVBoxLayout(Body());
    layout->setContentsMargins(0, 0, 0, 0);
    m_path = new QLineEdit(Body());
    m_path->setObjectName(QStringLiteral("ShellBreadcrumb"));
    m_path->setReadOnly(true);
    layout->addWidget(m_path);
    auto* split = new QSplitter(Qt::Horizontal, Body());
    split->setObjectName(QStringLiteral("Splitter1"));
    layout->addWidget(split, 1);

    // Two models over the same disk: this one lists only folders for the tree, the second lists
    // only files for the list, so choosing a folder re-roots the second model rather than the
    // tree.
    m_folders = new QFileSystemModel(this);
    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_tree = new QTreeView(split);
    m_tree->setObjectName(QStringLiteral("ShellTree"));
    m_tree->setModel(m_folders);
    // Only the name column stays; the model's other columns are hidden in the tree.
    for (int column = 1; column < m_folders->columnCount(); ++column)
        m_tree->hideColumn(column);
    m_tree->header()->hide();

    m_files = new QFileSystemModel(this);
    m_files->setFilter(QDir::Files | QDir::NoDotAndDotDot);
    m_list = new QTreeView(split);
    m_list->setObjectName(QStringLiteral("ShellList"));
    m_list->setModel(m_files);
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);

    // The template with its editing bar above and its query file below.
    auto* right = new QWidget(split);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    m_editBar = new QWidget(right);
    m_editBar->setObjectName(QStringLiteral("pnlTemplateEdit"));
    auto* barLayout = new QHBoxLayout(m_editBar);
    barLayout->setContentsMargins(6, 3, 6, 3);
    m_editCaption = new QLabel(m_editBar);
    m_editCaption->setObjectName(QStringLiteral("lblTemplate"));
    auto* save = new QPushButton(QStringLiteral("&Save Template"), m_editBar);
    save->setObjectName(QStringLiteral("btnSaveTemplate"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), m_editBar);
    cancel->setObjectName(QStringLiteral("btnCancelTemplate"));
    barLayout->addWidget(m_editCaption, 1);
    barLayout->addWidget(save);
    barLayout->addWidget(cancel);
    m_editBar->hide();
    rightLayout->addWidget(m_editBar);
    auto* stack = new QSplitter(Qt::Vertical, right);
    rightLayout->addWidget(stack, 1);
    // The stack's first page is the rich-text preview and its second the scroll area with a
    // rendered PDF page; PreviewReport and PreviewPdf switch between them.
    m_previews = new QStackedWidget(stack);
    m_preview = new TRichTextEdit(m_previews);
    m_preview->setObjectName(QStringLiteral("rePreview"));
    m_preview->SetEditing(false);
    m_previews->addWidget(m_preview);
    m_pdfArea = new QScrollArea(m_previews);
    m_pdfArea->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_pdfArea->setBackgroundRole(QPalette::Dark);
    m_pdfPage = new QLabel(m_pdfArea);
    m_pdfPage->setObjectName(QStringLiteral("imgPreview"));
    m_pdfArea->setWidget(m_pdfPage);
    m_previews->addWidget(m_pdfArea);
    m_sql = new QPlainTextEdit(stack);
    m_sql->setObjectName(QStringLiteral("memSql"));
    m_sql->setReadOnly(true);
    m_sql->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_sql->setFont(QFont(QStringLiteral("DejaVu Sans Mono")));
    // Hidden until ShowCompanion finds a query file to show.
    m_sql->hide();
    // Starting pane sizes in pixels; the splitters rescale them to the space they actually get.
    stack->setSizes({420, 160});
    split->setSizes({220, 380, 500});

    connect(save, &QPushButton::clicked, this, [this] { RunGuarded([this] { SaveTemplate(); }); });
    connect(cancel, &QPushButton::clicked, this, [this] { CancelTemplate(); });
    // Choosing a folder re-roots the file list at it and makes the folder the selection; a folder
    // has no query file, so the query pane is hidden.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) {
                const QString folder = m_folders->filePath(index);
                m_list->setRootIndex(m_files->setRootPath(folder));
                m_selected = folder;
                m_path->setText(QDir::toNativeSeparators(folder));
                ShowCompanion({});
                SelectionChanged();
            });
    // Choosing a file selects it and shows its query file, if any, but does not render it; that
    // needs a double-click or the preview command.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) {
                m_selected = m_files->filePath(index);
                m_path->setText(QDir::toNativeSeparators(m_selected));
                ShowCompanion(m_selected);
                SelectionChanged();
            });
    connect(m_list, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        m_selected = m_files->filePath(index);
        RunGuarded([this] { PreviewReport(); });
    });
}

void TfrmCustomExplorer::SetRoot(const QString& folder)
{
    // The root is kept absolute and cleaned, in the same form Select produces, so the prefix test
    // there compares like with like.
    m_root = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QModelIndex root = m_folders->setRootPath(m_root);
    // The tree starts inside the root: the folders beside it are none of the explorer's business.
    m_tree->setRootIndex(root);
    m_list->setRootIndex(m_files->setRootPath(m_root));
    m_selected = m_root;
    m_path->setText(QDir::toNativeSeparators(m_root));
}

bool TfrmCustomExplorer::Select(const QString& path)
{
    // The path is normalised the way SetRoot normalises the root before the containment test. With
    // root /data/rep, /data/rep/a/x.rtf passes the test on "/data/rep/", while /data/rep2/x.rtf
    // fails it even though it starts with "/data/rep".
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The explorer never leaves its root, whatever path it is given, nor the template being edited.
    if (m_editing || m_root.isEmpty() || (clean != m_root && !clean.startsWith(m_root + u'/')))
        return false;
    m_selected = clean;
    m_path->setText(QDir::toNativeSeparators(clean));
    // When the files model has no valid index for the path, the selection still changes but no row
    // in the list becomes current.
    const QModelIndex index = m_files->index(clean);
    if (index.isValid())
        m_list->setCurrentIndex(index);
    // A folder has no query file, so the query pane is hidden for it.
    ShowCompanion(QFileInfo(clean).isFile() ? clean : QString());
    SelectionChanged();
    return true;
}

void TfrmCustomExplorer::SelectionChanged()
{
    // What the template commands can do depends on the file chosen.
    if (Host())
        Host()->NavigatorChanged();
}

// True only for an existing file whose last suffix is rtf in any case; a folder named x.rtf or a
// missing file gives false.
bool TfrmCustomExplorer::IsRtf(const QString& path) const
{
    const QFileInfo info(path);
    return info.isFile() && info.suffix().compare(QLatin1String("rtf"), Qt::CaseInsensitive) == 0;
}

// Empty for an empty path, for anything that is not an existing file, and for a .sql file itself,
// so a query file never looks for a companion of its own. completeBaseName keeps inner dots, so
// Letter.v2.rtf looks for Letter.v2.sql.
QString TfrmCustomExplorer::CompanionSql(const QString& templatePath) const
{
    const QFileInfo info(templatePath);
    if (templatePath.isEmpty() || !info.isFile() ||
        info.suffix().compare(QLatin1String("sql"), Qt::CaseInsensitive) == 0)
        return {};
    return TFileLookup::FindFile(info.absolutePath(), info.completeBaseName() + QStringLiteral(".sql"));
}

void TfrmCustomExplorer::ShowCompanion(const QString& templatePath)
{
    // An empty name short-circuits before the size test and the open, so no file is touched; an
    // oversized or unreadable file hides the pane just as a missing one does.
    const QString sql = CompanionSql(templatePath);
    QFile file(sql);
    if (sql.isEmpty() || file.size() > MaxQueryFileSize || !file.open(QIODevice::ReadOnly)) {
        m_sql->clear();
        m_sql->hide();
        return;
    }
    // Query files were written on Windows, in its code page.
    m_sql->setPlainText(TCodePage1252::Decode(file.readAll()));
    m_sql->show();
}

bool TfrmCustomExplorer::PreviewReport()
{
    const QFileInfo info(m_selected);
    // While a template is edited, the editor content must not be replaced, so the preview is
    // refused; folders and missing paths are refused too.
    if (m_editing || !info.isFile())
        return false;
    // The query pane is refreshed for the file being previewed, because PreviewReport is also
    // reached from commands and after saving, without a selection change.
    ShowCompanion(m_selected);
    // The rich-text page comes forward first; only a successful PDF render switches to the PDF
    // page.
    m_previews->setCurrentWidget(m_preview);
    if (info.suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0)
        return PreviewPdf(info.absoluteFilePath());
    // A file that is neither PDF nor RTF gets a one-line notice in the rich-text pane and a false
    // result.
    if (!IsRtf(m_selected)) {
        m_preview->clear();
        m_preview->setPlainText(QStringLiteral("There is no preview of ") + info.fileName() + u'.');
        return false;
    }
    QFile file(info.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly))
        StopWithError(QStringLiteral("Cannot open ") + info.fileName() + QStringLiteral("!\r\r") +
                      file.errorString());
    try {
        // An RTF parse failure arrives as ERtfError and becomes a message naming the file.
        m_preview->SetRtf(file.readAll());
    } catch (const ERtfError& error) {
        StopWithError(info.fileName() + QStringLiteral(" is not a template that can be shown:\r\r") +
                      QString::fromUtf8(error.what()));
    }
    return true;
}

bool TfrmCustomExplorer::PreviewPdf(const QString& path)
{
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None || document.pageCount() < 1)
        StopWithError(QFileInfo(path).fileName() +
                      QStringLiteral(" is not a PDF document that can be shown!"));
    // The first page at the width of the pane, as a printed form would look.
    const QSizeF points = document.pagePointSize(0);
    // The page is drawn 30 pixels narrower than the stack, never narrower than 200, and keeps its
    // aspect ratio: with the stack 630 wide and an A4 page of 595 by 842 points, the width is 600
    // and the height int(600 * 842 / 595) = 849.
    const int width = qMax(200, m_previews->width() - 30);
    // qMax keeps the divisor at least 1, so a zero page width cannot divide by zero.
    const QSize size(width, int(width * points.height() / qMax(1.0, points.width())));
    // The page is rendered without its paper: it goes on white, as printed.
    QImage paper(size, QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.drawImage(0, 0, document.render(0, size));
    painter.end();
    document.close();
    m_pdfPage->setPixmap(QPixmap::fromImage(paper));
    // The label is resized to the pixmap, so the scroll area can scroll over a page taller than
    // the pane.
    m_pdfPage->adjustSize();
    m_previews->setCurrentWidget(m_pdfArea);
    return true;
}

bool TfrmCustomExplorer::MayChangeTemplates() const
{
    // Without settings, the administrator flag alone decides; with them, CheckSupervisorPassword
    // decides, given that flag.
    if (!m_context.Settings)
        return m_context.Administrator;
    return CheckSupervisorPassword(m_context.Administrator, *m_context.Settings);
}

QString TfrmCustomExplorer::TargetFolder() const
{
    const QFileInfo info(m_selected);
    return info.isDir() ? info.absoluteFilePath() : info.absolutePath();
}

bool TfrmCustomExplorer::ModifyReport()
{
    // Only an RTF file, and only when MayChangeTemplates agrees; the password check comes after
    // the cheap tests, so it is never asked for a file that could not be edited.
    if (m_editing || !IsRtf(m_selected) || !MayChangeTemplates())
        return false;
    // The preview loads the file into the editor, so editing starts from the file's content on
    // disk; if it cannot be shown, editing does not start.
    if (!PreviewReport())
        return false;
    StartEditing(m_selected, QFileInfo(m_selected).fileName());
    return true;
}

bool TfrmCustomExplorer::NewReport()
{
    if (m_editing || m_root.isEmpty() || !MayChangeTemplates())
        return false;
    // The target folder is captured now, because SaveTemplate writes the new file there later,
    // once the user has named it.
    m_newFolder = TargetFolder();
    // The editor is emptied so the new template starts blank; the empty path passed on marks it as
    // new for SaveTemplate.
    m_preview->clear();
    StartEditing({}, QString::fromLatin1(NewReportCaption));
    return true;
}

void TfrmCustomExplorer::StartEditing(const QString& path, const QString& caption)
{
    m_editing = true;
    m_editPath = path;
    m_editCaption->setText(caption);
    m_editBar->show();
    // The editor page comes forward even if a PDF was on show.
    m_previews->setCurrentWidget(m_preview);
    // The file being edited stays the chosen one until it is saved or left.
    m_tree->setEnabled(false);
    m_list->setEnabled(false);
    m_preview->SetEditing(true);
    // Clearing the modified flag makes CloseQuery ask only about changes made from here on.
    m_preview->document()->setModified(false);
    m_preview->setFocus();
    // The host rereads CanPerform, which refuses every command while editing.
    if (Host())
        Host()->NavigatorChanged();
}

void TfrmCustomExplorer::StopEditing()
{
    m_editing = false;
    m_editPath.clear();
    // m_newFolder is cleared with the path, so a later save cannot reuse an old folder.
    m_newFolder.clear();
    m_editBar->hide();
    m_tree->setEnabled(true);
    m_list->setEnabled(true);
    m_preview->SetEditing(false);
    if (Host())
        Host()->NavigatorChanged();
}

bool TfrmCustomExplorer::WriteTemplate(const QString& path)
{
    QSaveFile file(path);
    // Written whole or not at all: a template cut short by a full disk would be worse than the old one.
    if (!file.open(QIODevice::WriteOnly) || file.write(m_preview->Rtf()) < 0 || !file.commit())
        StopWithError(QStringLiteral("Cannot write to ") + QDir::toNativeSeparators(path));
    return true;
}

bool TfrmCustomExplorer::SaveTemplate()
{
    if (!m_editing)
        return false;
    // An empty m_editPath marks a new template, which needs a name before there is a path to
    // write.
    QString path = m_editPath;
    if (path.isEmpty()) {
        QString name;
        // Cancelling the name prompt returns false with nothing written and the editor still open.
        if (!AskText(QString::fromLatin1(NewReportCaption), QStringLiteral("Template Name:"), name))
            return false;
        name = name.trimmed();
        // The name becomes a file in the chosen folder and nowhere else.
        const QString bare = TFileLookup::BareFileName(name);
        // The trimmed name must come through BareFileName unchanged and not empty; any name that
        // BareFileName alters is refused.
        if (bare.isEmpty() || bare != name)
            StopWithError(QStringLiteral("\"") + name + QStringLiteral("\" is not a valid template name!"));
        // The rtf suffix is added only when missing, in any case: Letter becomes Letter.rtf, while
        // Letter.RTF stays as typed.
        const QString fileName =
            QFileInfo(bare).suffix().compare(QLatin1String("rtf"), Qt::CaseInsensitive) == 0
                ? bare
                : bare + QStringLiteral(".rtf");
        // An existing file of that name in the target folder is replaced only on Yes, and is then
        // written under the name FindFile returned.
        const QString existing = TFileLookup::FindFile(m_newFolder, fileName);
        if (!existing.isEmpty() &&
            !AskChoice(QFileInfo(existing).fileName() +
                           QStringLiteral(" already exists!\r\rDo you want to replace it?"),
                       TMessageKind::Warning, QStringLiteral("&Yes;&No")))
            return false;
        path = existing.isEmpty() ? TFileLookup::InFolder(m_newFolder, fileName) : existing;
    }
    WriteTemplate(path);
    // Editing must stop before Select, which refuses any path while m_editing is set; the saved
    // file is then chosen and previewed as written.
    StopEditing();
    Select(path);
    PreviewReport();
    return true;
}

void TfrmCustomExplorer::CancelTemplate()
{
    if (!m_editing)
        return;
    StopEditing();
    // Clearing first drops the edited text, and PreviewReport then reloads the file from disk; for
    // a new template with a folder chosen, it refuses and the pane stays empty.
    m_preview->clear();
    RunGuarded([this] { PreviewReport(); });
}

bool TfrmCustomExplorer::CloseQuery()
{
    if (!m_editing)
        return true;
    // An edit with no changes since StartEditing ends without asking.
    if (m_preview->document()->isModified() &&
        !AskChoice(QStringLiteral("Discard changes?"), TMessageKind::Question, QStringLiteral("&OK;&Cancel"),
                   TAlignment::Centre))
        return false;
    CancelTemplate();
    return true;
}

void TfrmCustomExplorer::FormShow()
{
    TfrmCVBasicForm::FormShow();
    // The tree's current item is expanded on the first show only; later shows keep whatever the
    // user expanded or collapsed.
    if (m_firstShow) {
        m_firstShow = false;
        m_tree->expand(m_tree->currentIndex());
    }
}

bool TfrmCustomExplorer::CanPerform(TOperation operation, const QString& command) const
{
    // Only ReportTemplate commands are answered, and none while a template is edited; any other
    // command name is refused.
    if (operation != TOperation::ReportTemplate || m_editing)
        return false;
    if (command == QLatin1String("dxbPreviewReport"))
        return QFileInfo(m_selected).isFile();
    // Templates are RTF letters here; report layouts need the report designer, which is not there yet.
    if (command == QLatin1String("dxbModifyReport"))
        return IsRtf(m_selected);
    if (command == QLatin1String("dxbNewReport"))
        return !m_root.isEmpty();
    return false;
}

void TfrmCustomExplorer::Perform(TOperation operation, const QString& command)
{
    // Perform repeats the CanPerform test, so a command that arrives in the wrong state does
    // nothing.
    if (!CanPerform(operation, command))
        return;
    if (command == QLatin1String("dxbPreviewReport"))
        PreviewReport();
    else if (command == QLatin1String("dxbModifyReport"))
        ModifyReport();
    else if (command == QLatin1String("dxbNewReport"))
        NewReport();
}

TfrmExplorer::TfrmExplorer(const TFormContext& context, QWidget* parent) : TfrmCustomExplorer(context, parent)
{
    setWindowTitle(QStringLiteral("Explorer"));
    // The report folder is created first when it is missing, so the views can be rooted at it.
    QDir().mkpath(context.ReportFolder);
    SetRoot(context.ReportFolder);
}
