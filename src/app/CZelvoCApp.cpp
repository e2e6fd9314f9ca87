#include "app/CZelvoCApp.h"

#include "AutoUpdate/UpdateRecovery.h"
#include "DepthDB/DepthDB.h"
#include "Exceptions/Logger.h"
#include "Exceptions/ZelvoCException.h"
#include "FastPlot/FastPlotBackup.h"
#include "FastPlot/FastPlotDB.h"
#include "LanguageManager/LanguageManager.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "RouteManager/RouteManager.h"
#include "Settings/RegistrySnapshot.h"
#include "Utility/FileUtility.h"
#include "ZelvoDialog/LanguageTexts.h"
#include "ZelvoDialog/PickDialogs.h"
#include "ZelvoDialog/SimpleInputDialog.h"
#include "ZelvoKernal/ZelvoKernal.h"
#include "ZelvoMenu/ZelvoMenu.h"
#include "app/CMainFrame.h"
#include "app/FrameKernel.h"
#include "app/TerminationSignals.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFolder.h"
#include "platform/SettingsStore.h"
#include "platform/WaitCursor.h"
#include "platform/WindowPlacement.h"
#include "platform/X11WindowManager.h"
#include "platform/dialogs/Dialog.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QRect>
#include <QScreen>
#include <QStringList>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using zelvo::platform::messageBox;

