/*
 * Runs five audiology calculations, each reading one JSON object and answering with one. Run finds
 * the command by name and Parse turns the bytes into an object. Each command then checks its
 * top-level fields with AllowOnly, builds its records with RecordFrom against a table of column
 * patterns and defaults, and fills a fresh TSettings from the "settings" section. It then calls
 * the clinical calculation and writes the reply through TJsonWriter. Unusable input throws
 * EAudiologyInput through Bad; a calculation that ends with ESilentAbort inside Guarded becomes an
 * {"error": text} reply whose result is flagged true.
 */
#include "clinical/TAudiologyCalculator.h"

#include "clinical/EAudiologyInput.h"
#include "clinical/EvokedResponses.h"
#include "clinical/IndustrialClassification.h"
#include "clinical/TAbrNorms.h"
#include "clinical/TAudiometryPanel.h"
#include "clinical/TRecordValues.h"
#include "clinical/ValueRules.h"
#include "core/db/TDecimal.h"
#include "core/messages/TScriptedMessenger.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/TSettings.h"
#include "core/settings/TSettingsRegistry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <cmath>
#include <functional>

namespace {

// ---- Output: keys in the documented order, percentages with their one decimal ("48.0", not "48").

class TJsonWriter
{
public:
    // Appends the key with text that is already JSON. The order of calls is the order of output,
    // and a key given twice is written twice.
    TJsonWriter& Raw(const QString& key, const QByteArray& json)
    {
        m_items << qMakePair(key, json);
        return *this;
    }
    TJsonWriter& Integer(const QString& key, int value) { return Raw(key, QByteArray::number(value)); }
    TJsonWriter& OneDecimal(const QString& key, double value)
    {
        // Fixed notation with one decimal, so 48 is written "48.0".
        return Raw(key, QByteArray::number(value, 'f', 1));
    }
    // Enough digits for any norm, without the binary tail of a sum such as 5.65 + 0.2961.
    TJsonWriter& Number(const QString& key, double value)
    {
        // The 'g' format may switch to exponent notation for very large or very small values.
        return Raw(key, QByteArray::number(value, 'g', 15));
    }
    TJsonWriter& Value(const QString& key, const QJsonValue& value) { return Raw(key, Encode(value)); }
    TJsonWriter& String(const QString& key, const QString& value) { return Value(key, QJsonValue(value)); }
    // The nested object is rendered at level 1, so its items are indented 8 spaces and its closing
    // brace 4.
    TJsonWriter& Object(const QString& key, const TJsonWriter& object) { return Raw(key, object.ToJson(1)); }

    // Item lines take 4 * (level + 1) spaces and the closing brace 4 * level. A writer with no
    // items gives "{\n}".
    QByteArray ToJson(int level = 0) const
    {
        const QByteArray indent(4 * (level + 1), ' ');
        QByteArray text = "{\n";
        for (int i = 0; i < m_items.size(); ++i) {
            text += indent + Encode(QJsonValue(m_items[i].first)) + ": " + m_items[i].second;
            text += i + 1 < m_items.size() ? ",\n" : "\n";
        }
        return text + QByteArray(4 * level, ' ') + "}";
    }

private:
    // QJsonDocument serialises only arrays and objects, so the value is wrapped in a one-element
    // array and the brackets are cut off. A string comes back quoted and escaped, a number bare.
    static QByteArray Encode(const QJsonValue& value)
    {
        const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        return array.mid(1, array.size() - 2);
    }

    QList<QPair<QString, QByteArray>> m_items;
};

TAudiologyCalculator::TResult Done(const TJsonWriter& writer)
{
    // The trailing newline ends the output line; false marks a result rather than a refusal.
    return {writer.ToJson() + '\n', false};
}

TAudiologyCalculator::TResult Refused(const QString& text)
{
    // InputGuide describes this reply as exit status 1.
    return {TJsonWriter().String(QStringLiteral("error"), text).ToJson() + '\n', true};
}

// ---- Input

[[noreturn]] void Bad(const QString& text)
{
    throw EAudiologyInput(text);
}

QString Kind(const QJsonValue& value)
{
    // Words for the error messages. Undefined leaves the switch and is reported as "missing".
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("missing");
}

// Rejects the first key that is not listed, naming the keys allowed, for example: The input of abr
// has no field "x"; it takes "record", "settings". Listed keys need not be present.
void AllowOnly(const QJsonObject& object, const QStringList& fields, const QString& where)
{
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!fields.contains(it.key()))
            Bad(QStringLiteral("%1 has no field \"%2\"; it takes %3")
                    .arg(where, it.key(),
                         QStringLiteral("\"") + fields.join(QStringLiteral("\", \"")) +
                             QStringLiteral("\"")));
}

