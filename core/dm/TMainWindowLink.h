#pragma once

#include <QString>

// What the data module's events need of the main window. The main window registers itself once it
// exists; until then the data module has no window to tell.
class TMainWindowLink
{
public:
    virtual ~TMainWindowLink() = default;
    // The deleted client's list name leaves the recent-client lists (shown and remembered).
    virtual void ClientDeleted(const QString& listName) = 0;
    virtual void CurrentClientChanged() = 0;
    virtual void CompaniesChanged() = 0;
    virtual void LocationsChanged() = 0;
    // The company chosen in the main window's company box.
    virtual QString SelectedCompany() const = 0;
    virtual void EnableViewDocument(bool enabled) = 0;
};
