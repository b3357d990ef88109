/*
 * Fills a database with a demo practice drawn from one seed and one Today date. A set-up
 * transaction writes postcodes, sites, practitioners, letters, templates, the provider, two
 * financial years of fee schedules, suppliers, devices, calendar resources and doctors. A second
 * transaction writes a fortnightly claim batch log. Clients are then written in committed slices
 * of 2000, each with its test, fittings, claims, appointments, notes and recall, and a last
 * transaction totals each batch from its claims. Every random value comes from one generator in
 * strict code order, so adding, removing or reordering any rnd call changes every value drawn
 * after it for the same seed.
 */
#include "app/TDemoPractice.h"

#include "core/db/EDbError.h"
#include "core/db/TConnection.h"
#include "core/db/TDecimal.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"

#include <QDateTime>
#include <QStringList>
#include <array>
#include <random>

namespace {

// A seeded generator with helpers that do not depend on the standard library's distributions, so
// that one seed gives one practice everywhere.
class TRandom
{
public:
    // The whole practice draws from this one 64-bit Mersenne Twister. std::mt19937_64 gives the
    // same raw sequence for a seed on every conforming library, so the helpers below build only on
    // raw draws.
    explicit TRandom(quint64 seed) : m_engine(seed) {}
    // 0 .. n-1
    int Below(int n) { return int(m_engine() % quint64(n)); }
    // Inclusive at both ends because the span is widened by one: Between(1, 28) is 1 + Below(28),
    // so 1 through 28.
    int Between(int low, int high) { return low + Below(high - low + 1); }
    // Below(100) yields 0..99, so Chance(52) holds for the 52 values 0..51, Chance(0) never holds
    // and Chance(100) always does.
    bool Chance(int percent) { return Below(100) < percent; }
    // Chooses one element with a single Below draw over the array's size.
    template<typename T, size_t N> const T& Pick(const std::array<T, N>& items)
    {
        return items[size_t(Below(int(N)))];
    }
    // Builds a GUID-shaped uppercase string from two raw draws. Each 64-bit value becomes 16
    // zero-padded hex digits, and the 32 digits are cut 8-4-4-4-12 with hyphens. Every call
    // advances the engine by two.
    QString Guid()
    {
        const quint64 a = m_engine();
        const quint64 b = m_engine();
        const QString hex = QStringLiteral("%1%2")
                                .arg(a, 16, 16, QLatin1Char('0'))
                                .arg(b, 16, 16, QLatin1Char('0'))
                                .toUpper();
        return hex.mid(0, 8) + u'-' + hex.mid(8, 4) + u'-' + hex.mid(12, 4) + u'-' + hex.mid(16, 4) + u'-' +
               hex.mid(20, 12);
    }
    // One draw per digit, so Digits(7) consumes seven draws. Leading zeros are kept because the
    // result is text.
    QString Digits(int count)
    {
        QString text;
        for (int i = 0; i < count; ++i)
            text += QChar(u'0' + Below(10));
        return text;
    }

private:
    std::mt19937_64 m_engine;
};

// Callers read these as UTF-8. Clients pick one with Below(40), and doctors take them from the end
// of the list.
const std::array<const char*, 40> FamilyNames = {
    "Smith",  "Jones",    "Williams", "Brown",   "Wilson", "Taylor",       "Johnson", "White",
    "Martin", "Anderson", "Thompson", "Nguyen",  "Thomas", "Walker",       "Harris",  "Lee",
    "Ryan",   "Robinson", "Kelly",    "King",    "Davis",  "Wright",       "Evans",   "Roberts",
    "Green",  "Hall",     "Wood",     "Jackson", "Clarke", "Patel",        "Khan",    "Lewis",
    "James",  "Phillips", "Mitchell", "O'Brien", "Murphy", "Papadopoulos", "Rossi",   "Chen"};
const std::array<const char*, 20> MaleNames = {
    "John",   "Peter", "David", "Michael", "Robert",   "James", "William", "Graham", "Kevin",   "Brian",
    "Ronald", "Alan",  "Keith", "Barry",   "Geoffrey", "Colin", "Trevor",  "Ian",    "Raymond", "Stephen"};
// Zoë depends on the UTF-8 reading the callers apply.
const std::array<const char*, 20> FemaleNames = {"Margaret", "Patricia", "Barbara", "Judith",  "Helen",
                                                 "Susan",    "Dorothy",  "Joan",    "Shirley", "Beverley",
                                                 "Jennifer", "Carol",    "Elaine",  "Maureen", "Lorraine",
                                                 "Gwen",     "Valerie",  "Irene",   "Zoë",     "Noelene"};
// Clients pick with Below(16). Sites use positions 0 to 2 and doctors positions 4 to 11.
const std::array<const char*, 16> Streets = {"Church St",   "George St",  "High St",   "Victoria Rd",
                                             "Park Ave",    "Station St", "King St",   "Queen St",
                                             "Railway Pde", "Bridge Rd",  "Albert St", "Elizabeth St",
                                             "Hill St",     "Lake Rd",    "Forest Rd", "Smith St"};

// A suburb as written to POSTCODES. Sites, suppliers, doctors and clients take their city and
// postcode from these same entries, so each matches a stored postcode row.
struct TLocality
{
    const char* Name;
    const char* Postcode;
    const char* State;
};
// Sixteen entries. Clients pick any of them, doctors use the first eight and suppliers entries 10
// to 12.
const std::array<TLocality, 16> Localities = {{{"PARRAMATTA", "2150", "NSW"},
                                               {"PENRITH", "2750", "NSW"},
                                               {"BLACKTOWN", "2148", "NSW"},
                                               {"WESTMEAD", "2145", "NSW"},
                                               {"BAULKHAM HILLS", "2153", "NSW"},
                                               {"CASTLE HILL", "2154", "NSW"},
                                               {"RICHMOND", "2753", "NSW"},
                                               {"WINDSOR", "2756", "NSW"},
                                               {"ST MARYS", "2760", "NSW"},
                                               {"MOUNT DRUITT", "2770", "NSW"},
                                               {"RYDE", "2112", "NSW"},
                                               {"EPPING", "2121", "NSW"},
                                               {"HORNSBY", "2077", "NSW"},
                                               {"CHATSWOOD", "2067", "NSW"},
                                               {"LIVERPOOL", "2170", "NSW"},
                                               {"CAMPBELLTOWN", "2560", "NSW"}}};

// The financial year that a date falls in starts on 1 July.
QDate ScheduleDate(const QDate& day)
{
    // Example: 15 March 2024 gives 1 July 2023, and 1 July 2024 gives 1 July 2024.
    return QDate(day.month() >= 7 ? day.year() : day.year() - 1, 7, 1);
}

// Parses a literal amount such as "320.00" into a TDecimal and wraps it for binding.
QVariant Money(const char* text)
{
    return QVariant::fromValue(TDecimal::Parse(QString::fromLatin1(text)));
}

// Wraps an amount that was already scaled and rounded.
QVariant Money(const TDecimal& value)
{
    return QVariant::fromValue(value);
}

// Keys are reserved from the table's generator in one step, so that the practice is the same for
// the same seed whatever the triggers would have drawn.
qint64 ReserveKeys(TConnection& db, TTransaction& tr, const char* generator, qint64 count)
{
    // With GenId returning the generator's value after a step of count, the first reserved key is
    // last − count + 1. A generator at 100 stepped by 3 returns 103, so keys 101 to 103 belong to
    // the caller.
    const qint64 last = db.GenId(tr, QString::fromLatin1(generator), count);
    return last - count + 1;
}

// One schedule item: its code, its description, its pre-tax amount in the older schedule, and
// flags written as T or F to the ITEMS columns of the same names. Claims look items up by the code
// text.
struct TItem
{
    const char* Item;
    const char* Description;
    const char* Amount; // before tax
    bool Fitting, Maintenance, Binaural, Test, Replacement;
};

// Demo values only: the programme publishes the real schedule each financial year.
const std::array<TItem, 10> Items = {
    {{"600", "Assessment (demo value)", "180.00", false, false, false, true, false},
     {"610", "Rehabilitation plus (demo value)", "95.00", false, false, false, false, false},
     {"700", "Fitting, monaural (demo value)", "420.00", true, false, false, false, false},
     {"710", "Fitting, binaural (demo value)", "640.00", true, false, true, false, false},
     {"711", "Maintenance, monaural (demo value)", "95.00", false, true, false, false, false},
     {"722", "Maintenance, binaural (demo value)", "150.00", false, true, true, false, false},
     {"800", "Reassessment (demo value)", "150.00", false, false, false, true, false},
     {"840", "Replacement device (demo value)", "120.00", false, false, false, false, true},
     {"930", "Reprogramming (demo value)", "85.00", false, false, false, false, false},
     {"960", "Spare device (demo value)", "60.00", false, false, false, false, false}}};

} // namespace

