/*
 * Joins the general view of PresLib to the CM93 viewer. Setters let the base decide first and then
 * pass the value it holds to the viewer, while drawing and queries go straight to the viewer. The
 * viewer exists only after createViewer(), so the members that use it check for null first. The
 * set-up dialogs work on the library's own copies of the three folders, which the caller reads
 * back through the getters.
 */
#include "CM93e2/CM93e2PresLib.h"

#include "CM93e2/CM93e2Viewer.h"
#include "ChartEngineDialogs/CM93e2FolderSetupDialog.h"
#include "DepthDB/DepthRecord.h"
#include "PresLib/FrozenView.h"
#include "TidalStreams/POLHydroManager.h"
#include "platform/MessageBox.h"
#include "platform/dialogs/BitmapResources.h"

#include <QImage>

#include <optional>

using namespace zelvo::platform;

namespace {
constexpr int kLogoBitmap = 339;
// No is the default button, so a bare Enter changes nothing.
constexpr unsigned kYesNoError = MB_YESNO | MB_DEFBUTTON2 | MB_ICONERROR | MB_SYSTEMMODAL;
constexpr unsigned kOkError = MB_OK | MB_ICONERROR | MB_SYSTEMMODAL;
} // namespace

// CM93e2Viewer::createEngine returns 0, 2 to 6 and 8 to 10; a number without a case, such as 1,
// gives "<error>".
std::string cm93ErrorCodeName(int code) {
    switch (code) {
    case 0: return "success";
    case 2: return "ZCDLL_CM93E2_ATTR_PATH_DOES_NOT_EXIST";
    case 3: return "ZCDLL_CM93E2_MAPS_PATH_DOES_NOT_EXIST";
    case 4: return "ZCDLL_CM93E2_SYSTEM_PATH_DOES_NOT_EXIST";
    case 5: return "ZCDLL_CM93_DICTIONARY_CREATION_FAILED";
    case 6: return "ZCDLL_CM93_PRESLIB_CREATION_FAILED";
    case 7: return "ZCDLL_CM93_DATABASE_CREATION_FAILE";
    case 8: return "ZCDLL_PALETTE_FILE_NOT_FOUND";
    case 9: return "ZCDLL_CM93_DICTIONARY_SETTING_PRESLIB_FAILED";
    case 10: return "ZCDLL_CM93_DATABASE_CREATION_FAILED";
    case 11: return "ZCDLL_CM93E2VIEWER_NAME_ALREADY_EXISTS";
    case 12: return "ZCDLL_CM93E2VIEWER_NAME_NOT_FOUND";
    default: return "<error>";
    }
}

// Only stores the folders; createViewer() has to follow before anything can be drawn. The engine
// is held by reference and must outlive the library, and the installed one is looked up only when
// none is given.
CM93e2PresLib::CM93e2PresLib(std::string registryKey, PresLibHost* kernel, std::string system, std::string maps,
                             std::string attr, int screenWidthMm, int screenHeightMm, cm93::Engine* chartEngine,
                             std::unique_ptr<TidalStreamManager> tidalStreams)
    : PresLib(std::move(registryKey), kernel, screenWidthMm, screenHeightMm,
              tidalStreams ? std::move(tidalStreams) : std::make_unique<POLHydroManager>()),
      engine(chartEngine ? *chartEngine : cm93::installedEngine()), systemFolder(std::move(system)),
      mapsFolder(std::move(maps)), attrFolder(std::move(attr)) {}

// Defined here because the header only forward-declares CM93e2Viewer, and unique_ptr needs the
// complete type to delete it.
CM93e2PresLib::~CM93e2PresLib() { viewer.reset(); }

int CM93e2PresLib::createViewer() {
    viewer = std::make_unique<CM93e2Viewer>(engine);
    const int code = viewer->createEngine(systemFolder, mapsFolder, attrFolder);
    // Set even after a failure, because the viewer is kept and its plain projection also depends
    // on the screen size.
    viewer->setScreenSize(getScreenWidthMm(), getScreenHeightMm());
    if (code != 0) return code;
    // Besides moving to 0/0 this makes the map anew; the one createEngine made did not know the
    // screen size yet.
    viewer->setCentre(0.0, 0.0);
    return 0;
}

// Codes 2 and 3 name the one folder that is missing, 4 to 7 ask about the path settings in
// general, and the others only inform, since other folders are not offered as a cure there.
bool CM93e2PresLib::showInitError(int code) {
    const std::string caption = cm93ErrorCodeName(code);
    switch (code) {
    case 2:
    case 3:
        if (messageBox(code == 2 ? "Invalid CM93e2 Attr Path!\nDo you want to change the path?"
                                 : "Invalid CM93e2 Map Path!\nDo you want to change the path?",
                       caption, kYesNoError) == IDYES)
            runFolderSetup();
        return false;
    case 4: return askToChangePaths("Invalid CM93e2 System Path!", caption);
    case 5: return askToChangePaths("Creating CM93e2 Dictionary failed!", caption);
    case 6: return askToChangePaths("Creating CM93e2 Preslib failed!", caption);
    case 7: return askToChangePaths("CM93e2 Database failed!", caption);
    case 8: messageBox("CM93e2 Palette file not found!\nContact your software dealer.", caption, kOkError); break;
    case 9: messageBox("Setting the CM93e2 preslib failed!\nContact your software dealer.", caption, kOkError); break;
    case 10: messageBox("Creating CM93e2 database failed!\nContact your software dealer.", caption, kOkError); break;
    case 11:
        messageBox("A CM93e2 view with this name already exists!\nContact your software dealer.", caption, kOkError);
        break;
    case 12:
        messageBox("A CM93e2 view with this name doesn't exist!\nContact your software dealer.", caption, kOkError);
        break;
    default:
        messageBox("unknown error: " + std::to_string(code), "CM93e2 Viever Initialization error", kOkError);
        break;
    }
    return false;
}

