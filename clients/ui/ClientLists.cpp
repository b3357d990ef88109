/*
 * Reads value-and-text lists from the database and puts them into combo boxes. Every list goes
 * through Read, which runs one query in a transaction opened and committed right there; the first
 * column is the value and the second the text. Fill, Select and Value keep an empty first entry
 * that stands for no value, so a box can always show that nothing is chosen.
 */
#include "clients/ui/ClientLists.h"

#include "core/db/TConnection.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"

#include <QComboBox>

namespace ClientLists {

TItems Read(TConnection& db, const QString& sql, const QVariantMap& params)
{
    TItems items;
    // Each list gets a read-committed transaction of its own, committed after the cursor is
    // closed.
    TTransaction tr(db, {TTransaction::TIsolation::ReadCommitted, true});
    TStatement statement(tr, sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        statement.SetParam(it.key(), it.value());
    statement.Execute();
    while (statement.Next())
        items.append({statement.Value(0), statement.Value(statement.ColumnCount() > 1 ? 1 : 0).toString()});
    statement.CloseCursor();
    tr.Commit();
    return items;
}

TItems Sites(TConnection& db, bool activeOnly)
{
    return Read(db, activeOnly ? QStringLiteral("SELECT SITE_PK, LOCATION FROM SITES WHERE IS_ACTIVE = 'T' "
                                                "ORDER BY LOCATION")
                               : QStringLiteral("SELECT SITE_PK, LOCATION FROM SITES ORDER BY LOCATION"));
}

TItems Practitioners(TConnection& db, bool activeOnly)
{
    return Read(db, activeOnly ? QStringLiteral("SELECT PRACTITIONER_PK, LIST_NAME FROM PRACTITIONERS "
                                                "WHERE IS_ACTIVE = 'T' ORDER BY LIST_NAME")
                               : QStringLiteral("SELECT PRACTITIONER_PK, LIST_NAME FROM PRACTITIONERS "
                                                "ORDER BY LIST_NAME"));
}

TItems Tags(TConnection& db, const QString& table)
{
    // A tag belongs to the table when its TABLE_NAME matches in any case, or is null or blank, and
    // it counts as active when IS_ACTIVE is null; so Tags(db, "clients") lists the CLIENTS tags
    // and the shared ones.
    return Read(db,
                QStringLiteral("SELECT TAG, DESCRIPTION FROM TAGS WHERE COALESCE(IS_ACTIVE, 'T') = 'T' AND "
                               "(TABLE_NAME IS NULL OR TRIM(TABLE_NAME) = '' OR UPPER(TABLE_NAME) = :TABLE_NAME) "
                               "ORDER BY DESCRIPTION"),
                {{QStringLiteral("TABLE_NAME"), table.toUpper()}});
}

TItems AllTags(TConnection& db)
{
    return Read(db, QStringLiteral("SELECT TAG, DESCRIPTION FROM TAGS ORDER BY DESCRIPTION"));
}

TItems Titles(TConnection& db)
{
    // TITLES is read twice from one column so that each title is both value and text.
    return Read(db, QStringLiteral("SELECT TITLE, TITLE AS CAPTION FROM TITLES ORDER BY 1"));
}

TItems ClientTypes(TConnection& db)
{
    return Read(db, QStringLiteral("SELECT CODE, DESCRIPTION FROM CLIENT_TYPE ORDER BY DESCRIPTION"));
}

TItems Companies(TConnection& db)
{
    return Read(db, QStringLiteral("SELECT COMPANY_PK, COMPANY_NAME FROM COMPANIES ORDER BY COMPANY_NAME"));
}

TItems Insurers(TConnection& db)
{
    return Read(db, QStringLiteral("SELECT COMPANY_PK, COMPANY_NAME FROM INSURANCE_COMPANIES "
                                   "ORDER BY COMPANY_NAME"));
}

TItems AddressBook(TConnection& db)
{
    return Read(db, QStringLiteral("SELECT ADDRESS_PK, LIST_NAME FROM ADDRESS_BOOK ORDER BY LIST_NAME"));
}

void Fill(QComboBox* box, const TItems& items)
{
    // The shown value is read before clearing and selected again afterwards; Select appends it if
    // the new items lack it.
    const QVariant shown = Value(box);
    box->clear();
    box->addItem(QString(), QVariant());
    for (const auto& [value, text] : items)
        box->addItem(text, value);
    Select(box, shown);
}

void Select(QComboBox* box, const QVariant& value)
{
    if (value.isNull() || value.toString().isEmpty()) {
        box->setCurrentIndex(0);
        return;
    }
    // Index 0, the empty entry, is skipped; values are compared as strings, so an integer key 5
    // finds an item stored as "5".
    for (int i = 1; i < box->count(); ++i)
        if (box->itemData(i).toString() == value.toString()) {
            box->setCurrentIndex(i);
            return;
        }
    // A value missing from the list, such as the key of an inactive site, is appended with the
    // value itself as its text, so it still shows.
    box->addItem(value.toString(), value);
    box->setCurrentIndex(box->count() - 1);
}

QVariant Value(const QComboBox* box)
{
    const QVariant value = box->currentData();
    // An empty string also counts as null, which matches the empty first entry.
    return value.isNull() || value.toString().isEmpty() ? QVariant() : value;
}

} // namespace ClientLists
