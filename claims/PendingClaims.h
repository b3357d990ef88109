#pragma once

#include "core/db/TDecimal.h"

#include <QDate>

class TConnection;

// Claims enter a batch only through the pending list; these put them on it and take them off.
namespace PendingClaims {

// Sends a claim, and with it every open claim of its client and service date, to e-claims pending.
// Errors that stop are shown, then ESilentAbort is thrown. True when the claims became pending; false
// when the item is claimed manually (the claim is marked so) or the update failed (shown).
bool SendToPending(TConnection& db, qint64 claimKey);

// Takes every pending e-claim of the client and date off the pending list after asking; they become
// ordinary claims again. The number of claims taken off; -1 when the question was declined.
int RemoveFromPending(TConnection& db, qint64 clientKey, const QDate& serviceDate);

// What the pending claims that could be lodged today are worth (items and fittings); 0 when none. The
// start-up reminder offers a batch when it is more than 0.
TDecimal PendingWorthToday(TConnection& db);

// Items the programme does not take electronically.
bool IsManualItem(const QString& item);

} // namespace PendingClaims
