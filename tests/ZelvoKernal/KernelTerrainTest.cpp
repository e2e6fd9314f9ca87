// The colour grades of tracks and contours and the 2D/3D settings as the kernel
// runs them, the dialogs driven by control id.
#include "KernelTestSupport.h"

#include "ChartViewDialogs/C2D3DSetupDlg.h"
#include "ChartViewDialogs/ColorGradeCreatorDlg.h"
#include "ColorGrades/ColorGradesManager.h"
#include "Internet/LocalServer.h"
#include "Internet/TransferTestSupport.h"
#include "KernalSettings/KernalSettings.h"
#include "MDIChildWnd/MCW.h"
#include "PresLib/PresLib.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "TerrainBase/TerrainDBManager.h"
#include "TerrainBase/TileServerSupport.h"
#include "TriangleAPI/TriangleAPI.h"
#include "platform/dialogs/Controls.h"
#include "platform/dialogs/DialogTesting.h"
#include "platform/dialogs/PopupMenu.h"

#include <QApplication>
#include <QMouseEvent>

#include <filesystem>
#include <memory>

using namespace kerneltest;
using namespace zelvo::platform;

namespace {

void click(Dialog& dialog, int id) { dialog.sendCommand(id, Notify::Clicked); }

// Ties a kernel command to the getter of the grade it should edit. The getter also identifies the
// grade: the test compares these function pointers to find out which grades must have stayed as
// they were.
struct GradeCase {
    const char* command;
    ColorGradeParams (*get)();
};

// Each command is run twice, first cancelled and then confirmed with new ends. Two of the commands
// lead to the track speed grade, so the cases share state and each one has to put the grades back.
TEST_F(KernelTest, EachColourGradeCommandEditsItsOwnGradeAndRedrawsTheChart) {
    ZelvoKernal& k = start();
    ColorGradesManager::getInstance();
    const GradeCase cases[] = {
        {"cmd_SELECT_TRACK_SPEED_COLORGRADES", &getTrackSpeedColorGrade},
        {"cmd_SETUP_TRACK_COLOR_BY_SPEED", &getTrackSpeedColorGrade},
        {"cmd_SELECT_TRACK_SOUNDING_COLORGRADES", &getTrackSoundingColorGrade},
        {"cmd_CHOOSE_CONTOUR_COLORGRADES", &getContoursColorGrade},
    };
    for (const GradeCase& c : cases) {
        SCOPED_TRACE(c.command);
        // Copies of all three grades, taken before any dialog runs. They serve as the expected
        // values for the grades the command must not touch and as the values restored at the end
        // of the pass.
        const ColorGradeParams speed = getTrackSpeedColorGrade(), sounding = getTrackSoundingColorGrade(),
                               contours = getContoursColorGrade();
        const ColorGradeParams before = c.get();
        // Created anew in each pass, so the count of runs checked below starts from zero for every
        // command.
        ScriptedDialogs dialogs;
        // The answer has to be queued before the command is given, because the dialog opens and
        // closes inside doCommandByString.
        dialogs.push(ColorGradeCreatorDlg::IDD, [](Dialog& d) { click(d, IDCANCEL); });
        // Painting the chart clears its dirty mark. Without this a mark left over from start or
        // from the previous pass would make the check after Cancel fail.
        k.getActiveMCW()->grab();
        ASSERT_TRUE(k.doCommandByString(c.command));
        EXPECT_FLOAT_EQ(c.get().min, before.min);
        EXPECT_FLOAT_EQ(c.get().max, before.max);
        EXPECT_FALSE(k.getActiveMCW()->isChartDirty()) << "Cancel changes nothing";

        dialogs.push(ColorGradeCreatorDlg::IDD, [](Dialog& d) {
            d.setItemText(ColorGradeCreatorDlg::IDC_MIN, "5");
            d.setItemText(ColorGradeCreatorDlg::IDC_MAX, "5");
            click(d, IDOK);
        });
        ASSERT_TRUE(k.doCommandByString(c.command));
        // One cancelled and one confirmed run, so each command opened the dialog exactly once.
        ASSERT_EQ(dialogs.runs().size(), 2u);
        EXPECT_FLOAT_EQ(c.get().min, 5.0f);
        EXPECT_FLOAT_EQ(c.get().max, 6.0f) << "equal ends are made one apart";
        EXPECT_TRUE(k.getActiveMCW()->isChartDirty());
        // For the sounding command, for example, the speed and contour grades are compared with
        // their copies, while the sounding grade itself is skipped because its getter equals the
        // one of the case.
        for (const auto& [get, old] : {std::pair{&getTrackSpeedColorGrade, speed},
                                       std::pair{&getTrackSoundingColorGrade, sounding},
                                       std::pair{&getContoursColorGrade, contours}})
            if (get != c.get) {
                EXPECT_FLOAT_EQ(get().max, old.max) << "the other grades are untouched";
            }
        // Without restoring, the second speed command would start with the ends 5 and 6 left by
        // the first, and its checks would pass even if the command stored nothing.
        setTrackSpeedColorGrade(speed);
        setTrackSoundingColorGrade(sounding);
        setContoursColorGrade(contours);
    }
}

TEST_F(KernelTest, TwoDThreeDSettingsRebuildTheTriangulationOnlyWhenItsDataSettingsChange) {
    ZelvoKernal& k = start();
    KernalSettings* settings = KernalSettings::getInstance();
    PresLib& library = *k.getActiveMCW()->getPresLib();

    // OK with the data settings as they were: repainted, the triangulation kept.
    k.getActiveMCW()->grab();
    // An empty triangulation is enough here, as the test only looks at whether the library still
    // holds one. The library takes ownership of it.
    library.setTriangulation(std::make_unique<Delaunay>());
    ScriptedDialogs dialogs;
    dialogs.push(C2D3DSetupDlg::IDD, [](Dialog& d) {
        d.setItemText(C2D3DSetupDlg::IDC_TRANSPARENCY, "300");
        click(d, IDOK);
    });
    ASSERT_TRUE(k.doCommandByString("cmd_SHOW_2D3DSETUPDLG"));
    EXPECT_EQ(settings->getContourColorAlphaPercent(), 90) << "300 % is stored as 90";
    EXPECT_NE(library.getTriangulation(), nullptr);
    EXPECT_TRUE(k.getActiveMCW()->isChartDirty());

    // Another depth-cell resolution: the triangulation goes.
    const int resolution = settings->getDepthCellResolution();
    dialogs.push(C2D3DSetupDlg::IDD, [](Dialog& d) {
        lists::setCurSel(d.item(C2D3DSetupDlg::IDC_DENSITY), 3);
        click(d, IDOK);
    });
    ASSERT_TRUE(k.doCommandByString("cmd_SHOW_2D3DSETUPDLG"));
    // Guards the next check: if entry 3 were the resolution already in use, nothing would have
    // changed and the triangulation would rightly be kept.
    ASSERT_NE(settings->getDepthCellResolution(), resolution);
    EXPECT_EQ(library.getTriangulation(), nullptr);

    // Cancel: nothing.
    library.setTriangulation(std::make_unique<Delaunay>());
    dialogs.push(C2D3DSetupDlg::IDD, [](Dialog& d) {
        lists::setCurSel(d.item(C2D3DSetupDlg::IDC_DENSITY), 0);
        click(d, IDCANCEL);
    });
    ASSERT_TRUE(k.doCommandByString("cmd_SHOW_2D3DSETUPDLG"));
    EXPECT_NE(library.getTriangulation(), nullptr);
    EXPECT_EQ(dialogs.runs().size(), 3u);
}

// The chart popup of the kernel's SRTM view fetches the tiles of the view from
// the tile server into the view's tile folder.
TEST_F(KernelTest, TheTerrainPopupOfTheSrtmViewDownloadsTheTilesOfTheView) {
    zelvo::test::bypassProxies();
    zelvo::test::LocalServer server("http_server.py", {zelvo::test::serverRoot().string()});
    writeRegistryString(TerrainBaseRegistryKey, "server", "http://" + server.address());
    // A fresh folder, so tiles found in it at the end can only come from this download.
    const std::filesystem::path folder = zelvo::test::freshDir("srtm");
    setSrtmTopologyPath(folder.string() + "/");
    // Written before start() so that the kernel comes up in this map mode, which the check of
    // getMapMode() confirms.
    writeRegistryInt("SOFTWARE\\Zelvo\\Zelvo-C III\\MapView", "MapViewType", 4);
    frame.resize(1000, 800);
    frame.show();
    ZelvoKernal& k = start();
    MCW& chart = *k.getActiveMCW();
    // The centre lies in tile N55E008, named after its south-west corner. The next tile begins at
    // 9 degrees east, about 31.5 km away at this latitude or 63 mm at 1:500000, so a frame this
    // wide shows part of N55E009 too.
    chart.setMapScaleAndCenter(500000.0, GeoPos(55.5, 8.5));
    ASSERT_EQ(k.getMapMode(), 4) << "the SRTM tiles at this scale";

    ScriptedPopupMenus menus;
    menus.push(MCW::TerrainDownload);
    // A logical right click: the physical middle button.
    const QPoint at(chart.width() / 2, chart.height() / 2);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // On release the set of held buttons is empty, since Qt leaves out the button that caused
        // the event.
        QMouseEvent event(type, QPointF(at), QPointF(chart.mapToGlobal(at)), Qt::MiddleButton,
                          type == QEvent::MouseButtonPress ? Qt::MiddleButton : Qt::NoButton, Qt::NoModifier);
        // sendEvent returns only after the chart has handled the event, and no event loop runs
        // before the files are checked, so the download has to be complete by then.
        QApplication::sendEvent(&chart, &event);
    }
    ASSERT_EQ(menus.count(), 1u);
    EXPECT_TRUE(std::filesystem::exists(folder / "N55E008.hgt"));
    EXPECT_TRUE(std::filesystem::exists(folder / "N55E009.hgt"));
    EXPECT_TRUE(chart.isChartDirty());
}

