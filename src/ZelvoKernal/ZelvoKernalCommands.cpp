// Command entry, the panels' host interface, the key map and the windows that
// close themselves.
#include "ZelvoKernal/ZelvoKernal.h"

#include "ComPort/ComPort.h"
#include "Exceptions/Logger.h"
#include "Exceptions/ZelvoCException.h"
#include "LanguageManager/LanguageManager.h"
#include "MDIChildWnd/MCW.h"
#include "Panels/CursorDialog.h"
#include "Panels/DestinationDialog.h"
#include "Panels/EchoSounderDialog.h"
#include "Panels/GPSDialog.h"
#include "Panels/GyroDialog.h"
#include "Panels/InstrumentStatusPanels.h"
#include "Panels/RouteInfoDlg.h"
#include "Panels/RubberRulerDialog.h"
#include "Panels/ScaleDialog.h"
#include "Panels/TrackTimerDialog.h"
#include "Panels/WeatherStationDlg.h"
#include "Panels/ZelvoMenuDialog.h"
#include "PresLib/PresLib.h"
#include "TargetWindows/TargetInfoDlg.h"
#include "ZelvoKernal/KernalFrame.h"
#include "ZelvoMenu/ZelvoMenuCommandManager.h"
#include "ZelvoMenuHandler/ZelvoMenuHandler.h"
#include "platform/KeyCodes.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <optional>

using namespace zelvo::platform;

namespace {

constexpr char SourceFile[] = "ZelvoKernalCommands.cpp";
constexpr double KeyZoomFactor = 1.5;
// For letters the virtual key code equals the ASCII capital, so 0x44 is D and 0x4D is M. The
// function keys run on from F1 at 0x70, which puts F9 at 0x70 + 8 = 0x78.
constexpr int KeyD = 0x44;
constexpr int KeyM = 0x4D;
constexpr int KeyF9 = 0x78;

} // namespace

// --- commands by name and id ---------------------------------------------------------

// Every caller is an event handler (the menu bar, a panel, the chart window, a
// key), so a failure ends here: it is reported once and the command counts as
// not run.
bool ZelvoKernal::doCommandByString(const std::string& commandName) {
    ZELVO_TRACE("ZelvoKernal::doCommandByString");
    bool ran = false;
    // The failure is copied out of the catch blocks, so logging and the modal message box run
    // after exception handling has ended. An exception of another type is wrapped in the same
    // class, which leaves one reporting path for both.
    std::optional<ZelvoCException> failure;
    try {
        ran = ZelvoMenuHandler().doCommand_ExceptionSafe(commandName, this, false);
    } catch (const ZelvoCException& e) {
        failure = e;
    } catch (...) {
        failure.emplace(SourceFile, "ZelvoKernal::doCommandByString", __LINE__,
                        "An error occured while executing command: " + commandName);
    }
    if (failure) {
        ZELVO_LOG_CAUGHT("ZelvoKernal::doCommandByString", *failure);
        messageBox(failure->getReport(), "Exception Caught", MB_OK | MB_ICONERROR | MB_TASKMODAL);
        return false;
    }
    // Reached after every command that did not throw, even when ran is false. The panel may be
    // closed, hence the pointer test.
    if (commandName == "cmd_WEATHERSTATION_SHOW_TEMP_ATM_HUM" && weatherStationDialog)
        weatherStationDialog->layoutCells();
    return ran;
}

bool ZelvoKernal::doCommandById(int commandId) {
    // The id is turned into a name first, so commands by id get the same failure report as
    // commands by name.
    return doCommandByString(ZelvoMenuCommandManager::getInstance()->getCommandName(commandId));
}

void ZelvoKernal::getCommandCheckAndEnableFlags(const std::string& name, bool& checked, bool& enabled,
                                                bool& hasCheckBox) {
    ZelvoMenuHandler().getCommandCheckAndEnableFlags(name, checked, enabled, hasCheckBox, *this);
}

