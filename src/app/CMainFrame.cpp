/*
 * Runs the main window around a kernel that arrives only after the start. A one-shot timer drives
 * the kernel step by step, refreshes the title and posts notices about data that could not be
 * recorded. Menu choices and fed text are passed to the same kernel, and closing saves its
 * settings before the event loop ends. Until setKernal is called m_kernel is null, so the handlers
 * test it first; m_inTick and m_closing keep ticks from nesting and the timer from being armed
 * again during a close.
 */
#include "app/CMainFrame.h"

#include "Exceptions/Logger.h"
#include "Exceptions/SEHException.h"
#include "Exceptions/ZelvoCException.h"
#include "FastPlot/FastPlotDB.h"
#include "LanguageManager/LanguageManager.h"
#include "Registry/SettingsPaths.h"
#include "SetupDialogs/SplashDialog.h"
#include "Utility/StringUtility.h"
#include "Utility/TimeStamp.h"
#include "ZelvoMenu/ZelvoMenu.h"
#include "app/ExceptionDialog.h"
#include "app/FeedChannel.h"
#include "app/FrameKernel.h"
#include "app/Heartbeat.h"
#include "ZelvoDialog/LanguageTexts.h"
#include "ZelvoDialog/SimpleInputDialog.h"
#include "platform/DiskFullNotice.h"
#include "platform/MessageBox.h"
#include "platform/ProgramEnd.h"
#include "platform/SettingsStore.h"
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/PopupMenu.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The splash window goes at the first tick after this many seconds.
constexpr double kSplashSeconds = 3.0;
// Where the chart picture is drawn behind the client area (the width of a window edge).
constexpr int kBackgroundInset = 2;
// The command ids that menu items carry.
constexpr int kFirstCommandId = 1024;
constexpr int kLastCommandId = 32767;

// Both ends belong to the range: 1024 and 32767 are commands, 1023 is not. Menu items outside it
// are neither connected nor updated.
bool isCommandId(int id) { return id >= kFirstCommandId && id <= kLastCommandId; }

std::string twoDigits(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

} // namespace

CMainFrame::CMainFrame() : m_singleStepTimerElapse(HeartbeatDefaultIntervalMs), m_heartbeat(new QTimer(this)) {
    ZELVO_LOG("CMainFrame::CMainFrame", "main frame created");
    setWindowTitle(QStringLiteral("Zelvo+"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // Single shot, because each tick arms the next one itself with an interval worked out from how
    // long its work took.
    m_heartbeat->setSingleShot(true);
    connect(m_heartbeat, &QTimer::timeout, this, [this] { onHeartbeat(); });
    m_heartbeat->start(static_cast<int>(m_singleStepTimerElapse));

    m_splashDialog = std::make_unique<SplashDialog>(false, this);
    if (m_splashDialog->create(this)) {
        if (QDialog* window = m_splashDialog->window()) window->show();
        m_splashTimer = std::make_unique<ZelvoTimer>();
    } else {
        // Without a splash window m_splashTimer stays null too, and runKernelTick then skips its
        // check.
        m_splashDialog.reset();
    }
}

CMainFrame::~CMainFrame() {
    removeSplash();
    ZELVO_LOG("CMainFrame::~CMainFrame", "main frame destructed");
}

// Ends the start phase. A close agreed to before the kernel existed is carried out now; it is
// queued, so the caller returns first, and closeEvent does not ask again because the flag stays
// set.
void CMainFrame::setKernal(FrameKernel* kernel) {
    m_kernel = kernel;
    if (QWidget* chart = centralWidget()) chart->setFocus();
    if (kernel != nullptr && m_closeAgreedDuringStart) requestClose();
}

// --- heartbeat -------------------------------------------------------------------

void CMainFrame::setSingleStepTimerElapse(unsigned milliseconds) {
    // Stored first, since a tick in progress reads this value when it arms the timer at its end.
    m_singleStepTimerElapse = milliseconds;
    m_heartbeat->stop();
    // Inside a tick the tick arms the timer itself once it is done.
    if (!m_inTick && !m_closing) m_heartbeat->start(static_cast<int>(milliseconds));
}

int CMainFrame::getSingleStepTimerType() const { return heartbeatIntervalType(m_singleStepTimerElapse); }

bool CMainFrame::isHeartbeatArmed() const { return m_heartbeat->isActive(); }

// Qt gives -1 here while the timer is not running, for example inside a tick.
int CMainFrame::heartbeatRemainingMs() const { return m_heartbeat->remainingTime(); }

// One heartbeat. The timer stays stopped for the whole tick, so a failure box opened by the step,
// which runs its own event loop, does not let the kernel be stepped again underneath it.
// sincePreviousMs runs from the end of the last tick to the start of this one, and workMs covers
// the kernel step without the title update.
void CMainFrame::onHeartbeat() {
    if (m_inTick) return;
    const double sincePreviousMs = m_tickTimer.elapsedSeconds() * 1000.0;
    m_heartbeat->stop();
    m_inTick = true;
    ZelvoTimer work;
    runKernelTick();
    const double workMs = work.elapsedSeconds() * 1000.0;
    updateTitleBar();
    m_tickTimer.restart();
    m_inTick = false;
    // A close may have come in through a box during the step; arming the timer now would undo the
    // stop made by cleanup.
    if (m_closing) return;
    tellWhatCannotBeRecorded();
    m_heartbeat->start(static_cast<int>(nextHeartbeatInterval(m_singleStepTimerElapse, sincePreviousMs, workMs)));
}

// Gives the result of the kernel's step, or false without a kernel or after a failure. The splash
// check comes after the kernel test, so a start longer than three seconds keeps its splash until
// the first tick with a kernel.
bool CMainFrame::runKernelTick() {
    if (m_kernel == nullptr) return false;
    if (m_splashTimer && m_splashTimer->elapsedSeconds() > kSplashSeconds) removeSplash();
    try {
        return m_kernel->singleStep();
    } catch (...) {
        // Nothing may be thrown on into Qt's event loop. If the user chooses to go on, the next
        // tick steps the kernel as usual.
        reportFailure(failureText(std::current_exception()));
    }
    return false;
}

// Rethrows the exception to sort it by type. Anything but the two report-carrying types, a plain
// std::exception included, gets the fixed text. The pointer must not be null, so call it with
// std::current_exception() inside a catch block.
std::string CMainFrame::failureText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ZelvoCException& e) {
        return e.getReport();
    } catch (const SEHException& e) {
        return e.getReport();
    } catch (...) {
        return "unknown exception caught?";
    }
}

