/*
 * Checks that a layout store saves a window's splitter sizes, header column order and widths, and
 * chosen properties into a file for one profile, then puts them back into a fresh copy of the same
 * window. Each test builds a TWorkArea, registers its parts with Describe, and calls StoreLayout
 * or RestoreLayout with a TProfile and a warning callback that collects the messages. Restoring
 * from a missing file must succeed without a warning. A damaged file must fail with exactly one
 * warning and leave every item as designed. The last test does the same for the toolbar and dock
 * state of a main window, which is kept in a file of its own.
 */
#include "core/settings/TProfile.h"
#include "core/ui/TLayoutStore.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QHeaderView>
#include <QMainWindow>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

namespace {

// A small work area: a splitter with a grid whose columns the user rearranges, a panel that can be
// hidden, and a menu item with a checked state.
struct TWorkArea
{
    // Parent of the splitter, the grid, the panel and the action through Qt parenting, so the raw
    // pointers below stay valid for as long as the struct lives.
    QWidget window;
    QSplitter* splitter;
    QTreeView* grid;
    // Zero rows and four columns: the header needs sections it can move and resize, and rows play
    // no part in the stored layout.
    QStandardItemModel model{0, 4};
    QWidget* panel;
    QAction* toggle;

    TWorkArea()
    {
        // The store works from this name: roundTrip expects the profile clerk and the window
        // frmClaims to produce the file clerk.Claims.cfg.
        window.setObjectName("frmClaims");
        window.resize(800, 600);
        splitter = new QSplitter(&window);
        splitter->setObjectName("splClaims");
        grid = new QTreeView(splitter);
        grid->setObjectName("cxGridClaims");
        grid->setModel(&model);
        // The header is named apart from the grid because it is stored as a section of its own,
        // cxGridClaimsHeader, as the damaged-file rows show.
        grid->header()->setObjectName("cxGridClaimsHeader");
        panel = new QWidget(splitter);
        panel->setObjectName("pnlDetails");
        toggle = new QAction("Show details", &window);
        toggle->setObjectName("dxbDetails");
        toggle->setCheckable(true);
        splitter->resize(800, 600);
        // Showing the window and waiting zero milliseconds lets pending show and layout events
        // run, so the sizes set later apply to widgets that are already laid out.
        window.show();
        QTest::qWait(0);
    }

    // Store and restore must register the same items in the same order, so both sides describe one
    // layout: the splitter state, the header state, and two properties read by name through Qt's
    // property system.
    void Describe(TLayoutStore& store)
    {
        store.AddSplitter(splitter);
        store.AddHeader(grid->header());
        store.AddProperty(toggle, "checked");
        store.AddProperty(&window, "font");
    }
};

} // namespace