// Only a negative client count is refused. Zero is accepted: the build then writes the set-up, the
// batch log and the totals with no clients.
TDemoPractice::TDemoPractice(TConnection& db, TOptions options) : m_db(db), m_options(options)
{
    if (m_options.Clients < 0)
        throw EDbError(QStringLiteral("The number of clients cannot be negative"));
}

// Runs its transactions in order: set-up, batch log, one per client slice, then the batch totals.
// Commits made before an exception stay in the database.
void TDemoPractice::Build()
{
    TRandom rnd(m_options.Seed);
    const QDate today = m_options.Today;
    // thisYear is 1 July of today's financial year and lastYear the 1 July before it. Items, tiers
    // and fees are written for exactly these two dates.
    const QDate thisYear = ScheduleDate(today);
    const QDate lastYear = thisYear.addYears(-1);
    // GST is 10% of the pre-tax amount, rounded to cents wherever it is applied.
    const TDecimal gstRate = TDecimal::Parse("0.10");

    // ---- practice set-up
    struct TPractitioner
    {
        qint64 Pk;
        QString Number;
    };
    struct TSite
    {
        qint64 Pk;
        QString Number;
        QString Location;
    };
    // These vectors carry the keys and numbers of the set-up rows into the client slices, which
    // pick from them by index.
    QVector<TPractitioner> practitioners;
    QVector<TSite> sites;
    QVector<qint64> resources;
    QVector<qint64> doctors;
    struct TDevice
    {
        qint64 Pk;
        QString Code;
        QString Tier;
        qint64 Supplier;
        QString Battery;
    };
    QVector<TDevice> devices;
    // The two authorised persons have the names of the first two practitioners and pair with the
    // two Minor CSIDs by index.
    const QStringList authorised = {QStringLiteral("Helen Carter"), QStringLiteral("Mark Nguyen")};
    const QString provider = QStringLiteral("DEMO1234");
    // Sites alternate between the two Minor CSIDs by index (0, 1, 0). Claims use site % 2 to
    // choose both the batch list and the authorised person, so the pairing stays consistent.
    const QStringList minorCsids = {QStringLiteral("DEMO01"), QStringLiteral("DEMO02")};
    {
        // All set-up rows are committed together at the end of this block.
        TTransaction tr(m_db);
        // UPDATE OR INSERT … MATCHING updates the row whose listed columns match, or inserts one.
        // A second build therefore keeps one row per suburb and postcode, and the same holds for
        // the other MATCHING statements below.
        TStatement postcode(tr, "UPDATE OR INSERT INTO POSTCODES (LOCATION, POSTCODE, IN_STATE) "
                                "VALUES (:LOCATION, :POSTCODE, :STATE) MATCHING (LOCATION, POSTCODE)");
        for (const TLocality& l : Localities) {
            postcode.Bind("LOCATION", l.Name).Bind("POSTCODE", l.Postcode).Bind("STATE", l.State);
            postcode.Execute();
        }

        // Three consecutive site keys, used as siteKey + i. These plain INSERTs bind the reserved
        // keys explicitly.
        const qint64 siteKey = ReserveKeys(m_db, tr, "SITES_GEN", 3);
        TStatement site(
            tr, "INSERT INTO SITES (SITE_PK, OBJECT_ID, LOCATION, SITE_NUMBER, ADDRESS_LINE_1, CITY, "
                "POSTCODE, PHONE, EMAIL, MINOR_CSID, IS_ACTIVE) VALUES (:PK, :OID, :LOCATION, :NUMBER, "
                ":ADDRESS, :CITY, :POSTCODE, :PHONE, :EMAIL, :CSID, 'T')");
        const char* siteNames[] = {"Parramatta", "Penrith", "Castle Hill"};
        const char* siteCities[] = {"PARRAMATTA", "PENRITH", "CASTLE HILL"};
        const char* sitePostcodes[] = {"2150", "2750", "2154"};
        for (int i = 0; i < 3; ++i) {
            // Site numbers run S40101 to S40103. The vector keeps key, number and name for
            // clients, claims, resources and the Minor CSID defaults.
            const TSite s{siteKey + i, QStringLiteral("S%1").arg(40101 + i),
                          QString::fromLatin1(siteNames[i])};
            site.Bind("PK", s.Pk)
                .Bind("OID", rnd.Guid())
                .Bind("LOCATION", s.Location)
                .Bind("NUMBER", s.Number);
            // Gives the addresses 10 Church St, 17 George St and 24 High St.
            site.Bind("ADDRESS", QStringLiteral("%1 %2").arg(10 + i * 7).arg(Streets[size_t(i)]));
            site.Bind("CITY", siteCities[i]).Bind("POSTCODE", sitePostcodes[i]);
            site.Bind("PHONE", QStringLiteral("02 9%1").arg(rnd.Digits(7)));
            // Castle Hill becomes castlehill@demo-hearing.example: lower case with spaces removed.
            site.Bind("EMAIL",
                      QStringLiteral("%1@demo-hearing.example").arg(s.Location.toLower().remove(u' ')));
            // Sites 0 and 2 belong to the first Minor CSID, site 1 to the second.
            site.Bind("CSID", minorCsids[i % 2]);
            site.Execute();
            sites << s;
        }

        // Four practitioner keys. The loop below numbers them P71001 to P71004.
        const qint64 practitionerKey = ReserveKeys(m_db, tr, "PRACTITIONERS_GEN", 4);
        TStatement practitioner(
            tr, "INSERT INTO PRACTITIONERS (PRACTITIONER_PK, OBJECT_ID, TITLE, FAMILY_NAME, "
                "GIVEN_NAME, QUALIFICATIONS, PRACTITIONER_NUMBER, IS_ACTIVE) VALUES (:PK, :OID, "
                ":TITLE, :FAMILY, :GIVEN, :QUAL, :NUMBER, 'T')");
        const char* pTitles[] = {"Ms", "Mr", "Dr", "Mrs"};
        const char* pFamily[] = {"Carter", "Nguyen", "Fitzgerald", "Okafor"};
        const char* pGiven[] = {"Helen", "Mark", "Anna", "Grace"};
        const char* pQual[] = {"M.Clin.Aud., MAudA", "B.Sc., M.Aud., MAudA", "Ph.D., M.Aud.",
                               "Dip.Audiometry"};
        for (int i = 0; i < 4; ++i) {
            const TPractitioner p{practitionerKey + i, QStringLiteral("P%1").arg(71001 + i)};
            practitioner.Bind("PK", p.Pk)
                .Bind("OID", rnd.Guid())
                .Bind("TITLE", pTitles[i])
                .Bind("FAMILY", pFamily[i]);
            practitioner.Bind("GIVEN", pGiven[i]).Bind("QUAL", pQual[i]).Bind("NUMBER", p.Number);
            practitioner.Execute();
            practitioners << p;
        }

        // The placeholder provider of a new database makes way for the demo one.
        TStatement(tr, "DELETE FROM MINOR_CSIDS WHERE PROVIDER_NUMBER = '000000X'").Execute();
        // The Minor CSID rows under the placeholder provider are deleted by the statement before
        // this one, then the provider row itself, so no row still names it.
        TStatement(tr, "DELETE FROM PROVIDER_NUMBERS WHERE PROVIDER_NUMBER = '000000X'").Execute();
        // ANNUAL, after 12 in period M, is the recall code that client recalls use later.
        TStatement(tr, "UPDATE OR INSERT INTO RECALLS_CODE (CODE, DESCRIPTION, RECALL_AFTER, PERIOD) "
                       "VALUES ('ANNUAL', 'Annual review', 12, 'M') MATCHING (CODE)")
            .Execute();
        // A few letter texts, so that the letter lists and the templates have something to show.
        TStatement letter(tr,
                          "UPDATE OR INSERT INTO INDUSTRIAL_LETTERS (CLASSIFICATION, DESCRIPTION, CONTENT) "
                          "VALUES (:CLASS, :DESCRIPTION, :CONTENT) MATCHING (CLASSIFICATION)");
        // Each row holds a classification code, a description and the body that goes into the RTF
        // wrapper.
        const char* letters[][3] = {
            {"A", "Loss at 4 kHz beyond the age allowance",
             "Your hearing at 4 kHz is poorer than expected for your age, a pattern often caused by noise. "
             "Please wear your hearing protection whenever you are in noisy areas."},
            {"B", "Shift at 3 or 4 kHz since the baseline",
             "Your hearing at 3 to 4 kHz has changed since your baseline test. We recommend a review of your "
             "hearing protection and a further test in three months."},
            {"C", "Shift at 0.5 to 2 kHz since the baseline",
             "Your hearing in the speech frequencies has changed since your baseline test. Please see your "
             "doctor for a medical assessment."},
            {"D", "Loss beyond the limits at other frequencies",
             "Your hearing is outside the normal limits. A full diagnostic assessment is recommended."},
            {"N", "Within the limits", "Your hearing is within normal limits. Keep protecting it at work."},
        };
        // A minimal RTF document with one font. %1 takes the body, and the \par sequences inside
        // the texts become paragraph breaks.
        const QString rtf =
            QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 DejaVu Sans;}}\\f0\\fs22 %1\\par}");
        // Structured bindings over rows of three C strings. Each pass rebinds the one prepared
        // statement and executes it.
        for (const auto& [code, description, text] : letters)
            letter.Bind("CLASS", code)
                .Bind("DESCRIPTION", description)
                .Bind("CONTENT", rtf.arg(QString::fromLatin1(text)))
                .Execute();
        TStatement textTemplate(
            tr, "UPDATE OR INSERT INTO TEMPLATES (TEMPLATE_NAME, TEMPLATE_TYPE, TEMPLATE_TEXT) "
                "VALUES (:NAME, :TYPE, :TEXT) MATCHING (TEMPLATE_NAME, TEMPLATE_TYPE)");
        // Bracketed fields such as [TITLE_NAME] are stored literally in the text. MATCHING on name
        // and type keeps a second build from duplicating a template.
        const char* templates[][3] = {
            {"APPOINTMENT REMINDER", "L",
             "Dear [TITLE_NAME],\\par\\par This is a reminder of your hearing appointment. "
             "Please call us if you cannot attend."},
            {"HEARING AID CARE", "N",
             "Cleaned the aids and replaced the wax guards. "
             "Reminded [GIVEN_NAME] to keep the aids dry."},
            {"HEARING AIDS ARRIVED", "L",
             "Dear [TITLE_NAME],\\par\\par Your new hearing aids have arrived. "
             "Please ring us to arrange the fitting."},
            {"NORMAL HEARING", "R",
             "Hearing thresholds are within normal limits in both ears ([PERCENT_LOSS]% loss)."},
        };
        for (const auto& [name, type, text] : templates)
            textTemplate.Bind("NAME", name)
                .Bind("TYPE", type)
                .Bind("TEXT", rtf.arg(QString::fromLatin1(text)))
                .Execute();
        // Upserts by name, so a second build adds no second person.
        TStatement person(tr,
                          "UPDATE OR INSERT INTO AUTHORISED_PERSONS (NAME) VALUES (:NAME) MATCHING (NAME)");
        for (const QString& name : authorised)
            person.Bind("NAME", name).Execute();

        // The demo provider, with the first Minor CSID as its default. Every other column is a
        // literal in the statement.
        TStatement providerRow(
            tr, "UPDATE OR INSERT INTO PROVIDER_NUMBERS (PROVIDER_NUMBER, OBJECT_ID, COMPANY, "
                "TRADING_NAME, CONTRACTOR, ABN, GST_EXEMPT, GST_REGISTERED, STREET_ADDRESS, "
                "POSTAL_ADDRESS, PHONE, EMAIL, DEFAULT_MINOR_CSID, IS_ACTIVE) VALUES (:PROVIDER, "
                ":OID, 'Demo Hearing Services Pty Ltd', 'Demo Hearing', 'Demo Hearing Services', "
                "'12 345 678 901', 'F', 'T', '10 Church St, PARRAMATTA NSW 2150', "
                "'PO Box 1, PARRAMATTA NSW 2150', '02 9000 0000', 'claims@demo-hearing.example', "
                ":CSID, 'T') MATCHING (PROVIDER_NUMBER)");
        providerRow.Bind("PROVIDER", provider).Bind("OID", rnd.Guid()).Bind("CSID", minorCsids[0]).Execute();
        TStatement csid(tr,
                        "UPDATE OR INSERT INTO MINOR_CSIDS (PROVIDER_NUMBER, MINOR_CSID, DESCRIPTION, "
                        "DEFAULT_SITE, DEFAULT_PRACTITIONER, DEFAULT_AUTHORISED_PERSON, IS_ACTIVE) VALUES "
                        "(:PROVIDER, :CSID, :DESCRIPTION, :SITE, :PRACTITIONER, :PERSON, 'T') "
                        "MATCHING (PROVIDER_NUMBER, MINOR_CSID)");
        // Minor CSID i defaults to site i, practitioner i and authorised person i. The loop relies
        // on at least as many sites, practitioners and persons as CSIDs: 3, 4 and 2 against 2.
        for (int i = 0; i < minorCsids.size(); ++i) {
            csid.Bind("PROVIDER", provider).Bind("CSID", minorCsids[i]);
            csid.Bind("DESCRIPTION", QStringLiteral("Demo claims office %1").arg(i + 1));
            csid.Bind("SITE", sites[i].Number).Bind("PRACTITIONER", practitioners[i].Number);
            csid.Bind("PERSON", authorised[i]).Execute();
        }

        // Item, fee and category schedules for this financial year and the one before.
        TStatement item(
            tr, "UPDATE OR INSERT INTO ITEMS (SCHEDULE_DATE, ITEM, DESCRIPTION, ITEM_AMOUNT, ITEM_TAX, "
                "TAX_RATE, FITTING_ITEM, MAINTENANCE_ITEM, BINAURAL_ITEM, TEST_ITEM, REPLACEMENT_ITEM, "
                "IS_ACTIVE) VALUES (:SCHEDULE, :ITEM, :DESCRIPTION, :AMOUNT, :TAX, :RATE, :FITTING, "
                ":MAINTENANCE, :BINAURAL, :TEST, :REPLACEMENT, 'T') MATCHING (SCHEDULE_DATE, ITEM)");
        // TIER and CODE both take :CODE, so a tier's code and name are the same text.
        TStatement tier(
            tr, "UPDATE OR INSERT INTO TIERS (SCHEDULE_DATE, CODE, TIER, DESCRIPTION, TIER_AMOUNT, "
                "TIER_TAX, IS_ACTIVE) VALUES (:SCHEDULE, :CODE, :CODE, :DESCRIPTION, :AMOUNT, :TAX, 'T') "
                "MATCHING (SCHEDULE_DATE, CODE)");
        // One fee row per schedule date.
        TStatement fees(
            tr, "UPDATE OR INSERT INTO OHS_FEES (SCHEDULE_DATE, FEE, FEE_TOPUP, FEE_DVA_TOPUP, "
                "DISPENSING_FEE, REPLACEMENT_FEE) VALUES (:SCHEDULE, :FEE, :TOPUP, :DVA, :DISPENSING, "
                ":REPLACEMENT) MATCHING (SCHEDULE_DATE)");
        // Flags are stored as the texts T and F.
        auto yesNo = [](bool b) { return b ? QStringLiteral("T") : QStringLiteral("F"); };
        // The older schedule is written first, then the current one. Only the factor separates
        // their amounts.
        for (const QDate& schedule : {lastYear, thisYear}) {
            // The newer schedule is 3% dearer, as schedules usually are.
            const TDecimal factor = schedule == thisYear ? TDecimal::Parse("1.03") : TDecimal::Parse("1");
            for (const TItem& it : Items) {
                // Example: item 700 at 420.00 becomes 432.60, with tax 43.26, in this year's
                // schedule. Last year it stays 420.00, with tax 42.00. Claims recompute amounts
                // the same way, so they agree with ITEMS.
                const TDecimal amount = (TDecimal::Parse(QString::fromLatin1(it.Amount)) * factor).Rounded(2);
                item.Bind("SCHEDULE", schedule).Bind("ITEM", it.Item).Bind("DESCRIPTION", it.Description);
                item.Bind("AMOUNT", Money(amount)).Bind("TAX", Money((amount * gstRate).Rounded(2)));
                item.Bind("RATE", QVariant::fromValue(gstRate)).Bind("FITTING", yesNo(it.Fitting));
                item.Bind("MAINTENANCE", yesNo(it.Maintenance)).Bind("BINAURAL", yesNo(it.Binaural));
                item.Bind("TEST", yesNo(it.Test)).Bind("REPLACEMENT", yesNo(it.Replacement));
                item.Execute();
            }
            // C1 to C3 are the tiers that devices refer to below.
            const char* tierCodes[] = {"C1", "C2", "C3", "ALD"};
            const char* tierAmounts[] = {"850.00", "1250.00", "1650.00", "300.00"};
            for (int i = 0; i < 4; ++i) {
                // C1 at 850.00 gives 875.50, with tax 87.55, in the newer schedule.
                const TDecimal amount =
                    (TDecimal::Parse(QString::fromLatin1(tierAmounts[i])) * factor).Rounded(2);
                tier.Bind("SCHEDULE", schedule).Bind("CODE", tierCodes[i]);
                tier.Bind("DESCRIPTION", QStringLiteral("Device category %1 (demo value)").arg(tierCodes[i]));
                tier.Bind("AMOUNT", Money(amount))
                    .Bind("TAX", Money((amount * gstRate).Rounded(2)))
                    .Execute();
            }
            // In the newer schedule the base fee is 49.95 × 1.03 = 51.4485 before rounding to two
            // places.
            fees.Bind("SCHEDULE", schedule)
                .Bind("FEE", Money((TDecimal::Parse("49.95") * factor).Rounded(2)));
            fees.Bind("TOPUP", Money((TDecimal::Parse("39.95") * factor).Rounded(2)));
            fees.Bind("DVA", Money((TDecimal::Parse("29.95") * factor).Rounded(2)));
            fees.Bind("DISPENSING", Money((TDecimal::Parse("35.00") * factor).Rounded(2)));
            fees.Bind("REPLACEMENT", Money((TDecimal::Parse("120.00") * factor).Rounded(2))).Execute();
        }

        // Suppliers and their devices.
        const qint64 supplierKey = ReserveKeys(m_db, tr, "SUPPLIERS_GEN", 3);
        TStatement supplier(tr,
                            "INSERT INTO SUPPLIERS (SUPPLIER_PK, OBJECT_ID, SUPPLIER, CITY, POSTCODE, PHONE, "
                            "IS_ACTIVE) VALUES (:PK, :OID, :NAME, :CITY, :POSTCODE, :PHONE, 'T')");
        const char* supplierNames[] = {"Acme Hearing Devices (demo)", "Southern Cross Audio (demo)",
                                       "Harbour Hearing Supply (demo)"};
        // Three suppliers located in RYDE, EPPING and HORNSBY, entries 10 to 12 of the localities.
        // Their phones are 1300 plus six digits.
        for (int i = 0; i < 3; ++i) {
            supplier.Bind("PK", supplierKey + i).Bind("OID", rnd.Guid()).Bind("NAME", supplierNames[i]);
            supplier.Bind("CITY", Localities[size_t(i + 10)].Name)
                .Bind("POSTCODE", Localities[size_t(i + 10)].Postcode);
            supplier.Bind("PHONE", QStringLiteral("1300 %1").arg(rnd.Digits(6))).Execute();
        }
        // Twelve device keys, one per loop pass below.
        const qint64 deviceKey = ReserveKeys(m_db, tr, "DEVICES_GEN", 12);
        TStatement device(
            tr, "INSERT INTO DEVICES (DEVICE_PK, OBJECT_ID, MODEL, DEVICE_CODE, SUPPLIER_PK, STYLE, "
                "TECHNOLOGY, MICROPHONES, BATTERY_SIZE, TIER, TOP_UP, OHS_PAYS, TAX, OUR_COST, "
                "PRICE_MONAURAL, PRICE_BINAURAL, IS_ACTIVE) VALUES (:PK, :OID, :MODEL, :CODE, "
                ":SUPPLIER, :STYLE, :TECH, :MICS, :BATTERY, :TIER, :TOPUP, :OHS, :TAX, :COST, "
                ":MONO, :BIN, 'T')");
        const char* styles[] = {"BTE", "RIC", "ITE", "ITC"};
        const char* batteries[] = {"13", "312", "10", "675"};
        const char* tiers[] = {"C1", "C1", "C2", "C3"};
        for (int i = 0; i < 12; ++i) {
            // Device i gets code DM100 to DM111 (100 + i, padded to three digits), its tier and
            // battery by i % 4 and its supplier by i % 3. For example, DM104 is a C1 BTE with
            // battery 13 from the second supplier.
            const TDevice d{deviceKey + i, QStringLiteral("DM%1").arg(100 + i, 3, 10, QLatin1Char('0')),
                            QString::fromLatin1(tiers[i % 4]), supplierKey + i % 3,
                            QString::fromLatin1(batteries[i % 4])};
            // Every fourth device (i % 4 == 0) has the higher 650.00 payment and no top-up. The
            // rest pay 480.00 with a top-up.
            const TDecimal ohsPays = TDecimal::Parse(i % 4 == 0 ? "650.00" : "480.00");
            device.Bind("PK", d.Pk).Bind("OID", rnd.Guid());
            // Model names run Demo BTE 100, Demo RIC 110 and so on, in steps of ten.
            device.Bind("MODEL", QStringLiteral("Demo %1 %2").arg(styles[i % 4]).arg(100 + i * 10));
            device.Bind("CODE", d.Code).Bind("SUPPLIER", d.Supplier).Bind("STYLE", styles[i % 4]);
            device.Bind("TECH", "DIG")
                .Bind("MICS", 1 + i % 2)
                .Bind("BATTERY", d.Battery)
                .Bind("TIER", d.Tier);
            device.Bind("TOPUP", i % 4 == 0 ? "F" : "T").Bind("OHS", Money(ohsPays));
            device.Bind("TAX", Money((ohsPays * gstRate).Rounded(2))).Bind("COST", Money("320.00"));
            device.Bind("MONO", Money("1450.00")).Bind("BIN", Money("2700.00")).Execute();
            devices << d;
        }

        // A calendar resource per practitioner, and a few referring doctors.
        const qint64 resourceKey = ReserveKeys(m_db, tr, "CALENDAR_RESOURCES_GEN", 4);
        TStatement resource(tr, "INSERT INTO CALENDAR_RESOURCES (RESOURCE_PK, OBJECT_ID, CAPTION, SITE_PK, "
                                "IS_ACTIVE) VALUES (:PK, :OID, :CAPTION, :SITE, 'T')");
        // One resource per practitioner, captioned with that practitioner's given and family name.
        // Through i % 3, practitioner 3 shares site 0.
        for (int i = 0; i < 4; ++i) {
            resource.Bind("PK", resourceKey + i).Bind("OID", rnd.Guid());
            resource.Bind("CAPTION", QStringLiteral("%1 %2").arg(pGiven[i], pFamily[i]));
            resource.Bind("SITE", sites[i % 3].Pk).Execute();
            resources << resourceKey + i;
        }
        // Eight doctor keys.
        const qint64 doctorKey = ReserveKeys(m_db, tr, "ADDRESS_BOOK_GEN", 8);
        TStatement doctor(tr,
                          "INSERT INTO ADDRESS_BOOK (ADDRESS_PK, OBJECT_ID, TITLE, FAMILY_NAME, GIVEN_NAME, "
                          "ADDRESS_LINE_1, CITY, POSTCODE, PHONE, EMAIL_ADDRESS, PROVIDER_NUMBER, USE_EMAIL, "
                          "IS_ACTIVE) VALUES (:PK, :OID, 'Dr', :FAMILY, :GIVEN, :ADDRESS, :CITY, :POSTCODE, "
                          ":PHONE, :EMAIL, :PROVIDER, :USE_EMAIL, 'T')");
        for (int i = 0; i < 8; ++i) {
            const TLocality& l = Localities[size_t(i)];
            // Family names come from the end of the list, indices 39 down to 32, so i = 4 gives
            // O'Brien.
            const QString family = QString::fromUtf8(FamilyNames[size_t(39 - i)]);
            doctor.Bind("PK", doctorKey + i).Bind("OID", rnd.Guid()).Bind("FAMILY", family);
            // Odd i take a female given name and even i a male one, both at index i.
            doctor.Bind("GIVEN", QString::fromUtf8(i % 2 ? FemaleNames[size_t(i)] : MaleNames[size_t(i)]));
            doctor.Bind("ADDRESS",
                        QStringLiteral("%1 %2").arg(rnd.Between(1, 200)).arg(Streets[size_t(i + 4)]));
            doctor.Bind("CITY", l.Name).Bind("POSTCODE", l.Postcode);
            doctor.Bind("PHONE", QStringLiteral("02 9%1").arg(rnd.Digits(7)));
            // The apostrophe is removed, so O'Brien gives dr.obrien@medical-centre.example.
            doctor.Bind("EMAIL",
                        QStringLiteral("dr.%1@medical-centre.example").arg(family.toLower().remove(u'\'')));
            // Provider numbers are six random digits followed by AB.
            doctor.Bind("PROVIDER", rnd.Digits(6) + QStringLiteral("AB"));
            // Only doctors 0, 3 and 6 use email.
            doctor.Bind("USE_EMAIL", i % 3 == 0 ? "T" : "F").Execute();
            doctors << doctorKey + i;
        }
        // The later transactions read none of these rows back. They use the keys and numbers kept
        // in the vectors.
        tr.Commit();
    }

    // ---- clients and everything that hangs off them, committed in slices
    const int total = m_options.Clients;
    // Clients are written and committed 2000 at a time. With 4500 clients the slices hold 2000,
    // 2000 and 500.
    const int slice = 2000;
    // A batch per Minor CSID every fortnight for a year; the newest of each is still with the payer.
    // A claim's state follows from its service date: after the newest batch it is new or pending, in
    // the newest batch it is processing, in an older one paid or rejected.
    constexpr int BatchesPerCsid = 26;
    // Kept in memory so each claim can be tied to its batch without querying ECLAIMS_LOG.
    struct TBatch
    {
        qint64 Key;
        QDate Prepared;
        QDate PaymentDue; // invalid while unanswered
    };
    // One list per Minor CSID, filled oldest first; batchFor depends on that order.
    QVector<QVector<TBatch>> batches(minorCsids.size());
    {
        TTransaction tr(m_db);
        // 26 batches for each of the two Minor CSIDs make 52 keys, handed out through logKey++.
        qint64 logKey = ReserveKeys(m_db, tr, "ECLAIMS_LOG_GEN", BatchesPerCsid * minorCsids.size());
        TStatement log(tr, "INSERT INTO ECLAIMS_LOG (ELOG_PK, OBJECT_ID, BATCH_NUMBER, MINOR_CSID, PREPARED, "
                           "DOWNLOADED, ACCEPTED, REJECTED, PAYMENT_DUE) VALUES (:PK, :OID, :NUMBER, :CSID, "
                           ":PREPARED, :DOWNLOADED, 0, 0, :DUE)");
        for (int k = 0; k < BatchesPerCsid; ++k) {
            for (int c = 0; c < minorCsids.size(); ++c) {
                // Batch k is prepared 3 + 14 × (25 − k) days before today. Batch k = 25 was three
                // days ago and k = 0 was 353 days ago, a fortnight apart each.
                const QDate prepared = today.addDays(-3 - 14 * (BatchesPerCsid - 1 - k));
                // Only the newest batch (k = 25) is unanswered. It gets no download time and no
                // payment due.
                const bool answered = k < BatchesPerCsid - 1;
                // Answered batches fall due ten days after preparation.
                const TBatch batch{logKey++, prepared, answered ? prepared.addDays(10) : QDate()};
                // Both CSIDs number their batches 1 to 26.
                log.Bind("PK", batch.Key).Bind("OID", rnd.Guid()).Bind("NUMBER", k + 1);
                // Each batch is prepared at 17:30 and downloaded three days later at 9:00.
                log.Bind("CSID", minorCsids[c]).Bind("PREPARED", QDateTime(prepared, QTime(17, 30)));
                log.Bind("DOWNLOADED",
                         answered ? QVariant(QDateTime(prepared.addDays(3), QTime(9, 0))) : QVariant());
                log.Bind("DUE", answered ? QVariant(batch.PaymentDue) : QVariant()).Execute();
                batches[c] << batch;
            }
        }
        tr.Commit();
    }
    // The batch that carried a claim of this service date, or none while it has not been sent.
    auto batchFor = [&](int csid, const QDate& service) -> const TBatch* {
        // Scans oldest first and returns the first batch prepared on or after the service date.
        // Example: a service 20 days ago passes batch 23 (31 days ago) and lands in batch 24 (17
        // days ago), which is answered. A service 2 days ago finds none, because the newest batch
        // was prepared 3 days ago.
        for (const TBatch& batch : batches[csid])
            if (batch.Prepared >= service)
                return &batch;
        // Null means the claim is still unsent. Service dates are at most 330 days old, so even
        // the oldest batch at 353 days never carries one.
        return nullptr;
    };

    for (int first = 0; first < total; first += slice) {
        // Checked before each slice. A stop throws before the next slice starts and leaves the
        // slices already committed.
        if (TFirebird::StopRequested())
            throw EDbError(QStringLiteral("Interrupted"));
        // Only the last slice can be short.
        const int count = std::min(slice, total - first);
        TTransaction tr(m_db);
        // Client keys are consecutive within the slice: client n of the slice gets clientKey + n.
        const qint64 clientKey = ReserveKeys(m_db, tr, "CLIENTS_GEN", count);
        TStatement client(
            tr, "INSERT INTO CLIENTS (CLIENT_PK, OBJECT_ID, LOOKUP_ID, SITE_PK, PRACTITIONER_PK, "
                "ADDRESS_PK, TITLE, FAMILY_NAME, GIVEN_NAME, SEX, DOB, ADDRESS_LINE_1, CITY, POSTCODE, "
                "PHONE_1, PHONE_2, EMAIL_ADDRESS, ACTIVE_CLIENT, ON_MAILING_LIST, OHS_NUMBER, "
                "OHS_VOUCHER_TYPE, MEDICARE_NUMBER, ELIGIBLE, HSC, TOP_UP, BINAURAL, L_3FAHL, R_3FAHL, "
                "MAINTENANCE_DATE, MAINTENANCE_EXPIRES) VALUES (:PK, :OID, :LOOKUP, :SITE, :PRACT, "
                ":DOCTOR, :TITLE, :FAMILY, :GIVEN, :SEX, :DOB, :ADDRESS, :CITY, :POSTCODE, :PHONE1, "
                ":PHONE2, :EMAIL, :ACTIVE, :MAILING, :OHS, :VTYPE, :MEDICARE, :ELIGIBLE, :HSC, :TOPUP, "
                ":BINAURAL, :L3, :R3, :MDATE, :MEXPIRES)");
        // TEST_DATE and REPORT_DATE both take :TEST.
        TStatement report(tr,
                          "INSERT INTO REPORTS (REPORT_PK, OBJECT_ID, CLIENT_PK, CLIENT_ID, PRACTITIONER_PK, "
                          "ADDRESS_PK, TEST_DATE, REPORT_DATE) VALUES (:PK, :OID, :CLIENT, :CID, :PRACT, "
                          ":DOCTOR, :TEST, :TEST)");
        TStatement pta(
            tr, "INSERT INTO REPORTS_PTA (REPORT_PK, OBJECT_ID, CLIENT_PK, CLIENT_ID, REPORT_ID, "
                "L_AIR_250, L_AIR_500, L_AIR_1000, L_AIR_2000, L_AIR_3000, L_AIR_4000, L_AIR_8000, "
                "R_AIR_250, R_AIR_500, R_AIR_1000, R_AIR_2000, R_AIR_3000, R_AIR_4000, R_AIR_8000, "
                "L_BONE_500, L_BONE_1000, L_BONE_2000, L_BONE_4000, R_BONE_500, R_BONE_1000, R_BONE_2000, "
                "R_BONE_4000, PERCENT_LOSS) VALUES (:PK, :OID, :CLIENT, :CID, :RID, :L250, :L500, :L1K, "
                ":L2K, :L3K, :L4K, :L8K, :R250, :R500, :R1K, :R2K, :R3K, :R4K, :R8K, :LB500, :LB1K, "
                ":LB2K, :LB4K, :RB500, :RB1K, :RB2K, :RB4K, :LOSS)");
        TStatement fitting(
            tr, "INSERT INTO FITTINGS (FITTING_PK, OBJECT_ID, CLIENT_PK, CLIENT_ID, DEVICE_PK, "
                "SUPPLIER_PK, PRACTITIONER_PK, EAR, SERIAL_NUMBER, DATE_FITTED, WARRANTY_EXPIRES, "
                "CURRENT_DEVICE, BATTERY_SIZE) VALUES (:PK, :OID, :CLIENT, :CID, :DEVICE, :SUPPLIER, "
                ":PRACT, :EAR, :SERIAL, :FITTED, :WARRANTY, 'T', :BATTERY)");
        // AUTHORISED_PERSON_SIGNED and CLIENT_SIGNED both take :SERVICE, the service date.
        TStatement claim(
            tr, "INSERT INTO CLAIMS (CLAIM_PK, OBJECT_ID, CLIENT_PK, CLIENT_ID, ITEM, SERVICE_DATE, "
                "SITE_NUMBER, PRACTITIONER_NUMBER, AUTHORISED_PERSON, AUTHORISED_PERSON_SIGNED, "
                "CLIENT_SIGNED, OHS_NUMBER, ITEM_AMOUNT, ITEM_TAX, L_DEVICE_CODE, L_FITTING_DATE, "
                "L_SERIAL_NUMBER, R_DEVICE_CODE, R_FITTING_DATE, R_SERIAL_NUMBER, L_3FAHL, R_3FAHL, "
                "E_CLAIM, PENDING, PROCESSING, PAID, PAYMENT_DUE, ERROR_CODE, ELOG_PK) VALUES (:PK, "
                ":OID, :CLIENT, :CID, :ITEM, :SERVICE, :SITE, :PRACT, :PERSON, :SERVICE, :SERVICE, "
                ":OHS, :AMOUNT, :TAX, :LCODE, :LFITTED, :LSERIAL, :RCODE, :RFITTED, :RSERIAL, :L3, :R3, "
                ":ECLAIM, :PENDING, :PROCESSING, :PAID, :DUE, :ERROR, :ELOG)");
        // EVENT_TYPE is fixed at 0 and USE_EXTERNAL_ID at F.
        TStatement event(tr, "INSERT INTO CALENDAR (EVENT_PK, OBJECT_ID, CAPTION, EVENT_START, EVENT_FINISH, "
                             "EVENT_TYPE, EVENT_LABEL, RESOURCE_PK, CLIENT_PK, CLIENT_ID, PRACTITIONER_PK, "
                             "EVENT_STATUS, WHY_CANCELLED, USE_EXTERNAL_ID, ARRIVED) VALUES (:PK, :OID, "
                             ":CAPTION, :START, :FINISH, "
                             "0, :LABEL, :RESOURCE, :CLIENT, :CID, :PRACT, :STATUS, :WHY, 'F', :ARRIVED)");
        TStatement note(tr,
                        "INSERT INTO NOTES (NOTE_PK, OBJECT_ID, CLIENT_PK, CLIENT_ID, NOTE_DATE, NOTE, "
                        "NOTE_TYPE, PRACTITIONER_PK, CONFIDENTIAL) VALUES (:PK, :OID, :CLIENT, :CID, :STAMP, "
                        ":NOTE, :TYPE, :PRACT, 'F')");
        TStatement recall(
            tr, "INSERT INTO RECALLS (RECALL_PK, OBJECT_ID, CLIENT_PK, CLIENT_ID, RECALL_CODE, "
                "INITIATED, RECALL_AFTER, PERIOD, RECALL_DUE, CONTACTED) VALUES (:PK, :OID, :CLIENT, "
                ":CID, :CODE, :INITIATED, :AFTER, 'M', :DUE, 'F')");

        // Upper bounds of what a slice can need; unused keys are simply skipped numbers.
        qint64 reportKey = ReserveKeys(m_db, tr, "REPORTS_GEN", count);
        // Each client needs at most one report, two fittings (one per ear), three claims, two
        // appointments, two notes and one recall. These reservations cover that, with claims given
        // room to spare.
        qint64 fittingKey = ReserveKeys(m_db, tr, "FITTINGS_GEN", 2 * qint64(count));
        qint64 claimKey = ReserveKeys(m_db, tr, "CLAIMS_GEN", 4 * qint64(count));
        qint64 eventKey = ReserveKeys(m_db, tr, "CALENDAR_GEN", 2 * qint64(count));
        qint64 noteKey = ReserveKeys(m_db, tr, "NOTES_GEN", 2 * qint64(count));
        qint64 recallKey = ReserveKeys(m_db, tr, "RECALLS_GEN", qint64(count));

        for (int n = 0; n < count; ++n) {
            const int index = first + n;
            const qint64 pk = clientKey + n;
            // The client's OBJECT_ID, repeated as CLIENT_ID on every child row below.
            const QString cid = rnd.Guid();
            const bool female = rnd.Chance(52);
            const QString family = QString::fromUtf8(FamilyNames[size_t(rnd.Below(40))]);
            const QString given = QString::fromUtf8(female ? FemaleNames[size_t(rnd.Below(20))]
                                                           : MaleNames[size_t(rnd.Below(20))]);
            const TLocality& l = Localities[size_t(rnd.Below(int(Localities.size())))];
            // Days stop at 28, so every month yields a valid date.
            const QDate dob(rnd.Between(1928, 1962), rnd.Between(1, 12), rnd.Between(1, 28));
            // site is an index, not a key. It selects the site row and, through site % 2, the
            // batch list and the authorised person.
            const int site = rnd.Below(sites.size());
            const TPractitioner& pract = practitioners[rnd.Below(practitioners.size())];
            const qint64 doctorPk = doctors[rnd.Below(doctors.size())];
            // Seen for the first time within the last eleven months, so that every claim falls in a
            // financial year that has a schedule. A voucher: ten letters or digits, then the issue date.
            const QDate testDate = today.addDays(-rnd.Between(0, 330));
            // The voucher is issued 7 to 60 days before the test.
            const QDate voucherIssued = testDate.addDays(-rnd.Between(7, 60));
            QString voucher;
            // Two letters, then eight digits, then a hyphen and the issue date, giving the shape
            // AB12345678-05032024.
            for (int i = 0; i < 10; ++i)
                voucher += i < 2 ? QChar(u'A' + rnd.Below(26)) : QChar(u'0' + rnd.Below(10));
            voucher += u'-' + voucherIssued.toString(QStringLiteral("ddMMyyyy"));
            // A sloping high-frequency loss, worse with age, a little different per ear.
            const int age = dob.daysTo(today) / 365;
            // Example: age 75 gives (75 − 55) / 2 = 10, plus a draw of 0 to 15, held between 5 and
            // 60. Under 55 the first term is negative, and the clamp lifts the sum to at least 5.
            const int base = std::clamp((age - 55) / 2 + rnd.Between(0, 15), 5, 60);
            // Each call draws afresh, so the ears differ by more than the fixed shift. Integer
            // division rounds down to a multiple of 5: base 15, step 3 and a draw of 6 give 33,
            // then 30. The clamp keeps the result within −10 to 120.
            auto level = [&](int frequencyStep, int earShift) {
                const int value = base + frequencyStep * rnd.Between(4, 9) + earShift;
                return std::clamp((value / 5) * 5, -10, 120);
            };
            int left[7], right[7];
            // The right ear is offset by −10 to 10 in steps of 5, before the rounding to a
            // multiple of 5.
            const int shift = rnd.Between(-2, 2) * 5;
            // Indices 0 to 6 are 250, 500, 1000, 2000, 3000, 4000 and 8000 Hz, matching the L and
            // R parameter names bound below.
            for (int f = 0; f < 7; ++f) {
                left[f] = level(f, 0);
                right[f] = level(f, shift);
            }
            // 3-FAHL: the mean of 500, 1000 and 2000 Hz, as the client record keeps it.
            const int l3 = (left[1] + left[2] + left[3]) / 3;
            const int r3 = (right[1] + right[2] + right[3]) / 3;
            const bool binaural = rnd.Chance(70);
            // Devices are fitted some weeks after the test: not yet for those tested lately.
            const QDate fitted = testDate.addDays(rnd.Between(14, 42));
            // Clients tested less than 14 to 42 days ago may have a fitting date after today. They
            // then get no fitting, no device claim, no maintenance and no recall.
            const bool isFitted = fitted <= today;
            const bool maintenance = isFitted && rnd.Chance(60);
            // The maintenance start lies between the fitting date and today, both included.
            const QDate maintenanceFrom =
                maintenance ? fitted.addDays(rnd.Between(0, int(fitted.daysTo(today)))) : QDate();

            // LOOKUP_ID is D plus the client's position across all slices, padded to six digits:
            // index 0 gives D000001.
            client.Bind("PK", pk)
                .Bind("OID", cid)
                .Bind("LOOKUP", QStringLiteral("D%1").arg(index + 1, 6, 10, QLatin1Char('0')));
            client.Bind("SITE", sites[site].Pk).Bind("PRACT", pract.Pk).Bind("DOCTOR", doctorPk);
            // Women draw once more for Mrs or Ms, while men take Mr without a draw.
            client.Bind("TITLE", female ? (rnd.Chance(50) ? "Mrs" : "Ms") : "Mr")
                .Bind("FAMILY", family)
                .Bind("GIVEN", given);
            client.Bind("SEX", female ? "F" : "M").Bind("DOB", dob);
            client.Bind("ADDRESS",
                        QStringLiteral("%1 %2").arg(rnd.Between(1, 250)).arg(Streets[size_t(rnd.Below(16))]));
            client.Bind("CITY", l.Name).Bind("POSTCODE", l.Postcode);
            client.Bind("PHONE1", QStringLiteral("02 9%1").arg(rnd.Digits(7)));
            // The second phone and the email are null for clients not chosen. Their digit draws
            // happen only for the chosen ones.
            client.Bind("PHONE2",
                        rnd.Chance(60) ? QVariant(QStringLiteral("04%1").arg(rnd.Digits(8))) : QVariant());
            client.Bind("EMAIL", rnd.Chance(35)
                                     ? QVariant(QStringLiteral("%1.%2%3@mail.example")
                                                    .arg(given.toLower(), family.toLower().remove(u'\''))
                                                    .arg(index))
                                     : QVariant());
            client.Bind("ACTIVE", rnd.Chance(92) ? "T" : "F").Bind("MAILING", rnd.Chance(40) ? "T" : "F");
            client.Bind("OHS", voucher).Bind("VTYPE", rnd.Chance(80) ? "N" : "R");
            // HSC is T exactly for the clients with maintenance.
            client.Bind("MEDICARE", rnd.Digits(10))
                .Bind("ELIGIBLE", "T")
                .Bind("HSC", maintenance ? "T" : "F");
            client.Bind("TOPUP", rnd.Chance(30) ? "T" : "F").Bind("BINAURAL", binaural ? "T" : "F");
            client.Bind("L3", l3).Bind("R3", r3);
            client.Bind("MDATE", maintenance ? QVariant(maintenanceFrom) : QVariant());
            // Maintenance runs one year less a day: starting 10 March, it expires 9 March of the
            // next year.
            client.Bind("MEXPIRES",
                        maintenance ? QVariant(maintenanceFrom.addYears(1).addDays(-1)) : QVariant());
            client.Execute();

            // The hearing test.
            const QString rid = rnd.Guid();
            // One report key serves both REPORTS and REPORTS_PTA. The report's OBJECT_ID becomes
            // REPORT_ID on the audiogram row.
            report.Bind("PK", reportKey)
                .Bind("OID", rid)
                .Bind("CLIENT", pk)
                .Bind("CID", cid)
                .Bind("PRACT", pract.Pk);
            report.Bind("DOCTOR", doctorPk).Bind("TEST", testDate).Execute();
            pta.Bind("PK", reportKey)
                .Bind("OID", rnd.Guid())
                .Bind("CLIENT", pk)
                .Bind("CID", cid)
                .Bind("RID", rid);
            const char* lNames[] = {"L250", "L500", "L1K", "L2K", "L3K", "L4K", "L8K"};
            const char* rNames[] = {"R250", "R500", "R1K", "R2K", "R3K", "R4K", "R8K"};
            for (int f = 0; f < 7; ++f) {
                pta.Bind(QString::fromLatin1(lNames[f]), left[f]);
                pta.Bind(QString::fromLatin1(rNames[f]), right[f]);
            }
            // Bone thresholds are the air values at 500, 1000 and 2000 Hz less 5, and at 4000 Hz
            // less 10, never below −10.
            pta.Bind("LB500", std::max(left[1] - 5, -10)).Bind("LB1K", std::max(left[2] - 5, -10));
            pta.Bind("LB2K", std::max(left[3] - 5, -10)).Bind("LB4K", std::max(left[5] - 10, -10));
            pta.Bind("RB500", std::max(right[1] - 5, -10)).Bind("RB1K", std::max(right[2] - 5, -10));
            pta.Bind("RB2K", std::max(right[3] - 5, -10)).Bind("RB4K", std::max(right[5] - 10, -10));
            // PERCENT_LOSS is built from (l3 + r3) × 5 / 2, held within 0 to 1000 and passed with
            // 1 as the second TDecimal argument. l3 = 30 and r3 = 35 give 162.
            pta.Bind("LOSS", QVariant::fromValue(TDecimal(std::clamp((l3 + r3) * 5 / 2, 0, 1000), 1)))
                .Execute();
            // Advanced once per client, so report keys stay within the count reserved for the
            // slice.
            ++reportKey;

            // Each client gets one device model for both ears.
            const TDevice& dev = devices[rnd.Below(devices.size())];
            QString serials[2];
            const char* ears[] = {"L", "R"};
            // Empty for binaural clients, otherwise a drawn L or R. The draw also happens for
            // clients who end up unfitted.
            const QString monauralEar =
                binaural ? QString() : QString::fromLatin1(rnd.Chance(50) ? "L" : "R");
            // Writes two fittings for binaural clients, one for monaural clients and none when not
            // yet fitted. A monaural serial sits in serials[0], whichever ear it is.
            for (int e = 0; isFitted && e < (binaural ? 2 : 1); ++e) {
                // A serial is the device code's last three characters plus seven digits, so DM105
                // gives 105 followed by seven random digits.
                serials[e] = QStringLiteral("%1%2").arg(dev.Code.right(3)).arg(rnd.Digits(7));
                fitting.Bind("PK", fittingKey++).Bind("OID", rnd.Guid()).Bind("CLIENT", pk).Bind("CID", cid);
                fitting.Bind("DEVICE", dev.Pk).Bind("SUPPLIER", dev.Supplier).Bind("PRACT", pract.Pk);
                fitting.Bind("EAR", binaural ? QString::fromLatin1(ears[e]) : monauralEar)
                    .Bind("SERIAL", serials[e]);
                // The warranty ends 12 months after fitting.
                fitting.Bind("FITTED", fitted)
                    .Bind("WARRANTY", fitted.addMonths(12))
                    .Bind("BATTERY", dev.Battery);
                fitting.Execute();
            }

            // Claims: the assessment and the fitting, sometimes maintenance. The state cycles so that
            // every state is well represented: new, pending, processing, paid, rejected.
            struct TClaimPlan
            {
                const char* Item;
                QDate Service;
                bool Device;
            };
            // Every client has the assessment 600 on the test date. Fitted clients add 710 or 700
            // on the fitting date, and maintenance clients add 722 or 711 from the maintenance
            // start.
            QVector<TClaimPlan> plans = {{"600", testDate, false}};
            if (isFitted)
                plans.append({binaural ? "710" : "700", fitted, true});
            if (maintenance)
                plans.append({binaural ? "722" : "711", maintenanceFrom, false});
            for (int c = 0; c < plans.size(); ++c) {
                const TClaimPlan& plan = plans[c];
                // site % 2 selects the same Minor CSID the site got in set-up. The state then
                // follows from the batch: claims after the newest batch are new or pending by a
                // coin flip, those in the newest batch are processing, and older ones are paid
                // nine times in ten, otherwise rejected.
                const TBatch* batch = batchFor(site % 2, plan.Service);
                // 0 new, 1 pending, 2 processing, 3 paid, 4 rejected
                const int state = !batch                         ? (rnd.Chance(50) ? 0 : 1)
                                  : !batch->PaymentDue.isValid() ? 2
                                  : rnd.Chance(90)               ? 3
                                                                 : 4;
                // The schedule follows the service date, so a service before 1 July is priced at
                // last year's amounts.
                const QDate schedule = ScheduleDate(plan.Service);
                // The lookup always finds a match, because every plan names one of the item codes
                // in Items.
                const TItem* it = nullptr;
                for (const TItem& candidate : Items)
                    if (qstrcmp(candidate.Item, plan.Item) == 0)
                        it = &candidate;
                // Uses the same factor rule as the schedules, so each claim amount equals the
                // ITEMS row for its date. Item 600 served in this financial year comes to 185.40,
                // with tax 18.54.
                const TDecimal factor = schedule >= thisYear ? TDecimal::Parse("1.03") : TDecimal::Parse("1");
                const TDecimal amount =
                    (TDecimal::Parse(QString::fromLatin1(it->Amount)) * factor).Rounded(2);
                claim.Bind("PK", claimKey++).Bind("OID", rnd.Guid()).Bind("CLIENT", pk).Bind("CID", cid);
                claim.Bind("ITEM", plan.Item).Bind("SERVICE", plan.Service).Bind("SITE", sites[site].Number);
                claim.Bind("PRACT", pract.Number).Bind("PERSON", authorised[site % 2]).Bind("OHS", voucher);
                claim.Bind("AMOUNT", Money(amount)).Bind("TAX", Money((amount * gstRate).Rounded(2)));
                // Device code, fitting date and serial go only on the fitting claim and only for
                // the fitted ears. For monaural clients the single serial comes from serials[0] on
                // either side.
                const bool leftDevice = plan.Device && (binaural || monauralEar == u"L");
                claim.Bind("LCODE", leftDevice ? QVariant(dev.Code) : QVariant());
                claim.Bind("LFITTED", leftDevice ? QVariant(fitted) : QVariant());
                claim.Bind("LSERIAL", leftDevice ? QVariant(serials[0]) : QVariant());
                const bool rightDevice = plan.Device && (binaural || monauralEar == u"R");
                claim.Bind("RCODE", rightDevice ? QVariant(dev.Code) : QVariant());
                claim.Bind("RFITTED", rightDevice ? QVariant(fitted) : QVariant());
                claim.Bind("RSERIAL", rightDevice ? QVariant(serials[binaural ? 1 : 0]) : QVariant());
                claim.Bind("L3", l3).Bind("R3", r3);
                // State 0 is the only one not marked as an e-claim. PENDING, PROCESSING and PAID
                // each mark one state. Rejected claims carry none of these flags, only an error
                // code.
                claim.Bind("ECLAIM", state == 0 ? "F" : "T").Bind("PENDING", state == 1 ? "T" : "F");
                claim.Bind("PROCESSING", state == 2 ? "T" : "F").Bind("PAID", state == 3 ? "T" : "F");
                // PAYMENT_DUE is copied only for paid claims. State 3 arises only from an answered
                // batch, so batch is non-null there.
                claim.Bind("DUE", state == 3 ? QVariant(batch->PaymentDue) : QVariant());
                // Rejected claims carry one of the codes E101 to E105.
                claim.Bind("ERROR",
                           state == 4 ? QVariant(QStringLiteral("E%1").arg(101 + rnd.Below(5))) : QVariant());
                // Processing, paid and rejected claims point at their batch; new and pending ones
                // have none.
                claim.Bind("ELOG", batch ? QVariant(batch->Key) : QVariant());
                claim.Execute();
            }

            // Appointments around today: a past visit and, for most, one to come.
            for (int a = 0; a < 2; ++a) {
                if (a == 1 && !rnd.Chance(60))
                    continue;
                const QDate day = today.addDays(a == 0 ? -rnd.Between(1, 60) : rnd.Between(0, 30));
                // Saturdays and Sundays are dropped after their draws, so a client can end up with
                // no appointment at all.
                if (day.dayOfWeek() > 5)
                    continue;
                // Start times run from 8:00 to 16:45 in quarter hours.
                const QDateTime start(day, QTime(8 + rnd.Below(9), 15 * rnd.Below(4)));
                const int minutes = rnd.Chance(50) ? 30 : 60;
                // Past visits were seen or missed; a few future ones were cancelled and can be offered again.
                const int status = a == 0 ? (rnd.Chance(90) ? 2 : 3) : (rnd.Chance(8) ? 4 : 0);
                event.Bind("PK", eventKey++).Bind("OID", rnd.Guid());
                event.Bind("CAPTION", QStringLiteral("%1, %2").arg(family, given)).Bind("START", start);
                // LABEL takes one fixed value for past slots and another for future ones.
                event.Bind("FINISH", start.addSecs(60 * minutes)).Bind("LABEL", a == 0 ? 9498256 : 8894686);
                event.Bind("RESOURCE", resources[rnd.Below(resources.size())])
                    .Bind("CLIENT", pk)
                    .Bind("CID", cid);
                event.Bind("PRACT", pract.Pk).Bind("STATUS", status);
                // Only status 4 gets a WHY_CANCELLED value, 1 to 9.
                event.Bind("WHY", status == 4 ? QVariant(1 + rnd.Below(9)) : QVariant());
                // Past appointments with status 2 record an arrival five minutes before the start.
                event.Bind("ARRIVED", a == 0 && status == 2 ? QVariant(start.addSecs(-300)) : QVariant());
                event.Execute();
            }

            // Notes and a recall.
            const int notes = rnd.Between(0, 2);
            // Zero to two notes. The first is GENERAL on the test date and the second CLINICAL 30
            // days later, neither dated after today.
            for (int k = 0; k < notes; ++k) {
                note.Bind("PK", noteKey++).Bind("OID", rnd.Guid()).Bind("CLIENT", pk).Bind("CID", cid);
                note.Bind("STAMP", QDateTime(std::min(testDate.addDays(k * 30), today), QTime(10, 0)));
                note.Bind(
                    "NOTE",
                    k == 0 ? QStringLiteral("Client reports difficulty hearing in groups and on the phone.")
                           : QStringLiteral("Fine-tuned: reduced high-frequency gain, client happier."));
                note.Bind("TYPE", k == 0 ? "GENERAL" : "CLINICAL").Bind("PRACT", pract.Pk).Execute();
            }
            // Four in ten fitted clients get an ANNUAL recall. It starts up to 10 days after the
            // fitting, never after today, and falls due 12 months later.
            if (isFitted && rnd.Chance(40)) {
                const QDate initiated = std::min(fitted.addDays(rnd.Between(0, 10)), today);
                recall.Bind("PK", recallKey++).Bind("OID", rnd.Guid()).Bind("CLIENT", pk).Bind("CID", cid);
                recall.Bind("CODE", "ANNUAL").Bind("INITIATED", initiated).Bind("AFTER", 12);
                recall.Bind("DUE", initiated.addMonths(12)).Execute();
            }
        }
        // The slice's clients and all their rows commit together.
        tr.Commit();
        // Reports the number of clients committed so far and the total, once per slice after its
        // commit.
        if (m_progress)
            m_progress(first + count, total);
    }

    // Batch results, as the reconciliation would have left them.
    TTransaction tr(m_db);
    // Recounts every batch from its claims. ACCEPTED counts paid claims and REJECTED those with an
    // error code. Both sums cover paid claims only, and COALESCE gives 0 for batches without any,
    // such as the newest.
    TStatement totals(
        tr, "UPDATE ECLAIMS_LOG L SET "
            "ACCEPTED = (SELECT COUNT(*) FROM CLAIMS C WHERE C.ELOG_PK = L.ELOG_PK AND C.PAID = 'T'), "
            "REJECTED = (SELECT COUNT(*) FROM CLAIMS C WHERE C.ELOG_PK = L.ELOG_PK AND C.ERROR_CODE IS NOT "
            "NULL), "
            "AMOUNT_PAID = COALESCE((SELECT SUM(C.ITEM_AMOUNT) FROM CLAIMS C WHERE C.ELOG_PK = L.ELOG_PK AND "
            "C.PAID = 'T'), 0), "
            "TAX_PAID = COALESCE((SELECT SUM(C.ITEM_TAX) FROM CLAIMS C WHERE C.ELOG_PK = L.ELOG_PK AND "
            "C.PAID = 'T'), 0)");
    totals.Execute();
    // There is no WHERE clause, so every PROGRAM_DEFAULTS row gets the first Minor CSID.
    TStatement defaults(tr, "UPDATE PROGRAM_DEFAULTS SET MINOR_CSID = :CSID");
    defaults.Bind("CSID", minorCsids[0]).Execute();
    tr.Commit();
}
