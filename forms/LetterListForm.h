#pragma once

#include "forms/BrowseForm.h"
#include "widgets/TRecordCard.h"

#include <QColor>

class QAction;
class TRichTextEdit;
class TRichTextLink;

// A code list whose rows carry a letter: the list, optionally a record card of the current row, and the
// letter in the rich-text editor, bound to one text blob of the list's rows. While browsing the letter is
// read-only paper without live spelling (in the card's read-only shade when there is a card); while its row
// is edited or inserted it is white, editable paper with live spelling. A letter holding what RTF cannot
// keep asks before it is posted, spelling and the thesaurus work on it, and moving to another row shows the
// letter from its top.
class TfrmLetterList : public TfrmBrowse
{
    Q_OBJECT
public:
    // The shade of the card and of the letter's paper while the row is not edited.
    static inline const QColor ReadOnlyColour = QColor(0xEC, 0xEC, 0xEC);

    // Which columns the list shows: the field and its caption, in order (a caption the practice's label files
    // give the column stays); all of them when none are given.
    using TColumns = QList<QPair<QString, QString>>;

    // `letterField` is the blob the letter is kept in; `letterName` the editor's objectName. With a card the
    // list sits at the left and the card above the letter at the right; without, the letter is under the
    // list.
    TfrmLetterList(const TFormContext& context, TDataset* dataset, const QString& formClass,
                   const QString& letterField, const QString& letterName, bool withCard,
                   const TColumns& columns = {}, QWidget* parent = nullptr);

    TRichTextEdit* Letter() const { return m_letter; }
    TRecordCard* Card() const { return m_card; }

    bool CanPerform(TOperation operation, const QString& command) const override;
    void Perform(TOperation operation, const QString& command) override;

protected:
    void FormCreate() override;
    void InstallHandlers() override;
    // The card's rows, once, before the card is bound to the dataset.
    virtual void AddCardRows(TRecordCard& card) {}
    static TCardRow CardRow(const QString& field, const QString& caption);
    // Where typing starts on a new row: the card's first row, or the list when there is no card.
    virtual void FocusNewRow();
    // The card's text editors of these fields turn what is typed into capitals (codes and names that are
    // matched as they are stored).
    void TypeInCapitals(const QStringList& fields);

private:
    void ShowLetterTop();
    // The letter editor's action a word-processor command of the main window stands for; null for none.
    QAction* WordAction(const QString& command) const;
    void ShowColumns(TDataset& dataset, const TColumns& columns);

    QString m_letterField;
    TRichTextEdit* m_letter = nullptr;
    TRichTextLink* m_link = nullptr;
    TRecordCard* m_card = nullptr;
};
