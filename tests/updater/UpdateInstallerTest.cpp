/*
 * Installs small archives into a scratch program folder and compares the folder, the reasons text
 * and the observer's record with what should be there. The fixture's helpers share one file list,
 * one observer and two folders, so a test that installs more than once clears the list in between.
 * Tests of failed installs snapshot the folder before the attempt and demand an equal snapshot
 * afterwards. Tests of killed runs let a child process die in the middle of an install, then call
 * recovery in the parent on the folder the child left. The journal tests write the journal by hand
 * and so fix its text format.
 */
#include "updater/UpdateInstaller.h"

#include "AutoUpdate/UpdateSignature.h"
#include "AutoUpdate/UpdateServerFixture.h"
#include "Exceptions/LogFileTestSupport.h"
#include "support/HostileFiles.h"
#include "support/TestEnv.h"

#include <csignal>
#include <functional>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace zelvo::test;

namespace {

// Keeps the installer's reports for later comparison. Through onInstalled a test can also act in
// the middle of an install, because the hook runs inside the installer's own callback, between two
// files.
class RecordingObserver : public InstallObserver {
public:
    // Texts are joined without a separator, so the CR LF line ends a test looks for have to come
    // from the installer.
    void installLog(const std::string& text) override { log += text; }
    void installProgress(int permille) override { progress.push_back(permille); }
    void fileInstalled(std::size_t index, std::size_t count, const fs::path& file) override {
        // The generic form has forward slashes on every platform, which lets tests expect
        // "charts/new.dat".
        installed.push_back(file.generic_string());
        // Calling an empty std::function throws, and most tests set no hook.
        if (onInstalled) onInstalled(index, count);
    }

    std::string log;
    std::vector<int> progress;
    std::vector<std::string> installed;
    // The index counts from zero: a call with index 1 means that two files are in place.
    std::function<void(std::size_t, std::size_t)> onInstalled;
};

class UpdateInstallerTest : public testing::Test {
protected:
    // notes.txt is the file the archives replace. keep.txt is in none of them, so it shows that an
    // install leaves other files alone.
    void SetUp() override {
        m_program = freshDir("program");
        m_downloads = freshDir("downloads");
        writeFileText(m_program / "notes.txt", "old notes");
        writeFileText(m_program / "keep.txt", "kept");
    }

    // Puts the archive where the download leaves it and lists it with its digest.
    void download(const std::string& name, const std::string& bytes) {
        writeFileText(m_downloads / name, bytes);
        // The digest is taken from the same bytes, so the list is right by default; a test that
        // wants a mismatch changes the digest afterwards.
        m_files.push_back({name, sha256Hex(bytes)});
    }

    // Makes a new installer for each call, so a second install depends on nothing but the folders,
    // the list and the observer.
    bool install(std::string& reasons) {
        UpdateInstaller installer(m_program, m_observer);
        return installer.install(m_files, m_downloads, reasons);
    }

    void expectNoWorkLeft() {
        // symlink_status looks at the name itself without following it, so a dangling link left
        // under one of these names is found too.
        for (const char* leftover : {StagingFolderName, BackupFolderName, JournalFileName})
            EXPECT_FALSE(fs::exists(fs::symlink_status(m_program / leftover))) << leftover;
    }

    fs::path m_program;
    fs::path m_downloads;
    // The order counts: where two archives bring the same file, the later one wins.
    std::vector<ListedFile> m_files;
    RecordingObserver m_observer;
};

} // namespace

TEST(ArchiveEntryTest, EntriesThatMayNotBeUnpacked) {
    // A backslash separates folders just as a slash does, and a drive letter makes a name
    // absolute, on whatever system the test runs.
    const std::pair<const char*, const char*> refused[] = {
        {"", "it has no name"},
        {"../x", "steps out of its folder"},
        {"a/../../x", "steps out of its folder"},
        {"a\\..\\x", "steps out of its folder"},
        {"..", "steps out of its folder"},
        {"/x", "absolute"},
        {"\\x", "absolute"},
        {"C:x", "absolute"},
        {"a\nb", "control character"},
        {".varnok-journal", "the updater's own"},
        {".varnok-backup/notes.txt", "the updater's own"},
    };
    // The second argument tells whether the entry is a link. It is false here, so these names are
    // refused for their text alone.
    for (const auto& [name, reason] : refused)
        EXPECT_NE(refusedEntryReason(name, false).find(reason), std::string::npos) << name;
    EXPECT_NE(refusedEntryReason("plain.txt", true).find("is a link"), std::string::npos);
    // Near misses that have to pass: two dots count as a step only when they are a whole part of
    // the path, so "a..b" is fine, and the updater's own names are reserved only at the top of the
    // program folder.
    for (const char* name : {"notes.txt", "charts/a.dat", "dir/", "a..b", "x/.varnok-journal", ".config"})
        EXPECT_EQ(refusedEntryReason(name, false), "") << name;
}

