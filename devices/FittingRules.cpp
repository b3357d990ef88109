/*
 * Business rules for the Fittings and Devices datasets of TdmData. Install subscribes the handlers
 * to dataset events at the Subsystem tier and keeps their tokens in m_tokens. A new fitting takes
 * the current client's practitioner, and choosing a device fills the supplier and battery size. A
 * fitting without an expiry gets one from the device's warranty months. After a post, the fitting
 * lists are refreshed and the accounts program may be launched with arguments built by
 * AccountsLaunchFor. Devices are checked before posting, and further helpers copy a fitting to the
 * other ear and move to a fitting's client.
 */
#include "devices/FittingRules.h"

#include "core/data/DatasetRoutines.h"
#include "core/data/TDataset.h"
#include "core/dm/ScalarQuery.h"
#include "core/dm/TdmData.h"
#include "core/messages/TMessenger.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/TSettings.h"
#include "platform/ProcessLauncher.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace {

void Chain(std::vector<TEventToken>& tokens, TDatasetEvents::TEvent& event,
           TDatasetEvents::TEvent::THandler rule)
{
    tokens.push_back(event.Subscribe(std::move(rule), THandlerTier::Subsystem));
}

// Runs a single-value query on the dataset's own connection with one named parameter.
QVariant Lookup(TDataset& dataset, const QString& sql, const char* param, const QVariant& value)
{
    return ScalarQuery(dataset.Session().Connection(), sql, {{QString::fromLatin1(param), value}});
}

} // namespace

// An invalid fitting date, or a month count that is null or does not convert to an integer, gives
// an invalid date, which callers take as no expiry.
QDate WarrantyExpiry(const QDate& fitted, const QVariant& months)
{
    if (!fitted.isValid() || months.isNull() || !months.isValid())
        return {};
    bool ok = false;
    const int count = months.toInt(&ok);
    if (!ok)
        return {};
    // QDate::addMonths keeps the day and clamps it to the end of a shorter month.
    return fitted.addMonths(count);
}

