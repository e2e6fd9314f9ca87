// The user-map manager as the kernel opens it (and the track recorders that
// follow a change of the active maps), the point, offset, picture and
// line-point dialogs on stored objects and on the settings for new points, and
// the symbol-filter manager: from a KDT import to the symbols on the chart.
#include "KernelTestSupport.h"

#include "AISReceiver/Arpa.h"
#include "AISReceiver/ArpaTarget.h"
#include "FastPlot/FastBitmap.h"
#include "FastPlot/FastLine.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/FastPoint.h"
#include "FastPlot/FreshStore.h"
#include "FastPlot/SymbolFilter.h"
#include "FastPlot/UserPlotSettings.h"
#include "FastPlot/UserPlotSettingsAttributes.h"
#include "Instrument/GPS.h"
#include "KernalSettings/KernalSettings.h"
#include "MDIChildWnd/MCW.h"
#include "OldZelvo/KdtFixture.h"
#include "PointSettingsDialog/BitmapAnchorPointsDlg.h"
#include "PointSettingsDialog/FastLinePointDetailsDlg.h"
#include "PointSettingsDialog/PointOffsetDialog.h"
#include "PointSettingsDialog/PointSettingsDialog.h"
#include "PointSettingsDialog/SymbolFilterDialogs.h"
#include "PresLib/PresLib.h"
#include "TargetWindows/TargetWindowsTestSupport.h"
#include "Tracker/ArpaTargetTracker.h"
#include "UserMapDialog/UserMapDialog.h"
#include "Vessel/Vessel.h"
#include "ZelvoDialog/CXTabCtrl.h"
#include "ZelvoDialog/PickDialogs.h"
#include "platform/dialogs/Controls.h"
#include "platform/dialogs/DialogTesting.h"
#include "platform/dialogs/ListViewControl.h"
#include "support/TestEnv.h"

#include <QDialog>
#include <QImage>
#include <QListWidget>

#include <algorithm>
#include <filesystem>

using namespace kerneltest;
using namespace zelvo::platform;
namespace fs = std::filesystem;

namespace {

// The place where the settings for new points are stored. Tests seed it before a dialog opens and
// read it back afterwards, so they see what was really written and not what some object still
// holds.
const std::string NewPointKey = UserPlotSettings::registryKey;

// The kernel answers through three out parameters and just the enabled one is returned. It starts
// as false, so a command for which the kernel sets nothing counts as disabled.
bool enabledFlag(ZelvoKernal& k, const char* command) {
    bool checked = false, enabled = false, hasCheckBox = false;
    k.getCommandCheckAndEnableFlags(std::string(command), checked, enabled, hasCheckBox);
    return enabled;
}

// Returns the string the store hands back, and the tests use that as the map's key in their later
// calls.
std::string makeMap(const char* name) { return FastPlotDB::createNewMap(name, 0); }

// The button is captured by value because the action runs later, when the scripted dialog opens
// and this function has long returned.
ScriptedDialogs::Action pressed(int button) {
    return [button](Dialog& dialog) { dialog.sendCommand(button, Notify::Clicked); };
}

// Sets the state of each row, so rows that are not named lose their selection. A name without a
// row is passed over silently; callers have to check the result by other means.
void selectMaps(UserMapListCtrl& list, std::initializer_list<std::string> names) {
    for (int row = 0; row < list.getItemCount(); ++row) {
        bool wanted = false;
        for (const std::string& name : names) wanted |= list.getItemText(row, UserMapListCtrl::ColName) == name;
        list.setItemSelected(row, wanted);
    }
}

// Pixels near the point that are clearly green.
int greenPixelsAround(const QImage& image, const QPoint& centre, int radius) {
    int n = 0;
    // The square has a side of 2 * radius + 1, so radius 12 looks at 25 x 25 = 625 pixels.
    for (int y = centre.y() - radius; y <= centre.y() + radius; ++y)
        for (int x = centre.x() - radius; x <= centre.x() + radius; ++x) {
            // Near the window's edge part of the square lies outside the image; those pixels are
            // skipped and not counted.
            if (!image.rect().contains(x, y)) continue;
            const QColor c = image.pixelColor(x, y);
            // The condition adds 0 or 1. Pure green (0, 255, 0) passes and white (255, 255, 255)
            // fails on its red part, while the limits leave room for the blended pixels at a
            // symbol's edge.
            n += c.green() > 150 && c.red() < 110 && c.blue() < 110;
        }
    return n;
}

// The chart as the window shows it once every shown user map is painted in.
QImage chartImage(MCW& chart) {
    // The picture of this first grab is dropped; it is taken so that the window has drawn itself
    // before the user maps are painted one by one.
    chart.grab();
    // The call in the condition does the work, one step each time, until it reports that nothing
    // is left to paint. Grabbing earlier could miss a map.
    while (chart.paintNextFastMap()) {
    }
    return chart.grab().toImage();
}

} // namespace

