#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

class QComboBox;
class TConnection;

// The short lists the client screens offer in their boxes, read straight from the database in a
// read-only transaction of their own: (value, text) pairs in list order.
namespace ClientLists {

using TItems = QList<QPair<QVariant, QString>>;

// The first two columns of each row of `sql`.
TItems Read(TConnection& db, const QString& sql, const QVariantMap& params = {});

// Sites; only the active ones while a client is being edited.
TItems Sites(TConnection& db, bool activeOnly);
// Practitioners by list name; only the active ones while editing.
TItems Practitioners(TConnection& db, bool activeOnly);
// The active tags of one table, and the tags of no table.
TItems Tags(TConnection& db, const QString& table);
// Every tag of every table, active or not: what a stored row may hold.
TItems AllTags(TConnection& db);
TItems Titles(TConnection& db);
TItems ClientTypes(TConnection& db);
TItems Companies(TConnection& db);
TItems Insurers(TConnection& db);
// Address-book entries by list name (the doctor a client is referred by).
TItems AddressBook(TConnection& db);

// Fills a box with an empty first entry and the items; the value shown before stays selected.
void Fill(QComboBox* box, const TItems& items);
// Selects the entry of that value; a value the list lacks is added, so a stored value always shows.
void Select(QComboBox* box, const QVariant& value);
// The value of the selected entry; null for the empty one.
QVariant Value(const QComboBox* box);

} // namespace ClientLists
