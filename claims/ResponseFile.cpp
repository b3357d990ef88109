/*
 * Loads a claims response zip into a TResponse without writing to the database. It decodes the
 * SUMMARY, ACCEPT and REJECT entries from code page 1252 and reads fixed-column fields from the
 * summary's header and CNT lines. It then finds the batch record as sent and turns each ITM line
 * into a TResponseItem, matched against clients and claims by TMatcher. A parse failure throws
 * EStop, and LoadResponse catches it (as it does database and standard exceptions), so the caller
 * gets whatever was read so far with Problem set. ReadItems takes the current client and client
 * number by reference, so they carry over from the ACCEPT text into the REJECT text.
 */
#include "claims/ResponseFile.h"

#include "core/db/EDbError.h"
#include "core/db/TConnection.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/messages/TMessenger.h"
#include "platform/CodePage1252.h"
#include "platform/ZipReader.h"

#include <QFileInfo>
#include <QHash>
#include <algorithm>

namespace {

// A stop inside the load: what was read so far stays, the reason goes with the response.
struct EStop
{
    QString Reason;
};

// An empty field counts as 0. Text that is not an integer stops the load and names the field, e.g.
// "12a" gives: The batch number "12a" is not a whole number.
int WholeNumber(const QString& text, const char* what)
{
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        throw EStop{QStringLiteral("The %1 \"%2\" is not a whole number").arg(QLatin1String(what), text)};
    return value;
}

// Decimals in the files always use "."; the reader never asks the locale.
TDecimal Decimal(const QString& text, const char* what)
{
    TDecimal value;
    // An empty field gives a default-constructed TDecimal rather than an error.
    if (text.isEmpty())
        return value;
    if (!TDecimal::TryParse(text, value))
        throw EStop{QStringLiteral("The %1 \"%2\" is not a number").arg(QLatin1String(what), text)};
    return value;
}

// The lines of an ACCEPT or REJECT file that are read: a last line that is not the trailer is dropped,
// as the files have always been read.
QStringList ItemLines(const QString& text)
{
    QStringList lines = ResponseFormat::Lines(text);
    // Text that ends in a line break has already lost its empty last line in Lines, so this check
    // sees the last real line.
    if (!lines.isEmpty() && !lines.back().startsWith(QLatin1String("TRL")))
        lines.removeLast();
    return lines;
}

// Holds one transaction for the whole load, two prepared lookups that are rebound for each line,
// the error-code table read once, and a cache of client lookups keyed by ClientKey.
class TMatcher
{
public:
    // Both lookups bind :OHS_NUMBER twice. A stored OHS_NUMBER matches only when its first ten
    // characters equal the key, so "12345" finds "12345" but not "123456".
    explicit TMatcher(TConnection& db)
        : m_tr(db, {TTransaction::TIsolation::ReadCommitted, true}),
          m_client(m_tr,
                   QStringLiteral("SELECT FIRST 1 CLIENT_PK, OHS_NUMBER, LIST_NAME, OBJECT_ID FROM CLIENTS "
                                  "WHERE OHS_NUMBER STARTING WITH :OHS_NUMBER AND SUBSTRING(OHS_NUMBER "
                                  "FROM 1 FOR 10) = :OHS_NUMBER")),
          m_claim(m_tr,
                  QStringLiteral("SELECT CLAIM_PK, CLIENT_PK, ITEM, SERVICE_DATE FROM Claims WHERE "
                                 "((CLIENT_PK = :CLIENT_PK) AND (SERVICE_DATE = :SERVICE_DATE) AND (ITEM = "
                                 ":ITEM))"))
    {
        // Codes are trimmed when stored, so ErrorMessage finds them by the trimmed REJECT field.
        TStatement errors(m_tr, QStringLiteral("SELECT ERROR_CODE, ERROR_MESSAGE FROM ECLAIMS_ERRORS"));
        errors.Execute();
        while (errors.Next())
            m_errors.insert(errors.Value(0).toString().trimmed(), errors.Value(1).toString());
    }

    struct TClient
    {
        qint64 Key = 0;
        QString Name;
        QString ObjectId;
    };

    // Misses are cached too, so an unknown number is queried once. An empty key is never queried
    // and gets key 0 with the "not recognised" name.
    TClient Client(const QString& clientNumber)
    {
        const QString key = ResponseFormat::ClientKey(clientNumber);
        auto cached = m_clients.constFind(key);
        if (cached != m_clients.constEnd())
            return *cached;
        TClient client{0, QStringLiteral("Client Number not recognised!"), {}};
        if (!key.isEmpty()) {
            m_client.Bind(QStringLiteral("OHS_NUMBER"), key);
            if (m_client.ExecuteAndFetch())
                client = {m_client.Value(0).toLongLong(), m_client.Value(2).toString(),
                          m_client.Value(3).toString()};
            // The cursor is closed on both hit and miss so the statement can be rebound for the
            // next client.
            m_client.CloseCursor();
        }
        m_clients.insert(key, client);
        return client;
    }

