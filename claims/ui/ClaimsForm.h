#pragma once

#include "claims/ClaimItems.h"
#include "forms/DataForm.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

class QAction;
class TClaimRules;

// The current client's OHS claims ("frmClaims", "OHS Claims"): the claim list and the claim's card. The
// pricing, the checks before a save, what a save changes elsewhere and the guards on edit and delete are
// the claim rules installed on `Claims` wherever it is edited; this screen shows the claim as those rules
// leave it and keeps the card in step with the claim in view (rows, categories, lookups, commands).
class TfrmClaims : public TfrmData
{
    Q_OBJECT
public:
    // `rules` are the claim rules installed on the data module's `Claims`; without them (none installed)
    // the screen still lists and shows claims.
    TfrmClaims(const TFormContext& context, TClaimRules* rules, QWidget* parent = nullptr);

    void FormShow() override;
    void FormHide() override;
    bool CanPerform(TOperation operation, const QString& command) const override;
    void Perform(TOperation operation, const QString& command) override;

    // The lookup modes of the card's menu.
    enum class TSiteLookup { Number, Location };
    enum class TPractitionerLookup { Number, Name };
    enum class TDeviceLookup { Code, Model };
    void SetSiteLookup(TSiteLookup mode);
    void SetPractitionerLookup(TPractitionerLookup mode);
    void SetDeviceLookup(TDeviceLookup mode);

    // "Refresh 3-FAHLs from Client Details".
    void Refresh3FAHLsFromClientDetails();
    // The kinds of the claim in view, as the card shows them.
    const TItemKinds& ViewKinds() const { return m_kinds; }
    // What the claim's state allows of the main window's claim commands, whether or not they are built.
    bool StateAllows(const QString& command) const;

protected:
    void FormCreate() override;
    void InstallHandlers() override;
    void dfStateChange(TDataset& dataset) override;

private:
    struct TChoice
    {
        QString Value;
        QString Text;
        QString Order;
        bool Active = true;
        bool TopUp = false; // devices: a top-up device
    };
    void AddCardRows();
    void NestEarRows();
    void AddDisplayFields();
    void KeepListToDateAndItem();
    void ReadLookups();
    void FillLookups();
    void FillLookup(const QString& field, QList<TChoice> choices);
    void UpkeepView();
    void OpenSchedulesOfClaim();
    void ShowRow(const QString& field, bool shown);
    void ExpandCategory(const QString& caption, bool expanded);
    QAction* AddModeAction(const QString& name, const QString& text, bool checked);

    TClaimRules* m_rules;
    TItemKinds m_kinds;
    TSiteLookup m_siteLookup = TSiteLookup::Number;
    TPractitionerLookup m_practitionerLookup = TPractitionerLookup::Number;
    TDeviceLookup m_deviceLookup = TDeviceLookup::Code;
    // Rows of the lookups as read when the screen was shown: value, number text, name text, active.
    QList<TChoice> m_items, m_sitesByNumber, m_sitesByLocation, m_practitionersByNumber,
        m_practitionersByName, m_devicesByCode, m_devicesByModel, m_tiers, m_authorisedPersons;
    QSet<QString> m_topUpDevices;
    QString m_upkeptItem;
    bool m_upkeptInsert = false;
};