// A missing required field and a null required field give different messages. An optional field
// that is absent or null gives an empty object, so the result cannot tell absent, null and {}
// apart; Classify checks the raw value for that reason.
QJsonObject ObjectField(const QJsonObject& object, const QString& field, bool required, const QString& what)
{
    const QJsonValue value = object.value(field);
    if (value.isUndefined() && required)
        Bad(QStringLiteral("Missing required field \"%1\" (%2)").arg(field, what));
    if (value.isUndefined() || value.isNull()) {
        if (required)
            Bad(QStringLiteral("\"%1\" must be an object (%2), not null").arg(field, what));
        return {};
    }
    if (!value.isObject())
        Bad(QStringLiteral("\"%1\" must be an object (%2), not %3").arg(field, what, Kind(value)));
    return value.toObject();
}

// Absent or null gives an invalid QDate, meaning unknown. Anything else must be a string of
// exactly four, two and two digits and a real date. A day that does not exist in its month passes
// the pattern but fails isValid, and a date with a time fails the pattern.
QDate DateField(const QJsonValue& value, const QString& name)
{
    if (value.isUndefined() || value.isNull())
        return {};
    static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QDate date = value.isString() && iso.match(value.toString()).hasMatch()
                           ? QDate::fromString(value.toString(), Qt::ISODate)
                           : QDate();
    if (!date.isValid())
        Bad(QStringLiteral("%1 must be a date as \"YYYY-MM-DD\" or null, not %2")
                .arg(name, value.isString() ? QStringLiteral("\"%1\"").arg(value.toString()) : Kind(value)));
    return date;
}

enum class TColumnKind { Unknown, Integer, Decimal, Flag, Text };

struct TColumnPattern
{
    const char* Pattern;
    TColumnKind Kind;
};

// The columns of the test tables the calculator reads, and the identity and bookkeeping columns a row
// taken from the database brings along, so that a whole row can be passed as it is.
const QList<TColumnPattern>& CommonColumns()
{
    // Every pattern is anchored at both ends, so a column must match as a whole.
    static const QList<TColumnPattern> columns = {
        {"^(REPORT_PK|CLIENT_PK|TAG)$", TColumnKind::Integer},
        {"^(OBJECT_ID|CLIENT_ID|REPORT_ID|NOTE|UPDATED)$", TColumnKind::Text},
    };
    return columns;
}

const QList<TColumnPattern>& PtaColumns()
{
    // The air and bone frequencies here match AirFrequencies and BoneFrequencies. Each level
    // column has a _MASKED and an _NR flag, so L_BONE_750 matches nothing and is refused.
    static const QList<TColumnPattern> columns = {
        {"^[LR]_AIR_(250|500|750|1000|1500|2000|3000|4000|6000|8000)$", TColumnKind::Integer},
        {"^[LR]_AIR_(250|500|750|1000|1500|2000|3000|4000|6000|8000)_(MASKED|NR)$", TColumnKind::Flag},
        {"^[LR]_BONE_(250|500|1000|1500|2000|3000|4000)$", TColumnKind::Integer},
        {"^[LR]_BONE_(250|500|1000|1500|2000|3000|4000)_(MASKED|NR)$", TColumnKind::Flag},
        {"^(DB_UNITS|CLASSIFICATION)$", TColumnKind::Text},
        {"^(FREE_FIELD|BINAURAL|AIDED|BASELINE)$", TColumnKind::Flag},
        {"^PERCENT_LOSS$", TColumnKind::Decimal},
    };
    return columns;
}

