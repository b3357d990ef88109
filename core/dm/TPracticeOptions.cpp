/*
 * Reads the practice options from settings into one value, after first rewriting an outdated
 * accounting kit version.
 */
#include "core/dm/TPracticeOptions.h"

#include "core/settings/SettingKeys.h"
#include "core/settings/TSettings.h"

TPracticeOptions TPracticeOptions::Read(TSettings& settings)
{
    const QString qbVersion =
        settings.IsPresent(Setting::QBXMLVersion) ? settings.ReadText(Setting::QBXMLVersion) : QString();
    // The isEmpty check is needed because every string contains the empty string, and an absent
    // version must stay absent. A stored "AU3.0" is rewritten to "6.1", which the read below then
    // returns.
    if (!qbVersion.isEmpty() && QStringLiteral("OZ2.0|AU3.0").contains(qbVersion))
        settings.WriteText(Setting::QBXMLVersion, QStringLiteral("6.1"));

    TPracticeOptions options;
    options.UsePMI = settings.ReadBool(Setting::UsePMI);
    options.UseCVP = settings.ReadBool(Setting::UseCVP);
    options.PlainText = settings.ReadBool(Setting::PlainText);
    options.DefaultQuickForm = settings.ReadText(Setting::DefaultQuickForm);
    options.DefaultQuickReport = settings.ReadText(Setting::DefaultQuickReport);
    options.QBXMLVersion = settings.ReadText(Setting::QBXMLVersion);
    options.QBConnectionString = settings.ReadText(Setting::QBConnectionString);
    options.WordLists = settings.ReadText(Setting::WordLists);
    options.SpeechDB = settings.ReadText(Setting::SpeechDB);
    return options;
}
