// The import of plot files, map folders and XYZ depth files through the manager's
// Import button, and the two import dialogs.
#include "UserMapDialog/ImportMapDialog.h"
#include "UserMapDialog/UserMapDialog.h"
#include "UserMapTestSupport.h"

#include "DepthDB/DepthDB.h"
#include "FastPlot/FastPlotDB.h"
#include "LanguageManager/LanguageManager.h"
#include "OldZelvo/KdtFixture.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "SetupDialogs/PositionDialogs.h"
#include "platform/MessageBox.h"
#include "platform/dialogs/FileDialogs.h"
#include "platform/dialogs/ListViewControl.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>

using namespace usermap_test;
using namespace zelvo::platform;
namespace fs = std::filesystem;

namespace {

// Set while a test has the disk refuse to sync the data of files.
std::atomic<bool> failDataSyncs{false};

} // namespace

// Every data sync of this test program passes here on its way to the C library.
extern "C" int fdatasync(int fd) {
    // RTLD_NEXT finds the definition of fdatasync that follows this one in the loader's search
    // order, the C library's. Calling fdatasync by name here would call this function again
    // without end. The static makes the lookup happen once, on the first sync.
    static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fdatasync"));
    if (failDataSyncs) {
        // A failed sync is reported the way the system call does it, with -1 and the reason in
        // errno, so callers take their ordinary error path.
        errno = EIO;
        return -1;
    }
    return real(fd);
}

