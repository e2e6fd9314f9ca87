/*
 * Checks path and file helpers against a real file system: splitting paths, existence and size
 * tests, free names, folder creation, wildcard lists, temporary files and lookup without regard to
 * case. Tests that touch the disk ask freshDir for a folder under a label of their own, fill it
 * through touch and create_directory, then compare the helper's answer with what was put there.
 * The order of steps inside a test matters, because a file made for one expectation changes the
 * answer expected by the next. The current folder and TMP belong to the whole process, so the
 * tests that set them undo that before they end.
 */
#include "Utility/FileUtility.h"
#include "Utility/StringUtility.h"

#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::string>;

// The stream is a temporary, so it is flushed and closed at the end of the statement and the
// content is on disk before the next line looks at the file. An existing file is cut to the new
// content, and "" gives a file of length zero. A failed open is not reported here; it shows up in
// the expectations that follow.
void touch(const fs::path& path, const std::string& content = "x") {
    std::ofstream(path, std::ios::binary) << content;
}

// Runs a block with the current folder set to dir.
class CurrentFolder {
public:
    // The member is initialised before the body runs, so it holds the old folder. If the change
    // fails, current_path throws and no destructor runs, which is right because nothing has
    // changed yet.
    explicit CurrentFolder(const fs::path& dir) : m_previous(fs::current_path()) { fs::current_path(dir); }
    ~CurrentFolder() { fs::current_path(m_previous); }

private:
    // current_path() returns an absolute path, so it still leads back after the folder has
    // changed.
    fs::path m_previous;
};

// The last separator of either kind ends the folder, and the last dot after it starts the
// extension. Joining the four parts of a row gives the input back: "" + "relative/dir\" + "mixed"
// + ".txt".
TEST(FileUtility, SplitPath) {
    const struct {
        const char* path;
        const char* drive;
        const char* folder;
        const char* name;
        const char* extension;
    } cases[] = {
        {"C:\\Maps\\Kort\\points.dat", "C:", "\\Maps\\Kort\\", "points", ".dat"},
        {"/home/nav/maps/y.tar.gz", "", "/home/nav/maps/", "y.tar", ".gz"},
        {"relative/dir\\mixed.txt", "", "relative/dir\\", "mixed", ".txt"},
        {"noext", "", "", "noext", ""},
        {"folder/", "", "folder/", "", ""},
        {"dir.d/file", "", "dir.d/", "file", ""},   // a dot in the folder is no extension
        {".hidden", "", "", "", ".hidden"},
        {"d:name.x", "d:", "", "name", ".x"},
        {"", "", "", "", ""},
        {"/", "", "/", "", ""},
        {"1:/x", "", "1:/", "x", ""},              // only a letter makes a drive
    };
    for (const auto& c : cases) {
        // The "?" shows whether splitPath writes all four outputs: a part it left alone would keep
        // the "?" and differ from the expected "".
        std::string drive = "?", folder = "?", name = "?", extension = "?";
        splitPath(c.path, drive, folder, name, extension);
        EXPECT_EQ(drive, c.drive) << c.path;
        EXPECT_EQ(folder, c.folder) << c.path;
        EXPECT_EQ(name, c.name) << c.path;
        EXPECT_EQ(extension, c.extension) << c.path;
        // The shorter helpers must agree with the same split. For "/home/nav/maps/y.tar.gz" the
        // title is "y.tar", the file name "y.tar.gz", the folder "/home/nav/maps/" and the path
        // without extension "/home/nav/maps/y.tar".
        EXPECT_EQ(fileTitleOf(c.path), c.name) << c.path;
        EXPECT_EQ(fileNameOf(c.path), std::string(c.name) + c.extension) << c.path;
        EXPECT_EQ(folderOf(c.path), std::string(c.drive) + c.folder) << c.path;
        EXPECT_EQ(pathWithoutExtension(c.path), std::string(c.drive) + c.folder + c.name) << c.path;
    }
    EXPECT_EQ(appendChar("abc", '/'), "abc/");
    // On POSIX a backslash is an ordinary character in a name, so without the conversion the whole
    // text would be one path component.
    EXPECT_EQ(toNativePath("Maps\\Kort\\x.dat"), fs::path("Maps/Kort/x.dat"));
}