// Without a tile server the download says so; the server entered in the 2D/3D
// settings is the one the next download uses.
TEST_F(KernelTest, TheTerrainDownloadWithoutAServerSaysSoAndTheSettingsTakeOne) {
    zelvo::test::bypassProxies();
    zelvo::test::LocalServer server("http_server.py", {zelvo::test::serverRoot().string()});
    const std::filesystem::path folder = zelvo::test::freshDir("srtm");
    setSrtmTopologyPath(folder.string() + "/");
    writeRegistryInt("SOFTWARE\\Zelvo\\Zelvo-C III\\MapView", "MapViewType", 4);
    frame.resize(1000, 800);
    frame.show();
    ZelvoKernal& k = start();
    MCW& chart = *k.getActiveMCW();
    chart.setMapScaleAndCenter(500000.0, GeoPos(55.5, 8.5));
    ASSERT_EQ(k.getMapMode(), 4);

    // The menu script is local, so each call counts its own single popup. A failing ASSERT leaves
    // only this lambda, not the test.
    const auto chooseDownload = [&] {
        ScriptedPopupMenus menus;
        menus.push(MCW::TerrainDownload);
        const QPoint at(chart.width() / 2, chart.height() / 2);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, QPointF(at), QPointF(chart.mapToGlobal(at)), Qt::MiddleButton,
                              type == QEvent::MouseButtonPress ? Qt::MiddleButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&chart, &event);
        }
        ASSERT_EQ(menus.count(), 1u);
    };

    // Drops boxes recorded during start, so the one counted next belongs to the download.
    boxes.clear();
    chooseDownload();
    ASSERT_EQ(boxes.count(), 1u);
    // rfind with position 0 tests for a prefix, leaving the rest of the message free.
    EXPECT_EQ(boxes.boxes()[0].text.rfind("No terrain server is set", 0), 0u) << boxes.boxes()[0].text;
    EXPECT_NE(boxes.boxes()[0].type & MB_ICONERROR, 0u);
    EXPECT_FALSE(std::filesystem::exists(folder / "N55E008.hgt"));

    ScriptedDialogs dialogs;
    dialogs.push(C2D3DSetupDlg::IDD, [&](Dialog& d) {
        d.setItemText(C2D3DSetupDlg::IDC_TERRAIN_SERVER, "http://" + server.address());
        click(d, IDOK);
    });
    ASSERT_TRUE(k.doCommandByString("cmd_SHOW_2D3DSETUPDLG"));
    // The error box of the first attempt is still recorded and would spoil the count of zero. The
    // second download runs on the same kernel, so the new server must take effect without a
    // restart.
    boxes.clear();
    chooseDownload();
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_TRUE(std::filesystem::exists(folder / "N55E008.hgt"));
    EXPECT_TRUE(std::filesystem::exists(folder / "N55E009.hgt"));
}

} // namespace
