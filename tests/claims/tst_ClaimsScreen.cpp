// The claims screen on a real database, found by object name: a claim entered through the card is priced
// by the claim rules, its paired claim joins the list, a refused check leaves nothing saved, the guards ask
// before a processing claim goes, and the card follows the claim in view.
#include "claims/ui/ClaimsForm.h"
#include "core/data/TDataset.h"
#include "core/shell/CommandGroups.h"
#include "tests/claims/ClaimRulesFixture.h"
#include "widgets/TDataGrid.h"
#include "widgets/TRecordCard.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// Start date of the fee schedule. All claims in these tests are dated 2016, well after it.
const QDate Fy2015(2015, 7, 1);

// Adds a fee schedule of standard items from Fy2015, the device AB1, an active site S1 in Zetland
// and an inactive site S2 in Albury to the claims fixture.
struct TFixture : TClaimsFixture
{
    TFixture()
    {
        AddSchedule(Fy2015, StandardItems());
        AddDevice("AB1", "C2");
        Exec(
            "INSERT INTO SITES (SITE_PK, SITE_NUMBER, LOCATION, IS_ACTIVE) VALUES (1, 'S1', 'Zetland', 'T')");
        Exec("INSERT INTO SITES (SITE_PK, SITE_NUMBER, LOCATION, IS_ACTIVE) VALUES (2, 'S2', 'Albury', 'F')");
    }

    // Builds the form context from the fixture's data module and settings, as an administrator,
    // with the database's temporary folder for settings files.
    TFormContext Context()
    {
        TFormContext context;
        context.Data = &Dm;
        context.Settings = &Settings;
        context.Administrator = true;
        context.SettingsFolder = Database.TempDir();
        return context;
    }

    // Counts the saved rows of one item in CLAIMS, straight from the database rather than from the
    // dataset.
    int ClaimsOf(const char* item)
    {
        return Scalar("SELECT COUNT(*) FROM CLAIMS WHERE ITEM = :I", {{"I", item}}).toInt();
    }
};

QComboBox* Combo(TfrmClaims& form, const char* field)
{
    auto* combo = form.Card()->findChild<QComboBox*>(QString::fromLatin1(field));
    // qFatal ends the whole test program, since every caller uses the returned pointer at once.
    if (!combo)
        qFatal("no combo box %s on the card", field);
    return combo;
}

// Picks a value in a card lookup as the user does.
void Choose(TfrmClaims& form, const char* field, const char* value)
{
    QComboBox* combo = Combo(form, field);
    const int index = combo->findData(QString::fromLatin1(value));
    QVERIFY2(index >= 0, value);
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

QString Shown(TfrmClaims& form, const char* field)
{
    auto* edit = form.Card()->findChild<QLineEdit*>(QString::fromLatin1(field));
    return edit ? edit->text() : QStringLiteral("<none>");
}

// Returns the first top-level row whose first column matches the caption, or nullptr if there is
// none.
QTreeWidgetItem* TopItem(TfrmClaims& form, const QString& caption)
{
    QTreeWidget* tree = form.Card()->Tree();
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(0) == caption)
            return tree->topLevelItem(i);
    return nullptr;
}

QStringList ListItems(TfrmClaims& form)
{
    QStringList items;
    QAbstractItemModel* model = form.List()->View()->model();
    const QList<TField*> fields = form.Dataset().DisplayFields();
    // The model's column for ITEM is taken as its position among the dataset's display fields.
    const int column = int(fields.indexOf(form.Dataset().FindField(QStringLiteral("ITEM"))));
    for (int row = 0; row < model->rowCount(); ++row)
        items << model->index(row, column).data().toString();
    return items;
}

} // namespace

class TstClaimsScreen : public QObject
{
    Q_OBJECT
private slots:
    void CardShowsTheClaimInItsParts();
    void ClaimEnteredThroughTheCardIsPricedAndPaired();
    void RefusedCheckSavesNothing();
    void DeleteGuardAsksAndTakesThePairedClaim();
    void CardFollowsTheClaimInView();
};