TEST_F(UpdateInstallerTest, InstallsTheArchivesInListOrder) {
    // Takes the write permission from the file to be replaced. An install that simply opened it
    // for writing would fail for an ordinary user.
    fs::permissions(m_program / "notes.txt", fs::perms::owner_read | fs::perms::group_read, fs::perm_options::replace);
    // The entry "charts/" is a folder. It is unpacked like the others but does not appear among
    // the installed files below.
    download("a.zip", makeZipArchive("add('notes.txt', b'new notes')\n"
                                     "add('charts/', b'', attr=0x10)\n"
                                     "add('charts/new.dat', b'chart')"));
    // System 3 marks an entry made on Unix, whose mode stands in the upper 16 bits of the
    // attributes. That is where run.sh gets its execute permission and the second notes.txt its
    // read-only mode.
    download("b.zip", makeZipArchive("add('tools/run.sh', b'#!/bin/sh\\n', system=3, attr=0o100755 << 16)\n"
                                     "add('notes.txt', b'newer notes', system=3, attr=0o100444 << 16)"));
    std::string reasons;
    ASSERT_TRUE(install(reasons)) << reasons;

    EXPECT_EQ(readWholeFile(m_program / "notes.txt"), "newer notes");  // a later archive's file wins
    EXPECT_EQ(readWholeFile(m_program / "charts" / "new.dat"), "chart");
    EXPECT_EQ(readWholeFile(m_program / "keep.txt"), "kept");
    EXPECT_EQ(fs::status(m_program / "tools" / "run.sh").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
    // Files are reported once per path, not once per archive: both archives bring notes.txt, yet
    // it is listed a single time. The order is that of the paths, since a.zip holds notes.txt
    // before charts/new.dat.
    EXPECT_EQ(m_observer.installed, (std::vector<std::string>{"charts/new.dat", "notes.txt", "tools/run.sh"}));
    EXPECT_NE(m_observer.log.find("unpacking notes.txt unzip ok\r\n"), std::string::npos) << m_observer.log;
    // Archives are removed from the download folder once the install has succeeded.
    EXPECT_FALSE(fs::exists(m_downloads / "a.zip"));
    EXPECT_FALSE(fs::exists(m_downloads / "b.zip"));
    expectNoWorkLeft();
}

TEST_F(UpdateInstallerTest, ProgressCountsEntriesOfEachArchive) {
    // One archive of four entries: 0, 250, 500, 750 (the caller shows 1000 at the end).
    download("four.zip", makeZipArchive("add('1', b'1')\nadd('2', b'2')\nadd('3', b'3')\nadd('4', b'4')"));
    std::string reasons;
    ASSERT_TRUE(install(reasons)) << reasons;
    EXPECT_EQ(m_observer.progress, (std::vector<int>{0, 250, 500, 750}));

    // Two archives of one entry each: 0 after each.
    m_files.clear();
    // The observer outlives both installs. Without this the second comparison would see 0, 250,
    // 500, 750, 0, 0.
    m_observer.progress.clear();
    // The count starts again with each archive; a count over both archives together would give 0
    // and 500 here.
    download("one.zip", makeZipArchive("add('5', b'5')"));
    download("two.zip", makeZipArchive("add('6', b'6')"));
    ASSERT_TRUE(install(reasons)) << reasons;
    EXPECT_EQ(m_observer.progress, (std::vector<int>{0, 0}));
}

// Runs the bad archives through the separate check and, except for the wrong digest, through the
// install as well.
TEST_F(UpdateInstallerTest, RefusedArchivesInstallNothing) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
        bool wrongDigest = false;
    };
    // In the first three cases a good notes.txt precedes the bad entry. An installer that wrote
    // entries straight into the program folder would have changed that file before it met the bad
    // one, and the snapshot would show it.
    const Case cases[] = {
        {"a parent step", makeZipArchive("add('notes.txt', b'x')\nadd('../x', b'x')"),
         "the entry \"../x\" is refused: its name steps out of its folder"},
        {"an absolute name", makeZipArchive("add('notes.txt', b'x')\nadd('/x', b'x')"),
         "the entry \"/x\" is refused: its name is absolute"},
        {"a link", makeZipArchive("add('notes.txt', b'x')\nadd('l', b'/etc', system=3, attr=0o120777 << 16)"),
         "the entry \"l\" is refused: it is a link"},
        {"the journal's name", makeZipArchive("add('.varnok-journal', b'done\\n')"), "is the updater's own"},
        {"not an archive", "plain text", "it is not a ZIP archive"},
        {"another digest", makeZipArchive("add('notes.txt', b'x')"), "does not match its digest", true},
    };
    // One snapshot serves all cases, because none of them may change the folder.
    const auto before = snapshotFolder(m_program);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_files.clear();
        download("a.zip", c.bytes);
        // Changes the list and not the archive, so the ZIP itself stays readable and the digest is
        // the only thing wrong.
        if (c.wrongDigest) m_files.back().sha256 = sha256Hex("other bytes");
        UpdateInstaller installer(m_program, m_observer);
        std::string reasons;
        EXPECT_FALSE(installer.checkArchives(m_files, m_downloads, reasons));
        EXPECT_NE(reasons.find(c.reason), std::string::npos) << reasons;
        // Installing checks the entries again, whatever was checked before.
        if (!c.wrongDigest) {
            EXPECT_FALSE(installer.install(m_files, m_downloads, reasons));
            EXPECT_NE(reasons.find(c.reason), std::string::npos) << reasons;
        }
        EXPECT_EQ(snapshotFolder(m_program), before);
    }
}

