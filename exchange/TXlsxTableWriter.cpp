/*
 * Writes an export source into a one-sheet XLSX workbook through libxlsxwriter. The file-local
 * TWorkbook owns the workbook handle: it opens it in constant-memory mode with Qt's temporary
 * folder, and if Close never succeeds, its destructor closes the handle and deletes the partial
 * file. Write then goes top to bottom: column widths, the caption row, each group or data row, and
 * the footer. Constant-memory mode needs rows written in ascending order, so the row counter only
 * ever grows. Each library error is passed to Check and becomes an EExportError naming the file.
 */
#include "exchange/TXlsxTableWriter.h"

#include "core/db/TDecimal.h"
#include "exchange/EExportError.h"
#include "exchange/TExportSource.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QVector>
#include <algorithm>
#include <xlsxwriter.h>

namespace {

// A sheet's name: at most 31 characters, none of []:*?/\ .
QString SheetName(const QString& wanted)
{
    // Forbidden characters are removed before trimming and cutting to 31, so "Q1/Q2: sales"
    // becomes "Q1Q2 sales"; a name left empty falls back to "Sheet1".
    QString name = wanted;
    name.remove(QRegularExpression(QStringLiteral("[\\[\\]:*?/\\\\]")));
    name = name.trimmed().left(31);
    return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

// Holds the open workbook: it is live between construction and Close, and the destructor only acts
// if Close was never reached.
class TWorkbook
{
public:
    explicit TWorkbook(const QString& fileName) : m_fileName(fileName)
    {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        // The temporary path is kept in a member so the pointer given to the library stays valid
        // for the whole life of the workbook.
        m_tmpDir = QDir::tempPath().toLocal8Bit();
        options.tmpdir = m_tmpDir.data();
        m_book = workbook_new_opt(QFile::encodeName(fileName).constData(), &options);
        if (!m_book)
            throw EExportError(QStringLiteral("Could not write %1").arg(fileName));
    }
    // A non-null handle here means Write left early through an exception, so the half-written file
    // is closed and then removed.
    ~TWorkbook()
    {
        if (m_book) {
            workbook_close(m_book); // an abandoned export; its error was reported already
            QFile::remove(m_fileName);
        }
    }
    lxw_workbook* Book() const { return m_book; }
    // The handle is cleared before the error check, so a failed close is not closed again by the
    // destructor and its file is not removed.
    void Close()
    {
        const lxw_error error = workbook_close(m_book);
        m_book = nullptr;
        if (error != LXW_NO_ERROR)
            throw EExportError(QStringLiteral("Could not write %1: %2")
                                   .arg(m_fileName, QString::fromUtf8(lxw_strerror(error))));
    }

private:
    QString m_fileName;
    QByteArray m_tmpDir;
    lxw_workbook* m_book = nullptr;
};

void Check(lxw_error error, const QString& fileName)
{
    // A text too long for a cell is cut rather than refused (see WriteText); anything else is a fault.
    if (error != LXW_NO_ERROR)
        throw EExportError(QStringLiteral("Could not write %1: %2")
                               .arg(fileName, QString::fromUtf8(lxw_strerror(error))));
}

// An invalid date leaves year, month and day at zero, which gives a time-only value; milliseconds
// become fractional seconds, so 12:30:15.250 gives sec 15.25.
lxw_datetime DateTime(const QDate& date, const QTime& time)
{
    lxw_datetime value{};
    if (date.isValid()) {
        value.year = date.year();
        value.month = date.month();
        value.day = date.day();
    }
    value.hour = time.hour();
    value.min = time.minute();
    value.sec = time.second() + time.msec() / 1000.0;
    return value;
}

} // namespace

void TXlsxTableWriter::Write(const TExportSource& source, const QString& fileName, const QString& sheetName)
{
    TWorkbook workbook(fileName);
    lxw_workbook* book = workbook.Book();
    // Without a sheet name, the file's complete base name is used, so "sales.q1.xlsx" names the
    // sheet "sales.q1".
    const QByteArray sheetUtf8 = SheetName(sheetName.isEmpty() ? QFileInfo(fileName).completeBaseName() : sheetName).toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(book, sheetUtf8.constData());
    if (!sheet)
        throw EExportError(QStringLiteral("Could not write %1").arg(fileName));

    // Every format is made before the first cell is written and belongs to the workbook, which
    // frees it on close.
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* boldRight = workbook_add_format(book);
    format_set_bold(boldRight);
    format_set_align(boldRight, LXW_ALIGN_RIGHT);
    lxw_format* money = workbook_add_format(book);
    format_set_num_format(money, "#,##0.00");
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "dd/mm/yyyy");
    lxw_format* dateTime = workbook_add_format(book);
    format_set_num_format(dateTime, "dd/mm/yyyy hh:mm");
    lxw_format* time = workbook_add_format(book);
    format_set_num_format(time, "hh:mm");