// Checks the card's tree of parts, the list's two visible columns and the lookup actions on a card
// with no claims.
void TstClaimsScreen::CardShowsTheClaimInItsParts()
{
    TFixture f;
    f.AddClient({});
    TfrmClaims form(f.Context(), &f.ClaimRules);
    form.FormShow();
    QCOMPARE(form.windowTitle(), QStringLiteral("OHS Claims"));
    QStringList top;
    QTreeWidget* tree = form.Card()->Tree();
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        top << tree->topLevelItem(i)->text(0);
    // Only the first four and last four captions are fixed; whatever lies between them is not
    // checked.
    QCOMPARE(top.mid(0, 4), (QStringList{"Service Date", "Item", "Site", "Practitioner"}));
    QCOMPARE(top.mid(top.size() - 4),
             (QStringList{"Devices", "Claim Declaration", "e-Claim", "Identifiers"}));
    // The ears are parts of "Devices", each with the device's nine rows.
    QTreeWidgetItem* devices = TopItem(form, "Devices");
    // Devices has two parts, Left Ear first. The second has nine rows, the first being
    // R_DEVICE_CODE, whose editor is a combo box of that name.
    QCOMPARE(devices->childCount(), 2);
    QCOMPARE(devices->child(0)->text(0), QStringLiteral("Left Ear"));
    QCOMPARE(devices->child(1)->childCount(), 9);
    QCOMPARE(devices->child(1)->child(0)->data(0, Qt::UserRole).toString(), QStringLiteral("R_DEVICE_CODE"));
    QVERIFY(form.Card()->findChild<QComboBox*>("R_DEVICE_CODE"));
    // The list names a claim by its date and item only.
    QStringList shownColumns;
    QAbstractItemModel* model = form.List()->View()->model();
    for (int c = 0; c < model->columnCount(); ++c)
        if (!form.List()->View()->isColumnHidden(c))
            shownColumns << model->headerData(c, Qt::Horizontal).toString();
    // Columns the view hides do not count; only the visible headers are compared.
    QCOMPARE(shownColumns, (QStringList{"Service Date", "Item"}));
    for (const char* action : {"LookupSitebyNumber", "LookupSitebyLocation", "LookupPractitionerbyNumber",
                               "LookupPractitionerbyName", "LookupbyDeviceCode", "LookupbyModel",
                               "Refresh3FAHLSfromClientDetails"})
        QVERIFY2(form.Card()->findChild<QAction*>(action), action);
}

