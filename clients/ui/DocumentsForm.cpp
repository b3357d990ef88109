/*
 * Documents screen for the current client: a record card whose editors show the stored image and
 * the linked file's path, plus scanning, viewing, printing and linking commands. FormCreate
 * installs an editor factory that gives the DOCUMENT and DOCUMENT_PATH rows their own editors,
 * then adds the rows before the base FormCreate runs. Documents commands go through CanPerform and
 * Perform to ScanDocument and ViewDocument. The image editor's menu calls PrintImage, and the path
 * editor's button calls LinkDocument. Each scan builds a new scanner from the m_scanner factory.
 */
#include "clients/ui/DocumentsForm.h"
#include "clients/ui/CardParts.h"

#include "clients/Documents.h"
#include "clients/Scanner.h"
#include "clients/ui/ScanToDialog.h"
#include "core/data/TDataset.h"
#include "core/dm/TdmData.h"
#include "core/shell/CommandGroups.h"
#include "core/messages/TMessenger.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/TSettings.h"
#include "widgets/TDataGrid.h"
#include "widgets/TRecordCard.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolButton>

using CardParts::Row;
using CardParts::HideListColumn;

namespace {

// "Document Image": the stored picture, scaled into the row; its menu prints it.
class TImageEditor : public TCardEditor
{
public:
    // The label is redrawn whenever the dataset's current row, row contents or state change.
    // Because the label is the connection context, these links end when the label is destroyed.
    TImageEditor(TDataset& dataset, TfrmDocuments* form, QWidget* parent)
        : m_dataset(dataset), m_label(new QLabel(parent))
    {
        m_label->setObjectName(QStringLiteral("cxImage"));
        m_label->setMinimumHeight(220);
        m_label->setAlignment(Qt::AlignCenter);
        m_label->setContextMenuPolicy(Qt::CustomContextMenu);
        auto* print = new QAction(QStringLiteral("Print"), m_label);
        print->setObjectName(QStringLiteral("PrintImage"));
        QObject::connect(print, &QAction::triggered, form, [form] { RunGuarded([form] { form->PrintImage(); }); });
        QObject::connect(m_label, &QWidget::customContextMenuRequested, m_label, [this, print](const QPoint& at) {
            QMenu menu;
            // Print is enabled each time the menu opens, so it follows the row that is current at
            // that moment.
            print->setEnabled(!TDocuments::StoredImage(m_dataset).isNull());
            menu.addAction(print);
            menu.exec(m_label->mapToGlobal(at));
        });
        QObject::connect(&dataset, &TDataset::CurrentChanged, m_label, [this] { Show(); });
        QObject::connect(&dataset, &TDataset::RowChanged, m_label, [this] { Show(); });
        QObject::connect(&dataset, &TDataset::StateChanged, m_label, [this] { Show(); });
        Show();
    }
    QWidget* Widget() const override { return m_label; }
    // The image has no text form, so the editor reports an empty string.
    QString Text() const override { return {}; }

private:
    void Show()
    {
        // A closed dataset shows an empty label rather than reading the field.
        const QImage image = m_dataset.IsOpen() ? TDocuments::StoredImage(m_dataset) : QImage();
        if (image.isNull()) {
            m_label->setPixmap(QPixmap());
            m_label->setText(QString());
            return;
        }
        // The image is fitted inside 320×320 keeping its proportions; e.g. a 1600×1200 image
        // becomes 320×240.
        m_label->setPixmap(QPixmap::fromImage(image.scaled(QSize(320, 320), Qt::KeepAspectRatio,
                                                           Qt::SmoothTransformation)));
    }
    TDataset& m_dataset;
    QLabel* m_label;
};

// "Document Path" with its ellipsis button.
class TPathEditor : public TCardEditor
{
public:
    // Wraps the card's default text editor: its widget is moved into the box with stretch 1, so
    // the text takes the width beside the "..." button. Text, SetEditing and Commit are passed on
    // to it.
    TPathEditor(std::unique_ptr<TCardEditor> text, TfrmDocuments* form, QWidget* parent)
        : m_text(std::move(text)), m_box(new QWidget(parent))
    {
        auto* layout = new QHBoxLayout(m_box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(2);
        m_text->Widget()->setParent(m_box);
        layout->addWidget(m_text->Widget(), 1);
        auto* button = new QToolButton(m_box);
        button->setObjectName(QStringLiteral("btnDocumentPath"));
        button->setText(QStringLiteral("..."));
        layout->addWidget(button);
        QObject::connect(button, &QToolButton::clicked, form, [form] { RunGuarded([form] { form->LinkDocument(); }); });
    }
    QWidget* Widget() const override { return m_box; }
    QString Text() const override { return m_text->Text(); }
    void SetEditing(bool editing) override { m_text->SetEditing(editing); }
    void Commit() override { m_text->Commit(); }

private:
    std::unique_ptr<TCardEditor> m_text;
    QWidget* m_box;
};

} // namespace

TfrmDocuments::TfrmDocuments(const TFormContext& context, QWidget* parent)
    : TfrmData(context, context.Data->Documents, parent)
{
    setObjectName(QStringLiteral("frmDocuments"));
    AddCommandGroups(TCommandGroups::SetFor(QStringLiteral("TfrmDocuments")));
    setWindowTitle(QStringLiteral("Documents"));
    SetHelpKeyword(QStringLiteral("Documents"));
    // A factory rather than one scanner: ScanDocument calls it once per scan and drops the scanner
    // afterwards.
    m_scanner = [] { return std::make_unique<TSaneScanner>(TSaneScanner::OptionsFromEnvironment()); };
}

TfrmDocuments::~TfrmDocuments() = default;

void TfrmDocuments::FormCreate()
{
    TRecordCard* card = Card();
    // DOCUMENT gets the image editor and DOCUMENT_PATH gets the default editor wrapped with a
    // browse button. Every other field gets the default editor unchanged.
    card->SetEditorFactory([this, fallback = DefaultCardEditorFactory()](
                               const TCardRow& row, TDataset& dataset, QWidget* parent) -> std::unique_ptr<TCardEditor> {
        if (row.FieldName == QLatin1String("DOCUMENT"))
            return std::make_unique<TImageEditor>(dataset, this, parent);
        if (row.FieldName == QLatin1String("DOCUMENT_PATH"))
            return std::make_unique<TPathEditor>(fallback(row, dataset, parent), this, parent);
        return fallback(row, dataset, parent);
    });
    card->AddRow(Row("DOCUMENT_NAME", "Document Name"));
    card->AddRow(Row("DOCUMENT_PATH", "Document Path"));
    card->AddRow(Row("DOCUMENT", "Document Image", TCardEditorKind::Memo));
    Dataset().SetFieldOrder({QStringLiteral("DOCUMENT_NAME"), QStringLiteral("DOCUMENT_PATH")});
    TfrmData::FormCreate();
    // The stored image column is kept out of the list grid; this runs after the base set-up.
    HideListColumn(List(), Dataset(), QStringLiteral("DOCUMENT"));
    connect(List()->View(), &QAbstractItemView::doubleClicked, this, [this] { RunGuarded([this] { ViewDocument(); }); });
}

// Scan needs an open, writable documents dataset and a current client with a non-null CLIENT_PK.
// View needs a row with no stored image and a path that is not blank after trimming, e.g. "   "
// counts as blank. Any other Documents command is refused.
bool TfrmDocuments::CanPerform(TOperation operation, const QString& command) const
{
    if (operation != TOperation::Documents)
        return TfrmData::CanPerform(operation, command);
    const TDataset& documents = Dataset();
    if (command == QLatin1String("dxbScanDocument"))
        return documents.IsOpen() && !documents.IsReadOnly() &&
               !Context().Data->Clients.FieldValue(QStringLiteral("CLIENT_PK")).isNull();
    if (command == QLatin1String("dxbViewDocument"))
        return documents.IsOpen() && documents.FieldValue(QStringLiteral("DOCUMENT")).isNull() &&
               !documents.FieldValue(QStringLiteral("DOCUMENT_PATH")).toString().trimmed().isEmpty();
    return false;
}

void TfrmDocuments::Perform(TOperation operation, const QString& command)
{
    if (operation != TOperation::Documents) {
        TfrmData::Perform(operation, command);
        return;
    }
    // Documents commands other than these two do nothing.
    if (command == QLatin1String("dxbScanDocument"))
        ScanDocument();
    else if (command == QLatin1String("dxbViewDocument"))
        ViewDocument();
}

void TfrmDocuments::ScanDocument()
{
    TDataset& documents = Dataset();
    // Edit mode is settled through CheckBrowseMode before the target dialog opens.
    documents.CheckBrowseMode();
    TdlgScanTo target(this);
    if (target.exec() != QDialog::Accepted)
        return;
    QString file;
    TdmData& dm = *Context().Data;
    // Only an external-file target asks for a file name. The proposal is built from the
    // ScannedDocsDir setting, the client key and a generator value. Cancelling, or choosing no
    // file, abandons the scan; for other targets the file name stays empty.
    if (target.Target() == TScanTarget::ExternalFile) {
        const QString folder = Context().Settings ? Context().Settings->ReadText(Setting::ScannedDocsDir) : QString();
        const QString proposed = TDocuments::ProposedScanFile(
            folder, dm.Clients.FieldValue(QStringLiteral("CLIENT_PK")).toLongLong(),
            TDocuments::GeneratorValue(dm.Session().Connection()));
        QFileDialog dialog(this, QStringLiteral("Save scan to JPEG file"), proposed,
                           QStringLiteral("JPEG File (*.jpg)"));
        dialog.setObjectName(QStringLiteral("SaveDialog"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("jpg"));
        dialog.selectFile(proposed);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        file = dialog.selectedFiles().constFirst();
    }
    // JPEG quality comes from the settings, or 70 when the form has none.
    const int quality = Context().Settings ? Context().Settings->ReadInteger(Setting::JPGQuality) : 70;
    const std::unique_ptr<IScanner> scanner = m_scanner();
    TDocuments::Scan(*scanner, documents, target.Target(), file, quality);
}

void TfrmDocuments::ViewDocument()
{
    TDocuments::ViewDocument(Dataset());
}

// With no stored image nothing happens, and a cancelled print dialog returns quietly. Only a
// failed paint reports an error.
void TfrmDocuments::PrintImage()
{
    const QImage image = TDocuments::StoredImage(Dataset());
    if (image.isNull())
        return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("dlgPrintImage"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!TDocuments::PaintImage(printer, image))
        ShowMessageBox(QStringLiteral("The picture could not be printed."), TMessageKind::Error);
}

// The file dialog opens in the folder of the current path, e.g. "/docs/a/b.pdf" opens in
// "/docs/a". An empty path leaves the folder to the dialog.
void TfrmDocuments::LinkDocument()
{
    TDataset& documents = Dataset();
    const QString current = documents.FieldValue(QStringLiteral("DOCUMENT_PATH")).toString();
    const QString folder = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
    const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("Link to Document or File"), folder);
    // A cancelled dialog gives an empty name. A chosen file is only stored while the dataset is
    // being edited; otherwise the choice is dropped.
    if (chosen.isEmpty() || !documents.IsEditing())
        return;
    documents.FieldByName(QStringLiteral("DOCUMENT_PATH")).SetValue(chosen);
}
