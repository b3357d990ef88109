#pragma once

#include "forms/BrowseForm.h"

class TRichTextEdit;
class TRichTextLink;

// The recall codes ("frmRecallCodes"): the code list, and under it the recall letter of the current code
// in the rich-text editor. The letter reads as a page of content while browsing and becomes white, editable
// paper with live spelling while its code is edited.
class TfrmRecallCodes : public TfrmBrowse
{
    Q_OBJECT
public:
    TfrmRecallCodes(const TFormContext& context, QWidget* parent = nullptr);

    TRichTextEdit* Letter() const { return m_letter; }
    bool CanPerform(TOperation operation, const QString& command) const override;
    void Perform(TOperation operation, const QString& command) override;

protected:
    void FormCreate() override;
    void InstallHandlers() override;

private:
    TRichTextEdit* m_letter = nullptr;
    TRichTextLink* m_link = nullptr;
};
