/*
 * Builds an HTML page from a TExportSource with a single template, Render. Render produces the
 * page as consecutive string slices and passes each one to a sink. Write's sink encodes every
 * slice as UTF-8 and writes it to the device, throwing EExportError on a short write. ToHtml's
 * sink joins the slices into one string. A file export therefore holds only about one slice in
 * memory at a time, while ToHtml returns the whole page.
 */
#include "exchange/THtmlTableWriter.h"

#include "exchange/EExportError.h"
#include "exchange/TExportSource.h"

#include <QFileDevice>
#include <QIODevice>

namespace {

QString AlignAttribute(Qt::Alignment alignment)
{
    // Right wins over centre when both bits are set, and left alignment needs no attribute.
    if (alignment & Qt::AlignRight)
        return QStringLiteral(" align=\"right\"");
    if (alignment & Qt::AlignHCenter)
        return QStringLiteral(" align=\"center\"");
    return {};
}

// Rows are rendered in slices so that a large export never holds the whole page as one string.
template<class TSink>
void Render(const TExportSource& source, const QString& title, TSink&& sink)
{
    const int columns = source.ColumnCount();
    QString html;
    html += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n")
                .arg(title.toHtmlEscaped());
    html += QStringLiteral("<style>\ntable { border-collapse: collapse; font-family: sans-serif; font-size: 10pt; }\n"
                           "th, td { border: 1px solid #a0a0a0; padding: 2px 6px; }\n"
                           "th { background: #e0e0e0; }\n"
                           "tr.group td { background: #f0f0f0; font-weight: bold; }\n"
                           "tfoot td { background: #f8f8f8; font-weight: bold; }\n</style>\n</head>\n<body>\n");
    html += QStringLiteral("<table>\n<thead>\n<tr>");
    for (int c = 0; c < columns; ++c)
        html += QStringLiteral("<th%1>%2</th>").arg(AlignAttribute(source.Alignment(c)), source.Caption(c).toHtmlEscaped());
    html += QStringLiteral("</tr>\n</thead>\n");
    // The table foot comes before the body in the markup; browsers still draw tfoot at the bottom
    // of the table.
    if (source.HasFooter()) {
        html += QStringLiteral("<tfoot>\n<tr>");
        for (int c = 0; c < columns; ++c)
            html += QStringLiteral("<td%1>%2</td>")
                        .arg(AlignAttribute(source.Alignment(c)), source.Footer(c).toHtmlEscaped());
        html += QStringLiteral("</tr>\n</tfoot>\n");
    }
    html += QStringLiteral("<tbody>\n");
    // Alignments are computed once for the body because each Alignment call may scan the rows of
    // the source.
    QList<QString> aligns;
    for (int c = 0; c < columns; ++c)
        aligns.append(AlignAttribute(source.Alignment(c)));
    for (int r = 0; r < source.RowCount(); ++r) {
        if (source.Kind(r) == TExportSource::TRowKind::Group) {
            html += QStringLiteral("<tr class=\"group\"><td colspan=\"%1\" style=\"padding-left: %2em\">%3</td></tr>\n")
                        .arg(columns)
                        .arg(source.Level(r) * 1.5 + 0.5)
                        .arg(source.Text(r, 0).toHtmlEscaped());
        } else {
            html += QStringLiteral("<tr>");
            for (int c = 0; c < columns; ++c) {
                html += QStringLiteral("<td") + aligns.at(c) + u'>' + source.Text(r, c).toHtmlEscaped() +
                        QStringLiteral("</td>");
            }
            html += QStringLiteral("</tr>\n");
        }
        // A slice goes to the sink once it exceeds 128 Ki characters, counted in UTF-16 units
        // before encoding.
        if (html.size() > 128 * 1024) {
            sink(html);
            html.clear();
        }
    }
    html += QStringLiteral("</tbody>\n</table>\n</body>\n</html>\n");
    // The last slice carries the closing tags, so the sink is called at least once even for an
    // empty source.
    sink(html);
}

} // namespace

void THtmlTableWriter::Write(const TExportSource& source, QIODevice& device, const QString& title)
{
    Render(source, title, [&device](const QString& part) {
        const QByteArray bytes = part.toUtf8();
        // A short write throws from inside Render and stops the page where it is.
        if (device.write(bytes) != bytes.size()) {
            const auto* file = qobject_cast<const QFileDevice*>(&device);
            throw EExportError(QStringLiteral("Could not write %1: %2")
                                   .arg(file ? file->fileName() : QStringLiteral("the export file"),
                                        device.errorString()));
        }
    });
}

QString THtmlTableWriter::ToHtml(const TExportSource& source, const QString& title)
{
    QString all;
    Render(source, title, [&all](const QString& part) { all += part; });
    return all;
}