// Shows the failure and returns only if the user answers OK or the program is closing. Any other
// answer ends the process on the spot, without closeEvent and so without saving the settings.
void CMainFrame::reportFailure(const std::string& errorText) {
    ZELVO_LOG("CMainFrame::reportFailure", "caught an exception: " + errorText);
    ExceptionDialog dialog(this);
    dialog.text = ExceptionDialog::composeText(errorText);
    const int answer = dialog.doModal();
    // A termination signal that came while the box was open ends the run the ordinary way.
    if (answer == IDOK || m_closing) return;
    ZELVO_LOG("CMainFrame::reportFailure", "stopped after an exception");
    // _Exit runs no destructors or exit handlers and need not flush C streams, so buffered output
    // is written out here.
    std::fflush(nullptr);
    std::_Exit(255);
}

namespace {

std::string unrecordedText(zelvo::platform::Unrecorded kind) {
    return languageText(kind == zelvo::platform::Unrecorded::Tracks ? "str_DISK_FULL_TRACKS" : "str_DISK_FULL_SETTINGS");
}

} // namespace

// Turns the pending notices into message boxes. All kinds hit by a full disk share one box, joined
// as "a, b", while each failed write and each recording that could not start gets its own.
void CMainFrame::tellWhatCannotBeRecorded() {
    std::vector<std::string> texts;
    const std::vector<zelvo::platform::Unrecorded> full = zelvo::platform::takeDiskFullNotices();
    if (!full.empty()) {
        std::string what;
        for (const zelvo::platform::Unrecorded kind : full) {
            if (!what.empty()) what += ", ";
            what += unrecordedText(kind);
        }
        ZELVO_LOG("CMainFrame::tellWhatCannotBeRecorded", "error, the disk is full, not recorded: " + what);
        texts.push_back(fillTextPlaceholders(languageText("str_DISK_FULL_MSG"), {what}));
    }
    for (const zelvo::platform::WriteFailedNotice& failed : zelvo::platform::takeWriteFailedNotices()) {
        const std::string what = unrecordedText(failed.what);
        ZELVO_LOG("CMainFrame::tellWhatCannotBeRecorded",
                  "error, the folder cannot be written, not recorded: " + what + ", folder: " + failed.folder.string());
        texts.push_back(fillTextPlaceholders(languageText("str_WRITE_FAILED_MSG"), {failed.folder.string(), what}));
    }
    for (const zelvo::platform::CannotStartNotice& failed : zelvo::platform::takeCannotStartNotices()) {
        // Built in two layers: the reason is itself a language text filled with the file name,
        // gets the system's error text if there is a code, and is then placed in the outer
        // message.
        std::string failure = fillTextPlaceholders(languageText(failed.failure.c_str()), {failed.file.string()});
        if (failed.error != 0) failure += " (" + systemErrorText(failed.error) + ")";
        const std::string what = unrecordedText(failed.what);
        ZELVO_LOG("CMainFrame::tellWhatCannotBeRecorded", "error, could not start recording " + what + ": " + failure);
        texts.push_back(fillTextPlaceholders(languageText("str_CANNOT_START_RECORDING_MSG"), {what, failure}));
    }
    // Shown from the event loop, not inside the step: the heartbeat (ports,
    // alarms) goes on while the box is open.
    for (const std::string& text : texts)
        QMetaObject::invokeMethod(
            this,
            [text] {
                zelvo::platform::messageBox(text, LanguageManager::getStr("str_ERROR_MSG_TITLE"),
                                            MB_OK | MB_ICONWARNING);
            },
            Qt::QueuedConnection);
}

