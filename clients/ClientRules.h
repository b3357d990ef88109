#pragma once

#include "core/data/TDatasetEvents.h"

#include <vector>

#include "clients/PdfKeyCipher.h"

#include <QString>
#include <functional>

class TDataset;
class TField;
class TSecretStore;
class TSettings;
class TdmData;

// What new clients take from the main window's filters at the moment they are made.
struct TClientFilters
{
    static constexpr const char* AllLocations = "All Locations";
    QString Location = QString::fromLatin1(AllLocations); // the location filter's text
    bool CompanyView = false;                             // the main window's view is "Company"
    QString ListFilter;                                   // "COMPANY_PK=<n>" when restricted to one company
};

// What the client rules tell the rest of the program; each may be left empty.
struct TClientHooks
{
    std::function<TClientFilters()> Filters;
    // The main window's current-client text and lists.
    std::function<void()> RefreshCurrentClient;
    // Sends the client to the accounting package (when AutoExport is on and the save changed it).
    std::function<void(qint64 clientPk)> ExportToAccounts;
};

// The rules of the client record wherever a client is edited: the checks before a save in their fixed
// order, the defaults of a new client, the steps after a save or delete, the postcode that follows a
// city; and, for the address book, the PDF password stored sealed. Installed on the data module's
// `Clients` and `Address_Book` at start, after the data module's own rules, which they call first.
class TClientRules
{
public:
    TClientRules(TdmData& dm, TSettings& settings, TSecretStore& secrets);

    void Install();
    // The main window gives its hooks once it exists.
    void SetHooks(TClientHooks hooks) { m_hooks = std::move(hooks); }
    TPdfKeyCipher& Cipher() { return m_cipher; }

    void ClientsBeforePost(TDataset& clients);
    void ClientsAfterInsert(TDataset& clients);
    void ClientsAfterPost(TDataset& clients);
    void ClientsCityChange(TDataset& clients, TField* field);
    void Address_BookBeforePost(TDataset& addressBook);

private:
    // The handlers stay subscribed while the rules live.
    std::vector<TEventToken> m_tokens;
    void CheckNewClient(TDataset& clients, const QString& voucher);

    TdmData& m_dm;
    TSettings& m_settings;
    TPdfKeyCipher m_cipher;
    TClientHooks m_hooks;
    bool m_saveChanged = false;
};
