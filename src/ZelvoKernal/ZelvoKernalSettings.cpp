// The kernel's own settings in the registry, read once at start and written once
// at the confirmed close, and the few accessors that store one value each.
#include "ZelvoKernal/ZelvoKernal.h"

#include "Exceptions/Logger.h"
#include "Exceptions/ZelvoCException.h"
#include "FastPlot/SymbolFont.h"
#include "FastPlot/UserPlotSettings.h"
#include "FastPlotEditor/DrawToolboxDialog.h"
#include "KernalSettings/KernalSettings.h"
#include "LanguageManager/LanguageManager.h"
#include "MDIChildWnd/MCW.h"
#include "MDIChildWnd/ZelvoPalette.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "Utility/FileUtility.h"
#include "Vector2D/Datum.h"
#include "Vector2D/SystemDatum.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "ZelvoKernal/KernalFrame.h"
#include "platform/MessageBox.h"
#include "platform/ScreenMetrics.h"
#include "platform/dialogs/CommonDialogs.h"

#include <cstring>
#include <fstream>
#include <string>

namespace {

constexpr char CustomColorsKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\Custom Colors";
constexpr char MapViewKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\MapView";
constexpr char SymbolSettingsKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\Symbol Settings";
constexpr char PaletteKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\palette";
constexpr char GridSettingsKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\grid settings";

// A fresh machine has no terrain tiles: without a stored kind the chart opens
// on the Mercator view.
constexpr int DefaultMapViewType = 1;

void readProductBool(const char* name, bool& value) { readRegistryBool(ProductRegistryKey, name, value); }
void writeProductBool(const char* name, bool value) { writeRegistryBool(ProductRegistryKey, name, value); }

// The symbol font the program starts with: its own face at the symbol size in points.
LogFont defaultSymbolFont() {
    LogFont font;
    font.lfHeight = -(UserPlotSettings::getSymbolSize() * zelvo::platform::screenLogicalDpiY() / 72);
    font.lfWeight = zelvo::platform::FW_NORMAL;
    std::strncpy(font.lfFaceName, kStoredSymbolFontFace, sizeof font.lfFaceName - 1);
    return font;
}

} // namespace

// --- reading at start ---------------------------------------------------------------

void ZelvoKernal::readSettingsFromRegistry() {
    ZELVO_TRACE("ZelvoKernal::readSettingsFromRegistry");
    for (int i = 0; i < zelvo::platform::CustomColorCount; ++i) {
        DWORD colour = 0;
        readRegistryDword(CustomColorsKey, std::to_string(i), colour);
        zelvo::platform::setCustomColor(i, colour);
    }

    bool fullScreen = false;
    readProductBool("full screen", fullScreen);
    setFullScreen(fullScreen);

    std::array<bool, 4> destinations{};
    for (int n = 1; n <= 4; ++n)
        readRegistryBool(MapViewKey, "destination " + std::to_string(n) + " active", destinations[n - 1]);
    restartDestinations(destinations);

    DWORD background = mapBkColor;
    if (readRegistryDword(MapViewKey, "MapBkColor", background)) mapBkColor = background;

    // The defaults of new user lines ("user line settings") are the line
    // settings dialog's to read; the members keep their defaults until it exists.

    std::string datumDescription;
    readRegistryString(ProductRegistryKey, "system datum", datumDescription);
    SystemDatum::setDatum(DatumsManager::findDatumByDescription(datumDescription));

    // The fixed defaults are a 4:3 screen's: without a stored size the size the
    // display reports keeps the chart in proportion on any screen.
    if (const auto reported = zelvo::platform::primaryScreenMillimetres()) {
        screenHeightMM = reported->height;
        screenWidthMM = reported->width;
    }
    const bool storedHeight = readRegistryInt(ProductRegistryKey, "screen height", screenHeightMM);
    const bool storedWidth = readRegistryInt(ProductRegistryKey, "screen width", screenWidthMM);
    screenSizeStored = storedHeight || storedWidth;

    // The user-plot settings are read, and the shipped symbol font installed,
    // before the symbol font is chosen.
    UserPlotSettings::getInstance();
    LogFont symbolFont;
    if (!readRegistryFont(SymbolSettingsKey, "", symbolFont)) symbolFont = defaultSymbolFont();
    setSymbolLogFont(symbolFont);

    int mapViewType = DefaultMapViewType;
    readRegistryInt(MapViewKey, "MapViewType", mapViewType);

    int heartbeat = 0;
    if (readRegistryInt(ProductRegistryKey, "singlestep timeout", heartbeat) && heartbeat > 0)
        frame.setSingleStepTimerElapse(static_cast<unsigned>(heartbeat));

    try {
        switch (mapViewType) {
        case 1: cmOpenMapViewTypeMercator(); break;
        case 2: cmOpenMapViewTypeCM93e2(); break;
        case 4: cmOpenMapViewTypeLandBasedTerrainBase(); break;
        case 5: cmOpenMapViewTypeCMNTMax(); break;
        default: cmOpenMapViewTypeGlobalTerrainBase(); break;
        }
    } catch (const ZelvoCException& e) {
        // Without any chart window the program cannot run.
        ZELVO_LOG_CAUGHT("ZelvoKernal::readSettingsFromRegistry", e);
        zelvo::platform::messageBox(e.getMessage(), LanguageManager::getStr("str_ERROR_MSG_TITLE"),
                                    MB_OK | MB_ICONERROR | MB_TASKMODAL);
        throw;
    }

    readProductBool("large toolbox icons", largeToolboxIcons);
    bool showToolbox = false;
    readProductBool("show toolbox", showToolbox);
    if (showToolbox && hasCommandHandler("cmd_SHOW_DRAW_TOOLBOX")) cmShowDrawToolbox();

    delete palette;
    palette = nullptr;
    std::string paletteName;
    palette = readRegistryString(PaletteKey, "type", paletteName) ? new ZelvoPalette(paletteName) : new ZelvoPalette(0);
    if (activeMCW) activeMCW->setPalette(palette->getIndex());

    readRegistryBool(GridSettingsKey, "show lines", showGridLines);
    gridLineAttributes.readFromRegistry(GridSettingsKey, "line attributes");
    readRegistryBool(GridSettingsKey, "show values", showGridValues);
    readRegistryFont(GridSettingsKey, "value font", gridValueFont);
    DWORD valueColour = gridValueColor;
    if (readRegistryDword(GridSettingsKey, "value color", valueColour)) gridValueColor = valueColour;

    readProductBool("show usermap progress", showUserMapProgress);
    readProductBool("show POLHydro tidal info", showPOLHydroTidalVector);
    readProductBool("show POLHydro tidal info text", showPOLHydroTidalVectorText);
    readProductBool("show POLHydro tidal coverage", showPOLHydroTidalCoverage);
    readProductBool("show CM93e2 tidal info", showCM93e2TidalWaveInfo);
}

