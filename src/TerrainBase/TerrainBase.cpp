/*
 * Shows elevation tiles in a Mercator view and answers heights from them. A new scale is clamped
 * first and then decides which tile kind the manager holds, while a new centre refreshes the
 * cosine factor. Every conversion between pixels and positions builds a projection from the
 * current centre, scale and factor, so these must stay in step. Until a manager has been created,
 * drawing and downloading do nothing and heights are 0.
 */
#include "TerrainBase/TerrainBase.h"

#include "DepthDB/DepthRecord.h"
#include "PresLib/FrozenView.h"
#include "Registry/SettingsPaths.h"
#include "TerrainBase/TerrainDB.h"
#include "TerrainBase/TerrainDBManager.h"
#include "TerrainBase/TerrainLimit.h"
#include "Utility/FileUtility.h"
#include "Utility/NumericHelpers.h"
#include "platform/ScreenMetrics.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double Degree = std::numbers::pi / 180.0;

// With 480 usable millimetres, 1920 pixels give 4000 pixels per metre.
double pixelsPerMetre(int pixels, int millimetres) {
    double ppm = pixels / PresLib::usableScreenMm(millimetres, pixels) * 1000.0;
    nudgeAwayFromZero(ppm);
    return ppm;
}

} // namespace

TerrainBase::TerrainBase(std::string registryKey, PresLibHost* kernel, int screenWidthMm, int screenHeightMm,
                         std::unique_ptr<TidalStreamManager> tidalStreams)
    : PresLib(std::move(registryKey), kernel, screenWidthMm, screenHeightMm, std::move(tidalStreams)) {
    const zelvo::platform::ScreenPixels pixels = zelvo::platform::primaryScreenPixels();
    pixelsPerMetreX = pixelsPerMetre(pixels.width, screenWidthMm);
    pixelsPerMetreY = pixelsPerMetre(pixels.height, screenHeightMm);
}

TerrainBase::~TerrainBase() = default;

std::string TerrainBase::tileFolder(int kind) {
    const bool srtm = kind == SrtmTileKind;
    std::string folder;
    if (srtm ? getSrtmTopologyPath(folder) : getTopologyPath(folder)) return folder;
    getSystemPath(folder);
    folder += srtm ? "SRTM/" : "Topology/";
    if (srtm) setSrtmTopologyPath(folder);
    else setTopologyPath(folder);
    return folder;
}

TerrainDBManager* TerrainBase::createDBManager(int kind, const std::string& folder) {
    if (!directoryExists(folder)) createFolderPath(folder);
    tileKind = kind;
    // The old manager goes before the new one is built, so the two never work side by side.
    // Pointers taken earlier from getDBManager are invalid from here on.
    manager.reset();
    manager = std::make_unique<TerrainDBManager>(kind, folder);
    return manager.get();
}

void TerrainBase::selectDatabaseForScale() {
    const double scale = getMapScale();
    // While tileKind is still -1 neither branch applies, so a first call of createDBManager has to
    // come from outside. A scale of exactly 1:1,000,000 belongs to the SRTM tiles.
    if (tileKind == GlobalTileKind && scale <= SrtmScaleLimit) createDBManager(SrtmTileKind, tileFolder(SrtmTileKind));
    else if (tileKind == SrtmTileKind && scale > SrtmScaleLimit) createDBManager(GlobalTileKind, tileFolder(GlobalTileKind));
}

void TerrainBase::downloadVisibleArea() {
    if (!manager) return;
    const RECT r = getClientRECT();
    manager->downloadArea(GeoPosRect(client2Geo(QPoint(r.left, r.top)), client2Geo(QPoint(r.right, r.bottom))));
}

void TerrainBase::setMapScale(double scale) {
    PresLib::setMapScale(std::clamp(scale, MinimumTerrainScale, MaximumTerrainScale));
    // Must follow the base call, because the choice reads the scale back through getMapScale.
    selectDatabaseForScale();
}

bool TerrainBase::setMapCentre(const GeoPos& centre) {
    const bool accepted = PresLib::setMapCentre(centre);
    // Taken from the centre now in force, not from the argument, so the factor also fits when the
    // base class did not accept the new centre. At 60 degrees north it is 0.5.
    cosineFactor = std::cos(getMapCentre().getLat() * Degree);
    return accepted;
}

QImage TerrainBase::createLogoBitmap() { return QImage(); }

MapObjectInfoNode TerrainBase::getMapObjectInfo(const GeoPos&) {
    MapObjectInfoNode root("", "");
    root.addChild(MapObjectInfoNode("Presentation Library", "Global Terrain Topology"));
    return root;
}

void TerrainBase::draw(QPainter& painter) {
    if (!manager) return;
    // A copy: drawing may load tiles but never changes the map.
    for (TerrainLimit* tile : manager->getTiles()) tile->draw(painter, *this);
    // Tiles may be freed only after the loop, which works on plain pointers to them.
    manager->freeUnusedTiles();
}

int TerrainBase::elevationAt(double latitude, double longitude) const {
    // The cast reads the low 16 bits as a signed height: 65526 becomes -10.
    return manager ? static_cast<std::int16_t>(manager->getElevation(latitude, longitude)) : 0;
}

bool TerrainBase::getDepthAt(const GeoPos& position, double& depth) {
    depth = elevationAt(position.getLat(), position.getLon());
    return true;
}

void TerrainBase::collectDepthPoints(std::vector<DepthRecord>& points) {
    const RECT r = getClientRECT();
    // The right and bottom edges are left out: a client area of 600 x 300 pixels gives 100 x 50 =
    // 5000 records.
    for (int x = r.left; x < r.right; x += SampleSpacing)
        for (int y = r.top; y < r.bottom; y += SampleSpacing) {
            const GeoPos position = client2Geo(QPoint(x, y));
            const int height = elevationAt(position.getLat(), position.getLon());
            // Depth counts downwards, so a hill of 120 m is stored as -120.
            DepthRecord record(position.getLat(), position.getLon(), -height);
            for (std::uint8_t& byte : record.scramble) byte ^= SampleScrambleMix;
            points.push_back(record);
        }
}

TerrainProjection TerrainBase::projection() const {
    return TerrainProjection(getClientRECT(), getMapCentre(), getMapScale(), pixelsPerMetreX, pixelsPerMetreY,
                             cosineFactor);
}

QPoint TerrainBase::latLon2Client(double latitude, double longitude) const {
    return projection().toClient(latitude, longitude);
}

GeoPos TerrainBase::client2Geo(const QPoint& p) const { return projection().toGeo(p); }

// The copy receives a projection built at this moment and no link to this object.
std::unique_ptr<PlotView> TerrainBase::frozenCopy() const {
    return std::make_unique<FrozenView<TerrainProjection>>(projection(), getClientRect());
}
