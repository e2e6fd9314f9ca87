/*
 * Checks how a chart window sets up its CM93 library from the stored folders, what it asks when
 * that fails, and how the library then projects and draws. The window tests store three folders,
 * script the answers to boxes and dialogs, and call createPresLib, which runs the whole
 * conversation before it returns, so the answers must be queued beforehand. The other tests build
 * a CM93e2PresLib directly and call createViewer where they need a viewer.
 */
#include "CM93e2/CM93e2PresLib.h"

#include "CM93e2/CM93e2MCW.h"
#include "CM93e2/CM93e2Viewer.h"
#include "ChartEngineDialogs/CM93e2FolderSetupDialog.h"
#include "Cm93TestWorld.h"
#include "PresLib/FrozenCopyChecks.h"
#include "Registry/SettingsPaths.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/ScreenMetrics.h"
#include "platform/dialogs/DialogTesting.h"
#include "platform/dialogs/FileDialogs.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <filesystem>

using namespace zelvo::platform;
using namespace zelvo::test;

namespace {

constexpr char kViewKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\MapView";
constexpr unsigned kQuestion = MB_YESNO | MB_DEFBUTTON2 | MB_ICONERROR | MB_SYSTEMMODAL;

void storeFolders(const std::string& system, const std::string& maps, const std::string& attr) {
    setCm93SystemPath(system);
    setCm93MapsPath(maps);
    setCm93AttrPath(attr);
}

std::string question(const std::string& code) {
    return "Initialization of the CM93e2Viewer failed!\nDo you want to try to fix the problems?\n\n" + code;
}

// Gives null when the window has no library or one of another class, which is why callers assert
// the result before they dereference it.
CM93e2PresLib* libraryOf(MCW& window) { return dynamic_cast<CM93e2PresLib*>(window.getPresLib()); }

} // namespace

TEST(CM93e2PresLibTest, WithEverythingInPlaceNoBoxIsShown) {
    Cm93World world;
    storeFolders(world.folders.system, world.folders.maps, world.folders.attr);
    ScriptedMessageBoxes boxes;
    CM93e2MCW window(kViewKey);
    window.createPresLib(nullptr, 300, 300);
    EXPECT_EQ(boxes.count(), 0u);
    CM93e2PresLib* library = libraryOf(window);
    ASSERT_NE(library, nullptr);
    ASSERT_NE(library->getViewer(), nullptr);
    EXPECT_TRUE(library->getViewer()->hasDatabase());
    EXPECT_EQ(library->getAttrPath(), world.folders.attr);
}

// The script covers one full repair: Yes to the general question, Yes to changing the path, a
// folder picked with Browse, then OK. The second library succeeds, so no third box appears.
TEST(CM93e2PresLibTest, AMissingAttributeFolderIsFixedThroughTheFolderSetup) {
    Cm93World world;
    const std::string missing = freshDir("gone").string() + "/attr/";
    storeFolders(world.folders.system, world.folders.maps, missing);
    ScriptedMessageBoxes boxes({IDYES, IDYES});
    ScriptedFileDialogs browser;
    browser.push(world.folders.attr);
    ScriptedDialogs dialogs;
    // The handler runs inside createPresLib, while the locals it captures by reference are still
    // alive. Browse takes the folder queued in browser, and the field must show it before OK is
    // sent.
    dialogs.push(CM93e2FolderSetupDialog::IDD, [&](Dialog& dialog) {
        EXPECT_EQ(dialog.itemText(CM93e2FolderSetupDialog::IDC_ATTR), missing) << "the folders in force are offered";
        dialog.sendCommand(CM93e2FolderSetupDialog::IDC_ATTR_BROWSE, Notify::Clicked);
        EXPECT_EQ(dialog.itemText(CM93e2FolderSetupDialog::IDC_ATTR), world.folders.attr);
        dialog.sendCommand(IDOK, Notify::Clicked);
    });
    CM93e2MCW window(kViewKey);
    window.createPresLib(nullptr, 300, 300);
    ASSERT_EQ(boxes.count(), 2u);
    EXPECT_EQ(boxes.boxes()[0].text, question("ZCDLL_CM93E2_ATTR_PATH_DOES_NOT_EXIST"));
    EXPECT_EQ(boxes.boxes()[0].caption, "error");
    EXPECT_EQ(boxes.boxes()[0].type, kQuestion);
    EXPECT_EQ(boxes.boxes()[1].text, "Invalid CM93e2 Attr Path!\nDo you want to change the path?");
    EXPECT_EQ(boxes.boxes()[1].caption, "ZCDLL_CM93E2_ATTR_PATH_DOES_NOT_EXIST");
    std::string stored;
    getCm93AttrPath(stored);
    EXPECT_EQ(stored, world.folders.attr) << "the chosen folders are stored";
    ASSERT_NE(libraryOf(window), nullptr);
    EXPECT_TRUE(libraryOf(window)->getViewer()->hasDatabase()) << "a second library is made with them";
}

