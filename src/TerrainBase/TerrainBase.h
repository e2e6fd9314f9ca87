#pragma once
// The presentation library of the two terrain views: a plain spherical
// Mercator projection, true at the centre latitude, over elevation tiles. The
// map scale chooses the tiles: 1-degree SRTM tiles up to 1:1,000,000, the
// 10-degree global tiles beyond. It draws the tiles, answers heights and
// samples them for the triangulation of contours and the 3D surface.
#include "PresLib/PresLib.h"
#include "TerrainBase/TerrainProjection.h"
#include "TerrainBase/TerrainTileView.h"

#include <cstdint>
#include <memory>
#include <string>

class TerrainDBManager;

class TerrainBase : public PresLib, public TerrainTileView {
public:
    static constexpr double MinimumTerrainScale = 2000.0;
    static constexpr double MaximumTerrainScale = 20000000.0;
    // The largest scale (denominator) that still shows SRTM tiles.
    static constexpr double SrtmScaleLimit = 1000000.0;
    static constexpr double EarthRadius = TerrainProjection::EarthRadius;
    // Pixels between the sampled heights, across and down.
    static constexpr int SampleSpacing = 6;
    // Mixed into the scramble bytes of the sampled height records.
    static constexpr std::uint8_t SampleScrambleMix = 0x5C;

    TerrainBase(std::string registryKey, PresLibHost* kernel, int screenWidthMm, int screenHeightMm,
                std::unique_ptr<TidalStreamManager> tidalStreams = nullptr);
    ~TerrainBase() override;

    // The folder of a tile kind: its setting ("TopologyPath" for the global
    // tiles, "SRTM TopologyPath" for SRTM tiles), or when there is none the
    // program folder's "Topology/" or "SRTM/", which is then stored.
    static std::string tileFolder(int kind);
    // Makes the folder when needed and replaces the tile manager by one of the
    // kind over the folder (which indexes the folder at once).
    TerrainDBManager* createDBManager(int kind, const std::string& folder);
    // Switches the tile kind when the scale crossed 1:1,000,000.
    void selectDatabaseForScale();
    // Downloads the SRTM tiles of the client area.
    void downloadVisibleArea() override;

    TerrainDBManager* getDBManager() const { return manager.get(); }
    int getTileKind() const { return tileKind; }
    double getCosineFactor() const { return cosineFactor; }

    // --- PresLib ---------------------------------------------------------------
    void draw(QPainter& painter) override;
    void getViewPolygons(std::vector<GeoPosPolygon>&) override {}
    QImage createLogoBitmap() override;
    void setDetailsLevel(int) override {}
    bool isDetailsLevelSupported(int) const override { return false; }
    // Clamped to 2,000 .. 20,000,000 first.
    void setMapScale(double scale) override;
    using PresLib::setMapCentre;
    bool setMapCentre(const GeoPos& centre) override;
    void setUpDir(double direction) override { applyUpDir(direction); }
    bool isPresentationModeSupported(int mode) const override { return mode == 0; }
    MapObjectInfoNode getMapObjectInfo(const GeoPos& position) override;
    void getLightSectors(std::vector<LightSector>&) override {}
    void getHoverInfo(const QPoint&, const RECT&, HoverImage&) override {}
    // The height in metres (0 outside every tile); always true.
    bool getDepthAt(const GeoPos& position, double& depth) override;
    void getClassAreaPolygons(std::vector<GeoPosPolygon>&) override {}
    void setPalette(int) override {}
    GeoPos client2Geo(const QPoint& clientPoint) const override;
    QPoint latLon2Client(double latitude, double longitude) const override;
    std::unique_ptr<PlotView> frozenCopy() const override;
    void updateSafetyDepthSettings() override {}
    void checkAntiGrounding(SafetyNavInfo&) override {}
    // Heights every 6 pixels over the client area, as soundings of depth -height.
    void collectDepthPoints(std::vector<DepthRecord>& points) override;
    bool isTerrainBase() const override { return true; }

    // --- TerrainTileView ---------------------------------------------------------
    bool intersectsView(const GeoPosRect& rect) const override { return PresLib::intersectsView(rect); }
    std::vector<std::pair<double, int>> getLatitudeRows(double north, double south, int step) const override {
        return PresLib::getLatitudeRows(north, south, step);
    }

private:
    // The projection of the view as it is now.
    TerrainProjection projection() const;
    int elevationAt(double latitude, double longitude) const;

    // -1 until the kernel names the first kind.
    int tileKind = -1;
    std::unique_ptr<TerrainDBManager> manager;
    double pixelsPerMetreX;
    double pixelsPerMetreY;
    double cosineFactor = 1.0;
};