// --- the panels' host interface ---------------------------------------------------------

void ZelvoKernal::displayCellDialogCloses(DisplayCellDialog* panel) {
    if (!panel) return;
    // The panel is inside its own event handling: its toggle lets go of it later.
    selfClosingPanel = panel;
    // Each branch below returns straight from its toggle, so the clearing sits in a destructor
    // that runs on every way out, an exception included. The reference member makes it reset
    // selfClosingPanel itself, not a copy.
    struct Reset {
        DisplayCellDialog*& closing;
        ~Reset() { closing = nullptr; }
    } reset{selfClosingPanel};

    // The panel is recognised by comparing pointers and then closed through the same command that
    // opens it. A new panel type needs its own line here, or its closing ends in the log entry at
    // the bottom.
    if (panel == zelvoMenuDialog) return cmOpenZelvoMenuDialog();
    if (panel == gpsDialog) return cmOpenGpsDialog();
    if (panel == scaleDialog) return cmShowScaleDialog();
    if (panel == trackTimerDialog) return cmShowTrackTimerDialog();
    if (panel == autoPilotDialog) return cmShowAutoPilotDialog();
    if (panel == weatherStationDialog) return cmShowWeatherStationDialog();
    if (panel == piSensorDialog) return cmShowPISensorDialog();
    if (panel == ruvekDialog) return cmShowRuVekDialog();
    if (panel == echoSounderDialog) return cmShowEchoSounderDialog();
    if (panel == gyroDialog) return cmOpenGyroDialog();
    if (panel == cursorDialog) return cmOpenCursorDialog();
    // Destinations are numbered from 1 while the array starts at 0: a match with
    // destinationDialogs[2] calls the command with n = 3.
    for (int n = 1; n <= 4; ++n)
        if (panel == destinationDialogs[n - 1]) return cmOpenDestinationDialog(n);
    if (panel == rubberRulerDialogs[0]) return cmOpenRubberRuler1Dialog();
    if (panel == rubberRulerDialogs[1]) return cmOpenRubberRuler2Dialog();
    if (panel == routeInfoDialog) return cmShowRouteInfoDialog();
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<void*>(panel));
    ZELVO_LOG("ZelvoKernal::displayCellDialogCloses", std::string("unknown DisplayCellDialog closes, dialog = ") + address);
}

bool ZelvoKernal::executeCommandById(int commandId) { return doCommandById(commandId); }

void ZelvoKernal::getCommandCheckAndEnableFlags(int commandId, bool& checked, bool& enabled, bool& hasCheckBox) {
    getCommandCheckAndEnableFlags(ZelvoMenuCommandManager::getInstance()->getCommandName(commandId), checked,
                                  enabled, hasCheckBox);
}

bool ZelvoKernal::getChartMetresPerPixel(double& metresPerPixel) {
    // Without an active chart or its library the result is false and metresPerPixel keeps the
    // caller's value, so callers have to check the result first.
    if (!activeMCW || !activeMCW->getPresLib()) return false;
    metresPerPixel = activeMCW->getPresLib()->getMetresPerPixel();
    return true;
}

// --- the key map -------------------------------------------------------------------------

bool ZelvoKernal::keyDown(int key, int, unsigned) { return handleKeyDown(key); }
bool ZelvoKernal::keyUp(int key, int, unsigned) { return handleKeyUp(key); }
// These overloads differ from the pair above only in the type of the ignored last argument; both
// pairs end in the same handlers.
bool ZelvoKernal::keyDown(int key, int, int) { return handleKeyDown(key); }
bool ZelvoKernal::keyUp(int key, int, int) { return handleKeyUp(key); }

