#pragma once

#include <QtGlobal>

class TDataset;
class TdmData;

// Copying a client between CLIENTS and EXTERNAL_CLIENTS. The columns copied are those the target
// table has by the catalogue, matched by name: its key, OBJECT_ID and computed columns (LIST_NAME,
// ADDRESS_NAME, TITLE_NAME) are never copied, and the copy gets an identity of its own. The target's
// save rules apply; when one of them stops the save, nothing is left half-copied.

// Inserts the source's current row into `target` and saves it; the new row's key. `target` must be
// open and its statement must select the columns to be filled.
qint64 CopyClientRecord(TDataset& source, TDataset& target);

// "Copy to External Clients": the current client of `Clients` as a new external client; `PMI` is
// read again when open.
qint64 CopyToExternalClients(TdmData& dm);
// "Copy to Clients": the external client with that key as a new client, saved through `Clients`
// (which then stands on it).
qint64 CopyToClients(TdmData& dm, qint64 externalClientPk);