const QList<TColumnPattern>& AbrColumns()
{
    // [LR]_(4K|DB) take whole numbers and [LR]_(I|III|V) any number.
    static const QList<TColumnPattern> columns = {
        {"^(SEX|BETTER_EAR)$", TColumnKind::Text},
        {"^[LR]_(4K|DB)$", TColumnKind::Integer},
        {"^[LR]_(I|III|V)$", TColumnKind::Decimal},
    };
    return columns;
}

const QVariantMap& PtaDefaults()
{
    // A record without DB_UNITS reads as HL, as a new row of the table would.
    static const QVariantMap defaults = {{QStringLiteral("DB_UNITS"), QStringLiteral("HL")}};
    return defaults;
}

const QVariantMap& AbrDefaults()
{
    // These values go into the record before the input does, so a column given as null still ends
    // up null.
    static const QVariantMap defaults = {{QStringLiteral("SEX"), QStringLiteral("U")},
                                         {QStringLiteral("BETTER_EAR"), QStringLiteral("E")},
                                         {QStringLiteral("L_4K"), 0},
                                         {QStringLiteral("R_4K"), 0},
                                         {QStringLiteral("L_DB"), 80},
                                         {QStringLiteral("R_DB"), 80}};
    return defaults;
}

const QList<TColumnPattern>& EcogColumns()
{
    static const QList<TColumnPattern> columns = {{"^[LR]_SPAP$", TColumnKind::Decimal}};
    return columns;
}

// The command's own table is searched before the common columns, and the first matching pattern
// wins.
TColumnKind KindOf(const QString& column, const QList<TColumnPattern>& table)
{
    for (const QList<TColumnPattern>* list : {&table, &CommonColumns()})
        for (const TColumnPattern& pattern : *list)
            if (QRegularExpression(QLatin1String(pattern.Pattern)).match(column).hasMatch())
                return pattern.Kind;
    return TColumnKind::Unknown;
}

// Columns left out hold what the table gives a new row; a null given is kept as null.
TRecordValues RecordFrom(const QJsonObject& object, const QList<TColumnPattern>& table,
                         const QString& tableName, const QString& field, const QVariantMap& defaults)
{
    // The record starts as the defaults. Each given column overwrites its entry, and a null clears
    // it.
    TRecordValues record{defaults};
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString column = it.key();
        const QJsonValue value = it.value();
        const TColumnKind kind = KindOf(column, table);
        // wrong calls Bad, which throws, so nothing after it runs for a bad value.
        auto wrong = [&](const QString& expected) {
            Bad(QStringLiteral("%1.%2 must be %3 or null, not %4").arg(field, column, expected, Kind(value)));
        };
        // Matching is case sensitive, so "l_air_500" is refused here.
        if (kind == TColumnKind::Unknown)
            Bad(QStringLiteral("%1: %2 has no column %3 (column names are upper case)")
                    .arg(field, tableName, column));
        if (value.isNull()) {
            record.SetValue(column, QVariant());
            continue;
        }
        switch (kind) {
        case TColumnKind::Integer: {
            // The value must be a JSON number, whole, and within int range. 40 is kept, while 40.5
            // and the string "40" are refused.
            const double number = value.toDouble();
            if (!value.isDouble() || number != std::floor(number) || std::abs(number) > 2147483647)
                wrong(QStringLiteral("a whole number"));
            record.SetValue(column, int(number));
            break;
        }
        case TColumnKind::Decimal:
            if (!value.isDouble())
                wrong(QStringLiteral("a number"));
            record.SetValue(column, value.toDouble());
            break;
        case TColumnKind::Flag:
            // Flags are stored as the text "T" or "F". true becomes "T"; "t", 1 or "yes" are
            // refused.
            if (value.isBool())
                record.SetValue(column, value.toBool() ? QStringLiteral("T") : QStringLiteral("F"));
            else if (value.isString() &&
                     (value.toString() == QLatin1String("T") || value.toString() == QLatin1String("F")))
                record.SetValue(column, value.toString());
            else
                wrong(QStringLiteral("\"T\", \"F\", true or false"));
            break;
        case TColumnKind::Text:
            if (!value.isString())
                wrong(QStringLiteral("a string"));
            record.SetValue(column, value.toString());
            break;
        case TColumnKind::Unknown:
            break;
        }
    }
    return record;
}