// --- commands and their states -------------------------------------------------------------------

TEST_F(KernelTest, ObjectDialogsNeedASelectionAndThePointDialogAnActiveMap) {
    ZelvoKernal& k = start();
    FastPlotDB::setActiveMap("");
    EXPECT_FALSE(enabledFlag(k, "cmd_SHOW_CURRENT_DRAW_SYMBOL_SETTINGS"));
    // Creating this map and making it active is all that happens between the two checks, so the
    // point dialog's flag has to follow the active map and not a selection.
    FastPlotDB::setActiveMap(makeMap("Watch"));
    EXPECT_TRUE(enabledFlag(k, "cmd_SHOW_CURRENT_DRAW_SYMBOL_SETTINGS"));
    // Nothing is selected: the picture and line-point dialogs stay disabled.
    EXPECT_FALSE(enabledFlag(k, "cmd_BITMAP_SETTINGS"));
    EXPECT_FALSE(enabledFlag(k, "cmd_SHOW_CURRENT_LINE_POINT_DETAILS"));
    // These commands need no selection. The handler is checked apart from the flag, so a name that
    // was never registered can be told from a command that is merely disabled.
    for (const char* command : {"cmd_USERMAP_SETUP", "cmd_MANAGE_SYMBOLFILTER", "cmd_SHOW_SYMBOLOFFSET_SETUP"}) {
        EXPECT_TRUE(k.hasCommandHandler(command)) << command;
        EXPECT_TRUE(enabledFlag(k, command)) << command;
    }
    // Run directly, they open nothing.
    ScriptedDialogs script;
    // The direct calls bypass the enabled flags, so the methods themselves have to notice that
    // nothing is selected.
    k.cmShowBitmapSettingsDialog();
    k.cmShowLinePointsDetailsDialog();
    EXPECT_TRUE(script.runs().empty());
}

// --- points ------------------------------------------------------------------------------------------

TEST_F(KernelTest, PointSettingsWithoutAPointEditTheNewPointAttributesWithTheSymbolOn) {
    ZelvoKernal& k = start();
    // The seeded values are the opposite of what the dialog has to show: symbol off, text and
    // depth on. Symbol number 77 is the one value that must come through unchanged.
    UserPlotSettingsAttributes stored;
    stored.symbolActive = false;
    stored.symbol = 77;
    stored.textActive = true;
    stored.depthActive = true;
    ASSERT_TRUE(stored.writeToRegistry(NewPointKey));

    // Cancel has to come first. After OK the record holds symbol on and text off, and the Cancel
    // pass, which expects the seeded values, would fail.
    for (const int answer : {IDCANCEL, IDOK}) {
        ScriptedDialogs script;
        UserPlotSettingsAttributes shown;
        script.push(PointSettingsDialog::IDD, [&](Dialog& d) {
            // Copied before the button is sent, while the dialog is still open, so the test sees
            // what the dialog started with and not what closing it made of the values.
            shown = static_cast<PointSettingsDialog&>(d).getAttributes();
            d.sendCommand(answer, Notify::Clicked);
        });
        k.cmShowPointSettingsDialog();
        ASSERT_EQ(script.runs().size(), 1u);
        EXPECT_TRUE(shown.symbolActive);
        EXPECT_FALSE(shown.textActive);
        EXPECT_FALSE(shown.depthActive);
        EXPECT_EQ(shown.symbol, 77);

        UserPlotSettingsAttributes after;
        after.readFromRegistry(NewPointKey);
        // After Cancel the seeded record stands, with symbol off and text on. After OK it is
        // turned round, with symbol on and text off.
        EXPECT_EQ(after.symbolActive, answer == IDOK) << "only OK writes";
        EXPECT_EQ(after.textActive, answer != IDOK);
        EXPECT_EQ(after.symbol, 77);
    }
}

