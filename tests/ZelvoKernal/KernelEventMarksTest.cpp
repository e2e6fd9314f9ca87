// Event marks and manually read depths at the own ship, the check of the older
// user-map folders at start, the task-progress switch and the backup folder.
#include "KernelTestSupport.h"

#include "FastPlot/FreshStore.h"

#include "FastPlot/FastPlotDB.h"
#include "FastPlot/FastPoint.h"
#include "FastPlot/UserPlotSettings.h"
#include "FastPlot/UserPlotSettingsAttributes.h"
#include "Instrument/EchoSounder.h"
#include "Instrument/GPS.h"
#include "KernalSettings/KernalSettings.h"
#include "LanguageManager/LanguageManager.h"
#include "Registry/SettingsPaths.h"
#include "Utility/FileUtility.h"
#include "Vector2D/Units.h"
#include "Vessel/Vessel.h"
#include "ZelvoDialog/SimpleInputDialog.h"
#include "platform/Clock.h"
#include "platform/dialogs/DialogTesting.h"
#include "platform/dialogs/FileDialogs.h"

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <vector>

using namespace kerneltest;
using namespace zelvo::platform;
namespace fs = std::filesystem;

namespace {

// The tests compare stored points with this position, or with the vessel's own position after a
// fix was given here.
const GeoPos OwnShip(56.5, 10.25);

// The points of the map in the order they were stored.
std::vector<FastPoint> storedPoints(const std::string& map) {
    // Probes the ids 0 to 15 and skips those that give no point, so a test may store at most 16
    // points on a map before this list comes up short. The points are copied, so the list stays
    // valid after the store changes.
    std::vector<FastPoint> points;
    for (std::int32_t id = 0; id < 16; ++id)
        if (std::unique_ptr<FastPoint> point = FastPlotDB::getFastPoint(map, id)) points.push_back(*point);
    return points;
}

// Needs a started kernel, since it gives the fix through it. The store is restarted before the map
// is created, and the map is made active before a mark is put, because marks go to the active map.
std::string activeMapAtOwnShip(ZelvoKernal& k) {
    fastplot_test::restartStore();
    const std::string map = FastPlotDB::createNewMap("Watch", 0);
    FastPlotDB::setActiveMap(map);
    KernalSettings::getInstance()->setPositionFilterDistance(1);
    giveFix(k, OwnShip);
    return map;
}

// Queues the answer to one depth dialog, so a test that opens three dialogs calls this three
// times. The text is copied into the script, but shown and prompt are kept as pointers: the
// strings behind them must live until the dialog has run.
void answerDepth(ScriptedDialogs& script, const std::string& text, std::string* shown = nullptr,
                 std::string* prompt = nullptr) {
    script.push(SimpleInputDialog::IDD, [=](Dialog& d) {
        // Read before the value is overwritten below, so the caller gets what the dialog offered
        // and not the answer.
        if (shown) *shown = d.itemText(SimpleInputDialog::IDC_VALUE);
        if (prompt) *prompt = d.itemText(SimpleInputDialog::IDC_PROMPT);
        d.setItemText(SimpleInputDialog::IDC_VALUE, text);
        d.sendCommand(IDOK, Notify::Clicked);
    });
}

} // namespace

// --- event marks ----------------------------------------------------------------------