    // Returns a null QVariant when no claim matches. An invalid service date is bound as NULL, and
    // the equality on SERVICE_DATE then matches no row.
    QVariant Claim(qint64 clientKey, const QDate& serviceDate, const QString& item)
    {
        m_claim.Bind(QStringLiteral("CLIENT_PK"), clientKey)
            .Bind(QStringLiteral("SERVICE_DATE"), serviceDate.isValid() ? QVariant(serviceDate) : QVariant())
            .Bind(QStringLiteral("ITEM"), item);
        QVariant key;
        if (m_claim.ExecuteAndFetch())
            key = m_claim.Value(0);
        m_claim.CloseCursor();
        return key;
    }

    // An unknown code gives an empty message.
    QString ErrorMessage(const QString& code) const { return m_errors.value(code); }

private:
    TTransaction m_tr;
    TStatement m_client;
    TStatement m_claim;
    QHash<QString, QString> m_errors;
    QHash<QString, TClient> m_clients;
};

// CLM lines set the current client for the ITM lines that follow. Other line types, including the
// trailer, are ignored. Accepted and rejected ITM lines keep their fields in different columns. A
// rejected item keeps the default Amount and GST and gets its error text.
void ReadItems(const QString& text, bool accepted, TResponse& response, TMatcher& matcher,
               TMatcher::TClient& current, QString& clientNumber)
{
    for (const QString& line : ItemLines(text)) {
        const QString type = line.left(3);
        if (type == u"CLM") {
            clientNumber = ResponseFormat::Field(line, 22, 40);
            current = matcher.Client(clientNumber);
        } else if (type == u"ITM") {
            TResponseItem item;
            item.ClientPK = current.Key;
            item.ClientObjectId = current.ObjectId;
            item.ClientNumber = clientNumber;
            item.Name = current.Name;
            item.Batch = response.BatchNumber;
            if (accepted) {
                item.GST = Decimal(ResponseFormat::Field(line, 39, 48), "tax");
                item.Amount = Decimal(ResponseFormat::Field(line, 59, 68), "amount");
                item.Item = ResponseFormat::Field(line, 69, 71);
                item.ServiceDate = ResponseFormat::DecodeDate(ResponseFormat::Field(line, 72, 79));
                item.Paid = QStringLiteral("T");
                item.PaymentDue = response.PaymentDue;
            } else {
                item.Error = ResponseFormat::Field(line, 39, 41);
                item.Item = ResponseFormat::Field(line, 42, 44);
                item.ServiceDate = ResponseFormat::DecodeDate(ResponseFormat::Field(line, 45, 52));
                item.Paid = QStringLiteral("F");
                item.ErrorMessage = matcher.ErrorMessage(item.Error);
            }
            item.ClaimPK = matcher.Claim(item.ClientPK, item.ServiceDate, item.Item);
            // Missing is true whenever the claim lookup found no key.
            item.Missing = item.ClaimPK.isNull() || !item.ClaimPK.isValid();
            response.Items << item;
        }
    }
}

} // namespace

// Reads ddmmyyyy from the first eight characters and ignores any further ones. Non-digits give an
// invalid date, and so does day 31 with month 02, because QDate itself rejects it.
QDate ResponseFormat::DecodeDate(const QString& text)
{
    if (text.size() < 8)
        return {};
    bool dayOk = false, monthOk = false, yearOk = false;
    const int day = text.mid(0, 2).toInt(&dayOk);
    const int month = text.mid(2, 2).toInt(&monthOk);
    const int year = text.mid(4, 4).toInt(&yearOk);
    if (!dayOk || !monthOk || !yearOk)
        return {};
    return QDate(year, month, day);
}

// The positions are 1-based and inclusive, e.g. (22, 40) is mid(21, 19). A line too short for the
// field gives the part it has, or an empty string.
QString ResponseFormat::Field(const QString& line, int first, int last)
{
    return line.mid(first - 1, last - first + 1).trimmed();
}

// "A\r\nB\r\n" splits into "A\r", "B\r" and "". The empty last piece is dropped and each CR is
// chopped, giving "A" and "B". An empty text gives an empty list.
QStringList ResponseFormat::Lines(const QString& text)
{
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    return lines;
}

