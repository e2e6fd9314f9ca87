// The chart engines as the kernel uses them: views 2 and 5 with the stand-ins
// (their own failure roads) and with the engine double, the tidal-stream areas
// of every new library, the tide-wave window and the tide ports of the chart
// window, the light sectors and the NT/MAX supplementary sections.
#include "KernelTestSupport.h"

#include "CM93e2/CM93e2PresLib.h"
#include "ChartEngineDialogs/CM93e2TideWaveDlg.h"
#include "ChartEngineDialogs/LightSectorsDlg.h"
#include "ChartEngineDialogs/NTMaxSupplementarySectionsDlg.h"
#include "EngineDoubles/FakeTidalStreamLibrary.h"
#include "Cmntmax/CMNTMaxPresLib.h"
#include "CM93e2/Cm93TestWorld.h"
#include "KernalSettings/KernalSettings.h"
#include "MDIChildWnd/MCW.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "TidalStreams/CM93e2TideWaveManager.h"
#include "TidalStreams/POLHydroManager.h"
#include "Vector2D/GeoPos.h"
#include "platform/dialogs/DialogTesting.h"
#include "support/TestEnv.h"

#include <QDialog>
#include <QTest>

#include <filesystem>

using namespace kerneltest;
using namespace zelvo::platform;

namespace {

// The cast to a reference throws if the library's manager is of another type, so a wrong setup
// ends the test at once. The result belongs to the window's library and must not be kept across a
// view change.
const POLHydroManager& tidalAreasOf(MCW& window) {
    return dynamic_cast<const POLHydroManager&>(window.getPresLib()->getTidalStreamManager());
}

std::vector<std::string> areaNames(MCW& window) {
    std::vector<std::string> names;
    for (const POLHydro& area : tidalAreasOf(window).getAreas()) names.push_back(area.getName());
    return names;
}

// The CM93 engine double with its folders stored, and three tide ports.
struct Cm93Installed : zelvo::test::Cm93World {
    // Tests create this before the kernel starts, so that the engine's folders are already stored.
    // Port indexes follow the list: 0 is 54 N 10 E, 1 is 55 N 11 E and 2 is 56 N 12 E; 54 degrees
    // are 54 * 60 = 3240 minutes.
    Cm93Installed() {
        setCm93SystemPath(folders.system);
        setCm93MapsPath(folders.maps);
        setCm93AttrPath(folders.attr);
        // 54 N 10 E, 55 N 11 E, 56 N 12 E (minutes of arc).
        engine.ports = {{54 * 60, 10 * 60}, {55 * 60, 11 * 60}, {56 * 60, 12 * 60}};
    }
    // The tide ports were read from this engine: let them go with it.
    ~Cm93Installed() { CM93e2TideWaveManager::releaseTideData(); }
};

} // namespace

// --- views 2 and 5 ---------------------------------------------------------------------

TEST_F(KernelTest, WithoutTheEnginesViewsTwoAndFiveShowTheirOwnFailureBoxesAndStay) {
    // With a tidal-stream library in place the areas are set up and their failures told.
    fake::FakeTidalStreamLibrary tideLibrary;
    // Installed before start(), because the first chart window already sets up its areas there.
    ScopedTidalStreamLibrary installedLibrary(tideLibrary);
    ZelvoKernal& k = start();
    // The box member holds the beginning of the expected text; the check compares that much and
    // lets the rest differ.
    const struct {
        const char* command;
        int mode;
        const char* title;
        const char* box;
    } cases[] = {
        {"cmd_MAPVIEW_TYPE_CM93E2", 2, "MapView CM93/2", "Initialization of the CM93e2Viewer failed!"},
        {"cmd_MAPVIEW_TYPE_CM93_NT_MAX", 5, "MapView CM NT MAX",
         "The C-Map NT/MAX chart components are not installed; the chart cannot be shown."},
    };
    for (const auto& c : cases) {
        // Cleared for each view, so boxes()[0] is the first box of this view and not one left from
        // start() or the view before.
        boxes.clear();
        EXPECT_TRUE(k.hasCommandHandler(c.command));
        k.doCommandByString(c.command);
        processEvents();
        // The mode changes even though the engine did not start: the failed view stays open.
        EXPECT_EQ(k.getMapMode(), c.mode) << c.command;
        ASSERT_NE(k.getActiveMCW(), nullptr);
        EXPECT_EQ(k.getActiveMCW()->windowTitle().toStdString(), c.title);
        EXPECT_EQ(frame.centralWidget(), k.getActiveMCW());
        ASSERT_GE(boxes.count(), 1u) << c.command;
        EXPECT_EQ(boxes.boxes()[0].text.rfind(c.box, 0), 0u) << boxes.boxes()[0].text;
        // The declined fix-up leaves a library that draws nothing, still with its tidal areas.
        EXPECT_EQ(areaNames(*k.getActiveMCW()).size(), 9u) << c.command;
    }
}

