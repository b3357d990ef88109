// The database layer against the bare Firebird object API, on the same work in one process:
// 100,000 parameterised inserts in one transaction, reading them back, and fetching one page of
// 1,000 rows from a 1,000,000-row table. Prints each figure and the ratio layer / bare.
#include "bench/BenchSupport.h"
#include "core/db/TConnection.h"
#include "core/db/TDecimal.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"

#include <firebird/Interface.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

using namespace Firebird;

namespace {

// Rows each insert writes, and also the read limit for reading them back, so a read stops at
// exactly the rows one insert left.
constexpr int InsertRows = 100000;
constexpr int BigRows = 1000000;
// Rows one page read takes from BIG_T; both read functions stop there although the cursor holds a
// million rows.
constexpr int PageRows = 1000;

// Holds the bare API's side: the master interface, one status wrapped to throw, and one attachment
// that the constructor opens and the destructor detaches. Members initialise in declaration order,
// so Master exists before Raw asks it for a status.
struct TBare
{
    IMaster* Master = fb_get_master_interface();
    IStatus* Raw = Master->getStatus();
    // Any call given &Status throws when the engine reports an error, so no call here checks a
    // return code.
    ThrowStatusWrapper Status{Raw};
    IAttachment* Att = nullptr;

    // Builds a DPB (user, UTF8 character set, and a config limiting providers to Engine12),
    // attaches through the dispatcher, then disposes the builder and releases the provider; only
    // the attachment is kept.
    explicit TBare(const QString& path)
    {
        IXpbBuilder* dpb = Master->getUtilInterface()->getXpbBuilder(&Status, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&Status, isc_dpb_user_name, "SYSDBA");
        dpb->insertString(&Status, isc_dpb_lc_ctype, "UTF8");
        dpb->insertString(&Status, isc_dpb_config, "Providers=Engine12");
        IProvider* provider = Master->getDispatcher();
        Att = provider->attachDatabase(&Status, path.toUtf8().constData(), dpb->getBufferLength(&Status),
                                       dpb->getBuffer(&Status));
        dpb->dispose();
        provider->release();
    }
    // Detaches before disposing Raw because detach still reports through Status, which wraps Raw.
    ~TBare()
    {
        Att->detach(&Status);
        Raw->dispose();
    }
    // Returns a new read-committed, record-version, read-write, waiting transaction; the caller
    // must commit it.
    ITransaction* Start()
    {
        IXpbBuilder* tpb = Master->getUtilInterface()->getXpbBuilder(&Status, IXpbBuilder::TPB, nullptr, 0);
        tpb->insertTag(&Status, isc_tpb_read_committed);
        tpb->insertTag(&Status, isc_tpb_rec_version);
        tpb->insertTag(&Status, isc_tpb_write);
        tpb->insertTag(&Status, isc_tpb_wait);
        ITransaction* tr =
            Att->startTransaction(&Status, tpb->getBufferLength(&Status), tpb->getBuffer(&Status));
        tpb->dispose();
        return tr;
    }
};

// A negative width in QString::arg pads on the right, so labels line up left-aligned. With layer
// 120.0 and bare 100.0 the ratio prints 1.200; above 1 means the layer was slower.
void Report(QTextStream& out, const char* what, double layer, double bare)
{
    out << QString("%1  layer %2 ms  bare %3 ms  ratio %4\n")
               .arg(QString::fromLatin1(what), -34)
               .arg(layer, 9, 'f', 1)
               .arg(bare, 9, 'f', 1)
               .arg(layer / bare, 0, 'f', 3);
    // Flushed so each line appears before the next measurement starts.
    out.flush();
}

// The layer's side of each piece of work.
void LayerInsert(TConnection& db, const char* table)
{
    // One transaction for all rows, committed once after the loop, as the bare side does.
    TTransaction tr(db);
    // Prepared once; each pass of the loop only rebinds the four named parameters and executes.
    TStatement insert(tr, QString("INSERT INTO %1 (ID, NAME, FEE, SEEN) VALUES (:ID, :NAME, :FEE, :SEEN)")
                              .arg(QLatin1String(table)));
    const QDate day(2026, 7, 1);
    for (int i = 0; i < InsertRows; ++i) {
        insert.SetParam("ID", i);
        insert.SetParam("NAME", QStringLiteral("Client %1").arg(i));
        // Built from the same integer the bare side writes raw, i * 5 + 1; for i = 3 that is 16.
        insert.SetParam("FEE", QVariant::fromValue(TDecimal(i * 5 + 1, 2)));
        insert.SetParam("SEEN", day);
        insert.Execute();
    }
    tr.Commit();
}

qint64 LayerRead(TConnection& db, const char* table, int limit)
{
    TTransaction tr(db, {TTransaction::TIsolation::ReadCommitted, true});
    TStatement select(tr,
                      QString("SELECT ID, NAME, FEE, SEEN FROM %1 ORDER BY ID").arg(QLatin1String(table)));
    select.Execute();
    qint64 sum = 0;
    int rows = 0;
    // The limit is tested before Next, so no row past it is fetched; on BIG_T with 1,000 this
    // makes it a first-page read.
    while (rows < limit && select.Next()) {
        sum += select.Value(0).toLongLong();
        sum += select.Value(1).toString().size();
        // The checksum adds ID, the name's length, the fee's units and the day of month, matching
        // BareRead's sum.
        sum += select.Value(2).value<TDecimal>().Units();
        sum += select.Value(3).toDate().day();
        ++rows;
    }
    // Closed explicitly because the loop can stop with rows left, and the cursor must go before
    // the commit.
    select.CloseCursor();
    tr.Commit();
    return sum;
}

// The bare API's side: messages laid out from the statement's own metadata.
void BareInsert(TBare& bare, const char* table)
{
    ITransaction* tr = bare.Start();
    const QByteArray sql =
        QString("INSERT INTO %1 (ID, NAME, FEE, SEEN) VALUES (?, ?, ?, ?)").arg(table).toUtf8();
    // Length 0 lets the engine read the text up to its terminating null; PREPARE_PREFETCH_METADATA
    // brings the metadata back with the prepare.
    IStatement* stmt =
        bare.Att->prepare(&bare.Status, tr, 0, sql.constData(), 3, IStatement::PREPARE_PREFETCH_METADATA);
    IMessageMetadata* meta = stmt->getInputMetadata(&bare.Status);
    // The engine lays out the message: each parameter's data and null-flag offsets come from the
    // metadata, not from a struct.
    std::vector<char> buffer(meta->getMessageLength(&bare.Status));
    unsigned off[4], nul[4];
    // Each null flag is zeroed once, outside the row loop, because every row supplies all four
    // values and nothing else writes those bytes.
    for (unsigned i = 0; i < 4; ++i) {
        off[i] = meta->getOffset(&bare.Status, i);
        nul[i] = meta->getNullOffset(&bare.Status, i);
        *reinterpret_cast<short*>(&buffer[nul[i]]) = 0;
    }
    IUtil* util = bare.Master->getUtilInterface();
    const ISC_DATE day = util->encodeDate(2026, 7, 1);
    for (int i = 0; i < InsertRows; ++i) {
        // The copies follow the declared column types: INTEGER as 4 bytes, VARCHAR as a 2-byte
        // length then its bytes, NUMERIC(18,2) as a 64-bit scaled integer, DATE as ISC_DATE.
        std::memcpy(&buffer[off[0]], &i, sizeof i);
        const QByteArray name = QStringLiteral("Client %1").arg(i).toUtf8();
        const auto length = quint16(name.size());
        std::memcpy(&buffer[off[1]], &length, 2);
        std::memcpy(&buffer[off[1] + 2], name.constData(), size_t(name.size()));
        // In NUMERIC(18,2) the stored integer is the value times 100: i = 3 stores 16, read back
        // as 0.16.
        const qint64 fee = i * 5 + 1;
        std::memcpy(&buffer[off[2]], &fee, sizeof fee);
        std::memcpy(&buffer[off[3]], &day, sizeof day);
        // The same buffer is reused for every row; no output message, since INSERT returns none.
        stmt->execute(&bare.Status, tr, meta, buffer.data(), nullptr, nullptr);
    }
    meta->release();
    stmt->free(&bare.Status);
    tr->commit(&bare.Status);
}

qint64 BareRead(TBare& bare, const char* table, int limit)
{
    ITransaction* tr = bare.Start();
    const QByteArray sql = QString("SELECT ID, NAME, FEE, SEEN FROM %1 ORDER BY ID").arg(table).toUtf8();
    IStatement* stmt =
        bare.Att->prepare(&bare.Status, tr, 0, sql.constData(), 3, IStatement::PREPARE_PREFETCH_METADATA);
    IMessageMetadata* meta = stmt->getOutputMetadata(&bare.Status);
    std::vector<char> buffer(meta->getMessageLength(&bare.Status));
    unsigned off[4];
    for (unsigned i = 0; i < 4; ++i)
        off[i] = meta->getOffset(&bare.Status, i);
    IResultSet* cursor = stmt->openCursor(&bare.Status, tr, nullptr, nullptr, meta, 0);
    IUtil* util = bare.Master->getUtilInterface();
    qint64 sum = 0;
    int rows = 0;
    // fetchNext gives RESULT_OK for each row; the limit is checked first, so the row after the
    // page is never fetched.
    while (rows < limit && cursor->fetchNext(&bare.Status, buffer.data()) == IStatus::RESULT_OK) {
        int id;
        std::memcpy(&id, &buffer[off[0]], sizeof id);
        quint16 length;
        std::memcpy(&length, &buffer[off[1]], 2);
        // The VARCHAR bytes are not null-terminated, so the stored length bounds the conversion.
        const QString name = QString::fromUtf8(&buffer[off[1] + 2], length);
        qint64 fee;
        std::memcpy(&fee, &buffer[off[2]], sizeof fee);
        ISC_DATE date;
        std::memcpy(&date, &buffer[off[3]], sizeof date);
        unsigned y, m, d;
        util->decodeDate(date, &y, &m, &d);
        // The same sum LayerRead builds, so equal totals mean both sides read the same values.
        sum += id + name.size() + fee + d;
        ++rows;
    }
    // Cursor, metadata and statement are released before the commit, in the same order as the
    // layer side.
    cursor->close(&bare.Status);
    meta->release();
    stmt->free(&bare.Status);
    tr->commit(&bare.Status);
    return sum;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    // The temporary directory and the database in it are removed when dir goes out of scope at the
    // end of main.
    QTemporaryDir dir;
    const QString path = dir.filePath("bench.fdb");
    {
        // The inner block ends both attachments before TFirebird::Shutdown runs.
        TConnectionParams params;
        params.Database = path;
        TConnection db(params);
        db.CreateDatabase(16384, false);
        // All three tables share one shape, so both sides write and read identical rows.
        for (const char* table : {"LAYER_T", "BARE_T", "BIG_T"})
            db.ExecuteImmediate(QString("CREATE TABLE %1 (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), "
                                        "FEE NUMERIC(18,2), SEEN DATE)")
                                    .arg(table));
        // The million-row table is filled by the engine itself: it is the fetch that is measured.
        db.ExecuteImmediate("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 1000000) DO BEGIN "
                            "INSERT INTO BIG_T VALUES (:I, 'Client ' || :I, :I * 0.05, DATE '2026-07-01'); "
                            "I = I + 1; END END");
        // Opened after the tables exist and BIG_T is filled; from here the layer and the bare API
        // work on one file through two attachments.
        TBare bare(path);
        const int runs = 3;
        // Each insert run first deletes the previous run's rows, because a repeated ID would break
        // the primary key; the delete falls inside the timed work, hence the label.
        auto clear = [&](const char* table) { db.ExecuteImmediate(QString("DELETE FROM %1").arg(table)); };
        const double insertLayer = BestOf(runs, [&] {
            clear("LAYER_T");
            LayerInsert(db, "LAYER_T");
        });
        const double insertBare = BestOf(runs, [&] {
            clear("BARE_T");
            BareInsert(bare, "BARE_T");
        });
        Report(out, "insert 100,000 rows (incl. delete)", insertLayer, insertBare);

        qint64 checkLayer = 0, checkBare = 0;
        // Each read pass stores its checksum, so the values compared at the end come from the last
        // pass of each side.
        const double readLayer = BestOf(runs + 2, [&] { checkLayer = LayerRead(db, "LAYER_T", InsertRows); });
        const double readBare = BestOf(runs + 2, [&] { checkBare = BareRead(bare, "BARE_T", InsertRows); });
        Report(out, "read 100,000 rows back", readLayer, readBare);

        const double pageLayer = BestOf(20, [&] { LayerRead(db, "BIG_T", PageRows); });
        const double pageBare = BestOf(20, [&] { BareRead(bare, "BIG_T", PageRows); });
        Report(out, "first page of 1,000 from 1,000,000", pageLayer, pageBare);
        // Compared only after all three reports are printed.
        if (checkLayer != checkBare)
            out << "warning: the two sides read different data\n";
    }
    // Runs once every connection in the block is closed.
    TFirebird::Shutdown();
    return 0;
}