// May be called repeatedly: the first tick past the limit and the destructor both use it. Clearing
// the timer also ends the check in runKernelTick.
void CMainFrame::removeSplash() {
    m_splashTimer.reset();
    m_splashDialog.reset();
}

// Leaves out the part of a map whose name is empty. The year counts from 1900: day 5, month 3,
// year 124 at 9:07:03 reads "05/03-2024 09:07:03".
std::string CMainFrame::composeTitle(const std::string& activeMap, const std::string& arpaMap, const TimeStamp& now) {
    std::string title = "Zelvo+ ";
    if (!activeMap.empty()) title += "Aktiv: \"" + activeMap + "\" ";
    if (!arpaMap.empty()) title += "ARPA/AIS: \"" + arpaMap + "\" ";
    title += std::string(10, ' ');
    title += twoDigits(now.day) + "/" + twoDigits(now.month) + "-" + std::to_string(1900 + now.year) + " " +
             twoDigits(now.hour) + ":" + twoDigits(now.minute) + ":" + twoDigits(now.second);
    return title;
}

void CMainFrame::updateTitleBar() {
    // Ticks can come far more often than the clock in the title changes, so the maps are looked up
    // and the title set at most once a second.
    if (m_titleTimer.elapsedSeconds() < 1.0) return;
    const TimeStamp now;
    std::string activeMap;
    std::string arpaMap;
    FastPlotDB::getActiveMap(activeMap);
    FastPlotDB::getARPAMap(arpaMap);
    setWindowTitle(QString::fromStdString(composeTitle(activeMap, arpaMap, now)));
    m_titleTimer.restart();
}

void CMainFrame::cleanup() {
    ZELVO_LOG("CMainFrame::cleanup", "starting to cleanup");
    m_heartbeat->stop();
    ZELVO_LOG("CMainFrame::cleanup", "cleanup done");
}

// --- close -------------------------------------------------------------------------