void TstClaimsScreen::ClaimEnteredThroughTheCardIsPricedAndPaired()
{
    TFixture f;
    TClaimsFixture::TClient who;
    who.Dva = true;
    f.AddClient(who);
    TfrmClaims form(f.Context(), &f.ClaimRules);
    form.FormShow();

    // A fitting claim: the item and the device are picked on the card.
    f.Dm.Claims.Append();
    // A new claim is entered against active sites only, with its declaration open.
    QCOMPARE(Combo(form, "SITE_NUMBER")->findData("S2"), -1);
    QVERIFY(TopItem(form, "Claim Declaration")->isExpanded());
    QVERIFY(!TopItem(form, "Devices")->isExpanded());
    f.Set("SITE_NUMBER", "S1");
    f.Set("PRACTITIONER_NUMBER", "P1");
    f.Set("AUTHORISED_PERSON", "Alex");
    f.Set("SERVICE_DATE", QDate(2016, 5, 20));
    // Picking item 750 prices it at 300.00 from the schedule and opens the Devices part.
    Choose(form, "ITEM", "750");
    QCOMPARE(Shown(form, "ITEM_AMOUNT"), QStringLiteral("300.00"));
    QVERIFY(TopItem(form, "Devices")->isExpanded());
    // Picking device AB1 fills the left fitting date with 2016-05-06, 14 days before the service
    // date of 2016-05-20, and fills the device amount and BTE fee.
    Choose(form, "L_DEVICE_CODE", "AB1");
    QCOMPARE(f.Get("L_FITTING_DATE").toDate(), QDate(2016, 5, 6));
    QCOMPARE(Shown(form, "L_AMOUNT"), QStringLiteral("800.00"));
    QCOMPARE(Shown(form, "L_BTE_FEE"), QStringLiteral("55.00"));
    f.Dm.Claims.Post();
    QCOMPARE(f.ClaimsOf("750"), 1);
    // The amount is compared as a TDecimal parsed from "800", not as text.
    QCOMPARE(f.Scalar("SELECT L_AMOUNT FROM CLAIMS WHERE ITEM = '750'").value<TDecimal>(),
             TDecimal::Parse("800"));

    // A maintenance claim of a DVA client brings its paired claim into the list.
    f.Dm.Claims.Append();
    f.Set("SITE_NUMBER", "S1");
    f.Set("PRACTITIONER_NUMBER", "P1");
    f.Set("AUTHORISED_PERSON", "Alex");
    f.Set("SERVICE_DATE", QDate(2016, 5, 27));
    Choose(form, "ITEM", "700");
    f.Dm.Claims.Post();
    QCOMPARE(f.ClaimsOf("777"), 1);
    // QTRY_VERIFY keeps processing events until the list shows the paired claim or the wait times
    // out.
    QTRY_VERIFY(ListItems(form).contains("777"));
    QCOMPARE(ListItems(form).size(), 3);

    // Sent to pending from the screen, the claim shows its new state at once.
    QVERIFY(f.Dm.Claims.Locate("ITEM", "700"));
    QVERIFY(form.CanPerform(TOperation::ClaimOperation, "dxbSendToPending"));
    form.Perform(TOperation::ClaimOperation, "dxbSendToPending");
    // Both the database row and the dataset field read pending at once, without a manual refresh.
    QCOMPARE(f.Scalar("SELECT PENDING FROM CLAIMS WHERE ITEM = '700'").toString(), QStringLiteral("T"));
    QVERIFY(f.Dm.Claims.FieldByName("PENDING").AsBoolean());
}

// With the client's voucher cleared, posting a 700 claim is refused with a message, and the claim
// stays in Insert with nothing written.
void TstClaimsScreen::RefusedCheckSavesNothing()
{
    TFixture f;
    TClaimsFixture::TClient who;
    who.Voucher.clear();
    f.AddClient(who);
    TfrmClaims form(f.Context(), &f.ClaimRules);
    form.FormShow();
    f.NewClaim(QDate(2016, 5, 20), "700");
    QVERIFY_THROWS_EXCEPTION(ESilentAbort, f.Dm.Claims.Post());
    QVERIFY(f.Messages.Texts().contains("Missing OHS Client Number!"));
    QCOMPARE(f.Dm.Claims.State(), TDataset::TState::Insert);
    QCOMPARE(f.Scalar("SELECT COUNT(*) FROM CLAIMS").toInt(), 0);
    // What was entered stays on the card for the user to put right.
    QCOMPARE(Combo(form, "ITEM")->currentData().toString(), QStringLiteral("700"));
}

// A processing claim can only be deleted after a confirmation, and deleting it also removes its
// paired 777 claim.
void TstClaimsScreen::DeleteGuardAsksAndTakesThePairedClaim()
{
    TFixture f;
    TClaimsFixture::TClient who;
    who.Dva = true;
    f.AddClient(who);
    TfrmClaims form(f.Context(), &f.ClaimRules);
    form.FormShow();
    f.NewClaim(QDate(2016, 5, 20), "700");
    f.Dm.Claims.Post();
    QCOMPARE(f.ClaimsOf("777"), 1);
    // Processing is set directly in the database, and the dataset is refreshed so the delete guard
    // sees it.
    f.Exec("UPDATE CLAIMS SET PROCESSING = 'T' WHERE ITEM = '700'");
    f.Dm.Claims.Refresh();
    QVERIFY(f.Dm.Claims.Locate("ITEM", "700"));

    f.Messages.Clear();
    // The queued "&No" answers the guard's question, so Delete aborts silently and the 700 claim
    // remains.
    f.Messages.Press("&No");
    QVERIFY_THROWS_EXCEPTION(ESilentAbort, f.Dm.Claims.Delete());
    QCOMPARE(f.Messages.Texts(), QStringList{"This claim is being processed by Medicare and should not be "
                                             "deleted!\r\rDelete anyway?"});
    QCOMPARE(f.ClaimsOf("700"), 1);

    // With "&Yes", both the claim and its paired 777 are removed, and the list empties once events
    // have been processed.
    f.Messages.Press("&Yes");
    f.Dm.Claims.Delete();
    QCOMPARE(f.ClaimsOf("700"), 0);
    QCOMPARE(f.ClaimsOf("777"), 0);
    QTRY_COMPARE(ListItems(form).size(), 0);
}

