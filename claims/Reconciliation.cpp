/*
 * Writes a parsed response batch into the database. It finds or creates the batch's ECLAIMS_LOG
 * row, updates each claim the response names, and re-creates the clients and claims it cannot
 * find. The claim update SQL is DefaultUpdate unless QReconcile.sql in the quick-reports folder
 * supplies non-blank text, which is read when the object is built. Run makes all its writes in one
 * transaction committed at the end. While it runs, the messenger shows busy and progress, and a
 * local guard resets both on every exit.
 */
#include "claims/Reconciliation.h"

#include "claims/ResponseFile.h"
#include "core/db/TConnection.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/messages/TMessenger.h"
#include "core/routines/ObjectId.h"
#include "platform/CodePage1252.h"
#include "platform/FileLookup.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

// The AND (PAID = 'F') clause leaves claims already paid untouched, so they add nothing to
// ClaimsUpdated.
const QString TReconciliation::DefaultUpdate = QStringLiteral(
    "UPDATE Claims SET PAID = :PAID, PAYMENT_DUE = :PAYMENT_DUE, ERROR_CODE = :ERROR_CODE, Pending = 'F', "
    "PROCESSING = 'F', ELOG_PK = :ELOG_PK WHERE (CLAIM_PK = :CLAIM_PK) AND (PAID = 'F')");

