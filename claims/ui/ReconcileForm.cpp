/*
 * Lists the claim response zip files in the e-claim folder and reconciles one of them against the
 * database. FillList lists the zips newest first. Choosing one, by the user, SelectFile or
 * Re-Unzip, calls LoadResponseFile, which stores the parsed TResponse in m_response. ShowResponse
 * then redraws the items, raw texts, status panels and footer from it. ReconcileClaims runs
 * TReconciliation on a copy of a fully read response, then records the batch as current, refreshes
 * the e-claims log and reloads the file if claims were re-created. The constructor refuses to open
 * without Quick Reports/QReconcile.sql.
 */
#include "claims/ui/ReconcileForm.h"

#include "claims/Reconciliation.h"
#include "claims/ui/TextPrint.h"
#include "core/data/TDataset.h"
#include "core/dm/TdmData.h"
#include "core/messages/TMessenger.h"
#include "platform/ColourNumber.h"
#include "platform/FileLookup.h"
#include "platform/FormatPatterns.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The same money pattern the pending list uses for its totals: the negative section puts the minus
// sign before the dollar sign.
const QString MoneyFormat = QStringLiteral("$,0.00;-$,0.00");

// Invalid dates, such as those of an empty response, show as blank instead of being formatted.
QString ShortDate(const QDate& date)
{
    return date.isValid() ? FormatDateTime(TFormatSettings::English().ShortDateFormat, date) : QString();
}

QString Money(const TDecimal& value)
{
    // Rounded to two places before formatting, so the shown amount and any sum built from shown
    // figures agree to the cent.
    return FormatFloat(MoneyFormat, value.Rounded(2));
}

// The raw response texts are read-only, unwrapped and in a fixed-width font, so their fixed
// columns stay lined up.
QPlainTextEdit* RawText(QWidget* parent, const QString& name)
{
    auto* text = new QPlainTextEdit(parent);
    text->setObjectName(name);
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont fixed(QStringLiteral("Courier New"));
    fixed.setStyleHint(QFont::TypeWriter);
    text->setFont(fixed);
    return text;
}

// Column indices for the item list. ColumnCount comes last, so it equals the number of columns; it
// sizes the tree and the loop that colours each cell.
enum TColumn { ColName, ColClientNumber, ColServiceDate, ColItem, ColAmount, ColTax, ColError, ColumnCount };

} // namespace

// The row colours, used both by the item list and by the toolbar legend in FormShow, so the legend
// matches the rows.
QColor TfrmReconcile::MissingColour()
{
    return TColourNumber::ToColor(0x0047D5FE);
}

QColor TfrmReconcile::PaidColour()
{
    return TColourNumber::ToColor(0x00C0DCC0);
}

QColor TfrmReconcile::RejectedColour()
{
    return TColourNumber::ToColor(0x00E1FFFF);
}