TEST_F(KernelTest, TheCm93ViewKeepsCentreAndScaleAcrossViewChanges) {
    Cm93Installed cm93;
    ZelvoKernal& k = start();
    PresLib* mercator = k.getActiveMCW()->getPresLib();
    // These are the values that have to come through both view changes below.
    mercator->setMapScaleAndCentre(50000.0, GeoPos(55.5, 11.25, true, 0.0));

    k.cmOpenMapViewTypeCM93e2();
    EXPECT_EQ(boxes.count(), 0u) << "the engine starts";
    ASSERT_EQ(k.getMapMode(), 2);
    // The type shows that the engine's own library is in place, not the one that draws nothing
    // after a failed start.
    auto* library = dynamic_cast<CM93e2PresLib*>(k.getActiveMCW()->getPresLib());
    ASSERT_NE(library, nullptr);
    // The scale has to come over unchanged, while the centre is allowed a rounding difference of a
    // millionth of a degree.
    EXPECT_DOUBLE_EQ(library->getMapScale(), 50000.0);
    EXPECT_NEAR(library->getMapCentre().getLat(), 55.5, 1e-6);
    EXPECT_NEAR(library->getMapCentre().getLon(), 11.25, 1e-6);

    k.cmOpenMapViewTypeMercator();
    ASSERT_EQ(k.getMapMode(), 1);
    EXPECT_DOUBLE_EQ(k.getActiveMCW()->getPresLib()->getMapScale(), 50000.0);
    EXPECT_NEAR(k.getActiveMCW()->getPresLib()->getMapCentre().getLat(), 55.5, 1e-6);
    // The engine double is a local and goes before the fixture does, so the kernel with its chart
    // library is ended first.
    stop();
}

// --- tidal-stream areas ----------------------------------------------------------------

TEST_F(KernelTest, EveryChartKindGetsTheNineTidalAreasInOrder) {
    // With a tidal-stream library in place the areas are set up and their failures told.
    fake::FakeTidalStreamLibrary tideLibrary;
    ScopedTidalStreamLibrary installedLibrary(tideLibrary);
    ZelvoKernal& k = start();
    const std::vector<std::string> expected = {"POL HYDRO 1", "POL HYDRO 2", "POL HYDRO 3", "POL HYDRO 4", "POL HYDRO 5",
                                               "POL HYDRO 6", "POL HYDRO 7", "POL HYDRO 8", "POL HYDRO 9"};
    writeRegistryDouble(ZelvoKernal::ChartWindowKey, "map scale", 500000.0);
    for (const char* command : {"cmd_MAPVIEW_TYPE_MERCATOR", "cmd_MAPVIEW_TYPE_TERRAINBASE",
                                "cmd_MAPVIEW_TYPE_SRTM_TERRAINBASE", "cmd_MAPVIEW_TYPE_CM93E2",
                                "cmd_MAPVIEW_TYPE_CM93_NT_MAX"}) {
        k.doCommandByString(command);
        ASSERT_NE(k.getActiveMCW(), nullptr) << command;
        EXPECT_EQ(areaNames(*k.getActiveMCW()), expected) << command;
        const std::string dataFile = tidalAreasOf(*k.getActiveMCW()).getAreas().front().getDataFilePath();
        EXPECT_EQ(dataFile, k.getRootPath() + "PolHydro/CS3_10HC.dat");
    }
}

TEST_F(KernelTest, AMissingTidalDataFileIsReportedInOneBoxWithALinePerArea) {
    // With a tidal-stream library in place the areas are set up and their failures told.
    fake::FakeTidalStreamLibrary tideLibrary;
    ScopedTidalStreamLibrary installedLibrary(tideLibrary);
    // Removed before start(), since the first chart window looks for the file as its areas are set
    // up.
    std::filesystem::remove_all(zelvo::test::programDir() / "PolHydro");
    ZelvoKernal& k = start();
    // The nine areas share one data file, so the same line is expected nine times in a single box.
    const std::string line = "1: The DLL data file: \"" + k.getRootPath() + "PolHydro/CS3_10HC.dat" +
                             "\" does not exist, or is invalid.\n";
    std::string expected = "Error(s) occured when initializing Tidal Calculations:\n";
    for (int n = 0; n < 9; ++n) expected += line;
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, expected);
    EXPECT_EQ(boxes.boxes()[0].caption, "Error");
    EXPECT_EQ(boxes.boxes()[0].type, MB_OK | MB_ICONSTOP | MB_TASKMODAL);
    // An area that fails to set up is not kept, so the list ends up empty rather than holding nine
    // unusable entries.
    EXPECT_TRUE(tidalAreasOf(*k.getActiveMCW()).getAreas().empty());

    k.cmOpenMapViewTypeMercator();
    EXPECT_EQ(boxes.count(), 2u) << "once per chart window";
}

