#pragma once

#include "richtext/TPageSetup.h"
#include "widgets/TSpellCheckDialog.h"

#include <QTextEdit>
#include <functional>
#include <memory>

class QImage;
class QMenu;
class QTextBlock;
class TRuler;
class TSpellChecker;
class TSpellingHighlighter;
class TThesaurus;

// The rich-text editor of notes, letters, templates and report texts: RTF in and out, the
// word-processor commands as actions (found by their objectName), zoom, page set-up, and spelling
// with live underlining, suggestions, a full check and a thesaurus.
//
// It has two looks. Not editing: paper in the content colour, read-only, no live spelling. Editing:
// white paper, editable, live spelling.
class TRichTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    using TSpellingPrompt =
        std::function<TSpellCheckDialog::TAnswer(const QString& word, const QStringList& suggestions)>;

    explicit TRichTextEdit(QWidget* parent = nullptr);
    ~TRichTextEdit() override;

    // The content. SetRtf throws ERtfError on text that is not RTF and leaves the content as it was;
    // SetStoredText takes what a column holds, RTF or the plain text of older rows.
    void SetRtf(const QByteArray& rtf);
    QByteArray Rtf() const;
    void SetStoredText(const QByteArray& text);
    void InsertRtf(const QByteArray& rtf);

    void SetEditing(bool editing);
    bool IsEditing() const { return m_editing; }
    void SetContentColour(const QColor& colour);
    QColor ContentColour() const { return m_contentColour; }
    // The colour around the paper: the rulers are drawn on it.
    void SetDesktopColour(const QColor& colour);
    QColor DesktopColour() const { return m_desktopColour; }

    // With the ruler shown the text is laid out at the width the page set-up leaves between the margins,
    // as it prints, so that the scale and the indents on it line up with the text.
    void SetRulersVisible(bool visible);
    bool RulersVisible() const { return m_rulersVisible; }
    TRuler* Ruler() const { return m_ruler; }

    // Formatting of the selection, or of what is typed next.
    void SetFontFamily(const QString& family);
    void SetFontSize(double pointSize);
    void SetTypingFont(const QString& family, double pointSize);
    void SetTextColour(const QColor& colour);
    void SetHighlightColour(const QColor& colour);
    void ToggleBullets();
    void ToggleNumbering();
    void Indent();
    void Outdent();

    // 25 to 400 per cent; the document itself does not change.
    void SetZoom(int percent);
    int Zoom() const { return m_zoom; }

    // The paragraph layout of the selection, each call one undo step; false when the editor is read-only.
    // Positions are in document units from the text column's left edge, the right indent from its right.
    bool SetFirstLineIndent(double position);
    bool SetLeftIndent(double position);
    bool SetRightIndent(double indent);
    bool AddTabStop(double position);
    bool MoveTabStop(double from, double to);
    bool RemoveTabStop(double position);
    // Where a paragraph's own left margin starts: its list's or indent level's step in from the column.
    double IndentOrigin(const QTextBlock& block) const;

    // The layout's pixels per document unit at the current zoom, and the text column in the layout.
    double LayoutScale() const;
    double TextColumnLeft() const;
    double TextColumnWidth() const;

    TPageSetup PageSetup() const;
    void SetPageSetup(const TPageSetup& page);

    void SetSpellChecker(TSpellChecker* checker);
    void SetThesaurus(TThesaurus* thesaurus);
    void SetLiveSpelling(bool on);
    bool LiveSpelling() const { return m_liveSpelling; }
    // The suggestions for the misspelt word at a position, with "Ignore All" and "Add to Dictionary";
    // null when the word there is spelt correctly. The caller owns the menu.
    QMenu* CreateSpellingMenu(int position, QWidget* parent = nullptr);
    QMenu* CreateThesaurusMenu(int position, QWidget* parent = nullptr);
    // The full check from the start; each misspelt word is put to the prompt (the spelling dialog unless
    // set). Ends with "Spell check complete!"; false when cancelled or not editable.
    bool CheckSpelling();
    void SetSpellingPrompt(TSpellingPrompt prompt) { m_prompt = std::move(prompt); }
    void ShowThesaurus();

    QAction* Action(const QString& objectName) const;

signals:
    // A command wants to change the text while the editor is read-only: the screen may put its record
    // into edit (which switches the editing look on).
    void EditRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;

private:
    QAction* AddAction(const char* name, const QString& text, const QKeySequence& shortcut = {},
                       bool checkable = false);
    void CreateActions();
    void UpdateActions();
    void MergeFormat(const QTextCharFormat& format);
    void ToggleList(int style);
    bool MakeEditable();
    QTextCursor WordAt(int position) const;
    void ApplyPaper();
    void ChooseFont();
    void ChooseTextColour();
    void ChooseHighlightColour();
    void ChoosePageSetup();
    void UpdatePageWidth();
    void PlaceRuler();
    bool ChangeParagraphs(const std::function<void(const QTextBlock&, QTextBlockFormat&)>& change);

    bool m_editing = true;
    bool m_liveSpelling = false;
    QColor m_contentColour = QColor(0xFF, 0xFF, 0xE1);
    QColor m_desktopColour = QColor(0xC0, 0xC0, 0xC0);
    bool m_rulersVisible = false;
    TRuler* m_ruler = nullptr;
    int m_zoom = 100;
    std::unique_ptr<QImage> m_zoomDevice;
    TSpellChecker* m_checker;
    TThesaurus* m_thesaurus;
    TSpellingHighlighter* m_highlighter;
    TSpellingPrompt m_prompt;
    QList<QAction*> m_editActions;
    bool m_updating = false;
};
