#pragma once

#include "core/ui/CVBasicForm.h"
#include "forms/FormContext.h"

class QFileSystemModel;
class QLineEdit;
class QTreeView;
class TRichTextEdit;

// A folder tree ("ShellTree"), the files of the chosen folder ("ShellList") and the path of the chosen
// file ("ShellBreadcrumb"), rooted at one folder, with a preview of the chosen template ("rePreview"):
// RTF templates are shown as they print; other kinds have no preview here.
class TfrmCustomExplorer : public TfrmCVBasicForm
{
    Q_OBJECT
public:
    explicit TfrmCustomExplorer(const TFormContext& context, QWidget* parent = nullptr);

    void SetRoot(const QString& folder);
    QString Root() const { return m_root; }
    QString SelectedPath() const { return m_selected; }
    // Chooses a file (or folder) under the root; false for anything outside it.
    bool Select(const QString& path);
    // Shows the chosen template in the preview pane; false (said why) when it cannot be shown.
    bool PreviewReport();

    void FormShow() override;
    bool CanPerform(TOperation operation, const QString& command) const override;
    void Perform(TOperation operation, const QString& command) override;

protected:
    const TFormContext& Context() const { return m_context; }

private:
    TFormContext m_context;
    QFileSystemModel* m_folders = nullptr;
    QFileSystemModel* m_files = nullptr;
    QTreeView* m_tree = nullptr;
    QTreeView* m_list = nullptr;
    QLineEdit* m_path = nullptr;
    TRichTextEdit* m_preview = nullptr;
    QString m_root;
    QString m_selected;
    bool m_firstShow = true;
};

// The template explorer ("Explorer" in the Database group), rooted at the report folder.
class TfrmExplorer : public TfrmCustomExplorer
{
    Q_OBJECT
public:
    explicit TfrmExplorer(const TFormContext& context, QWidget* parent = nullptr);
};
