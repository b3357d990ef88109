/*
 * Builds one claim from a JSON request, runs the claim rules on it, and reports the claim's
 * fields, the messages shown and an outcome. PriceClaim narrows dm.Clients to the requested
 * client, opens the claims dataset, appends a record and fills it from the input. It then either
 * posts the record or runs rules.CheckClaim. Messages go to a TScriptedMessenger that is given the
 * input's answers and records what is shown. A record left unposted is discarded before returning.
 */
#include "claims/ClaimPricing.h"

#include "claims/ClaimRules.h"
#include "core/data/TDataset.h"
#include "core/dm/TdmData.h"
#include "core/messages/TScriptedMessenger.h"

#include <QJsonArray>
#include <stdexcept>

namespace {

// A missing, null or empty value means "not given" and returns an invalid QVariant, so the caller
// skips the field. A non-string value also reads as empty here. Any other text must parse as an
// ISO date, or the request fails with invalid_argument naming the key.
QVariant DateValue(const QJsonValue& value, const char* key)
{
    if (value.isUndefined() || value.isNull() || value.toString().isEmpty())
        return {};
    const QDate date = QDate::fromString(value.toString(), Qt::ISODate);
    if (!date.isValid())
        throw std::invalid_argument(std::string(key) + " takes a date as YYYY-MM-DD");
    return date;
}

// Plain, and any kind not listed, falls through to "plain".
QString KindName(TMessageKind kind)
{
    switch (kind) {
    case TMessageKind::Warning:
        return QStringLiteral("warning");
    case TMessageKind::Error:
        return QStringLiteral("error");
    case TMessageKind::Information:
        return QStringLiteral("information");
    case TMessageKind::Question:
        return QStringLiteral("question");
    case TMessageKind::Plain:
        break;
    }
    return QStringLiteral("plain");
}

// A null field becomes JSON null. Int and LongLong become JSON numbers, and every other type is
// reported as text.
QJsonValue JsonOf(const TField& field)
{
    if (field.IsNull())
        return QJsonValue::Null;
    const QVariant value = field.Value();
    // Every amount reported is money: two decimals, whatever scale the default it came from had.
    if (value.typeId() == qMetaTypeId<TDecimal>())
        return value.value<TDecimal>().Rescaled(2).ToString();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(Qt::ISODate);
    if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
        return value.toLongLong();
    return value.toString();
}

// The fields copied into the report, in this order; a name the dataset lacks is skipped when the
// report is built.
const char* const Reported[] = {
    "CLAIM_PK",        "CLIENT_PK",        "ITEM",           "SERVICE_DATE",    "SITE_NUMBER",
    "PRACTITIONER_NUMBER", "AUTHORISED_PERSON", "AUTHORISED_PERSON_SIGNED", "CLIENT_SIGNED", "OHS_NUMBER",
    "ITEM_AMOUNT",     "ITEM_TAX",         "L_DEVICE_CODE",  "L_TIER",          "L_FITTING_DATE",
    "L_SERIAL_NUMBER", "L_AMOUNT",         "L_TAX",          "L_BTE_FEE",       "L_CLIENT_PAYS",
    "R_DEVICE_CODE",   "R_TIER",           "R_FITTING_DATE", "R_SERIAL_NUMBER", "R_AMOUNT",
    "R_TAX",           "R_BTE_FEE",        "R_CLIENT_PAYS",  "MAINTENANCE_AMOUNT", "MAINTENANCE_PAID",
    "WILL_PAY_FEE",    "STILL_ELIGIBLE",   "L_3FAHL",        "R_3FAHL",         "MANUAL_CLAIM",
    "E_CLAIM",         "REHAB_DATE"};

} // namespace