TEST(FileUtility, ExistenceTests) {
    const fs::path dir = zelvo::test::freshDir("exist");
    touch(dir / "file.dat");
    fs::create_directory(dir / "sub");
    const std::string d = dir.string();

    EXPECT_TRUE(fileExists(d + "/file.dat"));
    EXPECT_TRUE(fileExists((d + "/file.dat").c_str()));
    EXPECT_TRUE(fileExists(dir / "file.dat"));
    EXPECT_TRUE(fileExists(d + "\\file.dat")); // a stored Windows separator
    EXPECT_FALSE(fileExists(d + "/sub"));      // a folder is no file
    EXPECT_FALSE(fileExists(d + "/missing.dat"));
    EXPECT_FALSE(fileExists(std::string()));
    // The cast selects the C string overload, where a null pointer has to answer false.
    EXPECT_FALSE(fileExists(static_cast<const char*>(nullptr)));

    EXPECT_TRUE(directoryExists(d + "/sub"));
    EXPECT_TRUE(directoryExists(d + "\\sub\\"));
    EXPECT_TRUE(directoryExists(dir / "sub"));
    EXPECT_TRUE(directoryExists((d + "/sub").c_str()));
    EXPECT_FALSE(directoryExists(d + "/file.dat"));
    EXPECT_FALSE(directoryExists(d + "/missing"));
    EXPECT_FALSE(directoryExists(std::string()));
    EXPECT_FALSE(directoryExists(static_cast<const char*>(nullptr)));

    // A named pipe must not block the test.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    // Opening a pipe for reading normally waits for a writer, and none comes here, so the answer
    // has to be found without such an open.
    EXPECT_TRUE(fileExists(dir / "pipe"));
}

TEST(FileUtility, UnreadableOrUnenterableCountsAsMissing) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the super-user";
    const fs::path dir = zelvo::test::freshDir("perm");
    touch(dir / "secret.dat");
    fs::permissions(dir / "secret.dat", fs::perms::none);
    fs::create_directory(dir / "locked");
    // Read permission without execute lets the owner list the folder but not enter it. The false
    // below therefore shows that being a folder is not enough for directoryExists.
    fs::permissions(dir / "locked", fs::perms::owner_read);
    EXPECT_FALSE(fileExists(dir / "secret.dat"));
    EXPECT_FALSE(directoryExists(dir / "locked"));
    // The folder gets its rights back so that it can be entered again once the test is over.
    fs::permissions(dir / "locked", fs::perms::owner_all);
}

TEST(FileUtility, FileSizeIsTheLowThirtyTwoBits) {
    const fs::path dir = zelvo::test::freshDir("size");
    touch(dir / "five.bin", "12345");
    EXPECT_EQ(getFileSize((dir / "five.bin").string()), 5u);
    EXPECT_EQ(getFileSize(dir / "five.bin"), 5u);
    // A missing file and an empty one both give 0, so the size alone cannot tell them apart.
    EXPECT_EQ(getFileSize((dir / "missing.bin").string()), 0u);
    EXPECT_EQ(getFileSize((dir.string() + "\\five.bin").c_str()), 5u);
    touch(dir / "empty.bin", "");
    EXPECT_EQ(getFileSize(dir / "empty.bin"), 0u);

    // A sparse file of 4 GiB + 10 bytes takes no room on disk.
    touch(dir / "big.bin", "");
    std::error_code error;
    // The one is widened before the shift, since shifting a 32-bit int by 32 is undefined. The
    // overload with an error code reports a refusal instead of throwing, which lets the test skip.
    fs::resize_file(dir / "big.bin", (std::uintmax_t{1} << 32) + 10, error);
    if (error)
        GTEST_SKIP() << "no large sparse files here: " << error.message();
    // The size is 4294967296 + 10 = 4294967306, and its low 32 bits are 10.
    EXPECT_EQ(getFileSize(dir / "big.bin"), 10u);
}

// A free path comes back unchanged; otherwise -1, -2 and so on go in before the extension until a
// name is free. Each touch takes the name just returned, which pushes the next answer one further.
TEST(FileUtility, MakeUniqueFilePath) {
    const fs::path dir = zelvo::test::freshDir("unique");
    const std::string d = dir.string() + "/";
    EXPECT_EQ(makeUniqueFilePath(d + "track.dat"), d + "track.dat");
    touch(dir / "track.dat");
    EXPECT_EQ(makeUniqueFilePath(d + "track.dat"), d + "track-1.dat");
    touch(dir / "track-1.dat");
    EXPECT_EQ(makeUniqueFilePath(d + "track.dat"), d + "track-2.dat");

    touch(dir / "noext");
    EXPECT_EQ(makeUniqueFilePath(d + "noext"), d + "noext-1");
    touch(dir / "noext-1");
    EXPECT_EQ(makeUniqueFilePath(d + "noext"), d + "noext-2");

    // A folder or an unreadable file also takes the name: nothing is overwritten.
    fs::create_directory(dir / "taken.png");
    EXPECT_EQ(makeUniqueFilePath(d + "taken.png"), d + "taken-1.png");
    touch(dir / "lines.dat");
    touch(dir / "lines-1.dat");
    // fileExists counts such a file as missing, so the search for a free name needs a test that
    // asks only whether the entry is there.
    fs::permissions(dir / "lines-1.dat", fs::perms::none);
    EXPECT_EQ(makeUniqueFilePath(d + "lines.dat"), d + "lines-2.dat");
}

