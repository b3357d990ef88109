/*
 * Builds and runs the label settings dialog and the label print preview around a TLabelSettings
 * value. On each change the dialog copies every spin box into its settings, lets Normalise bring
 * them into line and writes the result back to the boxes. ProgramLabelSettings keeps one
 * process-wide copy of the sheet values; PreviewLabels seeds each run from it and writes the sheet
 * back to it. PrintRecordLabel turns a list's current row into a single label and sends it down
 * the same path.
 */
#include "forms/LabelsForm.h"

#include "core/data/TDataSession.h"
#include "core/data/TDataset.h"
#include "core/data/TField.h"
#include "core/dm/TdmData.h"
#include "core/messages/TMessenger.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/TSettings.h"
#include "forms/FormContext.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The range is set before the value, so a value above the maximum or below zero is clamped by the
// spin box rather than kept.
QSpinBox* AddBox(QFormLayout* form, const char* name, const QString& caption, int value, int maximum)
{
    auto* box = new QSpinBox(form->parentWidget());
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(0, maximum);
    box->setValue(value);
    form->addRow(caption, box);
    return box;
}

} // namespace

TfrmLabels::TfrmLabels(const TLabelSettings& settings, bool mailing, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_mailing(mailing)
{
    setObjectName(QStringLiteral("frmLabels"));
    setWindowTitle(QStringLiteral("  Label Settings"));
    auto* layout = new QVBoxLayout(this);
    auto* sheet = new QGroupBox(QStringLiteral("Label Sheet"), this);
    auto* sheetRows = new QFormLayout(sheet);
    m_down = AddBox(sheetRows, "LabelsDown", QStringLiteral("Labels Down"), settings.Down, 99);
    m_across = AddBox(sheetRows, "LabelsAcross", QStringLiteral("Labels Across"), settings.Across, 20);
    m_margin =
        AddBox(sheetRows, "LabelsTopMargin", QStringLiteral("Page Top Margin (mm)"), settings.TopMargin, 100);
    auto* printing = new QGroupBox(QStringLiteral("Printing"), this);
    auto* printRows = new QFormLayout(printing);
    m_column = AddBox(printRows, "StartColumn", QStringLiteral("Start at Column"), settings.StartColumn, 20);
    m_row = AddBox(printRows, "StartRow", QStringLiteral("Start at Row"), settings.StartRow, 99);
    m_copies = AddBox(printRows, "Copies", QStringLiteral("Print Each Label    x"), settings.Copies, 9999);
    layout->addWidget(sheet);
    layout->addWidget(printing);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Every box leads into Changed; the call after the loop normalises the values the dialog was
    // opened with before the user sees them.
    for (QSpinBox* box : {m_down, m_across, m_margin, m_column, m_row, m_copies})
        connect(box, &QSpinBox::valueChanged, this, [this] { Changed(); });
    Changed();
}

void TfrmLabels::Changed()
{
    // The setValue calls below emit valueChanged, which re-enters Changed; the flag makes those
    // echoes return at once.
    if (m_updating)
        return;
    // Enter in a box reports its value again unchanged: only a different sheet proposes new copies.
    const bool sheetChanged = m_down->value() != m_settings.Down || m_across->value() != m_settings.Across;
    // The sheet test above reads the old settings, so it has to run before they are overwritten
    // here.
    m_settings.Down = m_down->value();
    m_settings.Across = m_across->value();
    m_settings.TopMargin = m_margin->value();
    m_settings.StartColumn = m_column->value();
    m_settings.StartRow = m_row->value();
    m_settings.Copies = m_copies->value();
    // Normalise gets the mailing flag and whether the sheet size changed, and may change any of
    // the values; the boxes are then set from its result.
    m_settings.Normalise(m_mailing, sheetChanged);
    m_updating = true;
    m_down->setValue(m_settings.Down);
    m_across->setValue(m_settings.Across);
    m_margin->setValue(m_settings.TopMargin);
    m_column->setValue(m_settings.StartColumn);
    m_row->setValue(m_settings.StartRow);
    m_copies->setValue(m_settings.Copies);
    m_updating = false;
}

TLabelSettings& ProgramLabelSettings(const TSettings* settings)
{
    // A function-local static: one sheet for the whole process, filled from the settings the first
    // time a non-null TSettings is passed. A call with null before that returns the defaults and
    // leaves the read still pending.
    static TLabelSettings sheet;
    static bool read = false;
    if (!read && settings) {
        read = true;
        sheet.Across = settings->ReadInteger(Setting::LabelsAcross);
        sheet.Down = settings->ReadInteger(Setting::LabelsDown);
        sheet.TopMargin = settings->ReadInteger(Setting::LabelsTopMargin);
        sheet.Normalise(true, false);
    }
    return sheet;
}

bool PreviewLabels(QWidget* parent, const TSettings* settings, const QList<QStringList>& labels, bool mailing)
{
    if (labels.isEmpty()) {
        ShowMessageBox(QString::fromLatin1(LabelSheet::NoRecordsText), TMessageKind::Warning);
        return false;
    }
    TLabelSettings& program = ProgramLabelSettings(settings);
    // Each run starts from the program's sheet but at column 1, row 1 and one copy, so start
    // position and copies never carry over between runs.
    TLabelSettings run = program;
    run.StartColumn = 1;
    run.StartRow = 1;
    run.Copies = 1;
    TfrmLabels dialog(run, mailing, parent);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The sheet is kept whichever button closed the dialog; the run goes on only with "&OK".
    run = dialog.Settings();
    // Only the sheet fields go back into the program copy, even when the dialog was cancelled.
    program.Across = run.Across;
    program.Down = run.Down;
    program.TopMargin = run.TopMargin;
    if (!accepted)
        return false;
    const QList<QStringList> sequence = LabelSheet::Sequence(labels, run.Skip(), run.SheetCopies());
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(QStringLiteral("Labels"));
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(QStringLiteral("Labels"));
    // The lambda holds sequence and run by reference; both outlive the preview because exec()
    // blocks until it closes. Each paint request prints the same sequence.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&sequence, &run](QPrinter* device) { LabelSheet::Print(*device, sequence, run); });
    preview.exec();
    return true;
}

void PrintRecordLabel(QWidget* parent, const TFormContext& context, TDataset& list, const QString& table)
{
    // No data module, a closed list or no current row means no label.
    if (!context.Data || !list.IsOpen() || list.CurrentRow() < 0)
        return;
    list.CheckBrowseMode();
    QVariantMap row;
    // Field names are upper-cased as keys, so RecordAddress sees them in one case whatever case
    // the dataset uses.
    for (int i = 0; i < list.DataFieldCount(); ++i)
        row.insert(list.Field(i).FieldName().toUpper(), list.Field(i).Value());
    const QStringList lines = LabelSheet::RecordAddress(context.Data->Session().Connection(), table, row);
    // An empty address opens no dialog; otherwise the lines form one label, printed as a
    // non-mailing run.
    if (!lines.isEmpty())
        PreviewLabels(parent, context.Settings, {lines}, false);
}