// "1234567890123-45" gives "1234567890". Text without a "-" is simply cut to ten characters.
QString ResponseFormat::ClientKey(const QString& clientNumber)
{
    return clientNumber.section(u'-', 0, 0).trimmed().left(10);
}

// Whether the summary is named with or without ".TXT" decides the name used for ACCEPT and REJECT
// as well. The Minor CSID is columns 52 to 59. The batch record lookup runs in its own
// transaction, which ends before the version check. Version is compared as text, so "02" or an
// empty field is refused. The CNT values come from the first line starting with "CNT". Complete is
// set only after both item files are read. The stable sort by name runs even after a stop, and
// items with equal names keep file order, accepted before rejected.
TResponse LoadResponse(TConnection& db, const QString& zipPath)
{
    TResponse response;
    response.ZipPath = zipPath;
    response.ZipModified = QFileInfo(zipPath).lastModified();
    try {
        const TZipReader zip(zipPath);
        QString extension = QStringLiteral(".TXT");
        if (!zip.Contains(QStringLiteral("SUMMARY.TXT"))) {
            if (!zip.Contains(QStringLiteral("SUMMARY")))
                throw EStop{QStringLiteral("The zip holds no SUMMARY file")};
            extension.clear();
        }
        response.SummaryText = TCodePage1252::Decode(zip.Read(QStringLiteral("SUMMARY") + extension));
        const QStringList summary = ResponseFormat::Lines(response.SummaryText);
        const QString header = summary.value(0);
        response.BatchNumber = WholeNumber(ResponseFormat::Field(header, 48, 51), "batch number");
        response.MinorCsid = header.mid(51, 12).left(8).trimmed();
        response.Version = ResponseFormat::Field(header, 77, 78);
        {
            // The batch as it was sent: the same number may exist for each Minor CSID.
            TTransaction tr(db, {TTransaction::TIsolation::ReadCommitted, true});
            TStatement record(tr,
                              QStringLiteral("SELECT BATCH_FILE FROM ECLAIMS_LOG WHERE BATCH_NUMBER = "
                                             ":BATCH_NUMBER AND MINOR_CSID = :MINOR_CSID ORDER BY ELOG_PK"));
            record.Bind(QStringLiteral("BATCH_NUMBER"), response.BatchNumber)
                .Bind(QStringLiteral("MINOR_CSID"), response.MinorCsid);
            if (record.ExecuteAndFetch())
                response.BatchRecord = record.Value(0).toString();
            record.CloseCursor();
        }
        if (response.Version < QLatin1String("03")) {
            const QString text =
                QStringLiteral("Only EDI Version 3.0 files can be processed with this function!");
            ShowMessageBox(text, TMessageKind::Error);
            throw EStop{text};
        }

        auto count = std::find_if(summary.begin(), summary.end(),
                                  [](const QString& line) { return line.startsWith(QLatin1String("CNT")); });
        if (count == summary.end())
            throw EStop{QStringLiteral("The SUMMARY file has no CNT line")};
        const QString& cnt = *count;
        response.Processed = ResponseFormat::DecodeDate(cnt.mid(3, 17).left(8).trimmed());
        response.Rejected = WholeNumber(ResponseFormat::Field(cnt, 41, 45), "rejected count");
        response.Accepted = WholeNumber(ResponseFormat::Field(cnt, 46, 50), "accepted count");
        response.TaxPaid = Decimal(ResponseFormat::Field(cnt, 51, 60), "tax paid");
        response.AmountPaid = Decimal(ResponseFormat::Field(cnt, 71, 80), "amount paid");
        response.PaymentDue = ResponseFormat::DecodeDate(ResponseFormat::Field(cnt, 81, 88));

        TMatcher matcher(db);
        TMatcher::TClient current;
        QString clientNumber;
        response.AcceptText = TCodePage1252::Decode(zip.Read(QStringLiteral("ACCEPT") + extension));
        ReadItems(response.AcceptText, true, response, matcher, current, clientNumber);
        response.RejectText = TCodePage1252::Decode(zip.Read(QStringLiteral("REJECT") + extension));
        ReadItems(response.RejectText, false, response, matcher, current, clientNumber);
        response.Complete = true;
    } catch (const EStop& stop) {
        response.Problem = stop.Reason;
    } catch (const std::exception& error) {
        if (auto db = dynamic_cast<const EDbError*>(&error))
            response.Problem = db->Text();
        else
            response.Problem = QString::fromStdString(error.what());
    }
    std::stable_sort(response.Items.begin(), response.Items.end(),
                     [](const TResponseItem& a, const TResponseItem& b) { return a.Name < b.Name; });
    return response;
}