// --- the tide-wave window and the tide ports --------------------------------------------

TEST_F(KernelTest, TheTideWaveCommandTogglesTheWindowAndItsFlag) {
    ZelvoKernal& k = start();
    writeRegistryInt(ProductRegistryKey, "CM93e2 Tidal Wave Port Index", 2);
    // Dropped after the registry write so that the next getInstance() starts from the stored index
    // 2.
    CM93e2TideWaveManager::releaseTideData();
    k.setCM93e2TidalWaveDlgPortIndex(1);  // nothing to show it in
    EXPECT_EQ(CM93e2TideWaveManager::getInstance()->getPortIndex(), 2);

    EXPECT_TRUE(k.doCommandByString("cmd_SHOW_CM93E2TIDALDIALOG"));
    ASSERT_TRUE(k.isCM93e2TidalWaveDlgOpen());
    CM93e2TideWaveDlg* dialog = k.getCM93e2TideWaveDialog();
    EXPECT_EQ(dialog->getPortIndex(), 2) << "opens on the port last shown";
    EXPECT_TRUE(dialog->window()->isVisible());
    EXPECT_TRUE(productFlag("CM93e2 TidalDlg open"));
    // No tide data: the window shows "-" and no curve.
    EXPECT_EQ(dialog->getTideWave(), nullptr);
    EXPECT_EQ(dialog->itemText(CM93e2TideWaveDlg::IDC_PORT), "-");

    // With the window open, the same call reaches both the dialog and the manager, which held on
    // to 2 while there was no window.
    k.setCM93e2TidalWaveDlgPortIndex(1);
    EXPECT_EQ(dialog->getPortIndex(), 1);
    EXPECT_EQ(CM93e2TideWaveManager::getInstance()->getPortIndex(), 1);

    bool checked = false, enabled = false, hasCheckBox = false;
    k.getCommandCheckAndEnableFlags(std::string("cmd_SHOW_CM93E2TIDALDIALOG"), checked, enabled, hasCheckBox);
    EXPECT_TRUE(checked);

    // The same command now closes the window. The flag is cleared at once, while the deletion is
    // left to processEvents().
    k.doCommandByString("cmd_SHOW_CM93E2TIDALDIALOG");
    EXPECT_FALSE(k.isCM93e2TidalWaveDlgOpen());
    EXPECT_FALSE(productFlag("CM93e2 TidalDlg open"));
    processEvents();
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(KernelTest, TheTideWaveWindowsCloseButtonClosesItThroughTheKernel) {
    ZelvoKernal& k = start();
    k.cmOpenCM93e2TideWaveDialog();
    ASSERT_TRUE(k.isCM93e2TidalWaveDlgOpen());
    // Sends the button's command as a click would. The kernel has to hear of it, so that its
    // pointer and the flag are already cleared when the call returns.
    k.getCM93e2TideWaveDialog()->sendCommand(CM93e2TideWaveDlg::IDC_CLOSE, Notify::Clicked);
    EXPECT_FALSE(k.isCM93e2TidalWaveDlgOpen());
    EXPECT_FALSE(productFlag("CM93e2 TidalDlg open"));
    processEvents();  // the window is deleted once its own handler has returned
}

TEST_F(KernelTest, AnOpenTideWaveWindowOpensAgainAtTheNextStartAndSurvivesViewChanges) {
    setProductFlag("CM93e2 TidalDlg open", true);
    ZelvoKernal& k = start();
    ASSERT_TRUE(k.isCM93e2TidalWaveDlgOpen());
    CM93e2TideWaveDlg* dialog = k.getCM93e2TideWaveDialog();
    // A view change replaces the chart window; the tide-wave window is held by the kernel and must
    // be the same object afterwards.
    k.cmOpenMapViewTypeGlobalTerrainBase();
    EXPECT_EQ(k.getCM93e2TideWaveDialog(), dialog);
    stop();  // the kernel closes it with itself
    // Closing by command or button clears the flag; the kernel's own end leaves it set, which is
    // what brings the window back at the next start.
    EXPECT_TRUE(productFlag("CM93e2 TidalDlg open"));
}

TEST_F(KernelTest, DoubleClickingATidePortOnTheChartShowsItsTideWave) {
    Cm93Installed cm93;
    ZelvoKernal& k = start();
    MCW* window = k.getActiveMCW();
    window->resize(400, 300);
    // Centred on the second port, so that it lies in the middle of the window.
    window->getPresLib()->setMapScaleAndCentre(5000000.0, GeoPos(55.0, 11.0, true, 0.0));
    processEvents();
    ASSERT_TRUE(k.getShowCM93e2TidalWaveInfo());

    const QPoint port = window->geo2Client(GeoPos(56.0, 12.0, true, 0.0));
    // Two pixels right and one down: a click near the port has to pick it too. The port at 56 N 12
    // E is the third in the list, hence index 2.
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, port + QPoint(2, 1));
    ASSERT_TRUE(k.isCM93e2TidalWaveDlgOpen());
    EXPECT_EQ(k.getCM93e2TideWaveDialog()->getPortIndex(), 2);
    EXPECT_EQ(CM93e2TideWaveManager::getInstance()->getPortIndex(), 2);
    ASSERT_NE(k.getCM93e2TideWaveDialog()->getTideWave(), nullptr);

    // Another port while the window is open: it follows.
    const QPoint first = window->geo2Client(GeoPos(55.0, 11.0, true, 0.0));
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, first);
    EXPECT_EQ(k.getCM93e2TideWaveDialog()->getPortIndex(), 1);
    stop();
}