// An archive that is no regular file when it is unpacked (a named pipe put in
// its place after the check) is refused at once, and nothing is installed.
TEST_F(UpdateInstallerTest, AnArchiveThatIsNoRegularFileIsRefusedAtOnce) {
    // Lists the archive with its proper name and digest first; the file behind the name is then
    // swapped for the pipe.
    download("a.zip", makeZipArchive("add('notes.txt', b'new notes')"));
    fs::remove(m_downloads / "a.zip");
    const FifoWithLateWriter fifo(m_downloads / "a.zip");
    std::vector<ArchiveEntryInfo> entries;
    std::string error;
    // Asks the reading function directly before the whole install, to fix the error text that the
    // install then passes on behind the archive's name.
    EXPECT_FALSE(listArchiveEntries(fifo.path(), entries, error));
    EXPECT_EQ(error, "it cannot be read: not a regular file");
    const auto before = snapshotFolder(m_program);
    std::string reasons;
    EXPECT_FALSE(install(reasons));
    EXPECT_EQ(reasons, "a.zip: it cannot be read: not a regular file\r\n");
    EXPECT_EQ(snapshotFolder(m_program), before);
    expectNoWorkLeft();
    // Opening a pipe for reading normally blocks until somebody opens it for writing, so a reader
    // that had waited for the writer would have hung without one.
    EXPECT_FALSE(fifo.readerWaited());
}

TEST_F(UpdateInstallerTest, ProgramFolderThatCannotTakeTheUpdateIsLeftAsItWas) {
    // The target of the link in the last case. Anything that appears in it was written through the
    // link, outside the program folder.
    const fs::path elsewhere = freshDir("elsewhere");
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> prepare;
        const char* reason;
    };
    const Case cases[] = {
        {"a folder where the update has a file", [](const fs::path& p) { fs::create_directories(p / "tools" / "run.sh"); },
         "tools/run.sh in the program folder is a folder where the update has a file"},
        {"a file where the update needs a folder", [](const fs::path& p) { writeFileText(p / "charts", "file"); },
         "charts in the program folder is a file or a link where the update needs a folder"},
        {"a link where the update needs a folder",
         [&](const fs::path& p) { fs::create_directory_symlink(elsewhere, p / "charts"); },
         "charts in the program folder is a file or a link where the update needs a folder"},
    };
    // notes.txt could be replaced without trouble in each case, so an unchanged snapshot proves
    // that one obstacle stops the whole update and not just the file it concerns.
    const std::string archive =
        makeZipArchive("add('notes.txt', b'new')\nadd('charts/new.dat', b'chart')\nadd('tools/run.sh', b'x')");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case sets up its own obstacle, so the folder is made anew. keep.txt from SetUp is
        // not written again.
        m_program = freshDir("program");
        writeFileText(m_program / "notes.txt", "old notes");
        c.prepare(m_program);
        m_files.clear();
        download("a.zip", archive);
        // Taken after prepare(), because the obstacle itself has to survive the refused install.
        const auto before = snapshotFolder(m_program);
        std::string reasons;
        EXPECT_FALSE(install(reasons));
        EXPECT_NE(reasons.find(c.reason), std::string::npos) << reasons;
        EXPECT_EQ(snapshotFolder(m_program), before);
        EXPECT_TRUE(fs::is_empty(elsewhere));
        expectNoWorkLeft();
    }
}