QJsonObject PriceClaim(TdmData& dm, TClaimRules& rules, const QJsonObject& input)
{
    // The client must be a JSON number; a key given as a string is rejected.
    if (!input.value(QStringLiteral("client")).isDouble())
        throw std::invalid_argument("\"client\" (the client's CLIENT_PK) is required");
    const qint64 clientKey = input.value(QStringLiteral("client")).toInteger();
    const QVariant serviceDate = DateValue(input.value(QStringLiteral("service_date")), "service_date");

    TScriptedMessenger messages;
    // Each answer is read with toBool, so an entry that is not a boolean counts as false.
    for (const QJsonValue& answer : input.value(QStringLiteral("answers")).toArray())
        messages.Answer(answer.toBool());
    TMessengerScope scope(messages);

    // Only the one client is read.
    dm.Clients.Close();
    // The dataset is closed first so that it reopens with the narrowed SQL and the new parameter.
    dm.Clients.SetSql(QStringLiteral("SELECT * FROM CLIENTS WHERE CLIENT_PK = :CLIENT_PK"));
    dm.Clients.SetParam(QStringLiteral("CLIENT_PK"), clientKey);
    dm.Clients.Open();
    // An unknown client fails the whole request before any claim record is appended.
    if (dm.Clients.IsEmpty())
        throw std::invalid_argument("There is no client " + std::to_string(clientKey));
    dm.Claims.Open();
    // Active_Minor_CSIDs is opened only when it is closed and an active provider row exists, using
    // that row's PROVIDER_NUMBER; otherwise it is left as it is.
    if (!dm.Active_Minor_CSIDs.IsOpen() && dm.Active_Provider_Numbers.IsOpen() &&
        !dm.Active_Provider_Numbers.IsEmpty()) {
        dm.Active_Minor_CSIDs.SetParam(QStringLiteral("PROVIDER_NUMBER"),
                                       dm.Active_Provider_Numbers.FieldValue(QStringLiteral("PROVIDER_NUMBER")));
        dm.Active_Minor_CSIDs.Open();
    }

    QJsonObject result;
    QString outcome = QStringLiteral("passed");
    TDataset& claims = dm.Claims;
    auto set = [&claims](const char* field, const QVariant& value) {
        claims.FieldByName(QString::fromLatin1(field)).SetValue(value);
    };
    auto text = [&input](const char* key) { return input.value(QString::fromLatin1(key)); };
    // Only the three exception kinds below become outcomes. An invalid_argument from bad dates or
    // amounts inside this block passes out of PriceClaim.
    try {
        rules.Prepare();
        claims.Append();
        // Only fields the input gives are set; the rest keep whatever Append gave them, and those
        // values are reported too.
        if (serviceDate.isValid())
            set("SERVICE_DATE", serviceDate);
        for (const auto& [key, field] : {std::pair{"site_number", "SITE_NUMBER"},
                                         std::pair{"practitioner_number", "PRACTITIONER_NUMBER"},
                                         std::pair{"authorised_person", "AUTHORISED_PERSON"}})
            if (text(key).isString())
                set(field, text(key).toString());
        if (text("item").isString())
            set("ITEM", text("item").toString());
        // The same device fields are set for each ear under an L_ or R_ prefix, so the "left" tier
        // goes to L_TIER. A missing ear object reads as empty and sets nothing.
        for (const auto& [key, ear] : {std::pair{"left", "L_"}, std::pair{"right", "R_"}}) {
            const QJsonObject device = input.value(QString::fromLatin1(key)).toObject();
            auto field = [ear](const char* name) { return QString::fromLatin1(ear) + QString::fromLatin1(name); };
            if (device.value(QStringLiteral("device_code")).isString())
                claims.FieldByName(field("DEVICE_CODE")).SetValue(device.value(QStringLiteral("device_code")).toString());
            const QVariant fitted = DateValue(device.value(QStringLiteral("fitting_date")), "fitting_date");
            if (fitted.isValid())
                claims.FieldByName(field("FITTING_DATE")).SetValue(fitted);
            if (device.value(QStringLiteral("tier")).isString())
                claims.FieldByName(field("TIER")).SetValue(device.value(QStringLiteral("tier")).toString());
            if (device.value(QStringLiteral("serial_number")).isString())
                claims.FieldByName(field("SERIAL_NUMBER"))
                    .SetValue(device.value(QStringLiteral("serial_number")).toString());
        }
        // JSON booleans become the "T"/"F" text flags; any value that is not a boolean is ignored.
        for (const auto& [key, field] :
             {std::pair{"manual_claim", "MANUAL_CLAIM"}, std::pair{"e_claim", "E_CLAIM"},
              std::pair{"still_eligible", "STILL_ELIGIBLE"}})
            if (text(key).isBool())
                set(field, text(key).toBool() ? QStringLiteral("T") : QStringLiteral("F"));
        const QVariant rehab = DateValue(text("rehab_date"), "rehab_date");
        if (rehab.isValid())
            set("REHAB_DATE", rehab);
        // The amount must be a JSON string such as "49.95"; a JSON number is ignored, and text
        // that does not parse fails the request.
        if (text("maintenance_amount").isString()) {
            TDecimal amount;
            if (!TDecimal::TryParse(text("maintenance_amount").toString(), amount))
                throw std::invalid_argument("maintenance_amount takes an amount such as \"49.95\"");
            set("MAINTENANCE_AMOUNT", QVariant::fromValue(amount));
        }
        // With "save" true, the record is posted and its CLAIM_PK is returned with outcome
        // "saved". Otherwise only CheckClaim runs, and the record is never posted.
        if (input.value(QStringLiteral("save")).toBool()) {
            claims.Post();
            outcome = QStringLiteral("saved");
            result.insert(QStringLiteral("claim_pk"), claims.FieldByName(QStringLiteral("CLAIM_PK")).AsInteger());
        } else {
            rules.CheckClaim(claims);
        }
    } catch (const ESilentAbort&) {
        outcome = QStringLiteral("stopped");
    } catch (const ERefusal& refusal) {
        outcome = QStringLiteral("refused");
        result.insert(QStringLiteral("error"), refusal.Text());
    } catch (const EUnexpectedQuestion& question) {
        outcome = QStringLiteral("refused");
        result.insert(QStringLiteral("error"), QString::fromStdString(question.what()));
    }
    // The fields are read even after a caught exception, so the report shows the record as far as
    // it got.
    QJsonObject claim;
    for (const char* name : Reported)
        if (const TField* field = claims.FindField(QString::fromLatin1(name)))
            claim.insert(QString::fromLatin1(name), JsonOf(*field));
    // Discards an unposted record; after a successful Post the dataset is no longer editing, so
    // the saved claim stays.
    if (claims.IsEditing())
        claims.Discard();
    QJsonArray shown;
    // Only messages and choices are reported. A choice is always of kind "question" and carries
    // the answer it got, and carriage returns in the text become newlines.
    for (const TScriptedMessenger::TRecord& record : messages.Records()) {
        if (record.What != TScriptedMessenger::TWhat::Message && record.What != TScriptedMessenger::TWhat::Choice)
            continue;
        QJsonObject message{{QStringLiteral("kind"), record.What == TScriptedMessenger::TWhat::Choice
                                                         ? QStringLiteral("question")
                                                         : KindName(record.Kind)},
                            {QStringLiteral("text"), QString(record.Text).replace(u'\r', u'\n')}};
        if (record.What == TScriptedMessenger::TWhat::Choice)
            message.insert(QStringLiteral("answer"), record.Answer.toBool());
        shown.append(message);
    }
    result.insert(QStringLiteral("claim"), claim);
    result.insert(QStringLiteral("messages"), shown);
    // The outcome is "passed" unless a save or a caught exception changed it.
    result.insert(QStringLiteral("outcome"), outcome);
    return result;
}
