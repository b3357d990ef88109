/*
 * Shows a claims batch file for inspection. The constructor loads a label list for each of the
 * five segment names from XML files. FormShow picks the current batch file, or falls back to
 * eclaims.txt, and LoadFile decodes it as code page 1252 into one upper-list row per line.
 * Choosing a row, by the user or by SelectLine, calls BreakUp, which finds the labels by the
 * line's first three characters and lists the labelled fields below. Labels must be loaded before
 * any file, because BreakUp only reads m_labels.
 */
#include "claims/ui/ParseBatchForm.h"

#include "claims/BatchFile.h"
#include "core/messages/TMessenger.h"
#include "core/routines/EDataPacketError.h"
#include "core/routines/TDataPacketReader.h"
#include "platform/CodePage1252.h"
#include "platform/FileLookup.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Record rows are cut to 255 characters. BreakUp is given the row's text, so it works on that cut
// text.
constexpr int RecordWidth = 255;
// Segment labels and field values are both cut to 50 characters, in the label files and in the
// lower list.
constexpr int FieldWidth = 50;

// Returns the SEGMENT labels of <segment>.xml in POSITION order. A file that cannot be found, a
// packet without both columns, and a reader error all become an ERefusal naming the path. Rows
// that share a position keep only the last label read. A position that is not a number reads as 0.
QStringList ReadLabels(const QString& folder, const QString& segment)
{
    const QString path = TFileLookup::FindFile(folder, segment + QStringLiteral(".xml"));
    if (path.isEmpty())
        throw ERefusal(
            QStringLiteral("The segment labels %1 are missing!")
                .arg(QDir::toNativeSeparators(QDir(folder).filePath(segment + QStringLiteral(".xml")))));
    try {
        const TDataPacket packet = TDataPacketReader::ReadFile(path);
        const int position = packet.FieldIndex(QStringLiteral("POSITION"));
        const int label = packet.FieldIndex(QStringLiteral("SEGMENT"));
        if (position < 0 || label < 0)
            throw ERefusal(QStringLiteral("%1 holds no POSITION and SEGMENT columns!")
                               .arg(QDir::toNativeSeparators(path)));
        // In field order, whatever the order of the rows.
        QMap<int, QString> byPosition;
        for (const QVector<QVariant>& row : packet.Rows)
            byPosition.insert(row.value(position).toInt(), row.value(label).toString().left(FieldWidth));
        // QMap::values comes out in ascending key order. For example, rows at positions 3, 1, 2
        // give their labels in the order 1, 2, 3.
        return byPosition.values();
    } catch (const EDataPacketError& error) {
        throw ERefusal(QDir::toNativeSeparators(path) + QStringLiteral(": ") +
                       QString::fromUtf8(error.what()));
    }
}

} // namespace

const QStringList& TfrmParseBatch::SegmentNames()
{
    static const QStringList names{"MSH", "Z12", "Z13", "Z14", "Z15"};
    return names;
}

