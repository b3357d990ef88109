#pragma once

#include <QJsonObject>

class TClaimRules;
class TdmData;

// One claim entered as the claims screen would enter it, from a JSON document, priced by the claim
// rules and checked; saved only when asked. Keys of the input:
//   "client" (CLIENT_PK, required), "service_date" ("YYYY-MM-DD"), "item",
//   "left" and "right": {"device_code", "fitting_date", "tier", "serial_number"},
//   "site_number", "practitioner_number", "authorised_person", "manual_claim", "e_claim" (booleans),
//   "rehab_date", "still_eligible", "maintenance_amount" (text, overrides the priced one),
//   "answers": [true/false…] for the questions the rules ask (true presses the first button),
//   "save": true to store the claim (default: checks only).
// The result: "claim" (the priced columns), "messages" ([{"kind", "text"}] in the order shown),
// "outcome" ("passed", "saved", "stopped" or "refused"), "error" (the refusal's text) and, once saved,
// "claim_pk". Throws std::invalid_argument for input that is not a claim.
QJsonObject PriceClaim(TdmData& dm, TClaimRules& rules, const QJsonObject& input);
