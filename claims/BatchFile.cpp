/*
 * Turns claim rows into the pipe-separated lines of an e-claim batch file, and reads such files
 * back: their batch number, their fields for display, the order of the file list and the next
 * number to use. A TBatchWriter is built once per batch, and the constructor writes the two header
 * lines. Add is then called once per row in selection order; it keeps the voucher, date and item
 * of the row before, so that a follow-up item can join the claim line ahead of it. Finish appends
 * the trailer to a copy of the lines, and FileText or FileBytes turn those lines into file
 * content. Every value is checked for separators before any line is built.
 */
#include "claims/BatchFile.h"

#include "core/routines/TextRoutines.h"
#include "platform/CodePage1252.h"

#include <QFile>

namespace {

QString YesNo(bool value)
{
    return value ? QStringLiteral("Y") : QStringLiteral("N");
}

// A null or invalid value is written as "0"; any other value is written as a whole number, e.g. 25
// gives "25".
QString Integer(const QVariant& value)
{
    return value.isValid() && !value.isNull() ? QString::number(value.toLongLong()) : QStringLiteral("0");
}

bool IsPaired(const QString& item)
{
    return item == u"777" || item == u"888";
}

bool IsReplacement(const QString& item)
{
    return item == u"760" || item == u"840" || item == u"850";
}

// The file has no escapes: a separator or a line break inside a value would shift every field after it.
void CheckField(const QString& owner, const char* field, const QString& value)
{
    // The owner comes first in the message, e.g. "Claim 1234: item holds ...", and "\r\r" splits
    // the text into paragraphs for the message box.
    if (value.contains(u'|') || value.contains(u'\r') || value.contains(u'\n'))
        throw EBatchField(owner + QStringLiteral(": ") + QString::fromLatin1(field) +
                          QStringLiteral(" holds \"|\" or a line break, which the batch file cannot "
                                         "carry.\r\rPlease correct it and prepare the batch again."));
}

// Every line ends with a "|", e.g. {"Z15","TRL"} gives "Z15|TRL|". BreakBatchLine depends on this,
// because it only emits a field when it meets a "|".
QString Line(const QStringList& fields)
{
    return fields.join(u'|') + u'|';
}

} // namespace

TBatchWriter::TBatchWriter(int batchNumber, const TBatchProvider& provider, const QDate& today)
    : m_provider(provider)
{
    const QString owner = QStringLiteral("The provider");
    CheckField(owner, "MINOR_CSID", provider.MinorCsid);
    CheckField(owner, "PROVIDER_NUMBER", provider.ProviderNumber);
    CheckField(owner, "CONTRACTOR", provider.Contractor);
    CheckField(owner, "ABN", provider.Abn);
    CheckField(owner, "ABN_EXTENSION", provider.AbnExtension);
    // Blanks are removed only from the kept copy, which the claim lines use, e.g. "12 345" is
    // written as "12345". The header line does not carry the ABN.
    m_provider.Abn.remove(u' ');

    // The fixed prefix up to and including "Z11|" is 25 characters, so the batch number starts at
    // character 26 and ends before "|P". BatchNumberOfLine reads it from exactly there, so both
    // must change together. Batch 18 gives "...Z10^Z11|18|P|2.3||||||||".
    m_lines << QStringLiteral("MSH|||^~\\&|||||||Z10^Z11|") + QString::number(batchNumber) +
                   QStringLiteral("|P|2.3||||||||");
    // The provider number and the contractor are upper-cased here on the header only; the claim
    // lines do not carry them.
    m_lines << Line({QStringLiteral("Z12"), provider.MinorCsid, QStringLiteral("HDR"), QStringLiteral("CON"),
                     QStringLiteral("CLAIM RECORDS FOR PROCESSING"), QStringLiteral("TAX INVOICE"),
                     Date(today), QStringLiteral("HIC"), provider.ProviderNumber.toUpper(),
                     provider.Contractor.toUpper(), QStringLiteral("DEPARTMENT OF HEALTH AND AGED CARE"),
                     QStringLiteral("83605426759"), QString(), QStringLiteral("PROD"), QStringLiteral("03")});
}

