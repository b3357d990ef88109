/*
 * Writes the quick client dialog's values to CLIENTS or EXTERNAL_CLIENTS, and the address dialog's
 * values to ADDRESS_BOOK. It builds the SQL from a column list and a map of parameters named after
 * those columns. Values pass through Stored, then get defaults and stamps. An insert takes its key
 * from the table's generator in its own transaction before the write runs in a second one.
 * CheckBeforeSave runs before any write and stops a save by throwing, while Execute shows database
 * errors itself and returns false. Load reads a row back using the same column list.
 */
#include "clients/AddClient.h"

#include "clients/PdfKeyCipher.h"
#include "clients/Voucher.h"
#include "core/data/DatasetRoutines.h"
#include "core/data/TDataSession.h"
#include "core/db/EDbError.h"
#include "core/db/TConnection.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/dm/ScalarQuery.h"
#include "core/dm/TdmData.h"
#include "core/messages/TMessenger.h"
#include "core/routines/LookupRoutines.h"
#include "core/routines/ObjectId.h"

#include <QDateTime>

namespace {

QString TableOf(bool external)
{
    // The flag picks the table; callers choose the matching generator separately.
    return external ? QStringLiteral("EXTERNAL_CLIENTS") : QStringLiteral("CLIENTS");
}

// As the datasets store what is typed: text trimmed, blank as null, booleans as "T"/"F".
QVariant Stored(const QVariant& value)
{
    // Booleans are tested first: true gives "T", "  Smith " gives "Smith", and "   " gives a null
    // QVariant; dates and numbers pass unchanged.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("T") : QStringLiteral("F");
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    return value;
}

QString Text(const QVariantMap& values, const char* column)
{
    // A missing key gives an invalid QVariant whose text is empty, so an absent value and a blank
    // one look the same.
    return Stored(values.value(QString::fromLatin1(column))).toString();
}

bool TooLong(const TTableInfo& table, const char* column, const QString& text)
{
    // A column the table info does not list, or one with no positive length, never counts as too
    // long.
    const TTableColumn* info = table.Column(QString::fromLatin1(column));
    return info && info->Length > 0 && text.size() > info->Length;
}

// The stamps a row gets wherever it is written, for those columns the table has.
void AddStamps(const TTableInfo& table, bool inserting, QStringList& columns, QVariantMap& params)
{
    const QDateTime now = QDateTime::currentDateTime();
    // OBJECT_ID and CREATED are stamped only on insert, UPDATED on every write. Appending to the
    // column list puts them into the generated INSERT or UPDATE, and both stamps take the same
    // moment.
    if (inserting && table.Column(QStringLiteral("OBJECT_ID"))) {
        columns << QStringLiteral("OBJECT_ID");
        params.insert(QStringLiteral("OBJECT_ID"), NewObjectId());
    }
    if (inserting && table.Column(QStringLiteral("CREATED"))) {
        columns << QStringLiteral("CREATED");
        params.insert(QStringLiteral("CREATED"), now);
    }
    if (table.Column(QStringLiteral("UPDATED"))) {
        columns << QStringLiteral("UPDATED");
        params.insert(QStringLiteral("UPDATED"), now);
    }
}

QString Placeholders(const QStringList& columns)
{
    QStringList names;
    // e.g. {"TITLE", "CITY"} gives ":TITLE, :CITY", matching the parameter names in the map.
    for (const QString& column : columns)
        names << u':' + column;
    return names.join(QStringLiteral(", "));
}

// Runs the write; a database error is the user's to read, and the dialog then closes as cancelled.
bool Execute(TConnection& db, const QString& sql, const QVariantMap& params, bool expectRow)
{
    try {
        TTransaction tr(db);
        TStatement statement(tr, sql);
        for (auto it = params.begin(); it != params.end(); ++it)
            statement.SetParam(it.key(), it.value());
        statement.Execute();
        // expectRow is set for updates, where zero affected rows means the CLIENT_PK row is gone.
        // Returning here skips Commit.
        if (expectRow && statement.RowsAffected() == 0) {
            ShowMessageBox(
                QStringLiteral(
                    "This record has been deleted by another user.\r\rRefresh the list and try again..."),
                TMessageKind::Error);
            return false;
        }
        tr.Commit();
        return true;
    } catch (const EDbError& error) {
        // A trigger exception shows just its own message instead of the full error text.
        ShowMessageBox(error.IsTriggerException() ? error.ExceptionMessage() : error.Text(),
                       TMessageKind::Error);
        return false;
    }
}

void CheckBeforeSave(TDataSession& session, bool external, bool inserting, const QVariantMap& values)
{
    TConnection& db = session.Connection();
    const TTableInfo& table = session.Table(TableOf(external));
    const QString family = Text(values, "FAMILY_NAME");
    const QString given = Text(values, "GIVEN_NAME");
    // The names have been trimmed by Stored, so names of only blanks count as missing.
    if (family.isEmpty() || given.isEmpty())
        StopWithError(QStringLiteral("Family Name and Given Name(s) must be entered!"));
    const QVariant dob = Stored(values.value(QStringLiteral("DOB")));
    if (external && dob.isNull())
        StopWithError(QStringLiteral("Date of Birth must be entered for External Clients!"));
    // The client record refuses such a date; the quick dialog, which writes without it, does too.
    if (!dob.isNull() && dob.toDate() >= QDate::currentDate())
        throw ERefusal(QStringLiteral("Date of Birth cannot be today or in the future!"));

    // The duplicate query runs only on insert, and only when both names fit their columns. Both
    // sides are upper-cased, so "smith" matches "Smith"; an external client must also match on
    // date of birth.
    if (inserting && !TooLong(table, "FAMILY_NAME", family) && !TooLong(table, "GIVEN_NAME", given)) {
        QVariantMap params{{QStringLiteral("FAMILY_NAME"), family.toUpper()},
                           {QStringLiteral("GIVEN_NAME"), given.toUpper()}};
        QString sql =
            QStringLiteral("SELECT FIRST 1 CLIENT_PK FROM %1 WHERE (UPPER(FAMILY_NAME) = :FAMILY_NAME) "
                           "AND (UPPER(GIVEN_NAME) = :GIVEN_NAME)")
                .arg(TableOf(external));
        if (external) {
            sql += QStringLiteral(" AND (DOB = :DOB)");
            params.insert(QStringLiteral("DOB"), dob);
        }
        const QString question = QStringLiteral("There is already a client with this name") +
                                 (external ? QStringLiteral(" and date of birth") : QString()) +
                                 QStringLiteral("...\r\rSave anyway?");
        // Here the first button is "No".
        if (!ScalarQuery(db, sql, params).isNull() &&
            AskChoice(question, TMessageKind::Question, QStringLiteral("&No;&Yes")))
            throw ESilentAbort();
    }

    const QString voucher = Text(values, "OHS_NUMBER");
    // The voucher is checked only for a new non-external client with a number entered. The number
    // is checked first, then the first client, by key, whose OHS_NUMBER starts with the voucher's
    // client part is named in the error.
    if (!external && inserting && !voucher.isEmpty()) {
        if (const QString error = VoucherEntryError(voucher); !error.isEmpty())
            throw ERefusal(error);
        const QVariant holder = ScalarQuery(
            db,
            QStringLiteral("SELECT FIRST 1 LIST_NAME FROM CLIENTS WHERE OHS_NUMBER STARTING WITH :OHS_NUMBER "
                           "ORDER BY CLIENT_PK"),
            {{QStringLiteral("OHS_NUMBER"), Voucher::ClientPart(voucher)}});
        if (!holder.isNull())
            StopWithError(QStringLiteral("Client ") + holder.toString().toUpper() +
                          QStringLiteral(" already has this OHS Number!"));
    }
}

} // namespace

