/*
 * Holds the state of a chart view and derives from it what painters ask for. Each accepted change
 * of centre, scale, direction or client rectangle drops the cached results, which are then rebuilt
 * on request from the projection of the concrete library. Centres pass a time gate that a combined
 * zoom opens for its own centre. Centre and scale go to the registry as they change, and the
 * settings functions at the end store and restore the whole view through the same setters.
 */
#include "PresLib/PresLib.h"

#include "ColorGrades/ColorGradesManager.h"
#include "DepthDB/DepthCell.h"
#include "TriangleAPI/TriangleAPI.h"
#include "Exceptions/Logger.h"
#include "FastPlot/FastPoint.h"
#include "PresLib/PresLibHost.h"
#include "PresLib/TidalStreamManager.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "Utility/NumericHelpers.h"
#include "Vector2D/ColorRGBA.h"
#include "platform/ScreenMetrics.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The base's 0.1 s between accepted centres.
constexpr double kCentreGateSeconds = 0.1;

// The caller builds the message even when tracing is off; setClientRect tests the flag itself to
// spare building its four strings.
void logWhenTracing(const char* function, const std::string& message) {
    if (Logger::isTraceEnabled()) ZELVO_LOG(function, message);
}

} // namespace

void HoverImage::loadFromFile(const std::string& fileName) { picture = QImage(QString::fromStdString(fileName)); }

PresLib::PresLib(std::string key, PresLibHost* owner, int widthMm, int heightMm,
                 std::unique_ptr<TidalStreamManager> streams)
    : kernel(owner), screenWidthMm(widthMm), screenHeightMm(heightMm),
      tidalStreams(streams ? std::move(streams) : std::make_unique<NoTidalStreams>()), registryKey(std::move(key)) {
    tidalStreams->setDateTimeToNow();
}

// Defined here, where TriangleAPI and DepthCell are complete types, because the unique_ptr members
// need that to delete them.
PresLib::~PresLib() = default;

// --- the view -------------------------------------------------------------------

void PresLib::dropViewCaches() {
    // The serial lets holders of a view-dependent result notice that the view has changed. Every
    // setter that alters the projection must come through here, or the cached rectangle, polygon
    // and depths would describe the old view.
    ++viewSerial;
    tidalGridValid = false;
    viewPolygonValid = false;
    viewRectValid = false;
    triangulation.reset();
    depthCell.reset();
    depthDBEditInfos.clear();
    metresPerPixelValid = false;
}

void PresLib::setClientRect(const RECT& rect) {
    if (Logger::isTraceEnabled()) {
        ZELVO_LOG("PresLib::setClientRect", "clientRect.left = " + std::to_string(rect.left));
        ZELVO_LOG("PresLib::setClientRect", "clientRect.top = " + std::to_string(rect.top));
        ZELVO_LOG("PresLib::setClientRect", "clientRect.right = " + std::to_string(rect.right));
        ZELVO_LOG("PresLib::setClientRect", "clientRect.bottom = " + std::to_string(rect.bottom));
    }
    clientRect = rect;
    dropViewCaches();
}

void PresLib::setMapScale(double scale) {
    logWhenTracing("PresLib::setMapScale", "scale = " + std::to_string(scale));
    // A scale of 500 becomes 1000. The kernel and the registry get this clamped value, and the
    // caches go first so that nothing stale is left when the kernel is told.
    mapScale = std::clamp(scale, minimumScale, maximumScale);
    dropViewCaches();
    if (kernel != nullptr) kernel->mapScaleChanged(mapScale);
    viewChanged = true;
    writeRegistryDouble(registryKey, "map scale", mapScale);
}