class TestLayoutStore : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void roundTrip()
    {
        // A profile for the user clerk whose files go into the test's temporary directory.
        const TProfile profile(m_dir.path(), "clerk");
        QStringList warnings;
        const TWarning warn = [&](const QString& text) { warnings << text; };
        {
            // This area goes out of scope before restoring, so the second area starts from the
            // designed layout and only the file can carry the changes over.
            TWorkArea area;
            TLayoutStore store(&area.window);
            area.Describe(store);
            // Each change moves one stored item off its default: 600 and 200 instead of an even
            // split, column 0 to the last visual place, column 1 to 77 pixels, the action checked,
            // and a 13-point font.
            area.splitter->setSizes({600, 200});
            area.grid->header()->moveSection(0, 3);
            area.grid->header()->resizeSection(1, 77);
            area.toggle->setChecked(true);
            area.window.setFont(QFont("DejaVu Sans", 13));
            QVERIFY(StoreLayout(store, profile, warn));
        }
        QVERIFY(QFileInfo::exists(m_dir.filePath("clerk.Claims.cfg")));

        TWorkArea area;
        TLayoutStore store(&area.window);
        area.Describe(store);
        QVERIFY(RestoreLayout(store, profile, warn));
        // Only which pane is larger is compared, not the exact 600 and 200.
        QCOMPARE(area.splitter->sizes().at(0) > area.splitter->sizes().at(1), true);
        QCOMPARE(area.grid->header()->visualIndex(0), 3);
        QCOMPARE(area.grid->header()->sectionSize(1), 77);
        QVERIFY(area.toggle->isChecked());
        QCOMPARE(area.window.font().pointSize(), 13);
        QVERIFY(warnings.isEmpty());
    }

    void missingFileIsNoFailure()
    {
        TWorkArea area;
        // Renamed so the store looks for a file that was never written in this directory.
        area.window.setObjectName("frmNothingStored");
        TLayoutStore store(&area.window);
        area.Describe(store);
        QStringList warnings;
        QVERIFY(
            RestoreLayout(store, TProfile(m_dir.path(), "clerk"), [&](const QString& t) { warnings << t; }));
        QVERIFY(warnings.isEmpty());
    }

    // A damaged file warns and leaves the designed layout, all of it: nothing half-restored.
    void damagedFileKeepsTheDesignedLayout_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Every row has valid content before its fault, so a store that applied items one at a
        // time would already have checked dxbDetails; the test requires it to stay unchecked.
        QTest::newRow("not hexadecimal")
            << QByteArray("[Layout]\r\nVersion=1\r\n[dxbDetails]\r\nchecked=1\r\n"
                          "[splClaims]\r\nState=zz\r\n");
        QTest::newRow("state of something else")
            << QByteArray("[Layout]\r\nVersion=1\r\n[dxbDetails]\r\nchecked=1\r\n"
                          "[cxGridClaimsHeader]\r\nState=0011223344\r\n");
        QTest::newRow("property that is no number")
            << QByteArray("[Layout]\r\nVersion=1\r\n[dxbDetails]\r\nchecked=yes\r\n");
        QTest::newRow("another version")
            << QByteArray("[Layout]\r\nVersion=99\r\n[dxbDetails]\r\nchecked=1\r\n");
        // Four raw bytes with no sections at all; the length is given so the leading zero byte is
        // kept.
        QTest::newRow("binary junk") << QByteArray("\x00\x01\x02\xFF", 4);
    }

    void damagedFileKeepsTheDesignedLayout()
    {
        QFETCH(QByteArray, content);
        // A fresh directory for each row, so a row sees neither another row's file nor the one
        // written by roundTrip.
        QTemporaryDir dir;
        QFile file(QDir(dir.path()).filePath("clerk.Claims.cfg"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();

        TWorkArea area;
        TLayoutStore store(&area.window);
        area.Describe(store);
        // Taken before restoring, so the comparison below shows the header was not touched at all.
        const QByteArray headerBefore = area.grid->header()->saveState();
        QStringList warnings;
        QVERIFY(
            !RestoreLayout(store, TProfile(dir.path(), "clerk"), [&](const QString& t) { warnings << t; }));
        // The message is the same whatever the damage is, and it comes only once.
        QCOMPARE(warnings, QStringList{"Restoring your settings failed..."});
        QVERIFY(!area.toggle->isChecked());
        QCOMPARE(area.grid->header()->saveState(), headerBefore);
    }

    void unnamedComponentsAreRefused()
    {
        QWidget window;
        // Both a window and a splitter without an object name throw std::logic_error: the first
        // when the store is constructed, the second when it is added.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, TLayoutStore{&window});
        window.setObjectName("frmX");
        TLayoutStore store(&window);
        QSplitter unnamed(&window);
        QVERIFY_THROWS_EXCEPTION(std::logic_error, store.AddSplitter(&unnamed));
    }

    void toolbarLayout()
    {
        QTemporaryDir dir;
        const TProfile profile(dir.path(), "clerk");
        QStringList warnings;
        const TWarning warn = [&](const QString& text) { warnings << text; };
        // Builds an identical window each time, with a named toolbar and a named dock, so a later
        // copy can take the state stored from an earlier one.
        const auto makeWindow = [](QMainWindow& window) {
            window.setObjectName("frmMain");
            auto* bar = window.addToolBar("Standard");
            bar->setObjectName("dxbStandard");
            auto* dock = new QDockWidget("Navigator", &window);
            dock->setObjectName("dxNavBar");
            window.addDockWidget(Qt::LeftDockWidgetArea, dock);
            window.resize(900, 700);
            window.show();
        };
        {
            QMainWindow window;
            makeWindow(window);
            // Hiding the toolbar is the one change the restore must bring back.
            window.findChild<QToolBar*>("dxbStandard")->setVisible(false);
            QVERIFY(StoreToolbarLayout(&window, profile, warn));
        }
        // Toolbar state goes to a file named after the profile alone, not after the window.
        QVERIFY(QFileInfo::exists(QDir(dir.path()).filePath("clerk.bar")));
        {
            QMainWindow window;
            makeWindow(window);
            QVERIFY(RestoreToolbarLayout(&window, profile, warn));
            QVERIFY(window.findChild<QToolBar*>("dxbStandard")->isHidden());
        }
        QVERIFY(warnings.isEmpty());

        // Overwrites the toolbar file with a valid header but a State that is not a saved
        // main-window state, so the restore must fail and give its own warning.
        QFile file(profile.ToolbarFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Toolbars]\r\nVersion=1\r\nState=00ff00ff\r\n");
        file.close();
        QMainWindow window;
        makeWindow(window);
        QVERIFY(!RestoreToolbarLayout(&window, profile, warn));
        // The list was empty up to here, so this one message came from the damaged file.
        QCOMPARE(warnings, QStringList{"Restoring toolbar settings failed..."});
    }
};

QTEST_MAIN(TestLayoutStore)
#include "tst_LayoutStore.moc"
