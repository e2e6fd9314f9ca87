/*
 * Exercises a mutex known by name and backed by a lock file in the runtime folder, within one
 * process, across two processes, and with awkward names or no runtime variable. An object tries
 * for the lock as it is constructed; owned, alreadyExisted and error then tell success, another
 * holder and failure apart, and tryAcquire tries again later. The tests expect XDG_RUNTIME_DIR to
 * be set when they start.
 */
#include "platform/NamedMutex.h"

#include "support/TestEnv.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace zelvo::platform;

TEST(NamedMutexTest, FirstHolderOwnsSecondSeesItExistUntilReleased) {
    auto first = std::make_unique<NamedMutex>("CZelvoCApp_test_1");
    ASSERT_TRUE(first->owned());
    EXPECT_FALSE(first->alreadyExisted());
    EXPECT_EQ(first->lockFile(), fs::path(std::getenv("XDG_RUNTIME_DIR")) / "CZelvoCApp_test_1.lock");

    // Both objects live in one process, so the lock must also exclude a second holder there, not
    // just other processes.
    NamedMutex second("CZelvoCApp_test_1");
    EXPECT_FALSE(second.owned());
    EXPECT_TRUE(second.alreadyExisted());
    EXPECT_FALSE(second.tryAcquire());

    NamedMutex other("CZelvoCApp_test_2");
    EXPECT_TRUE(other.owned());

    // Destroying the holder frees the name, but the waiting object gets it only by asking again.
    first.reset();
    EXPECT_TRUE(second.tryAcquire());
    EXPECT_TRUE(second.owned());
    second.release();
    EXPECT_FALSE(second.owned());
    NamedMutex third("CZelvoCApp_test_1");
    EXPECT_TRUE(third.owned());
}

TEST(NamedMutexTest, LockOfAnotherProcessIsSeenAndFreedWhenThatProcessDies) {
    int toParent[2];
    ASSERT_EQ(::pipe(toParent), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        NamedMutex held("CZelvoCApp_cross");
        const char ok = held.owned() ? 'y' : 'n';
        (void)!::write(toParent[1], &ok, 1);
        ::pause();  // killed by the parent: no destructor runs, like a crash
        ::_exit(0);
    }
    char ok = 0;
    // The read blocks until the child has tried for the lock, so the parent cannot get there
    // first.
    ASSERT_EQ(::read(toParent[0], &ok, 1), 1);
    EXPECT_EQ(ok, 'y');
    {
        NamedMutex mine("CZelvoCApp_cross");
        EXPECT_TRUE(mine.alreadyExisted());
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // This comes after waitpid because SIGKILL takes effect at its own time; once the child is
        // reaped, the kernel has closed its files and dropped the lock.
        EXPECT_TRUE(mine.tryAcquire());
    }
    ::close(toParent[0]);
    ::close(toParent[1]);
}

TEST(NamedMutexTest, SlashInNameStaysInRuntimeFolderAndSymlinkIsNotFollowed) {
    NamedMutex slashed("../escape/name");
    EXPECT_TRUE(slashed.owned());
    EXPECT_EQ(slashed.lockFile().parent_path(), fs::path(std::getenv("XDG_RUNTIME_DIR")));
    // Each slash becomes an underscore, so "../escape/name" is one plain file name and cannot
    // climb out of the folder.
    EXPECT_EQ(slashed.lockFile().filename(), ".._escape_name.lock");

    const fs::path victim = zelvo::test::freshDir("victim") / "victim.txt";
    const fs::path link = fs::path(std::getenv("XDG_RUNTIME_DIR")) / "planted.lock";
    // A link left by an earlier run would make create_symlink throw.
    fs::remove(link);
    fs::create_symlink(victim, link);
    NamedMutex planted("planted");
    EXPECT_FALSE(planted.owned());
    EXPECT_FALSE(planted.alreadyExisted());
    EXPECT_FALSE(planted.error().empty());
    // The link's target was never created, so its absence shows that opening the lock file did not
    // create it through the link.
    EXPECT_FALSE(fs::exists(victim));
}

TEST(NamedMutexTest, WithoutRuntimeDirAPrivateFolderBelowTmpIsUsed) {
    const std::string old = std::getenv("XDG_RUNTIME_DIR");
    ::unsetenv("XDG_RUNTIME_DIR");
    const fs::path folder = NamedMutex::runtimeFolder();
    {
        // The folder is shared by all runs of the same user, so the process id keeps two runs from
        // contending for one lock.
        NamedMutex m("CZelvoCApp_tmp_" + std::to_string(::getpid()));
        EXPECT_TRUE(m.owned());
        EXPECT_EQ(m.lockFile().parent_path(), folder);
        EXPECT_EQ(folder, fs::path("/tmp/zelvo-" + std::to_string(::getuid())));
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
        fs::remove(m.lockFile());
    }
    std::error_code ec;
    fs::remove(folder, ec);  // only when empty: another run of ours may be using it
    ::setenv("XDG_RUNTIME_DIR", old.c_str(), 1);
}