void TBatchWriter::Add(const TBatchRow& row)
{
    // Every field is checked before any line is appended, and the tracking fields are only updated
    // at the end, so a refused row changes neither m_lines nor the counts.
    const QString owner = QStringLiteral("Claim ") + row.ClaimId;
    CheckField(owner, "claim_id", row.ClaimId);
    CheckField(owner, "item", row.Item);
    CheckField(owner, "ohs_number", row.OhsNumber);
    CheckField(owner, "l_tier", row.LTier);
    CheckField(owner, "r_tier", row.RTier);
    CheckField(owner, "authorised_person", row.AuthorisedPerson);
    CheckField(owner, "client_name", row.ClientName);
    CheckField(owner, "site_number", row.SiteNumber);
    CheckField(owner, "practitioner_number", row.PractitionerNumber);
    CheckField(owner, "l_device_code", row.LDeviceCode);
    CheckField(owner, "r_device_code", row.RDeviceCode);

    // A paired item never opens a claim line of its own; its item line follows whichever claim
    // line was written last.
    const bool paired = IsPaired(row.Item);
    if (!paired) {
        // A follow-up item of a replacement on the same voucher and day travels under the replacement's
        // claim line.
        const bool underPrevious = !m_first &&
                                   row.OhsNumber.compare(m_previousOhsNumber, Qt::CaseInsensitive) == 0 &&
                                   row.ServiceDate == m_previousServiceDate &&
                                   (row.Item == u"930" || row.Item == u"940") && m_previousWasReplacement;
        // Example: a row "760" on voucher "AB1", then a row "930" on voucher "ab1" on the same
        // day. The voucher is compared without case, so the second row gets only an item line, and
        // Claims counts 1 while Items counts 2.
        if (!underPrevious) {
            // The fourth field is PairedItems + 1: a client with two paired claims that day gets
            // "3", and one with none gets "1".
            m_lines << Line({QStringLiteral("Z13"),
                             QStringLiteral("CLM"),
                             row.ClaimId,
                             QString::number(row.PairedItems + 1),
                             QString(),
                             row.OhsNumber,
                             row.LTier,
                             row.RTier,
                             Integer(row.L3fahl),
                             Integer(row.R3fahl),
                             Money(row.TotalClientPays),
                             row.AuthorisedPerson,
                             YesNo(row.AuthorisedPersonSigned.isValid()),
                             Date(row.AuthorisedPersonSigned),
                             m_provider.Abn,
                             m_provider.AbnExtension,
                             YesNo(m_provider.GstRegistered),
                             YesNo(m_provider.GstExempt),
                             YesNo(row.WillPayFee),
                             Money(row.MaintenanceAmount),
                             YesNo(row.StillEligible),
                             row.ClientName,
                             YesNo(row.ClientSigned.isValid()),
                             Date(row.ClientSigned)});
            // Counts claim lines, not rows; the trailer reports this number.
            ++m_claims;
        }
    }
    // A paired item at the very start has no claim line to belong to.
    if (!(paired && m_first)) {
        // The item line's id is the item followed by the claim id, e.g. item "930" of claim "1234"
        // gives "9301234". The last four amounts add the item figures to the fitting figures.
        m_lines << Line({QStringLiteral("Z14"),
                         QStringLiteral("ITM"),
                         row.Item + row.ClaimId,
                         row.Item,
                         Money(row.ItemAmount),
                         Money(row.ItemTax),
                         QStringLiteral("0.00"),
                         Money(row.ItemTotal),
                         Date(row.ServiceDate),
                         Date(row.RehabDate),
                         row.SiteNumber,
                         row.PractitionerNumber,
                         row.LDeviceCode,
                         Date(row.LFittingDate),
                         Money(row.LClientPays),
                         Money(row.LAmount),
                         Money(row.LTax),
                         QStringLiteral("0.00"),
                         Money(row.LTotal),
                         row.RDeviceCode,
                         Date(row.RFittingDate),
                         Money(row.RClientPays),
                         Money(row.RAmount),
                         Money(row.RTax),
                         QStringLiteral("0.00"),
                         Money(row.RTotal),
                         Money(row.ItemAmount + row.FittingAmount),
                         Money(row.ItemTax + row.FittingTax),
                         QStringLiteral("0.00"),
                         Money(row.ItemTotal + row.FittingTotal)});
        ++m_items;
    }
    // Updated for every accepted row, paired ones too. With 760, 777 and 930 on the same voucher
    // and day, the "777" row sets m_previousWasReplacement to false, so the "930" row gets its own
    // claim line.
    m_first = false;
    m_previousOhsNumber = row.OhsNumber;
    m_previousServiceDate = row.ServiceDate;
    m_previousWasReplacement = IsReplacement(row.Item);
}

QStringList TBatchWriter::Finish(const QDateTime& preparedAt)
{
    // Works on a copy, so m_lines stays as it is and a second call does not add a second trailer.
    // With 3 claims and 5 items the trailer is "Z15|TRL|3|5|<ddMMyyyy HH:mm:ss>|".
    QStringList lines = m_lines;
    lines << QStringLiteral("Z15|TRL|%1|%2|%3|")
                 .arg(m_claims)
                 .arg(m_items)
                 .arg(preparedAt.toString(QStringLiteral("ddMMyyyy HH:mm:ss")));
    return lines;
}