namespace AddClient {

QStringList Columns(bool external)
{
    // The order matters: Load pairs statement.Value(i) with columns.at(i), and Save uses the same
    // list for its SQL and parameters. That gives 14 columns for an external client and 18 for a
    // client.
    QStringList columns{"TITLE",          "FAMILY_NAME", "GIVEN_NAME", "DOB",     "SEX",     "ADDRESS_LINE_1",
                        "ADDRESS_LINE_2", "CITY",        "POSTCODE",   "PHONE_1", "PHONE_2", "EMAIL_ADDRESS"};
    if (!external)
        columns << "SITE_PK"
                << "ON_MAILING_LIST"
                << "OHS_NUMBER";
    columns << "EXTERNAL_ID";
    if (!external)
        columns << "PRACTITIONER_PK";
    columns << "TAG";
    return columns;
}

QVariantMap Load(TDataSession& session, bool external, qint64 key)
{
    TTransaction tr(session.Connection(), {TTransaction::TIsolation::ReadCommitted, true});
    const QStringList columns = Columns(external);
    TStatement statement(tr, QStringLiteral("SELECT %1 FROM %2 WHERE CLIENT_PK = :CLIENT_PK")
                                 .arg(columns.join(QStringLiteral(", ")), TableOf(external)));
    statement.Bind(QStringLiteral("CLIENT_PK"), key);
    QVariantMap values;
    // When no row is found the map stays empty; the values read are kept as returned, not passed
    // through Stored.
    if (statement.ExecuteAndFetch())
        for (int i = 0; i < columns.size(); ++i)
            values.insert(columns.at(i), statement.Value(i));
    statement.CloseCursor();
    tr.Commit();
    return values;
}

QString PostcodeAfterCity(TDataSession& session, const QString& city, const QString& postcode)
{
    // The lookup runs only when a city is given and the postcode is blank; a typed postcode is
    // returned as typed, untrimmed. For example, city " Springfield " with postcode "" is looked
    // up as "Springfield".
    if (city.trimmed().isEmpty() || !postcode.trimmed().isEmpty())
        return postcode;
    return PostcodeForLocality(session.Connection(), city.trimmed());
}

TResult Save(TDataSession& session, bool external, qint64 key, const QVariantMap& values)
{
    // A negative key means a new row; the header's callers pass -1.
    const bool inserting = key < 0;
    CheckBeforeSave(session, external, inserting, values);

    const QString tableName = TableOf(external);
    const TTableInfo& table = session.Table(tableName);
    QStringList columns = Columns(external);
    QVariantMap params;
    for (const QString& column : columns)
        params.insert(column, Stored(values.value(column)));
    // A stored false is "F", not null, so these defaults cover only a missing or blank value: SEX
    // becomes "U", and a client's ON_MAILING_LIST becomes "T".
    if (params.value(QStringLiteral("SEX")).isNull())
        params.insert(QStringLiteral("SEX"), QStringLiteral("U"));
    if (!external && params.value(QStringLiteral("ON_MAILING_LIST")).isNull())
        params.insert(QStringLiteral("ON_MAILING_LIST"), QStringLiteral("T"));
    // The stamps are added after the defaults so their columns join the same list used for the SQL
    // below.
    AddStamps(table, inserting, columns, params);

    TConnection& db = session.Connection();
    if (inserting) {
        // The key is committed on its own, so a failed insert afterwards still uses up a generator
        // value and returns {false, -1}.
        try {
            TTransaction tr(db);
            key = db.GenId(tr,
                           external ? QStringLiteral("EXTERNAL_CLIENTS_GEN") : QStringLiteral("CLIENTS_GEN"));
            tr.Commit();
        } catch (const EDbError& error) {
            ShowMessageBox(error.Text(), TMessageKind::Error);
            return {false, -1};
        }
        params.insert(QStringLiteral("CLIENT_PK"), key);
        const QString sql = QStringLiteral("INSERT INTO %1 (CLIENT_PK, %2) VALUES (:CLIENT_PK, %3)")
                                .arg(tableName, columns.join(QStringLiteral(", ")), Placeholders(columns));
        return Execute(db, sql, params, false) ? TResult{true, key} : TResult{false, -1};
    }
    params.insert(QStringLiteral("CLIENT_PK"), key);
    QStringList sets;
    // e.g. "TITLE = :TITLE, …, UPDATED = :UPDATED". The update's result carries the key even when
    // it was not saved.
    for (const QString& column : columns)
        sets << column + QStringLiteral(" = :") + column;
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE CLIENT_PK = :CLIENT_PK")
                            .arg(tableName, sets.join(QStringLiteral(", ")));
    return {Execute(db, sql, params, true), key};
}

} // namespace AddClient

