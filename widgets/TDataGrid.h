#pragma once

#include "exchange/ExportFiles.h"
#include "widgets/TGridSummary.h"

#include <QList>
#include <QPointer>
#include <QTreeView>
#include <QWidget>
#include <functional>
#include <memory>

class QAbstractItemModel;
class QMenu;
class QTextDocument;
class TColumnFilterTarget;
class TDataset;
class TExportSource;
class TGridFooter;
class TGridHeader;
class TGroupByBox;
class TGroupModel;
class TLayoutStore;
struct THeaderLayout;
class TMemoryFilterProxy;

// The view inside a grid: a tree when grouped, flat rows otherwise.
class TGridView : public QTreeView
{
    Q_OBJECT
public:
    using QTreeView::QTreeView;
    void keyboardSearch(const QString& search) override;
signals:
    void SearchTyped(const QString& text);
};

// The data grid of every list and query screen, over any item model and at its best over a TDatasetModel:
// - a group-by box above the columns: drag a caption there (or use the header's menu) to group; "Expand
//   All"/"Collapse All" (action ExpandAll1, shown only while grouped);
// - a filter row under the captions (action Filtering), done by the database for a dataset (bound values;
//   "TRUE"/"FALSE" are the stored 'T'/'F') and in memory for other models; switching it on loads all rows;
// - footer summaries under the columns and group summaries in the group rows, with display formats;
// - rows read as they are scrolled to, or all at once (LoadAllRecords, which warns above 15,000 rows). While
//   rows are read as scrolled to, the database groups and sums up the whole result (GROUP BY over the
//   dataset's statement) and reads a group's rows when it is opened; "Expand All" then warns as
//   "Load All Records" does;
// - incremental search in the focused column, auto column width, best fit, and the column layout kept in
//   the screen's layout store;
// - print with preview and export, for administrators only: the menu's "Export" offers each format by its
//   button's name ("dxbCSV", "dxbExcel" for XLSX, "dxbHTML", "dxbXML" for the XML data packet, "dxbText");
//   the format last chosen is the one the main window's export command uses;
// - blob columns hidden until the user shows them (text blobs then show as text, rich text without its
//   markup, binary ones as a mark);
// - double-click on a row of a dataset that has CLIENT_PK tells ClientChosen with the key.
// Its parts are found by objectName: "cxGridTable" (the view), "GroupByBox", "GridFooter", the actions by
// their menu names ("LoadAllRecords", "LoadOnDemand", "Filtering", "AutoColumnWidth", "BestColumnFit",
// "ExpandAll1", "PrintTable"), and each filter editor as "FilterEditor<column>".
class TDataGrid : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool filtering READ Filtering WRITE SetFiltering)
    Q_PROPERTY(bool autoColumnWidth READ AutoColumnWidth WRITE SetAutoColumnWidth)
    Q_PROPERTY(QString groupedColumns READ GroupedColumnsText WRITE SetGroupedColumnsText)
public:
    static constexpr int LoadAllWarningRows = 15000;
    static constexpr const char* LoadAllWarningText =
        "This table contains more than 15,000 records...\r\r\"Load All Records\" mode may not function correctly!";

    explicit TDataGrid(QWidget* parent = nullptr);
    ~TDataGrid() override;

    // The grid does not own the model. A model that filters itself may be handed its filter; otherwise a
    // TDatasetModel is filtered by its dataset and any other model in memory.
    void SetModel(QAbstractItemModel* model, TColumnFilterTarget* filter = nullptr);
    QAbstractItemModel* Model() const { return m_source; }
    TDataset* Dataset() const;
    TGridView* View() const { return m_view; }
    TGridHeader* Header() const { return m_header; }
    QAction* Action(const QString& objectName) const;
    QMenu* GridMenu() const { return m_menu; }

    // Grouping, outermost column first.
    void GroupBy(int column);
    void Ungroup(int column);
    void ClearGrouping();
    QList<int> GroupedColumns() const { return m_groupColumns; }
    QString GroupedColumnsText() const;
    void SetGroupedColumnsText(const QString& text);
    void ExpandAll();
    void CollapseAll();
    bool GroupsExpanded() const { return m_expanded; }
    // Group rows of the view (for tests and printing).
    int GroupRowCount() const;

    // Filtering.
    void SetFiltering(bool on);
    bool Filtering() const { return m_filtering; }
    // Applies a column's filter as if typed into its editor; false when it was refused (message shown).
    bool SetColumnFilter(int column, const QString& text);
    TColumnFilterTarget* FilterTarget() const { return m_filter; }

    // Summaries.
    void SetFooterSummaries(const QList<TSummaryItem>& summaries);
    void SetGroupSummaries(const QList<TSummaryItem>& summaries);
    QString FooterText(int column) const;

    // Loading.
    void LoadAllRecords();
    void LoadOnDemand();
    bool LoadsAllRecords() const { return m_loadAll; }
    int LoadedRows() const;

    // Moves to the next row (from the current one) whose text in the focused column begins with `text`,
    // reading further rows as needed. False when there is none.
    bool IncrementalSearch(const QString& text);
    int CurrentSourceRow() const;
    // Makes the dataset's row `row` the grid's current one and scrolls to it, when the grid has read it.
    void ShowSourceRow(int row);

    // Check-box cells (columns of "T"/"F") show their box at the left or in the middle of the cell, as the
    // user's option "Left-Align Checkboxes" says; the grid takes it from the window it sits in whenever it is
    // shown (centred when no window says).
    void SetCheckBoxesLeft(bool left);
    bool CheckBoxesLeft() const { return m_checkBoxesLeft; }
    // Where a check-box cell of the view paints its box (and takes its clicks); empty for other cells.
    QRect CheckBoxRect(const QModelIndex& viewIndex) const;

    void SetAutoColumnWidth(bool on);
    bool AutoColumnWidth() const { return m_autoWidth; }
    void BestFit();
    // Whether the user may change cells in place: type into them, and tick check boxes. A grid never told
    // leaves its check boxes to its model (a read-only dataset's cannot be ticked).
    void SetEditable(bool editable);
    bool ReadOnly() const { return m_readOnly; }
    // Whether the login may print and export (the screen knows; the grid's own menu asks).
    void SetAdministrator(bool administrator) { m_administrator = administrator; }

    // The header and the grid's own settings (grouping, filter row, auto width) join the screen's store. The
    // header's layout is stored with the names of its columns and comes back by them: a layout saved for
    // other columns sizes, hides and moves only the columns of the same names.
    void AddToLayoutStore(TLayoutStore& store);

    // What the grid shows, as exports and print render it.
    std::unique_ptr<TExportSource> VisibleContent() const;
    std::unique_ptr<QTextDocument> PrintDocument(const QString& title = {}) const;
    // Preview and print; refused for anyone but an administrator. The preview takes the main window's place
    // and size, or 800 x 625 and maximised when the main window is maximised.
    bool Print(bool administrator, const QRect& mainWindow = {}, bool mainWindowMaximised = false);
    // The format the export command writes; the menu's format buttons choose it.
    void SetExportFormat(TExportFormat format);
    TExportFormat ExportFormat() const { return m_exportFormat; }
    // Where the export dialog starts (the settings folder's Export folder) and the file name it proposes.
    // A grid without one offers no export in its menu.
    void SetExportTarget(const QString& settingsFolder, std::function<QString()> proposedName);
    // The menu's export: asks for the file and writes it in the chosen format.
    bool ExportTable();
    // Writes the file; refused for anyone but an administrator and for a grid with no open data. The query
    // formats write the dataset's statement rows (same SQL, parameters and filter).
    bool Export(TExportFormat format, const QString& fileName, bool administrator);
    // The same after asking for the file ("Export Data") in the settings folder's Export folder.
    bool ExportWithDialog(TExportFormat format, const QString& settingsFolder, const QString& proposedName,
                          bool administrator);