// Choosing other folders is not offered for this failure, so Yes leads to advice and not to the
// folder dialog. Setup is then tried again, fails with the same code and puts the first question
// once more; No ends the loop.
TEST(CM93e2PresLibTest, AMissingPaletteFileAdvisesTheDealerAndAsksAgain) {
    Cm93World world;
    std::filesystem::remove(world.folders.system + "ECPALETT.INI");
    storeFolders(world.folders.system, world.folders.maps, world.folders.attr);
    ScriptedMessageBoxes boxes({IDYES, IDOK, IDNO});
    CM93e2MCW window(kViewKey);
    window.createPresLib(nullptr, 300, 300);
    ASSERT_EQ(boxes.count(), 3u);
    EXPECT_EQ(boxes.boxes()[1].text, "CM93e2 Palette file not found!\nContact your software dealer.");
    EXPECT_EQ(boxes.boxes()[1].caption, "ZCDLL_PALETTE_FILE_NOT_FOUND");
    EXPECT_EQ(boxes.boxes()[1].type & MB_TYPEMASK, MB_OK);
    EXPECT_EQ(boxes.boxes()[2].text, question("ZCDLL_PALETTE_FILE_NOT_FOUND")) << "the same folders again";
    ASSERT_NE(libraryOf(window), nullptr) << "No keeps the library";
    EXPECT_EQ(libraryOf(window)->getViewer()->getPalette(), nullptr);
}

// Cm93Folders supplies folders but no engine, so the folder checks pass and setup stops at the
// dictionary. The answers are Yes to fixing, No to changing the folders, and No when the unchanged
// setup fails again. The library stays in place with no map behind it.
TEST(CM93e2PresLibTest, WithoutTheEngineTheNavigatorIsOfferedTheFixUpAndThenSeesAnEmptyChart) {
    Cm93Folders folders;
    folders.writePalette(simplePalette());
    storeFolders(folders.system, folders.maps, folders.attr);
    ScriptedMessageBoxes boxes({IDYES, IDNO, IDNO});
    CM93e2MCW window(kViewKey);
    window.createPresLib(nullptr, 300, 300);
    ASSERT_EQ(boxes.count(), 3u);
    EXPECT_EQ(boxes.boxes()[0].text, question("ZCDLL_CM93_DICTIONARY_CREATION_FAILED"));
    EXPECT_EQ(boxes.boxes()[1].text,
              "Creating CM93e2 Dictionary failed!\nThe CM93e2 path settings may be wrong\n"
              "Do you want to change the CM93e2 path settings?");
    EXPECT_EQ(boxes.boxes()[1].caption, "ZCDLL_CM93_DICTIONARY_CREATION_FAILED");
    EXPECT_EQ(boxes.boxes()[1].type, kQuestion);
    EXPECT_EQ(boxes.boxes()[2].text, question("ZCDLL_CM93_DICTIONARY_CREATION_FAILED"));

    CM93e2PresLib* library = libraryOf(window);
    ASSERT_NE(library, nullptr);
    library->setClientRect(RECT{0, 0, 400, 300});
    library->setMapScale(50000);
    library->setMapCentre(GeoPos(56.0, 8.0));
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    const QImage blank = image;
    QPainter painter(&image);
    library->draw(painter);
    painter.end();
    EXPECT_EQ(image, blank) << "nothing is drawn";
    EXPECT_EQ(library->getMapObjectInfo(GeoPos(56.0, 8.0)).getName(), "<no information found>");
    // Pixel (300, 100) lies 100 right and 50 up of the centre (200, 150). Sending it to a position
    // and back must return the same pixel, so both directions have to use the same centre and
    // scale.
    const GeoPos corner = library->client2Geo(QPoint(300, 100));
    EXPECT_EQ(library->latLon2Client(corner.getLat(), corner.getLon()), QPoint(300, 100))
        << "user plots still line up on the empty chart";
    // Starts with one entry so that an empty result proves the call clears the list and does not
    // merely add nothing.
    std::vector<LightSector> sectors{LightSector{}};
    library->getLightSectors(sectors);
    EXPECT_TRUE(sectors.empty());
}