TfrmReconcile::TfrmReconcile(const TBatchScreenContext& context, QWidget* parent)
    : TfrmCVBasicForm(parent), m_context(context)
{
    setWindowTitle(QStringLiteral("Reconcile Medicare Response Files"));
    SetCommandGroups(TCommandGroups::SetFor(QStringLiteral("TfrmReconcile")));
    // m_quickReports keeps the path of the Quick Reports folder that was found, and is later
    // passed to TReconciliation. Both the folder and QReconcile.sql inside it must be found, or
    // the view refuses and names the path it expected.
    m_quickReports = TFileLookup::FindFile(m_context.ReportFolder, QStringLiteral("Quick Reports"));
    if (m_quickReports.isEmpty() ||
        TFileLookup::FindFile(m_quickReports, QStringLiteral("QReconcile.sql")).isEmpty())
        throw ERefusal(
            QStringLiteral("Cannot find the file ") +
            QDir::toNativeSeparators(
                QDir(m_context.ReportFolder).filePath(QStringLiteral("Quick Reports/QReconcile.sql"))));

    auto* layout = new QVBoxLayout(Body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_folder = new QLabel(QDir::toNativeSeparators(m_context.EClaimFolder), Body());
    m_folder->setObjectName(QStringLiteral("lblFolder"));
    m_folder->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(m_folder);

    auto* split = new QSplitter(Qt::Horizontal, Body());
    split->setObjectName(QStringLiteral("Splitter"));
    m_files = new QTreeWidget(split);
    m_files->setObjectName(QStringLiteral("lvResponseFiles"));
    m_files->setHeaderLabels({QStringLiteral("Response Files")});
    m_files->setRootIsDecorated(false);

    m_tabs = new QTabWidget(split);
    m_tabs->setObjectName(QStringLiteral("pcResponse"));
    auto* itemsPage = new QWidget(m_tabs);
    itemsPage->setObjectName(QStringLiteral("tsItems"));
    auto* itemsLayout = new QVBoxLayout(itemsPage);
    itemsLayout->setContentsMargins(0, 0, 0, 0);
    itemsLayout->setSpacing(0);
    m_items = new QTreeWidget(itemsPage);
    m_items->setObjectName(QStringLiteral("tvItems"));
    m_items->setColumnCount(ColumnCount);
    m_items->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Client Number"),
                              QStringLiteral("Serv. Date"), QStringLiteral("Item"), QStringLiteral("Amount"),
                              QStringLiteral("Tax"), QStringLiteral("Error")});
    m_items->setRootIsDecorated(false);
    m_items->setItemsExpandable(false);
    m_items->setSortingEnabled(false);
    m_items->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_items->header()->setSectionsClickable(false);
    m_items->header()->resizeSection(ColName, 220);
    m_items->header()->resizeSection(ColClientNumber, 170);
    itemsLayout->addWidget(m_items, 1);
    m_footer = new QLabel(itemsPage);
    m_footer->setObjectName(QStringLiteral("lblItemsFooter"));
    m_footer->setContentsMargins(4, 2, 4, 2);
    itemsLayout->addWidget(m_footer);
    m_tabs->addTab(itemsPage, QStringLiteral("Processed Items"));
    m_accept = RawText(m_tabs, QStringLiteral("memAccept"));
    m_tabs->addTab(m_accept, QStringLiteral("Accept.txt"));
    m_reject = RawText(m_tabs, QStringLiteral("memReject"));
    m_tabs->addTab(m_reject, QStringLiteral("Reject.txt"));
    m_summary = RawText(m_tabs, QStringLiteral("memSummary"));
    m_tabs->addTab(m_summary, QStringLiteral("Summary.txt"));
    m_batchRecord = RawText(m_tabs, QStringLiteral("memBatchRecord"));
    m_tabs->addTab(m_batchRecord, QStringLiteral("Batch Record"));
    split->addWidget(m_files);
    split->addWidget(m_tabs);
    split->setStretchFactor(1, 1);
    split->setSizes({200, 900});
    layout->addWidget(split, 1);

    m_status = new QStatusBar(Body());
    m_status->setObjectName(QStringLiteral("sbResponse"));
    m_status->setSizeGripEnabled(false);
    // The six panels are created in this order and ShowResponse addresses them by index 0 to 5:
    // batch, processed date, accepted, rejected, amount due, payment due.
    for (const char* name :
         {"pnlBatch", "pnlProcessed", "pnlAccepted", "pnlRejected", "pnlAmountDue", "pnlPaymentDue"}) {
        auto* panel = new QLabel(m_status);
        panel->setObjectName(QString::fromLatin1(name));
        panel->setMinimumWidth(120);
        m_status->addWidget(panel, 1);
        m_panels << panel;
    }
    layout->addWidget(m_status);
    // Runs before any file is loaded, so the panels show their captions with blank values and the
    // footer reads zero items.
    ShowResponse();

    // Each row's text is a file name relative to the e-claim folder, so choosing a row loads that
    // zip. The null check covers a cleared list.
    connect(m_files, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item)
            LoadResponseFile(QDir(m_context.EClaimFolder).filePath(item->text(0)));
    });
}