TEST_F(KernelTest, StoredPointDialogWritesThePointAndItsNoteOnOkOnly) {
    ZelvoKernal& k = start();
    const std::string map = makeMap("Marks");
    FastPoint point;
    point.setPosition(GeoPos(56.0, 8.0));
    point.attributes.symbolActive = true;
    point.attributes.symbol = 65;
    // The id used from here on is read from this same object, so the test relies on the adding to
    // leave the stored id in it.
    ASSERT_TRUE(FastPlotDB::addFastPoint(map, point));

    ScriptedDialogs script;
    k.editFastPointInfo(map, -1);
    // The new map holds a single point, so its id plus 100 belongs to no stored point; -1 in the
    // call above is the other id without a point.
    k.editFastPointInfo(map, point.getId() + 100);
    EXPECT_TRUE(script.runs().empty()) << "no stored point, no dialog";

    for (const int answer : {IDCANCEL, IDOK}) {
        script.push(PointSettingsDialog::IDD, [answer](Dialog& d) {
            // Both passes type the same note and differ in the button alone, so a note found after
            // Cancel would mean that the dialog had written too early.
            d.setItemText(PointSettingsDialog::IDC_NOTE, "Wreck");
            d.sendCommand(answer, Notify::Clicked);
        });
        k.editFastPointInfo(map, point.getId());
        const std::unique_ptr<FastPoint> after = FastPlotDB::getFastPoint(map, point.getId());
        ASSERT_TRUE(after);
        std::string note;
        // An id of -1 means that the point has no note. The string then stays empty, which is what
        // the Cancel pass expects.
        if (after->attributes.noteId != -1) FastPlotDB::getNote(map, after->attributes.noteId, note);
        EXPECT_EQ(note, answer == IDOK ? "Wreck" : "");
        EXPECT_EQ(after->attributes.symbol, 65);
    }
    // The script outlives the loop and counts over both passes. Two runs also confirm that the two
    // calls without a stored point opened nothing.
    EXPECT_EQ(script.runs().size(), 2u);
}

TEST_F(KernelTest, OffsetDialogStoresTheTableOnOkOnly) {
    ZelvoKernal& k = start();
    for (const int answer : {IDCANCEL, IDOK}) {
        ScriptedDialogs script;
        script.push(PointOffsetDialog::IDD, [answer](Dialog& d) {
            auto* list = d.itemAs<QListWidget>(PointOffsetDialog::IDC_SYMBOLS);
            ASSERT_TRUE(list);
            // Any selection the dialog opens with is dropped, so the typed offset concerns item 30
            // alone. The item's row is also its index in the offset table checked below.
            list->clearSelection();
            list->item(30)->setSelected(true);
            d.setItemText(PointOffsetDialog::IDC_X, "6");
            d.setItemText(PointOffsetDialog::IDC_Y, "-3");
            d.sendCommand(answer, Notify::Clicked);
        });
        ASSERT_TRUE(k.doCommandByString("cmd_SHOW_SYMBOLOFFSET_SETUP"));
        // The Cancel pass runs first and must still find (0, 0) in the table; after an OK pass the
        // entry would already be (6, -3).
        EXPECT_EQ(UserPlotSettings::getSymbolOffsets()[30], answer == IDOK ? SymbolOffset(6, -3) : SymbolOffset(0, 0));
    }
    // Written through: a fresh read of the settings has it.
    UserPlotSettings::releaseAll();
    UserPlotSettings::readFromRegistry();
    EXPECT_EQ(UserPlotSettings::getSymbolOffsets()[30], SymbolOffset(6, -3));
}

// --- pictures and line points --------------------------------------------------------------------------

