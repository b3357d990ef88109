#pragma once

#include <QColor>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QLineEdit;
class QObject;
class QTextDocument;
class QTreeWidget;
class QTreeWidgetItem;
class TDataset;

// The kinds of editor a card row may have.
enum class TCardEditorKind { Text, Memo, Date, Money, Check, Lookup, RichText };

// One row of a record card: the field it edits, its caption, its editor, the category it sits under (none:
// at the top level), its ear tag (1 left ear, 2 right ear: drawn in the ear's colour while browsing) and, for
// a lookup, the code list offered (value, text). A lookup may offer fewer codes while the record is edited
// (only the active sites, say) than it knows for showing stored rows: EditingItems, when given.
struct TCardRow
{
    QString FieldName;
    QString Caption;
    TCardEditorKind Kind = TCardEditorKind::Text;
    QString Category;
    int EarTag = 0;
    QList<QPair<QString, QString>> LookupItems;
    std::optional<QList<QPair<QString, QString>>> EditingItems;
    // A text shown in capitals whatever case it is stored in, and kept in capitals as it is typed.
    bool Capitals = false;
};

// A row's editor as the card holds it. The editor binds itself to the dataset: it shows the current row,
// puts the dataset into edit when the user changes the value and writes the value through the field.
class TCardEditor
{
public:
    virtual ~TCardEditor() = default;
    virtual QWidget* Widget() const = 0;
    // The value as shown, for the printed card.
    virtual QString Text() const = 0;
    // The editing look (a rich-text editor is read-only until the record is edited).
    virtual void SetEditing(bool editing) {}
    // Writes what is typed and not yet written (a date, an amount, rich text) to the field.
    virtual void Commit() {}
};

// Calls show whenever the dataset's current row may look different: another row, a reopen, a re-read, a
// state change or a change to the current row itself. A card editor, the card's own or a screen's, keeps
// in step with its dataset through this; the connections end with receiver.
void FollowCurrentRow(TDataset& dataset, QObject* receiver, const std::function<void()>& show);

// Keeps a text editor's text in capitals as it is typed (codes, serial numbers, names shown in capitals).
// The capitals are announced again through textEdited, so an editor that writes on that signal writes them.
void KeepUpperCase(QLineEdit* edit);

// Makes a row's editor bound to the dataset. The card's default makes the editors below through the
// dataset's fields; data links plug in here in their place.
using TCardEditorFactory =
    std::function<std::unique_ptr<TCardEditor>(const TCardRow& row, TDataset& dataset, QWidget* parent)>;
TCardEditorFactory DefaultCardEditorFactory();

// The vertical record card of data-entry screens ("cxRecordCard"): category rows that expand and collapse,
// one editor per row, rows of fields the dataset lacks hidden, ear colours while browsing and the edit
// colour while editing, the user's choice of rows kept in a layout file, and a printout.
class TRecordCard : public QWidget
{
    Q_OBJECT
public:
    static inline const QColor LeftEarColour = QColor(0x00, 0x00, 0xC0);
    static inline const QColor RightEarColour = QColor(0xC0, 0x00, 0x00);
    static inline const QColor EditColour = QColor(0xFF, 0xFF, 0xE1);

    explicit TRecordCard(QWidget* parent = nullptr);
    ~TRecordCard() override;

    void SetEditorFactory(TCardEditorFactory factory) { m_factory = std::move(factory); }
    void AddCategory(const QString& caption);
    void AddRow(const TCardRow& row);
    // Binds every row to the dataset (open it first): editors are made, rows whose field is missing hidden.
    void SetDataset(TDataset* dataset);
    TDataset* Dataset() const;

    QTreeWidget* Tree() const { return m_tree; }
    // A button over the card for one of the screen's actions; the strip shows once it holds one.
    void AddButton(QAction* action);
    TCardEditor* Editor(const QString& fieldName) const;
    // The row is shown: its field exists and the user has not hidden it.
    bool IsRowVisible(const QString& fieldName) const;
    void SetRowHidden(const QString& fieldName, bool hidden);
    QStringList HiddenRows() const;

    // Expands every category that has rows, or collapses them all. The action "dxbExpandCategories" toggles
    // between the two and is captioned with what it does next ("Expand" or "Collapse").
    void SetCategoriesExpanded(bool expanded);
    bool CategoriesExpanded() const { return m_expanded; }
    void ToggleCategories();
    QAction* ExpandAction() const { return m_expandAction; }

    // Follows the dataset's state; the screen need not call it.
    void ApplyEditingLook();
    // Lines between the rows (the user's "Show Lines in Cards"), kept through every editing look.
    void SetRowLines(bool on);
    QColor RowCaptionColour(const QString& fieldName) const;
    QColor RowBackground(const QString& fieldName) const;
    void FocusFirstRow();
    void CommitEditors();

    // The user's customisation: hidden rows, expanded categories and the caption width.
    bool RestoreLayout(const QString& fileName);
    void StoreLayout(const QString& fileName) const;
    // Lets the user choose the rows shown; saves to the layout file when one was given.
    void Customise();
    void SetLayoutFile(const QString& fileName) { m_layoutFile = fileName; }

    std::unique_ptr<QTextDocument> CardDocument(const QString& title = {}) const;
    void Print(const QString& title = {});

private:
    struct TEntry
    {
        TCardRow Row;
        QTreeWidgetItem* Item = nullptr;
        std::unique_ptr<TCardEditor> Editor;
        bool Missing = false;
        bool UserHidden = false;
    };
    TEntry* Find(const QString& fieldName) const;
    QTreeWidgetItem* CategoryItem(const QString& caption);
    void UpdateVisibility();

    QTreeWidget* m_tree;
    QWidget* m_buttons = nullptr;
    bool m_rowLines = false;
    QAction* m_expandAction;
    QPointer<TDataset> m_dataset;
    TCardEditorFactory m_factory;
    std::vector<std::unique_ptr<TEntry>> m_entries;
    QList<QTreeWidgetItem*> m_categories;
    QList<QMetaObject::Connection> m_connections;
    bool m_expanded = false;
    QString m_layoutFile;
};
