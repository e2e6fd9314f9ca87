/*
 * Starts another program from that program's own folder. launchProgram splits the path, enters the
 * folder and hands the file name and the split parameters to startProgram. RestoreCurrentFolder is
 * set up before the folder changes, so each way out brings the old one back; with wait, that
 * happens only after the program has ended.
 */
#include "ProgramLauncher/ProgramLauncher.h"

#include "Utility/FileUtility.h"
#include "platform/MessageBox.h"
#include "platform/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <cerrno>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <vector>

extern char** environ;

namespace {

class RestoreCurrentFolder {
public:
    // If the current folder cannot be read, m_error stays set and the destructor changes nothing.
    RestoreCurrentFolder() { m_folder = std::filesystem::current_path(m_error); }
    ~RestoreCurrentFolder() {
        if (!m_error) std::filesystem::current_path(m_folder, m_error);
    }

private:
    std::filesystem::path m_folder;
    std::error_code m_error;
};

// The flag any tells an empty quoted parameter from no parameter at all: a "b c" "" gives a, then
// b c, then an empty text, while repeated blanks add nothing.
std::vector<std::string> splitParameters(const std::string& parameters) {
    std::vector<std::string> list;
    std::string current;
    bool inQuotes = false;
    bool any = false;
    for (char c : parameters) {
        if (c == '"') {
            inQuotes = !inQuotes;
            any = true;
        } else if ((c == ' ' || c == '\t') && !inQuotes) {
            if (any) list.push_back(current);
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any) list.push_back(current);
    return list;
}

// Starts the program; with wait, waits for it. A program started without waiting
// outlives the caller's interest: the updater, for one, is started right before
// the plotter quits.
bool startProgram(const std::string& program, const std::vector<std::string>& parameters, bool wait) {
    std::vector<std::string> args = {program};
    args.insert(args.end(), parameters.begin(), parameters.end());
    // These pointers lead into the strings of args, which must stay unchanged until the spawn; the
    // closing null marks the end of the list.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
    if (wait) {
        int status = 0;
        // A signal can interrupt the wait, which is then taken up again. The exit status is not
        // passed on: true means started, not succeeded.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    return true;
}

} // namespace

bool launchProgram(const std::string& path, const std::string& parameters, bool wait, bool /*hidden*/) {
    zelvo::platform::WaitCursor waitCursor;
    std::string drive, folder, name, extension;
    splitPath(path, drive, folder, name, extension);
    RestoreCurrentFolder restore;

    const std::string directory = drive + folder;
    if (!directory.empty()) {
        std::error_code error;
        std::filesystem::current_path(toNativePath(directory), error);
        if (error) {
            zelvo::platform::messageBox("Could not change to the directory:\n" + directory, "ERROR",
                                        MB_ICONERROR | MB_TASKMODAL);
            return false;
        }
    }
    // Relative to the folder just entered, never looked up along PATH.
    return startProgram("./" + name + extension, splitParameters(parameters), wait);
}
