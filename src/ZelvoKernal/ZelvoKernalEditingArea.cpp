// The operations on the user objects inside a marked area: edit, delete, copy
// and move the chosen kinds in every shown user map, each after a question.
#include "Exceptions/Logger.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/UserPlotSettings.h"
#include "FastPlot/UserPlotSettingsAttributes.h"
#include "FastPlotEditor/LineSettingsDialog.h"
#include "LanguageManager/LanguageManager.h"
#include "MDIChildWnd/AreaSelectors.h"
#include "MDIChildWnd/MCW.h"
#include "PointSettingsDialog/PointSettingsDialog.h"
#include "UserMapDialog/SelectUserMapDlg.h"
#include "ZelvoDialog/LanguageTexts.h"
#include "ZelvoKernal/ZelvoKernal.h"
#include "platform/WaitCursor.h"
#include "platform/MessageBox.h"


namespace {

// The bits are those named in getAreaObjectsString: 0x001, 0x040 and 0x100 are the track lines,
// 0x002 the drawn lines. Together they make 0x143. A new kind of line must be added here too, or
// the edit command will not open the line dialog for it.
constexpr std::int32_t LineKinds = 0x001 | 0x002 | 0x040 | 0x100;
// Symbols, event marks and text, together 0x01C. Depths (0x020) are in neither mask, so editing an
// area opens no dialog for them.
constexpr std::int32_t PointKinds = 0x004 | 0x008 | 0x010;
constexpr std::int32_t TextKind = 0x010;

// A failed lookup is logged and reported as false, and the callers then leave the objects as they
// are.
bool shownMaps(std::vector<std::string>& maps) {
    if (FastPlotDB::getShowMaps(maps)) return true;
    ZELVO_LOG("ZelvoKernal::selectedAreaObjects", "error, could not get the showmaps");
    return false;
}

} // namespace

// The area of the rectangular selector, else of the polygonal one; then the
// question with the kinds it acts on.
static bool areaAndConsent(const ZelvoKernal& kernel, int objectTypes, bool withQuestion, const char* textKey,
                           GeoPosPolygon& area) {
    // The rectangle is asked first, but the order rarely matters, since starting one selector
    // removes the other.
    const AreaSelector* selector = kernel.getRectangularAreaSelector();
    if (!selector) selector = kernel.getPolygonalAreaSelector();
    // No selector or no finished area gives the same false as the answer No, so the callers need a
    // single test.
    if (!selector || !selector->getArea(area)) return false;
    if (!withQuestion) return true;
    const std::string text = languageText(textKey) + "\n" + kernel.getAreaObjectsString(objectTypes);
    // The caption's key is the text's key with "_TITLE" added, so every question needs both
    // entries in the language texts.
    const std::string caption = languageText((std::string(textKey) + "_TITLE").c_str());
    // The second button, No, is the default, so pressing Enter at once changes nothing.
    return zelvo::platform::messageBox(text, caption, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2 | MB_TASKMODAL) ==
           IDYES;
}

void ZelvoKernal::deleteSelectedAreaObjects(int objectTypes, bool withQuestion) {
    GeoPosPolygon area;
    if (!areaAndConsent(*this, objectTypes, withQuestion, "str_KERNAL_SELECTAREA_DELETE_OBJECTS", area)) return;
    // Set only after the question is answered, so the wait cursor does not show over the message
    // box.
    zelvo::platform::WaitCursor wait;
    std::vector<std::string> maps;
    if (!shownMaps(maps)) return;
    for (const std::string& map : maps) FastPlotDB::deleteSelectedAreaObjects(map, objectTypes, area);
    forceRepaintOfAllObjects();
}

namespace {

// The target maps chosen for a copy or move; nothing when cancelled or when
// none was chosen (a move with no target would only delete).
std::optional<std::vector<std::string>> chooseTargetMaps(QWidget* parent, const char* promptKey) {
    SelectUserMapDlg dialog(parent);
    dialog.setPromptKey(promptKey);
    if (dialog.doModal() != IDOK || dialog.getSelectedMaps().empty()) return std::nullopt;
    return dialog.getSelectedMaps();
}

} // namespace

