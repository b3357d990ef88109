/*
 * Moves claims on and off the e-claim pending list in the CLAIMS table, and totals what is
 * pending. SendToPending first reads three things in one read-committed transaction: the claim
 * row, its client's L_3FAHL, R_3FAHL and MAINTENANCE_PAID, and the item's fitting and maintenance
 * kinds. It then checks the claim in a fixed order; a failed check ends the call through
 * StopWithError before anything is written. Writes run in their own transactions afterwards: the
 * manual marking, the pending update, and the client's maintenance dates. RemoveFromPending asks
 * before clearing the flags for a client and day; PendingWorthToday only reads.
 */
#include "claims/PendingClaims.h"

#include "core/db/EDbError.h"
#include "core/db/TConnection.h"
#include "core/db/TDecimal.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/messages/TMessenger.h"
#include "core/routines/DateRoutines.h"

#include <QVariant>

namespace {

// True only for "T" in either case after trimming, so "t " counts, while null, "F" and "TRUE" do
// not.
bool IsTrue(const QVariant& value)
{
    return value.toString().trimmed().compare(QLatin1String("T"), Qt::CaseInsensitive) == 0;
}

// A value is there when it is not null and, for text, not blank.
bool IsSet(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return false;
    // Non-text values such as dates and numbers count as set even when zero, which is why the item
    // amount is also checked with IsZero below.
    return value.typeId() != QMetaType::QString || !value.toString().trimmed().isEmpty();
}

QDate DateOf(const QVariant& value)
{
    // A null value, or one that does not convert, gives an invalid QDate, which later steps test
    // with isValid.
    return value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
}

} // namespace

bool PendingClaims::IsManualItem(const QString& item)
{
    // Every entry is framed by bars so a key matches only a whole entry: "631" builds "|631|" and
    // is found, while "63" builds "|63|" and is not.
    static const QString Manual = QStringLiteral("|1|2|3|631|641|651|661|636|656|761|771|821|826|831|960|");
    const QString key = item.trimmed();
    // An empty or blank item is never manual.
    return !key.isEmpty() && Manual.contains(u'|' + key + u'|');
}