namespace {

// The frame's view of the kernel.
class KernelLink : public FrameKernel {
public:
    explicit KernelLink(ZelvoKernal& kernel) : m_kernel(kernel) {}
    bool singleStep() override { return m_kernel.singleStep(); }
    void writeSettingsToRegistry() override { m_kernel.writeSettingsToRegistry(); }
    bool simulateReceivedCommString(const std::string& text) override {
        return m_kernel.simulateReceivedCommString(text);
    }
    bool doCommandById(int commandId) override { return m_kernel.doCommandById(commandId); }
    void getCommandCheckAndEnableFlags(int commandId, bool& checked, bool& enabled, bool& radio) override {
        m_kernel.getCommandCheckAndEnableFlags(commandId, checked, enabled, radio);
    }
    void autoFitMapViews() override { m_kernel.autoFitMapViews(); }

private:
    ZelvoKernal& m_kernel;
};

// The folder as a path, whether the setting closes it with a separator or not.
fs::path programFolderPath() {
    std::string folder;
    if (getSystemPath(folder) && !folder.empty()) return toNativePath(joinPath(folder, ""));
    return zelvo::platform::programFolder();
}

// Screen bits per pixel below which the navigator is asked whether to go on.
constexpr int kLeastBitsPerPixel = 16;

// The file this process runs from, as it was when it started.
struct RunningProgram {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
};

std::optional<RunningProgram> runningProgram() {
    char link[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", link, sizeof link - 1);
    struct stat image {};
    if (length <= 0 || ::stat("/proc/self/exe", &image) != 0) return std::nullopt;
    std::string path(link, static_cast<std::size_t>(length));
    constexpr std::string_view deleted = " (deleted)";
    if (path.ends_with(deleted)) path.erase(path.size() - deleted.size());
    return RunningProgram{path, image.st_dev, image.st_ino};
}

// True when the file at the program's path is no longer the one that runs.
bool replacedOnDisk(const RunningProgram& program) {
    struct stat file {};
    return ::stat(program.path.c_str(), &file) == 0 && (file.st_dev != program.device || file.st_ino != program.inode);
}

// Runs the program file anew in this process, with the same arguments; returns
// only when that fails.
void restartAs(const std::string& path) {
    const QStringList arguments = QCoreApplication::arguments();
    std::vector<std::string> texts;
    for (const QString& argument : arguments) texts.push_back(argument.toStdString());
    if (texts.empty()) texts.push_back(path);
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    ::execv(path.c_str(), argv.data());
}

// The main window's place and size out of maximised (a window manager keeps
// the place the window asked for before it was maximised). Where no manager
// runs (a bare X server) nobody maximises the window: it takes the whole work
// area itself, and is given its normal place when a manager comes.
QRect normalPlace(const QRect& workArea, bool windowManagerRuns) {
    return windowManagerRuns ? zelvo::platform::mainWindowNormalPlace(workArea) : workArea;
}

} // namespace

CZelvoCApp::CZelvoCApp(bool anotherInstanceRuns) : m_anotherInstanceRuns(anotherInstanceRuns) {}

CZelvoCApp::~CZelvoCApp() { exitInstance(0); }

bool CZelvoCApp::initInstance() {
    try {
        return startUp();
    } catch (const ZelvoCException& e) {
        ZELVO_LOG_CAUGHT("CZelvoCApp::InitInstance", e);
    } catch (const std::exception& e) {
        ZELVO_LOG("CZelvoCApp::InitInstance", std::string("caught an unknown exception: ") + e.what());
    } catch (...) {
        ZELVO_LOG("CZelvoCApp::InitInstance", "caught an unknown exception");
    }
    // A start that failed must not look like one that ended well.
    m_exitCode = 1;
    m_kernel.reset();
    m_frameLink.reset();
    m_frame.reset();
    return false;
}

bool CZelvoCApp::startUp() {
    showDisclaimer();
    // A second instance leaves the settings alone: it neither applies a snapshot
    // nor writes its version over the running one's.
    if (m_anotherInstanceRuns) {
        messageBox(SecondInstanceMessage, "Error", MB_OK | MB_ICONERROR | MB_TASKMODAL);
        m_exitCode = 1;
        return false;
    }
    // Nothing runs on a half-installed program folder, not even the settings.
    if (!finishUnfinishedUpdate()) {
        m_exitCode = 1;
        return false;
    }
    reportSettingsStoreProblem();
    applyPendingSettingsFile(QGuiApplication::queryKeyboardModifiers());
    writeVersionToRegistry();
    ZELVO_LOG("CZelvoCApp::InitInstance", "application initializing");
    if (!acceptDisplayDepth()) {
        m_exitCode = 0;
        return false;
    }
    backupUserPlotData();
    // Map files the store's start-up had to set aside are named to the navigator.
    setFastPlotFatalErrorDisplay([](const std::string& caption, const std::string& label, const std::string& text) {
        MultiLineEditDialog dialog;
        dialog.readOnly = true;
        dialog.title = caption;
        dialog.prompt = label;
        dialog.text = text;
        dialog.doModal();
    });
    FastPlotDB::getInstance();

    m_frame = std::make_unique<CMainFrame>();
    CMainFrame* frame = m_frame.get();
    zelvo::platform::setUiExceptionReporter(
        [frame](std::exception_ptr failure) { frame->reportFailure(CMainFrame::failureText(failure)); });
    std::string feedError;
    if (!m_frame->startFeedServer(feedError)) ZELVO_LOG("CZelvoCApp::InitInstance", "error, " + feedError);
    buildMenuBar();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        m_frame->setGeometry(normalPlace(screen->availableGeometry(), !zelvo::platform::x11WindowManagerName().empty()));
    m_frame->showMaximized();

    m_kernel = std::make_unique<ZelvoKernal>(*m_frame);
    m_kernel->initialize();
    m_frameLink = std::make_unique<KernelLink>(*m_kernel);
    m_frame->setKernal(m_frameLink.get());
    // From here on a termination signal closes the program the ordinary way, so
    // the settings are written; before, it ends the process as usual.
    m_termination = std::make_unique<TerminationSignals>([frame](int) { frame->closeWithoutQuestion(); });
    return true;
}

int CZelvoCApp::exitInstance(int result) {
    m_termination.reset();
    if (m_frame) {
        m_frame->setKernal(nullptr);
        zelvo::platform::setUiExceptionReporter(nullptr);
    }
    m_frameLink.reset();
    if (m_kernel) {
        // What the kernel's parts save as they go (the GPS its last fix, the
        // panels their places) is saved whole or not at all. The route
        // navigation and the depth database outlive the kernel until the process
        // ends; they end here, so that what they save goes in with it, before the
        // store closes.
        zelvo::platform::SettingsStore::Batch save(zelvo::platform::SettingsStore::instance());
        m_kernel.reset();
        RouteManager::release();
        DepthDB::nukeInstance();
        // This save lands after the close's save or not at all: alone it would
        // leave a store no kill leaves (these keys new, the close's keys old).
        // A full disk can refuse the close's save and take this smaller one, in
        // the room the refused one had taken in the store's log. Without either,
        // the store keeps the settings of before, whole.
        if (m_frame && m_frame->closeSaveLost())
            ZELVO_LOG("CZelvoCApp::exitInstance",
                      "error, the settings the program's parts keep as they end are not saved either");
        else
            save.commit();
    }
    m_frame.reset();
    return result;
}

bool CZelvoCApp::finishUnfinishedUpdate() {
    const fs::path folder = programFolderPath();
    if (!hasUnfinishedUpdate(folder)) return true;
    const std::optional<RunningProgram> program = runningProgram();
    std::string reasons;
    bool undone = false;
    bool recovered = false;
    {
        zelvo::platform::WaitCursor wait;
        recovered = recoverUnfinishedUpdate(folder, reasons, &undone);
    }
    if (!recovered) {
        ZELVO_LOG("CZelvoCApp::InitInstance", "error, an unfinished update could not be undone: " + reasons);
        messageBox(fillTextPlaceholders(languageText("str_UPDATE_UNFINISHED_FAILED"), {reasons}),
                   LanguageManager::getStr("str_ERROR_MSG_TITLE"), MB_OK | MB_ICONERROR | MB_TASKMODAL);
        return false;
    }
    ZELVO_LOG("CZelvoCApp::InitInstance", undone ? "an unfinished update was undone"
                                                 : "what an update left in the program folder was cleared away");
    if (!undone) return true;
    messageBox(languageText("str_UPDATE_UNFINISHED_UNDONE"), languageText("str_INFO_MSG_TITLE"),
               MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
    // The program that runs may be one the update had put in: the one put back
    // runs in its place.
    if (program && replacedOnDisk(*program)) {
        ZELVO_LOG("CZelvoCApp::InitInstance", "the program was put back as it was; it starts again: " + program->path);
        restartAs(program->path);
        ZELVO_LOG("CZelvoCApp::InitInstance", std::string("error, the program cannot start again: ") + std::strerror(errno));
        return false;
    }
    return true;
}

void CZelvoCApp::reportSettingsStoreProblem() {
    using zelvo::platform::SettingsStore;
    using Kind = zelvo::platform::SettingsStoreProblem::Kind;
    const zelvo::platform::SettingsStoreProblem& problem = SettingsStore::instance().openProblem();
    const std::string file = SettingsStore::instance().file().string();
    // The texts name the file and the reason; the one of a set-aside file says
    // where it is kept instead.
    std::vector<std::string> values = {file, problem.reason};
    const char* key = nullptr;
    switch (problem.kind) {
    case Kind::None: return;
    case Kind::SetAside:
        key = "str_SETTINGS_STORE_SET_ASIDE";
        values = {problem.reason, problem.keptAs.string()};
        break;
    case Kind::Newer: key = "str_SETTINGS_STORE_NEWER"; break;
    case Kind::Unusable: key = "str_SETTINGS_STORE_UNUSABLE"; break;
    case Kind::ReadOnly: key = "str_SETTINGS_STORE_READ_ONLY"; break;
    case Kind::NotOpened: key = "str_SETTINGS_STORE_NOT_OPENED"; break;
    }
    const std::string text = fillTextPlaceholders(languageText(key), values);
    ZELVO_LOG("CZelvoCApp::InitInstance", "error, the settings store " + file + ": " + problem.reason);
    messageBox(text, LanguageManager::getStr("str_ERROR_MSG_TITLE"), MB_OK | MB_ICONWARNING | MB_TASKMODAL);
}

void CZelvoCApp::showDisclaimer() {
    int skip = 0;
    readRegistryInt(ProductRegistryKey, "SkipAnoyingQuestion", skip);
    if (skip != 0) return;
    MultiLineEditDialog dialog;
    dialog.readOnly = true;
    dialog.title = DisclaimerCaption;
    dialog.prompt = DisclaimerLabel;
    dialog.text = DisclaimerText;
    dialog.setAutoCloseTimeout(5000);
    dialog.doModal();
}

void CZelvoCApp::applyPendingSettingsFile(Qt::KeyboardModifiers modifiers) {
    const fs::path folder = programFolderPath();
    if (modifiers & Qt::ShiftModifier) {
        if (messageBox("Enable Tracing?", "Tracing", MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_TASKMODAL) ==
            IDYES)
            Logger::setTraceEnabled(true);
    }
    if ((modifiers & Qt::ControlModifier) &&
        messageBox("Do You want to restore Zelvo+ to the factory settings?", "Restore Zelvo+",
                   MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDYES) {
        // The factory snapshot itself stays: it is read, never consumed.
        const fs::path factory = folder / FactorySettingsSnapshotFile;
        std::error_code ec;
        if (fs::is_regular_file(factory, ec)) {
            bool restored = false;
            {
                zelvo::platform::WaitCursor wait;
                restored = Registry::restoreRegistry(factory);
            }
            if (restored)
                messageBox("factory settings restored", "Success", MB_OK | MB_ICONINFORMATION);
            else
                messageBox("Failed restoring the factory settings", "Error", MB_OK | MB_ICONERROR);
        }
        return;
    }
    const fs::path pending = folder / NewSettingsSnapshotFile;
    std::error_code ec;
    if (!fs::exists(pending, ec)) return;
    bool restored = false;
    {
        zelvo::platform::WaitCursor wait;
        restored = restoreSettingsFile(pending);
    }
    if (restored)
        messageBox("Zelvo+ settings restored", "Success", MB_OK | MB_ICONINFORMATION);
    else
        messageBox("Failed restoring the Zelvo+ settings", "Error", MB_OK | MB_ICONERROR);
}

bool CZelvoCApp::restoreSettingsFile(const fs::path& file) {
    std::error_code ec;
    if (!fs::exists(file, ec)) return false;
    const bool restored = Registry::restoreRegistry(file);
    if (restored) {
        fs::remove(file, ec);
        return true;
    }
    // Kept for a look at what went wrong; out of the way of the next start.
    fs::path failed = file;
    failed += ".failed";
    fs::rename(file, failed, ec);
    if (ec) {
        ZELVO_LOG("CZelvoCApp::restoreSettingsFile", "error, could not set aside " + file.string() + ": " + ec.message());
        fs::remove(file, ec);
    }
    return false;
}

bool CZelvoCApp::acceptDisplayDepth() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int bitsPerPixel = screen ? screen->depth() : 32;
    if (bitsPerPixel >= kLeastBitsPerPixel) return true;
    const std::string question = "The display can only show " + std::to_string(bitsPerPixel) +
                                 " bits pr pixel!\nAt least 16 bits pr pixel is required.\nDo you want to run "
                                 "the Zelvo Plotter anyway?";
    return messageBox(question, "Error", MB_YESNO | MB_ICONERROR | MB_DEFBUTTON2 | MB_TASKMODAL) == IDYES;
}

void CZelvoCApp::buildMenuBar() {
    std::unique_ptr<ZelvoMenu> tree = ZelvoMenu::readMenuFile(ZelvoMenu::mainMenuFilePath());
    if (!tree) return;
    std::vector<std::string> unknown;
    tree->findUnknownCommands(unknown);
    if (!unknown.empty()) {
        MultiLineEditDialog dialog;
        dialog.title = "ERROR";
        dialog.prompt = std::to_string(unknown.size()) + " unknown commands found in the menu:";
        for (std::size_t i = 0; i < unknown.size(); ++i) dialog.text += (i ? "\r\n" : "") + unknown[i];
        dialog.doModal();
    }
    m_frame->setMenuTree(tree->createCMenu());
}