// Copies or moves: every source is read before any target receives, so
// nothing is copied twice when a target is shown too.
static void transferSelectedAreaObjects(ZelvoKernal& kernel, int objectTypes, bool withQuestion, bool move) {
    // Two dialogs stand before the work: the question, then the choice of target maps. Leaving
    // either one ends the command before a map is touched.
    GeoPosPolygon area;
    if (!areaAndConsent(kernel, objectTypes, withQuestion,
                        move ? "str_KERNAL_SELECTAREA_MOVE_OBJECTS" : "str_KERNAL_SELECTAREA_COPY_OBJECTS", area))
        return;
    const auto targets = chooseTargetMaps(
        kernel.mainWindow(), move ? "str_SELECTUSERMAPDLG_MOVE_STATIC" : "str_SELECTUSERMAPDLG_COPY_STATIC");
    if (!targets) return;
    zelvo::platform::WaitCursor wait;
    std::vector<std::string> maps;
    if (!shownMaps(maps)) return;
    // All source maps go over in one call, unlike the map by map loop used for deleting. That
    // single call is what allows every source to be read before the first target is written.
    if (move)
        FastPlotDB::moveSelectedAreaObjectsOfMaps(maps, objectTypes, area, *targets);
    else
        FastPlotDB::copySelectedAreaObjectsOfMaps(maps, objectTypes, area, *targets);
    kernel.forceRepaintOfAllObjects();
}

void ZelvoKernal::copySelectedAreaObjects(int objectTypes, bool withQuestion) {
    transferSelectedAreaObjects(*this, objectTypes, withQuestion, false);
}

void ZelvoKernal::moveSelectedAreaObjects(int objectTypes, bool withQuestion) {
    transferSelectedAreaObjects(*this, objectTypes, withQuestion, true);
}

// Lines and points have a dialog each, lines first. With 0x006, for example, the line dialog opens
// for 0x002 and then the point dialog for 0x004; cancelling the first does not keep the second
// from opening.
void ZelvoKernal::editSelectedAreaObjects(int objectTypes, bool withQuestion) {
    GeoPosPolygon area;
    if (!areaAndConsent(*this, objectTypes, withQuestion, "str_KERNAL_SELECTAREA_EDIT_OBJECTS", area)) return;
    std::vector<std::string> maps;
    if (objectTypes & LineKinds) {
        LineSettingsDialog dialog(true, -1, 0, "", getActiveMCW(), true, getActiveMCW());
        // The dialog starts from the stored settings for new user lines. The choices made here go
        // only to the lines in the area and are not written back.
        dialog.readFromRegistry(LineSettingsDialog::UserLineSettingsKey);
        dialog.closeLineThreeState = true;
        // The third state, 2, stands for leaving each line open or closed as it is, and it is
        // preselected because the area may hold both sorts. The update gets it as two flags: 2
        // gives true and false, 1 gives false and true, 0 gives false twice.
        dialog.setCloseLine(2);
        if (dialog.doModal() == IDOK) {
            zelvo::platform::WaitCursor wait;
            if (shownMaps(maps)) {
                for (const std::string& map : maps)
                    FastPlotDB::updateSelectedAreaLines(map, objectTypes, area, dialog.lineAttributes,
                                                        dialog.closeLine == 2, dialog.closeLine == 1,
                                                        dialog.brushAttributes, dialog.applyWidth == 1,
                                                        dialog.applyStyle == 1, dialog.applyColor == 1);
                forceRepaintOfAllObjects();
            }
        }
    }
    if (objectTypes & PointKinds) {
        PointSettingsDialog dialog(nullptr);
        UserPlotSettingsAttributes attributes;
        attributes.readFromRegistry(UserPlotSettings::registryKey);
        dialog.setAttributes(attributes);
        // Text is one of the point kinds, so it shares this dialog; the area mode is switched on
        // only when text is among the chosen kinds.
        if (objectTypes & TextKind) dialog.setAreaEditMode();
        if (dialog.doModal() != IDOK) return;
        if (!shownMaps(maps)) return;
        for (const std::string& map : maps)
            FastPlotDB::updateSelectedAreaPoints(map, objectTypes, area, dialog.getAttributes());
        forceRepaintOfAllObjects();
    }
}