struct TClient
{
    QDate DateOfBirth;
    QString Sex; // null when not given
};

TClient ClientFrom(const QJsonObject& input)
{
    // "client" is optional. When it is absent or null there is no date of birth and Sex stays
    // null.
    const QJsonObject object =
        ObjectField(input, QStringLiteral("client"), false, QStringLiteral("\"DOB\" and \"SEX\""));
    AllowOnly(object, {QStringLiteral("DOB"), QStringLiteral("SEX")}, QStringLiteral("\"client\""));
    TClient client;
    client.DateOfBirth = DateField(object.value(QStringLiteral("DOB")), QStringLiteral("client.DOB"));
    const QJsonValue sex = object.value(QStringLiteral("SEX"));
    if (sex.isString())
        client.Sex = sex.toString();
    else if (!sex.isUndefined() && !sex.isNull())
        Bad(QStringLiteral("client.SEX must be a string or null, not %1").arg(Kind(sex)));
    return client;
}

// The practice settings the calculations read, as the settings file would hold them; a key left out
// takes its default.
void SettingsFrom(const QJsonObject& input, TSettings& settings)
{
    static const QStringList sections = {QStringLiteral("Options"), QStringLiteral("Industrial"),
                                         QStringLiteral("ABR"), QStringLiteral("ECoG")};
    // Only the four listed sections are accepted. Each key must be a practice setting the registry
    // knows, and its value is turned into the text the settings file would hold before WriteText
    // stores it.
    const QJsonObject object = ObjectField(input, QStringLiteral("settings"), false,
                                           QStringLiteral("sections of the settings file"));
    AllowOnly(object, sections, QStringLiteral("\"settings\""));
    for (auto section = object.begin(); section != object.end(); ++section) {
        if (!section.value().isObject())
            Bad(QStringLiteral("settings.%1 must be an object of keys, not %2")
                    .arg(section.key(), Kind(section.value())));
        const QJsonObject keys = section.value().toObject();
        for (auto it = keys.begin(); it != keys.end(); ++it) {
            const QString where = section.key() + u'.' + it.key();
            const TSettingKey* key =
                TSettingsRegistry::Find(TSettingsFile::Practice, section.key(), it.key());
            if (!key)
                Bad(QStringLiteral("settings.%1 is not a setting of the practice").arg(where));
            const QJsonValue value = it.value();
            QString text;
            switch (key->Type) {
            // A number or a numeric string is accepted: 5 and " 5 " both give "5". 5.5 and "5.5"
            // are refused, and strings outside int range fail toInt.
            case TSettingType::Integer: {
                bool whole = false;
                qint64 number = 0;
                if (value.isDouble()) {
                    const double d = value.toDouble();
                    whole = d == std::floor(d) && std::abs(d) <= 2147483647;
                    number = qint64(d);
                } else if (value.isString()) {
                    number = value.toString().trimmed().toInt(&whole);
                }
                if (!whole)
                    Bad(QStringLiteral("settings.%1 must be a whole number").arg(where));
                text = QString::number(number);
                break;
            }
            case TSettingType::Decimal: {
                TDecimal decimal;
                // A number is first written with ten decimals so that TDecimal parses it from
                // text. The stored text is the decimal's own ToString form.
                if (value.isDouble())
                    text = QString::number(value.toDouble(), 'f', 10);
                else if (value.isString())
                    text = value.toString().trimmed();
                if (!TDecimal::TryParse(text, decimal))
                    Bad(QStringLiteral("settings.%1 must be a number").arg(where));
                text = decimal.ToString();
                break;
            }
            case TSettingType::Text:
                if (!value.isString())
                    Bad(QStringLiteral("settings.%1 must be a string, not %2").arg(where, Kind(value)));
                text = value.toString();
                break;
            // A setting the registry knows but of any other type is refused.
            default:
                Bad(QStringLiteral("settings.%1 is not read by the audiology commands").arg(where));
            }
            settings.WriteText(*key, text);
        }
    }
}