// --- writing at the close ---------------------------------------------------------------

void ZelvoKernal::writeSettingsToRegistry() {
    ZELVO_TRACE("ZelvoKernal::writeSettingsToRegistry");
    for (int i = 0; i < zelvo::platform::CustomColorCount; ++i)
        writeRegistryDword(CustomColorsKey, std::to_string(i), zelvo::platform::customColor(i));

    UserPlotSettings::writeToRegistry();
    StaticMovingObjectSettings::getInstance()->save();
    KernalSettings::getInstance()->writeAllToRegistry();

    writeRegistryString(ProductRegistryKey, "system datum", SystemDatum::getDatum().getDescription());

    if (activeMCW) {
        writeRegistryInt(MapViewKey, "MapViewType", getMapMode());
        activeMCW->writeSettingsToRegistry();
    }
    if (palette) writeRegistryString(PaletteKey, "type", palette->getName());
    for (int n = 1; n <= 4; ++n)
        writeRegistryBool(MapViewKey, "destination " + std::to_string(n) + " active", getDestinationActive(n));
    // The target list may have closed itself without its toggle.
    writeProductBool("ARPA Dialog open", arpaDialog != nullptr);
    // A size the display reported is asked again at the next start (the next
    // display may be another); only a size the navigator set is kept.
    if (screenSizeStored) writeScreenSize();
    writeProductBool("full screen", frame.isFullScreen());

    writeProductBool("show usermap progress", showUserMapProgress);
    writeProductBool("show POLHydro tidal info", showPOLHydroTidalVector);
    writeProductBool("show POLHydro tidal info text", showPOLHydroTidalVectorText);
    writeProductBool("show POLHydro tidal coverage", showPOLHydroTidalCoverage);
    writeProductBool("show CM93e2 tidal info", showCM93e2TidalWaveInfo);
}

// --- accessors -------------------------------------------------------------------------

bool ZelvoKernal::getIsLargeToolboxIcons() const { return largeToolboxIcons; }

void ZelvoKernal::setLargeToolboxIcons(bool on) {
    largeToolboxIcons = on;
    writeProductBool("large toolbox icons", on);
    if (DrawToolboxDialog* toolbox = editing->getToolbox()) toolbox->setLargeIcons(on);
}

void ZelvoKernal::setMainFrameSingleStepTimerElapse(int milliseconds) {
    if (milliseconds <= 0) return;
    frame.setSingleStepTimerElapse(static_cast<unsigned>(milliseconds));
    writeRegistryInt(ProductRegistryKey, "singlestep timeout", static_cast<int>(frame.getSingleStepTimerElapse()));
}

int ZelvoKernal::getMainFrameSingleStepTimerType() const { return frame.getSingleStepTimerType(); }

void ZelvoKernal::setSystemDatum(const Datum& datum) { SystemDatum::setDatum(datum); }

void ZelvoKernal::setSymbolSize(int size) {
    UserPlotSettings::setSymbolSize(size);
    setSymbolLogFont(UserPlotSettings::getSymbolFont());
}

// The palette's source text goes to the program folder, beside the palette it
// was taken from.
void ZelvoKernal::cmGrabPalette() {
    if (!palette) return;
    palette->captureSystemColors();
    palette->writeToRegistry();
    std::string folder;
    getSystemPath(folder);
    const std::string path = folder + palette->getName() + ".txt";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << palette->toSourceText();
    if (!out) ZELVO_LOG("ZelvoKernal::cmGrabPalette", "error, could not write the file: " + path);
}

bool ZelvoKernal::isFullScreen() const { return frame.isFullScreen(); }

void ZelvoKernal::setFullScreen(bool on) { frame.setFullScreen(on); }

void ZelvoKernal::writeScreenSize() {
    writeRegistryInt(ProductRegistryKey, "screen height", screenHeightMM);
    writeRegistryInt(ProductRegistryKey, "screen width", screenWidthMM);
}