TEST_F(KernelTest, PictureDialogShowsThePictureOfItsMapFolderAndStoresAnchorsScalesAndNote) {
    ZelvoKernal& k = start();
    const std::string map = makeMap("Pictures");
    // The size is chosen to be recognised: the dialog has to report a width of 40, which it can do
    // only if it really loaded this file, and the second anchor lies at the corner (40, 30).
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const fs::path folder = FastPlotDB::getMapFolderPath(map);
    // The picture is saved in the map's own folder and nowhere else, so the dialog can find it
    // only by dropping the path from the stored name.
    ASSERT_TRUE(image.save(QString::fromStdString((folder / "harbour.png").string())));
    FastBitmap bitmap;
    // A stored name with a path still means a file of the map's folder.
    bitmap.setFileName("../elsewhere/harbour.png");
    // The anchors tie pixels to positions: (0, 0) to 55.0 north, 10.0 east and (40, 30) to 54.9
    // north, 10.2 east. Latitude falls as y grows, since image rows run downwards.
    bitmap.setAnchorPoint1(BitmapAnchorPoint{GeoPos(55.0, 10.0), 0, 0});
    bitmap.setAnchorPoint2(BitmapAnchorPoint{GeoPos(54.9, 10.2), 40, 30});
    bitmap.setMinScale(1000);
    bitmap.setMaxScale(50000);
    ASSERT_TRUE(FastPlotDB::addFastBitmap(map, bitmap));

    std::string path;
    int width = 0;
    double minScale = 0;
    ScriptedDialogs script;
    script.push(BitmapAnchorPointsDlg::IDD, [&](Dialog& d) {
        auto& dialog = static_cast<BitmapAnchorPointsDlg&>(d);
        path = dialog.picturePath;
        width = dialog.picture().width();
        minScale = dialog.minScale;
        d.setItemText(BitmapAnchorPointsDlg::IDC_MAX_SCALE, "80000");
        d.setItemText(BitmapAnchorPointsDlg::IDC_NOTE, "Harbour plan");
        d.sendCommand(IDOK, Notify::Clicked);
    });
    k.editFastBitmapInfo(map, bitmap.getId());
    ASSERT_EQ(script.runs().size(), 1u);
    EXPECT_EQ(fs::path(path), folder / "harbour.png");
    EXPECT_EQ(width, 40);
    EXPECT_DOUBLE_EQ(minScale, 1000);

    const std::unique_ptr<FastBitmap> after = FastPlotDB::getFastBitmap(map, bitmap.getId());
    ASSERT_TRUE(after);
    EXPECT_DOUBLE_EQ(after->getMaxScale(), 80000);
    // The script never touched the anchors, so this checks that OK writes untouched values back as
    // they were.
    EXPECT_EQ(after->getAnchorPoint2().x, 40);
    std::string note;
    // The bitmap was stored without a note, so OK has to create one and link it. The id is checked
    // first because the lookup below depends on it.
    ASSERT_NE(after->getNoteId(), -1);
    FastPlotDB::getNote(map, after->getNoteId(), note);
    EXPECT_EQ(note, "Harbour plan");
}

TEST_F(KernelTest, LinePointListShowsEveryPointOfTheStoredLine) {
    ZelvoKernal& k = start();
    const std::string map = makeMap("Lines");
    FastLine line;
    // The three points lie at 56.00, 56.01 and 56.02 north on the same meridian, so no two of them
    // coincide.
    for (int i = 0; i < 3; ++i) line.appendPointData(FastLinePointData(GeoPos(56.0 + i * 0.01, 8.0)));
    ASSERT_TRUE(FastPlotDB::addFastLine(map, line));

    // Starts at -1, which no list can report, so a dialog that never opened is told apart from one
    // with an empty list.
    int rows = -1;
    ScriptedDialogs script;
    script.push(FastLinePointDetailsDlg::IDD, [&](Dialog& d) {
        rows = d.itemAs<ListViewControl>(FastLinePointDetailsDlg::IDC_LIST)->getItemCount();
        d.sendCommand(IDCANCEL, Notify::Clicked);
    });
    k.showLinePointsDetails(map, line.getId(), 1);
    EXPECT_EQ(rows, 3);
    EXPECT_TRUE(k.getActiveMCW()->getSelectionMarks().empty()) << "the marks go with the dialog";
}

// --- the user-map manager and the recorders ---------------------------------------------------------------

TEST_F(KernelTest, UserMapSetupRestartsTheOwnShipTrackOnlyWhenTheActiveMapChanged) {
    ZelvoKernal& k = start();
    const std::string first = makeMap("First");
    const std::string second = makeMap("Second");
    FastPlotDB::setActiveMap(first);
    KernalSettings::getInstance()->setPositionFilterDistance(1);
    k.getVessel()->getGPS()->setPosition(GeoPos(56.0, 8.0));
    k.cmStartOwnShipTrack();
    ASSERT_TRUE(k.hasOwnShipTracker());

    ScriptedDialogs script;
    script.push(UserMapDialog::IDD, pressed(IDOK));
    ASSERT_TRUE(k.doCommandByString("cmd_USERMAP_SETUP"));
    // A restarted recorder begins a line of its own, as the second map shows further down, so a
    // needless restart would leave two lines here.
    EXPECT_EQ(FastPlotDB::getFastLines(first).size(), 1u) << "unchanged maps leave the recorder alone";
    EXPECT_TRUE(FastPlotDB::getFastLines(second).empty());

    script.push(UserMapDialog::IDD, [&](Dialog& d) {
        // The switch is made while the dialog is open, as a user would do it, so the active map
        // differs between the start and the end of the command.
        FastPlotDB::setActiveMap(second);
        d.sendCommand(IDOK, Notify::Clicked);
    });
    ASSERT_TRUE(k.doCommandByString("cmd_USERMAP_SETUP"));
    EXPECT_TRUE(k.hasOwnShipTracker());
    EXPECT_EQ(FastPlotDB::getFastLines(second).size(), 1u) << "recording goes on in the new active map";
    // The track recorded so far stays in the old map as its one line; it is neither moved nor
    // continued there.
    EXPECT_EQ(FastPlotDB::getFastLines(first).size(), 1u);
}