QJsonObject Parse(const QByteArray& input)
{
    // Blank or whitespace-only input is refused before parsing, with a hint on how to give it.
    if (input.trimmed().isEmpty())
        Bad(QStringLiteral("No input: give one JSON object on standard input or with --input FILE"));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(input, &error);
    if (error.error != QJsonParseError::NoError)
        Bad(QStringLiteral("The input is not valid JSON: %1 at character %2")
                .arg(error.errorString())
                .arg(error.offset));
    // A top-level array or scalar is valid JSON but refused.
    if (!document.isObject())
        Bad(QStringLiteral("The input must be a JSON object"));
    return document.object();
}

// Computations that stop with an error message (a missing date of birth, a missing click level) answer
// with that message as the result.
TAudiologyCalculator::TResult Guarded(const std::function<TAudiologyCalculator::TResult()>& compute)
{
    // Only ESilentAbort is caught. It is answered with the last message the messenger holds, or a
    // general text when there is none; other exceptions pass on to the caller.
    TScriptedMessenger messenger;
    TMessengerScope scope(messenger);
    try {
        return compute();
    } catch (const ESilentAbort&) {
        const QStringList texts = messenger.Texts();
        return Refused(texts.isEmpty() ? QStringLiteral("The calculation was abandoned") : texts.last());
    }
}

// ---- The commands

TAudiologyCalculator::TResult Pta(const QJsonObject& input)
{
    AllowOnly(input,
              {QStringLiteral("record"), QStringLiteral("client"), QStringLiteral("test_date"),
               QStringLiteral("settings")},
              QStringLiteral("The input of pta"));
    // "record" is required; client, test_date and settings are optional.
    const TRecordValues record = RecordFrom(
        ObjectField(input, QStringLiteral("record"), true, QStringLiteral("the REPORTS_PTA columns")),
        PtaColumns(), QStringLiteral("REPORTS_PTA"), QStringLiteral("record"), PtaDefaults());
    const TClient client = ClientFrom(input);
    const QDate testDate = DateField(input.value(QStringLiteral("test_date")), QStringLiteral("test_date"));
    TSettings settings{TSettingsFolders()};
    SettingsFrom(input, settings);

    // The two criteria come from the Options settings, with their defaults when not given.
    const TAudiometryPanel panel = TAudiometryPanel::Compute(record, client.DateOfBirth, testDate, client.Sex,
                                                             settings.ReadInteger(Setting::OHS3FAHLCriterion),
                                                             settings.ReadInteger(Setting::OHSHFACriterion));
    TJsonWriter out;
    // Keys in a fixed order. The percentages use OneDecimal, so the figures always carry one
    // decimal.
    out.Integer(QStringLiteral("L_3FAHL"), panel.LeftThreeFahl)
        .Integer(QStringLiteral("R_3FAHL"), panel.RightThreeFahl)
        .Integer(QStringLiteral("L_HFA"), panel.LeftHfa)
        .Integer(QStringLiteral("R_HFA"), panel.RightHfa)
        .OneDecimal(QStringLiteral("BINAURAL_PERCENT_LOSS"), panel.BinauralPercentLoss)
        .OneDecimal(QStringLiteral("L_PERCENT_LOSS"), panel.LeftPercentLoss)
        .OneDecimal(QStringLiteral("R_PERCENT_LOSS"), panel.RightPercentLoss)
        .OneDecimal(QStringLiteral("AGE_RELATED"), panel.AgeRelated)
        .OneDecimal(QStringLiteral("AGE_RELATED_SHOWN"), panel.AgeRelatedShown)
        .String(QStringLiteral("FITTING_CRITERIA"), panel.Criteria.Sentence)
        .String(QStringLiteral("FITTING_STYLE"), TFittingCriteria::StyleName(panel.Criteria.Style));
    return Done(out);
}