bool PresLib::setMapCentre(const GeoPos& centre) {
    // The first centre always passes. The stopwatch restarts only on acceptance, so a stream of
    // dropped centres cannot hold the gate shut: of centres at 0, 0.06 and 0.12 s, the middle one
    // is dropped and the last accepted.
    if (!centreGateOpen && centreAccepted && centreStopwatch.elapsedSeconds() < kCentreGateSeconds) return false;
    centreStopwatch.restart();
    centreAccepted = true;
    if (Logger::isTraceEnabled()) {
        ZELVO_LOG("PresLib::setMapCentre", "mapCentre.lat = " + std::to_string(centre.getLat()));
        ZELVO_LOG("PresLib::setMapCentre", "mapCentre.lon = " + std::to_string(centre.getLon()));
    }
    mapCentre = centre;
    dropViewCaches();
    viewChanged = true;
    writeMapCentre();
    return true;
}

bool PresLib::setMapCentre(double latitude, double longitude, bool inDegrees) {
    // Calls the virtual overload, so a library's override still refreshes its projection.
    return setMapCentre(GeoPos(latitude, longitude, inDegrees, 0.0));
}

void PresLib::setMapScaleAndCentre(double scale, const GeoPos& centre) {
    // The guard shuts the gate again on leaving the block, even by an exception. The block ends
    // before setMapScale, so the gate is shut again by the time the kernel hears of the new scale.
    struct OpenGate {
        bool& gate;
        explicit OpenGate(bool& g) : gate(g) { gate = true; }
        ~OpenGate() { gate = false; }
    };
    {
        OpenGate open(centreGateOpen);
        setMapCentre(centre);
    }
    setMapScale(scale);
}

void PresLib::writeMapCentre() const {
    writeRegistryDouble(registryKey, "map centre lat", mapCentre.getLat());
    writeRegistryDouble(registryKey, "map centre lon", mapCentre.getLon());
}

void PresLib::applyUpDir(double direction) {
    // Mode 1, head up, stands for the ability to rotate. A library without it keeps its direction
    // and its caches.
    if (!isPresentationModeSupported(1)) return;
    logWhenTracing("PresLib::setUpDir", "rotation = " + std::to_string(direction));
    upDir = direction;
    dropViewCaches();
    viewChanged = true;
}

bool PresLib::setPresentationMode(int mode) {
    if (!isPresentationModeSupported(mode)) return false;
    presentationMode = mode;
    if (mode == 0) {
        // North up clears the rotation through the library's own setUpDir. Mode 1 leaves the
        // direction as it is until the next setUpDir.
        setUpDir(0.0);
        if (chartWindow != nullptr) chartWindow->forceRepaintOfAllObjects();
    }
    return true;
}

const char* PresLib::presentationModeName(int mode) { return mode == 1 ? "head up" : "north up"; }

void PresLib::applyDetailsLevel(int level) {
    detailsLevel = level;
    setDetailsLevel(level);
    if (chartWindow != nullptr) chartWindow->forceRepaintOfAllObjects();
}

double PresLib::usableScreenMm(int millimetres, int pixels) {
    if (millimetres > 0) return millimetres;
    // 1920 pixels without a measured size count as 1920 * 25.4 / 96 = 508 mm. With no pixels
    // either, 1 mm keeps the result usable as a divisor.
    return pixels > 0 ? pixels * 25.4 / 96.0 : 1.0;
}

// --- projection services -----------------------------------------------------------

QPoint PresLib::geo2Client(const GeoPos& position) const { return latLon2Client(position.getLat(), position.getLon()); }

QRect PresLib::getClientRect() const {
    // QRect takes a width and a height: a client area from 0 to 800 becomes 800 wide, and its
    // right() is 799.
    return QRect(clientRect.left, clientRect.top, clientRect.right - clientRect.left, clientRect.bottom - clientRect.top);
}

bool PresLib::intersectsView(const GeoPosRect& rect) const {
    // The rectangle is projected once per view and serves every later test until dropViewCaches
    // clears the flag.
    if (!viewRectValid) {
        viewRect = GeoPosRect(client2Geo(QPoint(clientRect.left, clientRect.top)),
                              client2Geo(QPoint(clientRect.right, clientRect.bottom)));
        viewRectValid = true;
    }
    return viewRect.intersects(rect);
}

