#include "core/data/DatasetRoutines.h"
#include "core/data/TDataSession.h"
#include "core/db/TTransaction.h"
#include "core/dm/TCatalogueCache.h"
#include "core/dm/TdmData.h"
#include "core/messages/TScriptedMessenger.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TTestDatabase.h"

#include <QFile>
#include <QTest>
#include <algorithm>

namespace {

using TestSql::Exec;

// Everything the datasets take from the catalogue about a table, as one text to compare.
QString Describe(const TTableInfo& table)
{
    QStringList lines{table.Name + (table.Exists ? " exists" : " missing") + " key " +
                      table.PrimaryKey.join(',') + " gen " + table.Generator};
    for (const TTableColumn& c : table.Columns)
        lines << QStringLiteral("%1 %2 computed=%3 notnull=%4 default=%5 trigger=%6 length=%7")
                     .arg(c.Name, c.Domain)
                     .arg(c.Computed)
                     .arg(c.NotNull)
                     .arg(c.HasDefault)
                     .arg(c.SetByTrigger)
                     .arg(c.Length);
    return lines.join('\n');
}

QString Describe(const TCatalogue& catalogue)
{
    QStringList names = catalogue.keys();
    std::sort(names.begin(), names.end());
    QStringList tables;
    for (const QString& name : names)
        tables << Describe(catalogue.value(name));
    return tables.join("\n\n");
}

// The catalogue as the database holds it now, read without any copy.
QString FromDatabase(TConnection& db)
{
    TTransaction tr(db, {TTransaction::TIsolation::ReadCommitted, true});
    return Describe(TDataSession::ReadCatalogue(tr));
}

// The statements a session prepares while it learns the catalogue of `tables`.
struct TPrepared
{
    QStringList Statements;
    bool ReadWholeCatalogue() const
    {
        return std::any_of(Statements.begin(), Statements.end(),
                           [](const QString& sql) { return sql.contains("RDB$RELATION_FIELDS RF"); });
    }
};

} // namespace