protected:
    // Shown again (a work area coming back): the current row is scrolled into view and a lone column fills
    // the width.
    void showEvent(QShowEvent* event) override;

signals:
    void ClientChosen(qint64 clientPk);
    void GroupingChanged();
    void FilteringChanged(bool on);
    void LoadModeChanged(bool all);

private:
    void Rewire();
    void ApplyGrouping();
    void UpdateActions();
    void UpdateFooter();
    void FetchAllRows();
    void SpanGroupRows();
    void SyncDatasetRow(const QModelIndex& current);
    void ShowHeaderMenu(const QPoint& pos);
    QAbstractItemModel* FlatModel() const;
    QModelIndex ViewIndexOfFlat(const QModelIndex& flat) const;
    QModelIndex FlatIndexOfView(const QModelIndex& view) const;
    QVector<bool> BooleanColumns() const;
    // Hides the blob columns of a column set the grid has not shown before.
    void ApplyDefaultColumns();
    // Only an administrator, and only with data open; stops with the message otherwise.
    void CheckExportable(bool administrator) const;
    // One column shown (a list beside a card): it takes the whole width instead of leaving it empty.
    void FitLoneColumn();
    void ReadCheckBoxesLeft();
    // Whether grouping now is the database's (load on demand, rows not all read, a dataset's own columns).
    bool GroupsByDatabase() const;
    // Groups the database made become groups of the rows in memory, every row read (to write them all).
    void GroupInMemory();
    QStringList HiddenBlobFields() const;
    // The columns by name: a dataset's field names, another model's captions.
    QStringList ColumnNames() const;
    THeaderLayout HeaderLayout() const;
    bool RestoreHeaderLayout(const THeaderLayout& layout);
    // A header layout kept across a reset, or read before the grid had columns, goes onto the columns the
    // grid has now, by name.
    bool ApplyPendingHeader();

    QPointer<QAbstractItemModel> m_source;
    TColumnFilterTarget* m_filter = nullptr;
    TMemoryFilterProxy* m_memoryFilter = nullptr;
    TGroupModel* m_groups = nullptr;
    TGridView* m_view = nullptr;
    TGridHeader* m_header = nullptr;
    TGroupByBox* m_groupBox = nullptr;
    TGridFooter* m_footer = nullptr;
    QMenu* m_menu = nullptr;
    QList<QMetaObject::Connection> m_sourceConnections;
    QList<int> m_groupColumns;
    QList<TSummaryItem> m_footerSummaries;
    QList<TSummaryItem> m_groupSummaries;
    QStringList m_footerTexts;
    QStringList m_databaseFooter; // the footer's summaries as the database made them
    bool m_footerStale = true;
    bool m_filtering = false;
    bool m_loadAll = false;
    bool m_autoWidth = false;
    bool m_expanded = false;
    bool m_fetchingAll = false;
    bool m_administrator = false;
    bool m_checkBoxesLeft = false;
    bool m_readOnly = false;
    TExportFormat m_exportFormat = TExportFormat::Csv;
    QString m_exportFolder;
    std::function<QString()> m_exportName;
    QMenu* m_exportMenu = nullptr;
    QStringList m_columnSet;
    QString m_search;
    QByteArray m_savedHeader;
    QStringList m_savedColumns; // the columns m_savedHeader was saved for
};