    const int columns = source.ColumnCount();
    // Widths from the captions and the first rows: enough to read a column without measuring them all.
    for (int c = 0; c < columns; ++c) {
        // Group rows are left out of the measure. For example, caption "Name" (4) with a longest
        // text of 10 gives 12; a text of 100 is held to 60, and a one-letter column still gets 6.
        int width = int(source.Caption(c).size());
        for (int r = 0; r < std::min(source.RowCount(), 500); ++r) {
            if (source.Kind(r) == TExportSource::TRowKind::Data)
                width = std::max(width, int(source.Text(r, c).size()));
        }
        Check(worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::clamp(width + 2, 6, 60), nullptr),
              fileName);
    }

    lxw_row_t row = 0;
    // The lambda captures row by reference, so it always writes into the row the loops have
    // reached; an empty text writes nothing and leaves the cell blank.
    auto writeText = [&](lxw_col_t column, const QString& text, lxw_format* format) {
        if (text.isEmpty())
            return;
        QByteArray utf8 = text.toUtf8();
        // A cell holds at most 32,767 characters.
        if (text.size() > 32767)
            utf8 = text.left(32767).toUtf8();
        Check(worksheet_write_string(sheet, row, column, utf8.constData(), format), fileName);
    };

    for (int c = 0; c < columns; ++c)
        writeText(lxw_col_t(c), source.Caption(c), (source.Alignment(c) & Qt::AlignRight) ? boldRight : bold);
    // Freezing one row keeps the captions in view while the rows below scroll.
    worksheet_freeze_panes(sheet, 1, 0);
    ++row;

    // Stays 0 until the first group row, so data rows before any group are never given an outline
    // level.
    int depth = 0; // the group depth the next data row sits at
    for (int r = 0; r < source.RowCount(); ++r, ++row) {
        if (source.Kind(r) == TExportSource::TRowKind::Group) {
            const int level = source.Level(r);
            // A top-level group row (level 0) stays unoutlined; deeper ones are capped at 7, the
            // deepest outline level the format supports.
            if (level > 0) {
                lxw_row_col_options options{};
                options.level = uint8_t(std::min(level, 7));
                Check(worksheet_set_row_opt(sheet, row, LXW_DEF_ROW_HEIGHT, nullptr, &options), fileName);
            }
            depth = level + 1;
            writeText(0, source.Text(r, 0), bold);
            continue;
        }
        if (depth > 0) {
            lxw_row_col_options options{};
            // Once inside a group, a data row takes its own Level rather than depth, and level 0
            // needs no row options.
            options.level = uint8_t(std::min(source.Level(r), 7));
            if (options.level > 0)
                Check(worksheet_set_row_opt(sheet, row, LXW_DEF_ROW_HEIGHT, nullptr, &options), fileName);
        }
        for (int c = 0; c < columns; ++c) {
            const QVariant value = source.Value(r, c);
            const lxw_col_t column = lxw_col_t(c);
            // An invalid or null value leaves the cell empty instead of writing a zero or an empty
            // text.
            if (!value.isValid() || value.isNull())
                continue;
            // TDecimal is a custom type, so it is tested before the switch; its text is parsed to
            // a double, and only scale 2 gets the money format.
            if (value.typeId() == qMetaTypeId<TDecimal>()) {
                const TDecimal d = value.value<TDecimal>();
                Check(worksheet_write_number(sheet, row, column, d.ToString().toDouble(),
                                             d.Scale() == 2 ? money : nullptr),
                      fileName);
                continue;
            }
            switch (value.typeId()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Double:
                Check(worksheet_write_number(sheet, row, column, value.toDouble(), nullptr), fileName);
                break;
            case QMetaType::QDate: {
                // A date is written at midnight so it is a whole day number shown as dd/mm/yyyy.
                lxw_datetime d = DateTime(value.toDate(), QTime(0, 0));
                Check(worksheet_write_datetime(sheet, row, column, &d, date), fileName);
                break;
            }
            case QMetaType::QDateTime: {
                const QDateTime t = value.toDateTime();
                lxw_datetime d = DateTime(t.date(), t.time());
                Check(worksheet_write_datetime(sheet, row, column, &d, dateTime), fileName);
                break;
            }
            case QMetaType::QTime: {
                // An empty date leaves the day part zero, so only the time of day is stored and
                // shown as hh:mm.
                lxw_datetime d = DateTime({}, value.toTime());
                Check(worksheet_write_datetime(sheet, row, column, &d, time), fileName);
                break;
            }
            default:
                // Any other type is written as the source's display text, not the raw value.
                writeText(column, source.Text(r, c), nullptr);
            }
        }
    }
    // The row loop's increment leaves row one past the last data row, so the footer lands directly
    // below it.
    if (source.HasFooter()) {
        for (int c = 0; c < columns; ++c)
            writeText(lxw_col_t(c), source.Footer(c), (source.Alignment(c) & Qt::AlignRight) ? boldRight : bold);
    }
    // Only a successful close here keeps the file; any earlier throw lets the destructor delete
    // it.
    workbook.Close();
}
