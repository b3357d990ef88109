/*
 * Tests the fittings and devices screens against a test database filled by TFixture. TFixture owns
 * the database, a scripted messenger that records message texts, settings in a temporary folder
 * and the data module, and it fills a TFormContext the screens are built from. TShown creates a
 * screen, shows it as a work area and calls FormHide when it is destroyed. Each test adds clients
 * and fittings through the fixture, locates a client and opens a screen. It then drives the screen
 * through its widgets, commands and datasets, and checks the outcome in the datasets and by SQL.
 * Message texts are read back from the messenger and cleared between steps.
 */
#include "core/data/TDatasetModel.h"
#include "core/dm/TdmData.h"
#include "core/messages/TScriptedMessenger.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/TSettings.h"
#include "devices/FittingRules.h"
#include "devices/ui/DevicesForm.h"
#include "devices/ui/FittingsForm.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TTestDatabase.h"
#include "widgets/TDataGrid.h"
#include "widgets/TRecordCard.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

using TestSql::Exec;
using TestSql::Scalar;

namespace {

// AddFitting gives a fitting this OBJECT_ID unless told otherwise, and the accounts test expects
// it back after "Key=".
const QString Guid = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");

// A data module with the fittings rules installed as the program installs them, two suppliers, three
// devices (one no longer sold), an earmould style and two device categories (the battery sizes come with
// every database).
struct TFixture
{
    // Members are built in declaration order, and the initialisers rely on it. Folders needs
    // Database's temporary folder, Settings needs Folders, Dm needs Database, and Rules needs both
    // Dm and Settings.
    TTestDatabase Database;
    TScriptedMessenger Messages;
    // Scope is built after Messages, so while the fixture lives, messages raised by the code under
    // test are recorded in Messages.
    TMessengerScope Scope{Messages};
    // A settings folder with a blank in its name: it goes to the accounts program as one argument.
    TSettingsFolders Folders = MakeFolders(Database.TempDir());
    TSettings Settings{Folders};
    // Dm is given the Tables folder, which MakeFolders has already created while initialising
    // Folders.
    TdmData Dm{Database.Db(), Database.TempDir() + "/Tables/"};
    TFittingRules Rules{Dm, Settings};
    TFormContext Context;

    TFixture()
    {
        // The rules are installed before any row is added.
        Rules.Install();
        TConnection& db = Database.Db();
        Exec(db, "INSERT INTO SUPPLIERS (SUPPLIER_PK, OBJECT_ID, SUPPLIER) VALUES (3, 's3', 'Acme Audio')");
        Exec(db, "INSERT INTO SUPPLIERS (SUPPLIER_PK, OBJECT_ID, SUPPLIER) VALUES (4, 's4', 'Bell Hearing')");
        // Device 7 has 12 OHS and 24 private warranty months, which the warranty check in
        // FittingEnteredOnTheCard relies on. Devices 8 and 9 have no warranty months, and device 9
        // is inactive.
        Exec(
            db,
            "INSERT INTO DEVICES (DEVICE_PK, OBJECT_ID, MODEL, DEVICE_CODE, SUPPLIER_PK, BATTERY_SIZE, TIER, "
            "WARRANTY_OHS, WARRANTY_PRIVATE, IS_ACTIVE) VALUES (7, 'd7', 'Aria', 'AR1', 3, '312', 'C2', 12, "
            "24, 'T')");
        Exec(
            db,
            "INSERT INTO DEVICES (DEVICE_PK, OBJECT_ID, MODEL, DEVICE_CODE, SUPPLIER_PK, BATTERY_SIZE, TIER, "
            "IS_ACTIVE) VALUES (8, 'd8', 'Zest', 'ZS9', 4, '13', 'C1', 'T')");
        Exec(
            db,
            "INSERT INTO DEVICES (DEVICE_PK, OBJECT_ID, MODEL, DEVICE_CODE, SUPPLIER_PK, BATTERY_SIZE, TIER, "
            "IS_ACTIVE) VALUES (9, 'd9', 'Old One', 'OLD', 4, '675', 'C1', 'F')");
        Exec(db, "INSERT INTO ORDERS_STYLE (CODE, DESCRIPTION) VALUES ('SKEL', 'Skeleton')");
        // These two tiers give the TIER box its "ALD - Assistive device" and "C2 - Category 2"
        // entries, which the catalogue test picks.
        Exec(db, "INSERT INTO TIERS (SCHEDULE_DATE, CODE, TIER, DESCRIPTION, IS_ACTIVE) VALUES "
                 "('2024-07-01', 'ALD', 'ALD', 'Assistive device', 'T')");
        Exec(db, "INSERT INTO TIERS (SCHEDULE_DATE, CODE, TIER, DESCRIPTION, IS_ACTIVE) VALUES "
                 "('2024-07-01', 'C2', 'C2', 'Category 2', 'T')");
        Context.Data = &Dm;
        Context.Settings = &Settings;
        // As the main window does: the client is looked for in the current selection.
        Context.GoToClient = [this](qint64 client) { return Dm.Clients.Locate("CLIENT_PK", client); };
        // Clients is opened here so tests can Locate rows in it, and AddClient refreshes it after
        // each insert.
        Dm.Clients.Open();
    }

