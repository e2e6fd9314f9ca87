// The drawing commands, the drawing toolbox, the commands on the edited line,
// point or picture, and the editing of routes: each ends the other editing
// states, starts or stops its tool in the edit manager and refreshes the toolbox.
#include "Exceptions/Logger.h"
#include "FastPlot/FastBitmap.h"
#include "FastPlot/FastLine.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/UserPlotSettings.h"
#include "FastPlotEditor/DrawToolboxDialog.h"
#include "GuiUtility/APIUtility.h"
#include "FastPlotEditor/FastLineEditor.h"
#include "FastPlotEditor/FastPlotEditManager.h"
#include "FastPlotEditor/LineSettingsDialog.h"
#include "LanguageManager/LanguageManager.h"
#include "MDIChildWnd/MCW.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "RouteManager/RouteManager.h"
#include "Utility/StringUtility.h"
#include "ZelvoDialog/LanguageTexts.h"
#include "ZelvoDialog/SimpleInputDialog.h"
#include "ZelvoKernal/ZelvoKernal.h"
#include "platform/MessageBox.h"
#include "platform/TempFile.h"
#include "platform/WaitCursor.h"
#include "platform/dialogs/FileDialogs.h"

#include <QDialog>
#include <QImage>

#include <filesystem>
#include <optional>

namespace {

// Every flag of endObjectState but line editing (0x01) and the rulers (0x10).
constexpr int AllButLineAndRulers = -18;
// ... but point editing (0x02) and the rulers.
constexpr int AllButPointAndRulers = -19;
// ... but picture editing (0x20) and the rulers.
constexpr int AllButPictureAndRulers = -49;

// Gives an empty name when no map is active; the drawing commands test for that before they start
// anything.
std::string activeMap() {
    std::string name;
    FastPlotDB::getActiveMap(name);
    return name;
}

} // namespace

// --- the toolbox -----------------------------------------------------------------------------------

void KernelEditing::openToolbox(bool largeIcons) {
    // An open toolbox stays as it is, so a different icon size takes effect only after closing and
    // opening it again.
    if (toolbox) return;
    toolbox = std::make_unique<DrawToolboxDialog>(this, largeIcons);
    toolbox->create(nullptr);
    // The kernel gets a bare pointer while ownership stays here, so closeToolbox must clear it
    // before the dialog goes.
    kernel.drawToolboxDialog = toolbox.get();
}

// The kernel's pointer is cleared first, so that nothing called while the window is being
// destroyed can reach the dialog through it. Calling this without an open toolbox does nothing,
// which the destructor relies on.
void KernelEditing::closeToolbox() {
    if (!toolbox) return;
    kernel.drawToolboxDialog = nullptr;
    toolbox->destroyWindow();
    toolbox.reset();
}

// The ids are the same as in drawToolboxButtonPressed, and both switches must be kept in step.
// Buttons that only carry out an action, such as zooming (1058, 1059), have no state and fall to
// the default.
bool KernelEditing::isDrawToolboxButtonLit(int buttonId) const {
    switch (buttonId) {
    case 1048: return kernel.getLineEditActive();
    case 1057: return kernel.getLineAppendActive();
    case 1049: return kernel.getLinePrependActive();
    case 1050: return kernel.getSymbolDrawingActive();
    case 1053: return kernel.getTrackingActive();
    case 1054: return kernel.getTrackingSettingsDialogActive();
    case 1056: return kernel.getEditRouteActive();
    case 1055: return kernel.getDeleteObjectActive();
    case 1063: return kernel.getRubberRuler1Active();
    case 1072: return kernel.getRubberRuler2Active();
    case 1062: return kernel.getAreaSelectorActive();
    case 1071: return kernel.getPolyAreaSelectorActive();
    // The ids of the destination markers are not consecutive: 1067, between the first and the
    // second marker, is the event mark.
    case 1066: return kernel.getDestinationActive(1);
    case 1068: return kernel.getDestinationActive(2);
    case 1069: return kernel.getDestinationActive(3);
    case 1070: return kernel.getDestinationActive(4);
    default: return false;
    }
}

void KernelEditing::drawToolboxButtonPressed(int buttonId) { kernel.drawToolboxButtonPressed(buttonId); }

