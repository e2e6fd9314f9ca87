/*
 * Starts small shell scripts through launchProgram and judges the call by its return value, by the
 * files the scripts leave behind and by the message boxes it shows. The third argument decides
 * whether the call waits for the program to end, which settles whether a test may read the result
 * straight away. The current folder is state of the whole process, so the fixture puts each test
 * into a fresh one and goes back afterwards.
 */
#include "ProgramLauncher/ProgramLauncher.h"

#include "platform/MessageBox.h"
#include "support/TestEnv.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <thread>

namespace fs = std::filesystem;
using zelvo::test::freshDir;

namespace {

// A file that cannot be opened reads as empty text, so a missing report shows up as a failed
// comparison.
std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A program that writes its folder and its parameters, one per line, to report.txt
// in the folder it started from.
void makeReporter(const fs::path& file) {
    // The stream is a temporary and closes at the end of this statement, before the script is
    // started; Linux refuses to run a file that is still open for writing.
    std::ofstream(file) << "#!/bin/sh\npwd > report.txt\nfor a in \"$@\"; do echo \"$a\" >> report.txt; done\n";
    fs::permissions(file, fs::perms::owner_all);
}

class ProgramLauncherTest : public testing::Test {
protected:
    void SetUp() override {
        m_start = fs::current_path();
        m_here = freshDir("here");
        fs::current_path(m_here);
    }
    void TearDown() override { fs::current_path(m_start); }

    fs::path m_start;
    fs::path m_here;
};

} // namespace

TEST_F(ProgramLauncherTest, StartsFromTheProgramsFolderAndWaits) {
    // The blank in the folder name shows that the program path is not split the way the parameters
    // are.
    const fs::path folder = freshDir("program folder");
    makeReporter(folder / "Varnok");
    EXPECT_TRUE(launchProgram((folder / "Varnok").string(), "3 0", true, false));
    EXPECT_EQ(readFile(folder / "report.txt"), folder.string() + "\n3\n0\n");
    EXPECT_EQ(fs::current_path(), m_here);
}

TEST_F(ProgramLauncherTest, BareNameStartsFromTheCurrentFolder) {
    makeReporter(m_here / "tool.sh");
    EXPECT_TRUE(launchProgram("tool.sh", "", true, true));
    EXPECT_EQ(readFile(m_here / "report.txt"), m_here.string() + "\n");
    EXPECT_EQ(fs::current_path(), m_here);
}

TEST_F(ProgramLauncherTest, ParametersReachTheProgramAsTheyAre) {
    makeReporter(m_here / "tool.sh");
    // Quotes keep blanks together; nothing else is read by a shell.
    EXPECT_TRUE(launchProgram("tool.sh", "\"two words\"  plain $(touch pwned) ;ls", true, false));
    // The quoted words stay one argument and the double blank adds no empty one, while the
    // unquoted $(touch pwned) is cut at its blank into two arguments.
    EXPECT_EQ(readFile(m_here / "report.txt"), m_here.string() + "\ntwo words\nplain\n$(touch\npwned)\n;ls\n");
    EXPECT_FALSE(fs::exists(m_here / "pwned"));
}

TEST_F(ProgramLauncherTest, StartWithoutWaitingReturnsAtOnce) {
    const fs::path folder = freshDir("bin");
    std::ofstream(folder / "slow.sh") << "#!/bin/sh\nsleep 0.3\necho done > done.txt\n";
    fs::permissions(folder / "slow.sh", fs::perms::owner_all);
    EXPECT_TRUE(launchProgram((folder / "slow.sh").string(), "", false, false));
    EXPECT_FALSE(fs::exists(folder / "done.txt"));
    EXPECT_EQ(fs::current_path(), m_here);
    // Polls for at most 200 times 25 ms, 5 seconds, and stops as soon as the file appears.
    for (int i = 0; i < 200 && !fs::exists(folder / "done.txt"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    EXPECT_TRUE(fs::exists(folder / "done.txt"));
}

TEST_F(ProgramLauncherTest, FolderThatCannotBeEnteredShowsTheErrorBox) {
    zelvo::platform::ScriptedMessageBoxes boxes;
    const std::string missing = (m_here / "no such folder").string() + "/";
    EXPECT_FALSE(launchProgram(missing + "Varnok", "3 0", true, false));
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Could not change to the directory:\n" + missing);
    EXPECT_EQ(boxes.boxes()[0].caption, "ERROR");
    EXPECT_EQ(boxes.boxes()[0].type & zelvo::platform::MB_ICONMASK, zelvo::platform::MB_ICONERROR);
    EXPECT_EQ(fs::current_path(), m_here);
}

TEST_F(ProgramLauncherTest, StartThatFailsIsReported) {
    zelvo::platform::ScriptedMessageBoxes boxes;
    const fs::path folder = freshDir("bin");
    std::ofstream(folder / "notes.txt") << "not a program";
    for (const fs::path& program : {folder / "missing", folder / "notes.txt"}) {
        // A failed start must reach the caller even when the call does not wait.
        EXPECT_FALSE(launchProgram(program.string(), "", false, false)) << program;
        EXPECT_FALSE(launchProgram(program.string(), "", true, false)) << program;
        EXPECT_EQ(fs::current_path(), m_here);
    }
    EXPECT_EQ(boxes.count(), 0u);
}