bool ZelvoKernal::handleKeyDown(int key) {
    // Raised for every key-down, mapped or not, and before the switch because moveCursorBy reads
    // it. After a release the first arrow press makes it 1 and moves the pointer 2 pixels; the
    // fifth repeat event makes it 5 and moves it 6.
    ++keyRepeatCount;
    switch (key) {
    case VK_HOME: doCommandByString("cmd_HOME"); return true;
    case VK_LEFT: cmMoveCursorLeft(); return true;
    case VK_UP: cmMoveCursorUp(); return true;
    case VK_RIGHT: cmMoveCursorRight(); return true;
    case VK_DOWN: cmMoveCursorDown(); return true;
    // Delete, End and Page Down press a mouse button here and release it in handleKeyUp, so the
    // two switches must stay paired. Without the release, sendMouseButton would still hold the
    // button as down and drop each later press.
    case VK_DELETE: cmLeftMouseButtonDown(); return true;
    case VK_END: cmMiddleMouseButtonDown(); return true;
    case VK_NEXT: cmRightMouseButtonDown(); return true;
    case KeyD: cmChooseSystemDatum(); return true;
    case KeyM: {
        // The question depends on whether the menu panel is open, since the command behind Yes
        // toggles it. No is the default button, so a stray Enter changes nothing.
        const char* question = zelvoMenuDialog ? "str_WIN_VS_ZELVOC_MENU_WIN" : "str_WIN_VS_ZELVOC_MENU_PC";
        if (messageBox(LanguageManager::getStr(question), LanguageManager::getStr("str_WIN_VS_ZELVOC_MENU_TITLE"),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
            cmOpenZelvoMenuDialog();
        return true;
    }
    case VK_ADD:
    case VK_SUBTRACT:
        // Zooming about the current map centre needs a chart with a library. Without one the key
        // does nothing but still counts as handled.
        if (activeMCW && activeMCW->getPresLib()) {
            const GeoPos centre = activeMCW->getPresLib()->getMapCentre();
            if (key == VK_ADD)
                activeMCW->zoomIn(&centre, KeyZoomFactor);
            else
                activeMCW->zoomOut(&centre, KeyZoomFactor);
        }
        return true;
    case VK_F1: cmStartOwnShipTrack(); return true;
    case VK_F5: cmPutEventMark(); return true;
    case KeyF9: cmPutManuelDepth(); return true;
    default: return false;
    }
}

bool ZelvoKernal::handleKeyUp(int key) {
    // Any release resets the count, even while another key is held, so a held arrow key starts
    // again from the 2-pixel step.
    keyRepeatCount = 0;
    switch (key) {
    case VK_NEXT: cmRightMouseButtonUp(); break;
    case VK_END: cmMiddleMouseButtonUp(); break;
    case VK_DELETE: cmLeftMouseButtonUp(); break;
    default: break;
    }
    // Every release is reported as handled, whereas handleKeyDown returns false for keys it does
    // not map.
    return true;
}

// --- windows that close themselves ----------------------------------------------------------

void ZelvoKernal::tidesDialogCloses() { tidesDialog = nullptr; }
// These notifications only forget the pointer and delete nothing; clearing it keeps the kernel
// from using a dialog that is going away.
void ZelvoKernal::arpaDialogCloses() { arpaDialog = nullptr; }
void ZelvoKernal::alarmDialogCloses() { alarmDialog = nullptr; }
// Several of these dialogs can be open at once, so they sit in a list. A dialog that is not in it
// leaves the list unchanged.
void ZelvoKernal::targetInfoDlgCloses(TargetInfoDlg* dialog) { std::erase(targetInfoDialogs, dialog); }

// --- text fed from outside ------------------------------------------------------------------

bool ZelvoKernal::simulateReceivedCommString(const std::string& text) {
    bool taken = false;
    // Every open port with number 0 receives the text, not just the first one. The result stays
    // false when there is none, which tells the caller the text went nowhere.
    for (ComPort* port : openComPorts)
        if (port->getComPortSettings().getPortNo() == 0) {
            port->simulateInput(text);
            taken = true;
        }
    return taken;
}

// Quitting closes the frame through its ordinary close, once the event loop runs.
void ZelvoKernal::cmQuitApplication() { frame.requestClose(); }