void ZelvoKernal::cmShowDrawToolbox() {
    if (editing->getToolbox())
        editing->closeToolbox();
    else
        editing->openToolbox(largeToolboxIcons);
    // Reads the state after the switch, so the registry holds what is really on the screen.
    writeRegistryBool(ProductRegistryKey, "show toolbox", editing->getToolbox() != nullptr);
}

// May be called at any time: without a toolbox it does nothing. The button states are renewed
// before the repaint is requested, so that the repaint shows them.
void ZelvoKernal::updateDrawToolbox() {
    DrawToolboxDialog* toolbox = editing->getToolbox();
    if (!toolbox) return;
    toolbox->updateButtonStates();
    if (toolbox->window()) toolbox->window()->update();
}

void ZelvoKernal::updateDrawingTools() { updateDrawToolbox(); }

void ZelvoKernal::drawToolboxButtonPressed(int buttonId) {
    switch (buttonId) {
    case 1048: cmStartDrawingNewLine(); break;
    case 1049: cmPrependCurrentLine(); break;
    case 1050: cmStartDrawingSymbols(); break;
    case 1051: cmShowLineSettingsDialog(); break;
    case 1052:
        // This button works only when the command has a handler, the same condition under which
        // cmShowObjectInfo opens the dialog.
        if (hasCommandHandler("cmd_SHOW_CURRENT_DRAW_SYMBOL_SETTINGS")) cmShowPointSettingsDialog();
        break;
    case 1053: cmStartOwnShipTrack(); break;
    case 1054: cmOwnShipTrackSetup(); break;
    case 1055: {
        FastPlotEditManager& manager = editing->manager();
        // Switches the delete mode over. Turning it off also ends the current edit, while turning
        // it on leaves the edit running.
        manager.setDeleteObjectActive(!manager.getDeleteObjectActive());
        if (!manager.getDeleteObjectActive()) manager.stopEditing();
        break;
    }
    case 1056: cmStartDrawingNewRoute(); break;
    case 1057: cmAppendCurrentLine(); break;
    case 1058: cmZoomOut(); break;
    case 1059: cmZoomIn(); break;
    case 1062: cmStartSelectArea(); break;
    case 1064: cmShowObjectInfo(); break;
    case 1065:
        // Without an active chart window the button does nothing.
        if (MCW* chart = getActiveMCW()) chart->centerAtOwnShip();
        break;
    case 1066: cmStartDestinationMarker(1, true); break;
    case 1067: cmPutEventMark(); break;
    case 1068: cmStartDestinationMarker(2, true); break;
    case 1069: cmStartDestinationMarker(3, true); break;
    case 1070: cmStartDestinationMarker(4, true); break;
    case 1071: cmStartSelectPolyArea(); break;
    case 1063: cmStartRubberRuler1(); break;
    case 1072: cmStartRubberRuler2(); break;
    default: break;
    }
}

// --- drawing --------------------------------------------------------------------------------------

void ZelvoKernal::cmStartDrawingNewLine() {
    // Line editing is left out of the mask on purpose: -18 has every bit set but 0x01 and 0x10. If
    // the line were ended here too, the test below would find no editor, and a second press would
    // start a new line instead of finishing the current one.
    endObjectState(AllButLineAndRulers);
    const std::string map = activeMap();
    FastPlotEditManager& manager = editing->manager();
    // The command is a switch. Stopping comes before the test for an active map, so a line can be
    // finished even when no map is active any more.
    if (manager.getLineEditor()) {
        manager.stopEditFastLine();
    } else if (map.empty()) {
        showErrorBox(mainWindow(), "str_KERNAL_DRAW_LINE_ERROR");
        return;
    } else {
        // A line id of -1 asks for a new line and a point index of -1 for no particular point. The
        // drawing mode is set after the start, as in the other places here that start a line.
        manager.startEditFastLine(map, -1, -1, editing->getEditorWindow());
        manager.setLineEditMode(FastLineEditor::Append);
    }
    updateDrawToolbox();
}