namespace {

// Holds the failure on for one scope, and the destructor lifts it even when a fatal assertion
// returns early. Copying is barred because the end of a copy would clear the flag while the
// original still lives. Guards must not be nested for the same reason: the inner one's end
// switches syncs back on for the outer.
struct FailingDataSyncs {
    FailingDataSyncs() { failDataSyncs = true; }
    ~FailingDataSyncs() { failDataSyncs = false; }
    FailingDataSyncs(const FailingDataSyncs&) = delete;
    FailingDataSyncs& operator=(const FailingDataSyncs&) = delete;
};

std::string importText(const char* key) { return LanguageManager::getStr(key); }

// Binary mode keeps the bytes exactly as given, and an existing file is replaced. The stream
// closes on return, so the content can be read by whatever runs next.
void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Builds the file field by field, so no struct padding gets in: 1 byte, four 4-byte integers, 6
// record bytes and two 4-byte floats, 31 bytes in all. Numbers are written in the byte order of
// the machine running the test.
std::string klwSymbolFile(float lat, float lon) {
    std::string bytes;
    auto put = [&bytes](const void* p, std::size_t n) { bytes.append(static_cast<const char*>(p), n); };
    const std::uint8_t first = 1;
    put(&first, 1);
    for (std::int32_t v : {2, 3, 4, 5}) put(&v, 4);
    const std::uint8_t record[] = {4, 99, 15, 6, 2, 65};
    put(record, sizeof record);
    put(&lat, 4);
    put(&lon, 4);
    return bytes;
}

// One file or folder of every kind the import knows, in a folder of its own.
struct ImportFolder {
    fs::path folder;
    // These are the paths a test hands to the import. The companions Gamle.INF and Export.pts are
    // written beside their main files but have no member here.
    fs::path kdt, klw, obj, rsl, utmXyz, geoXyz, txt, mapFolder, unknownFolder;
};

// Needs the map store set up by the fixture, because it creates, exports and deletes a real map on
// the way. Call it from a test body, not before SetUp.
ImportFolder makeImportFolder() {
    ImportFolder f;
    f.folder = zelvo::test::freshDir("import");
    kdt_test::KdtWriter w(7);
    w.header(5, "Havnen", 1);
    w.pointHead(55.5, 10.25, "", 1).userText("Bøje");
    // The "3@" in front of the name is the folder prefix: the test expects the map Havnen in
    // folder 3 although the current folder is 1.
    f.kdt = f.folder / "3@Havnen.kdt";
    kdt_test::writeKdt(f.kdt, w.bytes());
    f.klw = f.folder / "Gamle.klw";
    writeFile(f.klw, klwSymbolFile(55.25f, 10.5f));
    writeFile(f.folder / "Gamle.INF", "[Info]\nDescription=Gamle mærker\n");
    f.obj = f.folder / "Export.obj";
    writeFile(f.obj, "1\t2\t0\t0\t0\t0\t10\t0\t\n");
    // The literal is split after \xB0 because a hex escape takes in every hex digit that follows;
    // written together with the "40" it would be one escape too large for a char.
    writeFile(f.folder / "Export.pts", "1\t55\xB0" "40,1234 N\t010\xB0" "05,0000 E\t0\t1-1-05\t00:00:00\t0\t0\t15\n");
    f.rsl = f.folder / "Rute.RSL";
    writeFile(f.rsl, "41,3,0,55 30.000,N,010 15.000,E\n41,3,0,55 31.000,N,010 16.000,E\n");
    f.utmXyz = f.folder / "utm.xyz";
    // Two lines, so a successful import must leave exactly two soundings in the depth file.
    writeFile(f.utmXyz, "500000 6200000 12.5\n500010 6200010 13.5\n");
    f.geoXyz = f.folder / "geo.XYZ";
    // The extension is in capitals here and in small letters for utm.xyz, so both spellings go
    // through the import.
    writeFile(f.geoXyz, "10.5 55.5 7.25\n");
    f.txt = f.folder / "noter.txt";
    writeFile(f.txt, "nothing to import\n");
    // A user-map folder copied from elsewhere.
    const std::string made = FastPlotDB::createNewMap("Mappe", 0);
    FastPoint point;
    point.setPosition(GeoPos(56.0, 9.0));
    FastPlotDB::addFastPoint(made, point);
    std::string exportedAs;
    FastPlotDB::exportMap(made, f.folder.string() + "/", exportedAs);
    // With the original gone from the store, a map called Mappe found later can only have come
    // from the import of the exported folder.
    FastPlotDB::deleteMap(made);
    f.mapFolder = f.folder / "Mappe";
    f.unknownFolder = f.folder / "Tom";
    fs::create_directory(f.unknownFolder);
    return f;
}

// Returns -1 when the lookup leaves the index unwritten; its own return value is not looked at.
std::int32_t folderOfMap(const std::string& name) {
    std::int32_t index = -1;
    FastPlotDB::getMapFolderIndex(name, index);
    return index;
}

// The soundings in the depth file.
std::size_t storedSoundings(const fs::path& depths) {
    // Reads the 4-byte version at the start, then counts records until one cannot be read. The
    // version goes along to each read. A missing file and one too short for the version both count
    // as 0, so 0 means that nothing was stored, not that the file exists.
    std::FILE* f = std::fopen((depths / "depths.dat").c_str(), "rb");
    if (!f) return 0;
    std::size_t count = 0;
    std::int32_t version = 0;
    if (std::fread(&version, 4, 1, f) == 1) {
        DepthRecord r;
        while (r.read(f, version)) ++count;
    }
    std::fclose(f);
    return count;
}

// Makes the scripted answer to the layout question: a radio button's id chooses that layout and
// presses OK, while 0 stands for Cancel. The radio is captured by value because the action runs
// after this function has returned.
ScriptedDialogs::Action xyzLayout(int radio) {
    return [radio](Dialog& layout) {
        EXPECT_EQ(layout.templateId(), ImportXYZFileFormatTypeDlg::IDD);
        if (radio == 0) {
            layout.sendCommand(IDCANCEL, Notify::Clicked);
            return;
        }
        layout.setButtonCheck(radio, 1);
        layout.sendCommand(IDOK, Notify::Clicked);
    };
}

class UserMapImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        freshStoreWithFolders(5);
        // Folder 1 differs from folder 0, where the tests create their maps for export, so a map
        // found in folder 1 shows that the import chose the current folder.
        KernalSettings::getInstance()->setActiveKDTMapFolder(1);
        depths = zelvo::test::freshDir("depths");
        // The depth path is set before the first getInstance, and TearDown removes the instance,
        // so no test goes on with a database from the folder of the one before.
        setDepthPath(depths.string() + "/");
        DepthDB::getInstance();
    }
    void TearDown() override { DepthDB::nukeInstance(); }

    // Runs the manager and imports the paths inside it; `nested` answer the import's dialogs.
    void importInManager(const std::vector<std::string>& paths, std::vector<ScriptedDialogs::Action> nested) {
        UserMapDialog dialog;
        runDialog(
            dialog,
            [&] {
                // The import runs while the manager is open, so its questions appear as nested
                // dialogs, answered by the actions in the order given. The manager is ended only
                // after the import has returned.
                dialog.importMaps(paths);
                dialog.endDialog(IDOK);
            },
            std::move(nested));
        // Read while the dialog object still lives. The tests expect 1 after the UTM layout and 2
        // after the geographic one; -1 means no import has run.
        xyzFormat = dialog.xyzFileFormat;
    }

    fs::path depths;
    int xyzFormat = -1;
    // Records the message boxes in the order they are shown. A test that runs several imports
    // clears it between them, so that counts and indexes start over.
    ScriptedMessageBoxes boxes;
};

} // namespace