// Hides the main window's Refresh action while this view shows; FormHide shows it again, so the
// two must stay paired.
void TfrmReconcile::FormShow()
{
    TfrmCVBasicForm::FormShow();
    // The view reads its files again with its own Refresh; the main window's would only reopen a dataset.
    if (QAction* refresh = window()->findChild<QAction*>(QStringLiteral("actRefresh")))
        refresh->setVisible(false);
    // The toolbar's legend of the row colours.
    for (const auto& [name, caption, colour] :
         {std::tuple{"dxbAcceptedCaption", "Accepted", PaidColour()},
          std::tuple{"dxbRejectedCaption", "Rejected", RejectedColour()},
          std::tuple{"dxbMissingCaption", "Missing", MissingColour()}})
        if (QAction* legend = window()->findChild<QAction*>(QString::fromLatin1(name))) {
            QPixmap swatch(14, 14);
            swatch.fill(colour);
            legend->setIcon(QIcon(swatch));
            legend->setText(QString::fromLatin1(caption));
        }
    // The list is refilled on every show and the previous selection is kept by name. If nothing
    // ends up selected, the newest zip is chosen, and that selection signal loads it.
    FillList();
    if (!m_files->currentItem() && m_files->topLevelItemCount() > 0)
        m_files->setCurrentItem(m_files->topLevelItem(0));
}

void TfrmReconcile::FormHide()
{
    if (QAction* refresh = window()->findChild<QAction*>(QStringLiteral("actRefresh")))
        refresh->setVisible(true);
}

void TfrmReconcile::FillList()
{
    // Signals are blocked, so clearing and refilling, including restoring the old selection, loads
    // no file. The response already shown stays as it is.
    const QSignalBlocker block(m_files);
    const QString selected = m_files->currentItem() ? m_files->currentItem()->text(0) : QString();
    m_files->clear();
    QFileInfoList zips;
    for (const QString& name : TFileLookup::Glob(m_context.EClaimFolder, QStringLiteral("*.zip")))
        zips << QFileInfo(QDir(m_context.EClaimFolder).filePath(name));
    // The latest download first: it is the response most likely waiting.
    std::stable_sort(zips.begin(), zips.end(), [](const QFileInfo& a, const QFileInfo& b) {
        // The comparison puts newer files first. Because the sort is stable, files with equal
        // times keep the order Glob returned them in.
        return a.lastModified() > b.lastModified();
    });
    for (const QFileInfo& zip : zips) {
        auto* item = new QTreeWidgetItem(m_files, {zip.fileName()});
        if (zip.fileName() == selected)
            m_files->setCurrentItem(item);
    }
}

QStringList TfrmReconcile::FileNames() const
{
    QStringList names;
    for (int i = 0; i < m_files->topLevelItemCount(); ++i)
        names << m_files->topLevelItem(i)->text(0);
    return names;
}

// Names are compared case-insensitively. Choosing the file that is already current reloads it
// directly, since setCurrentItem would emit no change. The loop does not stop at the first match,
// so with several matches the last one ends up current.
void TfrmReconcile::SelectFile(const QString& fileName)
{
    for (int i = 0; i < m_files->topLevelItemCount(); ++i)
        if (m_files->topLevelItem(i)->text(0).compare(fileName, Qt::CaseInsensitive) == 0) {
            if (m_files->currentItem() == m_files->topLevelItem(i))
                LoadResponseFile(QDir(m_context.EClaimFolder).filePath(fileName));
            else
                m_files->setCurrentItem(m_files->topLevelItem(i));
        }
}