namespace {

// Continues the edited line, or a new one in the active map, in the mode.
bool continueLine(FastPlotEditManager& manager, EditorWindow* window, int mode) {
    const std::string map = activeMap();
    // The active map is required even when the edited line lies in another map: without one,
    // nothing is continued.
    if (map.empty()) {
        showErrorBox(nullptr, "str_KERNAL_DRAW_LINE_ERROR");
        return false;
    }
    std::int32_t lineId = -1;
    std::string lineMap;
    // Both the id and the map are needed to find the line again. If either is missing, a new line
    // is started in the active map.
    if (manager.getEditedLineId(lineId) && manager.getEditedLineMapName(lineMap)) {
        // An id of -1 would make the call below start another new line instead of continuing this
        // one, so it is refused and logged.
        if (lineId == -1) {
            ZELVO_LOG("ZelvoKernal::continueLine", "error, active line's lineId is invalid?");
            return false;
        }
        // The line is started again in its own map, which need not be the active one, and without
        // a selected point.
        manager.startEditFastLine(lineMap, lineId, -1, window);
    } else {
        manager.startEditFastLine(map, -1, -1, window);
    }
    manager.setLineEditMode(mode);
    return true;
}

} // namespace

void ZelvoKernal::cmAppendCurrentLine() {
    endObjectState(AllButLineAndRulers);
    // The toolbox is refreshed only when a line was started or continued.
    if (continueLine(editing->manager(), editing->getEditorWindow(), FastLineEditor::Append)) updateDrawToolbox();
}

void ZelvoKernal::cmPrependCurrentLine() {
    endObjectState(AllButLineAndRulers);
    if (continueLine(editing->manager(), editing->getEditorWindow(), FastLineEditor::Prepend)) updateDrawToolbox();
}

namespace {

// Copies the picture into the map's folder unless it is already there; false
// when no copy exists afterwards.
bool copyPictureIntoMap(const std::filesystem::path& picture, const std::filesystem::path& folder) {
    // The filesystem calls below take this error code and so do not throw. When the target does
    // not exist yet, equivalent() gives false and the copy goes ahead.
    std::error_code error;
    const std::filesystem::path copy = folder / picture.filename();
    // True when the user chose a file that already lies in the map's folder. Without this test the
    // picture would be copied onto itself.
    if (std::filesystem::equivalent(picture, copy, error)) return true;
    copyFile(picture.string(), copy.string(), 0);
    if (!std::filesystem::exists(copy, error)) return false;
    // The picture's record, once stored, is on the disk: so is the picture it names.
    if (!zelvo::platform::syncFileData(copy) || !zelvo::platform::syncFolder(folder))
        ZELVO_LOG("ZelvoKernal::cmStartDrawBitmap", "error, could not sync the picture to the disk: " + copy.string());
    return true;
}

} // namespace