bool PendingClaims::SendToPending(TConnection& db, qint64 claimKey)
{
    QVariantMap claim;
    QVariantMap client;
    bool fittingItem = false;
    bool maintenanceItem = false;
    {
        // The reads share one transaction that ends at the closing brace, before any write begins;
        // each write below opens its own.
        TTransaction tr(db, {TTransaction::TIsolation::ReadCommitted, true});
        TStatement read(tr, QStringLiteral("SELECT * FROM CLAIMS WHERE CLAIM_PK = :CLAIM_PK"));
        read.Bind(QStringLiteral("CLAIM_PK"), claimKey);
        // An unknown claim key stops here, since StopWithError does not return.
        if (!read.ExecuteAndFetch())
            StopWithError(QStringLiteral("There is no claim %1!").arg(claimKey));
        // Columns are keyed by upper-cased alias so the upper-case names used below find them
        // whatever case the driver reports.
        for (int i = 0; i < read.ColumnCount(); ++i)
            claim.insert(read.Column(i).Alias.toUpper(), read.Value(i));
        read.CloseCursor();
        TStatement owner(tr, QStringLiteral("SELECT L_3FAHL, R_3FAHL, MAINTENANCE_PAID FROM CLIENTS WHERE "
                                            "CLIENT_PK = :CLIENT_PK"));
        owner.Bind(QStringLiteral("CLIENT_PK"), claim.value(QStringLiteral("CLIENT_PK")));
        // When the client row is missing the client map stays empty, so the 3FAHL checks in step 3
        // stop the claim unless its item is maintenance only.
        if (owner.ExecuteAndFetch())
            for (int i = 0; i < owner.ColumnCount(); ++i)
                client.insert(owner.Column(i).Alias.toUpper(), owner.Value(i));
        owner.CloseCursor();
        // 5. The item's kinds from the schedule of the service date.
        TStatement kinds(tr, QStringLiteral("SELECT FITTING_ITEM, MAINTENANCE_ITEM FROM ITEMS WHERE "
                                            "SCHEDULE_DATE = :SCHEDULE_DATE AND ITEM = :ITEM"));
        // The kinds come from the schedule ScheduleDateFor picks for the service date. With no
        // matching ITEMS row both stay false, and the claim is treated as neither fitting nor
        // maintenance.
        kinds.Bind(QStringLiteral("SCHEDULE_DATE"),
                   ScheduleDateFor(DateOf(claim.value(QStringLiteral("SERVICE_DATE")))));
        kinds.Bind(QStringLiteral("ITEM"), claim.value(QStringLiteral("ITEM")));
        if (kinds.ExecuteAndFetch()) {
            fittingItem = IsTrue(kinds.Value(0));
            maintenanceItem = IsTrue(kinds.Value(1));
        }
        kinds.CloseCursor();
    }
    // A column not in the claim row gives an invalid QVariant, which IsSet treats as unset and
    // IsTrue as false.
    auto value = [&](const char* name) { return claim.value(QString::fromLatin1(name)); };

    // 1. Manual items leave the electronic path for good.
    if (IsManualItem(value("ITEM").toString())) {
        ShowMessageBox(QStringLiteral("This item should be claimed manually!"), TMessageKind::Error);
        try {
            TTransaction tr(db);
            TStatement manual(tr,
                              QStringLiteral("UPDATE Claims SET E_CLAIM = 'F', MANUAL_CLAIM = 'T', PAID = "
                                             "'F', PROCESSING = 'F' WHERE (CLAIM_PK = :CLAIM_PK)"));
            manual.Bind(QStringLiteral("CLAIM_PK"), claimKey).Execute();
            tr.Commit();
        } catch (const EDbError&) {
            // The claim simply stays as it was; the message has told the user what to do.
        }
        return false;
    }

    // 2.
    if (!IsSet(value("PRACTITIONER_NUMBER")))
        StopWithError(QStringLiteral("No Practitioner has been entered!"));
    if (!IsSet(value("SITE_NUMBER")))
        StopWithError(QStringLiteral("No Site has been entered!"));
    if (!IsSet(value("AUTHORISED_PERSON")))
        StopWithError(QStringLiteral("No Authorised Person has been entered!"));
    if (IsTrue(value("MANUAL_CLAIM")))
        StopWithError(QStringLiteral("A \"Manual Claim\" cannot be Sent to Pending!"));
    if (!IsSet(value("CLIENT_SIGNED")))
        StopWithError(QStringLiteral("No \"Client Signed\" date has been entered!"));
    if (!IsSet(value("AUTHORISED_PERSON_SIGNED")))
        StopWithError(QStringLiteral("No \"Authorised Person Signed\" date has been entered!"));
    // An empty amount and a zero amount get the same message; IsSet alone would pass a zero.
    if (!IsSet(value("ITEM_AMOUNT")) || value("ITEM_AMOUNT").value<TDecimal>().IsZero())
        StopWithError(QStringLiteral("This claim has a zero item amount!"));
    // The state checks follow the data checks, so a claim that is already pending but also has no
    // site reports the missing site first.
    if (IsTrue(value("PENDING")))
        StopWithError(QStringLiteral("This claim is already pending!"));
    if (IsTrue(value("PROCESSING")))
        StopWithError(QStringLiteral("This claim is being processed by Medicare!"));
    if (IsTrue(value("PAID")))
        StopWithError(QStringLiteral("This claim has already been paid!"));

    // 3.
    if (!(maintenanceItem && !fittingItem)) {
        // Required for every item except one that is maintenance and not fitting: a fitting item,
        // an item of both kinds and an item of neither kind all need both values.
        if (!IsSet(client.value(QStringLiteral("L_3FAHL"))))
            StopWithError(QStringLiteral("Missing left 3FAHL in Client Details!"));
        if (!IsSet(client.value(QStringLiteral("R_3FAHL"))))
            StopWithError(QStringLiteral("Missing right 3FAHL in Client Details!"));
    }

    // 4.
    const TDecimal clientPays =
        value("L_CLIENT_PAYS").value<TDecimal>() + value("R_CLIENT_PAYS").value<TDecimal>();
    // Only a reminder: the send goes on. For example, client shares of 0 and 50 sum to 50 and show
    // it.
    if (clientPays > TDecimal())
        ShowMessageBox(QStringLiteral("Please make sure you have fully documented this top-up fitting!"),
                       TMessageKind::Information);

    // 6. Every open claim of the client and day goes together.
    bool sent = false;
    try {
        TTransaction tr(db);
        // Covers the claim itself and its siblings for the same client and service date; claims
        // already pending, processing or paid keep their flags.
        TStatement send(tr,
                        QStringLiteral("UPDATE Claims SET E_CLAIM = 'T', PENDING = 'T', PAID = 'F', "
                                       "PROCESSING = 'F' WHERE (CLIENT_PK = :CLIENT_PK) AND (SERVICE_DATE = "
                                       ":SERVICE_DATE) AND (PENDING = 'F') AND (PROCESSING = 'F') AND "
                                       "(PAID = 'F')"));
        send.Bind(QStringLiteral("CLIENT_PK"), value("CLIENT_PK"))
            .Bind(QStringLiteral("SERVICE_DATE"), value("SERVICE_DATE"))
            .Execute();
        tr.Commit();
        sent = true;
    } catch (const EDbError&) {
        // After this message sent stays false, but step 7 still runs.
        ShowMessageBox(QStringLiteral("Sending this claim to Pending failed! Try again later..."),
                       TMessageKind::Error);
    }

    // 7. A maintenance claim moves the client's maintenance forward.
    if (maintenanceItem) {
        try {
            QDate base;
            // For an item of both kinds the base is the earlier of the two valid fitting dates, or
            // the only valid one. Left valid and right null gives left; both null throws, and the
            // catch below reports it before anything is written.
            if (fittingItem) {
                const QDate left = DateOf(value("L_FITTING_DATE"));
                const QDate right = DateOf(value("R_FITTING_DATE"));
                base = left.isValid() && right.isValid() ? std::min(left, right)
                       : left.isValid()                  ? left
                                                         : right;
                if (!base.isValid())
                    throw std::runtime_error("no fitting date");
            } else {
                // A maintenance-only item counts from its service date.
                base = DateOf(value("SERVICE_DATE"));
            }
            TTransaction tr(db);
            TStatement date(tr,
                            QStringLiteral("UPDATE CLIENTS SET MAINTENANCE_DATE = :MAINTENANCE_DATE WHERE "
                                           "CLIENT_PK = :CLIENT_PK"));
            date.Bind(QStringLiteral("MAINTENANCE_DATE"), base)
                .Bind(QStringLiteral("CLIENT_PK"), value("CLIENT_PK"))
                .Execute();
            const QDate clientPaid = DateOf(client.value(QStringLiteral("MAINTENANCE_PAID")));
            const QDate claimPaid = DateOf(value("MAINTENANCE_PAID"));
            // The claim's paid date and amount are copied unless the client has a paid date and
            // the claim either has none or an earlier one. No client date writes, equal dates
            // write, and a client date after the claim's skips.
            if (!(clientPaid.isValid() && (!claimPaid.isValid() || clientPaid > claimPaid))) {
                TStatement paid(tr,
                                QStringLiteral("UPDATE CLIENTS SET MAINTENANCE_PAID = :MAINTENANCE_PAID, "
                                               "MAINTENANCE_AMOUNT = :MAINTENANCE_AMOUNT WHERE CLIENT_PK = "
                                               ":CLIENT_PK"));
                paid.Bind(QStringLiteral("MAINTENANCE_PAID"), value("MAINTENANCE_PAID"))
                    .Bind(QStringLiteral("MAINTENANCE_AMOUNT"), value("MAINTENANCE_AMOUNT"))
                    .Bind(QStringLiteral("CLIENT_PK"), value("CLIENT_PK"))
                    .Execute();
            }
            // Both client updates are committed by this one call.
            tr.Commit();
            ShowMessageBox(QStringLiteral("Maintenance Date has also been updated!"),
                           TMessageKind::Information);
        } catch (const std::exception&) {
            ShowMessageBox(QStringLiteral("Maintenance Date could not be updated!\r\rTry updating the "
                                          "Maintenance Date in Client Details manually..."),
                           TMessageKind::Error);
        }
    }
    // Reports only the pending update; the maintenance outcome is shown by message alone.
    return sent;
}

