#include "forms/ExplorerForm.h"

#include "core/messages/TMessenger.h"
#include "richtext/ERtfError.h"
#include "widgets/TRichTextEdit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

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

    m_folders = new QFileSystemModel(this);
    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_tree = new QTreeView(split);
    m_tree->setObjectName(QStringLiteral("ShellTree"));
    m_tree->setModel(m_folders);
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

    m_preview = new TRichTextEdit(split);
    m_preview->setObjectName(QStringLiteral("rePreview"));
    m_preview->SetEditing(false);
    split->setSizes({220, 380, 500});

    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        const QString folder = m_folders->filePath(index);
        m_list->setRootIndex(m_files->setRootPath(folder));
        m_selected = folder;
        m_path->setText(QDir::toNativeSeparators(folder));
    });
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        m_selected = m_files->filePath(index);
        m_path->setText(QDir::toNativeSeparators(m_selected));
    });
    connect(m_list, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        m_selected = m_files->filePath(index);
        RunGuarded([this] { PreviewReport(); });
    });
}

void TfrmCustomExplorer::SetRoot(const QString& folder)
{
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
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The explorer never leaves its root, whatever path it is given.
    if (m_root.isEmpty() || (clean != m_root && !clean.startsWith(m_root + u'/')))
        return false;
    m_selected = clean;
    m_path->setText(QDir::toNativeSeparators(clean));
    const QModelIndex index = m_files->index(clean);
    if (index.isValid())
        m_list->setCurrentIndex(index);
    return true;
}

bool TfrmCustomExplorer::PreviewReport()
{
    const QFileInfo info(m_selected);
    if (!info.isFile())
        return false;
    if (info.suffix().compare(QLatin1String("rtf"), Qt::CaseInsensitive) != 0) {
        m_preview->clear();
        m_preview->setPlainText(QStringLiteral("There is no preview of ") + info.fileName() + u'.');
        return false;
    }
    QFile file(info.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly))
        StopWithError(QStringLiteral("Cannot open ") + info.fileName() + QStringLiteral("!\r\r") + file.errorString());
    try {
        m_preview->SetRtf(file.readAll());
    } catch (const ERtfError& error) {
        StopWithError(info.fileName() + QStringLiteral(" is not a template that can be shown:\r\r") +
                      QString::fromUtf8(error.what()));
    }
    return true;
}

void TfrmCustomExplorer::FormShow()
{
    TfrmCVBasicForm::FormShow();
    if (m_firstShow) {
        m_firstShow = false;
        m_tree->expand(m_tree->currentIndex());
    }
}

bool TfrmCustomExplorer::CanPerform(TOperation operation, const QString& command) const
{
    // Making and changing report layouts needs the report designer, which this program does not have yet.
    return operation == TOperation::ReportTemplate && command == QLatin1String("dxbPreviewReport") &&
           QFileInfo(m_selected).isFile();
}

void TfrmCustomExplorer::Perform(TOperation operation, const QString& command)
{
    if (CanPerform(operation, command))
        PreviewReport();
}

TfrmExplorer::TfrmExplorer(const TFormContext& context, QWidget* parent) : TfrmCustomExplorer(context, parent)
{
    setWindowTitle(QStringLiteral("Explorer"));
    QDir().mkpath(context.ReportFolder);
    SetRoot(context.ReportFolder);
}
