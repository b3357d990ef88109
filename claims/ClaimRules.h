#pragma once

#include "core/data/TDatasetEvents.h"

#include <vector>

#include "claims/ClaimItems.h"
#include "core/db/TDecimal.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class TDataset;
class TField;
class TdmData;
class TSettings;
class TUnitOfWork;
class QObject;

// What claim entry does wherever a claim is edited: the defaults of a new claim, the pricing that
// follows every change of item, service date, device, fitting date and device category, the checks
// before a save, what a save changes elsewhere (fittings, the paired DVA claim, the client), and the
// guards on editing and deleting claims the programme is processing or has paid. Installed on the
// data module's `Claims` after the module's own rules.
class TClaimRules
{
public:
    TClaimRules(TdmData& dm, TSettings& settings);
    ~TClaimRules();

    void Install();
    // The rules installed on this `Claims` dataset, for the claims screen to drive; null when none are.
    static TClaimRules* InstalledOn(const TDataset& claims);
    // What the claims screen does when it is shown: the item lists, the fitting-date settings and
    // today's item schedule.
    void Prepare();

    // Sends a saved claim to the accounting package when the practice exports automatically; set by
    // whoever owns the accounts interface.
    std::function<void(TDataset& claims)> SendToAccounts;

    // The kinds of the claim's item, as last classified.
    const TItemKinds& Kinds() const { return m_kinds; }
    const TItemLists& Lists() const { return m_lists; }

    // Handlers.
    void ClaimsAfterInsert(TDataset& claims);
    void ClaimsDataChange(TDataset& claims, TField* field);
    void ItemChanged(TDataset& claims);
    void ServiceDateChanged(TDataset& claims);
    void DeviceCodeChanged(TDataset& claims, QChar ear);
    void FittingDateChanged(TDataset& claims, QChar ear);
    void TierChanged(TDataset& claims, QChar ear);
    void ClaimsBeforeEdit(TDataset& claims);
    void ClaimsAfterEdit(TDataset& claims);
    void ClaimsBeforePost(TDataset& claims);
    void ClaimsAfterPost(TDataset& claims);
    void ClaimsBeforeDelete(TDataset& claims);
    void ClaimsAfterDelete(TDataset& claims);
    void ClaimsAfterCancel(TDataset& claims);

    // The sixteen checks alone, on the claim being edited: what the command line's dry run uses.
    void CheckClaim(TDataset& claims);
    // "Refresh 3-FAHLs from Client Details".
    void Refresh3FAHLsFromClientDetails(TDataset& claims);

private:
    // The handlers stay subscribed while the rules live.
    std::vector<TEventToken> m_tokens;
    struct TPairedRow;
    struct TClient;
    TClient ReadClient(const QVariant& clientKey) const;
    void PriceEar(TDataset& claims, QChar ear);
    void ClearEar(TDataset& claims, QChar ear);
    void UpdateClientFee(TDataset& claims);
    void SetField(TDataset& claims, const QString& name, const QVariant& value);
    void PreparePairedClaim(TDataset& claims);
    void WritePairedClaim(TDataset& claims);
    void KeepFittingsInStep(TDataset& claims);
    void UpdateClient(TDataset& claims);
    void TestItemNotes(TDataset& claims);
    void DropUnit();

    TdmData& m_dm;
    TSettings& m_settings;
    TItemLists m_lists;
    TItemKinds m_kinds;
    bool m_defaultFittingDate = true;
    int m_defaultFittingDateWeeks = 2;
    int m_quiet = 0; // field changes made by these rules do not set off the rules again
    bool m_modifiedAtPost = false;
    bool m_wasNew = false;
    // The paired claim of the claim being saved or deleted.
    QString m_pairedItem;    // to write after the save; empty for none
    QString m_pairedRefusal; // its item is missing from the schedule: said after the save
    TDecimal m_pairedAmount;
    TDecimal m_pairedTax;
    std::unique_ptr<TPairedRow> m_oldPaired;
    std::unique_ptr<TUnitOfWork> m_unit;
    // Owns the clean-up posted for a save that failed between its checks and its write.
    std::unique_ptr<QObject> m_context;
};