// A picture file placed over the middle half of the chart window, stored in the
// active map and then edited in place so the navigator can drag it into position.
void ZelvoKernal::cmStartDrawBitmap() {
    endObjectState(AllButPictureAndRulers);
    const std::string map = activeMap();
    FastPlotEditManager& manager = editing->manager();
    // The mask above spares the picture editor, so a second call ends up here and finishes the
    // edit without asking for a file.
    if (manager.getBitmapEditor()) {
        manager.stopEditFastBitmap();
        updateDrawToolbox();
        return;
    }
    if (map.empty()) {
        showErrorBox(mainWindow(), "str_KERNAL_DRAW_BITMAP_ERROR");
        return;
    }
    zelvo::platform::SaveFileRequest request;
    request.defaultExtension = "GIF";
    request.filter = "Pictures (*.gif;*.png;*.jpg;*.jpeg;*.bmp;*.tif;*.tiff)|*.gif;*.png;*.jpg;*.jpeg;*.bmp;*.tif;*.tiff||";
    const std::optional<std::filesystem::path> chosen = zelvo::platform::chooseOpenFile(nullptr, request);
    // Fetched after the file dialog has closed, so it is the window active at that moment. A
    // cancelled dialog or a missing chart window skips to the toolbox refresh.
    MCW* chart = getActiveMCW();
    if (chosen && chart) {
        // A file that is not a picture would give a picture of no size: refused before anything is copied.
        const QImage picture = loadBitmapFile(chosen->string());
        if (picture.isNull() || picture.width() < 1 || picture.height() < 1) {
            showErrorBox(mainWindow(), "str_KERNAL_DRAW_BITMAP_NOPICTURE");
        } else if (!copyPictureIntoMap(*chosen, FastPlotDB::getMapFolderPath(map))) {
            ZELVO_LOG("ZelvoKernal::cmStartDrawBitmap", "error, failed to copy the picture into the map: " + map);
            ZELVO_LOG("ZelvoKernal::cmStartDrawBitmap", "                                bitmap: " + chosen->string());
        } else {
            const QRect client = chart->rect();
            // A quarter is left free on each side. In a window of 800 by 600 the quarters are 200
            // and 150, so the first corner is at (200, 150). QRect's right() and bottom() are 799
            // and 599, which puts the second at (599, 449). The picture is fitted to the window's
            // proportions, not to its own.
            const int quarterW = client.width() / 4;
            const int quarterH = client.height() / 4;
            FastBitmap bitmap;
            // Each anchor ties a place on the chart to a pixel of the picture: this one the pixel
            // (0, 0), the next one the last pixel, hence width and height less one.
            bitmap.setAnchorPoint1({chart->client2Geo(QPoint(client.left() + quarterW, client.top() + quarterH)), 0, 0});
            bitmap.setAnchorPoint2({chart->client2Geo(QPoint(client.right() - quarterW, client.bottom() - quarterH)),
                                    picture.width() - 1, picture.height() - 1});
            // Only the bare file name is stored, without a folder, which is why the picture has to
            // lie in the map's own folder.
            bitmap.setFileName(chosen->filename().string());
            if (FastPlotDB::addFastBitmap(map, bitmap)) {
                // The id is read only after the map has taken the picture, because editing
                // addresses the stored object by it.
                manager.startEditFastBitmap(map, bitmap.getId(), editing->getEditorWindow());
            } else {
                ZELVO_LOG("ZelvoKernal::cmStartDrawBitmap", "error, failed to add FastBitmap to map: " + map);
                ZELVO_LOG("ZelvoKernal::cmStartDrawBitmap", "                                bitmap: " + chosen->string());
            }
        }
    }
    updateDrawToolbox();
}

void ZelvoKernal::cmStartDrawingSymbols() {
    // Point editing is spared (-19 lacks 0x02 and 0x10), so that the test below can still see a
    // running point editor and switch it off.
    endObjectState(AllButPointAndRulers);
    const std::string map = activeMap();
    FastPlotEditManager& manager = editing->manager();
    if (manager.getPointEditor()) {
        manager.stopEditFastPoint();
    } else if (map.empty()) {
        showErrorBox(mainWindow(), "str_KERNAL_DRAW_SYMBOLS_ERROR");
        return;
    } else {
        // A point id of -1 asks for new symbols, where a click on an existing point passes that
        // point's id.
        manager.startEditFastPoint(map, -1, editing->getEditorWindow());
    }
    updateDrawToolbox();
}

namespace {

// Shared by both smoothing commands: mode 0 is the normal strength, 1 the extra one. Nothing
// changes unless the question is answered with Yes, and the repaint follows the change so that the
// new shape is seen.
void smoothen(ZelvoKernal& kernel, FastPlotEditManager& manager, const char* questionKey, int mode) {
    if (askQuestionBox(kernel.mainWindow(), questionKey) != IDYES) return;
    zelvo::platform::WaitCursor wait;
    manager.smoothenCurrentLine(mode);
    kernel.forceRepaintOfAllObjects();
}

} // namespace

void ZelvoKernal::cmSmoothenNormalCurrentLine() {
    smoothen(*this, editing->manager(), "str_SMOOTHLINENORMAL_WARNING", 0);
}

void ZelvoKernal::cmSmoothenExtraCurrentLine() {
    smoothen(*this, editing->manager(), "str_SMOOTHLINEEXTRA_WARNING", 1);
}