// Covers both kinds of undoing: a.txt existed and must get its old text back, while b.txt is new
// and must go.
TEST_F(UpdateInstallerTest, FailureBetweenSwapsIsUndone) {
    writeFileText(m_program / "a.txt", "old a");
    download("a.zip", makeZipArchive("add('a.txt', b'new a')\nadd('b.txt', b'new b')\nadd('c/d.txt', b'new d')"));
    const auto before = snapshotFolder(m_program);
    // After two files are in, the third vanishes from the staging folder.
    m_observer.onInstalled = [&](std::size_t index, std::size_t) {
        // With its staged file gone, the third swap has to fail at a moment when a.txt and b.txt
        // are already replaced.
        if (index == 1) fs::remove(m_program / StagingFolderName / "c" / "d.txt");
    };
    std::string reasons;
    EXPECT_FALSE(install(reasons));
    EXPECT_NE(reasons.find("c/d.txt: cannot replace"), std::string::npos) << reasons;
    EXPECT_NE(reasons.find("the program folder was put back as it was"), std::string::npos) << reasons;
    EXPECT_EQ(snapshotFolder(m_program), before);
    expectNoWorkLeft();
}

TEST_F(UpdateInstallerTest, KilledRunIsUndoneByRecovery) {
    // In the fast style the child is forked and goes straight on from here, so it works in the
    // folders prepared above. The threadsafe style would start the test again from its beginning
    // in the child.
    GTEST_FLAG_SET(death_test_style, "fast");
    writeFileText(m_program / "a.txt", "old a");
    download("a.zip", makeZipArchive("add('a.txt', b'new a')\nadd('b.txt', b'new b')\nadd('c/d.txt', b'new d')"));
    const auto before = snapshotFolder(m_program);
    m_observer.onInstalled = [](std::size_t index, std::size_t) {
        // SIGKILL cannot be caught, so no destructor or handler gets a chance to tidy up, much as
        // in a power cut.
        if (index == 1) std::raise(SIGKILL);
    };
    // The child's memory is lost with it, but its changes on disk remain, and the parent examines
    // those from here on.
    EXPECT_EXIT(
        {
            std::string reasons;
            install(reasons);
        },
        testing::KilledBySignal(SIGKILL), "");
    // The kill left two of three files swapped in, with the journal and the backup.
    EXPECT_EQ(readWholeFile(m_program / "a.txt"), "new a");
    EXPECT_EQ(readWholeFile(m_program / "b.txt"), "new b");
    EXPECT_TRUE(UpdateInstaller::hasJournal(m_program));

    std::string reasons;
    // Starts as false, so the true expected below must have been set by the recovery.
    bool undone = false;
    EXPECT_TRUE(recoverUnfinishedUpdate(m_program, reasons, &undone)) << reasons;
    EXPECT_TRUE(undone);
    EXPECT_EQ(snapshotFolder(m_program), before);
    expectNoWorkLeft();
    // Recovery of a folder without leftovers succeeds, so it can be called at every start.
    EXPECT_TRUE(UpdateInstaller::recover(m_program, reasons)) << "nothing left to do";
}