TAudiologyCalculator::TResult Classify(const QJsonObject& input)
{
    AllowOnly(input,
              {QStringLiteral("current"), QStringLiteral("reference"), QStringLiteral("client"),
               QStringLiteral("test_date"), QStringLiteral("settings")},
              QStringLiteral("The input of classify"));
    const TRecordValues current = RecordFrom(
        ObjectField(input, QStringLiteral("current"), true, QStringLiteral("the REPORTS_PTA columns")),
        PtaColumns(), QStringLiteral("REPORTS_PTA"), QStringLiteral("current"), PtaDefaults());
    std::optional<TIndustrialReference> reference;
    const QJsonObject referenceObject = ObjectField(input, QStringLiteral("reference"), false,
                                                    QStringLiteral("the REPORTS_PTA columns or null"));
    // ObjectField gives an empty object for both absent and null, so the raw value decides. A
    // "reference" given as {} is kept as a reference holding only the defaults.
    if (!input.value(QStringLiteral("reference")).isUndefined() &&
        !input.value(QStringLiteral("reference")).isNull()) {
        reference = TIndustrialReference();
        reference->Thresholds = RecordFrom(referenceObject, PtaColumns(), QStringLiteral("REPORTS_PTA"),
                                           QStringLiteral("reference"), PtaDefaults());
    }
    const TClient client = ClientFrom(input);
    const QDate testDate = DateField(input.value(QStringLiteral("test_date")), QStringLiteral("test_date"));
    TSettings settings{TSettingsFolders()};
    SettingsFrom(input, settings);
    // The criteria are read before Guarded, so only the classification itself is caught.
    const TIndustrialCriteria criteria = TIndustrialCriteria::Read(settings);

    // The lambda captures the locals by reference; that holds because Guarded calls it at once.
    return Guarded([&] {
        const QChar letter =
            IndustrialClassification(current, reference, client.DateOfBirth, testDate, criteria);
        return Done(TJsonWriter().String(QStringLiteral("CLASSIFICATION"), QString(letter)));
    });
}

TAudiologyCalculator::TResult Abr(const QJsonObject& input)
{
    AllowOnly(input, {QStringLiteral("record"), QStringLiteral("settings")},
              QStringLiteral("The input of abr"));
    const TRecordValues record = RecordFrom(
        ObjectField(input, QStringLiteral("record"), true, QStringLiteral("the REPORTS_ABR columns")),
        AbrColumns(), QStringLiteral("REPORTS_ABR"), QStringLiteral("record"), AbrDefaults());
    TSettings settings{TSettingsFolders()};
    SettingsFrom(input, settings);

    return Guarded([&] {
        const TEvokedVerdict verdict = AnalyseAbr(record, settings);
        // The norms follow the record's SEX, which defaults to "U" and so takes the male norms.
        const TAbrNorms norms = TAbrNorms::Load(settings, record.Text(QStringLiteral("SEX")));
        TJsonWriter normsOut;
        // 13 is the size of FieldNames; each name is paired with Field(i) and written in the
        // table's order.
        for (int i = 0; i < 13; ++i)
            normsOut.Number(QLatin1String(TAbrNorms::FieldNames[i]), norms.Field(i));
        return Done(TJsonWriter()
                        .String(QStringLiteral("NOTE"), verdict.Sentence)
                        .Object(QStringLiteral("norms"), normsOut));
    });
}

TAudiologyCalculator::TResult Ecog(const QJsonObject& input)
{
    AllowOnly(input, {QStringLiteral("record"), QStringLiteral("settings")},
              QStringLiteral("The input of ecog"));
    // No defaults: an SPAP column left out is absent from the record, not a default value.
    const TRecordValues record =
        RecordFrom(ObjectField(input, QStringLiteral("record"), true, QStringLiteral("L_SPAP and R_SPAP")),
                   EcogColumns(), QStringLiteral("REPORTS_ECOG"), QStringLiteral("record"), {});
    TSettings settings{TSettingsFolders()};
    SettingsFrom(input, settings);
    return Guarded([&] {
        return Done(TJsonWriter().String(QStringLiteral("NOTE"), AnalyseEcog(record, settings).Sentence));
    });
}

