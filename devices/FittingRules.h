#pragma once

#include "core/data/TDatasetEvents.h"

#include <functional>
#include <vector>

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

class TDataset;
class TdmData;
class TSettings;

// The date a device's warranty runs out: the day it was fitted, the given months on, moved back to
// the last day of a shorter month (31 January plus one month is the end of February). Invalid when
// either is missing.
QDate WarrantyExpiry(const QDate& fitted, const QVariant& months);

// A GUID as OBJECT_ID holds it: 8-4-4-4-12 hexadecimal digits, without braces.
bool IsObjectId(const QString& text);

// How the external accounts program is started for one fitting: the program and its arguments, each
// a separate word, never a command line for a shell.
struct TAccountsLaunch
{
    QString Program;
    QStringList Arguments;
};
// Empty program when the settings name none. "LaunchProgram" is the program's path, or a path followed by
// arguments of its own (quoted as a command line quotes them); a path with blanks that names an existing
// file is taken whole. Throws ERefusal when the fitting's OBJECT_ID is no GUID.
TAccountsLaunch AccountsLaunchFor(const TSettings& settings, const QString& objectId,
                                  const QString& settingsFolder, const QString& workArea);

// The rules of fittings and the device catalogue, installed on the data module's `Fittings` and
// `Devices` after the module's own.
class TFittingRules
{
public:
    TFittingRules(TdmData& dm, const TSettings& settings);
    void Install();

    void FittingsAfterInsert(TDataset& fittings);
    // The warranty from the device's months unless one was typed; nothing here stops the save.
    void FittingsBeforePost(TDataset& fittings);
    void FittingsAfterPost(TDataset& fittings);
    // Choosing a device brings its supplier and battery size.
    void FittingsDeviceChanged(TDataset& fittings);
    static void DevicesBeforePost(TDataset& devices);

    // Copy L to R: the current fitting as a new, unsaved one on the other ear ("L" → "R", else "L").
    static void CopyFitting(TDataset& fittings);
    // The serial-number lookup: the fitting's owner becomes the current client and the fitting the
    // current one. False when the fitting is gone or its owner could not be made current. `moveClient`
    // makes a client current as the main window does (its filters, its recent list); without it the
    // client is located in `Clients` directly.
    using TClientMover = std::function<bool(qint64 clientPk)>;
    bool GoToClient(const QVariant& fittingKey, const TClientMover& moveClient = {});
    // Starts the accounts program for the current fitting; refuses an unsaved one.
    void SendFitting(const QString& workArea);

private:
    // The handlers stay subscribed while the rules live.
    std::vector<TEventToken> m_tokens;
    TdmData& m_dm;
    const TSettings& m_settings;
};
