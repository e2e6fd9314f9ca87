#pragma once
// The program's one road to the CM93 chart engine: the engine's dictionary,
// presentation library and chart database, the map at the current centre and
// scale, and the palette read from the engine's palette file. It keeps the
// scale band the charts are taken from, draws the chart band by band (the
// coarse bands first, the current one on top) and answers object, light,
// depth and land questions by walking the bands.
//
// A viewer whose engine could not be set up touches none of the engine
// objects it does not have: it makes no map, draws nothing and finds
// nothing; positions and pixels then follow a plain Mercator projection of
// the same centre and scale, so the rest of the chart still lines up.
#include "PresLib/MapObjectInfoNode.h"
#include "PresLib/MercatorProjection.h"
#include "PresLib/PresLibRecords.h"
#include "platform/Cm93Engine.h"

#include <QPoint>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class DepthRecord;
class GeoPosPolygon;
class QPainter;

// The eight scale bands (1:n), coarse to fine.
inline constexpr std::array<std::uint32_t, 8> CM93ScaleBands{20000000, 3000000, 1000000, 200000,
                                                             100000,   50000,   20000,   7500};
// The band's letter in object information ("W" .. "G"); "-unknown-" for another value.
std::string cm93BandLetter(std::uint32_t band);
// The band that holds the charts for a scale.
std::uint32_t cm93BandForScale(double scale);

class CM93e2Viewer {
public:
    static constexpr double MinimumScale = 100.0;
    static constexpr double MaximumScale = 40000000.0;
    // The colour table of the palette file: four columns of COLORREF per colour.
    using ColourRow = std::array<std::uint32_t, 4>;

    explicit CM93e2Viewer(cm93::Engine& engine = cm93::installedEngine());
    virtual ~CM93e2Viewer();
    CM93e2Viewer(const CM93e2Viewer&) = delete;
    CM93e2Viewer& operator=(const CM93e2Viewer&) = delete;

    // --- set-up, palette and map -------------------------------------------------
    // 0, or the error code of the failing step (2, 3, 4, 5, 6, 8, 9, 10).
    int createEngine(const std::string& systemFolder, const std::string& mapsFolder, const std::string& attrFolder);
    void setScreenSize(int widthMm, int heightMm);
    void setClientRect(int left, int top, int right, int bottom);
    void setCentre(double latitude, double longitude);
    // Kept within 100..40,000,000; the band follows the scale.
    void setScale(double scale);
    // 0 day, 1 dark day, 2 night, 3 dark night.
    void setPaletteColumn(int column);
    void createMap();
    // 0, or 8 when the palette file is missing.
    int readPaletteFile(const std::string& systemFolder);
    void fillPaletteEntries(cm93::Palette& entries) const;
    void screenToGeo(int x, int y, double& latitude, double& longitude) const;
    void geoToScreen(double latitude, double longitude, int& x, int& y) const;

    // --- drawing and queries -------------------------------------------------------
    void draw(QPainter& painter);
    // The lights met during the last drawing.
    void getLightSectors(std::vector<LightSector>& sectors) const { sectors = lightSectors; }
    MapObjectInfoNode getObjectInfo(const QPoint& clientPoint);
    virtual void collectDepthPoints(std::vector<DepthRecord>& points);
    void getClassAreaPolygons(std::vector<GeoPosPolygon>& polygons);

    // The winding test: true when the point lies inside the closed ring or on its border.
    static bool isInsidePolygon(const std::vector<cm93::GeoPoint>& ring, const cm93::GeoPoint& point);
    // The light characteristic's abbreviation (empty for none).
    static std::string lightCharacteristic(int value);

    // --- state -----------------------------------------------------------------------
    const std::string& getSystemFolder() const { return systemFolder; }
    const std::string& getMapsFolder() const { return mapsFolder; }
    const std::string& getAttrFolder() const { return attrFolder; }
    double getScale() const { return scale; }
    std::uint32_t getScaleBand() const { return band; }
    cm93::GeoPoint getCentre() const { return centre; }
    int getDotsPerMetreX() const { return dotsPerMetreX; }
    int getDotsPerMetreY() const { return dotsPerMetreY; }
    int getColourCount() const { return colourCount; }
    const std::vector<ColourRow>& getColourTable() const { return colourTable; }
    int getCurrentColumn() const { return currentColumn; }
    // Null while there is no palette.
    const cm93::Palette* getPalette() const { return palette ? &*palette : nullptr; }
    const cm93::Map* getMap() const { return map.get(); }
    bool hasDictionary() const { return dictionary != nullptr; }
    bool hasPresentation() const { return presentation != nullptr; }
    bool hasDatabase() const { return database != nullptr; }
    QPoint clientCentre() const;
    // The plain projection positions and pixels follow while there is no map,
    // as a value that may be asked on any thread; none while the engine's map
    // projects (the engine is asked on the GUI thread only).
    std::optional<CentredMercatorProjection> plainProjection() const;

private:
    // Without a map: a plain projection of the same centre and scale.
    CentredMercatorProjection fallbackProjection() const;
    // One pass of a band walk: the scale clamped and a map for the band.
    void beginPass();
    bool stepFiner();
    bool stepCoarser();
    // The client rectangle about its centre, y up.
    cm93::ScreenRect viewRect(int margin) const;
    cm93::GeoRect geoRectOf(const cm93::ScreenRect& rect) const;
    std::unique_ptr<cm93::Query> openQuery(const cm93::GeoRect& rect);

    void drawBand(QPainter& painter);
    void collectLights(const cm93::Object& object);
    void addLightSector(const cm93::Object& object, const std::string& prefix);
    bool queryObjectsAt(const QPoint& clientPoint, MapObjectInfoNode& node);
    bool collectObjectInfo(const cm93::Object& object, const cm93::GeoRect& rect, const cm93::ScreenPoint& point,
                           MapObjectInfoNode& parent, std::vector<const cm93::Object*>& path);
    static MapObjectInfoNode makeObjectInfoNode(const cm93::Object& object);
    static bool isInsideInnerRing(const cm93::Object& object, const cm93::GeoPoint& point);
    static bool isInsideOuterRing(const cm93::Object& object, const cm93::GeoPoint& point);
    void collectDepthPointsInView(std::vector<DepthRecord>& points);
    static void addDepthPoints(const cm93::Object& object, std::vector<DepthRecord>& points);
    void collectClassAreaPolygons(std::vector<GeoPosPolygon>& polygons);

    cm93::Engine& engine;
    std::string systemFolder;
    std::string mapsFolder;
    std::string attrFolder;
    int clientLeft = 0, clientTop = 0, clientRight = 0, clientBottom = 0;
    std::unique_ptr<cm93::Map> map;
    cm93::GeoPoint centre;
    int screenWidthMm = 300;
    int screenHeightMm = 300;
    int dotsPerMetreX = 3000;
    int dotsPerMetreY = 3000;
    double scale = 3000000.0;
    std::uint32_t band = 3000000;
    std::unique_ptr<cm93::Session> database;
    std::unique_ptr<cm93::Dictionary> dictionary;
    std::unique_ptr<cm93::Presentation> presentation;
    std::vector<LightSector> lightSectors;
    std::vector<ColourRow> colourTable;
    int colourCount = -1;
    int currentColumn = 0;
    std::optional<cm93::Palette> palette;
};