void CMainFrame::closeEvent(QCloseEvent* event) {
    // A close already under way is accepted at once, so the settings are not saved and the feed
    // server not deleted a second time.
    if (m_closing) {
        event->accept();
        return;
    }
    // Any answer but Yes keeps the window open, and No is the preselected button.
    if (m_confirmOnClose && !m_closeAgreedDuringStart &&
        zelvo::platform::messageBox(LanguageManager::getStr("str_TERMINATEZELVODLG_QUESTION"),
                                    LanguageManager::getStr("str_TERMINATEZELVODLG_TITLE"),
                                    MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
        event->ignore();
        return;
    }
    if (m_kernel == nullptr) {
        // A box or progress window of the start let the close in. The
        // program's run has not begun, so its end cannot be asked for yet (it
        // would end the start's next box at once and be forgotten), and the
        // settings are not there to save: the close is done, without asking
        // again, as soon as the start is through.
        m_closeAgreedDuringStart = true;
        event->ignore();
        return;
    }
    // Set before the saving starts, so that a further close event, a tick or a new interval
    // arriving meanwhile sees that the end has begun.
    m_closing = true;
    if (m_kernel != nullptr) {
        // One transaction: a close cut short leaves the settings of before whole.
        zelvo::platform::SettingsStore& store = zelvo::platform::SettingsStore::instance();
        zelvo::platform::SettingsStore::Batch save(store);
        zelvo::platform::runGuarded([this] { m_kernel->writeSettingsToRegistry(); });
        if (!save.commit()) {
            // A failed save does not stop the close. The flag records every failure, while the log
            // line is kept for a store that is open and writable.
            m_closeSaveLost = true;
            if (store.isOpen() && !store.isReadOnly())
                ZELVO_LOG("CMainFrame::closeEvent", "error, the settings could not be saved: " + store.lastError());
        }
    }
    cleanup();
    if (m_feedServer != nullptr) {
        // Deleted before the event loop ends, so no more text is fed to the kernel. Qt takes the
        // server off the frame's list of children, so the frame will not delete it again.
        delete m_feedServer;
        m_feedServer = nullptr;
    }
    event->accept();
    QCoreApplication::exit(0);
}

// Queued, so the close runs from the event loop after the caller has returned; it still passes
// through closeEvent and its question.
void CMainFrame::requestClose() {
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

void CMainFrame::closeWithoutQuestion() {
    // From here on nobody answers: open and later questions get their safe
    // answer and jobs behind a progress window are cancelled. Every signal
    // counts, also one that comes while the close is under way.
    zelvo::platform::requestProgramEnd();
    if (!m_closing) {
        // Lets closeEvent skip its question. During the start closeEvent still ignores the event,
        // and the exit below ends the loop regardless.
        m_confirmOnClose = false;
        close();
    }
    // Modal boxes and dialogs still open end too, so the run ends now.
    QCoreApplication::exit(0);
}

// --- background ----------------------------------------------------------------------

void CMainFrame::paintEvent(QPaintEvent*) {
    // The picture is read at the first paint after a move or resize. The flag is cleared even if
    // loading fails, so a missing picture is not searched for at every paint. The folder must end
    // with a separator, since the file name is appended directly.
    if (m_backgroundDirty) {
        std::string folder;
        m_background = getSystemPath(folder) ? QImage(QString::fromStdString(folder + "chart.png")) : QImage();
        m_backgroundDirty = false;
    }
    if (m_background.isNull()) return;
    QPainter painter(this);
    painter.drawImage(kBackgroundInset, kBackgroundInset, m_background);
}

void CMainFrame::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    m_backgroundDirty = true;
    update();
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Resize events also arrive before the kernel is there, when there are no map views to fit.
    if (m_kernel != nullptr) zelvo::platform::runGuarded([this] { m_kernel->autoFitMapViews(); });
    m_backgroundDirty = true;
    update();
}

// --- full screen -----------------------------------------------------------------------

void CMainFrame::setFullScreen(bool on) {
    // Without this test a second call with true would overwrite the saved geometry with that of
    // the full screen, and the way back to the old window size would be lost.
    if (on == m_fullScreen) return;
    m_fullScreen = on;
    if (on) {
        m_geometryBeforeFullScreen = saveGeometry();
        showFullScreen();
    } else {
        showNormal();
        restoreGeometry(m_geometryBeforeFullScreen);
    }
}

// --- menu -------------------------------------------------------------------------------

void CMainFrame::setMenuTree(std::unique_ptr<QMenu> menu) {
    // The old menu goes first, also when the new one is null, which makes a null argument the way
    // to have no menu.
    removeMenu();
    if (!menu) return;
    m_menuTree = std::move(menu);
    QMenuBar* bar = new QMenuBar(this);
    // The bar only borrows the actions; they and their submenus belong to the tree, so m_menuTree
    // has to live as long as the bar shows them.
    bar->addActions(m_menuTree->actions());
    watchMenuStates(m_menuTree.get());
    setMenuBar(bar);
}

void CMainFrame::removeMenu() {
    // menuWidget() only looks for a bar, whereas menuBar() would create an empty one. The bar is
    // detached and hidden right away because deleteLater frees it only later, from the event loop.
    if (QWidget* bar = menuWidget()) {
        setMenuWidget(nullptr);
        bar->hide();
        bar->deleteLater();
    }
    // A menu item may end the menu bar from its own click (the on-screen menu,
    // a new language): the popup it was chosen in goes once that click is over.
    if (m_menuTree) m_menuTree.release()->deleteLater();
}

void CMainFrame::rebuildMenuFromFile() {
    std::unique_ptr<ZelvoMenu> tree = ZelvoMenu::readMenuFile(ZelvoMenu::mainMenuFilePath());
    if (!tree) {
        // An unreadable menu file leaves the window without a menu; the previous one is not kept.
        removeMenu();
        return;
    }
    setMenuTree(tree->createCMenu());
}

// Walks the tree down through its submenus and connects each menu and command item. Call it once
// per tree: a second pass would connect the items again and run each chosen command twice.
void CMainFrame::watchMenuStates(QMenu* menu) {
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { updateMenuStates(menu); });
    for (QAction* action : menu->actions()) {
        if (QMenu* submenu = action->menu()) {
            watchMenuStates(submenu);
        } else if (isCommandId(zelvo::platform::menuCommandId(action))) {
            // Each item reports itself, however it was chosen (a click, the keyboard).
            connect(action, &QAction::triggered, this, [this, action] { onMenuCommand(action); });
        }
    }
    // Sets the states once now, so they are right before the menu is first opened.
    updateMenuStates(menu);
}

