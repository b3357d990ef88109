#pragma once

#include "forms/DataForm.h"

#include <QColor>
#include <QVariant>
#include <memory>

class QComboBox;
class QPushButton;
class TFittingRules;

// "Fittings": the current client's fitted devices, the record card of one beside the list of them, each
// row of the list tinted by its ear. The rules of a fitting (practitioner, supplier and battery from the
// device, the warranty) hold wherever fittings are edited (devices/FittingRules); the screen adds the
// device chosen by model or by code, Copy L to R, the serial-number box that finds a device's owner and
// the hand-over to the accounts program.
class TfrmFittings : public TfrmData
{
    Q_OBJECT
public:
    explicit TfrmFittings(const TFormContext& context, QWidget* parent = nullptr);
    ~TfrmFittings() override;

    static QColor EarTint(const QString& ear);
    static QString EarText(const QString& ear);

    // The serial-number box ("cxSerialNo"): every fitted serial number with its owner.
    QComboBox* SerialBox() const { return m_serial; }
    // The supplier whose address the "Address Label" command prints: the current fitting's; null when
    // it has none.
    QVariant LabelSupplier() const;
    // "Send to Accounts" shows when the accounts program is launched and not exported to automatically.
    bool SendToAccountsShown() const;

    // Copy L to R: the current fitting as a new one on the other ear, left in insert for the user to
    // finish.
    void CopyFitting();
    // "Go to Fitting Record" on the serial-number box's entry: its owner becomes the current client and
    // the fitting the current one. False (and nothing moves) when the box names no fitting.
    bool FindOwner();
    bool GoToFitting(const QVariant& fittingKey);
    void SendFitting();

    void FormShow() override;
    void FormHide() override;
    bool CanPerform(TOperation operation, const QString& command) const override;
    void Perform(TOperation operation, const QString& command) override;

protected:
    void FormCreate() override;
    void InstallHandlers() override;

private:
    void AddRows();
    void RefillLists();
    void FillSerialBox();
    void ShowListColumns();

    std::unique_ptr<TFittingRules> m_rules;
    QComboBox* m_serial = nullptr;
    QPushButton* m_findOwner = nullptr;
    QMetaObject::Connection m_ownersConnection;
};
