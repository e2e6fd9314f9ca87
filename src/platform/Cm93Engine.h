#pragma once
// The outside chart engine of the CM93 edition 2 charts, reduced to the calls
// the program's binding makes (src/CM93e2, src/TidalStreams). The engine itself
// is not part of the program: installedEngine() answers with the engine put in
// place by a ScopedEngine, else with NoChartEngine, which holds no charts and no
// tide data, so the navigator meets the binding's own failure messages.
//
// Angles are normalised 32-bit integers, 2^32 per 360 degrees. Screen points
// of a map have their origin at the client centre and y upwards.
#include "platform/InstalledService.h"

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class QPainter;

namespace cm93 {

// Degrees to the normalised value (wrapping at +/-180).
std::int32_t deg2nrm(double degrees);
// The normalised value back to degrees (value x 360 / 2^32).
double nrm2deg(std::int32_t value);

struct GeoPoint {
    std::int32_t x = 0;  // longitude
    std::int32_t y = 0;  // latitude
    bool operator==(const GeoPoint&) const = default;
};

struct GeoRect {
    std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // Longitude -180..180, latitude -90..90.
    static GeoRect world();
    // Inside or on the border.
    bool contains(const GeoPoint& point) const;
    bool operator==(const GeoRect&) const = default;
};

struct ScreenPoint {
    int x = 0;
    int y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

// x1 <= x2, y1 <= y2 (y upwards: y1 is the lower edge).
struct ScreenRect {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const ScreenRect&) const = default;
};

// Thrown by the set-up calls and by the tide waves when the engine fails.
class EngineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One attribute of a chart object.
class Attribute {
public:
    virtual ~Attribute() = default;
    virtual float toFloat() const = 0;
    virtual std::uint8_t toByte() const = 0;
    virtual std::uint32_t toUInt() const = 0;
    virtual std::string toText() const = 0;
    // A list attribute's values (colours), in order.
    virtual std::vector<std::uint8_t> toByteList() const = 0;
    // The attribute's name (engine text kind -3) and its value as text.
    virtual std::string nameText() const = 0;
    virtual std::string valueText() const = 0;
};

// An object's raw geometry.
struct Geometry {
    enum Type { Point = 1, Line = 2, Area = 3 };
    struct Part {
        int pointCount = 0;
        int ring = 0;  // 0 outer, 1 inner
    };
    int status = -1;  // 0: good
    int type = 0;
    std::vector<GeoPoint> points;
    std::vector<Part> parts;
};

class Map;

// What testing an object's geometry against a map and a rectangle gives.
struct MapObject {
    enum Kind { None = 0, Area = 5 };
    int kind = None;
    ScreenRect bounds;  // screen points about the client centre
};

class Object {
public:
    // The class name text kind.
    static constexpr int ClassNameText = -5;

    virtual ~Object() = default;
    virtual int classCode() const = 0;
    virtual bool isGroup() const = 0;
    // The object this one belongs to; null when none.
    virtual const Object* owner() const = 0;
    // The sub-objects, first to last.
    virtual std::vector<const Object*> subObjects() const = 0;
    // Null when the object does not carry the attribute.
    virtual const Attribute* attribute(int code) const = 0;
    // Every attribute in order.
    virtual std::vector<const Attribute*> attributes() const = 0;
    virtual std::string text(int kind) const = 0;
    virtual Geometry geometry() const = 0;
    // True when the geometry of the given type meets the rectangle on the map;
    // fills the result.
    virtual bool testGeometry(const Map& map, const GeoRect& rect, int geometryType, MapObject& result) const = 0;
};

// A projection of the engine at one scale and centre.
class Map {
public:
    virtual ~Map() = default;
    virtual ScreenPoint toScreen(const GeoPoint& point) const = 0;
    virtual GeoPoint toGeo(const ScreenPoint& point) const = 0;
    // The screen rectangle's geographic rectangle, written into `rect`
    // (which the caller presets); the result tells nothing the binding uses.
    virtual bool toGeo(const ScreenRect& screen, GeoRect& rect) const = 0;
};

// The eleven values every query of the binding is opened with.
using QueryOptions = std::array<std::int32_t, 11>;

class Query {
public:
    virtual ~Query() = default;
    // True when open.
    virtual bool open(const GeoRect& rect, std::uint32_t band, const QueryOptions& options) = 0;
    // The next object; null after the last.
    virtual const Object* next() = 0;
    virtual void close() = 0;
};

// A 256-colour table in place of a Windows palette: 0xAARRGGBB entries.
using Palette = std::array<std::uint32_t, 256>;

// Draws objects onto a painter whose mapping has its origin at the client
// centre and y upwards.
class DrawContext {
public:
    virtual ~DrawContext() = default;
    virtual void setDepthValues(const std::vector<double>& depths) = 0;
    virtual void draw(const Object& object) = 0;
};

class Presentation {
public:
    virtual ~Presentation() = default;
};

class Dictionary {
public:
    virtual ~Dictionary() = default;
    // Throws EngineError.
    virtual void setPresentation(Presentation& presentation) = 0;
};

// The opened chart database.
class Session {
public:
    virtual ~Session() = default;
    virtual std::unique_ptr<Query> createQuery() = 0;
};

// The index record of one tide port; the binding reads the port's latitude and
// longitude in minutes as little-endian 16-bit values at bytes 2 and 4.
using TideIndexRecord = std::array<std::uint8_t, 16>;

// The tide of one port over one day.
class TideWave {
public:
    virtual ~TideWave() = default;
    // Throws EngineError.
    virtual void calculate(double stepHours, std::uint8_t day, std::uint8_t month, std::uint16_t year) = 0;
    virtual int numPoints() const = 0;
    // Centimetres.
    virtual float point(int index) const = 0;
    virtual double step() const = 0;
    virtual std::string portName() const = 0;
    // Minutes of arc.
    virtual int portLat() const = 0;
    virtual int portLon() const = 0;
    // Hours.
    virtual int timeZone() const = 0;
};

class Engine {
public:
    virtual ~Engine() = default;