QString TBatchWriter::FileText(const QStringList& lines)
{
    QString text;
    // CR LF follows every line, the last one included.
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

QByteArray TBatchWriter::FileBytes(const QStringList& lines)
{
    return TCodePage1252::Encode(FileText(lines));
}

QString TBatchWriter::Money(const TDecimal& value)
{
    // Rounded to two decimal places before it is turned into text.
    return value.Rounded(2).ToString();
}

QString TBatchWriter::Date(const QDate& date)
{
    // An invalid or null date gives an empty field, which BreakBatchLine shows as "NULL".
    return date.isValid() ? date.toString(QStringLiteral("ddMMyyyy")) : QString();
}

QString BatchNumberOfLine(const QString& firstLine)
{
    // For "MSH|||^~\&|||||||Z10^Z11|18|P|2.3...", rest is "18|P|2.3..." and the result is "18".
    // Without "|P" the whole rest is taken, and a line of 25 characters or fewer gives an empty
    // number.
    const QString rest = firstLine.mid(25);
    const int end = rest.indexOf(QStringLiteral("|P"));
    QString number = end < 0 ? rest : rest.left(end);
    while (!number.isEmpty() && number.back().isSpace())
        number.chop(1);
    return number;
}

QString BatchNumberOfFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Only the first line is read, and its trailing CR and LF are stripped before parsing.
    QByteArray first = file.readLine(4096);
    while (first.endsWith('\n') || first.endsWith('\r'))
        first.chop(1);
    return BatchNumberOfLine(TCodePage1252::Decode(first));
}

QString PreviousCopyName(const QString& base, int number, const std::function<bool(const QString&)>& exists)
{
    // With base "ECLAIMS" and number 17: "ECLAIMS.17" if free, otherwise "ECLAIMS.17[1]", then
    // "ECLAIMS.17[2]", and so on, up to the first name that exists reports as free.
    const QString plain = base + u'.' + QString::number(number);
    if (!exists(plain))
        return plain;
    for (int n = 1;; ++n) {
        const QString numbered = plain + u'[' + QString::number(n) + u']';
        if (!exists(numbered))
            return numbered;
    }
}

QVector<TBatchField> BreakBatchLine(const QString& line, const QStringList& labels)
{
    QVector<TBatchField> fields;
    QString current;
    // Example: "Z15|TRL||3|x" with labels {"a","b","c"} gives a:"Z15", b:"TRL", c:"NULL" and then
    // "3" with an empty label from QStringList::value; "x" is never flushed into a field.
    for (const QChar c : line) {
        if (c != u'|') {
            current += c;
            continue;
        }
        fields << TBatchField{labels.value(fields.size()),
                              current.isEmpty() ? QStringLiteral("NULL") : current};
        current.clear();
    }
    return fields;
}

bool BatchFileListBefore(const QString& a, const QString& b)
{
    // An extension that does not parse reads as 0, and a 0 on either side skips the numeric
    // comparison.
    auto number = [](const QString& name) {
        const int dot = name.lastIndexOf(u'.');
        bool ok = false;
        const qint64 value = dot < 0 ? 0 : AlphanumericOnly(name.mid(dot + 1)).toLongLong(&ok);
        return ok ? value : 0;
    };
    const qint64 left = number(a);
    const qint64 right = number(b);
    // When both numbers are non-zero and differ, the higher one comes first, e.g. "ECLAIMS.18"
    // before "ECLAIMS.9". Otherwise the names are compared without case and the greater comes
    // first, e.g. "ECLAIMS1234.TXT" before "ECLAIMS.TXT", both of which read as 0.
    if (left != 0 && right != 0 && left != right)
        return left > right;
    return a.compare(b, Qt::CaseInsensitive) > 0;
}

TBatchNumbering NextBatchNumber(std::optional<int> fileNumber, int lastLogged,
                                const std::function<bool(int)>& logged)
{
    TBatchNumbering result;
    // File number 17 gives the candidate 18; with no file the candidate is 1.
    result.Number = fileNumber ? *fileNumber + 1 : 1;
    // The current file says which batch came last. When its successor is already in the log, the file
    // is behind the log and something went badly wrong: better no batch than a second one of a number.
    if (fileNumber && logged(result.Number)) {
        // Example: file number 17 with 18 already in the log gives AlreadyLogged with Number 18.
        // The logged callback is only asked when there is a file number.
        result.AlreadyLogged = true;
        return result;
    }
    // Without a file, or with one behind the log, the log's highest number decides; a number the log
    // holds is never handed out again.
    if (result.Number <= lastLogged) {
        // File 17, highest logged 20, 18 not logged: Number 21 with OutOfSequence. No file and a
        // highest logged of 5: Number 6, also flagged. No file and an empty log (0): Number 1 with
        // no flag.
        result.OutOfSequence = true;
        result.Number = lastLogged + 1;
    }
    return result;
}
