#pragma once
// The presentation library without a chart engine: a plain Mercator projection
// of the sphere, north up. It draws no chart; everything the navigator sees in
// this view comes from the user maps and the window's layers.
#include "PresLib/PresLib.h"

struct MercatorViewProjection;

class Mercator : public PresLib {
public:
    Mercator(std::string registryKey, PresLibHost* kernel, int screenWidthMm, int screenHeightMm,
             std::unique_ptr<TidalStreamManager> tidalStreams = nullptr);

    void draw(QPainter&) override {}
    void getViewPolygons(std::vector<GeoPosPolygon>&) override {}
    QImage createLogoBitmap() override;
    void setDetailsLevel(int) override {}
    bool isDetailsLevelSupported(int) const override { return false; }
    bool isPresentationModeSupported(int mode) const override { return mode == 0; }
    MapObjectInfoNode getMapObjectInfo(const GeoPos& position) override;
    void getLightSectors(std::vector<LightSector>&) override {}
    void getHoverInfo(const QPoint&, const RECT&, HoverImage&) override {}
    bool getDepthAt(const GeoPos&, double&) override { return false; }
    void getClassAreaPolygons(std::vector<GeoPosPolygon>&) override {}
    void setPalette(int) override {}
    void updateSafetyDepthSettings() override {}
    void checkAntiGrounding(SafetyNavInfo&) override {}
    void collectDepthPoints(std::vector<DepthRecord>&) override {}
    void setUpDir(double direction) override { applyUpDir(direction); }

    using PresLib::setMapCentre;
    // The base's centre, then the scale correction of the centre it holds.
    bool setMapCentre(const GeoPos& centre) override;

    GeoPos client2Geo(const QPoint& clientPoint) const override;
    QPoint latLon2Client(double latitude, double longitude) const override;
    std::unique_ptr<PlotView> frozenCopy() const override;

    double getCosineFactor() const { return cosineFactor; }
    double getPixelsPerMetreX() const { return pixelsPerMetreX; }
    double getPixelsPerMetreY() const { return pixelsPerMetreY; }

private:
    void refreshProjection();
    // The projection of the view as it is now.
    MercatorViewProjection projection() const;

    double cosineFactor = 1.0;
    // The projection coordinates of the centre.
    Vector2D origin;
    double pixelsPerMetreX;
    double pixelsPerMetreY;
};