class TestCatalogueCache : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_database = std::make_unique<TTestDatabase>();
        m_file = m_database->TempDir() + "/cache/catalogue.bin";
        // A table of the test's own, so each change below is one the datasets would feel.
        TConnection& db = m_database->Db();
        db.ExecuteImmediate("CREATE DOMAIN QV_CODE VARCHAR(5)");
        db.ExecuteImmediate("CREATE GENERATOR QV_T_GEN");
        db.ExecuteImmediate("CREATE TABLE QV_T (ID INTEGER NOT NULL PRIMARY KEY, A VARCHAR(10), B INTEGER, "
                            "D QV_CODE)");
    }
    void cleanup() { m_database.reset(); }

    // A session reads the catalogue once and keeps it; the next one (the next start) takes the copy with
    // one small statement, and what it takes is what the database says.
    void KeptCopyIsUsedAndFaithful()
    {
        TConnection& db = m_database->Db();
        {
            TDataSession first(db);
            TCatalogueCache cache(m_file);
            first.SetCatalogueStore(&cache);
            TPrepared prepared = Watch(db, [&] { first.Table("CLIENTS"); });
            QVERIFY(prepared.ReadWholeCatalogue());
            first.SetCatalogueStore(nullptr);
        }
        QVERIFY(QFile::exists(m_file));

        TDataSession second(db);
        TCatalogueCache cache(m_file);
        second.SetCatalogueStore(&cache);
        TPrepared prepared = Watch(db, [&] { second.Table("CLIENTS"); });
        QVERIFY2(!prepared.ReadWholeCatalogue(), qPrintable(prepared.Statements.join('\n')));
        QCOMPARE(prepared.Statements.size(), 1);
        TTransaction tr(db, {TTransaction::TIsolation::ReadCommitted, true});
        const TCatalogue fresh = TDataSession::ReadCatalogue(tr);
        for (const QString& name : fresh.keys())
            QCOMPARE(Describe(second.Table(name)), Describe(fresh.value(name)));
        QVERIFY(second.Table("CLIENTS").Column("CLIENT_PK") != nullptr);
        QVERIFY(!second.Table("CLIENTS").Generator.isEmpty());
        second.SetCatalogueStore(nullptr);
    }

    // A changed schema is never served from a copy made before the change: the change shows at once and
    // the copy is replaced.
    void ChangedSchemaIsReadAgain_data()
    {
        QTest::addColumn<QStringList>("ddl");
        QTest::newRow("column added")
            << QStringList{"ALTER TABLE QV_T ADD C VARCHAR(7) DEFAULT 'x' NOT NULL"};
        QTest::newRow("column dropped") << QStringList{"ALTER TABLE QV_T DROP B"};
        QTest::newRow("default on a column")
            << QStringList{"ALTER TABLE QV_T ALTER COLUMN A SET DEFAULT 'y'"};
        QTest::newRow("column widened") << QStringList{"ALTER TABLE QV_T ALTER COLUMN A TYPE VARCHAR(20)"};
        QTest::newRow("domain default") << QStringList{"ALTER DOMAIN QV_CODE SET DEFAULT 'z'"};
        QTest::newRow("required column") << QStringList{"ALTER TABLE QV_T ALTER COLUMN B SET NOT NULL"};
        QTest::newRow("required domain") << QStringList{"ALTER DOMAIN QV_CODE SET NOT NULL"};
        QTest::newRow("trigger draws a key")
            << QStringList{"CREATE TRIGGER QV_T_BI FOR QV_T ACTIVE BEFORE INSERT AS BEGIN "
                           "IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(QV_T_GEN, 1); NEW.B = 1; END"};
        QTest::newRow("table added") << QStringList{"CREATE TABLE QV_NEW (X INTEGER NOT NULL PRIMARY KEY)"};
        QTest::newRow("table dropped") << QStringList{"DROP TABLE QV_T"};
        QTest::newRow("key changed") << QStringList{
            "CREATE TABLE QV_K (X INTEGER NOT NULL, Y INTEGER NOT NULL, CONSTRAINT PK_QV_K PRIMARY KEY (X))",
            "#keep", "ALTER TABLE QV_K DROP CONSTRAINT PK_QV_K",
            "ALTER TABLE QV_K ADD CONSTRAINT PK_QV_K PRIMARY KEY (X, Y)"};
    }
    void ChangedSchemaIsReadAgain()
    {
        QFETCH(QStringList, ddl);
        TConnection& db = m_database->Db();
        // Statements before "#keep" belong to the schema the copy is made from.
        const qsizetype keep = ddl.indexOf("#keep");
        for (qsizetype i = 0; i < keep; ++i)
            db.ExecuteImmediate(ddl.at(i));
        const QString before = FromDatabase(db);
        {
            TDataSession session(db);
            TCatalogueCache cache(m_file);
            session.SetCatalogueStore(&cache);
            session.Table("QV_T");
            session.SetCatalogueStore(nullptr);
        }
        for (qsizetype i = keep + 1; i < ddl.size(); ++i)
            db.ExecuteImmediate(ddl.at(i));
        db.Close();
        TConnection& again = m_database->Db();
        const QString after = FromDatabase(again);
        QVERIFY2(before != after, "the change should matter to the datasets");

        for (int run = 0; run < 2; ++run) {
            TDataSession session(again);
            TCatalogueCache cache(m_file);
            session.SetCatalogueStore(&cache);
            TPrepared prepared = Watch(again, [&] { session.Table("QV_T"); });
            // The first start after the change reads the catalogue; the one after it uses the new copy.
            QCOMPARE(prepared.ReadWholeCatalogue(), run == 0);
            TCatalogue seen;
            for (const QString& line : after.split("\n\n"))
                seen.insert(line.section(' ', 0, 0), session.Table(line.section(' ', 0, 0)));
            QCOMPARE(Describe(seen), after);
            session.SetCatalogueStore(nullptr);
        }
    }

    // A copy that is damaged, cut short or from an unknown layout is not used: the catalogue is read and
    // the copy written again.
    void DamagedCopyIsReadAgain_data()
    {
        QTest::addColumn<int>("keepBytes");
        QTest::addColumn<QByteArray>("append");
        QTest::newRow("empty") << 0 << QByteArray();
        QTest::newRow("cut short") << 200 << QByteArray();
        QTest::newRow("bytes left over") << -1 << QByteArray("\x01\x02\x03");
        QTest::newRow("not a copy") << 0 << QByteArray(4096, 'x');
    }
    void DamagedCopyIsReadAgain()
    {
        QFETCH(int, keepBytes);
        QFETCH(QByteArray, append);
        TConnection& db = m_database->Db();
        {
            TDataSession session(db);
            TCatalogueCache cache(m_file);
            session.SetCatalogueStore(&cache);
            session.Table("CLIENTS");
            session.SetCatalogueStore(nullptr);
        }
        QFile file(m_file);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        if (keepBytes >= 0)
            bytes.truncate(keepBytes);
        bytes += append;
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();

        for (int run = 0; run < 2; ++run) {
            TDataSession session(db);
            TCatalogueCache cache(m_file);
            session.SetCatalogueStore(&cache);
            TPrepared prepared = Watch(db, [&] { session.Table("CLIENTS"); });
            QCOMPARE(prepared.ReadWholeCatalogue(), run == 0);
            QVERIFY(session.Table("CLIENTS").Exists);
            QVERIFY(session.Table("CLIENTS").Column("LIST_NAME") != nullptr);
            session.SetCatalogueStore(nullptr);
        }
    }

    // Through the data module as the program starts it: the second start opens the client list without
    // reading the catalogue, and a generator named by hand still holds over the copy's.
    void DataModuleKeepsItsCatalogue()
    {
        TScriptedMessenger messages;
        TMessengerScope scope(messages);
        TConnection& db = m_database->Db();
        const QString folder = m_database->TempDir() + "/kept";
        {
            TdmData dm(db, {});
            dm.KeepCatalogueIn(folder);
            RefreshDataset(dm.Clients, {});
            QVERIFY(QFile::exists(dm.CatalogueFile()));
        }
        TdmData dm(db, {});
        dm.KeepCatalogueIn(folder);
        dm.Session().SetGenerator("QV_T", "QV_T_GEN");
        TPrepared prepared = Watch(db, [&] { RefreshDataset(dm.Clients, {}); });
        QVERIFY(!prepared.ReadWholeCatalogue());
        QVERIFY(dm.Clients.IsOpen());
        QCOMPARE(dm.Session().GeneratorFor("QV_T"), QString("QV_T_GEN"));
        QVERIFY(!dm.Session().GeneratorFor("CLIENTS").isEmpty());
    }

private:
    template<class TWork> TPrepared Watch(TConnection& db, TWork work)
    {
        TPrepared prepared;
        db.SetMonitor([&prepared](const TMonitorEvent& event) {
            if (event.Kind == TMonitorEvent::TKind::Prepare)
                prepared.Statements << event.Text;
        });
        work();
        db.SetMonitor({});
        return prepared;
    }

    std::unique_ptr<TTestDatabase> m_database;
    QString m_file;
};

QTEST_GUILESS_MAIN(TestCatalogueCache)
#include "tst_CatalogueCache.moc"
