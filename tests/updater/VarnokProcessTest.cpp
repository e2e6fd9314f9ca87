// The updater as the plotter starts it: a program of its own, run offscreen,
// whose message boxes go to standard error and take their default answers.
#include "updater/UpdateInstaller.h"

#include "AutoUpdate/UpdateLayout.h"
#include "AutoUpdate/UpdateServerFixture.h"
#include "AutoUpdate/UpdateSignature.h"
#include "Exceptions/LogFileTestSupport.h"
#include "support/TestEnv.h"

#include <chrono>
#include <cstdio>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves this declaration to the program. Passing it to posix_spawn gives the updater the
// environment of the test.
extern char** environ;

namespace fs = std::filesystem;
using namespace zelvo::test;

namespace {

// Runs Varnok with the parameters, its output in a file, and waits for its end.
struct VarnokRun {
    // Stays -1 if the program could not be started or was ended by a signal; a real exit code lies
    // between 0 and 255.
    int exitCode = -1;
    std::string output;
    // The most memory the run held, in KiB.
    long peakKiB = 0;
};

// Both output streams go to one file and not to a pipe, so the child cannot block on a full pipe
// while the parent is just polling for its end.
VarnokRun runVarnok(const std::vector<std::string>& parameters) {
    const fs::path output = freshDir("varnok") / "output.txt";
    std::vector<std::string> args = {VARNOK_PATH};
    args.insert(args.end(), parameters.begin(), parameters.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so they are taken only once args is complete; a
    // vector that grows may move its strings.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The actions run in order: standard error is opened first, then standard output is made a
    // copy of it. Sharing one file position keeps the streams from overwriting each other.
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    VarnokRun run;
    // posix_spawn returns the error number itself. The caller then sees exit code -1 and no
    // output.
    if (spawned != 0) return run;
    // Two minutes at most; a run that takes longer has hung and is ended.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    int status = 0;
    rusage usage {};
    // With WNOHANG the call returns 0 as long as the child runs. wait4 is used because it also
    // hands over the resource usage of this one child.
    while (::wait4(pid, &status, WNOHANG, &usage) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::wait4(pid, &status, 0, &usage);
            // The blocking wait before this has reaped the killed child and filled in its status,
            // so the run ends up with exit code -1.
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Linux counts this value in KiB.
    run.peakKiB = usage.ru_maxrss;
    run.output = readWholeFile(output);
    return run;
}

void expectNoWorkLeft(const fs::path& program) {
    for (const char* leftover : {StagingFolderName, BackupFolderName, JournalFileName})
        EXPECT_FALSE(fs::exists(fs::symlink_status(program / leftover))) << leftover;
}

} // namespace

// Every case first publishes a proper build and then spoils one thing. The program folder must
// afterwards hold the whole update or be exactly as before.
TEST(VarnokProcessTest, InstallsOnlyWhatTheSignedListNames) {
    UpdateServerRoot server;
    const TestSigningKey key;
    const std::string goodArchive = makeZipArchive("add('notes.txt', b'new notes')\nadd('charts/new.dat', b'chart')");
    const std::string second = makeZipArchive("add('tools/run.sh', b'#!/bin/sh\\n', system=3, attr=0o100755 << 16)");
    const std::string listRequest = fileListRequestOf(3, 4, 7);
    // Version 3, release 4, build 7: the archives lie in a folder named after the build number.
    const std::string buildFolder = updateTypeFolder(3, 4, installedTypeFolderName()) + "7/";

    struct Case {
        const char* what;
        std::function<void()> tamper;  // after the build was published as it should be
        int exitCode;
        std::string report;
    };
    // The cases fail at different stages, from the signature through the size and the digest to
    // the entries of a properly signed archive. In those that spoil b.zip the good a.zip comes
    // first in the list, so they also show that one bad archive holds back the others.
    const Case cases[] = {
        {"as published", [] {}, 0, "[message box] Done: Your Zelvo+ has now been updated."},
        {"a changed list",
         [&] { server.put(listRequest, "sha256:" + sha256Hex(goodArchive) + "=a.zip\r\n"); },
         1, "does not verify with a trusted key"},
        {"a signed list with a zero byte after \"size:\"",
         [&] {
             // Signed again after the change, so the signature holds and it is the reading of the
             // list that must refuse it. The zero byte is added as a string of length one, because
             // a literal would end there.
             server.putSigned(listRequest,
                              "sha256:" + sha256Hex(goodArchive) + " size:" + std::string(1, '\0') + "=a.zip\r\n", key);
         },
         1, "an unreadable digest or size for a.zip in the file list"},
        {"a changed archive",
         [&] {
             std::string changed = second;
             // Flips one bit and keeps the length, so the size limit is met and the digest has to
             // catch the change.
             changed.back() = static_cast<char>(changed.back() ^ 1);
             server.put(buildFolder + "b.zip", changed);
         },
         1, "b.zip does not match its digest in the file list"},
        {"a longer archive", [&] { server.put(buildFolder + "b.zip", second + "x"); }, 1,
         "is announced with " + std::to_string(second.size() + 1) + " bytes, more than the " +
             std::to_string(second.size()) + " it may have"},
        {"a missing archive", [&] { server.remove(buildFolder + "b.zip"); }, 1, "invalid status code (404)"},
        {"an entry \"../x\"",
         [&] {
             // Publishes the whole build anew, with list and signature to match, which leaves the
             // entry's name as the only reason to refuse.
             publishBuild(server, key, 3, 4, 7, {{"a.zip", makeZipArchive("add('notes.txt', b'x')\nadd('../x', b'x')")}});
         },
         1, "the entry \"../x\" is refused"},
        {"an entry \"/x\"",
         [&] { publishBuild(server, key, 3, 4, 7, {{"a.zip", makeZipArchive("add('/x', b'x')")}}); }, 1,
         "the entry \"/x\" is refused: its name is absolute"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path program = freshDir("program");
        writeFileText(program / "notes.txt", "old notes");
        // The key, the settings and the published build must be in place before tamper() runs, and
        // the snapshot comes last so that it includes the key and the settings.
        key.installAsTrustedKey(program);
        setUpdateSettings(program, server.settingValue());
        publishBuild(server, key, 3, 4, 7, {{"a.zip", goodArchive}, {"b.zip", second}});
        c.tamper();
        const auto before = snapshotFolder(program);

        const VarnokRun run = runVarnok({"3", "4"});
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_NE(run.output.find(c.report), std::string::npos) << run.output;
        if (c.exitCode == 0) {
            EXPECT_EQ(readWholeFile(program / "notes.txt"), "new notes");
            EXPECT_EQ(readWholeFile(program / "charts" / "new.dat"), "chart");
            EXPECT_TRUE(fs::exists(program / "tools" / "run.sh"));
        } else {
            // The general message must appear in addition to the particular reason.
            EXPECT_NE(run.output.find("Errors occurred, not possible to update."), std::string::npos) << run.output;
            EXPECT_EQ(snapshotFolder(program), before);
        }
        expectNoWorkLeft(program);
    }
}

// A server that sends a file list without end, or archives larger than the
// signed list gives them, is cut off at the bound: the updater's memory stays
// small, nothing is installed and nothing it sent stays in the cache folder.
TEST(VarnokProcessTest, ALyingServerIsCutOffAtTheListedSizes) {
    UpdateServerRoot server;
    const TestSigningKey key;
    const std::string archive = makeZipArchive("add('notes.txt', b'new notes')");
    const std::string typeFolder = updateTypeFolder(3, 4, installedTypeFolderName());
    const fs::path root = server.root();
    // Puts an empty file beside the requested one, whose ending tells the server how to misbehave:
    // "/t/7/a.zip" with "huge" gives "t/7/a.zip.huge" under the root. The leading slash is cut off
    // because joining an absolute path would throw the root away.
    const auto marker = [&](const std::string& request, const char* mode) {
        writeFileText(root / (request.substr(1) + "." + mode), "");
    };
    struct Case {
        const char* what;
        std::function<void()> lie;
        std::string report;
    };
    // The list has a fixed bound of 1048576 bytes, 1 MiB, since nothing has announced its size
    // yet. An archive's bound is its own listed size, and the 10 GiB announced are 10 * 1024 *
    // 1024 * 1024 = 10737418240 bytes.
    const Case cases[] = {
        {"a file list without end", [&] { marker(fileListRequestOf(3, 4, 7), "endless"); },
         "more than the 1048576 bytes"},
        {"an archive of 10 GiB announced", [&] { marker(typeFolder + "7/a.zip", "huge"); },
         "is announced with 10737418240 bytes"},
        {"an archive without end", [&] { marker(typeFolder + "7/a.zip", "endless"); },
         "more than the " + std::to_string(archive.size()) + " bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One server serves all cases from this folder, so a marker left by the case before would
        // still take effect.
        fs::remove_all(root);
        fs::create_directories(root);
        const fs::path program = freshDir("program");
        writeFileText(program / "notes.txt", "old notes");
        key.installAsTrustedKey(program);
        setUpdateSettings(program, server.settingValue());
        publishBuild(server, key, 3, 4, 7, {{"a.zip", archive}});
        c.lie();
        const auto before = snapshotFolder(program);

        const VarnokRun run = runVarnok({"3", "4"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.output.find(c.report), std::string::npos) << run.output;
        EXPECT_EQ(snapshotFolder(program), before);
        const fs::path work = updateWorkFolder("updater");
        EXPECT_FALSE(fs::exists(work / "a.zip"));
        // A list within the bound may stay behind. The existence test comes first because
        // file_size throws for a missing file.
        EXPECT_FALSE(fs::exists(work / "files.txt") && fs::file_size(work / "files.txt") > MaxFileListBytes);
        std::printf("[ peak     ] %s: the updater held at most %ld KiB\n", c.what, run.peakKiB);
        // 256 * 1024 KiB are 256 MiB, enough for the program itself but far less than the 10 GiB
        // announced.
        EXPECT_LT(run.peakKiB, 256 * 1024) << "far below what the lie would take";
    }
}

TEST(VarnokProcessTest, RunKilledBetweenSwapsIsRolledBackByTheNextStart) {
    // The forked child has to go on with the folders made below and not start the test from its
    // beginning.
    GTEST_FLAG_SET(death_test_style, "fast");
    const fs::path program = freshDir("program");
    const fs::path downloads = freshDir("downloads");
    writeFileText(program / "a.txt", "old a");
    // Points to this machine, so the run contacts no outside server. Written before the snapshot,
    // as it is part of the folder to be restored.
    setUpdateSettings(program, "http://127.0.0.1:1");
    const auto before = snapshotFolder(program);
    const std::string archive = makeZipArchive("add('a.txt', b'new a')\nadd('b.txt', b'new b')\nadd('c/d.txt', b'd')");
    writeFileText(downloads / "a.zip", archive);

    // Ends the process once two of the three files are in, leaving the journal and the backup for
    // the updater to find.
    class KillAfterTwoFiles : public InstallObserver {
        void installLog(const std::string&) override {}
        void installProgress(int) override {}
        void fileInstalled(std::size_t index, std::size_t, const fs::path&) override {
            if (index == 1) std::raise(SIGKILL);
        }
    };
    EXPECT_EXIT(
        {
            KillAfterTwoFiles observer;
            std::string reasons;
            UpdateInstaller(program, observer).install({{"a.zip", sha256Hex(archive)}}, downloads, reasons);
        },
        testing::KilledBySignal(SIGKILL), "");
    // b.txt did not exist before, so its presence proves that the kill came after a swap and there
    // is something to undo.
    ASSERT_EQ(readWholeFile(program / "b.txt"), "new b");

    // The next start undoes the killed run first, whatever it is asked.
    const VarnokRun run = runVarnok({});
    // The missing parameters make the run fail, yet the folder must be restored all the same, so
    // recovery cannot depend on a valid command line.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("invalid number of parameters"), std::string::npos) << run.output;
    EXPECT_EQ(snapshotFolder(program), before);
    expectNoWorkLeft(program);
}