void TstClaimsScreen::CardFollowsTheClaimInView()
{
    TFixture f;
    const qint64 client = f.AddClient({});
    f.AddSavedClaim(client, "670", QDate(2016, 3, 1));
    f.AddSavedClaim(client, "700", QDate(2016, 4, 1));
    // An error message for code E7 is added and the errors dataset refreshed, so the card can show
    // the text for the 700 claim.
    f.Exec("INSERT INTO ECLAIMS_ERRORS (ERROR_CODE, ERROR_MESSAGE) VALUES ('E7', 'Voucher expired')");
    f.Exec("UPDATE CLAIMS SET ERROR_CODE = 'E7' WHERE ITEM = '700'");
    f.Dm.eClaims_Errors.Refresh();
    TfrmClaims form(f.Context(), &f.ClaimRules);
    form.FormShow();
    TRecordCard* card = form.Card();

    // A 670 claim shows REHAB_DATE and hides ERROR_MESSAGE. The 700 claim with an error does the
    // reverse and counts as a maintenance view.
    QVERIFY(f.Dm.Claims.Locate("ITEM", "670"));
    QVERIFY(card->IsRowVisible("REHAB_DATE"));
    QVERIFY(!card->IsRowVisible("ERROR_MESSAGE"));
    QVERIFY(f.Dm.Claims.Locate("ITEM", "700"));
    QVERIFY(!card->IsRowVisible("REHAB_DATE"));
    QVERIFY(card->IsRowVisible("ERROR_MESSAGE"));
    QCOMPARE(Shown(form, "ERROR_MESSAGE"), QStringLiteral("Voucher expired"));
    QVERIFY(form.ViewKinds().Maintenance);

    // Sending to pending and the receipt follow the state of the claim.
    QVERIFY(form.CanPerform(TOperation::ClaimOperation, "dxbSendToPending"));
    // Printing a receipt is allowed on the 700 claim but not on the 670 claim.
    QVERIFY(form.StateAllows("dxbPrintReceipt"));
    QVERIFY(f.Dm.Claims.Locate("ITEM", "670"));
    QVERIFY(!form.StateAllows("dxbPrintReceipt"));

    // The lookup modes: sites by location, ordered by it.
    form.SetSiteLookup(TfrmClaims::TSiteLookup::Location);
    QComboBox* sites = Combo(form, "SITE_NUMBER");
    QCOMPARE(sites->itemText(1), QStringLiteral("Albury (S2)"));
    QVERIFY(form.Card()->findChild<QAction*>("LookupSitebyLocation")->isChecked());

    // The client's 3-FAHLs come onto a claim being edited only.
    QVERIFY_THROWS_EXCEPTION(ESilentAbort, form.Refresh3FAHLsFromClientDetails());
    QVERIFY(f.Messages.Texts().contains("You must edit the claim first!"));
    f.Messages.Press("&No"); // "3-FAHLs appear to have changed..." as the edit begins
    f.Dm.Claims.Edit();
    // While the claim is being edited, it cannot be sent to pending.
    QVERIFY(!form.CanPerform(TOperation::ClaimOperation, "dxbSendToPending"));
    form.Refresh3FAHLsFromClientDetails();
    // The refresh copies the client's value, 45, into L_3FAHL. Discarding afterwards leaves the
    // saved claim unchanged.
    QCOMPARE(f.Get("L_3FAHL").toInt(), 45);
    f.Dm.Claims.Discard();
}

// QTEST_MAIN provides the application object that the form's widgets need.
QTEST_MAIN(TstClaimsScreen)
#include "tst_ClaimsScreen.moc"
