// The frame of the user-map store: start-up, maps, names, roles, ids, details.
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/FastPlotDBState.h"
#include "FastPlotTestSupport.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "support/SmallDisk.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

using namespace fastplot_test;
namespace fs = std::filesystem;

namespace {

// Drives the map store through its static calls and compares what they return with the files in
// the base folder and the values in the registry. A test begins on a store from restartStore, or
// on one opened at a folder of its own, and then changes maps through the store or writes bytes
// behind its back. Where start-up is what counts, reopenStore closes and opens the store again, so
// that folders, stored names and file headers are read anew. The store and the registry are shared
// by the whole process, so tests must not rely on what another one left there.
std::string registryText(const char* value) {
    std::string text = "<missing>";
    readRegistryString(ProductRegistryKey, value, text);
    return text;
}

// Makes a map folder that the start-up accepts but has to complete: the three files hold a bare
// 12-byte header of version 1, while "raster.dat", "description.dat" and "folderindex.dat" are
// left out on purpose.
void makeBareMapFolder(const fs::path& base, const std::string& name) {
    fs::create_directories(base / name);
    std::vector<std::uint8_t> header = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (const char* file : {"lines.dat", "points.dat", "notes.dat"}) writeFile((base / name / file).string(), header);
}

} // namespace

// The route map exists on disk and answers to mapExists, yet the list of names stays empty,
// because map lists leave routes out.
TEST(FastPlotDBStartup, CreatesTheBaseFolderAndTheRouteMapOnly) {
    const fs::path base = restartStore();
    EXPECT_TRUE(fs::is_directory(base));
    EXPECT_TRUE(FastPlotDB::mapExists(FastPlotDB::routeMapName));
    EXPECT_TRUE(fs::exists(base / FastPlotDB::routeMapName / "lines.dat"));
    EXPECT_TRUE(FastPlotDB::getMapNames(-1).empty());
}