// True means that Yes was answered, not that a folder changed: cancelling the folder setup
// afterwards still gives true.
bool CM93e2PresLib::askToChangePaths(const std::string& message, const std::string& caption) {
    const std::string text =
        message + "\n" + "The CM93e2 path settings may be wrong\n" + "Do you want to change the CM93e2 path settings?";
    if (messageBox(text, caption, kYesNoError) != IDYES) return false;
    runFolderSetup();
    return true;
}

void CM93e2PresLib::runFolderSetup() {
    CM93e2FolderSetupDialog dialog(nullptr);
    dialog.setMapsPath(mapsFolder);
    dialog.setAttrPath(attrFolder);
    dialog.setSystemPath(systemFolder);
    // Cancel leaves all three folders as they were. After OK only the library's copies change; an
    // engine already set up keeps running on the old ones until createViewer() runs with the new.
    if (dialog.doModal() != IDOK) return;
    systemFolder = dialog.getSystemPath();
    mapsFolder = dialog.getMapsPath();
    attrFolder = dialog.getAttrPath();
}

// --- PresLib -----------------------------------------------------------------------------------

void CM93e2PresLib::draw(QPainter& painter) {
    if (viewer) viewer->draw(painter);
}

QImage CM93e2PresLib::createLogoBitmap() { return loadBitmapResource(kLogoBitmap); }

MapObjectInfoNode CM93e2PresLib::getMapObjectInfo(const GeoPos& position) {
    if (!viewer) return MapObjectInfoNode("<no information found>", "<no value>");
    // The viewer looks things up by client pixel, so the position is converted with the current
    // view first.
    return viewer->getObjectInfo(latLon2Client(position.getLat(), position.getLon()));
}

void CM93e2PresLib::getLightSectors(std::vector<LightSector>& sectors) {
    if (viewer)
        viewer->getLightSectors(sectors);
    else
        sectors.clear();
}

void CM93e2PresLib::getClassAreaPolygons(std::vector<GeoPosPolygon>& polygons) {
    if (viewer) viewer->getClassAreaPolygons(polygons);
}

void CM93e2PresLib::setPalette(int paletteIndex) {
    // Columns 1 to 3 pass through and any other index falls back to column 0, so 4 and -1 both
    // give 0.
    if (viewer) viewer->setPaletteColumn(paletteIndex >= 1 && paletteIndex <= 3 ? paletteIndex : 0);
}

// Without a viewer the answer is latitude 0, longitude 0, which a caller cannot tell from a real
// position there.
GeoPos CM93e2PresLib::client2Geo(const QPoint& clientPoint) const {
    double latitude = 0.0;
    double longitude = 0.0;
    if (viewer) viewer->screenToGeo(clientPoint.x(), clientPoint.y(), latitude, longitude);
    return GeoPos(latitude, longitude, true, 0.0);
}

QPoint CM93e2PresLib::latLon2Client(double latitude, double longitude) const {
    int x = 0;
    int y = 0;
    if (viewer) viewer->geoToScreen(latitude, longitude, x, y);
    return QPoint(x, y);
}

// The copy takes the projection and client rectangle by value, so later changes to this view do
// not reach it. Callers must expect null, both without a viewer and while an engine map exists.
std::unique_ptr<PlotView> CM93e2PresLib::frozenCopy() const {
    if (!viewer) return nullptr;
    const std::optional<CentredMercatorProjection> plain = viewer->plainProjection();
    if (!plain) return nullptr;
    return std::make_unique<FrozenView<CentredMercatorProjection>>(*plain, getClientRect());
}

void CM93e2PresLib::collectDepthPoints(std::vector<DepthRecord>& points) {
    if (viewer) viewer->collectDepthPoints(points);
}

void CM93e2PresLib::setClientRect(const RECT& rect) {
    // The viewer needs no new map for this: it reads the rectangle each time it works out the
    // client centre.
    PresLib::setClientRect(rect);
    if (viewer) viewer->setClientRect(rect.left, rect.top, rect.right, rect.bottom);
}

void CM93e2PresLib::setMapScale(double scale) {
    // The base has to go first, since getMapScale() is read back right after.
    PresLib::setMapScale(scale);
    if (viewer) viewer->setScale(getMapScale());
}

bool CM93e2PresLib::setMapCentre(const GeoPos& centre) {
    const bool accepted = PresLib::setMapCentre(centre);
    // Read back after the base has decided, so the viewer gets the centre in force even when the
    // new one was not accepted; the result only informs the caller.
    const GeoPos held = getMapCentre();
    if (viewer) viewer->setCentre(held.getLat(), held.getLon());
    return accepted;
}