TEST(FileUtility, MakeUniqueFolderPath) {
    const fs::path dir = zelvo::test::freshDir("folders");
    const std::string d = dir.string();
    EXPECT_EQ(makeUniqueFolderPath(""), "");
    // The result ends in a separator even if the argument had none and the name was free.
    EXPECT_EQ(makeUniqueFolderPath(d + "/Kort"), d + "/Kort/");
    fs::create_directory(dir / "Kort");
    EXPECT_EQ(makeUniqueFolderPath(d + "/Kort"), d + "/Kort-1/");
    // The trailing separator is set aside during the search and put back after the number. The
    // same answer as one line above also shows that the call proposes a folder without creating
    // it.
    EXPECT_EQ(makeUniqueFolderPath(d + "/Kort/"), d + "/Kort-1/");
    fs::create_directory(dir / "Kort-1");
    EXPECT_EQ(makeUniqueFolderPath(d + "/Kort"), d + "/Kort-2/");
    // A stored Windows-style path keeps its separator.
    EXPECT_EQ(makeUniqueFolderPath(d + "/Kort\\"), d + "/Kort-2\\");
    // A file of that name takes it too.
    touch(dir / "plain");
    EXPECT_EQ(makeUniqueFolderPath(d + "/plain"), d + "/plain-1/");
}

TEST(FileUtility, CreateFolderPath) {
    const fs::path dir = zelvo::test::freshDir("create");
    {
        // The relative path needs dir as the current folder. The block ends before the check, so
        // the old folder is back by then.
        CurrentFolder here(dir);
        EXPECT_TRUE(createFolderPath("a/b/c"));
    }
    EXPECT_TRUE(fs::is_directory(dir / "a" / "b" / "c"));

    EXPECT_TRUE(createFolderPath(dir.string() + "\\x\\\\y\\"));  // Windows separators, doubled one
    // Had the backslashes been taken as ordinary characters, one oddly named entry would exist
    // instead of these two levels.
    EXPECT_TRUE(fs::is_directory(dir / "x" / "y"));
    // A folder that exists already is a success. std::filesystem::create_directories returns false
    // when it creates nothing, so its plain result would not do here.
    EXPECT_TRUE(createFolderPath(dir.string() + "/x/y"));        // already there
    EXPECT_TRUE(createFolderPath(dir.string() + "/x/y/z/"));
    EXPECT_TRUE(fs::is_directory(dir / "x" / "y" / "z"));

    touch(dir / "file");
    // A regular file in the middle of the path cannot hold a folder, and the call has to report
    // that.
    EXPECT_FALSE(createFolderPath(dir.string() + "/file/below"));
    EXPECT_FALSE(fs::exists(dir / "file" / "below"));
}