TEST_F(UserMapImportTest, EveryKindLandsInItsPlaceAndTheClosingBoxNamesWhatWasNotImported) {
    const ImportFolder f = makeImportFolder();
    const std::vector<std::string> paths = {f.kdt.string(), f.klw.string(),       f.obj.string(),
                                            f.rsl.string(), f.utmXyz.string(),    f.txt.string(),
                                            f.mapFolder.string(), f.unknownFolder.string()};
    // Zero is neither of the expected values, so the checks below also fail if the zone dialog
    // never appears.
    int zoneShown = 0;
    char letterShown = 0;
    importInManager(paths, {xyzLayout(ImportXYZFileFormatTypeDlg::IDC_UTM), [&](Dialog& zone) {
                                // A fatal assertion inside a lambda leaves only the lambda. Here
                                // it also keeps the cast below from being applied to some other
                                // dialog.
                                ASSERT_EQ(zone.templateId(), SelectUTMDlg::IDD);
                                auto& utm = static_cast<SelectUTMDlg&>(zone);
                                // Copied before OK is pressed, so these are the values the dialog
                                // proposes by itself, without any input from the test.
                                zoneShown = utm.zone;
                                letterShown = utm.letter;
                                zone.sendCommand(IDOK, Notify::Clicked);
                            }});
    EXPECT_EQ(xyzFormat, 1);
    EXPECT_EQ(zoneShown, 32);
    EXPECT_EQ(letterShown, 'V');
    int storedZone = 0;
    // Accepting the proposed zone must also write it to the registry.
    EXPECT_TRUE(readRegistryInt(ProductRegistryKey, "xyz import utm zone number", storedZone));
    EXPECT_EQ(storedZone, 32);

    // The KDT map carries folder prefix 3; the others go to the current folder 1.
    ASSERT_TRUE(FastPlotDB::mapExists("Havnen"));
    EXPECT_EQ(folderOfMap("Havnen"), 3);
    EXPECT_TRUE(FastPlotDB::mapExists("Gamle"));
    ASSERT_TRUE(FastPlotDB::mapExists("Export"));
    EXPECT_EQ(folderOfMap("Export"), 1);
    ASSERT_TRUE(FastPlotDB::mapExists("Rute"));
    EXPECT_EQ(folderOfMap("Rute"), 1);
    ASSERT_TRUE(FastPlotDB::mapExists("Mappe"));
    EXPECT_EQ(folderOfMap("Mappe"), 1);
    EXPECT_EQ(storedSoundings(depths), 2u);
    std::string latest;
    getLatestImportPath(latest);
    // Appending "" gives the expected path a trailing separator, and normalising both sides keeps
    // differences in spelling from failing the comparison.
    EXPECT_EQ(fs::path(latest).lexically_normal(), (f.folder / "").lexically_normal());

    // One closing box names the text file and the folder that is no map, nothing else.
    ASSERT_EQ(boxes.count(), 1u);
    const RecordedMessageBox& box = boxes.boxes()[0];
    EXPECT_EQ(box.caption, importText("str_USERMAPDLG_IMPORT_NOT_IMPORTED_TITLE"));
    // An entry in the closing box is the quoted path, a line break, a tab and then the reason.
    EXPECT_NE(box.text.find("\"" + f.txt.string() + "\"\n\t" + importText("str_USERMAPDLG_IMPORT_TXT_NOT_SUPPORTED")),
              std::string::npos);
    EXPECT_NE(box.text.find("\"" + f.unknownFolder.string() + "\""), std::string::npos);
    EXPECT_EQ(box.text.find("Havnen"), std::string::npos);
}

