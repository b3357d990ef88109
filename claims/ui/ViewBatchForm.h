#pragma once

#include "claims/ui/BatchScreens.h"
#include "core/ui/CVBasicForm.h"

class QLabel;
class QPlainTextEdit;
class QTreeWidget;

// The e-claim folder's batch files, newest first, beside the chosen file's text: what was sent in each
// batch, as it was sent.
class TfrmViewBatch : public TfrmCVBasicForm
{
    Q_OBJECT
public:
    TfrmViewBatch(const TBatchScreenContext& context, QWidget* parent = nullptr);

    void FormShow() override;
    bool CanPerform(TOperation operation, const QString& command) const override;
    void Perform(TOperation operation, const QString& command) override;

    // The files of the list, in its order.
    QStringList FileNames() const;
    void SelectFile(const QString& fileName);
    // The file's text and header; read errors leave what was shown.
    void ShowFile(const QString& path);
    // From the end of the selection to the end of the text; beeps and returns false when not found.
    bool FindText(const QString& text, bool wholeWord);
    QString Header() const;
    QString PrintTitle() const;

private:
    void FillList();
    void OpenFind();

    TBatchScreenContext m_context;
    bool m_shown = false;
    QTreeWidget* m_files = nullptr;
    QLabel* m_header = nullptr;
    QPlainTextEdit* m_text = nullptr;
};