TEST(CM93e2PresLibTest, EveryCodeHasItsMessage) {
    const struct {
        int code;
        std::string text;
        std::string caption;
        unsigned buttons;
    } cases[] = {
        {4, "Invalid CM93e2 System Path!\nThe CM93e2 path settings may be wrong\nDo you want to change the CM93e2 path settings?",
         "ZCDLL_CM93E2_SYSTEM_PATH_DOES_NOT_EXIST", MB_YESNO},
        {6, "Creating CM93e2 Preslib failed!\nThe CM93e2 path settings may be wrong\nDo you want to change the CM93e2 path settings?",
         "ZCDLL_CM93_PRESLIB_CREATION_FAILED", MB_YESNO},
        {7, "CM93e2 Database failed!\nThe CM93e2 path settings may be wrong\nDo you want to change the CM93e2 path settings?",
         "ZCDLL_CM93_DATABASE_CREATION_FAILE", MB_YESNO},
        {3, "Invalid CM93e2 Map Path!\nDo you want to change the path?", "ZCDLL_CM93E2_MAPS_PATH_DOES_NOT_EXIST",
         MB_YESNO},
        {9, "Setting the CM93e2 preslib failed!\nContact your software dealer.",
         "ZCDLL_CM93_DICTIONARY_SETTING_PRESLIB_FAILED", MB_OK},
        {10, "Creating CM93e2 database failed!\nContact your software dealer.", "ZCDLL_CM93_DATABASE_CREATION_FAILED",
         MB_OK},
        {11, "A CM93e2 view with this name already exists!\nContact your software dealer.",
         "ZCDLL_CM93E2VIEWER_NAME_ALREADY_EXISTS", MB_OK},
        {12, "A CM93e2 view with this name doesn't exist!\nContact your software dealer.",
         "ZCDLL_CM93E2VIEWER_NAME_NOT_FOUND", MB_OK},
        {42, "unknown error: 42", "CM93e2 Viever Initialization error", MB_OK},
    };
    // createViewer is not called here: showInitError works from the code alone, so one library
    // serves every row.
    CM93e2PresLib library(kViewKey, nullptr, "", "", "", 300, 300);
    for (const auto& c : cases) {
        // A new script for each row keeps the count at one box per code. The result is false for
        // the advice boxes as well as for a declined folder change.
        ScriptedMessageBoxes boxes({IDNO});
        EXPECT_FALSE(library.showInitError(c.code));
        ASSERT_EQ(boxes.count(), 1u) << c.code;
        EXPECT_EQ(boxes.boxes()[0].text, c.text);
        EXPECT_EQ(boxes.boxes()[0].caption, c.caption);
        EXPECT_EQ(boxes.boxes()[0].type & MB_TYPEMASK, c.buttons);
    }
    EXPECT_EQ(cm93ErrorCodeName(0), "success");
    EXPECT_EQ(cm93ErrorCodeName(1), "<error>");
}

