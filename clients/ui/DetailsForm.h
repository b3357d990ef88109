#pragma once

#include "forms/DataForm.h"

#include <QColor>
#include <QPointer>
#include <functional>
#include <optional>

class QAction;
class QDate;
class QLabel;
class QSplitter;
class QTableView;
class QTabWidget;
class TDataset;
class TDatasetModel;
struct TClientFacts;

// How the record card looks for a client: its category, in the card's order (an insurer before a
// company), or greyed for an inactive client.
enum class TClientCardStyle { Private, Company, Insured, OHS, OHSComplex, Inactive };
TClientCardStyle ClientCardStyle(const TClientFacts& client);
QColor ClientCardColour(TClientCardStyle style);
// How the client list draws a client: by category in the list's order (OHS, then a company before an
// insurer, then private), greyed when inactive. The colours are the card's, so both say the same.
TClientCardStyle ClientListStyle(const TClientFacts& client);
// The facts of the client on one row of a dataset of client rows (what the styles need of them).
TClientFacts ClientFactsAt(const TDataset& clients, int row);

// The alert that pops up when a client with a message becomes current: a small tool window of its own,
// captioned with the client's name, that the receptionist can leave open while working.
class TfrmAlert : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmAlert(QWidget* parent = nullptr);
    void ShowAlert(const QString& caption, const QString& text);
    QString Text() const;

private:
    QLabel* m_caption;
    QLabel* m_text;
};

// "Client Details": the current client's record card beside the client list, and under the list the
// client's appointments and mail. Its rules of a save, a new client and a city are the client record's
// own (clients/ClientRules), installed wherever clients are edited; the screen adds what only it shows:
// the voucher check as it is typed, the alert, the category's look and the two tabs.
class TfrmDetails : public TfrmData
{
    Q_OBJECT
public:
    static constexpr int DefaultAppointmentListHeight = 161;

    TfrmDetails(const TFormContext& context, QWidget* parent = nullptr);
    ~TfrmDetails() override;

    // What a double-click on an appointment does: the calendar at its date and resource.
    std::function<void(const QDateTime& start, const QVariant& resource)> OpenCalendar;

    QTabWidget* Tabs() const { return m_tabs; }
    QTableView* AppointmentList() const { return m_appointments; }
    QTableView* MailList() const { return m_mail; }
    // The alert pop-up, while it shows.
    TfrmAlert* Alert() const { return m_alert; }
    TClientCardStyle CardStyle() const { return m_style; }

    void CopyToExternalClients();
    // "Validate Address" (enabled while the card is edited): the client's and the contact's town and
    // postcode against the postcode list; a town with one postcode offers to correct the postcode.
    void ValidateAddress();
    void ResetAppointmentListHeight();
    int AppointmentListHeight() const;

    void FormShow() override;
    void FormHide() override;

protected:
    void FormCreate() override;
    void dfStateChange(TDataset& dataset) override;

private:
    void AddRows();
    void ClientChanged();
    void ShowAlert();
    void ApplyStyle();
    void HighlightAttention();
    void OpenAppointment(const QModelIndex& index);

    QSplitter* m_listSplit = nullptr;
    QTabWidget* m_tabs = nullptr;
    QTableView* m_appointments = nullptr;
    QTableView* m_mail = nullptr;
    TDatasetModel* m_appointmentModel = nullptr;
    TDatasetModel* m_mailModel = nullptr;
    QPointer<TfrmAlert> m_alert;
    QAction* m_validateAddress = nullptr;
    TClientCardStyle m_style = TClientCardStyle::Private;
    bool m_styled = false;
    std::optional<bool> m_attentionShown;
    qint64 m_shownClient = -2;
    QMetaObject::Connection m_currentConnection;
    QMetaObject::Connection m_stateConnection;
};