TfrmParseBatch::TfrmParseBatch(const TBatchScreenContext& context, QWidget* parent)
    : TfrmCVBasicForm(parent), m_context(context)
{
    setWindowTitle(QStringLiteral("Parse Batch File"));
    // A refusal for any one segment leaves the constructor, so the view never opens with only some
    // of the labels loaded.
    for (const QString& segment : SegmentNames())
        m_labels.insert(segment, ReadLabels(m_context.XmlFolder, segment));

    auto* layout = new QVBoxLayout(Body());
    layout->setContentsMargins(0, 0, 0, 0);
    m_header = new QLabel(Body());
    m_header->setObjectName(QStringLiteral("lblParseBatch"));
    QFont bold = m_header->font();
    bold.setBold(true);
    m_header->setFont(bold);
    layout->addWidget(m_header);
    auto* split = new QSplitter(Qt::Vertical, Body());
    split->setObjectName(QStringLiteral("Splitter"));
    QFont fixed(QStringLiteral("Courier New"));
    fixed.setStyleHint(QFont::TypeWriter);
    m_records = new QTreeWidget(split);
    m_records->setObjectName(QStringLiteral("tvRecords"));
    m_records->setHeaderLabels({QStringLiteral("Record")});
    m_records->setRootIsDecorated(false);
    m_records->setFont(fixed);
    m_fields = new QTreeWidget(split);
    m_fields->setObjectName(QStringLiteral("tvFields"));
    m_fields->setHeaderLabels({QStringLiteral("Segment"), QStringLiteral("Value")});
    m_fields->setRootIsDecorated(false);
    m_fields->header()->resizeSection(0, 260);
    split->addWidget(m_records);
    split->addWidget(m_fields);
    split->setSizes({300, 400});
    layout->addWidget(split, 1);
    // The null check covers the list losing its current item, for example when it is cleared.
    connect(m_records, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item)
            BreakUp(item->text(0));
    });
}

void TfrmParseBatch::FormShow()
{
    TfrmCVBasicForm::FormShow();
    // An empty CurrentBatchFile means no batch has been chosen. If FindFile cannot locate
    // eclaims.txt, the plain folder path is still passed to LoadFile, and its failed open brings
    // up the error box.
    QString path = m_context.State->CurrentBatchFile;
    if (path.isEmpty()) {
        const QString found = TFileLookup::FindFile(m_context.EClaimFolder, QStringLiteral("eclaims.txt"));
        path = found.isEmpty() ? QDir(m_context.EClaimFolder).filePath(QStringLiteral("eclaims.txt")) : found;
    }
    LoadFile(path);
}

bool TfrmParseBatch::LoadFile(const QString& path)
{
    QFile file(path);
    const bool read = file.open(QIODevice::ReadOnly);
    const QString text = read ? TCodePage1252::Decode(file.readAll()) : QString();
    // Splits on any of the three line endings and drops empty parts, so blank lines never become
    // rows. The first remaining line must start with MSH.
    const QStringList lines =
        text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts);
    if (!read || lines.isEmpty() || !lines.first().startsWith(QLatin1String("MSH"))) {
        ShowMessageBox(QStringLiteral("Oops! That does not look like a batch file!"), TMessageKind::Error);
        return false;
    }
    {
        // Signals are blocked while the list is cleared and refilled, so no BreakUp runs for a
        // half-built list. SelectLine(0) then breaks up the first line explicitly.
        const QSignalBlocker block(m_records);
        m_records->clear();
        for (const QString& line : lines)
            new QTreeWidgetItem(m_records, {line.left(RecordWidth)});
    }
    m_header->setText(QStringLiteral("Parse Batch ") + BatchNumberOfLine(lines.first()));
    SelectLine(0);
    return true;
}

void TfrmParseBatch::SelectLine(int row)
{
    QTreeWidgetItem* item = m_records->topLevelItem(row);
    if (!item)
        return;
    // Making the already-current item current again emits no change signal, so in that case
    // BreakUp is called directly.
    if (m_records->currentItem() == item)
        BreakUp(item->text(0));
    else
        m_records->setCurrentItem(item);
}

void TfrmParseBatch::BreakUp(const QString& line)
{
    m_fields->clear();
    // A line whose first three characters, upper-cased, name no loaded segment leaves the field
    // list empty.
    const auto labels = m_labels.constFind(line.left(3).toUpper());
    if (labels == m_labels.constEnd())
        return;
    for (const TBatchField& field : BreakBatchLine(line, *labels))
        new QTreeWidgetItem(m_fields, {field.Segment.left(FieldWidth), field.Value.left(FieldWidth)});
    if (m_fields->topLevelItemCount() > 0)
        m_fields->setCurrentItem(m_fields->topLevelItem(0));
}

QString TfrmParseBatch::Header() const
{
    return m_header->text();
}