const GeoPosPolygon& PresLib::getViewPolygon() const {
    if (!viewPolygonValid) {
        // Started afresh, as addPoint would otherwise append to the corners of the previous view.
        // The returned reference is to this cached member, so its contents change after the view
        // does.
        viewPolygon = GeoPosPolygon();
        viewPolygon.addPoint(client2Geo(QPoint(clientRect.left, clientRect.top)));
        viewPolygon.addPoint(client2Geo(QPoint(clientRect.left, clientRect.bottom)));
        viewPolygon.addPoint(client2Geo(QPoint(clientRect.right, clientRect.bottom)));
        viewPolygon.addPoint(client2Geo(QPoint(clientRect.right, clientRect.top)));
        viewPolygonValid = true;
    }
    return viewPolygon;
}

double PresLib::getMetresPerPixel() const {
    if (metresPerPixelValid) return metresPerPixel;
    const zelvo::platform::ScreenPixels pixels = zelvo::platform::primaryScreenPixels();
    double diagonalPixels = std::sqrt(double(pixels.width) * pixels.width + double(pixels.height) * pixels.height);
    nudgeAwayFromZero(diagonalPixels);
    int heightMm = screenHeightMm;
    int widthMm = screenWidthMm;
    // The registry is read after the constructor's sizes are copied, so a stored size takes their
    // place. As the result is cached, a newly stored size counts only after the next view change.
    readRegistryInt(ProductRegistryKey, "screen height", heightMm);
    readRegistryInt(ProductRegistryKey, "screen width", widthMm);
    const double width = usableScreenMm(widthMm, pixels.width);
    const double height = usableScreenMm(heightMm, pixels.height);
    // With a 1600 by 1200 screen of 400 by 300 mm, the diagonals are 2000 pixels and 500 mm; at
    // scale 10000 a pixel covers 500 * 10000 * 0.001 / 2000 = 2.5 m.
    metresPerPixel = std::sqrt(width * width + height * height) * mapScale * 0.001 / diagonalPixels;
    nudgeAwayFromZero(metresPerPixel);
    metresPerPixelValid = true;
    return metresPerPixel;
}

const MovingObject* PresLib::getKernelVessel() const { return kernel != nullptr ? kernel->getOwnVessel() : nullptr; }

void PresLib::paintDepthLabel(QPainter& painter, const QPointF& point, double depth, int alpha, COLORREF color,
                              const QFont& font, int size) const {
    ColorRGBA rgba;
    // The leading :: picks the free function; without it the name would resolve to this member.
    // toPoint rounds to the nearest pixel.
    rgba.setColorRef(color);
    ::paintDepthLabel(painter, point.toPoint(), depth, alpha, rgba, font, size);
}

