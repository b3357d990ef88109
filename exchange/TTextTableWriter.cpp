/*
 * Lays out a source as fixed-width plain text in two passes. The first pass sizes each column from
 * its caption, its footer and its data texts. The second writes the caption line, a rule, the rows
 * and an optional footer, ending each line with CR LF after stripping trailing spaces. Output
 * collects in a string, which is encoded to UTF-8 and written whenever it grows past 128 Ki
 * characters, and once more at the end.
 */
#include "exchange/TTextTableWriter.h"

#include "exchange/EExportError.h"
#include "exchange/TExportSource.h"

#include <QFileDevice>
#include <QIODevice>
#include <QVector>

namespace {

QString OneLine(QString text)
{
    // CR LF is replaced first so that it becomes one space rather than two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    text.replace(u'\t', u' ');
    return text;
}

QString Fit(const QString& text, int width, bool right)
{
    QString t = OneLine(text);
    // A text that is too long keeps width - 1 characters and ends in a tilde: with width 5,
    // abcdefg becomes abcd~.
    if (t.size() > width)
        t = t.left(width - 1) + u'~';
    return right ? t.rightJustified(width) : t.leftJustified(width);
}

} // namespace

void TTextTableWriter::Write(const TExportSource& source, QIODevice& device)
{
    const int columns = source.ColumnCount();
    QVector<int> widths(columns);
    QVector<bool> right(columns);
    for (int c = 0; c < columns; ++c) {
        widths[c] = std::max<int>(1, int(source.Caption(c).size()));
        right[c] = (source.Alignment(c) & Qt::AlignRight) != 0;
        widths[c] = std::max<int>(widths[c], int(source.Footer(c).size()));
    }
    for (int r = 0; r < source.RowCount(); ++r) {
        // Group captions do not widen any column.
        if (source.Kind(r) != TExportSource::TRowKind::Data)
            continue;
        for (int c = 0; c < columns; ++c)
            widths[c] = std::max<int>(widths[c], int(source.Text(r, c).size()));
    }
    int total = 0;
    for (int c = 0; c < columns; ++c) {
        widths[c] = std::min(widths[c], TTextTableWriter::MaxColumnWidth);
        // The total counts two separator spaces for each gap between columns: widths 3, 5 and 4
        // give a 16-character rule.
        total += widths[c] + (c > 0 ? 2 : 0);
    }

    QString out;
    auto flush = [&](bool force) {
        if (!force && out.size() < 128 * 1024)
            return;
        const QByteArray bytes = out.toUtf8();
        out.clear();
        if (device.write(bytes) != bytes.size()) {
            const auto* file = qobject_cast<const QFileDevice*>(&device);
            throw EExportError(QStringLiteral("Could not write %1: %2")
                                   .arg(file ? file->fileName() : QStringLiteral("the export file"),
                                        device.errorString()));
        }
    };
    auto endLine = [&](QString line) {
        while (line.endsWith(u' '))
            line.chop(1);
        out += line + QStringLiteral("\r\n");
    };
    auto cells = [&](auto text) {
        QString line;
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                line += QStringLiteral("  ");
            line += Fit(text(c), widths[c], right[c]);
        }
        endLine(line);
    };

    cells([&](int c) { return source.Caption(c); });
    endLine(QString(total, u'-'));
    for (int r = 0; r < source.RowCount(); ++r) {
        if (source.Kind(r) == TExportSource::TRowKind::Group)
            endLine(QString(source.Level(r) * 2, u' ') + OneLine(source.Text(r, 0)));
        else
            cells([&](int c) { return source.Text(r, c); });
        flush(false);
    }
    if (source.HasFooter()) {
        endLine(QString(total, u'-'));
        cells([&](int c) { return source.Footer(c); });
    }
    flush(true);
}
