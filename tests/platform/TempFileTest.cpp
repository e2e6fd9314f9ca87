/*
 * Checks that a temporary file lives only as long as its object unless it is kept or committed,
 * and that a commit puts the new contents in the target's place or leaves the target as it was.
 * The tests write through TempFile, AtomicFileWriter or replaceFileAtomically, then read back
 * contents, permission bits and the number of folder entries. Those counts need freshDir to hand
 * over an empty folder, since each test asks for the same name.
 */
#include "platform/TempFile.h"

#include "support/TestEnv.h"

#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace zelvo::platform;

namespace {
// A file that cannot be opened reads as an empty string, so comparing with non-empty text also
// fails when the file is missing.
std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The stream is a temporary object, closed at the end of the statement, so the text is in the file
// before the next line runs.
void writeFile(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// Does not descend: a subdirectory counts as one entry, whatever it holds.
std::size_t entries(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

fs::perms permsOf(const fs::path& p) { return fs::status(p).permissions() & fs::perms::all; }
} // namespace

TEST(TempFileTest, NamesAreUniqueUnpredictablePrivateAndInTheGivenFolder) {
    const fs::path dir = zelvo::test::freshDir("temp");
    std::set<std::string> names;
    {
        // Growing the vector relocates earlier elements, so the count of 20 also shows that this
        // deletes none of their files.
        std::vector<TempFile> files;
        for (int i = 0; i < 20; ++i) {
            files.emplace_back(dir, "chart.", ".png");
            const fs::path& p = files.back().path();
            EXPECT_EQ(p.parent_path(), dir);
            EXPECT_EQ(p.extension(), ".png");
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test.
            EXPECT_EQ(p.filename().string().rfind("chart.", 0), 0u);
            EXPECT_EQ(permsOf(p), fs::perms::owner_read | fs::perms::owner_write);
            names.insert(p.filename().string());
        }
        EXPECT_EQ(names.size(), 20u);
        EXPECT_EQ(entries(dir), 20u);
    }
    // Dropped without keep or commit: gone.
    EXPECT_EQ(entries(dir), 0u);
    EXPECT_THROW(TempFile(dir / "missing"), std::system_error);
}

TEST(TempFileTest, KeepLeavesTheFileAndMovedFromObjectsDoNotDeleteIt) {
    const fs::path dir = zelvo::test::freshDir("temp");
    fs::path kept;
    {
        TempFile a(dir);
        ASSERT_TRUE(a.write("hello"));
        TempFile b = std::move(a);
        kept = b.keep();
    }
    // Read after the block, when the destructors of both a and b have run.
    EXPECT_EQ(readAll(kept), "hello");
}

TEST(TempFileTest, CommitReplacesTargetAndKeepsItsPermissions) {
    const fs::path dir = zelvo::test::freshDir("temp");
    const fs::path target = dir / "points.dat";
    writeFile(target, "old contents");
    // 0640 differs from a temporary file's 0600, so the group bit checked after the commit can
    // only come from the old target.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                    fs::perm_options::replace);
    TempFile t(dir, ".points.");
    ASSERT_TRUE(t.write("new"));
    std::string error;
    ASSERT_TRUE(t.commitTo(target, &error)) << error;
    EXPECT_EQ(readAll(target), "new");
    EXPECT_EQ(permsOf(target), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // t is still alive, so the commit itself, not the destructor, left no temporary file behind.
    EXPECT_EQ(entries(dir), 1u);

    // A new file gets the usual permissions of a new file, not the private ones of a temporary file.
    ::mode_t old = ::umask(022);
    // With the mask at 022, 0666 becomes 0644. The mask is process-wide, and EXPECT rather than
    // ASSERT lets a failure still reach the line restoring it.
    EXPECT_TRUE(replaceFileAtomically(dir / "fresh.txt", "x"));
    ::umask(old);
    EXPECT_EQ(permsOf(dir / "fresh.txt"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                              fs::perms::others_read);
}

TEST(TempFileTest, FailedCommitLeavesTargetAndNoTemporaryFile) {
    const fs::path dir = zelvo::test::freshDir("temp");
    fs::create_directory(dir / "target");
    writeFile(dir / "target" / "inside", "x");
    TempFile t(dir);
    ASSERT_TRUE(t.write("data"));
    std::string error;
    EXPECT_FALSE(t.commitTo(dir / "target", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_directory(dir / "target"));
    // The one entry is the target directory; t has not been destroyed yet.
    EXPECT_EQ(entries(dir), 1u);
}

TEST(TempFileTest, CommitWithoutReplaceRefusesExistingTarget) {
    const fs::path dir = zelvo::test::freshDir("temp");
    writeFile(dir / "FactoryRegUpd.urg", "factory");
    {
        TempFile t(dir);
        ASSERT_TRUE(t.write("new"));
        std::string error;
        EXPECT_FALSE(t.commitTo(dir / "FactoryRegUpd.urg", &error, false));
        EXPECT_NE(error.find("exists"), std::string::npos);
    }
    EXPECT_EQ(readAll(dir / "FactoryRegUpd.urg"), "factory");
    EXPECT_EQ(entries(dir), 1u);
    TempFile t(dir);
    ASSERT_TRUE(t.write("named"));
    ASSERT_TRUE(t.commitTo(dir / "new.zrg", nullptr, false));
    EXPECT_EQ(readAll(dir / "new.zrg"), "named");
    EXPECT_EQ(entries(dir), 2u);
}

TEST(TempFileTest, AtomicWriterWithoutCommitKeepsTheOldFile) {
    const fs::path dir = zelvo::test::freshDir("temp");
    const fs::path target = dir / "log.txt";
    writeFile(target, "old");
    {
        AtomicFileWriter writer(target);
        // A rename is atomic only within one file system, hence the target's own folder.
        EXPECT_EQ(writer.tempPath().parent_path(), dir);
        std::fputs("half of the new", writer.stream());
        // An error in the writer's owner: it never commits.
    }
    EXPECT_EQ(readAll(target), "old");
    EXPECT_EQ(entries(dir), 1u);
    {
        AtomicFileWriter writer(target);
        std::fprintf(writer.stream(), "%d lines\n", 2);
        ASSERT_TRUE(writer.commit());
    }
    EXPECT_EQ(readAll(target), "2 lines\n");
    EXPECT_EQ(entries(dir), 1u);

    std::string error;
    // A missing folder comes back as false with a message here, whereas the TempFile constructor
    // throws.
    EXPECT_FALSE(replaceFileAtomically(dir / "missing" / "f", "x", &error));
    EXPECT_FALSE(error.empty());
}
