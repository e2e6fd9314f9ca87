// Depth exchange: importing a depth file and the common depth database.
#include "KernelTestSupport.h"

#include "../DepthDB/DepthDBFixture.h"

#include "DepthDB/DepthDB.h"
#include "DepthDB/DepthRecord.h"
#include "LanguageManager/LanguageManager.h"
#include "Registry/SettingsPaths.h"
#include "Utility/TimeStamp.h"
#include "platform/dialogs/FileDialogs.h"
#include "support/TestEnv.h"

#include <filesystem>

using namespace kerneltest;
using namespace zelvo::platform;
namespace fs = std::filesystem;

namespace {

// The depth database of one test, in a folder of its own, shut down after it.
struct DatabaseInFreshFolder {
    DatabaseInFreshFolder() : folder(zelvo::test::freshDir("depthdb")) {
        // The old instance goes before the path is set, so the next one opened reads this folder.
        DepthDB::nukeInstance();
        setDepthPath(folder.string() + "/");
    }
    // Dropped here so that a later test does not go on with a database opened in this folder.
    ~DatabaseInFreshFolder() { DepthDB::nukeInstance(); }
    fs::path dat() const { return folder / "depths.dat"; }
    fs::path folder;
};

} // namespace

// The file dialog leaves the process's folder alone: the database reads the
// whole path, and only the name is remembered.
TEST_F(KernelTest, DepthFileFromAnotherFolderIsImportedAndOnlyItsNameRemembered) {
    // Declared before the kernel starts, so the kernel finds the path already set. It needs a
    // name, as a temporary would drop the database again at the end of this line.
    const DatabaseInFreshFolder database;
    ZelvoKernal& k = start();
    // A folder other than the database's own, so the import works only if the whole path is used.
    const fs::path file = zelvo::test::freshDir("neighbour") / "Neighbour.pdt";
    depthtest::writeDepthFile(file, 2, {DepthRecord(56.1, 10.1, 12.0), DepthRecord(56.2, 10.2, 13.0)});
    DepthDB::setImportFileName("Last.pdt");

    ScriptedFileDialogs files;
    // Answers are taken in order: the first command is cancelled, the second gets the file.
    files.push(std::nullopt);
    files.push(file);
    ASSERT_TRUE(k.doCommandByString("cmd_IMPORT_DEPTHS"));  // cancelled
    EXPECT_EQ(DepthDB::getImportFileName(), "Last.pdt");
    // After the cancelled command the database still holds no record, so the two found later come
    // from the import alone.
    EXPECT_TRUE(depthtest::readDepthFile(database.dat()).empty());
    ASSERT_TRUE(k.doCommandByString("cmd_IMPORT_DEPTHS"));
    EXPECT_EQ(DepthDB::getImportFileName(), "Neighbour.pdt");
    EXPECT_EQ(depthtest::readDepthFile(database.dat()).size(), 2u);
    ASSERT_EQ(files.requests().size(), 2u);
    // The first request was made while the old name was still remembered, so the dialog started
    // from it.
    EXPECT_EQ(files.requests()[0].initialFile.string(), "Last.pdt");
    EXPECT_EQ(files.requests()[0].filter, "Zelvo+ Depths (*.pdt)|*.pdt||");
    EXPECT_EQ(files.requests()[0].defaultExtension, "pdt");
}

TEST_F(KernelTest, CommonDepthDatabaseIsExportedIntoTheChosenFolder) {
    const DatabaseInFreshFolder database;
    // Written before the kernel starts, so its database opens with exactly one sounding to export.
    depthtest::writeDepthFile(database.dat(), 2, {DepthRecord(56.1, 10.1, 12.0)});
    ZelvoKernal& k = start();
    const fs::path folder = zelvo::test::freshDir("common");
    // A value unlike the chosen folder: it must appear as the starting place of the dialog and
    // then be replaced.
    DepthDB::setCommonDBExportFolder("/earlier/");
    ScriptedFileDialogs files;
    files.push(folder);
    // The command first asks whether to go on; without Yes the folder would not be asked for.
    boxes.push(IDYES);
    ASSERT_TRUE(k.doCommandByString("cmd_EXPORT_COMMON_DEPTH_DB"));
    ASSERT_EQ(files.requests().size(), 1u);
    EXPECT_EQ(files.requests()[0].initialFile.string(), "/earlier/");
    EXPECT_EQ(files.requests()[0].title, LanguageManager::getStr("str_SELECT_EXPORT_COMMON_DEPTHDB_FOLDER"));
    // The chosen folder is remembered with a slash at its end, the same form in which the earlier
    // one was passed to the dialog.
    EXPECT_EQ(DepthDB::getCommonDBExportFolder(), folder.string() + "/");
    // The file's name is built from the installation number and the time, so the test gets it from
    // the same function instead of spelling it out.
    const fs::path written = folder / DepthDB::commonDepthDBFileName(DepthDB::getInstallationNumber(), TimeStamp());
    EXPECT_EQ(depthtest::readDepthFile(written).size(), 1u);
    // The question is the only box, so a successful export reports no error.
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, LanguageManager::getStr("str_EXPORT_COMMON_DEPTHDB_TITLE"));
}

TEST_F(KernelTest, CommonDepthDatabaseExchangeStopsAtAnythingButYesAndACancelledFolderIsShown) {
    const DatabaseInFreshFolder database;
    ZelvoKernal& k = start();
    struct Case {
        const char* command;
        const char* cancelText;
    };
    const Case cases[] = {{"cmd_IMPORT_COMMON_DEPTH_DB", "str_SELECT_IMPORT_COMMON_DEPTHDB_FOLDER_CANCEL"},
                          {"cmd_EXPORT_COMMON_DEPTH_DB", "str_SELECT_EXPORT_COMMON_DEPTHDB_FOLDER_CANCEL"}};
    for (const Case& c : cases) {
        // Made anew for each command, so the counts of requests below start at zero.
        ScriptedFileDialogs files;
        for (const int answer : {IDNO, IDCANCEL}) {
            // The boxes belong to the fixture and add up over the test; clearing them makes each
            // count that of one command.
            boxes.clear();
            boxes.push(answer);
            ASSERT_TRUE(k.doCommandByString(c.command));
            EXPECT_EQ(boxes.count(), 1u) << c.command;
        }
        // Checked after both No and Cancel: neither of them may lead to the folder dialog.
        EXPECT_TRUE(files.requests().empty()) << c.command;

        boxes.clear();
        boxes.push(IDYES);
        // No folder has been queued, so the request comes back as cancelled, which is the case
        // wanted here.
        ASSERT_TRUE(k.doCommandByString(c.command));
        EXPECT_EQ(files.requests().size(), 1u);
        // Box 0 is the question and box 1 the notice about the cancelled folder, so text and
        // caption are read from index 1.
        ASSERT_EQ(boxes.count(), 2u) << c.command;
        EXPECT_EQ(boxes.boxes()[1].text, LanguageManager::getStr(c.cancelText));
        EXPECT_EQ(boxes.boxes()[1].caption, LanguageManager::getStr("str_ERROR"));
    }
}