void ZelvoKernal::cmSelectLineSmoothingDist() {
    SimpleInputDialog dialog(mainWindow());
    dialog.setNumericInput(true, true);
    dialog.setRealRange(0.0, 100.0);
    dialog.setTitle(languageText("str_SMOOTHLINEDLG_TITLE"));
    dialog.setPrompt(languageText("str_SMOOTHLINEDLG_STATIC"));
    dialog.setValue(formatDouble(UserPlotSettings::getLineSmoothingDistance(), 1, 0, ' '));
    if (dialog.doModal() != IDOK) return;
    // Only a text that reads as a number is stored. Otherwise the old distance stays and the
    // message below shows what was entered.
    double value = 0.0;
    if (stringToDouble(dialog.getValue(), value)) {
        UserPlotSettings::setLineSmoothingDistance(value);
        return;
    }
    // The entered text only fills the placeholder: it is never a format.
    std::string text = languageText("str_SMOOTHLINEDLG_ERROR");
    // Replaces the first "%s" alone, and a language text without one is shown unchanged. Had the
    // entry been used as a format, a percent sign typed by the user could have been read as a
    // placeholder.
    if (const std::size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, dialog.getValue());
    zelvo::platform::messageBox(text, languageText("str_ERROR_MSG_TITLE"), MB_OK | MB_ICONSTOP | MB_TASKMODAL);
}

// --- the edited object ------------------------------------------------------------------------------

void ZelvoKernal::cmShowObjectInfo() {
    const FastPlotEditManager& manager = editing->manager();
    // The editors are tested in the order line, point, picture. The dialog opens only if its
    // command has a handler; with nothing being edited, the command does nothing.
    if (manager.getLineEditor()) {
        if (hasCommandHandler("cmd_SHOW_CURRENT_LINE_POINT_DETAILS")) cmShowLinePointsDetailsDialog();
    } else if (manager.getPointEditor()) {
        if (hasCommandHandler("cmd_SHOW_CURRENT_DRAW_SYMBOL_SETTINGS")) cmShowPointSettingsDialog();
    } else if (manager.getBitmapEditor()) {
        if (hasCommandHandler("cmd_BITMAP_SETTINGS")) cmShowBitmapSettingsDialog();
    }
}

// Does one of two jobs: with a stored line being edited it changes that line, otherwise it sets
// the look of lines still to be drawn.
void ZelvoKernal::cmShowLineSettingsDialog() {
    const FastPlotEditManager& manager = editing->manager();
    std::int32_t lineId = -1;
    std::string map;
    // An edited line with id -1 cannot be looked up in a map yet, so it is treated like no line
    // and the settings for new lines are shown.
    if (manager.getEditedLineId(lineId) && lineId != -1 && manager.getEditedLineMapName(map)) {
        int index = -1;
        // With no point selected the dialog gets -1, whatever the failed call may have left in the
        // variable.
        if (!manager.getSelectedLinePointIndex(index)) index = -1;
        editFastLineInfo(map, lineId, index);
        return;
    }
    LineSettingsDialog dialog(true, -1, 0, "", getActiveMCW(), false, getActiveMCW());
    dialog.readFromRegistry(LineSettingsDialog::UserLineSettingsKey);
    if (dialog.doModal() != IDOK) return;
    // A failed store is only reported. The new settings are still taken over below and hold for
    // the lines drawn from now on.
    if (!dialog.writeToRegistry(LineSettingsDialog::UserLineSettingsKey)) showErrorBox(mainWindow(), "str_KERNAL_STORE_FAILED");
    newLineCloseLine = dialog.closeLine != 0;
    newLineAttributes = dialog.lineAttributes;
    newLineBrushAttributes = dialog.brushAttributes;
}