    // --- set-up: each throws EngineError on failure ---------------------------
    virtual std::unique_ptr<Dictionary> openDictionary(const std::string& name, const std::string& attrFolder) = 0;
    virtual std::unique_ptr<Presentation> openPresentation(Dictionary& dictionary, const std::string& name,
                                                           const std::string& attrFolder) = 0;
    virtual std::unique_ptr<Session> openDatabase(Dictionary& dictionary, const std::string& mapsFolder,
                                                  std::uint32_t cacheBytes, const std::string& systemFolder) = 0;

    // --- maps and drawing ------------------------------------------------------
    virtual std::unique_ptr<Map> newMap(int projection, std::uint32_t scale, const GeoPoint& centre, int halfWidthMm,
                                        int halfHeightMm, int dotsPerMetreX, int dotsPerMetreY) = 0;
    // The palette is null when the binding has none.
    virtual std::unique_ptr<DrawContext> createDrawContext(QPainter& painter, const Map& map, const GeoRect& rect,
                                                           int level, int details, int presentationMode,
                                                           const Palette* palette) = 0;
    // The colour numbers the binding reserves palette ranges for.
    virtual std::vector<int> sp57ColourMap() const = 0;

    // --- tides -----------------------------------------------------------------
    // 0 when the tide data of the folder were loaded.
    virtual int loadTideData(const std::string& folder) = 0;
    virtual int tidePortCount() = 0;
    virtual void tidePoint(int index, TideIndexRecord& record) = 0;
    virtual void doneTides() = 0;
    // Throws EngineError.
    virtual std::unique_ptr<TideWave> createTideWave(int latitudeMinutes, int longitudeMinutes,
                                                     const std::string& folder, const std::string& text) = 0;
};

// The program without the engine: every set-up fails at the dictionary, there
// are no maps and no tide data.
class NoChartEngine : public Engine {
public:
    std::unique_ptr<Dictionary> openDictionary(const std::string&, const std::string&) override;
    std::unique_ptr<Presentation> openPresentation(Dictionary&, const std::string&, const std::string&) override;
    std::unique_ptr<Session> openDatabase(Dictionary&, const std::string&, std::uint32_t, const std::string&) override;
    std::unique_ptr<Map> newMap(int, std::uint32_t, const GeoPoint&, int, int, int, int) override { return nullptr; }
    std::unique_ptr<DrawContext> createDrawContext(QPainter&, const Map&, const GeoRect&, int, int, int,
                                                   const Palette*) override {
        return nullptr;
    }
    std::vector<int> sp57ColourMap() const override { return {}; }
    int loadTideData(const std::string&) override { return -1; }
    int tidePortCount() override { return 0; }
    void tidePoint(int, TideIndexRecord& record) override { record.fill(0); }
    void doneTides() override {}
    std::unique_ptr<TideWave> createTideWave(int, int, const std::string&, const std::string&) override;
};

// The engine the binding talks to.
Engine& installedEngine();

// Puts an engine in place for its lifetime (tests); scopes nest.
using ScopedEngine = zelvo::platform::ScopedInstall<Engine>;

} // namespace cm93
