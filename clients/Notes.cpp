/*
 * Builds a printable QTextDocument of a client's notes: a bold 14-point title, then for each
 * dataset row a bold heading of the note's date, description and practitioner, with the note body
 * under it. Bodies that look like RTF go through TRtfReader with their formatting; bodies it
 * rejects, and bodies that are not RTF, go in as plain text.
 */
#include "clients/Notes.h"

#include "core/data/TDataset.h"
#include "richtext/ERtfError.h"
#include "richtext/TRtfReader.h"

#include <QTextCursor>
#include <QTextDocument>

bool TNotes::CanPrint(const TDataset& notes)
{
    return notes.IsOpen() && !notes.IsEditing() && notes.RowCount() > 0;
}

std::unique_ptr<QTextDocument> TNotes::Printout(TDataset& notes, const QString& clientName)
{
    auto document = std::make_unique<QTextDocument>();
    QTextCursor cursor(document.get());
    QTextCharFormat title;
    title.setFontPointSize(14);
    title.setFontWeight(QFont::Bold);
    QTextCharFormat heading;
    heading.setFontPointSize(10);
    heading.setFontWeight(QFont::Bold);
    QTextBlockFormat gap;
    gap.setTopMargin(12);

    cursor.insertText(QStringLiteral("Notes: ") + clientName, title);
    if (!notes.IsOpen())
        notes.Open();
    notes.FetchAll();
    notes.DisableControls();
    // The current row is saved here and moved back to after the loop, but only when it is a valid
    // index (0 or more).
    const int current = notes.CurrentRow();
    for (int row = 0; row < notes.RowCount(); ++row) {
        const auto value = [&](const char* field) { return notes.RowValue(row, QString::fromLatin1(field)); };
        // The date always comes first. DESCRIPTION and PRACTITIONER are added only when they are
        // non-blank after trimming, so a note with neither gets a heading of the date alone.
        QStringList parts{value("NOTE_DATE").toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"))};
        for (const char* field : {"DESCRIPTION", "PRACTITIONER"})
            if (const QString text = value(field).toString().trimmed(); !text.isEmpty())
                parts << text;
        cursor.insertBlock(gap, heading);
        cursor.insertText(parts.join(QStringLiteral(" - ")), heading);
        // Resetting both formats keeps the heading's bold 10-point style out of the note body.
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        const QByteArray text = value("NOTE").toString().toUtf8();
        bool inserted = false;
        if (TRtfReader::LooksLikeRtf(text)) {
            try {
                TRtfReader::Insert(text, cursor);
                inserted = true;
            } catch (const ERtfError&) {
                // A damaged note still prints: as the text it holds.
            }
        }
        if (!inserted)
            cursor.insertText(value("NOTE").toString(), QTextCharFormat());
    }
    if (current >= 0)
        notes.MoveTo(current);
    notes.EnableControls();
    return document;
}