// Takes the values from the dialog and stores them by one of two ways: straight into the map when
// no line editor is open, or through the edit manager when one is. The manager is given neither
// map nor id and changes the line it is editing, so with an open editor the arguments must name
// that same line.
void ZelvoKernal::editFastLineInfo(const std::string& mapName, std::int32_t lineId, int pointIndex) {
    const char* function = "ZelvoKernal::editFastLineInfo";
    LineSettingsDialog dialog(false, lineId, pointIndex, mapName, getActiveMCW(), false, getActiveMCW());
    if (dialog.doModal() != IDOK) return;
    // A depth that is no number keeps the stored depth rather than storing 0.
    std::optional<double> depth;
    double value = 0.0;
    // "12.5" gives the depth 12.5. A text such as "abc" leaves the depth empty, and the user is
    // told only if the depth is switched on; the other attributes are stored in either case.
    if (stringToDouble(dialog.depthText, value))
        depth = value;
    else if (dialog.depthActive)
        showErrorBox(mainWindow(), "str_KERNAL_LINE_DEPTH_ERROR");
    FastPlotEditManager& manager = editing->manager();
    if (!manager.getLineEditor()) {
        FastLineAttributeUpdate update;
        update.noteText = dialog.noteText;
        update.depthActive = dialog.depthActive;
        update.depth = depth;
        update.closeLine = dialog.closeLine != 0;
        update.lineAttributes = dialog.lineAttributes;
        update.brushAttributes = dialog.brushAttributes;
        if (!FastPlotDB::updateFastLineAttributes(mapName, lineId, update)) {
            const std::string first = "error, could not update line attributes in map: ";
            ZELVO_LOG(function, first + mapName);
            // "lineId: " has 8 characters, so this many blanks put the id exactly below the map
            // name of the entry before.
            ZELVO_LOG(function, std::string(first.size() - 8, ' ') + "lineId: " + std::to_string(lineId));
            showErrorBox(mainWindow(), "str_KERNAL_STORE_FAILED");
            return;
        }
    } else if (!manager.updateFastLineAttributes(dialog.noteText, dialog.depthActive, depth, dialog.closeLine != 0,
                                                 dialog.lineAttributes, dialog.brushAttributes)) {
        const std::string first = "error, could not update attributes line in fastPlotEditManager in map: ";
        ZELVO_LOG(function, first + mapName);
        ZELVO_LOG(function, std::string(first.size() - 8, ' ') + "lineId: " + std::to_string(lineId));
        showErrorBox(mainWindow(), "str_KERNAL_STORE_FAILED");
        return;
    }
    // A recorder writing into this line goes on with the new look.
    reloadTrackerLines();
    forceRepaintOfAllObjects();
}

// The tracker's lines are reloaded after the deletion, not before, so that they are read in their
// new state. The three commands on line points below follow the same order.
void ZelvoKernal::cmDeleteLine() {
    editing->manager().deleteLine();
    reloadTrackerLines();
}

void ZelvoKernal::cmDeleteLinePoint() {
    editing->manager().deleteLinePoint();
    reloadTrackerLines();
}

// A split changes which line the remaining points belong to, so a recorder writing into that line
// must read it again.
void ZelvoKernal::cmSplitAndDeleteLinePoint() {
    editing->manager().splitAndDeleteLinePoint();
    reloadTrackerLines();
}

void ZelvoKernal::cmSplitAtLinePoint() {
    editing->manager().splitAtLinePoint();
    reloadTrackerLines();
}

// No tracker reload is needed for points and pictures, since it concerns lines alone.
void ZelvoKernal::cmDeleteUserPoint() { editing->manager().deletePoint(); }
void ZelvoKernal::cmDeleteBitmap() { editing->manager().deleteBitmap(); }

// Objects keep the order in which they were drawn.
void ZelvoKernal::cmSendDrawObjectToBack() {}
void ZelvoKernal::cmSendDrawObjectBack() {}
void ZelvoKernal::cmSendDrawObjectForward() {}
void ZelvoKernal::cmSendDrawObjectToFront() {}

std::string ZelvoKernal::getAreaObjectsString(int objectTypes) const {
    // Tested first, because -1 has every bit set and would otherwise list each kind one by one.
    if (objectTypes == -1) return languageText("str_KERNAL_SELECTAREA_ALL");
    // The word for a track is shared by three kinds, with a prefix for two of them. For 0x041 the
    // text is the track line by itself, then a second line with the ARPA word, a blank and the
    // track word.
    const std::string track = languageText("str_KERNAL_SELECTAREA_TRACK_LINE");
    std::string text;
    if (objectTypes & 0x001) text += track + "\n";
    if (objectTypes & 0x040) text += languageText("str_KERNAL_SELECTAREA_ARPA") + " " + track + "\n";
    if (objectTypes & 0x100) text += languageText("str_KERNAL_SELECTAREA_AIS") + " " + track + "\n";
    // The kinds whose text needs no composing. The order in this table is the order in the
    // question, and a bit listed neither here nor above adds no line.
    const struct {
        int bit;
        const char* key;
    } kinds[] = {{0x002, "str_KERNAL_SELECTAREA_LINES"},      {0x004, "str_KERNAL_SELECTAREA_SYMBOLS"},
                 {0x008, "str_KERNAL_SELECTAREA_EVENTMARKS"}, {0x010, "str_KERNAL_SELECTAREA_TEXT"},
                 {0x020, "str_KERNAL_SELECTAREA_DEPTHS"}};
    for (const auto& kind : kinds)
        if (objectTypes & kind.bit) text += languageText(kind.key) + "\n";
    return text;
}

