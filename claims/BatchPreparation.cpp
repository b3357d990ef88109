/*
 * Prepares the next e-claim batch for one Minor CSID. It picks the CSID and its provider, reads
 * the pending rows through an SQL script in the report folder, numbers the batch from the current
 * batch file and the batch log, and writes the file with TBatchWriter. A second script then moves
 * the claims out of pending, the batch is logged, and both are committed together. Run only wraps
 * RunSteps, so that the progress bar and the busy cursor are reset on every exit. From the
 * batch-number step on, everything shares one snapshot transaction, and if the database step fails
 * the file on disk is put back to its earlier content.
 */
#include "claims/BatchPreparation.h"

#include "claims/BatchFile.h"
#include "core/db/EDbError.h"
#include "core/db/TConnection.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/messages/TMessenger.h"
#include "platform/CodePage1252.h"
#include "platform/FileLookup.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QPair>
#include <QSaveFile>
#include <QVector>
#include <algorithm>

namespace {

// Looked up under the report folder's "SQL" subfolder; this name is also used in the EDbError
// raised for a missing column.
const QString SelectionScript = QStringLiteral("Batch eClaims.sql");
// Looked up under "Quick Reports", not under "SQL".
const QString ProcessingScript = QStringLiteral("Processing eClaims.sql");
// Appended both to the already-logged stop and to the out-of-sequence warning.
const QString Trouble =
    QStringLiteral("\r\rThere appears to be a serious problem with your batch management;"
                   "\r\rIt is possible that that the last EClaims.txt was deleted somehow, or"
                   "\rthat preparation of the last batch did not complete properly...");

// The error messages append the script name straight after the folder, e.g. "Reports/SQL/" +
// "Batch eClaims.sql", so the folder needs its trailing "/".
QString WithSeparator(const QString& folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

QString ReadScript(const QString& folder, const QString& name)
{
    // A script that is missing or cannot be read gives an empty string, which the callers reject
    // as not valid.
    const QString path = TFileLookup::FindFile(folder, name);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    return TCodePage1252::Decode(file.readAll());
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and replaces path only on commit. A failed open or a
    // short write skips the commit, returns false and leaves the earlier file as it was.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

bool IsTrue(const QVariant& value)
{
    // A boolean is used as it is; anything else is trimmed, upper-cased and compared, so " y " and
    // "true" are true while "F", "0" and null are false.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed().toUpper();
    return text == u"T" || text == u"Y" || text == u"1" || text == u"TRUE";
}

// The selection's columns, found by name once.
class TSelectionColumns
{
public:
    // Keeps a reference to the statement, so it must not outlive it; here it lives inside the
    // block that executes and reads the selection.
    explicit TSelectionColumns(const TStatement& st) : m_st(st) {}

    // Called once per fetched row. The first call resolves every column name and throws if the
    // script lacks one, before any row has been stored.
    TBatchRow Read()
    {
        TBatchRow row;
        row.ClientPk = Value("client_pk").toLongLong();
        row.ServiceDate = DateOf("service_date");
        row.ClaimId = Text("claim_id");
        row.Item = Text("item");
        row.OhsNumber = Text("ohs_number");
        row.LTier = Text("l_tier");
        row.RTier = Text("r_tier");
        row.L3fahl = Value("l_3fahl");
        row.R3fahl = Value("r_3fahl");
        row.TotalClientPays = MoneyOf("total_client_pays");
        row.AuthorisedPerson = Text("authorised_person");
        row.AuthorisedPersonSigned = DateOf("authorised_person_signed");
        row.WillPayFee = IsTrue(Value("will_pay_fee"));
        row.MaintenanceAmount = MoneyOf("maintenance_amount");
        row.StillEligible = IsTrue(Value("still_eligible"));
        row.ClientName = Text("client_name");
        row.ClientSigned = DateOf("client_signed");
        row.RehabDate = DateOf("rehab_date");
        row.SiteNumber = Text("site_number");
        row.PractitionerNumber = Text("practitioner_number");
        row.LDeviceCode = Text("l_device_code");
        row.LFittingDate = DateOf("l_fitting_date");
        row.LClientPays = MoneyOf("l_client_pays");
        row.LAmount = MoneyOf("l_amount");
        row.LTax = MoneyOf("l_tax");
        row.LTotal = MoneyOf("l_total");
        row.RDeviceCode = Text("r_device_code");
        row.RFittingDate = DateOf("r_fitting_date");
        row.RClientPays = MoneyOf("r_client_pays");
        row.RAmount = MoneyOf("r_amount");
        row.RTax = MoneyOf("r_tax");
        row.RTotal = MoneyOf("r_total");
        row.ItemAmount = MoneyOf("item_amount");
        row.ItemTax = MoneyOf("item_tax");
        row.ItemTotal = MoneyOf("item_total");
        row.FittingAmount = MoneyOf("fitting_amount");
        row.FittingTax = MoneyOf("fitting_tax");
        row.FittingTotal = MoneyOf("fitting_total");
        return row;
    }

private:
    QVariant Value(const char* name)
    {
        const QString key = QString::fromLatin1(name);
        auto found = m_index.constFind(key);
        if (found == m_index.constEnd()) {
            // Looked up once per name and cached in m_index; later rows reuse the cached index.
            const int index = m_st.ColumnIndex(key);
            if (index < 0)
                throw EDbError(SelectionScript + QStringLiteral(" does not return the column ") + key);
            found = m_index.insert(key, index);
        }
        return m_st.Value(*found);
    }
    QString Text(const char* name)
    {
        const QVariant value = Value(name);
        return value.isNull() ? QString() : value.toString();
    }
    QDate DateOf(const char* name)
    {
        const QVariant value = Value(name);
        // A timestamp column is cut to its date, so ServiceDate matches the pairedCounts key and
        // compares by day in TBatchWriter::Add.
        return value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
    }
    TDecimal MoneyOf(const char* name)
    {
        const QVariant value = Value(name);
        // Null or invalid gives a default TDecimal. Other values are parsed from their text, e.g.
        // a double or "12.50", and text that fails to parse also gives the default.
        if (value.isNull() || !value.isValid())
            return {};
        if (value.userType() == qMetaTypeId<TDecimal>())
            return value.value<TDecimal>();
        TDecimal parsed;
        return TDecimal::TryParse(value.toString(), parsed) ? parsed : TDecimal();
    }

    const TStatement& m_st;
    QHash<QString, int> m_index;
};

} // namespace

// The options are moved in; Run does the work.
TBatchPreparation::TBatchPreparation(TConnection& db, TBatchPreparationOptions options)
    : m_db(db), m_options(std::move(options))
{
}

TBatchResult TBatchPreparation::Run()
{
    // However the preparation ends, the progress bar and the cursor are given back.
    struct TRestore
    {
        ~TRestore()
        {
            // Runs after RunSteps returns or throws: the progress bar is cleared first, then the
            // busy flag.
            Messenger().Progress(0, 0);
            Messenger().SetBusy(false);
        }
    } restore;
    return RunSteps();
}

TBatchResult TBatchPreparation::RunSteps()
{
    TBatchResult result;

    // 1. The Minor CSID.
    struct TCsid
    {
        QString MinorCsid, Description, ProviderNumber;
    };
    QVector<TCsid> csids;
    struct TProvider
    {
        QString Number, Contractor, Abn, AbnExtension;
        bool GstRegistered = false, GstExempt = false;
    };
    QVector<TProvider> providers;
    {
        // This short transaction ends with the block, before any question is asked.
        TTransaction tr(m_db, {TTransaction::TIsolation::ReadCommitted, true});
        TStatement list(tr, QStringLiteral("SELECT MINOR_CSID, DESCRIPTION, PROVIDER_NUMBER FROM MINOR_CSIDS "
                                           "ORDER BY MINOR_CSID"));
        list.Execute();
        while (list.Next())
            csids << TCsid{list.Value(0).toString(), list.Value(1).toString(), list.Value(2).toString()};
        TStatement rows(tr, QStringLiteral("SELECT PROVIDER_NUMBER, CONTRACTOR, ABN, ABN_EXTENSION, "
                                           "GST_REGISTERED, GST_EXEMPT FROM PROVIDER_NUMBERS"));
        rows.Execute();
        while (rows.Next())
            providers << TProvider{rows.Value(0).toString(), rows.Value(1).toString(),
                                   rows.Value(2).toString(), rows.Value(3).toString(),
                                   IsTrue(rows.Value(4)),    IsTrue(rows.Value(5))};
    }
    TCsid csid;
    QString base = QStringLiteral("ECLAIMS");
    // With exactly one CSID no question is asked and the base stays "ECLAIMS". Otherwise the
    // chosen CSID is appended, e.g. "ECLAIMS1234", which gives each CSID its own file and its own
    // copies.
    if (csids.size() == 1) {
        csid = csids.front();
    } else {
        const std::optional<QString> chosen =
            m_options.ChooseMinorCsid ? m_options.ChooseMinorCsid(m_options.CurrentMinorCsid) : std::nullopt;
        // With no chooser, or a cancelled choice, the function returns before anything is read or
        // written.
        if (!chosen)
            return result;
        auto found = std::find_if(csids.begin(), csids.end(),
                                  [&](const TCsid& row) { return row.MinorCsid == *chosen; });
        if (found == csids.end())
            StopWithError(QStringLiteral("Invalid Minor CSID Number!"));
        csid = *found;
        base += csid.MinorCsid;
    }
    result.MinorCsid = csid.MinorCsid;

    // 2.
    if (!AskChoice(QStringLiteral("Prepare new claim batch for ") + csid.Description +
                       QStringLiteral(" now?"),
                   TMessageKind::Question, QStringLiteral("&Yes;&No"), TAlignment::Centre))
        return result;

    // 3. The provider the Minor CSID lodges under.
    TProvider provider;
    // With several providers, the one whose number matches the CSID's provider number without
    // regard to case is used. With one provider, it is used whatever its number. With none, the
    // provider stays empty and the next step stops on its empty name.
    if (providers.size() > 1) {
        auto found = std::find_if(providers.begin(), providers.end(), [&](const TProvider& row) {
            return row.Number.compare(csid.ProviderNumber, Qt::CaseInsensitive) == 0;
        });
        if (found == providers.end())
            StopWithError(QStringLiteral("OHS Contracted Service Provider Number not found!"));
        provider = *found;
    } else if (providers.size() == 1) {
        provider = providers.front();
    }

    // 4.
    if (provider.Contractor.trimmed().isEmpty())
        StopWithError(QStringLiteral("OHS Contracted Service Provider Name has not been\rentered in Lists|"
                                     "Provider Numbers!"));
    if (provider.Number.trimmed().isEmpty())
        StopWithError(QStringLiteral("OHS Provider Number has not been entered\rin Lists|Provider Numbers!"));
    // The literal "INSERT HERE" counts as not entered.
    if (csid.MinorCsid.trimmed().isEmpty() || csid.MinorCsid == u"INSERT HERE")
        StopWithError(QStringLiteral("Minor CSP ID has not been entered\rin Lists|Minor CSIDs!"));

    // From here to the commit one snapshot sees the claims: the processing script marks exactly the
    // claims the file carries, whatever other workstations send to pending meanwhile.
    TTransaction tr(m_db, {TTransaction::TIsolation::Snapshot});

    // 5. The last logged batch of the Minor CSID.
    TStatement logged(tr, QStringLiteral("SELECT 1 FROM ECLAIMS_LOG WHERE BATCH_NUMBER = :BATCH_NUMBER AND "
                                         "MINOR_CSID = :MINOR_CSID"));
    int last = 0;
    {
        TStatement max(tr, QStringLiteral("SELECT MAX(BATCH_NUMBER) LAST_BATCH FROM ECLAIMS_LOG WHERE "
                                          "MINOR_CSID = :MINOR_CSID"));
        max.Bind(QStringLiteral("MINOR_CSID"), csid.MinorCsid);
        // An empty log makes MAX null, which leaves last at 0.
        if (max.ExecuteAndFetch() && !max.IsNull(0))
            last = max.Value(0).toInt();
        max.CloseCursor();
    }

    // 6. The selection.
    const QString sqlFolder = WithSeparator(QDir(m_options.ReportFolder).filePath(QStringLiteral("SQL")));
    const QString selectionSql = ReadScript(sqlFolder, SelectionScript);
    std::unique_ptr<TStatement> selection;
    if (!selectionSql.trimmed().isEmpty())
        selection = std::make_unique<TStatement>(tr, selectionSql);
    // The script must take :MINOR_CSID; a blank script gives no statement and fails the same
    // check.
    if (!selection || !selection->HasParam(QStringLiteral("MINOR_CSID")))
        StopWithError(QDir::toNativeSeparators(sqlFolder) + SelectionScript +
                      QStringLiteral(" is not a valid script for this operation!"));
    selection->Bind(QStringLiteral("MINOR_CSID"), csid.MinorCsid);
    // The paired claims ("777", "888") of every client and day, whatever their state, in one pass rather
    // than a query per row: paired items are few, pending rows may be thousands.
    QHash<QPair<qint64, QDate>, int> pairedCounts;
    {
        TStatement paired(tr,
                          QStringLiteral("SELECT CLIENT_PK, SERVICE_DATE, COUNT(*) FROM CLAIMS WHERE ITEM IN "
                                         "('777', '888') GROUP BY CLIENT_PK, SERVICE_DATE"));
        paired.Execute();
        // Keyed by client and day; a row whose client and day has no paired claim gets 0 from
        // value() below.
        while (paired.Next())
            pairedCounts.insert({paired.Value(0).toLongLong(), paired.Value(1).toDate()},
                                paired.Value(2).toInt());
    }
    QVector<TBatchRow> rows;
    {
        selection->Execute();
        TSelectionColumns columns(*selection);
        while (selection->Next())
            rows << columns.Read();
        selection->CloseCursor();
    }
    // Stops before the batch number is worked out or any file is touched.
    if (rows.isEmpty())
        StopWithError(QStringLiteral("There are no pending claims ready to process!"), TMessageKind::Warning);
    Messenger().SetBusy(true);
    Messenger().Progress(0, int(rows.size()));

    // 7. The batch number, from the current file and the log.
    const QString folder = m_options.EClaimFolder;
    // The CSID's current file; when there is none, the new file goes to folder/base + ".TXT".
    const QString existing = TFileLookup::FindFile(folder, base + QStringLiteral(".TXT"));
    const QString fileName =
        existing.isEmpty() ? QDir(folder).filePath(base + QStringLiteral(".TXT")) : existing;
    std::optional<QByteArray> previous;
    std::optional<int> previousNumber;
    if (!existing.isEmpty()) {
        QFile file(existing);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(
                QStringLiteral("Cannot read %1: %2").arg(existing, file.errorString()).toStdString());
        previous = file.readAll();
        // Only the first line is kept: the bytes up to the first LF, with a CR before it dropped.
        QByteArray first =
            previous->left(previous->indexOf('\n') < 0 ? previous->size() : previous->indexOf('\n'));
        if (first.endsWith('\r'))
            first.chop(1);
        bool ok = false;
        const QString text = BatchNumberOfLine(TCodePage1252::Decode(first));
        // "18" gives 18; an empty or non-numeric number throws runtime_error instead of guessing a
        // number.
        previousNumber = text.trimmed().toInt(&ok);
        if (!ok)
            throw std::runtime_error(QStringLiteral("%1 does not begin with a batch number (\"%2\")")
                                         .arg(QDir::toNativeSeparators(existing), text)
                                         .toStdString());
    }
    // The callback rebinds the lookup prepared in step 5 and runs it, closing its cursor each time
    // so that it can run again.
    const TBatchNumbering numbering = NextBatchNumber(previousNumber, last, [&](int number) {
        logged.Bind(QStringLiteral("BATCH_NUMBER"), number)
            .Bind(QStringLiteral("MINOR_CSID"), csid.MinorCsid);
        const bool found = logged.ExecuteAndFetch();
        logged.CloseCursor();
        return found;
    });
    if (numbering.AlreadyLogged)
        StopWithError(QStringLiteral("Batch Number %1 has been created previously!").arg(numbering.Number) +
                      Trouble + QStringLiteral("\rContact Corvanel Support for assistance!"));
    if (numbering.OutOfSequence)
        ShowMessageBox(QStringLiteral("Batch Numbers appear to be out of sequence!") + Trouble +
                           QStringLiteral("\rThis batch will be given the next sequence number from the "
                                          "Batch Log!"),
                       TMessageKind::Warning);
    const int number = numbering.Number;
    result.BatchNumber = number;

    // 8. The lines.
    TWaitMessage wait(QStringLiteral("Preparing batch..."));
    // A valid Now option fixes both the header date and, below, the trailer time.
    const QDate today = m_options.Now.isValid() ? m_options.Now.date() : QDate::currentDate();
    QStringList lines;
    try {
        TBatchProvider facts{csid.MinorCsid,        provider.Number,        provider.Contractor, provider.Abn,
                             provider.AbnExtension, provider.GstRegistered, provider.GstExempt};
        TBatchWriter writer(number, facts, today);
        for (int i = 0; i < rows.size(); ++i) {
            TBatchRow& row = rows[i];
            // value() gives 0 for a client and day without paired claims.
            row.PairedItems = pairedCounts.value({row.ClientPk, row.ServiceDate});
            writer.Add(row);
            Messenger().Progress(i + 1, int(rows.size()));
        }
        // 9.
        const QDateTime preparedAt = m_options.Now.isValid() ? m_options.Now : QDateTime::currentDateTime();
        // The same preparedAt is written in the trailer and stored in the log's PREPARED column.
        lines = writer.Finish(preparedAt);
        result.Claims = writer.Claims();
        result.Items = writer.Items();

        // 10. The previous file is kept under its number; then the new one takes its place.
        if (previous) {
            // The copy is named after the previous file's number: "ECLAIMS.17", or "ECLAIMS.17[1]"
            // if that is taken, and so on.
            const QString copy = PreviousCopyName(base, *previousNumber, [&](const QString& name) {
                return !TFileLookup::FindFile(folder, name).isEmpty();
            });
            const QString copyPath = QDir(folder).filePath(copy);
            // The copy is written before the current file is replaced. If it fails, StopWithError
            // leaves with the old file untouched, because only EBatchField is caught around this
            // block.
            if (!WriteFile(copyPath, *previous))
                StopWithError(QStringLiteral("Cannot write ") + QDir::toNativeSeparators(copyPath));
            result.PreviousCopy = copyPath;
        }
        if (!WriteFile(fileName, TBatchWriter::FileBytes(lines)))
            StopWithError(QStringLiteral("Cannot write ") + QDir::toNativeSeparators(fileName));
        result.FileName = fileName;

        // 11. The claims leave pending and the batch is logged, together or not at all.
        try {
            const QString quickReports =
                WithSeparator(QDir(m_options.ReportFolder).filePath(QStringLiteral("Quick Reports")));
            const QString processingSql = ReadScript(quickReports, ProcessingScript);
            std::unique_ptr<TStatement> processing;
            if (!processingSql.trimmed().isEmpty())
                processing = std::make_unique<TStatement>(tr, processingSql);
            if (!processing || !processing->HasParam(QStringLiteral("MINOR_CSID")))
                StopWithError(QDir::toNativeSeparators(quickReports) + ProcessingScript +
                              QStringLiteral(" is not a valid script for this operation!"));
            processing->Bind(QStringLiteral("MINOR_CSID"), csid.MinorCsid);
            processing->Execute();
            // The log holds the text before it is encoded to code page 1252.
            const QString text = TBatchWriter::FileText(lines);
            TStatement log(tr, QStringLiteral("INSERT INTO ECLAIMS_LOG (BATCH_NUMBER, PREPARED, MINOR_CSID, "
                                              "BATCH_FILE) VALUES (:BATCH_NUMBER, :PREPARED, :MINOR_CSID, "
                                              ":BATCH_FILE)"));
            // Text longer than MaxLoggedText is replaced in the log by a note; the file on disk is
            // still complete.
            log.Bind(QStringLiteral("BATCH_NUMBER"), number)
                .Bind(QStringLiteral("PREPARED"), preparedAt)
                .Bind(QStringLiteral("MINOR_CSID"), csid.MinorCsid)
                .Bind(QStringLiteral("BATCH_FILE"),
                      text.size() <= MaxLoggedText ? text
                                                   : QStringLiteral("Batch file exceeded 64K size limit!"));
            log.Execute();
            // The claims leaving pending and the new log row become visible together at this
            // commit.
            tr.Commit();
            result.Prepared = true;
        } catch (const std::exception& error) {
            // 12. File and log stay in step: the file goes back to what it was.
            QString reason;
            // EDbError carries its own text. An ESilentAbort here can only come from the
            // processing-script check, the only StopWithError in this try. Any other exception
            // uses what().
            if (auto db = dynamic_cast<const EDbError*>(&error))
                reason = db->Text();
            else if (dynamic_cast<const ESilentAbort*>(&error))
                reason = ProcessingScript + QStringLiteral(" is not a valid script for this operation!");
            else
                reason = QString::fromStdString(error.what());
            // Rolled back only if still active, since the commit may already have ended the
            // transaction.
            if (tr.IsActive())
                tr.Rollback();
            // The new file is replaced by the previous bytes, or removed when there was no
            // previous file; the copy made in step 10 stays.
            if (previous)
                WriteFile(fileName, *previous);
            else
                QFile::remove(fileName);
            // The error is shown here, and the function then returns normally with RolledBack set
            // instead of throwing.
            result.RolledBack = true;
            ShowMessageBox(QStringLiteral("An error was encountered while updating the database:\r\r") +
                               reason +
                               QStringLiteral("\r\rBatch preparation has been rolled back!\rPlease contact "
                                              "Corvanel Pty Ltd for assistance"),
                           TMessageKind::Error);
        }
    } catch (const EBatchField& refused) {
        // Raised while the lines are being built, before any file is written, so neither the disk
        // nor the database has changed.
        StopWithError(refused.Text());
    }

    // 13. A batch that is not in place is not offered for upload.
    Messenger().Beep();
    // The beep sounds on every path that reaches here, whether prepared or rolled back; the portal
    // opens only for a prepared batch.
    if (result.Prepared && m_options.ConnectPortal)
        m_options.ConnectPortal();
    return result;
}