TEST_F(KernelTest, UserMapSetupMovesTargetTracksIntoTheNewArpaMapInTheirOrder) {
    ZelvoKernal& k = start();
    const GeoPos ownShip(55.0, 10.5939);
    KernalSettings::getInstance()->setArpaTargetMaxDistInfinite(true);
    // With automatic tracking off, the trackers in this test come from the explicit start calls
    // below and not from the reports.
    KernalSettings::getInstance()->setArpaTargetAutoTrack(false);
    k.getArpa()->newPosition(ownShip);
    // The higher number reports first, so the order of arrival differs from the numerical order.
    // Both targets are 0.01 degrees, or 0.6 nautical miles, north of the own ship.
    for (const int mmsi : {219000002, 219000001})
        k.getArpa()->handleSentence(target_test::classAReport(mmsi, ownShip.getLat() + 0.01, ownShip.getLon(), 0, 0));
    std::vector<ArpaTarget*> targets;
    ASSERT_TRUE(k.getArpaTargets(targets));
    ASSERT_EQ(targets.size(), 2u);
    FastPlotDB::setARPAMap(makeMap("Radar"));
    for (ArpaTarget* target : targets) k.cmStartArpaTargetTrack(target->getId(), false);
    // The ids are kept so that the trackers can be looked up again after the command, which may
    // have replaced the tracker objects.
    const std::int32_t firstId = targets[0]->getId();
    const std::int32_t secondId = targets[1]->getId();
    const std::string next = makeMap("Radar2");

    ScriptedDialogs script;
    script.push(UserMapDialog::IDD, [&](Dialog& d) {
        FastPlotDB::setARPAMap(next);
        d.sendCommand(IDOK, Notify::Clicked);
    });
    ASSERT_TRUE(k.doCommandByString("cmd_USERMAP_SETUP"));
    ArpaTargetTracker* first = k.findArpaTargetTracker(firstId);
    ArpaTargetTracker* second = k.findArpaTargetTracker(secondId);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->getMapName(), next);
    EXPECT_EQ(second->getMapName(), next);
}

// --- end to end ---------------------------------------------------------------------------------------------