std::vector<std::pair<double, int>> PresLib::getLatitudeRows(double latitude1, double latitude2, int step) const {
    // A step of 0 would keep the loop below from advancing.
    step = std::max(step, 1);
    const double longitude = mapCentre.getLon();
    const int centreX = (clientRect.left + clientRect.right) / 2;
    int y1 = latLon2Client(latitude1, longitude).y();
    int y2 = latLon2Client(latitude2, longitude).y();
    // Rows are clipped to the client area: with a client from 0 to 600, latitudes projecting to
    // rows -200 and 300 are narrowed to rows 0 and 300. The latitudes are then read back so that
    // they match the clipped rows. A span wholly outside gives low > high and stays as it was.
    const int low = std::max(std::min(y1, y2), clientRect.top);
    const int high = std::min(std::max(y1, y2), clientRect.bottom);
    if (low <= high) {
        if (y1 <= y2) {
            y1 = low;
            y2 = high;
        } else {
            y1 = high;
            y2 = low;
        }
        latitude1 = client2Geo(QPoint(centreX, y1)).getLat();
        latitude2 = client2Geo(QPoint(centreX, y2)).getLat();
    }
    std::vector<std::pair<double, int>> rows{{latitude1, y1}};
    // Equal rows need a single pair, and the slope below would divide by zero.
    if (y1 == y2) return rows;
    const double degreesPerRow = (latitude1 - latitude2) / (y1 - y2);
    for (int y = y1; y <= y2; y += step) {
        const auto& last = rows.back();
        // The latitude is extrapolated from the last pair at the average slope and projected
        // again. With step 2, an estimate for row 100 that lands on row 103 adds an exact pair
        // there, while one landing on row 102 does not.
        const double estimate = last.first + (y - last.second) * degreesPerRow;
        const int row = latLon2Client(estimate, longitude).y();
        if (std::abs(row - y) > step) rows.emplace_back(client2Geo(QPoint(centreX, y)).getLat(), y);
    }
    // The end pair closes the range unless the loop has just added that row.
    if (rows.back().second != y2) rows.emplace_back(latitude2, y2);
    return rows;
}

RECT PresLib::getHomeRect() const {
    // Integer division cuts the margins: a width of 805 gives 80 pixels on each side.
    const int width = clientRect.right - clientRect.left;
    const int height = clientRect.bottom - clientRect.top;
    return RECT{clientRect.left + width / 10, clientRect.top + height / 10, clientRect.right - width / 10,
                clientRect.bottom - height / 10};
}

// --- tidal streams ---------------------------------------------------------------

void PresLib::setTidalGridDensity(int density) { tidalStreams->setGridDensity(density); }
int PresLib::getTidalGridDensity() const { return tidalStreams->getGridDensity(); }
void PresLib::setTidalArrowLength(int length) { tidalStreams->setArrowLength(length); }
int PresLib::getTidalArrowLength() const { return tidalStreams->getArrowLength(); }

void PresLib::setAutoTidalUpdate(bool on) {
    autoTidalUpdate = on;
    if (on) {
        // Switching on moves the streams to the present time, and the grid for the former time
        // must go. Switching off leaves both as they are.
        tidalStreams->setDateTimeToNow();
        tidalGridValid = false;
    }
}

int PresLib::addTidalArea(const std::string& areaName, const std::string& dataFile, const std::string& areaFile) {
    return tidalStreams->addArea(areaName, dataFile, areaFile);
}

void PresLib::buildTidalStreamGrid() {
    const int width = clientRect.right - clientRect.left;
    const int density = tidalStreams->getGridDensity();
    // For a width of 1000 the step is 333, 100 or 200 pixels for density 0, 2 or other values. It
    // also serves vertically, so the grid is square.
    int step = density == 0 ? width / 3 : density == 2 ? width / 10 : width / 5;
    // A very narrow client area divides down to 0, which would make the loops endless.
    if (step < 1) step = 100;
    tidalGrid.clear();
    for (int x = clientRect.left; x < clientRect.right; x += step) {
        for (int y = clientRect.top; y < clientRect.bottom; y += step) {
            const GeoPos position = client2Geo(QPoint(x, y));
            TidalStreamGridPoint point;
            point.latitude = position.getLat();
            point.longitude = position.getLon();
            tidalGrid.push_back(point);
        }
    }
    tidalStreams->computeGrid(tidalGrid);
    tidalGridValid = true;
    tidalGridAge.restart();
}

const std::vector<TidalStreamGridPoint>& PresLib::getTidalStreamGrid() {
    // Age counts only with automatic update on. The time is set before the rebuild, so the new
    // grid is computed for now; otherwise a dropped grid or a request from the manager causes the
    // rebuild.
    if (autoTidalUpdate && tidalGridAge.elapsedSeconds() > tidalGridRefreshSeconds) {
        tidalStreams->setDateTimeToNow();
        buildTidalStreamGrid();
    } else if (!tidalGridValid || tidalStreams->needsRecompute()) {
        buildTidalStreamGrid();
    }
    return tidalGrid;
}

