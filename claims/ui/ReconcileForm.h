#pragma once

#include "claims/ResponseFile.h"
#include "claims/ui/BatchScreens.h"
#include "core/ui/CVBasicForm.h"

#include <QColor>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QStatusBar;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

// The programme's response zips of the e-claim folder: one chosen is read and shown (its items matched
// against the claims, coloured by outcome, and its three raw files), and "Reconcile Claims" writes it
// into the claims and the batch log.
class TfrmReconcile : public TfrmCVBasicForm
{
    Q_OBJECT
public:
    // The installation's claim update ("QReconcile.sql") must be there: without it the view does not open.
    TfrmReconcile(const TBatchScreenContext& context, QWidget* parent = nullptr);

    void FormShow() override;
    void FormHide() override;
    bool CanPerform(TOperation operation, const QString& command) const override;
    void Perform(TOperation operation, const QString& command) override;

    // The zips of the list, newest first.
    QStringList FileNames() const;
    void SelectFile(const QString& fileName);
    void LoadResponseFile(const QString& path);
    // Writes the loaded response into the database; a response read only in part is refused.
    void ReconcileClaims();

    const std::optional<TResponse>& Response() const { return m_response; }
    QTreeWidget* Items() const { return m_items; }
    QString StatusText(int panel) const;
    QString FooterText() const;

    // Row colours: an item without its claim; an accepted item with an amount; every other item.
    static QColor MissingColour();
    static QColor PaidColour();
    static QColor RejectedColour();

private:
    void FillList();
    void ShowResponse();
    QString ItemListText() const;

    TBatchScreenContext m_context;
    QString m_quickReports;
    std::optional<TResponse> m_response;
    QLabel* m_folder = nullptr;
    QTreeWidget* m_files = nullptr;
    QTabWidget* m_tabs = nullptr;
    QTreeWidget* m_items = nullptr;
    QLabel* m_footer = nullptr;
    QPlainTextEdit* m_accept = nullptr;
    QPlainTextEdit* m_reject = nullptr;
    QPlainTextEdit* m_summary = nullptr;
    QPlainTextEdit* m_batchRecord = nullptr;
    QStatusBar* m_status = nullptr;
    QList<QLabel*> m_panels;
};
