#pragma once

#include "core/ui/CVBasicForm.h"
#include "forms/FormContext.h"

class QFileSystemModel;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QStackedWidget;
class QTreeView;
class TRichTextEdit;

// A folder tree ("ShellTree"), the files of the chosen folder ("ShellList") and the path of the chosen
// file ("ShellBreadcrumb"), rooted at one folder, with a preview of the chosen template ("rePreview") and,
// below it, the query file of the same name that gives the template its data ("memSql").
// RTF templates are shown as they print and are made and changed in the same editor; a PDF form shows its
// first page ("imgPreview"); report layouts
// need the report designer, which this program does not have yet, so they have no preview here and
// "New/Modify Template" leaves them alone.
class TfrmCustomExplorer : public TfrmCVBasicForm
{
    Q_OBJECT
public:
    inline static constexpr const char* NewReportCaption = "Quenvar 5.0 Explorer: New Report";

    explicit TfrmCustomExplorer(const TFormContext& context, QWidget* parent = nullptr);

    void SetRoot(const QString& folder);
    QString Root() const { return m_root; }
    QString SelectedPath() const { return m_selected; }
    // Chooses a file (or folder) under the root; false for anything outside it, and while a template is
    // being edited.
    bool Select(const QString& path);
    // Shows the chosen template in the preview pane; false (said why) when it cannot be shown.
    bool PreviewReport();
    // The companion query file of a template ("Letter.rtf" → "Letter.sql", any case); empty when none.
    QString CompanionSql(const QString& templatePath) const;

    // Opens the chosen RTF template in the editor (after the supervisor password); false when it did not.
    bool ModifyReport();
    // Starts a new, empty RTF template for the chosen folder (after the supervisor password).
    bool NewReport();
    // Writes the template being edited back to its file; a new one asks for its name first. False when
    // nothing was written (said why, or the user cancelled).
    bool SaveTemplate();
    // Leaves the editor without writing anything.
    void CancelTemplate();
    bool IsEditingTemplate() const { return m_editing; }
    QString EditedPath() const { return m_editPath; }

    // Closing while a template is edited: changes are discarded only when the user agrees ("Discard
    // changes?"); false (Cancel) keeps the explorer open with the template still in the editor. The main
    // window asks any work area that has this before it closes it or ends the program.
    Q_INVOKABLE bool CloseQuery();
    void FormShow() override;
    bool CanPerform(TOperation operation, const QString& command) const override;
    void Perform(TOperation operation, const QString& command) override;

protected:
    const TFormContext& Context() const { return m_context; }

private:
    bool IsRtf(const QString& path) const;
    bool PreviewPdf(const QString& path);
    bool MayChangeTemplates() const;
    // The folder a new template goes to: the chosen folder, or the folder of the chosen file.
    QString TargetFolder() const;
    void ShowCompanion(const QString& templatePath);
    void SelectionChanged();
    void StartEditing(const QString& path, const QString& caption);
    void StopEditing();
    bool WriteTemplate(const QString& path);

    TFormContext m_context;
    QFileSystemModel* m_folders = nullptr;
    QFileSystemModel* m_files = nullptr;
    QTreeView* m_tree = nullptr;
    QTreeView* m_list = nullptr;
    QLineEdit* m_path = nullptr;
    TRichTextEdit* m_preview = nullptr;
    QStackedWidget* m_previews = nullptr;
    QScrollArea* m_pdfArea = nullptr;
    QLabel* m_pdfPage = nullptr;
    QPlainTextEdit* m_sql = nullptr;
    QWidget* m_editBar = nullptr;
    QLabel* m_editCaption = nullptr;
    QString m_root;
    QString m_selected;
    QString m_editPath; // empty for a new template not yet saved
    QString m_newFolder;
    bool m_editing = false;
    bool m_firstShow = true;
};

// The template explorer ("Explorer" in the Database group), rooted at the report folder.
class TfrmExplorer : public TfrmCustomExplorer
{
    Q_OBJECT
public:
    explicit TfrmExplorer(const TFormContext& context, QWidget* parent = nullptr);
};