// Accepts only the bare 8-4-4-4-12 hex form; braces or surrounding spaces fail the match.
bool IsObjectId(const QString& text)
{
    static const QRegularExpression guid(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    return guid.match(text).hasMatch();
}

// Program stays empty when the LaunchProgram setting is blank or splits into no words, and callers
// take that as nothing to launch. A setting naming an existing file is used whole, so a path
// containing spaces needs no quoting; otherwise QProcess::splitCommand honours quotes, e.g.
// "acc.exe /q" gives program acc.exe with arguments [/q]. The work area, when wanted and
// non-empty, always comes last.
TAccountsLaunch AccountsLaunchFor(const TSettings& settings, const QString& objectId,
                                  const QString& settingsFolder, const QString& workArea)
{
    TAccountsLaunch launch;
    const QString command = settings.ReadText(Setting::LaunchProgram).trimmed();
    if (command.isEmpty())
        return launch;
    // The setting was once a command line; its words become the program and its first arguments.
    if (QFileInfo(command).isFile()) {
        launch.Program = command;
    } else {
        QStringList words = QProcess::splitCommand(command);
        if (words.isEmpty())
            return launch;
        launch.Program = words.takeFirst();
        launch.Arguments = words;
    }
    // The identifier may have come in with imported data: only a GUID goes to another program.
    if (settings.ReadBool(Setting::ObjectIDParam)) {
        if (!IsObjectId(objectId))
            throw ERefusal(QStringLiteral("This fitting's record ID is not valid and cannot be sent to the "
                                          "accounts program!"));
        launch.Arguments << QStringLiteral("Key=") + objectId << QStringLiteral("ExportType=Aid")
                         << QStringLiteral("StartIn=") + settingsFolder;
    }
    if (settings.ReadBool(Setting::WorkAreaParam) && !workArea.isEmpty())
        launch.Arguments << workArea;
    return launch;
}

TFittingRules::TFittingRules(TdmData& dm, const TSettings& settings) : m_dm(dm), m_settings(settings) {}

void TFittingRules::Install()
{
    TDatasetEvents& fittings = m_dm.Fittings.Events();
    Chain(m_tokens, fittings.AfterInsert, [this](TDataset& ds) { FittingsAfterInsert(ds); });
    Chain(m_tokens, fittings.BeforePost, [this](TDataset& ds) { FittingsBeforePost(ds); });
    Chain(m_tokens, fittings.AfterPost, [this](TDataset& ds) { FittingsAfterPost(ds); });
    // DataChange fires for any field, so the handler acts only for DEVICE_PK, compared
    // case-insensitively; a null field is ignored.
    m_tokens.push_back(fittings.DataChange.Subscribe(
        [this](TDataset& ds, TField* field) {
            if (field && field->FieldName().compare(QLatin1String("DEVICE_PK"), Qt::CaseInsensitive) == 0)
                FittingsDeviceChanged(ds);
        },
        THandlerTier::Subsystem));
    // DevicesBeforePost is passed as a bare function because it uses no member state.
    Chain(m_tokens, m_dm.Devices.Events().BeforePost, &TFittingRules::DevicesBeforePost);
}

// Only when a client row is current; otherwise PRACTITIONER_PK keeps whatever value the new row
// has.
void TFittingRules::FittingsAfterInsert(TDataset& fittings)
{
    if (m_dm.Clients.IsOpen() && m_dm.Clients.CurrentRow() >= 0)
        fittings.FieldByName(QStringLiteral("PRACTITIONER_PK"))
            .SetValue(m_dm.Clients.FieldValue(QStringLiteral("PRACTITIONER_PK")));
}

// Fills WARRANTY_EXPIRES only when DATE_FITTED is set and the expiry is still null, so an expiry
// entered by hand is never replaced. A client with a non-blank OHS_NUMBER uses the device's
// WARRANTY_OHS months; any other client uses WARRANTY_PRIVATE.
void TFittingRules::FittingsBeforePost(TDataset& fittings)
{
    TField& expires = fittings.FieldByName(QStringLiteral("WARRANTY_EXPIRES"));
    const QDate fitted = fittings.FieldByName(QStringLiteral("DATE_FITTED")).AsDate();
    if (!fitted.isValid() || !expires.IsNull())
        return;
    try {
        const QVariant device = fittings.FieldValue(QStringLiteral("DEVICE_PK"));
        if (device.isNull())
            return;
        const QString ohsNumber =
            Lookup(fittings, QStringLiteral("SELECT OHS_NUMBER FROM CLIENTS WHERE CLIENT_PK = :CLIENT_PK"),
                   "CLIENT_PK", fittings.FieldValue(QStringLiteral("CLIENT_PK")))
                .toString()
                .trimmed();
        // The column is one of two fixed names and never comes from data, which is why it can be
        // joined into the SQL text.
        const QString column =
            ohsNumber.isEmpty() ? QStringLiteral("WARRANTY_PRIVATE") : QStringLiteral("WARRANTY_OHS");
        const QVariant months = Lookup(fittings,
                                       QStringLiteral("SELECT ") + column +
                                           QStringLiteral(" FROM DEVICES WHERE DEVICE_PK = :DEVICE_PK"),
                                       "DEVICE_PK", device);
        const QDate expiry = WarrantyExpiry(fitted, months);
        if (expiry.isValid())
            expires.SetValue(expiry);
    } catch (const std::exception&) {
        // The warranty is a convenience: without it the fitting is still worth saving.
    }
}

// With auto-export on and the LAUNCH interface, every post launches the accounts program with no
// work area. The open list datasets are then refreshed so they include the posted row.
void TFittingRules::FittingsAfterPost(TDataset&)
{
    if (m_settings.ReadBool(Setting::AutoExport) &&
        m_settings.ReadText(Setting::AccountsInterface)
                .compare(QLatin1String("LAUNCH"), Qt::CaseInsensitive) == 0)
        SendFitting(QString());
    for (TDataset* list : {&m_dm.Fitting_List, &m_dm.OwnerList})
        if (list->IsOpen())
            list->Refresh();
}

// Reads the supplier and battery size in a transaction of its own and closes the cursor before
// committing. When the device is not found, both fields keep their values.
void TFittingRules::FittingsDeviceChanged(TDataset& fittings)
{
    const QVariant device = fittings.FieldValue(QStringLiteral("DEVICE_PK"));
    if (device.isNull())
        return;
    TTransaction tr(fittings.Session().Connection());
    TStatement st(tr, QStringLiteral("SELECT SUPPLIER_PK, BATTERY_SIZE FROM DEVICES WHERE DEVICE_PK = :K"));
    st.Bind(QStringLiteral("K"), device);
    if (!st.ExecuteAndFetch())
        return;
    const QVariant supplier = st.Value(0);
    const QVariant battery = st.Value(1);
    st.CloseCursor();
    tr.Commit();
    fittings.FieldByName(QStringLiteral("SUPPLIER_PK")).SetValue(supplier);
    fittings.FieldByName(QStringLiteral("BATTERY_SIZE")).SetValue(battery);
}

// A blank TIER only warns, through ShowMessageBox. A positive OHS_PAYS with any tier other than
// ALD or OTHER (case-insensitive) calls StopWithError, so a blank tier with OHS_PAYS above zero
// gets both the warning and the error.
void TFittingRules::DevicesBeforePost(TDataset& devices)
{
    const QString tier = devices.FieldValue(QStringLiteral("TIER")).toString().trimmed();
    if (tier.isEmpty())
        ShowMessageBox(
            QStringLiteral("A device must have a \"Category\" code if it is\rto be dispensed under "
                           "the OHS program!"),
            TMessageKind::Warning);
    const TDecimal ohsPays = devices.FieldByName(QStringLiteral("OHS_PAYS")).AsDecimal();
    if (ohsPays > TDecimal() && tier.compare(QLatin1String("ALD"), Qt::CaseInsensitive) != 0 &&
        tier.compare(QLatin1String("OTHER"), Qt::CaseInsensitive) != 0)
        StopWithError(QStringLiteral("\"OHS Pays\" should only be non-zero for ALDs and OTHER devices!"));
}

// The values are collected before Insert, which starts the new row. Only updatable fields are
// copied, and the identity and audit columns in `own` are left out, compared in upper case. EAR is
// switched: " l " trims to "L" and becomes "R", while anything else, including blank, becomes "L".
void TFittingRules::CopyFitting(TDataset& fittings)
{
    if (fittings.CurrentRow() < 0)
        return;
    fittings.CheckBrowseMode();
    static const QStringList own{"FITTING_PK", "OBJECT_ID", "CREATED", "AUTHOR", "UPDATED", "EXPORTED"};
    QVariantMap values;
    for (int i = 0; i < fittings.FieldCount(); ++i) {
        const TField& field = fittings.Field(i);
        if (field.Updatable() && !own.contains(field.FieldName().toUpper()))
            values.insert(field.FieldName(), field.Value());
    }
    const QString ear = values.value(QStringLiteral("EAR")).toString().trimmed().toUpper();
    values.insert(QStringLiteral("EAR"), ear == u"L" ? QStringLiteral("R") : QStringLiteral("L"));
    fittings.Insert();
    // The device first: choosing it fills supplier and battery, which the copy then sets as they were.
    const QString device = QStringLiteral("DEVICE_PK");
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (it.key().compare(device, Qt::CaseInsensitive) == 0)
            fittings.FieldByName(it.key()).SetValue(it.value());
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (it.key().compare(device, Qt::CaseInsensitive) != 0)
            fittings.FieldByName(it.key()).SetValue(it.value());
}

// Finds the fitting's client straight from the database, then moves Clients with moveClient (given
// the key as a 64-bit integer) or with Locate. Only after that does it open Fittings and locate
// the fitting. Returns false for a null key, a fitting without a client, or a client that cannot
// be reached.
bool TFittingRules::GoToClient(const QVariant& fittingKey, const TClientMover& moveClient)
{
    if (fittingKey.isNull())
        return false;
    const QVariant client = ScalarQuery(
        m_dm.Session().Connection(), QStringLiteral("SELECT CLIENT_PK FROM FITTINGS WHERE FITTING_PK = :K"),
        {{QStringLiteral("K"), fittingKey}});
    if (client.isNull())
        return false;
    if (!m_dm.Clients.IsOpen())
        m_dm.Clients.Open();
    const bool moved = moveClient ? moveClient(client.toLongLong())
                                  : m_dm.Clients.Locate(QStringLiteral("CLIENT_PK"), client);
    if (!moved)
        return false;
    if (!m_dm.Fittings.IsOpen())
        m_dm.Fittings.Open();
    return m_dm.Fittings.Locate(QStringLiteral("FITTING_PK"), fittingKey);
}

// Calls StopWithError while the fitting is being edited. It returns quietly with no current row,
// with an interface other than LAUNCH, or with an empty program. An ERefusal from
// AccountsLaunchFor is not caught here. Busy is set only around the detached start, and Beep
// follows a successful start.
void TFittingRules::SendFitting(const QString& workArea)
{
    TDataset& fittings = m_dm.Fittings;
    if (fittings.IsEditing())
        StopWithError(QStringLiteral("You must save the data first!"));
    if (fittings.CurrentRow() < 0)
        return;
    if (m_settings.ReadText(Setting::AccountsInterface)
            .compare(QLatin1String("LAUNCH"), Qt::CaseInsensitive) != 0)
        return;
    const TAccountsLaunch launch =
        AccountsLaunchFor(m_settings, fittings.FieldValue(QStringLiteral("OBJECT_ID")).toString(),
                          m_settings.Folders().SettingsFolder, workArea);
    if (launch.Program.isEmpty())
        return;
    Messenger().SetBusy(true);
    QString error;
    const bool started = TProcessLauncher::StartDetached(launch.Program, launch.Arguments, {}, &error);
    Messenger().SetBusy(false);
    if (!started)
        StopWithError(error);
    Messenger().Beep();
}