void TfrmReconcile::LoadResponseFile(const QString& path)
{
    // An empty path is ignored and the current response stays shown.
    if (path.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Repaints and the wait cursor are restored on the error path before the exception is
    // rethrown. Because the assignment never happens, m_response keeps the earlier response and
    // ShowResponse is not called.
    m_items->setUpdatesEnabled(false);
    try {
        m_response = LoadResponse(*m_context.Db, path);
    } catch (...) {
        m_items->setUpdatesEnabled(true);
        QApplication::restoreOverrideCursor();
        throw;
    }
    ShowResponse();
    m_items->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
}

void TfrmReconcile::ShowResponse()
{
    m_items->clear();
    const TResponse empty;
    // With nothing loaded, a default TResponse supplies empty texts and invalid dates. The numeric
    // panels are kept blank through the loaded flag rather than showing zeros.
    const TResponse& r = m_response ? *m_response : empty;
    m_summary->setPlainText(r.SummaryText);
    m_accept->setPlainText(r.AcceptText);
    m_reject->setPlainText(r.RejectText);
    m_batchRecord->setPlainText(r.BatchRecord);
    const bool loaded = m_response.has_value();
    m_panels[0]->setText(QStringLiteral("Batch: ") + (loaded ? QString::number(r.BatchNumber) : QString()));
    m_panels[1]->setText(QStringLiteral("Processed: ") + ShortDate(r.Processed));
    m_panels[2]->setText(QStringLiteral("Accepted: ") + (loaded ? QString::number(r.Accepted) : QString()));
    m_panels[3]->setText(QStringLiteral("Rejected: ") + (loaded ? QString::number(r.Rejected) : QString()));
    m_panels[4]->setText(QStringLiteral("Amount Due: ") + (loaded ? Money(r.AmountPaid) : QString()));
    m_panels[5]->setText(QStringLiteral("Payment Due: ") + ShortDate(r.PaymentDue));

    TDecimal amount, gst;
    QFont preview = m_items->font();
    preview.setItalic(true);
    for (const TResponseItem& row : r.Items) {
        auto* item = new QTreeWidgetItem(m_items);
        item->setText(ColName, row.Name);
        item->setText(ColClientNumber, row.ClientNumber);
        item->setText(ColServiceDate, ShortDate(row.ServiceDate));
        item->setText(ColItem, row.Item);
        item->setText(ColAmount, Money(row.Amount));
        item->setText(ColTax, Money(row.GST));
        item->setText(ColError, row.Error);
        item->setTextAlignment(ColAmount, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(ColTax, Qt::AlignRight | Qt::AlignVCenter);
        // A missing row takes the missing colour first. Otherwise a nonzero amount counts as paid
        // and a zero amount as rejected; for example, an item answered with 0.00 is coloured as
        // rejected.
        const QColor colour =
            row.Missing ? MissingColour() : (row.Amount != TDecimal() ? PaidColour() : RejectedColour());
        // Stores the missing flag on the row's first column alongside its colour.
        item->setData(0, Qt::UserRole, row.Missing);
        for (int column = 0; column < ColumnCount; ++column) {
            item->setBackground(column, colour);
            // Black text is set on every cell, so it reads against the coloured backgrounds
            // whatever the palette.
            item->setForeground(column, QColor(Qt::black));
        }
        // An error message becomes one child row spanning all columns: italic, dark blue on the
        // parent's colour, enabled but not selectable. ItemListText prints only this first child.
        if (!row.ErrorMessage.isEmpty()) {
            auto* line = new QTreeWidgetItem(item, {row.ErrorMessage});
            line->setFirstColumnSpanned(true);
            line->setFont(0, preview);
            line->setBackground(0, colour);
            line->setForeground(0, QColor(Qt::darkBlue));
            line->setFlags(Qt::ItemIsEnabled);
        }
        // The totals include every item, missing and rejected ones too, so the footer sums every
        // row in the list.
        amount += row.Amount;
        gst += row.GST;
    }
    // Users cannot expand or collapse rows, so every error line is opened here once.
    m_items->expandAll();
    // For example, three items of 10.00 with 1.00 tax each give "Items Processed: 3", an amount of
    // 30.00 and tax of 3.00, both in the money format.
    m_footer->setText(QStringLiteral("Items Processed: %1    Amount: %2    Tax: %3")
                          .arg(r.Items.size())
                          .arg(Money(amount), Money(gst)));
    if (m_items->topLevelItemCount() > 0)
        m_items->setCurrentItem(m_items->topLevelItem(0));
}

QString TfrmReconcile::StatusText(int panel) const
{
    // QList::value gives a null pointer for an index outside 0 to 5, so any other panel number
    // returns an empty string.
    return m_panels.value(panel) ? m_panels.value(panel)->text() : QString();
}

QString TfrmReconcile::FooterText() const
{
    return m_footer->text();
}

void TfrmReconcile::ReconcileClaims()
{
    if (!m_response) {
        ShowMessageBox(QStringLiteral("Select a response file to reconcile first!"), TMessageKind::Error);
        return;
    }
    if (!m_response->Complete) {
        // A response read only in part would mark some claims and leave the rest as if never answered.
        ShowMessageBox(QStringLiteral("This response file could not be read to its end, so it cannot be "
                                      "reconciled:\r\r") +
                           m_response->Problem,
                       TMessageKind::Error);
        return;
    }
    // Works on a copy, because the reload at the end replaces m_response while ZipPath,
    // BatchNumber and MinorCsid are still needed.
    const TResponse response = *m_response;
    TReconcileResult result;
    // The item list is disabled during the run and re-enabled on both paths. On an exception,
    // CurrentBatch and the log are left untouched.
    m_items->setEnabled(false);
    try {
        result = TReconciliation(*m_context.Db, m_quickReports).Run(response);
    } catch (...) {
        m_items->setEnabled(true);
        throw;
    }
    m_items->setEnabled(true);
    // The batch becomes the session's current one only after a successful run.
    m_context.State->CurrentBatch = response.BatchNumber;
    // Data can be absent. When it is present, the e-claims log is opened or refreshed and moved to
    // the row with this batch number and Minor CSID.
    if (m_context.Data) {
        TDataset& log = m_context.Data->eClaims_Log;
        if (log.IsOpen())
            log.Refresh();
        else
            log.Open();
        log.Locate({QStringLiteral("BATCH_NUMBER"), QStringLiteral("MINOR_CSID")},
                   {response.BatchNumber, response.MinorCsid});
    }
    // Re-created claims now match: the list shows them so.
    if (result.Recreated())
        LoadResponseFile(response.ZipPath);
}

QString TfrmReconcile::ItemListText() const
{
    QStringList lines;
    // In QString::arg a negative width pads on the right, so the text is left-aligned; a positive
    // width right-aligns. The widths are: name 30, client number 20, date 10, item 4, amount 12,
    // tax 10, each separated by one space. Names and client numbers are cut to their width so
    // later columns stay aligned.
    lines << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                 .arg(QStringLiteral("Name"), -30)
                 .arg(QStringLiteral("Client Number"), -20)
                 .arg(QStringLiteral("Serv. Date"), -10)
                 .arg(QStringLiteral("Item"), -4)
                 .arg(QStringLiteral("Amount"), 12)
                 .arg(QStringLiteral("Tax"), 10)
                 .arg(QStringLiteral("Error"));
    for (int i = 0; i < m_items->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_items->topLevelItem(i);
        lines << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                     .arg(item->text(ColName).left(30), -30)
                     .arg(item->text(ColClientNumber).left(20), -20)
                     .arg(item->text(ColServiceDate), -10)
                     .arg(item->text(ColItem), -4)
                     .arg(item->text(ColAmount), 12)
                     .arg(item->text(ColTax), 10)
                     .arg(item->text(ColError));
        // The error line, if any, follows its row indented by four spaces.
        if (item->childCount() > 0)
            lines << QStringLiteral("    ") + item->child(0)->text(0);
    }
    // A blank line, then the same footer the list shows.
    lines << QString() << m_footer->text();
    return lines.join(u'\n');
}

bool TfrmReconcile::CanPerform(TOperation operation, const QString& command) const
{
    // Legend actions, whose names end in Caption, are enabled so they draw normally; Perform does
    // nothing for them.
    if (operation == TOperation::Own)
        return command.endsWith(QLatin1String("Caption")); // the legend: shown, does nothing
    // Every other operation, including the base form's, is off in this view.
    if (operation != TOperation::Reconcile)
        return false;
    // Reconcile and print need a loaded response; Re-Unzip is always available.
    if (command == QLatin1String("dxbReconcile") || command == QLatin1String("dxbPrintReconcileList"))
        return m_response.has_value();
    return command == QLatin1String("dxbReUnzip");
}

void TfrmReconcile::Perform(TOperation operation, const QString& command)
{
    // Commands are told apart by name alone, whatever the operation.
    if (command == QLatin1String("dxbReconcile"))
        ReconcileClaims();
    else if (command == QLatin1String("dxbPrintReconcileList") && m_response)
        PreviewPlainText(QStringLiteral("Claims Processed in Batch ") +
                             QString::number(m_response->BatchNumber),
                         ItemListText(), this);
    else if (command == QLatin1String("dxbReUnzip")) {
        // The refill keeps the selection without any signal, so the kept file is reloaded
        // explicitly. If no selection was kept, choosing the first zip loads it through the
        // signal. An empty folder leaves the shown response as it was.
        FillList();
        if (m_files->currentItem())
            LoadResponseFile(QDir(m_context.EClaimFolder).filePath(m_files->currentItem()->text(0)));
        else if (m_files->topLevelItemCount() > 0)
            m_files->setCurrentItem(m_files->topLevelItem(0));
    }
}
