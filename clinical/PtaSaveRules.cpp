/*
 * Adds the pure-tone save rules to the Reports_PTA dataset. Install subscribes both handlers at
 * the subsystem tier and keeps the tokens in m_tokens. Before the post, the current values are
 * copied into a TRecordValues, PERCENT_LOSS is filled for HL tests, and CLASSIFICATION is filled
 * for employer tests from the current client and report rows. After the post, the client's L_3FAHL
 * and R_3FAHL are updated as TClientThreeFahl plans, asking first when the plan says so.
 */
#include "clinical/PtaSaveRules.h"

#include "clinical/Audiometry.h"
#include "clinical/IndustrialClassification.h"
#include "clinical/TClientThreeFahl.h"
#include "clinical/TIndustrialCriteria.h"
#include "clinical/TIndustrialReference.h"
#include "core/data/TDataSession.h"
#include "core/data/TDataset.h"
#include "core/db/EDbError.h"
#include "core/db/TTransaction.h"
#include "core/messages/TMessenger.h"

namespace {

TRecordValues RecordOf(TDataset& dataset)
{
    // A closed dataset or one with no current row gives a default TRecordValues.
    if (!dataset.IsOpen() || dataset.CurrentRow() < 0)
        return {};
    QVariantMap values;
    for (int i = 0; i < dataset.FieldCount(); ++i)
        values.insert(dataset.Field(i).FieldName().toUpper(), dataset.Field(i).Value());
    return TRecordValues(values);
}

} // namespace

TPtaSaveRules::TPtaSaveRules(TDataset& clients, TDataset& reports, const TSettings& settings)
    : m_clients(clients), m_reports(reports), m_settings(settings)
{
}

void TPtaSaveRules::Install(TDataset& reportsPta)
{
    constexpr auto tier = THandlerTier::Subsystem;
    m_tokens.push_back(
        reportsPta.Events().BeforePost.Subscribe([this](TDataset& ds) { Reports_PTABeforePost(ds); }, tier));
    m_tokens.push_back(
        reportsPta.Events().AfterPost.Subscribe([this](TDataset& ds) { Reports_PTAAfterPost(ds); }, tier));
}

void TPtaSaveRules::Reports_PTABeforePost(TDataset& pta)
{
    const TRecordValues record = RecordOf(pta);
    // Only "HL" tests get a loss; with any other unit, PERCENT_LOSS keeps its value. The loss goes
    // through one-decimal text, so 12.3 is stored as a decimal 12.3.
    if (record.Text(QStringLiteral("DB_UNITS")) == u"HL")
        pta.FieldByName(QStringLiteral("PERCENT_LOSS"))
            .SetValue(
                QVariant::fromValue(TDecimal::Parse(QString::number(BinauralPercentLoss(record), 'f', 1))));

    if (!m_reports.FieldByName(QStringLiteral("COMPANY_PK")).IsNull()) {
        const QDate dateOfBirth = m_clients.FieldByName(QStringLiteral("DOB")).AsDate();
        const QDate testDate = m_reports.FieldByName(QStringLiteral("TEST_DATE")).AsDate();
        std::optional<TIndustrialReference> reference;
        {
            // The transaction lives only in this block, so it is committed before the
            // classification below can stop the save.
            TTransaction tr(pta.Session().Connection(), {TTransaction::TIsolation::ReadCommitted, true});
            reference = TIndustrialReference::Find(
                tr, int(m_clients.FieldByName(QStringLiteral("CLIENT_PK")).AsInteger()));
            tr.Commit();
        }
        // The reference found may be this very test: its stored values are its own old ones, and a
        // comparison with them would report a change between tests that does not exist.
        if (reference)
            reference->IsRecordBeingSaved =
                pta.State() == TDataset::TState::Edit &&
                reference->ReportPk == pta.FieldByName(QStringLiteral("REPORT_PK")).AsInteger();
        // With no date of birth, this stops with an error, which aborts the post.
        const QChar classification = IndustrialClassification(record, reference, dateOfBirth, testDate,
                                                              TIndustrialCriteria::Read(m_settings));
        pta.FieldByName(QStringLiteral("CLASSIFICATION")).SetValue(QString(classification));
    }
}

void TPtaSaveRules::Reports_PTAAfterPost(TDataset& pta)
{
    const TClientThreeFahl plan = TClientThreeFahl::Plan(RecordOf(pta), RecordOf(m_clients));
    if (!plan.Update)
        return;
    // Declining the question leaves the client as it was.
    if (plan.Ask && !AskChoice(QString::fromLatin1(TClientThreeFahl::Question), TMessageKind::Question,
                               QString::fromLatin1(TClientThreeFahl::Buttons)))
        return;
    // The test is saved whatever happens here; a failure to update the client is said, not hidden.
    try {
        m_clients.Edit();
        m_clients.FieldByName(QStringLiteral("L_3FAHL")).SetValue(plan.Left);
        m_clients.FieldByName(QStringLiteral("R_3FAHL")).SetValue(plan.Right);
        m_clients.Post();
        m_reports.Refresh();
    } catch (const ESilentAbort&) {
        // Each failure discards the client's edit so the client dataset does not stay in edit. A
        // silent abort has already shown its message, so nothing more is shown.
        m_clients.Discard();
    } catch (const ERefusal& refusal) {
        m_clients.Discard();
        ShowMessageBox(refusal.Text(), TMessageKind::Warning);
    } catch (const EDbError& error) {
        m_clients.Discard();
        ShowMessageBox(error.Text(), TMessageKind::Warning);
    } catch (const std::exception& error) {
        m_clients.Discard();
        ShowMessageBox(QString::fromStdString(error.what()), TMessageKind::Warning);
    }
}