TEST_F(KernelTest, EventMarkCarriesTheSoundingOnlyWhileItIsYoungerThanThirtySeconds) {
    // The clock is replaced before the kernel starts, so that the ages below come from advance()
    // alone and not from the running time of the test.
    ScopedClockOverride clock(1000000);
    ZelvoKernal& k = start();
    const std::string map = activeMapAtOwnShip(k);
    k.createEchoSounder();
    ASSERT_NE(k.getEchoSounder(), nullptr);
    UserPlotSettings::setEventMarkSymbol(70);
    // Red is the lowest byte: 0x00302010 gives red 0x10, green 0x20 and blue 0x30. The top byte is
    // 0, yet the stored mark is expected to be opaque with alpha 255.
    UserPlotSettings::setEventMarkColor(0x00302010);

    struct Case {
        long ageMs;
        bool withDepth;
    };
    // One age on either side of the thirty seconds. The depth is set anew in each pass, so the
    // second sounding is 40 s old and not 60 s, although the clock keeps running.
    for (const Case c : {Case{20000, true}, Case{40000, false}}) {
        k.getEchoSounder()->setDepth(23.5);
        // The new fix after this step matters: with a position 40 s old the mark would be refused
        // altogether, and the age of the sounding would not be tested.
        clock.advance(c.ageMs);
        // Fixes keep coming while the sounding ages.
        giveFix(k, OwnShip);
        const std::size_t before = storedPoints(map).size();
        k.cmPutEventMark();
        const std::vector<FastPoint> points = storedPoints(map);
        // Stops the test here if nothing was stored, since back() on an empty list is undefined.
        // The ids are read in rising order, so the last point is the new mark.
        ASSERT_EQ(points.size(), before + 1) << c.ageMs;
        const FastPoint& mark = points.back();
        EXPECT_NEAR(mark.getLat(), k.getVessel()->getOwnPosition().lastKnown().getLat(), 1e-6);
        EXPECT_NEAR(mark.getLon(), k.getVessel()->getOwnPosition().lastKnown().getLon(), 1e-6);
        EXPECT_TRUE(mark.attributes.eventMark);
        EXPECT_TRUE(mark.attributes.symbolActive);
        EXPECT_EQ(mark.attributes.symbol, 70);
        EXPECT_EQ(mark.attributes.symbolColor.red, 0x10);
        EXPECT_EQ(mark.attributes.symbolColor.green, 0x20);
        EXPECT_EQ(mark.attributes.symbolColor.blue, 0x30);
        EXPECT_EQ(mark.attributes.symbolColor.alpha, 255);
        EXPECT_FALSE(mark.attributes.textActive);
        EXPECT_EQ(mark.attributes.depthActive, c.withDepth) << c.ageMs;
        if (c.withDepth) {
            EXPECT_DOUBLE_EQ(mark.attributes.depth, 23.5);
        }
    }
    // A sounding that is too old is left out of the mark silently; it is no reason for a box.
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(KernelTest, QuickMarksWithoutAnActiveMapSayWhyAndStoreNothing) {
    ZelvoKernal& k = start();
    // With a fix given, a missing position cannot be the reason for the refusal, which leaves the
    // missing map.
    giveFix(k, OwnShip);
    ScriptedDialogs script;
    k.cmPutEventMark();
    k.cmPutManuelDepth();
    ASSERT_EQ(boxes.count(), 2u);
    EXPECT_EQ(boxes.boxes()[0].text, LanguageManager::getStr("str_KERNAL_EVENTMARK_ERROR"));
    EXPECT_EQ(boxes.boxes()[1].text, LanguageManager::getStr("str_KERNAL_MANUEL_DEPTH_ERROR_1"));
    // The depth is refused before the dialog opens, so the navigator types nothing in vain.
    EXPECT_TRUE(script.runs().empty());
}

// The navigator's mark must not vanish without a word when the map cannot take it.
TEST_F(KernelTest, QuickMarkThatCannotBeStoredIsShown) {
    ZelvoKernal& k = start();
    const std::string map = activeMapAtOwnShip(k);
    // The map stays the active one but its folder is gone, so the commands get past the check for
    // an active map and fail only when storing.
    fs::remove_all(FastPlotDB::getMapFolderPath(map));
    k.cmPutEventMark();
    ScriptedDialogs script;
    // The depth needs a valid answer here, because its store error can only come after the dialog
    // is confirmed.
    answerDepth(script, "7");
    k.cmPutManuelDepth();
    ASSERT_EQ(boxes.count(), 2u);
    for (const auto& box : boxes.boxes())
        EXPECT_EQ(box.text, LanguageManager::getStr("str_KERNAL_USERPOINT_STORE_ERROR"));
}

// --- manual depth -----------------------------------------------------------------------------

TEST_F(KernelTest, ManualDepthIsEnteredInTheDisplayUnitAndStoredInMetres) {
    ZelvoKernal& k = start();
    const std::string map = activeMapAtOwnShip(k);
    k.createEchoSounder();
    // The last sounding is what the dialog offers: 3.048 m / 0.3048 = 10 feet.
    k.getEchoSounder()->setDepth(3.048);  // 10 feet, of any age
    UserPlotSettings::setDepthDisplayUnit(1);
    UserPlotSettingsAttributes forNewPoints;
    forNewPoints.depthColor = ColorRGBA(1, 2, 3, 200);
    // Written before the command runs, as the new depth is expected to take its colour from these
    // stored settings.
    forNewPoints.writeToRegistry(UserPlotSettings::registryKey);

    ScriptedDialogs script;
    std::string shown, prompt;
    // The decimal comma is accepted: "12,5" is read as 12.5 feet.
    answerDepth(script, "12,5", &shown, &prompt);
    k.cmPutManuelDepth();
    EXPECT_EQ(shown, UserPlotSettings::formatDepthText(3.048, false));
    EXPECT_EQ(prompt, LanguageManager::getStr("str_KERNAL_MANUEL_DEPTH_STATIC") + " [f]:");

    const std::vector<FastPoint> points = storedPoints(map);
    ASSERT_EQ(points.size(), 1u);
    const FastPoint& sounding = points[0];
    EXPECT_TRUE(sounding.attributes.depthActive);
    // Checked twice: against the conversion function, and below against the number worked out by
    // hand, 12.5 x 0.3048 = 3.81 m, so that an error in the conversion itself would show.
    EXPECT_NEAR(sounding.attributes.depth, convertDistance(12.5, 1, 0), 1e-9);
    EXPECT_NEAR(sounding.attributes.depth, 3.81, 1e-9);
    EXPECT_FALSE(sounding.attributes.symbolActive);
    EXPECT_FALSE(sounding.attributes.textActive);
    EXPECT_FALSE(sounding.attributes.eventMark);
    EXPECT_EQ(sounding.attributes.depthColor, ColorRGBA(1, 2, 3, 200));
    EXPECT_NEAR(sounding.getLat(), k.getVessel()->getOwnPosition().lastKnown().getLat(), 1e-6);
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(KernelTest, ManualDepthThatIsNotANumberIsRefusedAndCancelStoresNothing) {
    ZelvoKernal& k = start();
    const std::string map = activeMapAtOwnShip(k);
    ScriptedDialogs script;
    std::string shown;
    // A word, an empty text and a number followed by a unit: the whole text must be a number, so
    // "12 m" is not taken as 12. Each answer serves one of the three commands below.
    for (const char* text : {"dyb", "", "12 m"}) answerDepth(script, text, &shown);
    for (int i = 0; i < 3; ++i) k.cmPutManuelDepth();
    // Without an echo sounder the dialog starts at 0.
    EXPECT_EQ(shown, UserPlotSettings::formatDepthText(0.0, false));
    ASSERT_EQ(boxes.count(), 3u);
    for (const auto& box : boxes.boxes()) EXPECT_EQ(box.text, LanguageManager::getStr("str_KERNAL_MANUEL_DEPTH_ERROR_2"));

    k.cmPutManuelDepth();  // no script: cancelled
    EXPECT_TRUE(storedPoints(map).empty());
    // Still the three boxes from the refused texts: cancelling adds none.
    EXPECT_EQ(boxes.count(), 3u);
}

// --- the user-map folders at start -------------------------------------------------------------

namespace {

// Creates the folder as well, so that files can be laid in it before a kernel exists. Callers
// append file names directly and rely on the path ending in a separator.
std::string userMapFolder() {
    std::string folder;
    getUserMapPath(folder);
    createFolderPath(folder);
    return folder;
}

// The temporary stream closes at the end of the statement, so the file is complete before the
// kernel looks at it.
void touch(const std::string& path) { std::ofstream(path) << "kdt"; }

} // namespace

TEST_F(KernelTest, FolderCheckAddsFoldersUpToTwelveAndMovesFilesOfUnknownFoldersToTheActiveOne) {
    struct Case {
        int storedNames;
        int active;
        int activeAfter;
        std::vector<std::pair<std::string, std::string>> files;  // before, after
    };
    // Numbers are judged by the count of names stored before the check, not by the twelve there
    // are afterwards. With 5 names, active folder 7 is unknown and becomes 0, so 7@Harbour moves
    // to 0@Harbour while 3@Reef stays. With 12 names, 11 is the highest known number and 12@C
    // moves to 11@C.
    const Case cases[] = {
        {5, 7, 0, {{"7@Harbour.kdt", "0@Harbour.kdt"}, {"3@Reef.kdt", "3@Reef.kdt"}, {"Bay.kdt", "0@Bay.kdt"}}},
        {12, 11, 11, {{"0@A.kdt", "0@A.kdt"}, {"11@B.kdt", "11@B.kdt"}, {"12@C.kdt", "11@C.kdt"}}},
        // An unprefixed file whose new name is taken gets the first free number.
        {12, 2, 2, {{"2@Sound.kdt", "2@Sound.kdt"}, {"2@Sound-1.kdt", "2@Sound-1.kdt"}, {"Sound.kdt", "2@Sound-2.kdt"}}},
    };
    for (const Case& c : cases) {
        const std::string folder = userMapFolder();
        for (const auto& entry : fs::directory_iterator(folder)) fs::remove(entry.path());
        // The settings are fetched anew after this, so names and the active folder from the
        // previous case do not carry over.
        KernalSettings::destroyInstance();
        KernalSettings* settings = KernalSettings::getInstance();
        for (int i = 0; i < c.storedNames; ++i) settings->setKDTMapFolderName("Stored " + std::to_string(i), i);
        settings->setActiveKDTMapFolder(c.active);
        for (const auto& [before, after] : c.files) touch(folder + before);

        // The constructor alone does the folder check, as initialize() is not called here. Names,
        // active folder and files must therefore be in place before this line.
        ZelvoKernal k(frame);
        const std::vector<std::string> after = settings->getKDTMapFolderNames();
        ASSERT_EQ(after.size(), 12u) << c.storedNames;
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(after[i], i < c.storedNames ? "Stored " + std::to_string(i) : "Folder - " + std::to_string(i));
        EXPECT_EQ(settings->getActiveKDTMapFolder(), c.activeAfter);
        for (const auto& [before, afterName] : c.files) {
            EXPECT_TRUE(fs::exists(folder + afterName)) << before << " -> " << afterName;
            if (before != afterName) {
                EXPECT_FALSE(fs::exists(folder + before)) << before;
            }
        }
    }
}

// A file that cannot be renamed stays as it is; the program still starts.
TEST_F(KernelTest, FolderCheckLeavesAFileItCannotRenameAndStartGoesOn) {
    const std::string folder = userMapFolder();
    // With the folder prefix the name grows beyond what the file system takes.
    const std::string longName = std::string(251, 'a') + ".kdt";
    // The name has 251 + 4 = 255 characters, the usual limit for one file name; with "0@" in front
    // it would have 257.
    touch(folder + longName);
    touch(folder + "Bay.kdt");
    ZelvoKernal& k = start();
    EXPECT_TRUE(fs::exists(folder + longName));
    EXPECT_TRUE(fs::exists(folder + "0@Bay.kdt"));
    EXPECT_TRUE(k.hasChartWindow());
}

// --- switches and folders -----------------------------------------------------------------------

TEST_F(KernelTest, UserMapProgressSwitchIsWrittenAtOnce) {
    ZelvoKernal& k = start();
    EXPECT_FALSE(k.getShowUserMapProgress());
    // The command is a toggle, so the order matters: from off it goes to true, then back to false.
    // The stored flag is read while the kernel still runs, not after its end.
    for (const bool expected : {true, false}) {
        ASSERT_TRUE(k.doCommandByString("cmd_SHOW_USERMAP_PROGRESS"));
        EXPECT_EQ(k.getShowUserMapProgress(), expected);
        EXPECT_EQ(productFlag("show usermap progress"), expected);
    }
}

TEST_F(KernelTest, BackupFolderIsStoredOnlyWhenOneIsChosen) {
    ZelvoKernal& k = start();
    std::string before;
    getBackupPath(before);
    ScriptedFileDialogs files;
    // The answers are used in order: the first command is cancelled, the second gets the chosen
    // folder.
    files.push(std::nullopt);
    const fs::path chosen = fs::temp_directory_path() / "zelvo-backup-choice";
    files.push(chosen);
    ASSERT_TRUE(k.doCommandByString("cmd_CHOOSE_FASTPLOT_BACKUPDIR"));
    std::string now;
    getBackupPath(now);
    EXPECT_EQ(now, before);
    ASSERT_TRUE(k.doCommandByString("cmd_CHOOSE_FASTPLOT_BACKUPDIR"));
    getBackupPath(now);
    // The folder is stored with a closing slash, which the chosen path does not have.
    EXPECT_EQ(now, chosen.string() + "/");
    ASSERT_EQ(files.requests().size(), 2u);
    EXPECT_EQ(files.requests()[0].title, LanguageManager::getStr("str_SELECT_FASTPLOT_BACKUP_FOLDER"));
    EXPECT_EQ(files.requests()[0].initialFile.string(), before);
}

// --- quick marks without a current position --------------------------------------------------

// The fix goes stale, none came in this run, the GPS's fix is held back by the
// filter or stamped earlier than the last one taken: an event mark or a manual
// depth is not stored where the ship was, and a box tells the navigator the
// true reason; with the fix back, or the navigator's reckoning, they are
// stored where the ship is.
TEST_F(KernelTest, QuickMarksWithoutACurrentPositionStoreNothingAndSayWhy) {
    ScopedClockOverride clock(1000000);
    ZelvoKernal& k = start();
    // The map is set up by hand because activeMapAtOwnShip() also gives a fix, and the first case
    // needs a run without one.
    fastplot_test::restartStore();
    const std::string map = FastPlotDB::createNewMap("Watch", 0);
    FastPlotDB::setActiveMap(map);
    const std::string noPosition = LanguageManager::getStr("str_KERNAL_NO_CURRENT_POSITION");
    GPS* gps = k.getActiveGPS();
    ASSERT_NE(gps, nullptr);
    const auto fixAged = [&](long ms) {
        // The age is captured by value, since the parameter is gone by the time the case runs; the
        // kernel and the clock are captured by reference and outlive the cases.
        return [&, ms] {
            giveFix(k, OwnShip);
            clock.advance(ms);
        };
    };
    struct Case {
        const char* name;
        std::function<void()> setUp;
        // What the box says; empty when the position is current and the mark stored.
        std::string says;
    };
    // The cases share one kernel, map and clock and build on each other, so their order must be
    // kept. The ages are in milliseconds: 7500000 ms is 7500 s, or 2 h 05 min. A fix 14 s old
    // still counts as current.
    const Case cases[] = {
        {"no fix in this run", [] {}, LanguageManager::getStr("str_KERNAL_NO_FIX_THIS_RUN")},
        {"the fix 14 s old", fixAged(14000), ""},
        {"the fix 40 s old", fixAged(40000), "40 s"},
        {"the fix 10 minutes old", fixAged(600000), "10 min 00 s"},
        {"the fix 2 hours 5 minutes old", fixAged(7500000), "2 h 05 min"},
        {"the fixes held back, 1.5 nm off",
         [&] {
             giveFix(k, OwnShip);
             for (int second = 0; second < 2; ++second) {
                 // The last fix taken is only two seconds old at the end, so the refusal comes
                 // from the distance of the GPS's newer positions and not from age.
                 clock.advance(1000);
                 gps->setPosition(OwnShip.greatCircleDestination(90.0, 1.5));
             }
         },
         "1.5 nm"},
        {"a fix stamped 10 minutes before the last",
         [&] {
             gps->setFix(OwnShip, 43200.0);
             clock.advance(1000);
             // The clock has moved on by 1 s, but the stamp goes back from 43200 to 42600, so this
             // fix counts as a replay. The next case uses 43201, later than the last one taken,
             // and is accepted.
             gps->setFix(OwnShip.greatCircleDestination(180.0, 5.0), 43200.0 - 600.0);
         },
         LanguageManager::getStr("str_KERNAL_FIX_REPLAYED")},
        {"the fix back", [&] { gps->setFix(OwnShip, 43201.0); }, ""},
        {"30 s after a position entered by hand",
         [&] {
             // A position by hand remains current after 30 s, an age at which a GPS fix would be
             // refused. The case comes last because it changes the position type for the rest of
             // the run.
             gps->setPosType(GPS::PosTypeDeadReckoning);
             k.setActiveGPSPosition(OwnShip);
             clock.advance(30000);
         },
         ""},
    };
    // Counts over all cases, as the map is not emptied between them; a refused mark must leave the
    // number unchanged.
    std::size_t stored = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp();
        for (const bool depth : {false, true}) {
            SCOPED_TRACE(depth ? "manual depth" : "event mark");
            boxes.clear();
            ScriptedDialogs script;
            // Queued only where the dialog may open. In a refused case the script stays empty, so
            // its list of runs shows whether a depth was asked for.
            if (c.says.empty()) answerDepth(script, "7");
            depth ? k.cmPutManuelDepth() : k.cmPutEventMark();
            if (c.says.empty()) {
                ASSERT_EQ(storedPoints(map).size(), ++stored);
                EXPECT_NEAR(storedPoints(map).back().getLat(), OwnShip.getLat(), 1e-6);
                EXPECT_EQ(boxes.count(), 0u);
                continue;
            }
            EXPECT_EQ(storedPoints(map).size(), stored);
            EXPECT_TRUE(script.runs().empty()) << "a depth asked that could not be stored";
            ASSERT_EQ(boxes.count(), 1u);
            const std::string& text = boxes.boxes()[0].text;
            // Searching backwards from position 0 can only match at the very start, so this checks
            // that the box begins with the general text, followed by the reason on a new line.
            EXPECT_EQ(text.rfind(noPosition + "\n", 0), 0u) << text;
            EXPECT_NE(text.find(c.says), std::string::npos) << text;
            // A fix refused is not called a fix gone stale.
            if (std::string(c.name).find("held back") != std::string::npos) {
                // Selected by the case's name: renaming that case without "held back" would
                // silently drop this check.
                EXPECT_EQ(text.find("old"), std::string::npos) << text;
            }
        }
    }
}

// The fix goes stale while the navigator types the depth in: the depth is not
// stored at the place the ship left.
TEST_F(KernelTest, ManualDepthConfirmedAfterTheFixWentStaleIsNotStored) {
    ScopedClockOverride clock(1000000);
    ZelvoKernal& k = start();
    const std::string map = activeMapAtOwnShip(k);
    ScriptedDialogs script;
    script.push(SimpleInputDialog::IDD, [&](Dialog& d) {
        // The fix is fresh when the dialog opens and 20 s old when OK is pressed. The number is
        // valid, so only a second look at the position after the dialog can refuse it.
        clock.advance(20000);
        d.setItemText(SimpleInputDialog::IDC_VALUE, "9");
        d.sendCommand(IDOK, Notify::Clicked);
    });
    k.cmPutManuelDepth();
    EXPECT_TRUE(storedPoints(map).empty());
    ASSERT_EQ(boxes.count(), 1u);
    // The age in the box is the one at the moment of confirming, not at the opening of the dialog.
    EXPECT_NE(boxes.boxes()[0].text.find("20 s"), std::string::npos) << boxes.boxes()[0].text;
}