void CMainFrame::updateMenuStates(QMenu* menu) {
    for (QAction* action : menu->actions()) {
        const int id = zelvo::platform::menuCommandId(action);
        if (action->menu() != nullptr || !isCommandId(id)) continue;
        if (m_kernel == nullptr) {
            // Items stay enabled during the start, although onMenuCommand ignores them until there
            // is a kernel.
            action->setEnabled(true);
            continue;
        }
        // These defaults hold for whatever the kernel leaves unset: an enabled item without a
        // check mark.
        bool checked = false;
        bool enabled = true;
        bool radio = false;
        zelvo::platform::runGuarded([&] { m_kernel->getCommandCheckAndEnableFlags(id, checked, enabled, radio); });
        // An item is checkable only while it is checked, and this comes first because only a
        // checkable action can be checked.
        action->setCheckable(checked);
        action->setChecked(checked);
        action->setEnabled(enabled);
    }
}

// Runs the command of a chosen item. Exceptions end here instead of passing through Qt's signal
// delivery; those not already shown to the user go to reportFailure, which may end the program.
void CMainFrame::onMenuCommand(QAction* action) {
    const int id = zelvo::platform::menuCommandId(action);
    if (m_kernel == nullptr || id <= 0) return;
    try {
        m_kernel->doCommandById(id);
    } catch (const ZelvoCException& e) {
        // The command entry showed it already.
        ZELVO_LOG("CMainFrame::onMenuCommand", "command failed: " + e.getMessage());
    } catch (...) {
        reportFailure(failureText(std::current_exception()));
    }
}

// --- fed text ----------------------------------------------------------------------------

bool CMainFrame::startFeedServer(std::string& error) {
    // Calling again while the server runs succeeds without touching error.
    if (m_feedServer != nullptr) return true;
    auto server = std::make_unique<FeedServer>([this](const std::string& text) { return receiveFedText(text); }, this);
    if (!server->listen(feedSocketPath(), error)) return false;
    // Until it listens the server belongs to the unique_ptr, so a failed start deletes it;
    // afterwards the raw pointer holds it until closeEvent.
    m_feedServer = server.release();
    return true;
}

// Passes text to the kernel as if a port had received it and returns the reason for a refusal, or
// an empty string when it was taken. Only the part before the first zero byte counts: "ab", zero,
// "cd" gives "ab". Text that is empty up to there is answered like a success without reaching the
// kernel.
std::string CMainFrame::receiveFedText(const std::string& text) {
    const std::string upToZero = text.substr(0, text.find('\0'));
    if (upToZero.empty()) return {};
    if (m_kernel == nullptr) return "the plotter is still starting";
    // Set beforehand, so that a call that fails before the assignment below is not answered with
    // the empty string that means success.
    std::string refusal = "the plotter could not take the text";
    zelvo::platform::runGuarded([&] {
        refusal = m_kernel->simulateReceivedCommString(upToZero)
                      ? std::string()
                      : "no simulated port (X) is open: assign one to an instrument in the port assignment";
    });
    return refusal;
}