// --- routes ---------------------------------------------------------------------------------------

void ZelvoKernal::startEditingRoute(std::int32_t routeId, int mode) {
    // Works as a switch for routes. A line edited in another map is ended first, so that an editor
    // still open afterwards means a route, and the call then ends it. When a chart line was being
    // edited, the same call ends that line and starts the route.
    FastPlotEditManager& manager = editing->manager();
    std::string map;
    if (manager.getEditedLineMapName(map) && map != FastPlotDB::routeMapName) manager.stopEditFastLine();
    if (manager.getLineEditor()) {
        // A second start while a route is edited ends route editing.
        manager.stopEditFastLine();
    } else {
        // A route id of -1 starts a new route. Any other id opens the stored one, with no point
        // selected.
        manager.startEditFastLine(FastPlotDB::routeMapName, routeId, -1, editing->getEditorWindow());
        manager.setLineEditMode(mode);
    }
    updateDrawToolbox();
}

void ZelvoKernal::cmStartEditActiveRouteWP() {
    const std::int32_t route = RouteManager::getInstance()->getActiveRoute();
    // Returns before any state is ended, so without an active route the tools in use stay as they
    // are.
    if (route == -1) return;
    endObjectState(AllButLineAndRulers);
    // If a route is already being edited this ends the edit whatever its mode, so going from
    // appending to moving points takes two calls.
    startEditingRoute(route, FastLineEditor::EditVertices);
}

void ZelvoKernal::cmStartAppendingActiveRouteWP() {
    const std::int32_t route = RouteManager::getInstance()->getActiveRoute();
    if (route == -1) return;
    // Line editing is spared here as well, because startEditingRoute must still see a running
    // route editor to switch it off.
    endObjectState(AllButLineAndRulers);
    startEditingRoute(route, FastLineEditor::Append);
}

void ZelvoKernal::cmStopEditActiveRoute() {
    // Without this test the command would also end the editing of an ordinary line.
    if (!isRouteBeingEdited()) return;
    editing->manager().stopEditFastLine();
    updateDrawToolbox();
}

void ZelvoKernal::cmStartDrawingNewRoute() {
    // The toolbox button for routes is a switch: while any route is edited, a press ends that and
    // asks for no name.
    if (getEditRouteActive()) {
        cmStopEditActiveRoute();
        return;
    }
    SimpleInputDialog dialog(mainWindow());
    dialog.setTitle(languageText("str_NEWROUTEDLG_TITLE"));
    dialog.setPrompt(languageText("str_NEWROUTEDLG_STATIC"));
    dialog.setValue("");
    // The name is asked for before other states are ended, so cancelling or giving an empty name
    // leaves the current tool running.
    if (dialog.doModal() != IDOK) return;
    if (dialog.getValue().empty()) {
        zelvo::platform::messageBox(languageText("str_NEWROUTEDLG_ERROR"), languageText("str_ERROR_MSG_TITLE"),
                                    MB_OK | MB_ICONSTOP | MB_TASKMODAL);
        return;
    }
    endObjectState(AllButLineAndRulers);
    // No route is being edited at this point, so an editor still open belongs to an ordinary line.
    // startEditingRoute ends that line and goes on to start the new route.
    startEditingRoute(-1, FastLineEditor::Append);
    // Handed over last, when the manager is already editing the new route. The name is only kept
    // in the manager here; this command itself writes nothing to the route map.
    editing->manager().newRouteName = dialog.getValue();
}