TEST_F(UpdateInstallerTest, JournalMarkedDoneOnlyHasItsCleanUpFinished) {
    writeFileText(m_program / "a.txt", "new a");
    fs::create_directories(m_program / BackupFolderName);
    writeFileText(m_program / BackupFolderName / "a.txt", "old a");
    // The journal is a heading followed by one step per line. The backup line alone would bring
    // back "old a", but the closing "done" says the update was complete, so the backup is
    // discarded and a.txt stays "new a".
    writeFileText(m_program / JournalFileName, "varnok journal 1\nbackup a.txt\ndone\n");
    std::string reasons;
    EXPECT_TRUE(UpdateInstaller::recover(m_program, reasons)) << reasons;
    EXPECT_EQ(readWholeFile(m_program / "a.txt"), "new a");
    expectNoWorkLeft();

    // A line cut short names a step never taken; a journal of something else is left alone.
    writeFileText(m_program / JournalFileName, "varnok journal 1\nnew b.txt\nbackup a.t");
    // Without "done" the journal is undone: "new b.txt" is a whole line, so b.txt is deleted.
    // "backup a.t" lacks its line end and is passed over, which leaves a.txt untouched.
    writeFileText(m_program / "b.txt", "new b");
    EXPECT_TRUE(UpdateInstaller::recover(m_program, reasons)) << reasons;
    EXPECT_FALSE(fs::exists(m_program / "b.txt"));
    EXPECT_EQ(readWholeFile(m_program / "a.txt"), "new a");

    // The second journal has the right heading but a path that climbs out of the program folder.
    // Undoing a "new" line deletes the named file, so such a journal must be refused as a whole.
    for (const char* journal : {"not a journal\n", "varnok journal 1\nnew ../../etc/passwd\n"}) {
        writeFileText(m_program / JournalFileName, journal);
        reasons.clear();
        EXPECT_FALSE(UpdateInstaller::recover(m_program, reasons)) << journal;
        EXPECT_TRUE(UpdateInstaller::hasJournal(m_program));
    }
}

// A run killed while it unpacks has swapped nothing in yet: what it staged is
// cleared away by the next start of either program, and nothing is undone.
TEST_F(UpdateInstallerTest, RunKilledWhileUnpackingLeavesNoStagingBehind) {
    // Two entries, so that the kill at the second finds the first already dealt with.
    download("a.zip", makeZipArchive("add('notes.txt', b'new notes')\nadd('more.txt', b'more')"));
    const auto before = snapshotFolder(m_program);
    class KillWhileUnpacking : public RecordingObserver {
    public:
        void installLog(const std::string& text) override {
            // A search backwards from position 0 can match only at the start of the text, so this
            // is a test for a prefix.
            if (text.rfind("unpacking more.txt", 0) == 0) std::raise(SIGKILL);
        }
    };
    EXPECT_EXIT(
        {
            KillWhileUnpacking observer;
            std::string reasons;
            UpdateInstaller(m_program, observer).install(m_files, m_downloads, reasons);
        },
        testing::KilledBySignal(SIGKILL), "");
    // The rest would prove nothing if the kill had left no staging folder, hence the ASSERT.
    ASSERT_TRUE(fs::exists(m_program / StagingFolderName));
    EXPECT_FALSE(UpdateInstaller::hasJournal(m_program));
    // Unfinished work is recognised by the staging folder too, not by a journal alone.
    EXPECT_TRUE(hasUnfinishedUpdate(m_program));

    std::string reasons;
    // Starts as true, so the false below shows that the recovery reported it.
    bool undone = true;
    EXPECT_TRUE(recoverUnfinishedUpdate(m_program, reasons, &undone)) << reasons;
    EXPECT_FALSE(undone);
    EXPECT_FALSE(hasUnfinishedUpdate(m_program));
    EXPECT_EQ(snapshotFolder(m_program), before);
}

TEST_F(UpdateInstallerTest, AJournalThatIsNoJournalIsNotReadAndKept) {
    // Made before the loop, so the growth it measures covers all three refusals.
    const PeakMemoryGrowth memory;
    // A pipe can block its reader and a zero device has no end, so the journal's kind and size
    // have to be settled before its content is taken in.
    for (const HostileKind kind : {HostileKind::Fifo, HostileKind::LinkToDevZero, HostileKind::SparseZeros}) {
        SCOPED_TRACE(hostileName(kind));
        placeHostileFile(kind, m_program / JournalFileName, "varnok journal 1\n");
        std::string reasons;
        EXPECT_FALSE(UpdateInstaller::recover(m_program, reasons));
        EXPECT_NE(reasons.find("cannot read the journal"), std::string::npos) << reasons;
        // An unreadable journal stays in place, so the next start still sees that an update was
        // left unfinished.
        EXPECT_TRUE(UpdateInstaller::hasJournal(m_program));
        EXPECT_EQ(readWholeFile(m_program / "notes.txt"), "old notes");
    }
    EXPECT_LT(memory.bytes(), RefusalMemoryBound);
}