namespace AddAddress {

QStringList Columns(TDataSession& session)
{
    QStringList columns{"TITLE",    "FAMILY_NAME", "GIVEN_NAME", "ADDRESS_LINE_1", "ADDRESS_LINE_2", "CITY",
                        "POSTCODE", "PHONE",       "FAX",        "EMAIL_ADDRESS"};
    // PROVIDER_NUMBER is written only where the table has that column.
    if (session.Table(QStringLiteral("ADDRESS_BOOK")).Column(QStringLiteral("PROVIDER_NUMBER")))
        columns << "PROVIDER_NUMBER";
    columns << "USE_EMAIL"
            << "PDF_KEY"
            << "TAG";
    return columns;
}

AddClient::TResult Save(TdmData& dm, const QVariantMap& values, TPdfKeyCipher& cipher)
{
    TDataSession& session = dm.Session();
    const TTableInfo& table = session.Table(QStringLiteral("ADDRESS_BOOK"));
    QStringList columns = Columns(session);
    QVariantMap params;
    for (const QString& column : columns)
        params.insert(column, Stored(values.value(column)));
    if (params.value(QStringLiteral("USE_EMAIL")).isNull())
        params.insert(QStringLiteral("USE_EMAIL"), QStringLiteral("F"));

    // The password is never written as typed.
    const QString password = values.value(QStringLiteral("PDF_KEY")).toString();
    // The password is taken untrimmed, so its spaces are kept. An empty one leaves the null that
    // Stored gave PDF_KEY.
    const TTableColumn* pdfKey = table.Column(QStringLiteral("PDF_KEY"));
    if (!password.isEmpty()) {
        if (password.size() > TPdfKeyCipher::MaxPasswordLength) {
            ShowMessageBox(QStringLiteral("The PDF Password may hold at most %1 characters.")
                               .arg(TPdfKeyCipher::MaxPasswordLength),
                           TMessageKind::Error);
            return {};
        }
        // The column must be wide enough for the sealed form of the longest allowed password,
        // whatever this password's length.
        if (!pdfKey || pdfKey->Length < TPdfKeyCipher::SealedLength(TPdfKeyCipher::MaxPasswordLength)) {
            ShowMessageBox(
                QStringLiteral("PDF Passwords cannot be stored until the database has been updated."),
                TMessageKind::Error);
            return {};
        }
        // Any std::exception from Seal is shown, and nothing is written.
        try {
            params.insert(QStringLiteral("PDF_KEY"), cipher.Seal(password));
        } catch (const std::exception& error) {
            ShowMessageBox(QString::fromUtf8(error.what()), TMessageKind::Error);
            return {};
        }
    }
    // Always stamped as an insert, since this dialog only adds entries.
    AddStamps(table, true, columns, params);

    TConnection& db = session.Connection();
    qint64 key = -1;
    try {
        TTransaction tr(db);
        key = db.GenId(tr, QStringLiteral("ADDRESS_BOOK_GEN"));
        tr.Commit();
    } catch (const EDbError& error) {
        ShowMessageBox(error.Text(), TMessageKind::Error);
        return {};
    }
    params.insert(QStringLiteral("ADDRESS_PK"), key);
    const QString sql = QStringLiteral("INSERT INTO ADDRESS_BOOK (ADDRESS_PK, %1) VALUES (:ADDRESS_PK, %2)")
                            .arg(columns.join(QStringLiteral(", ")), Placeholders(columns));
    if (!Execute(db, sql, params, false))
        return {};
    // The address list is read again only if it is open, so the new entry appears there.
    if (dm.Address_List.IsOpen())
        RefreshDataset(dm.Address_List, dm.TableSqlFolder());
    return {true, key};
}

} // namespace AddAddress
