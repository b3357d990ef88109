#pragma once

#include "forms/DataForm.h"

class QAction;
class QTabWidget;
class QTextEdit;
class TRichTextEdit;
class TRichTextLink;

// The client's notes ("frmNotes"): the list grouped by note type, the record card, and the note itself in
// the rich-text editor; a second tab reads every note of the client one after another.
class TfrmNotes : public TfrmData
{
    Q_OBJECT
public:
    TfrmNotes(const TFormContext& context, QWidget* parent = nullptr);
    ~TfrmNotes() override;

    TRichTextEdit* Editor() const { return m_editor; }
    QTabWidget* Tabs() const { return m_tabs; }
    QAction* ShowNoteTypeAction() const { return m_showNoteType; }
    // The address block of a chosen address goes into the note at the cursor.
    void InsertText(const QString& text);

    void FormShow() override;
    void FormHide() override;
    bool CanPerform(TOperation operation, const QString& command) const override;
    void Perform(TOperation operation, const QString& command) override;

    void SetShowNoteType(bool show);
    void PrintNotes();

protected:
    void FormCreate() override;
    void InstallHandlers() override;
    void dfAfterInsert(TDataset& dataset) override;
    void dfStateChange(TDataset& dataset) override;

private:
    void ApplyDefaultFont();
    void FilterPractitioners(bool activeOnly);
    void ShowHistory();
    void UpdatePrintCommand();

    TRichTextEdit* m_editor = nullptr;
    TRichTextLink* m_link = nullptr;
    QTabWidget* m_tabs = nullptr;
    QTextEdit* m_history = nullptr;
    QAction* m_showNoteType = nullptr;
};