TEST_F(KernelTest, ImportedKdtMapShownAndFilteredAppearsOnTheChart) {
    // The store is restarted before the kernel starts, so the kernel opens on the fresh one.
    fastplot_test::restartStore();
    ZelvoKernal& k = start();
    KernalSettings* settings = KernalSettings::getInstance();
    // Five folders are named and folder 0 is made active, while the map belongs in folder 3. An
    // import that simply took the active folder would be noticed.
    for (int i = 0; i < 5; ++i) settings->setKDTMapFolderName("Folder " + std::to_string(i), i);
    settings->setActiveKDTMapFolder(0);
    const GeoPos buoy(55.5, 10.25);

    // A KDT map of folder 3 with one black symbol.
    const fs::path folder = zelvo::test::freshDir("kdt-import");
    kdt_test::KdtWriter w(7);
    w.header(5, "Havnen", 1);
    // Symbol 65 is the one the filter rule below looks for. It is black, so it cannot count as
    // green before the filter has run.
    w.pointHead(buoy.getLat(), buoy.getLon(), "", 1).i32(4).u8(65).color(0, 0, 0, 255).u8(0);
    // The part before the @ carries the folder index and the rest the map name: this file has to
    // arrive as map Havnen in folder 3.
    const fs::path kdt = folder / "3@Havnen.kdt";
    kdt_test::writeKdt(kdt, w.bytes());

    // A filter turning that symbol into a green filled one.
    const fs::path filters = symbolFilterFolder();
    fs::create_directories(filters);
    SymbolFilter filter("Green");
    SymbolFilterRule rule;
    rule.fromSymbol = 65;
    rule.toSymbol = 110;
    rule.toColorKind = SymbolFilterRule::ExactColor;
    // Green is the middle byte, so the value means the same colour whether red or blue comes
    // first, and it fits the limits of greenPixelsAround.
    rule.toColor = 0x00FF00;
    filter.addRule(rule);
    ASSERT_TRUE(filter.write((filters / "Green.psf").string()));

    ScriptedDialogs script;
    bool listedInFolder3 = false;
    script.push(UserMapDialog::IDD, [&](Dialog& d) {
        auto& manager = static_cast<UserMapDialog&>(d);
        // The import is called with the path directly, so no file chooser has to be scripted.
        manager.importMaps({kdt.string()});
        std::int32_t index = -1;
        // The index starts at -1, so a lookup that finds nothing cannot pass for folder 3.
        FastPlotDB::getMapFolderIndex("Havnen", index);
        EXPECT_EQ(index, 3);
        manager.tabs()->setCurrentIndex(3);
        // The tab was changed from code, so the notification a user's click would cause is sent by
        // hand. The dialog must handle it before the list is read.
        d.sendCommand(UserMapDialog::IDC_TABS, Notify::SelChange);
        UserMapListCtrl& list = *manager.list();
        for (int row = 0; row < list.getItemCount(); ++row)
            listedInFolder3 |= list.getItemText(row, UserMapListCtrl::ColName) == "Havnen";
        selectMaps(list, {"Havnen"});
        // Open works on the selected rows, so the selection has to be made first; OK then closes
        // the manager.
        d.sendCommand(UserMapDialog::IDC_OPEN, Notify::Clicked);
        d.sendCommand(IDOK, Notify::Clicked);
    });
    ASSERT_TRUE(k.doCommandByString("cmd_USERMAP_SETUP"));
    ASSERT_TRUE(FastPlotDB::mapExists("Havnen"));
    EXPECT_TRUE(listedInFolder3);
    std::vector<std::string> shown;
    FastPlotDB::getShowMaps(shown);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Havnen"), shown.end()) << "Open shows it";

    MCW& chart = *k.getActiveMCW();
    // The chart is centred on the buoy, which puts the symbol well inside the window and away from
    // the edges.
    chart.getPresLib()->setMapScaleAndCentre(20000, buoy);
    chart.forceRepaintOfAllObjects();
    const QImage before = chartImage(chart);
    // The projection follows the new centre once the chart is drawn.
    const QPoint at = chart.geo2Client(buoy);
    // This is the baseline: no green near the buoy yet, so green found later comes from the
    // filter.
    EXPECT_EQ(greenPixelsAround(before, at, 12), 0);

    // The command blocks until its dialogs are closed, so the answer to its message box has to be
    // queued beforehand.
    boxes.push(IDYES);
    script.push(ManageSymbolFiltersDialog::IDD, [](Dialog& d) {
        QWidget* list = d.item(ManageSymbolFiltersDialog::IDC_LIST);
        lists::setCurSel(list, lists::findStringExact(list, -1, "Green"));
        // Run opens the map chooser from within this call. The second script therefore runs nested
        // inside the first, and the OK below is sent after the chooser has closed.
        d.sendCommand(ManageSymbolFiltersDialog::IDC_RUN, Notify::Clicked);
        d.sendCommand(IDOK, Notify::Clicked);
    });
    script.push(MultiSelectDialog::IDD, [](Dialog& chooser) {
        QWidget* list = chooser.item(MultiSelectDialog::IDC_LIST);
        lists::setSel(list, lists::findStringExact(list, -1, "Havnen"), true);
        // The row was selected from code, so the change is reported by hand before OK; otherwise
        // the chooser might not know of it.
        chooser.sendCommand(MultiSelectDialog::IDC_LIST, Notify::SelChange);
        chooser.sendCommand(IDOK, Notify::Clicked);
    });
    ASSERT_TRUE(k.doCommandByString("cmd_MANAGE_SYMBOLFILTER"));
    // Nothing pending means that both dialogs really opened, so a failure of the pixel check below
    // points to the filter or the painting.
    EXPECT_EQ(script.pending(), 0u);
    EXPECT_GT(greenPixelsAround(chartImage(chart), at, 12), 10) << "the new symbol is on the chart";
}