    static TSettingsFolders MakeFolders(const QString& base)
    {
        // Both the folder with a blank and the Tables folder under base are made on disk before
        // any settings or tables are used.
        TSettingsFolders folders{base, base + "/My Settings", base + "/data", {}, "tester"};
        QDir().mkpath(folders.SettingsFolder);
        QDir().mkpath(base + "/Tables");
        return folders;
    }

    qint64 AddClient(const QString& name, const QString& ohsNumber)
    {
        // GEN_ID with step 1 advances the Firebird generator and returns its new value, so each
        // call gets a fresh key, which is also used as OBJECT_ID.
        const qint64 key =
            Scalar(Database.Db(), "SELECT GEN_ID(CLIENTS_GEN, 1) FROM RDB$DATABASE").toLongLong();
        // An empty OHS number is stored as NULL, not as an empty string. The practitioner is 4,
        // which a new fitting for the client takes over.
        Exec(Database.Db(),
             "INSERT INTO CLIENTS (CLIENT_PK, OBJECT_ID, FAMILY_NAME, OHS_NUMBER, PRACTITIONER_PK) VALUES "
             "(:K, :K, :N, :O, 4)",
             {{"K", key}, {"N", name}, {"O", ohsNumber.isEmpty() ? QVariant() : QVariant(ohsNumber)}});
        // Refresh makes the new row visible to Clients.Locate.
        Dm.Clients.Refresh();
        return key;
    }