// --- depth caches ----------------------------------------------------------------

ColorGradeParams& PresLib::getAutoContourColorGradeParams() {
    // Reset on each call, so without a triangulation the caller gets these fixed values, not those
    // of an earlier one.
    autoContourParams = ColorGradeParams{0.01f, 10.0f, 5.0f, 0};
    if (triangulation) {
        // Heights are negative depths, so the greatest z is the shallowest point: z from -12 to -2
        // gives a minimum of 2, a maximum of 12 and a step of 2.
        double shallow = -triangulation->getMaxZ();
        const double deep = -triangulation->getMinZ();
        if (isNearlyZero(shallow)) shallow = 0.00001;
        autoContourParams.min = static_cast<float>(shallow);
        autoContourParams.max = static_cast<float>(deep);
        autoContourParams.step = static_cast<float>((deep - shallow) * 0.2);
        autoContourParams.theme = getContoursColorGrade().theme;
    }
    return autoContourParams;
}

void PresLib::setTriangulation(std::unique_ptr<TriangleAPI> value) { triangulation = std::move(value); }

void PresLib::setDepthCell(std::unique_ptr<DepthCell> cell) { depthCell = std::move(cell); }

void PresLib::resetTriangulation() {
    // Drops the depth results only; the view, its serial and the other caches stay valid.
    triangulation.reset();
    depthCell.reset();
    depthDBEditInfos.clear();
}

// --- settings ----------------------------------------------------------------------

void PresLib::writeSettingsToRegistry() const {
    writeRegistryBool(registryKey, "auto home", autoHome);
    writeRegistryInt(registryKey, "auto home fore offset percentage", autoHomeForeOffset);
    writeRegistryInt(registryKey, "auto home aft offset percentage", autoHomeAftOffset);
    writeMapCentre();
    writeRegistryDouble(registryKey, "map scale", mapScale);
    writeRegistryDouble(registryKey, "map rotation", upDir);
    // Stored as text, which readSettingsFromRegistry compares with "head up" when it restores the
    // mode.
    writeRegistryString(registryKey, "presentation mode", presentationModeName(presentationMode));
    writeRegistryInt(registryKey, "details level", detailsLevel);
}

void PresLib::readSettingsFromRegistry() {
    readRegistryBool(registryKey, "auto home", autoHome);
    int offset = autoHomeForeOffset;
    // The setters are used so that a stored offset outside the allowed range is brought back into
    // it.
    if (readRegistryInt(registryKey, "auto home fore offset percentage", offset)) setAutoHomeForeOffset(offset);
    offset = autoHomeAftOffset;
    if (readRegistryInt(registryKey, "auto home aft offset percentage", offset)) setAutoHomeAftOffset(offset);
    double latitude = 56.7;
    double longitude = 8.22;
    double scale = 3000000.0;
    double rotation = 0.0;
    readRegistryDouble(registryKey, "map centre lat", latitude);
    readRegistryDouble(registryKey, "map centre lon", longitude);
    readRegistryDouble(registryKey, "map scale", scale);
    readRegistryDouble(registryKey, "map rotation", rotation);
    // The view is restored through the setters, so the concrete library refreshes its projection
    // and the scale is clamped.
    setMapCentre(latitude, longitude, true);
    setMapScale(scale);
    setUpDir(rotation);
    std::string mode;
    readRegistryString(registryKey, "presentation mode", mode);
    // Must follow setUpDir: restoring north up turns the chart back to 0, so a stored rotation
    // survives only in head up. Text other than "head up" means north up.
    setPresentationMode(mode == "head up" ? 1 : 0);
    int level = 0;
    if (readRegistryInt(registryKey, "details level", level)) applyDetailsLevel(level);
}
