// The whole update road against a local update server: the plotter's check
// offers the build, fetches and verifies the real updater, starts it and ends
// the program; the updater waits while the plotter still holds its mutex,
// then installs the build.
#include "KernelTestSupport.h"

#include "AutoUpdate/UpdateLayout.h"
#include "AutoUpdate/UpdateServerFixture.h"
#include "AutoUpdate/UpdateSignature.h"
#include "Exceptions/LogFileTestSupport.h"
#include "Registry/ProgramVersion.h"
#include "platform/NamedMutex.h"
#include "support/TestEnv.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace kerneltest;
using namespace zelvo::test;

namespace {

// While alive, processes that lose their parent become children of this test
// process, so that the updater the plotter starts detached can be waited for.
class AdoptOrphans {
public:
    AdoptOrphans() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~AdoptOrphans() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
};

// A child of this process running the program of that name, or -1.
pid_t childNamed(const std::string& name) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string text;
        std::getline(stat, text);
        // "pid (comm) state ppid ..."
        const auto open = text.find('('), close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::istringstream rest(text.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent == ::getpid() && text.substr(open + 1, close - open - 1) == name) return std::stoi(pid);
    }
    return -1;
}

} // namespace

TEST_F(KernelTest, UpdateCheckStartsTheVerifiedUpdaterWhichInstallsOnceThePlotterHasEnded) {
    UpdateServerRoot server;
    const TestSigningKey key;
    ZelvoKernal& k = start();
    // The program folder the update goes to, and the server that offers build 7.
    const fs::path program = freshDir("program");
    writeFileText(program / "notes.txt", "old notes");
    key.installAsTrustedKey(program);
    setUpdateSettings(program, server.settingValue());
    publishBuild(server, key, ProgramVersionNumber, ProgramReleaseNumber, 7,
                 {{"a.zip", makeZipArchive("add('notes.txt', b'new notes')\nadd('charts/new.dat', b'chart')")},
                  {"b.zip", makeZipArchive("add('tools/readme.txt', b'tools')")}});
    server.putSigned(updateVersionFolder(ProgramVersionNumber, ProgramReleaseNumber) + UpdaterServerFileName,
                     readWholeFile(VARNOK_PATH), key);

    // The plotter is running: it holds its single-instance mutex.
    auto plotterMutex = std::make_unique<zelvo::platform::NamedMutex>(MainProgramMutexName);
    ASSERT_TRUE(plotterMutex->owned());
    AdoptOrphans adopt;
    const fs::path updaterOutput = freshDir("updater") / "stderr.txt";

    boxes.push(IDYES);  // "an update is available: install it?"
    {
        StandardErrorToFile redirect(updaterOutput);
        k.checkForAutoUpdate();
        ASSERT_TRUE(eventually([&] {
            processEvents();
            return frame.closeRequests > 0 || boxes.count() > 1;
        }));
    }
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.boxes()[0].answer, IDYES);
    EXPECT_EQ(frame.closeRequests, 1) << "the plotter ends for the updater";
    EXPECT_FALSE(frame.confirmOnClose);
    EXPECT_EQ(readWholeFile(program / UpdaterFileName), readWholeFile(VARNOK_PATH));

    pid_t updater = -1;
    ASSERT_TRUE(eventually([&] { return (updater = childNamed(UpdaterFileName)) > 0; }));
    // The updater asks for the plotter to be closed and keeps waiting.
    ASSERT_TRUE(eventually([&] {
        return readWholeFile(updaterOutput).find("[message box] Zelvo+ Running!") != std::string::npos;
    })) << readWholeFile(updaterOutput);
    int status = 0;
    EXPECT_EQ(::waitpid(updater, &status, WNOHANG), 0) << "still waiting";
    EXPECT_EQ(readWholeFile(program / "notes.txt"), "old notes");

    // The plotter has ended.
    plotterMutex.reset();
    bool ended = eventually([&] { return ::waitpid(updater, &status, WNOHANG) == updater; }, std::chrono::seconds(120));
    if (!ended) {
        ::kill(updater, SIGKILL);
        ::waitpid(updater, &status, 0);
    }
    ASSERT_TRUE(ended) << readWholeFile(updaterOutput);
    const std::string output = readWholeFile(updaterOutput);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_NE(output.find("[message box] Done: Your Zelvo+ has now been updated."), std::string::npos) << output;
    EXPECT_EQ(readWholeFile(program / "notes.txt"), "new notes");
    EXPECT_EQ(readWholeFile(program / "charts" / "new.dat"), "chart");
    EXPECT_EQ(readWholeFile(program / "tools" / "readme.txt"), "tools");
    // Nothing else: no staging, backup or journal of the updater is left.
    std::vector<std::string> entries;
    for (const auto& [name, contents] : snapshotFolder(program)) entries.push_back(name);
    const std::vector<std::string> expected = {UpdaterFileName, "charts", "charts/new.dat", "notes.txt", "tools",
                                               "tools/readme.txt", UpdateKeysFileName};
    EXPECT_EQ(entries, expected);
}