TEST(FileUtility, ListFolder) {
    const fs::path dir = zelvo::test::freshDir("list");
    for (const char* name : {"y.tar.gz", "x.dat", "B.DAT", "a.dat", "readme"})
        touch(dir / name);
    for (const char* name : {"maps", "Alpha.dat"})
        fs::create_directory(dir / name);
    const std::string d = dir.string();

    // Whole lists are compared, so order counts: "a.dat" stands before "B.DAT", where byte order
    // would put the capital first. "*.*" also takes "readme", which has no dot. Removing the
    // extension takes the last one only, so "y.tar.gz" becomes "y.tar". A missing folder or an
    // empty pattern gives an empty list.
    const struct {
        std::string pattern;
        bool files, namesOnly, withoutExtension;
        Names expected;
    } cases[] = {
        {d + "/*.dat", true, true, false, {"a.dat", "B.DAT", "x.dat"}},    // case does not count
        {d + "/*.*", true, true, false, {"a.dat", "B.DAT", "readme", "x.dat", "y.tar.gz"}},
        {d + "/*", true, true, true, {"a", "B", "readme", "x", "y.tar"}},
        {d + "/?.dat", true, false, false, {d + "/a.dat", d + "/B.DAT", d + "/x.dat"}},
        {d + "\\*.gz", true, false, true, {d + "/y.tar"}},                 // Windows separator in the pattern
        {d + "/*", false, true, false, {"Alpha.dat", "maps"}},
        {d + "/*.dat", false, false, true, {d + "/Alpha"}},
        {d + "/*.none", true, true, false, {}},
        {d + "/missing/*.*", true, true, false, {}},
        {d + "/", true, true, false, {}},
        {d + "/readme", true, true, false, {"readme"}},
    };
    for (const auto& c : cases) {
        const Names listed = c.files ? listFolderFiles(c.pattern, c.namesOnly, c.withoutExtension)
                                       : listFolderFolders(c.pattern, c.namesOnly, c.withoutExtension);
        EXPECT_EQ(listed, c.expected) << c.pattern << (c.files ? " files" : " folders");
    }

    // Relative patterns name the entries relative to the current folder.
    CurrentFolder here(dir);
    // Full paths are asked for, yet bare names come back, because the folder in front of each
    // entry is the one written in the pattern.
    EXPECT_EQ(listFolderFiles("*.gz", false, false), Names{"y.tar.gz"});
    EXPECT_EQ(listFolderFolders("m*", false, false), Names{"maps"});
}

TEST(FileUtility, MakeTempFilePath) {
    const fs::path dir = zelvo::test::freshDir("temp");
    touch(dir / "lines.dat");

    // Beside the given file, so that it can be renamed over it.
    const std::string first = makeTempFilePath((dir / "lines.dat").string());
    // The checks below need a real path, and fs::file_size would throw on an empty one, so the
    // test stops here on failure.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(fs::path(first).parent_path(), dir);
    // The call creates the file, empty, and so holds the name.
    EXPECT_TRUE(fs::is_regular_file(first));
    EXPECT_EQ(fs::file_size(first), 0u);
    EXPECT_TRUE(startsWith(fs::path(first).filename().string(), "~"));
    EXPECT_NE(fs::path(first).filename().string().find("_x~"), std::string::npos);

    // The first file still exists, so the same argument has to lead to another name.
    const std::string second = makeTempFilePath((dir / "lines.dat").string());
    EXPECT_NE(first, second);

    // Without a usable folder: $TMP.
    const fs::path tmp = zelvo::test::freshDir("tmpvar");
    ::setenv("TMP", tmp.c_str(), 1);
    const std::string fromTmp = makeTempFilePath("");
    EXPECT_EQ(fs::path(fromTmp).parent_path(), tmp);
    // The folder "gone" does not exist, and the file goes to TMP just as for an empty path.
    const std::string fromMissing = makeTempFilePath((dir / "gone" / "x.dat").string());
    EXPECT_EQ(fs::path(fromMissing).parent_path(), tmp);
    ::unsetenv("TMP");
}

TEST(FileUtility, FindFileIgnoringCase) {
    const fs::path dir = zelvo::test::freshDir("companion");
    touch(dir / "chart.klw");
    touch(dir / "CHART.INF");
    fs::create_directory(dir / "other.inf");
    const std::string d = dir.string() + "/";

    // The answer carries the spelling found on disk, so a caller has to open the returned path and
    // not the one it asked for.
    EXPECT_EQ(findFileIgnoringCase(d + "chart.INF"), d + "CHART.INF");
    EXPECT_EQ(findFileIgnoringCase(d + "chart.inf"), d + "CHART.INF");
    EXPECT_EQ(findFileIgnoringCase(d + "CHART.INF"), d + "CHART.INF");
    EXPECT_EQ(findFileIgnoringCase(d + "Chart.Klw"), d + "chart.klw");
    EXPECT_EQ(findFileIgnoringCase(d + "other.INF"), "");  // a folder is no companion file
    EXPECT_EQ(findFileIgnoringCase(d + "none.inf"), "");
    EXPECT_EQ(findFileIgnoringCase(""), "");

    // The exact name wins over another spelling.
    touch(dir / "chart.inf");
    // Now "CHART.INF" and "chart.inf" both match. This needs a file system that tells case apart;
    // elsewhere the touch would only have rewritten the first file.
    EXPECT_EQ(findFileIgnoringCase(d + "chart.inf"), d + "chart.inf");
}

} // namespace