TEST_F(UserMapImportTest, ACancelledLayoutQuestionSkipsOnlyTheXyzFiles) {
    const ImportFolder f = makeImportFolder();
    // Two XYZ files but a single scripted answer: the question comes once for the whole run, and
    // its cancellation covers both. The RSL file stands between them to show that other kinds
    // still go through.
    importInManager({f.geoXyz.string(), f.rsl.string(), f.utmXyz.string()}, {xyzLayout(0)});
    EXPECT_TRUE(FastPlotDB::mapExists("Rute"));
    EXPECT_EQ(storedSoundings(depths), 0u);
    // The notice about skipping comes first, during the run, and the closing box with the names
    // comes second.
    ASSERT_EQ(boxes.count(), 2u);
    EXPECT_EQ(boxes.boxes()[0].caption, "UTM XYZ Import");
    EXPECT_EQ(boxes.boxes()[0].text, importText("str_USERMAPDLG_SKIPPING_XYZ_IMPORT"));
    EXPECT_EQ(boxes.boxes()[0].type, MB_OK | MB_ICONINFORMATION | MB_SYSTEMMODAL);
    const std::string& closing = boxes.boxes()[1].text;
    EXPECT_NE(closing.find(f.geoXyz.string()), std::string::npos);
    EXPECT_NE(closing.find(f.utmXyz.string()), std::string::npos);
    EXPECT_EQ(closing.find(f.rsl.string()), std::string::npos);

    // A cancelled zone dialog skips them as well; the geographic layout imports them.
    boxes.clear();
    importInManager({f.utmXyz.string()}, {xyzLayout(ImportXYZFileFormatTypeDlg::IDC_UTM),
                                          [](Dialog& zone) { zone.sendCommand(IDCANCEL, Notify::Clicked); }});
    EXPECT_EQ(storedSoundings(depths), 0u);
    EXPECT_EQ(boxes.boxes().front().text, importText("str_USERMAPDLG_SKIPPING_XYZ_IMPORT"));
    boxes.clear();
    importInManager({f.geoXyz.string()}, {xyzLayout(ImportXYZFileFormatTypeDlg::IDC_POSITION)});
    EXPECT_EQ(xyzFormat, 2);
    EXPECT_EQ(storedSoundings(depths), 1u);
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(UserMapImportTest, AFileThatFailsIsNamedAndTheRunGoesOn) {
    const fs::path folder = zelvo::test::freshDir("bad");
    const fs::path broken = folder / "Knust.kdt";
    writeFile(broken, "not a zlib stream at all");
    // Inflates, and is refused once read: made by a newer program.
    const fs::path newer = folder / "Fremtid.kdt";
    // The importable file in makeImportFolder is written with 7; the 8 is what makes this one too
    // new.
    kdt_test::KdtWriter future(8);
    future.header(0, "", 1);
    kdt_test::writeKdt(newer, future.bytes());
    const fs::path missingPoints = folder / "Alene.obj";
    // An .obj without the .pts file of the same name, which the importable Export.obj does have.
    writeFile(missingPoints, "1\t1\t0\t0\t0\t0\t10\t0\t\n");
    const fs::path rsl = folder / "God.rsl";
    writeFile(rsl, "41,3,0,55 30.000,N,010 15.000,E\n41,3,0,55 31.000,N,010 16.000,E\n");
    // The good file comes last, so its map can exist only if the run went on past all three
    // failures. No dialog answers are given, as none of these kinds asks a question.
    importInManager({broken.string(), newer.string(), missingPoints.string(), rsl.string()}, {});
    EXPECT_TRUE(FastPlotDB::mapExists("God"));
    EXPECT_FALSE(FastPlotDB::mapExists("Knust")) << "a file refused before it is read leaves no map";
    EXPECT_FALSE(FastPlotDB::mapExists("Fremtid")) << "a file refused as it is read leaves no map";
    ASSERT_EQ(boxes.count(), 1u);
    const std::string& closing = boxes.boxes()[0].text;
    EXPECT_NE(closing.find("\"" + broken.string() + "\"\n\tDer skete en fejl ved import af \"" + broken.string()),
              std::string::npos);
    EXPECT_NE(closing.find("\"" + missingPoints.string() + "\""), std::string::npos);
    EXPECT_NE(closing.find("\"" + newer.string() + "\""), std::string::npos);
    EXPECT_EQ(closing.find("God.rsl"), std::string::npos);
}

TEST_F(UserMapImportTest, TheImportDialogListsKindsInOrderAndHandsOnTheChosenPaths) {
    const fs::path folder = zelvo::test::freshDir("list");
    // The three .kdt sizes pin down the size column: 5000 / 1024 is 4.88 and shows as 4 KB, 1500 /
    // 1024 is 1.46 and shows as 1 KB, and an empty file still shows as 1 KB.
    writeFile(folder / "b.kdt", std::string(5000, 'x'));
    writeFile(folder / "A.kdt", std::string(1500, 'x'));
    writeFile(folder / "2@3@Havn.kdt", "");
    writeFile(folder / "x.xyz", "");
    writeFile(folder / "n.txt", "");
    writeFile(folder / "m.obj", "");
    writeFile(folder / "p.ptf", "");
    writeFile(folder / "r.rsl", "");
    writeFile(folder / "ignored.pts", "");
    const std::string made = FastPlotDB::createNewMap("Maps", 0);
    std::string exportedAs;
    FastPlotDB::exportMap(made, folder.string() + "/", exportedAs);
    fs::create_directory(folder / "NotAMap");

    ImportMapDialog dialog;
    dialog.folder = folder.string() + "/";
    runDialog(dialog, [&] {
        auto& list = *dialog.itemAs<ListViewControl>(ImportMapDialog::IDC_LIST);
        std::vector<std::string> rows;
        for (int row = 0; row < list.getItemCount(); ++row)
            rows.push_back(list.getItemText(row, 0) + "|" + list.getItemText(row, 1) + "|" + list.getItemText(row, 2));
        // Neither ignored.pts nor NotAMap has a row. Havn is shown without its prefixes "2@3@",
        // yet stands before A, as its full file name does.
        const std::vector<std::string> expected = {
            "Maps|Zelvo+ Plot Data|1 KB",           "Havn|Zelvo+ Release 1 Data|1 KB",
            "A|Zelvo+ Release 1 Data|1 KB",         "b|Zelvo+ Release 1 Data|4 KB",
            "n|EDC ASCII Data|1 KB",                "m|MaxSea ASCII Data|1 KB",
            "x|UTM xyz text file|1 KB",             "p|MaxSea Data|1 KB",
            "r|Shipmate RS-2800 ASCII file|1 KB"};
        EXPECT_EQ(rows, expected);
        EXPECT_EQ(dialog.itemText(ImportMapDialog::IDC_FOLDER), folder.string() + "/");
        // The state of OK is checked only after an idle pass, here and again once rows are
        // selected.
        dialog.kickIdle();
        EXPECT_FALSE(dialog.isItemEnabled(IDOK));
        // Row 3 is b and row 1 is Havn, selected in reverse on purpose: the result must follow the
        // order of the list, not of the selection. It must also hold the real file names, prefixes
        // included, rather than the names shown.
        list.setItemSelected(3, true);
        list.setItemSelected(1, true);
        dialog.kickIdle();
        EXPECT_TRUE(dialog.isItemEnabled(IDOK));
        dialog.sendCommand(IDOK, Notify::Clicked);
    });
    EXPECT_EQ(dialog.result, (std::vector<std::string>{(folder / "2@3@Havn.kdt").string(), (folder / "b.kdt").string()}));
}

TEST_F(UserMapImportTest, TheXyzLayoutDialogReportsWhatWasChosen) {
    const struct {
        int radio;
        // The first case presses OK with neither button set, which must leave both results false.
        bool utm, position;
    } cases[] = {{0, false, false}, {ImportXYZFileFormatTypeDlg::IDC_UTM, true, false},
                 {ImportXYZFileFormatTypeDlg::IDC_POSITION, false, true}};
    for (const auto& c : cases) {
        ImportXYZFileFormatTypeDlg dialog;
        runDialog(dialog, [&] {
            EXPECT_EQ(dialog.caption(), importText("str_IMPORT_XYZ_FILE_FORMAT_CAPTION"));
            EXPECT_EQ(dialog.buttonCheck(ImportXYZFileFormatTypeDlg::IDC_UTM), 0);
            EXPECT_EQ(dialog.buttonCheck(ImportXYZFileFormatTypeDlg::IDC_POSITION), 0);
            if (c.radio) dialog.setButtonCheck(c.radio, 1);
            dialog.sendCommand(IDOK, Notify::Clicked);
        });
        EXPECT_EQ(dialog.utmChosen, c.utm) << c.radio;
        EXPECT_EQ(dialog.positionChosen, c.position) << c.radio;
    }
}

TEST_F(UserMapImportTest, BrowsingToAnotherFolderListsItsFilesAndAnEmptyFolderLeavesOkDisabled) {
    const fs::path empty = zelvo::test::freshDir("empty");
    const fs::path other = zelvo::test::freshDir("other");
    writeFile(other / "Rute.RSL", "41,3,0,55 30.000,N,010 15.000,E\n");
    ScriptedFileDialogs folders;
    // The answer must be queued before Browse is pressed, because the folder dialog is answered
    // from this script.
    folders.push(other);
    ImportMapDialog dialog;
    dialog.folder = empty.string() + "/";
    runDialog(dialog, [&] {
        auto& list = *dialog.itemAs<ListViewControl>(ImportMapDialog::IDC_LIST);
        EXPECT_EQ(list.getItemCount(), 0);
        dialog.kickIdle();
        EXPECT_FALSE(dialog.isItemEnabled(IDOK));
        dialog.sendCommand(ImportMapDialog::IDC_BROWSE, Notify::Clicked);
        EXPECT_EQ(dialog.itemText(ImportMapDialog::IDC_FOLDER), other.string() + "/");
        ASSERT_EQ(list.getItemCount(), 1);
        EXPECT_EQ(list.getItemText(0, 0), "Rute");
        dialog.sendCommand(IDCANCEL, Notify::Clicked);
    });
    EXPECT_EQ(folders.requests().at(0).title, importText("str_IMPORTMAPDLG_SELECT_FOLDER"));
    // Browsing must start from the folder listed at that moment, the empty one, not from the one
    // then chosen.
    EXPECT_EQ(folders.requests().at(0).initialFile, fs::path(empty.string() + "/"));
}

TEST_F(UserMapImportTest, AFileWhoseMapCouldNotReachTheDiskIsNamedAsNotImported) {
    const fs::path folder = zelvo::test::freshDir("nosync");
    const fs::path rsl = folder / "Rute.rsl";
    writeFile(rsl, "41,3,0,55 30.000,N,010 15.000,E\n41,3,0,55 31.000,N,010 16.000,E\n");
    {
        // The guard covers the import alone: the fixture and the input file are ready before it,
        // and syncs work again before the checks and TearDown.
        FailingDataSyncs failing;
        importInManager({rsl.string()}, {});
    }
    ASSERT_EQ(boxes.count(), 1u);
    const std::string& closing = boxes.boxes()[0].text;
    // The reason is worded as for a file that cannot be read, and names the path a second time.
    EXPECT_NE(closing.find("\"" + rsl.string() + "\"\n\tDer skete en fejl ved import af \"" + rsl.string()),
              std::string::npos);
}