namespace {

QVariant DateOrNull(const QDate& date)
{
    // An invalid date is bound as a null parameter.
    return date.isValid() ? QVariant(date) : QVariant();
}

QVariant TextOrNull(const QString& text)
{
    // An empty error text is bound as a null parameter.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

void BindIfThere(TStatement& st, const QString& name, const QVariant& value)
{
    // Lets a replacement update script leave out any parameter except CLAIM_PK, which Run checks
    // for.
    if (st.HasParam(name))
        st.SetParam(name, value);
}

} // namespace

TReconciliation::TReconciliation(TConnection& db, const QString& quickReportsFolder)
    : m_db(db), m_updateSql(DefaultUpdate)
{
    // FindFile may give an empty path. DefaultUpdate stays in that case, and also when the file
    // cannot be opened or holds only whitespace.
    const QString path = TFileLookup::FindFile(quickReportsFolder, QStringLiteral("QReconcile.sql"));
    QFile file(path);
    if (!path.isEmpty() && file.open(QIODevice::ReadOnly)) {
        // The file is read as code page 1252 text.
        const QString text = TCodePage1252::Decode(file.readAll());
        if (!text.trimmed().isEmpty())
            m_updateSql = text;
    }
}

TReconcileResult TReconciliation::Run(const TResponse& response)
{
    // 1. The gate keeps out files older than EDI version 3. A response that rejects everything pays
    // nothing and may carry no payment date: its rejections are still recorded.
    static const QDate Gate(2000, 7, 1);
    // Something counts as accepted when the header count is positive or any item is marked paid
    // "T".
    bool anyAccepted = response.Accepted > 0;
    for (const TResponseItem& item : response.Items)
        anyAccepted = anyAccepted || item.Paid == u"T";
    const bool dated = response.PaymentDue.isValid();
    // Three cases stop: a payment date before the gate, no payment date although something was
    // accepted, or batch number 0. For example, an undated response with Accepted 0 and no paid
    // item passes.
    if ((dated && response.PaymentDue < Gate) || (!dated && anyAccepted) || response.BatchNumber == 0)
        StopWithError(QStringLiteral("Only EDI Version 3.0 files can be Reconciled with Quenvar v5!"));

    struct TRestore
    {
        // Runs on every exit after this point, including a StopWithError in step 3. The gate
        // failure above happens before busy is set.
        ~TRestore()
        {
            Messenger().Progress(0, 0);
            Messenger().SetBusy(false);
            Messenger().Beep();
        }
    } restore;
    Messenger().SetBusy(true);

    TReconcileResult result;
    TTransaction tr(m_db);

    // 2. The batch's log row, found by number and Minor CSID, or made.
    const QString responseFile = QFileInfo(response.ZipPath).fileName();
    // ORDER BY ELOG_PK takes the oldest row when the batch number and Minor CSID are logged more
    // than once.
    TStatement find(tr,
                    QStringLiteral("SELECT ELOG_PK FROM ECLAIMS_LOG WHERE BATCH_NUMBER = :BATCH_NUMBER AND "
                                   "MINOR_CSID = :MINOR_CSID ORDER BY ELOG_PK"));
    find.Bind(QStringLiteral("BATCH_NUMBER"), response.BatchNumber)
        .Bind(QStringLiteral("MINOR_CSID"), response.MinorCsid);
    if (find.ExecuteAndFetch()) {
        result.ElogPk = find.Value(0).toLongLong();
        find.CloseCursor();
        // This update covers every log row of the batch and Minor CSID, while ElogPk keeps the
        // first.
        TStatement update(tr,
                          QStringLiteral("UPDATE ECLAIMS_LOG SET DOWNLOADED = :DOWNLOADED, RESPONSE_FILE = "
                                         ":RESPONSE_FILE, ACCEPTED = :ACCEPTED, REJECTED = :REJECTED, "
                                         "AMOUNT_PAID = :AMOUNT_PAID, TAX_PAID = :TAX_PAID, PAYMENT_DUE = "
                                         ":PAYMENT_DUE WHERE BATCH_NUMBER = :BATCH_NUMBER AND MINOR_CSID = "
                                         ":MINOR_CSID"));
        update.Bind(QStringLiteral("DOWNLOADED"), response.ZipModified)
            .Bind(QStringLiteral("RESPONSE_FILE"), responseFile)
            .Bind(QStringLiteral("ACCEPTED"), response.Accepted)
            .Bind(QStringLiteral("REJECTED"), response.Rejected)
            .Bind(QStringLiteral("AMOUNT_PAID"), QVariant::fromValue(response.AmountPaid))
            .Bind(QStringLiteral("TAX_PAID"), QVariant::fromValue(response.TaxPaid))
            .Bind(QStringLiteral("PAYMENT_DUE"), DateOrNull(response.PaymentDue))
            .Bind(QStringLiteral("BATCH_NUMBER"), response.BatchNumber)
            .Bind(QStringLiteral("MINOR_CSID"), response.MinorCsid);
        update.Execute();
    } else {
        find.CloseCursor();
        TStatement insert(tr,
                          QStringLiteral("INSERT INTO ECLAIMS_LOG (BATCH_NUMBER, PREPARED, DOWNLOADED, "
                                         "RESPONSE_FILE, ACCEPTED, REJECTED, AMOUNT_PAID, TAX_PAID, "
                                         "PAYMENT_DUE, MINOR_CSID) VALUES (:BATCH_NUMBER, :PREPARED, "
                                         ":DOWNLOADED, :RESPONSE_FILE, :ACCEPTED, :REJECTED, :AMOUNT_PAID, "
                                         ":TAX_PAID, :PAYMENT_DUE, :MINOR_CSID) RETURNING ELOG_PK"));
        // For a batch not logged before, PREPARED and DOWNLOADED both take the zip's modification
        // time.
        insert.Bind(QStringLiteral("BATCH_NUMBER"), response.BatchNumber)
            .Bind(QStringLiteral("PREPARED"), response.ZipModified)
            .Bind(QStringLiteral("DOWNLOADED"), response.ZipModified)
            .Bind(QStringLiteral("RESPONSE_FILE"), responseFile)
            .Bind(QStringLiteral("ACCEPTED"), response.Accepted)
            .Bind(QStringLiteral("REJECTED"), response.Rejected)
            .Bind(QStringLiteral("AMOUNT_PAID"), QVariant::fromValue(response.AmountPaid))
            .Bind(QStringLiteral("TAX_PAID"), QVariant::fromValue(response.TaxPaid))
            .Bind(QStringLiteral("PAYMENT_DUE"), DateOrNull(response.PaymentDue))
            .Bind(QStringLiteral("MINOR_CSID"), response.MinorCsid);
        insert.ExecuteAndFetch();
        result.ElogPk = insert.Value(0).toLongLong();
        result.LogRowCreated = true;
    }

    // 3. The items.
    TStatement update(tr, m_updateSql);
    // Checked before any item is written, but after the log row, in the same transaction.
    if (!update.HasParam(QStringLiteral("CLAIM_PK")))
        StopWithError(QStringLiteral("QReconcile.sql is not a valid script for this operation!"));
    TStatement newClient(tr, QStringLiteral("INSERT INTO CLIENTS (OBJECT_ID, FAMILY_NAME, GIVEN_NAME, SEX, "
                                            "OHS_NUMBER) VALUES (:OBJECT_ID, '**UNKNOWN CLIENT**', "
                                            "'**Recreated**', 'U', :OHS_NUMBER) RETURNING CLIENT_PK"));
    // Re-created claims carry 'UNKNOWN' site, practitioner and authorised person, and enter as
    // e-claims that are neither pending nor processing.
    TStatement newClaim(
        tr, QStringLiteral("INSERT INTO CLAIMS (CLIENT_PK, CLIENT_ID, ITEM, SERVICE_DATE, "
                           "ITEM_AMOUNT, ITEM_TAX, PAID, ERROR_CODE, PAYMENT_DUE, ELOG_PK, "
                           "SITE_NUMBER, PRACTITIONER_NUMBER, AUTHORISED_PERSON, E_CLAIM, PENDING, "
                           "PROCESSING) VALUES (:CLIENT_PK, :CLIENT_ID, :ITEM, :SERVICE_DATE, "
                           ":ITEM_AMOUNT, :ITEM_TAX, :PAID, :ERROR_CODE, :PAYMENT_DUE, :ELOG_PK, "
                           "'UNKNOWN', 'UNKNOWN', 'UNKNOWN', 'T', 'F', 'F')"));
    // A claim made earlier in this run for the same client, day and item serves the later items too.
    TStatement match(tr,
                     QStringLiteral("SELECT FIRST 1 CLAIM_PK FROM CLAIMS WHERE CLIENT_PK = :CLIENT_PK AND "
                                    "SERVICE_DATE = :SERVICE_DATE AND ITEM = :ITEM ORDER BY CLAIM_PK"));
    struct TClient
    {
        qint64 Key;
        QString ObjectId;
    };
    // One re-created client per client number, however many items it has.
    QHash<QString, TClient> recreated;

    // An item paid nothing is recorded like a rejection: no payment date, its error code.
    auto writeKnown = [&](const TResponseItem& item, const QVariant& claimKey) {
        // Accepted here means a positive amount. Amount 45 binds the item's payment date and a
        // null error code; Amount 0 binds a null payment date and the item's error text.
        const bool accepted = item.Amount > TDecimal();
        // Clearing first keeps a value bound for the previous item from reaching a parameter
        // skipped this time.
        update.ClearParams();
        BindIfThere(update, QStringLiteral("PAID"), item.Paid);
        BindIfThere(update, QStringLiteral("PAYMENT_DUE"),
                    accepted ? DateOrNull(item.PaymentDue) : QVariant());
        BindIfThere(update, QStringLiteral("ERROR_CODE"), accepted ? QVariant() : TextOrNull(item.Error));
        BindIfThere(update, QStringLiteral("ELOG_PK"), result.ElogPk);
        // Bound without a check, since its presence was verified before the loop.
        update.SetParam(QStringLiteral("CLAIM_PK"), claimKey);
        update.Execute();
        // Adds the rows the statement changed, which is 0 for an already-paid claim under the
        // default script.
        result.ClaimsUpdated += int(update.RowsAffected());
    };
    const int total = int(response.Items.size());
    Messenger().Progress(0, total);
    for (int i = 0; i < total; ++i) {
        const TResponseItem& item = response.Items[i];
        // Missing items have no known claim. A ClientPK of 0 means no known client either, so one
        // is found among those re-created or made.
        if (item.Missing) {
            TClient client{item.ClientPK, item.ClientObjectId};
            if (client.Key == 0) {
                // One client is re-created per key that ResponseFormat::ClientKey gives for the
                // client number; later items with the same key reuse it.
                const QString key = ResponseFormat::ClientKey(item.ClientNumber);
                auto found = recreated.constFind(key);
                if (found != recreated.constEnd()) {
                    client = *found;
                } else {
                    client.ObjectId = NewObjectId();
                    newClient.Bind(QStringLiteral("OBJECT_ID"), client.ObjectId)
                        .Bind(QStringLiteral("OHS_NUMBER"), item.ClientNumber);
                    newClient.ExecuteAndFetch();
                    client.Key = newClient.Value(0).toLongLong();
                    recreated.insert(key, client);
                    ++result.ClientsRecreated;
                }
            }
            // With several matches, the lowest CLAIM_PK is used.
            match.Bind(QStringLiteral("CLIENT_PK"), client.Key)
                .Bind(QStringLiteral("SERVICE_DATE"), DateOrNull(item.ServiceDate))
                .Bind(QStringLiteral("ITEM"), item.Item);
            QVariant claimKey;
            if (match.ExecuteAndFetch())
                claimKey = match.Value(0);
            match.CloseCursor();
            if (!claimKey.isValid() || claimKey.isNull()) {
                // ITEM_AMOUNT is stored net of GST: Amount 110 with GST 10 gives 100 and a tax of
                // 10.
                newClaim.Bind(QStringLiteral("CLIENT_PK"), client.Key)
                    .Bind(QStringLiteral("CLIENT_ID"), client.ObjectId)
                    .Bind(QStringLiteral("ITEM"), item.Item)
                    .Bind(QStringLiteral("SERVICE_DATE"), DateOrNull(item.ServiceDate))
                    .Bind(QStringLiteral("ITEM_AMOUNT"), QVariant::fromValue(item.Amount - item.GST))
                    .Bind(QStringLiteral("ITEM_TAX"), QVariant::fromValue(item.GST))
                    .Bind(QStringLiteral("PAID"), item.Paid)
                    .Bind(QStringLiteral("ERROR_CODE"), TextOrNull(item.Error))
                    .Bind(QStringLiteral("PAYMENT_DUE"), DateOrNull(item.PaymentDue))
                    .Bind(QStringLiteral("ELOG_PK"), result.ElogPk);
                newClaim.Execute();
                ++result.ClaimsRecreated;
                // Progress is reported here because continue skips the call at the end of the
                // loop.
                Messenger().Progress(i + 1, total);
                continue;
            }
            // Matched after all: written like any other known claim.
            writeKnown(item, claimKey);
        } else {
            writeKnown(item, item.ClaimPK);
        }
        Messenger().Progress(i + 1, total);
    }
    // Nothing is committed until every item has been written.
    tr.Commit();
    return result;
}
