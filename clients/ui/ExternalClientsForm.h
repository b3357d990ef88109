#pragma once

#include "clients/ClientSearch.h"
#include "forms/BrowseCardsForm.h"

#include <QHash>

class QLineEdit;
class TDateEdit;

// "External Clients": the lighter list of clients that appointments can be booked for without a full
// record, with its card and its own search ("Family Name" ... "Client PK"; "New" keeps the family
// name). Ordered by name while open, by Lookup ID while that column is focused; leaving the view
// gives the list back ordered by Lookup ID and unfiltered, as the calendar expects it.
class TfrmExternalClients : public TfrmBrowseCards
{
    Q_OBJECT
public:
    TfrmExternalClients(const TFormContext& context, QWidget* parent = nullptr);

    TExternalClientSearchCriteria Criteria() const;
    void SetCriteria(const TExternalClientSearchCriteria& criteria);
    bool RunSearch();
    void NewSearch();
    // "Copy to Clients": the current external client as a new client; its key, or -1.
    qint64 CopyToClients();

    void FormShow() override;
    void FormHide() override;
    bool CanPerform(TOperation operation, const QString& command) const override;
    void Perform(TOperation operation, const QString& command) override;

protected:
    void FormCreate() override;

private:
    QLineEdit* AddText(QWidget* parent, const QString& name);
    void Reorder(const QString& field);

    QHash<QString, QLineEdit*> m_texts;
    TDateEdit* m_dob = nullptr;
};