    qint64 AddFitting(qint64 client, const QString& ear, const QString& serial,
                      const QString& objectId = Guid)
    {
        // Keys come from the fittings generator the same way. Every added fitting has device 7 and
        // the date 2024-03-01.
        const qint64 key =
            Scalar(Database.Db(), "SELECT GEN_ID(FITTINGS_GEN, 1) FROM RDB$DATABASE").toLongLong();
        Exec(Database.Db(),
             "INSERT INTO FITTINGS (FITTING_PK, OBJECT_ID, CLIENT_PK, DEVICE_PK, EAR, SERIAL_NUMBER, "
             "DATE_FITTED) "
             "VALUES (:K, :O, :C, 7, :E, :S, '2024-03-01')",
             {{"K", key}, {"O", objectId}, {"C", client}, {"E", ear}, {"S", serial}});
        return key;
    }
};

// A screen shown as the main window shows a work area.
template<class TForm> struct TShown
{
    std::unique_ptr<TForm> Form;
    // The object name is set before showing, because the accounts launch passes the screen's name
    // as its work-area argument, for example "frmFittings".
    TShown(TFixture& f, const char* name)
    {
        Form = std::make_unique<TForm>(f.Context);
        Form->setObjectName(QString::fromLatin1(name));
        Form->resize(1200, 800);
        Form->show();
        Form->FormShow();
    }
    // FormHide pairs with the FormShow above. The accounts test relies on its first screen being
    // hidden when its block ends, before the second one is made.
    ~TShown() { Form->FormHide(); }
    // Find ends the whole run with qFatal when no child has the name, so callers never receive
    // null.
    template<class TWidget> TWidget* Find(const char* name) const
    {
        auto* widget = Form->template findChild<TWidget*>(QString::fromLatin1(name));
        if (!widget)
            qFatal("No %s", name);
        return widget;
    }
};

// setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice. So it is
// emitted here to run the screen's reaction to a pick.
void Pick(QComboBox* box, const QString& text)
{
    const int index = box->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// Only top-level tree items that have children are collected, so categories without fields are
// left out of the captions.
QStringList CategoryCaptions(TRecordCard* card)
{
    QStringList captions;
    for (int i = 0; i < card->Tree()->topLevelItemCount(); ++i)
        if (card->Tree()->topLevelItem(i)->childCount() > 0)
            captions << card->Tree()->topLevelItem(i)->text(0);
    return captions;
}

} // namespace

class TstDeviceScreens : public QObject
{
    Q_OBJECT
private slots:
    void FittingEnteredOnTheCard();
    void ListTintedByEarAndCopyLToR();
    void SerialNumberFindsTheOwner();
    void SendToAccountsStartsTheProgram();
    void CatalogueGroupedBySupplierWithItsChecks();
};

void TstDeviceScreens::FittingEnteredOnTheCard()
{
    TFixture f;
    // The client is given an OHS number, which decides the warranty months used below.
    const qint64 client = f.AddClient("Ohs", "ABCDE12345");
    QVERIFY(f.Dm.Clients.Locate("CLIENT_PK", client));
    // A device no longer sold still names the old fittings that have it.
    f.Dm.Devices.SetPickFilterActive(true);
    TShown<TfrmFittings> s(f, "frmFittings");
    TRecordCard* card = s.Form->Card();
    // The card shows exactly these categories, in this order.
    QCOMPARE(CategoryCaptions(card), (QStringList{"Earmould/Shell", "Receiver-in-Canal/Open Fit",
                                                  "Payments Received", "Returned", "Identifiers"}));
    auto* model = s.Find<QComboBox>("DEVICE_MODEL");
    auto* code = s.Find<QComboBox>("DEVICE_CODE");
    // With the pick filter on, the inactive device 9 still appears in both boxes.
    QVERIFY(model->findText("Old One") >= 0);
    QVERIFY(code->findText("OLD") >= 0);
    // By model on the one, by device code on the other.
    QCOMPARE(model->itemText(1), QStringLiteral("Aria"));
    QCOMPARE(code->itemText(1), QStringLiteral("AR1"));
    QCOMPARE(code->itemText(2), QStringLiteral("OLD"));

    TDataset& fittings = f.Dm.Fittings;
    fittings.Insert();
    Pick(s.Find<QComboBox>("EAR"), "Left");
    // Typed first, then overwritten by the device chosen.
    fittings.FieldByName("BATTERY_SIZE").SetValue("13");
    // Picking the model fills the device and the supplier from device 7 and replaces the typed
    // "13" with "312". It also sets the code and supplier boxes to match, and the practitioner
    // comes from the client.
    Pick(model, "Aria");
    QCOMPARE(fittings.FieldValue("DEVICE_PK").toInt(), 7);
    QCOMPARE(fittings.FieldValue("SUPPLIER_PK").toInt(), 3);
    QCOMPARE(fittings.FieldValue("BATTERY_SIZE").toString(), QStringLiteral("312"));
    QCOMPARE(code->currentText(), QStringLiteral("AR1"));
    QCOMPARE(s.Find<QComboBox>("SUPPLIER_PK")->currentText(), QStringLiteral("Acme Audio"));
    QCOMPARE(fittings.FieldValue("PRACTITIONER_PK").toInt(), 4);
    auto* serial = s.Find<QLineEdit>("SERIAL_NUMBER");
    serial->setText(QString());
    // The serial number is typed in lower case and stored in upper case.
    QTest::keyClicks(serial, "ab12x");
    QCOMPARE(fittings.FieldValue("SERIAL_NUMBER").toString(), QStringLiteral("AB12X"));
    Pick(s.Find<QComboBox>("STYLE"), "Skeleton");
    fittings.FieldByName("DATE_FITTED").SetValue(QDate(2023, 1, 31));
    // On post, the warranty end is the fitting date plus the device's OHS months, because the
    // client has an OHS number. For example, 2023-01-31 plus 12 months gives 2024-01-31.
    fittings.Post();
    QVERIFY2(f.Messages.Texts().isEmpty(), qPrintable(f.Messages.Texts().join(" | ")));
    // The client has an OHS number: the device's OHS months.
    QCOMPARE(Scalar(f.Database.Db(), "SELECT WARRANTY_EXPIRES FROM FITTINGS WHERE SERIAL_NUMBER = 'AB12X'")
                 .toDate(),
             QDate(2024, 1, 31));
    // The style box shows the description "Skeleton", but the code SKEL is what is stored.
    QCOMPARE(Scalar(f.Database.Db(), "SELECT STYLE FROM FITTINGS WHERE SERIAL_NUMBER = 'AB12X'").toString(),
             QStringLiteral("SKEL"));
    // LabelSupplier follows the fitting's supplier, 3.
    QCOMPARE(s.Form->LabelSupplier().toInt(), 3);
    QCOMPARE(model->currentText(), QStringLiteral("Aria"));
}

void TstDeviceScreens::ListTintedByEarAndCopyLToR()
{
    TFixture f;
    const qint64 client = f.AddClient("Pat", "");
    f.AddFitting(client, "L", "SN-L");
    f.AddFitting(client, "C", "SN-C");
    QVERIFY(f.Dm.Clients.Locate("CLIENT_PK", client));
    TShown<TfrmFittings> s(f, "frmFittings");
    // The cast yields null, and the test stops, unless the list's model is a TDatasetModel.
    auto* model = dynamic_cast<TDatasetModel*>(s.Form->List()->Model());
    QVERIFY(model);
    // Device, ear and current alone, each row in its ear's tint.
    QStringList shown;
    // Only columns the view does not hide are collected.
    for (int column = 0; column < model->columnCount(); ++column)
        if (!s.Form->List()->View()->isColumnHidden(column))
            shown << model->headerData(column, Qt::Horizontal).toString();
    QCOMPARE(shown, (QStringList{"Device", "Ear", "Current"}));
    QCOMPARE(model->rowCount(), 2);
    QStringList ears;
    for (int row = 0; row < 2; ++row) {
        // EAR shows display text: code "C" as "Remote/ALD" and "L" as "Left".
        ears << model->index(row, model->ColumnOf("EAR")).data().toString();
        // Each row's background is EarTint of its raw ear code, taken from the dataset row.
        QCOMPARE(model->index(row, 0).data(Qt::BackgroundRole).value<QColor>(),
                 TfrmFittings::EarTint(f.Dm.Fittings.RowValue(row, "EAR").toString()));
        QCOMPARE(model->index(row, model->ColumnOf("DEVICE_MODEL")).data().toString(),
                 QStringLiteral("Aria"));
    }
    QCOMPARE(ears, (QStringList{"Remote/ALD", "Left"}));
    QVERIFY(TfrmFittings::EarTint("L") != TfrmFittings::EarTint("R"));
    QVERIFY(TfrmFittings::EarTint("R") != TfrmFittings::EarTint("C"));

    // Copy L to R from the main window's command: a left fitting gives a right one, anything else a left one.
    for (const auto& [from, to] : {std::pair{"SN-L", "R"}, std::pair{"SN-C", "L"}}) {
        QVERIFY(f.Dm.Fittings.Locate("SERIAL_NUMBER", from));
        QVERIFY(s.Form->CanPerform(TOperation::TestOperation, "dxbCopyL2R"));
        // The command starts an insert of the copied fitting. It is not offered again while that
        // insert is pending.
        s.Form->Perform(TOperation::TestOperation, "dxbCopyL2R");
        QCOMPARE(f.Dm.Fittings.State(), TDataset::TState::Insert);
        QVERIFY(!s.Form->CanPerform(TOperation::TestOperation, "dxbCopyL2R"));
        f.Dm.Fittings.Post();
        // Exactly one row has the same serial number, the other ear and device 7: a left fitting
        // gives a right one, and a centre fitting gives a left one.
        QCOMPARE(Scalar(f.Database.Db(),
                        "SELECT COUNT(*) FROM FITTINGS WHERE SERIAL_NUMBER = :S AND EAR = :E "
                        "AND DEVICE_PK = 7",
                        {{"S", QString::fromLatin1(from)}, {"E", QString::fromLatin1(to)}})
                     .toInt(),
                 1);
    }
}

void TstDeviceScreens::SerialNumberFindsTheOwner()
{
    TFixture f;
    const qint64 owner = f.AddClient("Owner", "");
    // Both fittings belong to the owner, and another client is then made current, so finding the
    // owner must move the selection.
    const qint64 fitting = f.AddFitting(owner, "R", "RX-200");
    f.AddFitting(owner, "L", "RX-100");
    const qint64 other = f.AddClient("Other", "");
    QVERIFY(f.Dm.Clients.Locate("CLIENT_PK", other));
    TShown<TfrmFittings> s(f, "frmFittings");
    QComboBox* box = s.Form->SerialBox();
    QCOMPARE(box->objectName(), QStringLiteral("cxSerialNo"));

    // Typed in capitals or not, with or without the owner's name shown beside it.
    box->setEditText("rx-200");
    // Lower-case typing is accepted.
    QVERIFY(s.Form->CanPerform(TOperation::FindOwner, "dxbFindOwner"));
    s.Form->Perform(TOperation::FindOwner, "dxbFindOwner");
    QCOMPARE(f.Dm.Clients.FieldValue("CLIENT_PK").toLongLong(), owner);
    QCOMPARE(f.Dm.Fittings.FieldValue("FITTING_PK").toLongLong(), fitting);
    // The box lists one entry per serial number, RX-100 before RX-200, with the owner's name
    // beside it.
    QCOMPARE(box->count(), 2);
    QVERIFY(box->itemText(0).startsWith("RX-100"));
    QVERIFY(box->itemText(0).contains("Owner"));

    // An unknown number says so and moves nothing; so does a fitting being edited.
    QVERIFY(f.Dm.Clients.Locate("CLIENT_PK", other));
    box->setEditText("NOPE");
    // FindOwner returns false, shows the message and leaves the current client alone.
    QVERIFY(!s.Form->FindOwner());
    QCOMPARE(f.Messages.Texts(), QStringList{"No fitting has the serial number \"NOPE\"."});
    QCOMPARE(f.Dm.Clients.FieldValue("CLIENT_PK").toLongLong(), other);
    f.Messages.Clear();
    f.Dm.Fittings.Insert();
    // itemText(1) is the RX-200 entry with the name beside it. It is refused while the insert is
    // pending and accepted once the insert is discarded.
    box->setEditText(box->itemText(1));
    QVERIFY(!s.Form->FindOwner());
    QCOMPARE(f.Messages.Texts(), QStringList{"Save or cancel changes to the data first!"});
    f.Dm.Fittings.Discard();
    QVERIFY(s.Form->FindOwner());
    QCOMPARE(f.Dm.Clients.FieldValue("CLIENT_PK").toLongLong(), owner);
    QCOMPARE(f.Dm.Fittings.FieldValue("SERIAL_NUMBER").toString(), QStringLiteral("RX-200"));

    // A fitting saved later is offered once the box is used again.
    f.AddFitting(other, "L", "NEW-1");
    // The box is counted again only after the screen is hidden and shown and its popup opened, and
    // by then it holds the fitting added above.
    s.Form->FormHide();
    s.Form->FormShow();
    box->showPopup();
    box->hidePopup();
    QCOMPARE(box->count(), 3);
}

void TstDeviceScreens::SendToAccountsStartsTheProgram()
{
    TFixture f;
    const qint64 client = f.AddClient("Pat", "");
    f.AddFitting(client, "L", "SN-1");
    // This fitting's OBJECT_ID holds quotes and a shell command instead of a GUID.
    f.AddFitting(client, "R", "SN-2", "x\" & touch pwned; echo \"");
    QVERIFY(f.Dm.Clients.Locate("CLIENT_PK", client));

    // A stand-in accounts program that writes down the arguments it was given, one a line.
    const QString out = f.Database.TempDir() + "/args.txt";
    // The script writes to a .tmp file and then renames it, so the file the test waits for appears
    // only once it is complete.
    const QString program = f.Database.TempDir() + "/accounts";
    {
        QFile script(program);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(
            QStringLiteral(
                "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1.tmp'\nmv '%1.tmp' '%1'\n")
                .arg(out)
                .toUtf8());
        script.close();
        // The script is made executable for its owner so it can be started.
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    f.Settings.WriteText(Setting::AccountsInterface, "LAUNCH");
    f.Settings.WriteBool(Setting::AutoExport, true);
    // LaunchProgram holds the path followed by an extra argument, and "--quiet" is expected back
    // as its own first argument.
    f.Settings.WriteText(Setting::LaunchProgram, program + " --quiet");
    f.Settings.WriteBool(Setting::ObjectIDParam, true);
    f.Settings.WriteBool(Setting::WorkAreaParam, true);
    {
        // Exported automatically: no button.
        TShown<TfrmFittings> s(f, "frmFittings");
        // With AutoExport on, command group 44 is absent. The next screen, with AutoExport off,
        // must have it.
        QVERIFY(!s.Form->CommandGroups().test(44));
    }
    f.Settings.WriteBool(Setting::AutoExport, false);
    TShown<TfrmFittings> s(f, "frmFittings");
    // The navigator, the fittings' own commands and the label, with the accounts button.
    for (int group : {1, 2, 9, 39, 44})
        QVERIFY2(s.Form->CommandGroups().test(size_t(group)), qPrintable(QString::number(group)));
    QVERIFY(f.Dm.Fittings.Locate("SERIAL_NUMBER", "SN-1"));
    QVERIFY(s.Form->CanPerform(TOperation::Own, "dxbSendToAccounts"));

    // While the fitting is being edited, sending is refused with a message, and RunGuarded returns
    // false.
    f.Dm.Fittings.Edit();
    QVERIFY(!RunGuarded([&] { s.Form->Perform(TOperation::Own, "dxbSendToAccounts"); }));
    QCOMPARE(f.Messages.Texts(), QStringList{"You must save the data first!"});
    f.Dm.Fittings.Discard();
    f.Messages.Clear();

    QVERIFY(RunGuarded([&] { s.Form->Perform(TOperation::Own, "dxbSendToAccounts"); }));
    // The program runs as its own process, so the test polls for its output for up to 10 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), 10000);
    QFile args(out);
    QVERIFY(args.open(QIODevice::ReadOnly));
    // The StartIn folder contains a blank, yet it must come back as one argument. The last
    // argument is the screen's object name, because WorkAreaParam is on.
    QCOMPARE(QString::fromUtf8(args.readAll()).split('\n', Qt::SkipEmptyParts),
             (QStringList{"--quiet", "Key=" + Guid, "ExportType=Aid", "StartIn=" + f.Folders.SettingsFolder,
                          "frmFittings"}));
    args.close();
    QFile::remove(out);

    // A record ID that is no GUID never reaches the program.
    QVERIFY(f.Dm.Fittings.Locate("SERIAL_NUMBER", "SN-2"));
    // The send fails with exactly one message. After waiting 300 ms, neither the arguments file
    // nor the file the ID's command would create may exist.
    QVERIFY(!RunGuarded([&] { s.Form->Perform(TOperation::Own, "dxbSendToAccounts"); }));
    QCOMPARE(f.Messages.Texts().size(), 1);
    QTest::qWait(300);
    QVERIFY(!QFile::exists(out));
    QVERIFY(!QFile::exists(QDir::current().filePath("pwned")));
}

void TstDeviceScreens::CatalogueGroupedBySupplierWithItsChecks()
{
    TFixture f;
    const qint64 client = f.AddClient("Pat", "");
    f.AddFitting(client, "L", "SN-1");
    // The devices are opened with the pick filter on, yet the screen must still list the inactive
    // device.
    f.Dm.Devices.Open();
    f.Dm.Devices.SetPickFilterActive(true);
    TShown<TfrmDevices> s(f, "frmDevices");
    TDataset& devices = f.Dm.Devices;
    // Every device, the one no longer sold too, under its supplier.
    QCOMPARE(devices.RowCount(), 3);
    // The grid is grouped by one column, with one group row for each of the two suppliers that
    // have devices.
    QCOMPARE(s.Form->Grid()->GroupedColumns().size(), 1);
    QCOMPARE(s.Form->Grid()->GroupRowCount(), 2);
    QCOMPARE(devices.FieldByName("DEVICE_CODE").DisplayLabel(), QStringLiteral("Device Code"));
    // Locating ZS9 moves the supplier label and the supplier box to supplier 4.
    QVERIFY(devices.Locate("DEVICE_CODE", "ZS9"));
    QCOMPARE(s.Form->LabelSupplier().toInt(), 4);
    QCOMPARE(s.Find<QComboBox>("SUPPLIER_PK")->currentText(), QStringLiteral("Bell Hearing"));

    // A category device the programme pays for is refused; an assistive device is not.
    devices.Insert();
    Pick(s.Find<QComboBox>("SUPPLIER_PK"), "Acme Audio");
    devices.FieldByName("MODEL").SetValue("Loop");
    auto* code = s.Find<QLineEdit>("DEVICE_CODE");
    code->setText(QString());
    // The code is typed in lower case, and the queries below look for LP1.
    QTest::keyClicks(code, "lp1");
    Pick(s.Find<QComboBox>("TIER"), "C2 - Category 2");
    // OHS_PAYS takes a TDecimal value, parsed here from "50.00".
    devices.FieldByName("OHS_PAYS").SetValue(QVariant::fromValue(TDecimal::Parse("50.00")));
    // The post is refused with the message below. No row reaches the database, and the device
    // stays in editing so it can be corrected.
    QVERIFY(!RunGuarded([&] { devices.Post(); }));
    QCOMPARE(f.Messages.Texts(),
             QStringList{"\"OHS Pays\" should only be non-zero for ALDs and OTHER devices!"});
    QCOMPARE(Scalar(f.Database.Db(), "SELECT COUNT(*) FROM DEVICES WHERE DEVICE_CODE = 'LP1'").toInt(), 0);
    QVERIFY(devices.IsEditing());
    f.Messages.Clear();
    // Changing only the tier to ALD lets the same post succeed, and the supplier picked earlier,
    // 3, is stored.
    Pick(s.Find<QComboBox>("TIER"), "ALD - Assistive device");
    QVERIFY(RunGuarded([&] { devices.Post(); }));
    QVERIFY2(f.Messages.Texts().isEmpty(), qPrintable(f.Messages.Texts().join(" | ")));
    QCOMPARE(
        Scalar(f.Database.Db(), "SELECT SUPPLIER_PK FROM DEVICES WHERE DEVICE_CODE = 'LP1' AND TIER = 'ALD'")
            .toInt(),
        3);

    // A device that was fitted stays.
    QVERIFY(devices.Locate("DEVICE_CODE", "AR1"));
    // AR1 is device 7, which fitting SN-1 above uses, so the delete is refused and the row stays.
    QVERIFY(!RunGuarded([&] { devices.Delete(); }));
    QCOMPARE(f.Messages.Texts(),
             QStringList{"This device is used in Fitting records and cannot be deleted!\r\r"
                         "Un-tick the \"Active\" box instead..."});
    QCOMPARE(Scalar(f.Database.Db(), "SELECT COUNT(*) FROM DEVICES WHERE DEVICE_PK = 7").toInt(), 1);
}

QTEST_MAIN(TstDeviceScreens)
#include "tst_DeviceScreens.moc"
