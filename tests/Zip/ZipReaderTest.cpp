/*
 * Tests the zip reader by making real archives, unpacking them and looking at the files that
 * appear. The fixture gives a test a fresh folder with `base` inside it: archives are written
 * beside `base`, which is made the current folder so that relative targets land there. Good
 * archives come from Python's zipfile or the zip command, damaged ones from patching bytes
 * afterwards. Results are checked as return values and in places through the shared lastZipResult,
 * which is preset where a stale value could pass for a new one. Running the tests needs
 * /usr/bin/python3, zip and a POSIX system.
 */
#include "Zip/ZipReader.h"

#include "support/TestEnv.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using zelvo::test::freshDir;

namespace {

// Converts Unix seconds to a Windows file time, which counts 100 ns steps from 1601: 0 becomes
// 116444736000000000. The LL constants keep the arithmetic in 64 bits.
constexpr FileTime fileTime(std::int64_t unixSeconds) {
    return static_cast<FileTime>((unixSeconds + 11644473600LL) * 10000000LL);
}
// 2021-06-15 10:20:30 as the archives' DOS time, read in UTC below.
constexpr std::int64_t DosSeconds = 1623752430;

// Binary mode and the stream buffer iterators keep each byte, line ends and blanks included. A
// file that is missing reads as an empty string, so a comparison with expected text fails instead
// of throwing.
std::string readZipFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Archives are made by Python's zipfile, which writes whatever names, attributes and
// extra fields it is given.
void makeArchive(const fs::path& archive, const std::string& body) {
    // The script is named after its archive, sample.zip.py for instance, so several archives in
    // one folder do not overwrite each other's scripts.
    const fs::path script = archive.parent_path() / (archive.filename().string() + ".py");
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before Python starts. In `ut` the result is an extra field of id, length and data:
    // ut(1, 1600000000) holds one flag byte and one four-byte time, so its length is 5. The flag
    // bits say which times follow: 1 modification, 2 access, 4 creation.
    std::ofstream(script) << "import struct, sys, zipfile\n"
                             "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
                             "def add(name, data, system=0, attr=0x20, extra=b'', method=zipfile.ZIP_DEFLATED):\n"
                             "    i = zipfile.ZipInfo(name, (2021, 6, 15, 10, 20, 30))\n"
                             "    i.create_system = system\n"
                             "    i.external_attr = attr\n"
                             "    i.extra = extra\n"
                             "    i.compress_type = method\n"
                             "    z.writestr(i, data)\n"
                             "def ut(flags, *times):\n"
                             "    data = struct.pack('<B', flags) + b''.join(struct.pack('<i', t) for t in times)\n"
                             "    return struct.pack('<HH', 0x5455, len(data)) + data\n"
                          << body << "\nz.close()\n";
    // The single quotes allow blanks in the paths; a path must not contain a single quote itself.
    const std::string command = "/usr/bin/python3 '" + script.string() + "' '" + archive.string() + "'";
    // A failed ASSERT leaves only this helper, not the test that called it. Callers that must stop
    // as well wrap the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(std::system(command.c_str()), 0) << body;
}

// Runs Python on an existing file (patching bytes of an archive).
void patchFile(const fs::path& file, const std::string& body) {
    const fs::path script = file.parent_path() / "patch.py";
    // The body works on the bytearray `b` and may change its length, since the whole file is
    // written back. Modules other than sys have to be imported by the body.
    std::ofstream(script) << "import sys\np = sys.argv[1]\nb = bytearray(open(p, 'rb').read())\n"
                          << body << "\nopen(p, 'wb').write(bytes(b))\n";
    const std::string command = "/usr/bin/python3 '" + script.string() + "' '" + file.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

// Switches the current folder for the life of the object. The destructor also runs when an ASSERT
// returns early, so a failing test does not leave the process in its own folder. The setting
// belongs to the whole process, so tests using it cannot run in parallel threads.
class CurrentFolder {
public:
    // The old folder is stored in the initialiser, before the body changes it. The new folder must
    // exist, or fs::current_path throws.
    explicit CurrentFolder(const fs::path& folder) : m_previous(fs::current_path()) { fs::current_path(folder); }
    ~CurrentFolder() { fs::current_path(m_previous); }

private:
    fs::path m_previous;
};

class ZipReaderTest : public testing::Test {
protected:
    void SetUp() override {
        // DOS times in archives are local times; read them in UTC so the expected values are fixed.
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        // `base` lies one level below the test's own folder, so a file that climbed one step out
        // of it would still land where a test can find it.
        m_dir = freshDir("zip");
        m_base = m_dir / "base";
        fs::create_directories(m_base);
    }

    // An archive holding the kinds of entries the callers meet.
    fs::path sampleArchive() {
        // The order of the add calls fixes the indexes 0 to 8 that the tests use. Unix permission
        // bits belong in the upper half of the attributes, hence the shift by 16. The text is a
        // raw string, so Python sees 'C:\\win\\x.txt' and stores single backslashes.
        const fs::path archive = m_dir / "sample.zip";
        makeArchive(archive, R"(
add('readme.txt', b'hello chart\n' * 100, attr=0x21)
add('tiles/', b'', attr=0x10)
add('tiles/t1.hgt', bytes(range(256)) * 10, system=3, attr=0o100644 << 16, extra=ut(1, 1600000000))
add('tools/run.sh', b'#!/bin/sh\necho ok\n', system=3, attr=0o100755 << 16, extra=ut(7, 1600000000, 1600000100, 1600000200))
add('/abs/inside.txt', b'abs')
add('C:\\win\\x.txt', b'win')
add('old\\..\\new.txt', b'new')
add('ro.txt', b'ro', system=3, attr=0o100444 << 16)
add('unixdir/', b'', system=3, attr=(0o40755 << 16) | 0x10)
)");
        return archive;
    }

    // secret.txt with the text, put in locked.zip (deflated) and stored.zip
    // (stored), both under the password "quayside".
    void lockedArchives(const std::string& text) {
        // secret.txt stays in m_dir and not in `base`, so a secret.txt found in `base` can only
        // have been put there by the test itself.
        std::ofstream(m_dir / "secret.txt") << text;
        // The cd happens in the shell that std::system starts and does not move the test process.
        // The && chain makes a failure of either zip call show up in the exit status.
        const std::string command = "cd '" + m_dir.string() +
                                    "' && zip -q -P quayside locked.zip secret.txt && zip -q -0 -P quayside stored.zip secret.txt";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    fs::path m_dir;
    fs::path m_base;
};

} // namespace

TEST(ZipNameTest, StoredNamesAreCutToRelativeNames) {
    // The expected cuts drop everything through the last framed parent step, then a drive prefix
    // and leading separators. "a/../../x" shows the limit: removing "a/../" leaves "../x", whose
    // parent step has no separator in front and so remains.
    const std::pair<const char*, const char*> cases[] = {
        {"a/b/../c.txt", "c.txt"},
        {"a\\..\\b\\..\\c", "c"},
        {"x:y", "y"},
        {"\\\\dir\\f", "dir\\f"},
        {"C:\\a\\..\\b.txt", "b.txt"},
        {"/tiles/t1.hgt", "tiles/t1.hgt"},
        {"plain.txt", "plain.txt"},
        {"", ""},
        {"dir/", "dir/"},
        // Parent steps that are not framed by separators survive the cut ...
        {"../x", "../x"},
        {"a/../../x", "../x"},
    };
    for (const auto& [stored, cut] : cases) EXPECT_EQ(cutZipEntryName(stored), cut) << stored;

    // ... and are what marks a name as climbing out of its folder.
    const std::pair<const char*, bool> climbs[] = {
        {"../x", true}, {"..\\x", true}, {"a/..", true}, {"..", true}, {"a/../b", true},
        {"a..b/c", false}, {"...", false}, {"tiles/t1.hgt", false}, {"", false}, {".hidden/..x", false},
    };
    // A step counts only if it is exactly two dots between separators or at an end of the name.
    // "a/../b" is therefore flagged although it would end up inside the folder, while "..." and
    // "..x" are ordinary names.
    for (const auto& [path, expected] : climbs) EXPECT_EQ(zipPathClimbsOut(path), expected) << path;
}

TEST_F(ZipReaderTest, SummaryAndEntryInformation) {
    CurrentFolder here(m_base);
    ZipHandle* zip = openZipFile(sampleArchive());
    ASSERT_NE(zip, nullptr);
    EXPECT_EQ(lastZipResult, ZIP_SUCCESS);

    ZipEntry entry;
    // Filled with junk so that the checks below prove the summary clears the fields and does not
    // just leave them alone.
    entry.name = "junk";
    entry.attributes = 7;
    // Index -1 asks for a summary of the archive: entry.index then holds the number of entries, 9
    // here, so the valid indexes are 0 to 8.
    ASSERT_EQ(getZipItem(zip, -1, entry), ZIP_SUCCESS);
    EXPECT_EQ(entry.index, 9);
    EXPECT_EQ(entry.name, "");
    EXPECT_EQ(entry.attributes, 0u);
    EXPECT_EQ(entry.modificationTime, 0u);
    EXPECT_EQ(entry.uncompressedSize, 0);

    // Times are kept in Unix seconds and converted with fileTime in the comparison, which keeps
    // the table readable.
    struct Expected {
        int index;
        const char* name;
        std::uint32_t attributes;
        std::int64_t modified, accessed, created;
    };
    // Attributes are Windows bits: 0x1 read-only, 0x10 folder, 0x20 archive. The entries made as
    // Unix ones get 0x20 in addition to what their mode gives, so ro.txt with mode 0444 becomes
    // 0x21 and unixdir/ becomes 0x30. The entries made with system 0 keep the bits they were
    // given, which is why tiles/ is plain 0x10.
    const Expected expected[] = {
        {0, "readme.txt", 0x21, DosSeconds, DosSeconds, DosSeconds},
        {1, "tiles/", 0x10, DosSeconds, DosSeconds, DosSeconds},
        // Only the modification time in the extended timestamp: the others keep the DOS time.
        {2, "tiles/t1.hgt", 0x20, 1600000000, DosSeconds, DosSeconds},
        {3, "tools/run.sh", 0x20, 1600000000, 1600000100, 1600000200},
        {4, "abs/inside.txt", 0x20, DosSeconds, DosSeconds, DosSeconds},
        {5, "win\\x.txt", 0x20, DosSeconds, DosSeconds, DosSeconds},
        {6, "new.txt", 0x20, DosSeconds, DosSeconds, DosSeconds},
        {7, "ro.txt", 0x21, DosSeconds, DosSeconds, DosSeconds},
        {8, "unixdir/", 0x30, DosSeconds, DosSeconds, DosSeconds},
    };
    // Backwards first: a lower index walks the archive from its start again.
    for (int k = 8; k >= 0; --k) {
        const Expected& e = expected[k];
        SCOPED_TRACE(e.name);
        ASSERT_EQ(getZipItem(zip, e.index, entry), ZIP_SUCCESS);
        EXPECT_EQ(entry.index, e.index);
        EXPECT_EQ(entry.name, e.name);
        EXPECT_EQ(entry.attributes, e.attributes);
        EXPECT_EQ(entry.modificationTime, fileTime(e.modified));
        EXPECT_EQ(entry.accessTime, fileTime(e.accessed));
        EXPECT_EQ(entry.creationTime, fileTime(e.created));
    }
    ASSERT_EQ(getZipItem(zip, 2, entry), ZIP_SUCCESS);
    // 256 byte values repeated 10 times make 2560 bytes. The repetition lets deflate shrink them,
    // but the exact compressed size depends on the library, so only its bounds are checked.
    EXPECT_EQ(entry.uncompressedSize, 2560);
    EXPECT_GT(entry.compressedSize, 0);
    EXPECT_LT(entry.compressedSize, 2560);
    // Asking for the same index again, into a fresh entry, must give the same answer as the first
    // time.
    ZipEntry again;
    ASSERT_EQ(getZipItem(zip, 2, again), ZIP_SUCCESS);
    EXPECT_EQ(again.name, entry.name);
    EXPECT_EQ(again.compressedSize, entry.compressedSize);

    // 9 is one past the last index, and -2 lies just below the special value -1. The entry is
    // filled with junk before each call, because a refused call must clear it: a caller that
    // ignores the code then sees no data of an earlier entry.
    for (int bad : {9, -2, 1000}) {
        entry.index = 5;
        entry.name = "junk";
        entry.uncompressedSize = 99;
        EXPECT_EQ(getZipItem(zip, bad, entry), ZIP_FAULTY_ARGUMENTS) << bad;
        EXPECT_EQ(lastZipResult, ZIP_FAULTY_ARGUMENTS);
        EXPECT_EQ(entry.index, 0);
        EXPECT_EQ(entry.name, "");
        EXPECT_EQ(entry.uncompressedSize, 0);
    }
    EXPECT_EQ(closeZip(zip), ZIP_SUCCESS);
}

TEST_F(ZipReaderTest, UnpacksEveryEntryByItsOwnNameWithTimesAndPermissions) {
    CurrentFolder here(m_base);
    ZipHandle* zip = openZipFile(sampleArchive());
    ASSERT_NE(zip, nullptr);
    ZipEntry summary;
    ASSERT_EQ(getZipItem(zip, -1, summary), ZIP_SUCCESS);
    // This is the way a caller unpacks a whole archive: summary first, then entry after entry,
    // using the cut name as a target relative to the current folder. "win\x.txt" therefore ends up
    // as base/win/x.txt.
    for (int i = 0; i < summary.index; ++i) {
        ZipEntry entry;
        ASSERT_EQ(getZipItem(zip, i, entry), ZIP_SUCCESS);
        EXPECT_EQ(unzipItemToFile(zip, i, entry.name), ZIP_SUCCESS) << entry.name;
    }

    // Times first: reading a file moves its access time.
    struct stat st {};
    ASSERT_EQ(::stat((m_base / "tools/run.sh").c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR) << "the execute permission of a program comes along";
    // run.sh was stored with ut(7, 1600000000, 1600000100, 1600000200), so modification and access
    // time differ and a mix-up of the two would show.
    EXPECT_EQ(st.st_mtime, 1600000000);
    EXPECT_EQ(st.st_atime, 1600000100);
    ASSERT_EQ(::stat((m_base / "readme.txt").c_str(), &st), 0);
    // 0222 covers the write bits of owner, group and others; a result of 0 means that nobody may
    // write.
    EXPECT_EQ(st.st_mode & 0222, 0u) << "read-only attribute";
    EXPECT_EQ(st.st_mtime, DosSeconds);
    ASSERT_EQ(::stat((m_base / "ro.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u);

    EXPECT_EQ(readZipFile(m_base / "tiles/t1.hgt").size(), 2560u);
    EXPECT_EQ(readZipFile(m_base / "tools/run.sh"), "#!/bin/sh\necho ok\n");
    EXPECT_EQ(readZipFile(m_base / "abs/inside.txt"), "abs");
    EXPECT_EQ(readZipFile(m_base / "win/x.txt"), "win");
    EXPECT_EQ(readZipFile(m_base / "new.txt"), "new");
    EXPECT_TRUE(fs::is_directory(m_base / "unixdir"));
    std::string readme;
    // Rebuilds the 1200 bytes the archive was given, 100 lines of 12 characters.
    for (int i = 0; i < 100; ++i) readme += "hello chart\n";
    EXPECT_EQ(readZipFile(m_base / "readme.txt"), readme);

    // An existing read-only file is not replaced; a writable one is.
    EXPECT_EQ(unzipItemToFile(zip, 0, "readme.txt"), ZIP_CANNOT_OPEN_FILE);
    EXPECT_EQ(lastZipResult, ZIP_CANNOT_OPEN_FILE);
    // The old text has 24 characters and the new one 3, so a target that was overwritten without
    // being shortened would show a leftover tail.
    std::ofstream(m_base / "new.txt") << "older and longer content";
    EXPECT_EQ(unzipItemToFile(zip, 6, "new.txt"), ZIP_SUCCESS);
    EXPECT_EQ(readZipFile(m_base / "new.txt"), "new");
    EXPECT_EQ(closeZip(zip), ZIP_SUCCESS);
}

TEST_F(ZipReaderTest, TargetsOtherThanTheEntryName) {
    CurrentFolder here(m_base);
    ZipHandle* zip = openZipFile(sampleArchive());
    ASSERT_NE(zip, nullptr);

    // A directory entry makes the folder chain and no file.
    EXPECT_EQ(unzipItemToFile(zip, 1, "tiles/t1/"), ZIP_SUCCESS);
    EXPECT_TRUE(fs::is_directory(m_base / "tiles"));
    EXPECT_TRUE(fs::is_directory(m_base / "tiles/t1"));
    EXPECT_TRUE(fs::is_empty(m_base / "tiles/t1"));

    // Windows separators in a target, and an absolute target outside the base folder.
    EXPECT_EQ(unzipItemToFile(zip, 6, "deep\\er\\renamed.txt"), ZIP_SUCCESS);
    EXPECT_EQ(readZipFile(m_base / "deep/er/renamed.txt"), "new");
    // The folder "elsewhere" does not exist yet, so this also checks that missing parents of an
    // absolute target are made.
    const fs::path elsewhere = m_dir / "elsewhere" / "copy.txt";
    EXPECT_EQ(unzipItemToFile(zip, 6, elsewhere.string()), ZIP_SUCCESS);
    EXPECT_EQ(readZipFile(elsewhere), "new");

    // A target that is a folder, or has no file name, cannot be created.
    EXPECT_EQ(unzipItemToFile(zip, 6, "tiles"), ZIP_CANNOT_OPEN_FILE);
    EXPECT_EQ(unzipItemToFile(zip, 6, "sub/"), ZIP_CANNOT_OPEN_FILE);
    EXPECT_EQ(unzipItemToFile(zip, 9, "x"), ZIP_FAULTY_ARGUMENTS);
    // -1 is accepted by getZipItem as the request for a summary, but there is no content to unpack
    // for it, so here it is refused like the index 9 past the end.
    EXPECT_EQ(unzipItemToFile(zip, -1, "x"), ZIP_FAULTY_ARGUMENTS);
    EXPECT_EQ(closeZip(zip), ZIP_SUCCESS);
}

TEST_F(ZipReaderTest, EntriesThatWouldLandOutsideTheTargetFolderAreRefused) {
    const fs::path archive = m_dir / "hostile.zip";
    // These names still climb after cutting: 'a/../../evil2.txt' becomes '../evil2.txt', and
    // 'sub/..' has no separator after its dots, so nothing is cut. Compare 'old\..\new.txt' in the
    // sample archive, which is cut to the harmless new.txt and accepted.
    makeArchive(archive, R"(
add('../evil1.txt', b'x')
add('a/../../evil2.txt', b'x')
add('..\\evil3.txt', b'x')
add('sub/..', b'x')
add('safe.txt', b'safe')
)");
    CurrentFolder here(m_base);
    ZipHandle* zip = openZipFile(archive);
    ASSERT_NE(zip, nullptr);
    ZipEntry entry;
    for (int i = 0; i < 4; ++i) {
        // The name comes from the archive, so the code is ZIP_CORRUPT; a climbing target given by
        // the caller is answered with ZIP_FAULTY_ARGUMENTS below.
        EXPECT_EQ(getZipItem(zip, i, entry), ZIP_CORRUPT) << i;
        EXPECT_EQ(entry.name, "");
        // Asking again is not served from a cache that skips the refusal.
        EXPECT_EQ(getZipItem(zip, i, entry), ZIP_CORRUPT) << i;
    }
    // One refused name does not spoil the archive: the entry after the four refused ones is still
    // read.
    ASSERT_EQ(getZipItem(zip, 4, entry), ZIP_SUCCESS);
    EXPECT_EQ(entry.name, "safe.txt");

    // Callers that pass a climbing target themselves are refused as well.
    for (const char* target : {"../evil1.txt", "..\\evil3.txt", "a/../../evil2.txt", "sub/../../evil4.txt", "..",
                               "C:\\evil5.txt", "C:evil6.txt"}) {
        // Entry 4 has a harmless name, so the refusal can only come from the target. Targets with
        // a drive letter are refused too, with or without a separator after the colon.
        EXPECT_EQ(unzipItemToFile(zip, 4, target), ZIP_FAULTY_ARGUMENTS) << target;
    }
    EXPECT_EQ(unzipItemToFile(zip, 4, "safe.txt"), ZIP_SUCCESS);
    EXPECT_EQ(closeZip(zip), ZIP_SUCCESS);

    std::vector<std::string> outside;
    // The search starts at m_dir, one level above `base`, because that is where "../evil1.txt"
    // would have landed. It goes through `base` as well.
    for (const auto& item : fs::recursive_directory_iterator(m_dir))
        if (item.path().filename().string().find("evil") != std::string::npos) outside.push_back(item.path());
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(outside.empty()) << outside.front();
    EXPECT_EQ(readZipFile(m_base / "safe.txt"), "safe");
}

TEST_F(ZipReaderTest, PasswordProtectedEntries) {
    // Deflated and stored entries, both encrypted.
    ASSERT_NO_FATAL_FAILURE(lockedArchives("waypoint list, waypoint list, waypoint list"));

    CurrentFolder here(m_base);
    // A missing or wrong password does not keep the archive from opening; it shows only when an
    // entry is unpacked. "Quayside" checks that upper and lower case matter.
    const std::pair<const char*, std::uint32_t> cases[] = {
        {nullptr, ZIP_PASSWORD_REQUIRED}, {"wrong", ZIP_PASSWORD_REQUIRED}, {"Quayside", ZIP_PASSWORD_REQUIRED},
        {"quayside", ZIP_SUCCESS}};
    for (const char* archive : {"locked.zip", "stored.zip"}) {
        for (const auto& [password, result] : cases) {
            SCOPED_TRACE(std::string(archive) + " " + (password ? password : "(none)"));
            // Removes what the successful case left behind, so the content check below reads a
            // file written in this round. Removing a file that is not there is no error.
            fs::remove(m_base / "secret.txt");
            ZipHandle* zip = openZipFile(m_dir / archive, password);
            ASSERT_NE(zip, nullptr);
            EXPECT_EQ(unzipItemToFile(zip, 0, "secret.txt"), result);
            if (result == ZIP_SUCCESS) {
                EXPECT_EQ(readZipFile(m_base / "secret.txt"), "waypoint list, waypoint list, waypoint list");
            }
            EXPECT_EQ(closeZip(zip), ZIP_SUCCESS);
        }
    }
}

// A wrong password passes the one check byte of the classic encryption once in
// 256 tries (some of these 1,500 do): the data then fails, and that is a wrong
// password too.
TEST_F(ZipReaderTest, EveryWrongPasswordIsReportedAsOne) {
    ASSERT_NO_FATAL_FAILURE(lockedArchives("waypoint list, waypoint list, waypoint list"));
    CurrentFolder here(m_base);
    for (const char* archive : {"locked.zip", "stored.zip"}) {
        // With one chance in 256 per try, 1500 guesses give about six that pass the check byte in
        // each archive, which is enough to reach the later failure for deflated as well as stored
        // data. The guesses are fixed texts, although the archives are encrypted anew on each run.
        for (int i = 0; i < 1500; ++i) {
            const std::string password = "guess" + std::to_string(i);
            ZipHandle* zip = openZipFile(m_dir / archive, password.c_str());
            ASSERT_NE(zip, nullptr);
            // ASSERT rather than EXPECT, so that a broken reader stops at the first guess and does
            // not print thousands of failures.
            ASSERT_EQ(unzipItemToFile(zip, 0, "secret.txt"), ZIP_PASSWORD_REQUIRED) << archive << " " << password;
            EXPECT_EQ(closeZip(zip), ZIP_SUCCESS);
        }
        // Even the guesses that got as far as the data must leave no partly written file.
        EXPECT_FALSE(fs::exists(m_base / "secret.txt")) << archive;
    }
}

// An entry that cannot be unpacked leaves the file at its place as it was.
TEST_F(ZipReaderTest, AFailedEntryLeavesTheFileItWouldReplace) {
    ASSERT_NO_FATAL_FAILURE(lockedArchives("new waypoints"));
    CurrentFolder here(m_base);
    // The old text differs from the archive's, so a replaced or emptied file is noticed below.
    std::ofstream(m_base / "secret.txt") << "old waypoints";
    ZipHandle* zip = openZipFile(m_dir / "locked.zip", "wrong");
    ASSERT_NE(zip, nullptr);
    EXPECT_EQ(unzipItemToFile(zip, 0, "secret.txt"), ZIP_PASSWORD_REQUIRED);
    EXPECT_EQ(closeZip(zip), ZIP_SUCCESS);
    EXPECT_EQ(readZipFile(m_base / "secret.txt"), "old waypoints");
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(m_base)) names.push_back(item.path().filename().string());
    // The folder must hold this one name: a temporary file left behind by the failed attempt would
    // appear here as a second entry.
    EXPECT_EQ(names, std::vector<std::string>{"secret.txt"});

    // The right password then replaces the same file, which shows that the old content survived
    // because the entry failed and not because the file could not be replaced.
    zip = openZipFile(m_dir / "locked.zip", "quayside");
    ASSERT_NE(zip, nullptr);
    EXPECT_EQ(unzipItemToFile(zip, 0, "secret.txt"), ZIP_SUCCESS);
    EXPECT_EQ(closeZip(zip), ZIP_SUCCESS);
    EXPECT_EQ(readZipFile(m_base / "secret.txt"), "new waypoints");
}

// An entry is unpacked no larger than the caller's bound, whatever size the
// archive gives it: past the bound nothing of it stays.
TEST_F(ZipReaderTest, AnEntryLargerThanTheCallersBoundIsNotKept) {
    // Two plain entries, one that deflate shrinks strongly and one stored as it is, so the bound
    // is checked against the unpacked size on both paths; lockedArchives adds the encrypted
    // counterparts.
    ASSERT_NO_FATAL_FAILURE(makeArchive(m_dir / "big.zip",
                                        "add('zeros.bin', bytes(1000000))\n"
                                        "add('stored.bin', b'x' * 5000, method=zipfile.ZIP_STORED)"));
    ASSERT_NO_FATAL_FAILURE(lockedArchives(std::string(5000, 'w')));
    CurrentFolder here(m_base);
    std::ofstream(m_base / "kept.bin") << "old";
    // `size` is the unpacked size of the entry, from which the bounds below are derived.
    struct Case {
        const char* archive;
        const char* password;
        int index;
        std::uint64_t size;
    };
    const Case cases[] = {
        {"big.zip", nullptr, 0, 1000000},
        {"big.zip", nullptr, 1, 5000},
        {"locked.zip", "quayside", 0, 5000},
        {"stored.zip", "quayside", 0, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.archive) + " entry " + std::to_string(c.index));
        ZipHandle* zip = openZipFile(m_dir / c.archive, c.password);
        ASSERT_NE(zip, nullptr);
        // One byte too few is the tightest bound that must fail: 4999 for an entry of 5000. The
        // target exists already, so its old content has to survive.
        EXPECT_EQ(unzipItemToFile(zip, c.index, "kept.bin", c.size - 1), ZIP_MORE_DATA);
        // The same with a target that does not exist yet: neither new.bin nor a temporary file may
        // remain.
        EXPECT_EQ(unzipItemToFile(zip, c.index, "new.bin", 1), ZIP_MORE_DATA);
        std::vector<std::string> names;
        for (const auto& item : fs::directory_iterator(m_base)) names.push_back(item.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"kept.bin"});
        EXPECT_EQ(readZipFile(m_base / "kept.bin"), "old");

        // The bound is inclusive: a limit equal to the entry's size is enough.
        EXPECT_EQ(unzipItemToFile(zip, c.index, "new.bin", c.size), ZIP_SUCCESS);
        EXPECT_EQ(fs::file_size(m_base / "new.bin"), c.size);
        // The next case expects kept.bin to be alone in the folder again.
        fs::remove(m_base / "new.bin");
        EXPECT_EQ(closeZip(zip), ZIP_SUCCESS);
    }
}

TEST_F(ZipReaderTest, DamagedArchives) {
    CurrentFolder here(m_base);
    // Not there, or not an archive at all.
    std::ofstream(m_dir / "plain.zip") << "this is not an archive";
    for (const fs::path& bad : {m_dir / "missing.zip", m_dir / "plain.zip"}) {
        // Set to success first, so the code checked below must come from this call and not from an
        // earlier failure.
        lastZipResult = ZIP_SUCCESS;
        EXPECT_EQ(openZipFile(bad), nullptr) << bad;
        EXPECT_EQ(lastZipResult, ZIP_CANNOT_OPEN_FILE);
    }

    // Stored data that no longer matches its checksum.
    const fs::path flipped = m_dir / "flipped.zip";
    // Stored and not deflated, so the thousand letters appear in the file as they are and the
    // patch can find them.
    makeArchive(flipped, "add('data.bin', b'A' * 1000, method=zipfile.ZIP_STORED)");
    // Changes one byte in the middle. The sizes still fit, so only the checksum can reveal it, and
    // the reader reports that as ZIP_INFLATE_ERROR although nothing was deflated.
    patchFile(flipped, "b[b.find(b'A' * 1000) + 500] = ord('B')");
    ZipHandle* zip = openZipFile(flipped);
    ASSERT_NE(zip, nullptr);
    EXPECT_EQ(unzipItemToFile(zip, 0, "data.bin"), ZIP_INFLATE_ERROR);
    EXPECT_EQ(closeZip(zip), ZIP_SUCCESS);

    // A broken local header, with the central directory intact.
    const fs::path header = m_dir / "header.zip";
    makeArchive(header, "add('a.txt', b'aaa')\nadd('b.txt', b'bbb')");
    // The first four bytes are the signature of a.txt's local header. The archive still opens,
    // because opening goes by the central directory, and the damage shows when entry 0 is asked
    // for.
    patchFile(header, "b[0:4] = b'XXXX'");
    zip = openZipFile(header);
    ASSERT_NE(zip, nullptr);
    ZipEntry entry;
    EXPECT_EQ(getZipItem(zip, 0, entry), ZIP_CORRUPT);
    EXPECT_EQ(unzipItemToFile(zip, 0, "a.txt"), ZIP_CORRUPT);
    EXPECT_FALSE(fs::exists(m_base / "a.txt"));
    // The handle stays usable.
    EXPECT_EQ(unzipItemToFile(zip, 1, "b.txt"), ZIP_SUCCESS);
    EXPECT_EQ(readZipFile(m_base / "b.txt"), "bbb");
    EXPECT_EQ(closeZip(zip), ZIP_SUCCESS);
}

TEST_F(ZipReaderTest, ADirectoryThatCannotBeWalkedIsRefusedAtOnce) {
    CurrentFolder here(m_base);
    // About a hundred bytes: one entry, a directory that claims 65535 of them, and
    // an extra field that runs far past the end of the file.
    const fs::path claims = m_dir / "claims.zip";
    // patchFile reads its file before changing it, so an empty one has to exist.
    std::ofstream(claims) << "";
    // Builds the archive from its three records: 31 bytes of local header and name, 47 of
    // directory record and name, and 22 of end record, 100 in all. The 0xFFFF in the directory
    // record is the extra field's length, and the two in the end record are the entry counts.
    patchFile(claims, "import struct\n"
                      "local = struct.pack('<IHHHHHIIIHH', 0x04034b50, 20, 0, 0, 0, 0, 0, 0, 0, 1, 0) + b'a'\n"
                      "central = struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 20, 20, 0, 0, 0, 0, 0, 0, 0, 1, 0xFFFF,"
                      " 0, 0, 0, 0, 0) + b'a'\n"
                      "end = struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, 0xFFFF, 0xFFFF, len(central), len(local), 0)\n"
                      "b[:] = local + central + end");
    ASSERT_LT(fs::file_size(claims), 120u);
    lastZipResult = ZIP_SUCCESS;
    ZipHandle* zip = openZipFile(claims);
    // Reached only if the archive opens after all. The walk over the claimed entries then shows
    // what that would cost before the test fails.
    if (zip) {
        // What the unpacking callers do with an archive that opens.
        ZipEntry summary;
        getZipItem(zip, -1, summary);
        for (int i = 0; i < summary.index; ++i) {
            ZipEntry entry;
            getZipItem(zip, i, entry);
        }
        closeZip(zip);
        FAIL() << "an archive that cannot hold its entries was opened";
    }
    EXPECT_EQ(lastZipResult, ZIP_CANNOT_OPEN_FILE);

    // A directory record in the middle of an archive that runs past its end: the
    // entries before it are read, it and every later one are refused without a
    // walk, and the entries before it stay readable.
    const fs::path broken = m_dir / "broken.zip";
    makeArchive(broken, "add('a.txt', b'aaa')\nadd('b.txt', b'bbb')\nadd('c.txt', b'ccc')");
    // The inner find locates the first directory record and the search goes on 4 bytes later, so
    // `at` is the record of b.txt. Offset 30 holds the two-byte length of its extra field; 65535
    // there makes the record reach past the end of the file.
    patchFile(broken, "import struct\n"
                      "at = b.find(b'PK\\x01\\x02', b.find(b'PK\\x01\\x02') + 4)\n"
                      "b[at + 30:at + 32] = struct.pack('<H', 0xFFFF)");
    zip = openZipFile(broken);
    ASSERT_NE(zip, nullptr);
    ZipEntry entry;
    EXPECT_EQ(getZipItem(zip, 0, entry), ZIP_SUCCESS);
    EXPECT_EQ(entry.name, "a.txt");
    EXPECT_EQ(getZipItem(zip, 1, entry), ZIP_CORRUPT);
    // c.txt itself is undamaged, but its record can only be found by stepping over the broken one,
    // so it is refused too.
    EXPECT_EQ(getZipItem(zip, 2, entry), ZIP_CORRUPT);
    EXPECT_EQ(unzipItemToFile(zip, 2, "c.txt"), ZIP_CORRUPT);
    // Entry 0 comes after the failures on purpose: the refusals must not have left the handle in a
    // state that blocks going back.
    EXPECT_EQ(unzipItemToFile(zip, 0, "a.txt"), ZIP_SUCCESS);
    EXPECT_EQ(readZipFile(m_base / "a.txt"), "aaa");
    EXPECT_EQ(closeZip(zip), ZIP_SUCCESS);
}

TEST(ZipHandleTest, MissingOrWrongHandles) {
    ZipEntry entry;
    // A null handle is a faulty argument for all three calls, and none of them may touch it.
    EXPECT_EQ(closeZip(nullptr), ZIP_FAULTY_ARGUMENTS);
    EXPECT_EQ(getZipItem(nullptr, 0, entry), ZIP_FAULTY_ARGUMENTS);
    EXPECT_EQ(unzipItemToFile(nullptr, 0, "x"), ZIP_FAULTY_ARGUMENTS);

    // The handle is a local variable, so closeZip has to notice the wrong mode before it frees
    // anything.
    ZipHandle wrongMode;
    wrongMode.mode = 2;
    EXPECT_EQ(getZipItem(&wrongMode, -1, entry), ZIP_WRONG_MODE);
    EXPECT_EQ(unzipItemToFile(&wrongMode, 0, "x"), ZIP_WRONG_MODE);
    EXPECT_EQ(closeZip(&wrongMode), ZIP_WRONG_MODE);
    EXPECT_EQ(lastZipResult, ZIP_WRONG_MODE);
}

TEST(ZipResultTextTest, TextsLengthsAndCutting) {
    // The last code belongs to no known result and must get the general text instead of an empty
    // one.
    const std::pair<std::uint32_t, const char*> texts[] = {
        {0x0, "Success"},
        {0x200, "Couldn't create/open file"},
        {0x700, "Zipfile is corrupt or not a zipfile"},
        {0x1000, "Correct password required"},
        {0x10000, "Caller: faulty arguments"},
        {0x80000, "Caller: mixing creation and opening of zip"},
        {0x5000000, "Zip-bug: an internal error during flation"},
        {0x123, "unknown zip result code"},
    };
    char buffer[128];
    for (const auto& [code, text] : texts) {
        // The returned length leaves out the terminating zero, as strlen does.
        EXPECT_EQ(zipResultText(code, buffer, sizeof buffer), static_cast<int>(std::strlen(text)));
        EXPECT_STREQ(buffer, text);
        // A null buffer with size 0 asks for the length alone, so a caller can find out how much
        // room it needs.
        EXPECT_EQ(zipResultText(code, nullptr, 0), static_cast<int>(std::strlen(text)));
    }

    char small[10];
    // Ten bytes hold nine characters and the terminating zero, so the text is cut to "Zipfile i".
    // The return value is still the full length of 35, from which a caller can tell that the text
    // was cut.
    EXPECT_EQ(zipResultText(0x700, small, sizeof small), 35);
    EXPECT_STREQ(small, "Zipfile i");
    small[0] = 'q';
    // With size 0 not even a terminating zero may be written, so the marker set above must
    // survive.
    zipResultText(0x700, small, 0);
    EXPECT_EQ(small[0], 'q') << "size 0 copies nothing";

    // ZIP_LAST_RESULT is not a result itself: it asks for the text of whatever lastZipResult
    // holds, here 0x800 with a text of 18 characters.
    lastZipResult = 0x800;
    EXPECT_EQ(zipResultText(ZIP_LAST_RESULT, buffer, sizeof buffer), 18);
    EXPECT_STREQ(buffer, "Error reading file");
}