TEST(CM93e2PresLibTest, TheViewerDrawsAtTheScaleAndCentreTheLibraryKeeps) {
    Cm93World world;
    // The clock stands still at 1000, so the second setMapCentre falls inside the 0.1 s window and
    // is refused. With real time the outcome would depend on how fast the test runs.
    ScopedClockOverride clock(1000);
    CM93e2PresLib library(kViewKey, nullptr, world.folders.system, world.folders.maps, world.folders.attr, 300, 300,
                          &world.engine);
    ASSERT_EQ(library.createViewer(), 0);
    library.setClientRect(RECT{0, 0, 400, 300});
    library.setMapScale(500);
    // 500 is raised to the library's own minimum of 1000. The viewer alone goes down to 100, so
    // the library has to hand on the limited value and not the one it was given.
    EXPECT_DOUBLE_EQ(library.getMapScale(), 1000.0);
    EXPECT_DOUBLE_EQ(library.getViewer()->getScale(), 1000.0) << "the scale shown is the scale drawn";
    EXPECT_TRUE(library.setMapCentre(GeoPos(56.0, 8.0)));
    EXPECT_FALSE(library.setMapCentre(GeoPos(57.0, 9.0))) << "within 0.1 s of the last centre";
    // GeoPoint takes longitude as x and latitude as y, the reverse of GeoPos. The refused centre
    // of 57, 9 must leave no trace here.
    EXPECT_EQ(library.getViewer()->getCentre(), (cm93::GeoPoint{cm93::deg2nrm(8.0), cm93::deg2nrm(56.0)}));
    EXPECT_EQ(library.latLon2Client(56.0, 8.0), QPoint(200, 150));
}

TEST(CM93e2PresLibTest, NorthUpOnlyPaletteColumnsAndNoDepthAtAPosition) {
    Cm93World world;
    CM93e2PresLib library(kViewKey, nullptr, world.folders.system, world.folders.maps, world.folders.attr, 300, 300,
                          &world.engine);
    ASSERT_EQ(library.createViewer(), 0);
    EXPECT_FALSE(library.isPresentationModeSupported(1));
    EXPECT_FALSE(library.setPresentationMode(1));
    EXPECT_TRUE(library.setPresentationMode(0));
    // Indices 0 to 3 select the column of that number, while 7 and -1 fall back to column 0. Each
    // fallback follows another column, 2 before 7 and 1 before -1, so keeping the previous column
    // would fail.
    const std::pair<int, int> palettes[] = {{2, 2}, {7, 0}, {1, 1}, {-1, 0}, {3, 3}, {0, 0}};
    for (const auto& [index, column] : palettes) {
        library.setPalette(index);
        EXPECT_EQ(library.getViewer()->getCurrentColumn(), column) << index;
    }
    double depth = 0.0;
    EXPECT_FALSE(library.getDepthAt(GeoPos(56.0, 8.0), depth));
}

TEST(CM93e2PresLibTest, WithoutTheEngineAFrozenCopyPlacesPositionsAsTheViewDidWhenItWasMade) {
    const std::vector<preslibtest::FrozenCopyCase> rows = preslibtest::frozenCopyCases(40000000, 1000);
    // 1000 by 800 pixels on the 250 by 200 mm given to the library make 4 pixels per millimetre on
    // both axes, whatever screen the test runs on.
    ScopedScreenPixelsOverride screen(1000, 800);
    Cm93Folders folders;
    for (const preslibtest::FrozenCopyCase& row : rows) {
        // No engine is installed: the viewer has no map and projects plainly.
        CM93e2PresLib library(kViewKey, nullptr, folders.system, folders.maps, folders.attr, 250, 200);
        ASSERT_NE(library.createViewer(), 0) << row.what;
        ASSERT_EQ(library.getViewer()->getMap(), nullptr) << row.what;
        library.setClientRect(row.client);
        library.setMapScaleAndCentre(row.scale, GeoPos(row.latitude, row.longitude));
        preslibtest::expectFrozenCopyHolds(
            library,
            [&] {
                // Scale, centre and client size all change here, so a copy that still read the
                // live view would place the positions elsewhere.
                library.setMapScaleAndCentre(row.scale * 1.5, GeoPos(row.latitude - 0.01, row.longitude + 0.02));
                library.setClientRect(RECT{0, 0, 500, 700});
            },
            row.what);
    }
}