// A store started as the first thing of a process is closed cleanly at its end.
// The child is a fresh copy of this test program, so nothing of the store exists
// before it starts.
TEST(FastPlotDBStartup, ProcessEndsCleanlyAfterTheFirstStart) {
    // The "threadsafe" style runs the test program anew for the child. A plain fork would inherit
    // whatever store earlier tests had opened, and the start below would no longer be the first.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A crash while static objects are destroyed ends the child by a signal or with another code,
    // so ExitedWithCode(0) covers the clean-up after std::exit as well as the start.
    EXPECT_EXIT(
        {
            // A first start on a base folder of its own, not in the folder the tests run in.
            setFastPlotPath((zelvo::test::freshDir("plot") / "Plot").string() + "/");
            FastPlotDB::getInstance();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(FastPlotDBStartup, FindsMapFoldersButNeverDotFolders) {
    const fs::path base = restartStore();
    makeBareMapFolder(base, "Limfjorden");
    makeBareMapFolder(base, ".skjult");
    // The folders were made beside the running store; opening it again has the start-up scan the
    // base folder and find them.
    reopenStore();
    EXPECT_EQ(FastPlotDB::getMapNames(-1), std::vector<std::string>{"Limfjorden"});
    EXPECT_FALSE(FastPlotDB::mapExists(".skjult"));
    // A map folder without "raster.dat" gets an empty one.
    EXPECT_EQ(readFile((base / "Limfjorden" / "raster.dat").string()).size(), 12u);
    // Without "description.dat" the start value "-error-" stands until the start-up
    // cleaning writes the empty description, which the entry then takes.
    std::string description;
    ASSERT_TRUE(FastPlotDB::getMapDescription("Limfjorden", description));
    EXPECT_EQ(description, "");
    // The file is a 4-byte length followed by the text, so an empty description is four zero
    // bytes, not an empty file.
    EXPECT_EQ(readFile((base / "Limfjorden" / "description.dat").string()), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    FastPlotMapDetails details;
    ASSERT_TRUE(FastPlotDB::getRealMapDetails("Limfjorden", details));
    EXPECT_EQ(details.description, "");
    // makeBareMapFolder wrote no "folderindex.dat", so the index keeps its start value of -1.
    EXPECT_EQ(details.folderIndex, -1);
}

TEST(FastPlotDBStartup, RestoresTheRolesOfTheMaps) {
    restartStore();
    const std::string a = FastPlotDB::createNewMap("A", 0);
    const std::string b = FastPlotDB::createNewMap("B", 0);
    FastPlotDB::setActiveMap(a);
    FastPlotDB::setARPAMap(b);
    // The order is the reverse of the alphabetical one, so the check below also shows that the
    // stored order comes back and not the order of the folders.
    FastPlotDB::setShowMaps({b, a});
    reopenStore();
    std::string active, arpa;
    std::vector<std::string> shown;
    FastPlotDB::getActiveMap(active);
    FastPlotDB::getARPAMap(arpa);
    FastPlotDB::getShowMaps(shown);
    EXPECT_EQ(active, "A");
    EXPECT_EQ(arpa, "B");
    EXPECT_EQ(shown, (std::vector<std::string>{"B", "A"}));
}

TEST(FastPlotDBStartup, StoredNamesOfMissingMapsAreDropped) {
    restartStore();
    FastPlotDB::createNewMap("A", 0);
    FastPlotDB::createNewMap("B", 0);
    writeRegistryString(ProductRegistryKey, "active user map", "Borte");
    // The doubled comma yields an empty name between "A" and "B". It is logged and dropped like a
    // missing map, and "B" after it must still be read.
    writeRegistryString(ProductRegistryKey, "open user maps", "A,,B");
    startLogCapture();
    reopenStore();
    // Starts as "x" so that an empty result proves that the call wrote to it.
    std::string active = "x";
    std::vector<std::string> shown;
    FastPlotDB::getActiveMap(active);
    FastPlotDB::getShowMaps(shown);
    EXPECT_EQ(active, "");
    // The start-up clears the stored name too. Deleting a map while the store runs leaves that
    // name in place, so this is where it goes.
    EXPECT_EQ(registryText("active user map"), "");
    EXPECT_EQ(shown, (std::vector<std::string>{"A", "B"}));
    EXPECT_NE(readLogFile().find("error, non existing showmap, mapName: \n"), std::string::npos);
    EXPECT_NE(readLogFile().find("error, could not set active map; it doesn't exist? activeMap = Borte"), std::string::npos);
}

// A points or notes file a newer program wrote is set aside whole, and a new
// empty one takes its place: the map goes on taking points and notes, under ids
// the set-aside file never used, and keeps them over later starts.
TEST(FastPlotDBStartup, FilesOfANewerKindAreSetAsideWholeAndNewOnesTakeTheirPlace) {
    // Opens a map whose points and notes files carry version 2, and follows both files over two
    // starts: the first sets them aside, the second must leave everything as it is.
    const fs::path base = restartStore();
    FastPlotDB::createNewMap("A", 0);
    // Version 2, the id counter at 40 (points) and 7 (notes), records unknown here.
    std::vector<std::uint8_t> points = {2, 0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0};
    std::vector<std::uint8_t> notes = {2, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 300; ++i) {
        // The cast wraps the value to one byte, for example 20 * 13 = 260 becomes 4. The varied
        // bytes make a shortened or altered copy show up in the comparison with "points-1.dat".
        points.push_back(static_cast<std::uint8_t>(i * 13));
        notes.push_back(static_cast<std::uint8_t>(i * 5));
    }
    writeFile((base / "A" / "points.dat").string(), points);
    writeFile((base / "A" / "notes.dat").string(), notes);
    std::vector<std::string> shown;
    // The display keeps a reference to the local list, so it has to be taken away again before the
    // list goes out of scope.
    setFastPlotFatalErrorDisplay([&](const std::string& caption, const std::string&, const std::string& text) {
        shown.push_back(caption + "|" + text);
    });
    reopenStore();
    // Both files are reported in a single box, the notes first, so the list holds one entry with
    // two lines of text.
    EXPECT_EQ(shown, (std::vector<std::string>{"FATAL ERROR|notes file destroyed in map : A\r\n"
                                               "points file destroyed in map: A\r\n"}));
    EXPECT_EQ(readFile((base / "A" / "points-1.dat").string()), points);
    EXPECT_EQ(readFile((base / "A" / "notes-1.dat").string()), notes);

    FastPoint point = makePoint(56.5, 10.5);
    point.attributes.symbolActive = true;
    ASSERT_TRUE(FastPlotDB::addFastPoint("A", point));
    // The points counter holds the next id to give out: 40 in the old header gives id 40. The
    // notes counter holds the last id used, so 7 there gives id 8 below.
    EXPECT_EQ(point.getId(), 40);
    FastNote note(-1, "Bøje");
    ASSERT_TRUE(FastPlotDB::addFastNote("A", note));
    EXPECT_EQ(note.getId(), 8);

    reopenStore();
    setFastPlotFatalErrorDisplay({});
    // Still one box after the second start: the files that took the old ones' place are of a known
    // version and are not set aside again.
    EXPECT_EQ(shown.size(), 1u);
    const std::unique_ptr<FastPoint> stored = FastPlotDB::getFastPoint("A", 40);
    ASSERT_TRUE(stored);
    EXPECT_DOUBLE_EQ(stored->getLat(), 56.5);
    std::string text;
    EXPECT_TRUE(FastPlotDB::getNote("A", 8, text));
    EXPECT_EQ(text, "Bøje");
    EXPECT_EQ(readFile((base / "A" / "points-1.dat").string()), points);
    EXPECT_EQ(readFile((base / "A" / "notes-1.dat").string()), notes);
    EXPECT_FALSE(fs::exists(base / "A" / "points-2.dat"));
    EXPECT_FALSE(fs::exists(base / "A" / "notes-2.dat"));
}

// Where no new file can be made (a full disk), the newer file stays where it is,
// untouched: nothing is written into a file whose records this program does not
// know, not even its id counter.
TEST(FastPlotDBStartup, ANewerFileThatCannotBeReplacedIsNotWrittenTo) {
    zelvo::test::SmallDisk disk(512 * 1024);
    if (!disk.ok()) GTEST_SKIP() << disk.error();
    // The store must let go of its old base folder before the path is changed; getInstance then
    // opens it on the small disk.
    FastPlotDB::release();
    const fs::path base = disk.folder() / "Plot";
    setFastPlotPath(base.string() + "/");
    FastPlotDB::getInstance();
    FastPlotDB::createNewMap("A", 0);
    const std::vector<std::uint8_t> points = {2, 0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0, 9, 9, 9};
    writeFile((base / "A" / "points.dat").string(), points);
    // The disk is filled only now, since making the map and writing the newer file need room. The
    // start that follows finds none for a replacement.
    disk.fill();
    reopenStore();
    FastPoint point = makePoint(56.5, 10.5);
    EXPECT_FALSE(FastPlotDB::addFastPoint("A", point));
    EXPECT_EQ(readFile((base / "A" / "points.dat").string()), points);
    EXPECT_FALSE(fs::exists(base / "A" / "points-1.dat"));
    // Released while the disk object still exists, because the base folder of the store lies on
    // it.
    FastPlotDB::release();
}

// A thread that changes the maps while the store's first start-up runs waits
// for the start-up to end, and what it did stands. It takes the store's locks
// in the start-up's order, so it never holds the map-list lock while it waits
// for the data lock: the start-up, which restores the roles of the maps under
// the data lock, would wait for it in turn.
TEST(FastPlotDBStartup, MapsChangedFromAnotherThreadDuringTheStartUpWaitForIt) {
    // One change made from the second thread: "change" runs there while the start-up is under way,
    // and "check" runs on the test's thread after both have ended.
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<void()> check;
    };
    // Turns a getter that fills an out parameter into one that returns the name, so that the
    // checks fit into a single expression.
    const auto roleOf = [](bool (*get)(std::string&)) {
        std::string name;
        get(name);
        return name;
    };
    const Case cases[] = {
        {"the active map", [] { FastPlotDB::setActiveMap("B"); },
         [&] { EXPECT_EQ(roleOf(&FastPlotDB::getActiveMap), "B"); }},
        {"the ARPA map", [] { FastPlotDB::setARPAMap("B"); },
         [&] { EXPECT_EQ(roleOf(&FastPlotDB::getARPAMap), "B"); }},
        {"a map deleted", [] { FastPlotDB::deleteMap("A"); },
         [&] {
             EXPECT_FALSE(FastPlotDB::mapExists("A"));
             // "A" was the active map before the start, so deleting it must also clear the role
             // that the start-up restored.
             EXPECT_EQ(roleOf(&FastPlotDB::getActiveMap), "");
         }},
    };
    // Thrown to end a start-up that would wait for the changing thread for ever.
    struct StartUpLocked {};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path base = restartStore();
        FastPlotDB::createNewMap("A", 0);
        FastPlotDB::createNewMap("B", 0);
        FastPlotDB::setActiveMap("A");
        FastPlotDB::setARPAMap("A");
        // A file of a newer program has the start-up show its box while it holds
        // the data lock.
        FastPlotDB::createNewMap("Ny", 0);
        // Version 2 in the first four bytes is enough for the start-up to set the file aside and
        // call the display, which is the test's way into the middle of the start-up.
        writeFile((base / "Ny" / "points.dat").string(), {2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});

        std::thread changer;
        std::atomic<bool> changing{false};
        bool listLockHeld = false;
        // Runs on the thread of the start-up, which holds the data lock until this returns. Any
        // wait here therefore keeps the changing thread waiting for that lock too.
        setFastPlotFatalErrorDisplay([&](const std::string&, const std::string&, const std::string&) {
            // Each start must call the display just once: assigning a new thread over one that is
            // still joinable would end the program.
            changer = std::thread([&] {
                // Set just before the change begins, so that the watching below does not start
                // before the thread runs.
                changing = true;
                c.change();
            });
            while (!changing) std::this_thread::yield();
            // The lock is recursive, so try_lock succeeds if the start-up's own thread holds it
            // already. A refusal points to the other thread.
            std::recursive_mutex& list = storeState().mapListLock;
            // When the lock order is kept, nothing ends the loop early, so each case takes the
            // full 500 ms. A shorter time could miss a thread that is slow to reach the lock.
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
            while (!listLockHeld && std::chrono::steady_clock::now() < until) {
                if (list.try_lock()) list.unlock();
                else listLockHeld = true;
                std::this_thread::yield();
            }
            // Leaving by an exception unwinds the start-up and frees the data lock. Returning
            // instead would let the two threads wait for each other, and the test would hang
            // rather than fail.
            if (listLockHeld) throw StartUpLocked{};
        });
        // Closes the store so that getInstance below goes through a whole start-up, now with the
        // newer file in place.
        FastPlotDB::release();
        try {
            FastPlotDB::getInstance();
        } catch (const StartUpLocked&) {
        }
        // Joined before the check, so that the change is complete, and before the thread's
        // captured locals go out of scope.
        changer.join();
        setFastPlotFatalErrorDisplay({});
        EXPECT_FALSE(listLockHeld) << "the map-list lock was held while the start-up held the data lock";
        c.check();
    }
}

TEST(FastPlotDBMaps, NewMapsGetFreeNamesAndTheFullSetOfFiles) {
    const fs::path base = restartStore();
    // A plain folder without any map files takes the name too: the first map becomes "A-1" and the
    // second "A-2", and the folder "A" is not taken over.
    fs::create_directories(base / "A");
    EXPECT_EQ(FastPlotDB::createNewMap("A", 3), "A-1");
    EXPECT_EQ(FastPlotDB::createNewMap("A", 3), "A-2");
    for (const char* file : {"raster.dat", "lines.dat", "points.dat", "notes.dat"})
        EXPECT_EQ(readFile((base / "A-1" / file).string()).size(), 12u) << file;
    EXPECT_EQ(readFile((base / "A-1" / "description.dat").string()), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    // The folder index is stored as a 4-byte number with the low byte first, so 3 is {3, 0, 0, 0}.
    EXPECT_EQ(readFile((base / "A-1" / "folderindex.dat").string()), (std::vector<std::uint8_t>{3, 0, 0, 0}));
    std::int32_t index = -1;
    EXPECT_TRUE(FastPlotDB::getMapFolderIndex("A-2", index));
    EXPECT_EQ(index, 3);
}

TEST(FastPlotDBMaps, NamesThatLeaveTheBaseFolderAreRefused) {
    const fs::path base = restartStore();
    ASSERT_EQ(FastPlotDB::createNewMap("Kort", 0), "Kort");
    // Covers the parent and the base folder itself, both kinds of separator and a name without
    // characters. Creating and renaming must refuse them alike, creating with an empty result and
    // renaming with the text.
    for (const std::string& name : {std::string(".."), std::string("."), std::string("../ude"), std::string("a/b"),
                                    std::string("a\\b"), std::string()}) {
        EXPECT_EQ(FastPlotDB::createNewMap(name, 0), "") << name;
        std::string error;
        EXPECT_FALSE(FastPlotDB::renameMap("Kort", name, error)) << name;
        EXPECT_EQ(error, "Kortnavnet er ugyldigt: \"" + name + "\"");
    }
    EXPECT_TRUE(fs::is_directory(base / "Kort"));
    // "../ude" would have landed beside the base folder, so that is the place to look for a folder
    // made by mistake.
    EXPECT_FALSE(fs::exists(base.parent_path() / "ude"));
}

TEST(FastPlotDBMaps, MapListsLeaveOutRoutesAndTheClipboard) {
    restartStore();
    FastPlotDB::createNewMap("__RTE_mine", 0);
    FastPlotDB::resetClipboardMap();
    FastPlotDB::createNewMap("Fisk", 2);
    FastPlotDB::createNewMap("Vrag", 1);
    EXPECT_TRUE(FastPlotDB::mapExists(FastPlotDB::clipboardMapName));
    EXPECT_EQ(FastPlotDB::getMapNames(-1), (std::vector<std::string>{"Fisk", "Vrag"}));
    // -1 lists maps of any folder index, while another number picks those stored with it: "Vrag"
    // was made with 1 and "Fisk" with 2.
    EXPECT_EQ(FastPlotDB::getMapNames(1), std::vector<std::string>{"Vrag"});
}

TEST(FastPlotDBMaps, RenamingFailsWithTheUsersTexts) {
    restartStore();
    FastPlotDB::createNewMap("A", 0);
    FastPlotDB::createNewMap("B", 0);
    std::string error;
    EXPECT_FALSE(FastPlotDB::renameMap("X", "Y", error));
    EXPECT_EQ(error, "Der findes ingen kort der hedder \"X\"");
    EXPECT_FALSE(FastPlotDB::renameMap("A", "B", error));
    EXPECT_EQ(error, "Der findes allerede et kort der hedder \"B\"");
    EXPECT_TRUE(FastPlotDB::mapExists("A"));
}

TEST(FastPlotDBMaps, ARenamedMapKeepsItsRoles) {
    const fs::path base = restartStore();
    FastPlotDB::createNewMap("A", 0);
    FastPlotDB::createNewMap("B", 0);
    FastPlotDB::setActiveMap("A");
    FastPlotDB::setARPAMap("A");
    // "A" stands last in the list, so the check also shows that the new name takes the old one's
    // place in the order.
    FastPlotDB::setShowMaps({"B", "A"});
    std::string error;
    ASSERT_TRUE(FastPlotDB::renameMap("A", "Ny", error)) << error;
    EXPECT_TRUE(fs::is_directory(base / "Ny"));
    EXPECT_FALSE(FastPlotDB::mapExists("A"));
    std::string active, arpa;
    std::vector<std::string> shown;
    FastPlotDB::getActiveMap(active);
    FastPlotDB::getARPAMap(arpa);
    FastPlotDB::getShowMaps(shown);
    EXPECT_EQ(active, "Ny");
    EXPECT_EQ(arpa, "Ny");
    EXPECT_EQ(shown, (std::vector<std::string>{"B", "Ny"}));
    // The registry is read without reopening the store: renaming must store the new names at once,
    // or the next start would look for a map "A" and drop its roles.
    EXPECT_EQ(registryText("active user map"), "Ny");
    EXPECT_EQ(registryText("active arpa user map"), "Ny");
    EXPECT_EQ(registryText("open user maps"), "B,Ny");
}

TEST(FastPlotDBMaps, DeletingRemovesFilesAndTheActiveRoleButNotTheStoredName) {
    const fs::path base = restartStore();
    FastPlotDB::createNewMap("A", 0);
    FastPlotDB::setActiveMap("A");
    // A file the store did not make itself, to show that deleting removes the folder with
    // everything in it.
    writeFile((base / "A" / "billede.png").string(), {1, 2, 3});
    EXPECT_TRUE(FastPlotDB::deleteMap("A"));
    EXPECT_FALSE(fs::exists(base / "A"));
    std::string active = "x";
    FastPlotDB::getActiveMap(active);
    EXPECT_EQ(active, "");
    // Only the role in memory is cleared. The stored name stays until a later start finds no such
    // map and empties it.
    EXPECT_EQ(registryText("active user map"), "A");
    EXPECT_FALSE(FastPlotDB::deleteMap("A"));
}

TEST(FastPlotDBMaps, HidingTheActiveMapKeepsItShown) {
    restartStore();
    FastPlotDB::createNewMap("A", 0);
    FastPlotDB::createNewMap("B", 0);
    FastPlotDB::setActiveMap("A");
    FastPlotDB::setShowMap("A", true);
    FastPlotDB::setShowMap("B", true);
    // Shown twice on purpose: if the list took "B" twice, hiding it once below would leave one
    // behind.
    FastPlotDB::setShowMap("B", true);
    // Overwrites the stored list so that the value "A" at the end can only come from the hiding
    // calls, not from an earlier one.
    writeRegistryString(ProductRegistryKey, "open user maps", "stale");
    // Hiding the active map reports success although the map stays in the list; false is for a map
    // that does not exist.
    EXPECT_TRUE(FastPlotDB::setShowMap("A", false));
    EXPECT_TRUE(FastPlotDB::setShowMap("B", false));
    std::vector<std::string> shown;
    FastPlotDB::getShowMaps(shown);
    EXPECT_EQ(shown, std::vector<std::string>{"A"});
    EXPECT_EQ(registryText("open user maps"), "A");
    EXPECT_FALSE(FastPlotDB::setShowMap("Ingen", true));
}

TEST(FastPlotDBMaps, DescriptionsAndFolderIndexesAreStoredInTheirFiles) {
    const fs::path base = restartStore();
    FastPlotDB::createNewMap("A", 0);
    ASSERT_TRUE(FastPlotDB::setMapDescription("A", "Sild"));
    ASSERT_TRUE(FastPlotDB::setMapFolderIndex("A", 7));
    // Four bytes of length, low byte first, then the characters without an end mark: "Sild" gives
    // 4 and four letters, eight bytes in all.
    EXPECT_EQ(readFile((base / "A" / "description.dat").string()), (std::vector<std::uint8_t>{4, 0, 0, 0, 'S', 'i', 'l', 'd'}));
    EXPECT_EQ(readFile((base / "A" / "folderindex.dat").string()), (std::vector<std::uint8_t>{7, 0, 0, 0}));
    std::string description;
    std::int32_t index = 0;
    FastPlotDB::getMapDescription("A", description);
    FastPlotDB::getMapFolderIndex("A", index);
    EXPECT_EQ(description, "Sild");
    EXPECT_EQ(index, 7);
    EXPECT_FALSE(FastPlotDB::setMapFolderIndex("Ingen", 1));
    EXPECT_FALSE(FastPlotDB::getMapDescription("Ingen", description));
}

TEST(FastPlotDBMaps, AFailedDescriptionWriteKeepsTheOldFile) {
    const fs::path base = restartStore();
    FastPlotDB::createNewMap("A", 0);
    ASSERT_TRUE(FastPlotDB::setMapDescription("A", "Gammel"));
    {
        // The new text needs 4 + 28 = 32 bytes, so a limit of 4 makes the write fail partway. The
        // inner block lifts the limit before the old text is read back.
        ScopedFileSizeLimit full(4);
        EXPECT_FALSE(FastPlotDB::setMapDescription("A", "En meget lang ny beskrivelse"));
    }
    std::string description;
    EXPECT_TRUE(FastPlotDB::initialReadMapDescription("A", description));
    EXPECT_EQ(description, "Gammel");
    // A failed write may not leave a working file with "~" in its name in the map folder.
    for (const auto& entry : fs::directory_iterator(base / "A"))
        EXPECT_EQ(entry.path().filename().string().find('~'), std::string::npos) << entry.path();
}

TEST(FastPlotDBMaps, DetailsAreReadAgainWhenTheFilesChanged) {
    const fs::path base = restartStore();
    FastPlotDB::createNewMap("A", 0);
    FastPlotDB::setMapDescription("A", "Ny");
    FastPlotMapDetails details;
    // A change behind the store's back shows once a file is newer than the entry.
    writeFile((base / "A" / "description.dat").string(), {3, 0, 0, 0, 'U', 'd', 'e'});
    ASSERT_TRUE(FastPlotDB::getMapDetails("A", details, true));
    EXPECT_EQ(details.description, "Ny");
    // Puts the file's time an hour ahead, so that it is newer than the entry however coarse the
    // clock of the file system is.
    fs::last_write_time(base / "A" / "description.dat", fs::file_time_type::clock::now() + std::chrono::hours(1));
    writeFile((base / "A" / "points.dat").string(), std::vector<std::uint8_t>(12 + 129, 0));
    ASSERT_TRUE(FastPlotDB::getMapDetails("A", details, false));
    EXPECT_EQ(details.description, "Ude");
    // 153 bytes: 141 for the enlarged "points.dat" and 12 more. The new map has three other files
    // of 12 bytes, so the size is not the sum of the whole folder.
    EXPECT_EQ(details.fileSize, 12u + 129u + 12u);
    EXPECT_FALSE(FastPlotDB::getMapDetails("Ingen", details, false));
}

TEST(FastPlotDBMaps, DamagedSmallFilesGiveTheStartValues) {
    const fs::path base = restartStore();
    FastPlotDB::createNewMap("A", 0);
    // The length reads as 0x7FFFFFFF, about two thousand million, with a single byte of text
    // behind it. The reader must reject it rather than trust it.
    writeFile((base / "A" / "description.dat").string(), {0xFF, 0xFF, 0xFF, 0x7F, 'x'});
    // Two bytes are too few for the 4-byte index, so the start value -1 must stand and not a
    // half-read number.
    writeFile((base / "A" / "folderindex.dat").string(), {1, 2});
    FastPlotMapDetails details;
    FastPlotDB::getRealMapDetails("A", details);
    EXPECT_EQ(details.description, "-error-");
    EXPECT_EQ(details.folderIndex, -1);
}

TEST(FastPlotDBIds, LineAndPictureCountersStartAtOne) {
    const fs::path base = restartStore();
    FastPlotDB::createNewMap("A", 0);
    std::int32_t id = 0;
    ASSERT_TRUE(FastPlotDB::generateNewLineId("A", id));
    EXPECT_EQ(id, 1);
    ASSERT_TRUE(FastPlotDB::generateNewLineId("A", id));
    EXPECT_EQ(id, 2);
    // Pictures have a counter of their own: the first picture gets 1 although two line ids have
    // been given out.
    ASSERT_TRUE(FastPlotDB::generateNewBitmapId("A", id));
    EXPECT_EQ(id, 1);
    // Bytes 4 to 7 of "lines.dat" hold the last line id given out, here 2, and they are written as
    // the id is made.
    EXPECT_EQ(int32At(readFile((base / "A" / "lines.dat").string()), 4), 2);
    EXPECT_FALSE(FastPlotDB::generateNewLineId("Ingen", id));
}

TEST(FastPlotDBPaths, TrackFileNames) {
    restartStore();
    const std::string folder = FastPlotDB::getMapFolderPath("A");
    // The target number is padded to at least three digits and never cut: 7 becomes "007" and 1234
    // keeps its four. The names are joined straight on, so the folder path must end in a
    // separator.
    EXPECT_EQ(FastPlotDB::getArpaTrackFilePath("A", 7), folder + "arpa007.trk");
    EXPECT_EQ(FastPlotDB::getArpaTrackFilePath("A", 1234), folder + "arpa1234.trk");
    EXPECT_EQ(FastPlotDB::getVesselTrackFilePath("A"), folder + "vessel.trk");
}

TEST(FastPlotFolders, MarkerFilesMakeAMapFolder) {
    const fs::path base = restartStore();
    fs::create_directories(base / "tom");
    // "raster.dat" alone does not make a map folder, and the folder's size then counts as 0.
    writeFile((base / "tom" / "raster.dat").string(), std::vector<std::uint8_t>(12));
    EXPECT_FALSE(isFastPlotMapFolder((base / "tom").string()));
    EXPECT_EQ(getMapFolderDataSize((base / "tom").string()), 0u);
    writeFile((base / "tom" / "notes.dat").string(), std::vector<std::uint8_t>(12 + 260));
    EXPECT_TRUE(isFastPlotMapFolder((base / "tom").string()));
    // 12 + 260 bytes of "notes.dat" give 272; the 12 bytes of "raster.dat" are not counted, or the
    // sum would be 284.
    EXPECT_EQ(getMapFolderDataSize((base / "tom").string()), 272u);
}