TDecimal PendingClaims::PendingWorthToday(TConnection& db)
{
    TTransaction tr(db, {TTransaction::TIsolation::ReadCommitted, true});
    // A claim whose ITEM_TOTAL or FITTING_TOTAL is null adds nothing: the sum of the two is null
    // and SUM skips nulls.
    TStatement sum(tr,
                   QStringLiteral("SELECT SUM(CLAIMS.ITEM_TOTAL + CLAIMS.FITTING_TOTAL) FROM CLAIMS WHERE "
                                  "(CLAIMS.PENDING = 'T') AND (CLAIMS.SERVICE_DATE <= CURRENT_DATE)"));
    // When nothing is pending for today or earlier, SUM gives null, which is not a TDecimal and so
    // yields zero below.
    const QVariant value = sum.ExecuteAndFetch() ? sum.Value(0) : QVariant();
    sum.CloseCursor();
    return value.userType() == qMetaTypeId<TDecimal>() ? value.value<TDecimal>() : TDecimal();
}

int PendingClaims::RemoveFromPending(TConnection& db, qint64 clientKey, const QDate& serviceDate)
{
    // Declining returns -1 before any transaction starts, so callers can tell a refusal from 0
    // claims removed.
    if (!AskChoice(QStringLiteral("If you proceed, all Pending Claims for this client for this date\rwill be "
                                  "removed from the Pending list and the original Claims\rwill need to be "
                                  "\"sent to Pending\" again...\r\rThe original Claims are NOT deleted when "
                                  "removed from Pending!"),
                   TMessageKind::Warning, QStringLiteral("&OK;&Cancel"), TAlignment::Centre))
        return -1;
    TTransaction tr(db);
    // Only e-claims still pending for that client and day change; their processing and paid flags
    // are not touched.
    TStatement remove(tr, QStringLiteral("UPDATE Claims SET E_CLAIM = 'F', Pending = 'F' WHERE (CLIENT_PK = "
                                         ":CLIENT_PK) AND (SERVICE_DATE = :SERVICE_DATE) AND (E_CLAIM = 'T') "
                                         "AND (Pending = 'T')"));
    remove.Bind(QStringLiteral("CLIENT_PK"), clientKey).Bind(QStringLiteral("SERVICE_DATE"), serviceDate);
    remove.Execute();
    // The count comes from the update just executed and is read before the commit.
    const int count = int(remove.RowsAffected());
    tr.Commit();
    return count;
}
