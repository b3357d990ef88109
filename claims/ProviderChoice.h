#pragma once

#include <QString>
#include <QStringList>

class TdmData;
class TSettings;

// What the Minor CSID box offers once a provider is chosen.
struct TMinorCsidChoice
{
    QStringList MinorCsids; // the provider's active Minor CSIDs, in order
    QString Current;        // the provider's default when it is among them, else the first; empty when none
};

// The main window's provider and Minor CSID boxes: the providers offered, the one the program starts with,
// and what choosing one does to the practice's current provider.
class TProviderChoice
{
public:
    TProviderChoice(TdmData& dm, const TSettings& settings);

    // The active providers by number.
    QStringList Providers();
    // The provider named by the setting (in any case) when it is active, else the first active one.
    static QString StartProvider(const QStringList& providers, const QString& wanted);
    // A box offers a choice only with two entries or more; otherwise it is hidden.
    static bool BoxShown(int entries) { return entries >= 2; }
    // The provider becomes the current one: SERVICE_PROVIDER is rebuilt from it, `Active_Minor_CSIDs`
    // reopened for it, and its default Minor CSID chosen. Stops (silently, after its message) when no
    // provider is on file.
    TMinorCsidChoice Choose(const QString& provider);

private:
    TdmData& m_dm;
    const TSettings& m_settings;
};