TAudiologyCalculator::TResult Normalise(const QJsonObject& input)
{
    AllowOnly(input, {QStringLiteral("column"), QStringLiteral("value")},
              QStringLiteral("The input of normalise"));
    const QJsonValue column = input.value(QStringLiteral("column"));
    const QJsonValue value = input.value(QStringLiteral("value"));
    // "column" must be present and a string. "value" must be present and may be a number or null.
    if (column.isUndefined())
        Bad(QStringLiteral("Missing required field \"column\" (a test column such as \"L_AIR_500\")"));
    if (!column.isString())
        Bad(QStringLiteral("\"column\" must be a string, not %1").arg(Kind(column)));
    if (value.isUndefined())
        Bad(QStringLiteral("Missing required field \"value\" (a number, or null)"));
    if (!value.isDouble() && !value.isNull())
        Bad(QStringLiteral("\"value\" must be a number or null, not %1").arg(Kind(value)));
    // The column must have a value rule before any normalising is done.
    if (ValueRuleForColumn(column.toString()) == TValueRule::None)
        Bad(QStringLiteral("No value rule applies to the column \"%1\"; the rules cover the levels, scores, "
                           "pressures and latencies of the test records")
                .arg(column.toString()));
    const QVariant corrected =
        NormaliseColumnValue(column.toString(), value.isNull() ? QVariant() : QVariant(value.toDouble()));
    // A null QVariant becomes JSON null, so a null value in gives "value": null out.
    return Done(TJsonWriter().Value(QStringLiteral("value"), QJsonValue::fromVariant(corrected)));
}

} // namespace

// The same names, in the same order, as Run's table; the unknown-command message lists them.
QStringList TAudiologyCalculator::Commands()
{
    return {QStringLiteral("pta"), QStringLiteral("classify"), QStringLiteral("abr"), QStringLiteral("ecog"),
            QStringLiteral("normalise")};
}

QString TAudiologyCalculator::InputGuide()
{
    return QStringLiteral(
        "Each command reads one JSON object and writes one. Settings left out take the practice defaults;\n"
        "record columns left out hold what the table gives a new row (DB_UNITS \"HL\"; for ABR SEX \"U\",\n"
        "L_4K and R_4K 0, L_DB and R_DB 80).\n"
        "  pta        {\"record\": {REPORTS_PTA columns}, \"client\": {\"DOB\": \"YYYY-MM-DD\", \"SEX\": "
        "\"M\"},\n"
        "              \"test_date\": \"YYYY-MM-DD\", \"settings\": {\"Options\": {\"OHS3FAHLCriterion\": "
        "0}}}\n"
        "  classify   {\"current\": {REPORTS_PTA columns}, \"reference\": {REPORTS_PTA columns} or null,\n"
        "              \"client\": {\"DOB\": ...}, \"test_date\": ..., \"settings\": {\"Industrial\": "
        "{...}}}\n"
        "  abr        {\"record\": {REPORTS_ABR columns}, \"settings\": {\"ABR\": {...}, \"ECoG\": {...}}}\n"
        "  ecog       {\"record\": {\"L_SPAP\": 0.3, \"R_SPAP\": 0.45}, \"settings\": {\"ECoG\": {...}}}\n"
        "  normalise  {\"column\": \"L_BONE_250\", \"value\": 55}\n"
        "Exit status: 0 with the result, 1 with {\"error\": text} when the record cannot be calculated,\n"
        "2 when the input is not usable.\n");
}

TAudiologyCalculator::TResult TAudiologyCalculator::Run(const QString& command, const QByteArray& input)
{
    // The table is built once. Lookup is an exact, case-sensitive match on the name.
    static const QList<QPair<QString, std::function<TResult(const QJsonObject&)>>> commands = {
        {QStringLiteral("pta"), Pta},
        {QStringLiteral("classify"), Classify},
        {QStringLiteral("abr"), Abr},
        {QStringLiteral("ecog"), Ecog},
        {QStringLiteral("normalise"), Normalise},
    };
    for (const auto& entry : commands)
        if (entry.first == command)
            return entry.second(Parse(input));
    // Bad throws, so the function ends here without a return.
    Bad(QStringLiteral("Unknown audiology command \"%1\"; the commands are %2")
            .arg(command, Commands().join(QStringLiteral(", "))));
}
