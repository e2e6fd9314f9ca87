// How the chart is drawn: the palette, the map cursor and its lines, the ruler
// pens, the grid, full screen, the background colour, the chart boundaries and
// the user-plot and tidal-stream fonts.
#include "ZelvoKernal/ZelvoKernal.h"

#include "FastPlot/UserPlotSettings.h"
#include "KernalSettings/KernalSettings.h"
#include "LanguageManager/LanguageManager.h"
#include "MDIChildWnd/MCW.h"
#include "MDIChildWnd/ZelvoPalette.h"
#include "PresLib/PresLib.h"
#include "Registry/Registry.h"
#include "ZelvoDialog/PenSettingsSubDlg.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/dialogs/FontDialog.h"

#include <optional>

namespace {

// The grid commands below share this key and keep their values apart by name. Changing the string
// would send new settings elsewhere and leave the stored ones behind.
constexpr char GridKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\grid settings";
constexpr char MapViewSettingsKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\MapView";

KernalSettings& kernalSettings() { return *KernalSettings::getInstance(); }

// The line pen dialog on the attributes; the edited ones on OK.
std::optional<UserLineAttributes> editLinePen(const UserLineAttributes& current, const char* titleKey,
                                              const char* groupKey) {
    LinePenSettingsDialog dialog(nullptr);
    dialog.setTitle(LanguageManager::getStr(titleKey));
    dialog.setGroupBoxText(LanguageManager::getStr(groupKey));
    // The dialog edits its own copy. The caller's attributes stay as they were, and an empty
    // result on anything but OK tells the caller to store nothing.
    dialog.attributes = current;
    if (dialog.doModal() != IDOK) return std::nullopt;
    return dialog.attributes;
}

} // namespace

// --- palette ---------------------------------------------------------------------------------

void ZelvoKernal::selectPalette(int index) {
    delete palette;
    // Cleared between delete and new, so that a throwing constructor leaves a null pointer and not
    // one to the deleted palette.
    palette = nullptr;
    palette = new ZelvoPalette(index);
    palette->writeToRegistry();
    // The window is given the index the palette itself reports, not the argument. With no chart
    // open, the choice is still written to the registry.
    if (activeMCW) activeMCW->setPalette(palette->getIndex());
}

void ZelvoKernal::cmPaletteDay() { selectPalette(0); }
void ZelvoKernal::cmPaletteDarkDay() { selectPalette(1); }
void ZelvoKernal::cmPaletteNight() { selectPalette(2); }
void ZelvoKernal::cmPaletteDarkNight() { selectPalette(3); }

// --- map cursor ---------------------------------------------------------------------------------

void ZelvoKernal::cmHideCursorIcon() { kernalSettings().setMapCursorType(0); }
// chooseChartCursor reads these numbers: 0 gives the plain cursor, 1 the small icon and any other
// value the large one. They count only when no marker, area selector, ruler or edited pattern
// claims the cursor first.
void ZelvoKernal::cmSelectSmallCursorIkon() { kernalSettings().setMapCursorType(1); }
void ZelvoKernal::cmSelectLargeCursorIkon() { kernalSettings().setMapCursorType(2); }
void ZelvoKernal::cmHideCursorCrossLine() { kernalSettings().setMapCursorLineType(0); }
void ZelvoKernal::cmSelectCursorLineTypeCross() { kernalSettings().setMapCursorLineType(1); }
// The command that reaches this sets the great-circle mode afterwards.
void ZelvoKernal::cmSelectCursorLineTypeEBLVRM() { kernalSettings().setMapCursorLineType(2); }

void ZelvoKernal::cmSetupCursorCrossLine() {
    // The optional is empty after a cancel, so the setter runs only for confirmed attributes. The
    // two ruler commands below work the same way.
    if (auto edited = editLinePen(kernalSettings().getMapCursorLineSettings(), "str_LINEPENSETTINGSDLG_TITLE_CURSOR",
                                  "str_LINEPENSETTINGSDLG_GRP"))
        kernalSettings().setMapCursorLineSettings(*edited);
}

void ZelvoKernal::cmSelectRubberRuler1PenSettings() {
    if (auto edited = editLinePen(kernalSettings().getRubberRuler1LineType(), "str_LINEPENSETTINGSDLG_TITLE_RULER1",
                                  "str_LINEPENSETTINGSDLG_GRP"))
        kernalSettings().setRubberRuler1LineType(*edited);
}