// --- light sectors and supplementary sections ----------------------------------------------

TEST_F(KernelTest, TheLightSectorCommandRunsItsDialogWhichStoresTheSettings) {
    ZelvoKernal& k = start();
    // Switched off first, so that finding it on afterwards shows that the dialog stored it.
    KernalSettings::getInstance()->setShowLightSectors(false);
    ScriptedDialogs dialogs;
    // The handler is queued before the command because the dialog runs modally and the command
    // returns only once it has closed.
    dialogs.push(LightSectorsDlg::IDD, [](Dialog& dialog) {
        dialog.setButtonCheck(LightSectorsDlg::IDC_SHOW, 1);
        dialog.sendCommand(LightSectorsDlg::IDC_SHOW, Notify::Clicked);
        dialog.setItemText(LightSectorsDlg::IDC_RADIUS, "240");
        dialog.sendCommand(IDOK, Notify::Clicked);
    });
    EXPECT_TRUE(k.doCommandByString("cmd_LIGHT_SECTOR_SETTINGS"));
    ASSERT_EQ(dialogs.runs().size(), 1u);
    EXPECT_TRUE(dialogs.runs()[0].scripted);
    EXPECT_TRUE(KernalSettings::getInstance()->getShowLightSectors());
    EXPECT_EQ(KernalSettings::getInstance()->getPixelRadiusLightSectors(), 240);
}

TEST_F(KernelTest, SupplementarySectionsAreOfferedOnlyInTheNtMaxView) {
    ZelvoKernal& k = start();
    const std::string stateFile = k.getRootPath() + "MAXProSuppStates.dat";
    ScriptedDialogs dialogs;
    k.cmShowMAXProSupplementarySectionsDlg();
    EXPECT_TRUE(dialogs.runs().empty()) << "not in the Mercator view";

    // The view counts as NT/MAX even when its components are missing, and that is enough for the
    // command to run its dialog.
    k.cmOpenMapViewTypeCMNTMax();
    ASSERT_EQ(k.getMapMode(), 5);
    // Without the components the list is empty; OK still saves it.
    dialogs.push(NTMaxSupplementarySectionsDlg::IDD,
                 [](Dialog& dialog) { dialog.sendCommand(IDOK, Notify::Clicked); });
    EXPECT_TRUE(k.doCommandByString("cmd_MAX_PRO_SUPPLEMENTARY_SECTIONS_DLG"));
    ASSERT_EQ(dialogs.runs().size(), 1u);
    EXPECT_EQ(dialogs.runs()[0].result, IDOK);
    // The file must be there before its size is asked, since file_size throws on a missing file.
    // Size 0 then shows that an empty list was written, not that saving was skipped.
    ASSERT_TRUE(std::filesystem::exists(stateFile));
    EXPECT_EQ(std::filesystem::file_size(stateFile), 0u);
}