void ZelvoKernal::cmSelectRubberRuler2PenSettings() {
    if (auto edited = editLinePen(kernalSettings().getRubberRuler2LineType(), "str_LINEPENSETTINGSDLG_TITLE_RULER2",
                                  "str_LINEPENSETTINGSDLG_GRP"))
        kernalSettings().setRubberRuler2LineType(*edited);
}

// --- grid ---------------------------------------------------------------------------------------

void ZelvoKernal::cmShowGridLines() {
    showGridLines = !showGridLines;
    // Each toggle is written at once, so the registry follows the member without a separate save
    // step.
    writeRegistryBool(GridKey, "show lines", showGridLines);
}

void ZelvoKernal::cmShowGridValues() {
    showGridValues = !showGridValues;
    writeRegistryBool(GridKey, "show values", showGridValues);
}

void ZelvoKernal::cmSetupGridLine() {
    auto edited = editLinePen(gridLineAttributes, "str_GRIDLINESETUPDLG_TITLE", "str_GRIDLINESETUPDLG_GROUPBOXTEXT");
    if (!edited) return;
    // The member takes the edited attributes first, because it is the member that is then written
    // to the registry.
    gridLineAttributes = *edited;
    gridLineAttributes.writeToRegistry(GridKey, "line attributes");
}

void ZelvoKernal::cmChooseGridValueFont() {
    // The font dialog works directly on the gridValueFont member, so a copy is kept to put back on
    // cancel. The colour needs no such copy: it is edited in a local and reaches the member only
    // after OK.
    const LogFont kept = gridValueFont;
    COLORREF colour = gridValueColor;
    if (!zelvo::platform::chooseFontAndColor(nullptr, gridValueFont, colour)) {
        gridValueFont = kept;
        return;
    }
    gridValueColor = colour;
    writeRegistryDword(GridKey, "value color", gridValueColor);
    writeRegistryFont(GridKey, "value font", gridValueFont);
}

// --- frame and chart window -----------------------------------------------------------------

void ZelvoKernal::cmFullScreen() { setFullScreen(!isFullScreen()); }

void ZelvoKernal::cmChooseChartWindowBkColor() {
    // A local is edited so that a cancelled dialog leaves mapBkColor alone. After OK the colour is
    // stored first and the open chart repainted last, so the repaint finds the new value.
    COLORREF colour = mapBkColor;
    if (!zelvo::platform::chooseColor(nullptr, colour)) return;
    mapBkColor = colour;
    writeRegistryDword(MapViewSettingsKey, "MapBkColor", mapBkColor);
    if (activeMCW) activeMCW->forceRepaintOfAllObjects();
}

void ZelvoKernal::cmShowChartBoundaries() {
    // The setting flips even when no chart is open; the early return below skips only the
    // redrawing.
    kernalSettings().setShowMapBoundaries(!kernalSettings().getShowMapBoundaries());
    if (!activeMCW || !activeMCW->getPresLib()) return;
    PresLib& library = *activeMCW->getPresLib();
    // Setting the centre again drops the library's cached chart.
    library.setMapCentre(library.getMapCentre());
    // The repaint has to follow the dropping of the cache, or the chart could be drawn from the
    // cached picture with the old boundaries setting.
    forceRepaintOfAllObjects();
}

// --- fonts ------------------------------------------------------------------------------------------

void ZelvoKernal::cmChooseTextFont() {
    LogFont font = UserPlotSettings::getTextFont();
    // The dialog function requires a colour to edit, but this command stores only the font, so the
    // colour picked is discarded.
    COLORREF unused = 0;
    if (!zelvo::platform::chooseFontAndColor(nullptr, font, unused)) return;
    UserPlotSettings::setTextFont(font);
    forceRepaintOfAllObjects();
}

void ZelvoKernal::cmSelectPOLHydroFont() {
    LogFont font = UserPlotSettings::getPOLHydroFont();
    // Unlike the text font above, this font has a stored colour. It seeds the dialog and is saved
    // together with the font, and a cancel leaves both untouched.
    COLORREF colour = UserPlotSettings::getPOLHydroFontColor();
    if (!zelvo::platform::chooseFontAndColor(nullptr, font, colour)) return;
    UserPlotSettings::setPOLHydroFont(font);
    UserPlotSettings::setPOLHydroFontColor(colour);
}
