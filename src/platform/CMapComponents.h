#pragma once
// The outside C-Map NT/MAX chart components, reduced to the calls the
// program's binding makes (src/Cmntmax). The components are not part of the
// program: installedComponents() answers with the components put in place by a
// ScopedComponents, else with NoComponents, whose every creation fails with
// ClassNotRegistered, so the binding's own failure road is what the navigator
// sees.
//
// Every operation returns an HRESULT (negative: failure). Interface pointers
// are shared pointers: a copy is a reference. Positions are normalised 32-bit
// integers (2^32 per 360 degrees); screen points have their origin at the
// client centre and y upwards.
#include "platform/InstalledService.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

class QPainter;

namespace cmap {

using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
// The end of an object list as the chart database reports it.
inline constexpr HRESULT S_END_OF_OBJECTS = 0x40001;
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_NOT_INITIALISED = static_cast<HRESULT>(0x80040007u);
inline constexpr HRESULT E_CLASS_NOT_REGISTERED = static_cast<HRESULT>(0x80040154u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

inline bool succeeded(HRESULT result) { return result >= 0; }
inline bool failed(HRESULT result) { return result < 0; }

// A 16-byte identifier (database kinds, object ids).
using Guid = std::array<std::uint8_t, 16>;
// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" in the byte order of the text.
Guid guidFromText(const char* text);
// The database kind of the NT/MAX charts; their objects carry attached files.
Guid chartDatabaseKind();

// An automation date: days since 30 December 1899, the fraction the time of day.
struct AutomationDate {
    double days = 0.0;
    bool operator==(const AutomationDate&) const = default;
};

// The value of an attribute or display parameter.
using Variant = std::variant<std::monostate, std::int16_t, std::int32_t, std::uint32_t, float, double, AutomationDate,
                             std::string, std::int8_t, std::uint8_t, std::uint16_t, std::vector<std::uint8_t>,
                             std::vector<std::uint16_t>>;

// The display parameters of a drawing or a search: integer keys with values, in order.
struct DisplayParameters {
    std::vector<int> keys;
    std::vector<Variant> values;
    // The value of the key; null when absent.
    const Variant* find(int key) const;
};

struct NrmPoint {
    std::int32_t x = 0;  // longitude
    std::int32_t y = 0;  // latitude
    bool operator==(const NrmPoint&) const = default;
};

// A normalised region (x longitude, y latitude).
struct Region {
    std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    static Region world();
    bool operator==(const Region&) const = default;
};

struct ScreenPoint {
    int x = 0;
    int y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

// About the client centre, y upwards; x1 <= x2, y1 <= y2.
struct ScreenRect {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const ScreenRect&) const = default;
};

// The view's state: seven words as the view reports them.
struct ViewState {
    std::uint32_t scale = 0;
    NrmPoint centre;
    std::array<std::int32_t, 4> other{};
    bool operator==(const ViewState&) const = default;
};

// A 256-colour table made by the chart database for a palette kind (0xAARRGGBB).
using Palette = std::array<std::uint32_t, 256>;

class View {
public:
    virtual ~View() = default;
    virtual HRESULT getState(ViewState& state) = 0;
    virtual HRESULT setState(const ViewState& state) = 0;
    virtual HRESULT getLevel(int& level) = 0;
    // The region of an unrotated screen rectangle, written into `region` (preset by the caller).
    virtual HRESULT screenRectToRegion(const ScreenRect& rect, Region& region) = 0;
    virtual HRESULT screenToNrm(const ScreenPoint& point, NrmPoint& result) = 0;
    virtual HRESULT nrmToScreen(const NrmPoint& point, ScreenPoint& result) = 0;
};

class Rotation {
public:
    virtual ~Rotation() = default;
    virtual HRESULT setAngle(double degrees) = 0;
    // A rotated screen point back to the unrotated screen, and forward.
    virtual HRESULT unrotate(ScreenPoint& point) = 0;
    virtual HRESULT rotate(ScreenPoint& point) = 0;
    // The unrotated screen rectangle that covers the rotated one.
    virtual HRESULT unrotateRect(ScreenRect& rect) = 0;
};

class DrawingSupport {
public:
    virtual ~DrawingSupport() = default;
    // Runs before every drawing.
    virtual HRESULT prepare() = 0;
};

class DatabaseRenderer;

// What one drawing or search works with. The painter is null for searches; it
// draws onto an image whose mapping has its origin at the rectangle's centre
// and y upwards.
struct DrawContext {
    QPainter* painter = nullptr;
    ScreenRect rect;
    std::shared_ptr<View> view;
    std::shared_ptr<Rotation> rotation;
    std::shared_ptr<DrawingSupport> drawingSupport;
    std::shared_ptr<DatabaseRenderer> renderer;
    const Palette* palette = nullptr;
};

class DatabaseRenderer {
public:
    virtual ~DatabaseRenderer() = default;
    virtual HRESULT draw(const DrawContext& context, const DisplayParameters& parameters) = 0;
    virtual HRESULT finish() = 0;
};

// A chart object's outline in screen points.
struct Outline {
    enum Kind { Point = 1, Line = 2, Area = 3, Sounding = 6 };
    int kind = 0;
    std::vector<std::vector<ScreenPoint>> parts;
    // Soundings: one depth per point of the first part.
    std::vector<double> depths;
};

// An attached file's bytes.
class Stream {
public:
    virtual ~Stream() = default;
    // Up to `size` bytes into `buffer`; `read` 0 at the end.
    virtual HRESULT read(std::uint8_t* buffer, std::size_t size, std::size_t& read) = 0;
};

class ChartObject {
public:
    virtual ~ChartObject() = default;
    virtual HRESULT id(Guid& id) = 0;
    virtual HRESULT databaseKind(Guid& kind) = 0;
    virtual HRESULT classCode(int& code) = 0;
    // E_FAIL when the object does not carry the attribute.
    virtual HRESULT attribute(int code, Variant& value) = 0;
    // The attributes in order, as (code, value).
    virtual HRESULT attributes(std::vector<std::pair<int, Variant>>& attributes) = 0;
    // The members of a group object.
    virtual HRESULT members(std::vector<std::shared_ptr<ChartObject>>& members) = 0;
    // The ids of the related objects of the first (0) or second (1) enumeration.
    virtual HRESULT relatedObjects(int which, std::vector<Guid>& ids) = 0;
    virtual HRESULT outline(View& view, Outline& outline) = 0;
    // The attached file of that name, opened for reading.
    virtual HRESULT openAttachment(const std::string& name, std::shared_ptr<Stream>& stream) = 0;
};

class ObjectEnumerator {
public:
    virtual ~ObjectEnumerator() = default;
    // S_OK with an object; S_FALSE (or S_END_OF_OBJECTS) after the last.
    virtual HRESULT next(std::shared_ptr<ChartObject>& object) = 0;
};

// Lets a presentation drop objects from a query.
class QueryFilter {
public:
    virtual ~QueryFilter() = default;
    virtual HRESULT accept(ChartObject* object, bool& accepted) = 0;
};

// A presentation's own test of an object; S_OK with `hidden` 0 keeps it.
class PresentationFilter {
public:
    virtual ~PresentationFilter() = default;
    virtual HRESULT test(ChartObject& object, int flags, int& hidden) = 0;
};

class ClassFilter {
public:
    virtual ~ClassFilter() = default;
};

class Query {
public:
    virtual ~Query() = default;
    virtual HRESULT setFilter(std::shared_ptr<QueryFilter> filter) = 0;
    virtual HRESULT setClassFilter(std::shared_ptr<ClassFilter> filter) = 0;
    virtual HRESULT setRegion(const Region& region, int lowerLevel, int upperLevel, int flags) = 0;
    // Narrows the query to the region at a scale.
    virtual HRESULT restrict(const Region& region, std::uint32_t scale) = 0;
    virtual HRESULT start() = 0;
    virtual HRESULT end() = 0;
    // The query's objects one by one: S_OK with an object, else the end or a failure.
    virtual HRESULT next(std::shared_ptr<ChartObject>& object) = 0;
};

class OpenedDatabase {
public:
    virtual ~OpenedDatabase() = default;
    virtual HRESULT draw(Query& query, const DrawContext& context, const DisplayParameters& parameters) = 0;
    virtual HRESULT find(Query& query, const DrawContext& context, const DisplayParameters& parameters,
                         std::shared_ptr<ObjectEnumerator>& objects) = 0;
};

class ChartDatabase {
public:
    virtual ~ChartDatabase() = default;
    virtual HRESULT open(const Guid& kind, const std::string& name, std::pair<std::int32_t, std::int32_t> dotsPerMetre,
                         std::shared_ptr<OpenedDatabase>& database) = 0;
    virtual HRESULT renderer(std::shared_ptr<DatabaseRenderer>& renderer) = 0;
    virtual HRESULT createPalette(std::shared_ptr<const Palette>& palette, int kind, int reserved,
                                  std::pair<std::int32_t, std::int32_t> dotsPerMetre, int reserved2,
                                  int reserved3) = 0;
};

class MarinerDatabase {
public:
    virtual ~MarinerDatabase() = default;
    virtual HRESULT find(OpenedDatabase& database, const DrawContext& context, const DisplayParameters& parameters,
                         std::shared_ptr<ObjectEnumerator>& objects) = 0;
};

class GeoControlDatabase {
public:
    virtual ~GeoControlDatabase() = default;
};

// The dictionary of the chart database: the texts of classes, attributes and values.
class Dictionary {
public:
    virtual ~Dictionary() = default;
    // The first (which 0) or second (which 1) text of a class.
    virtual HRESULT classText(int classCode, int which, std::string& text) = 0;
    virtual HRESULT attributeName(int attributeCode, std::string& text) = 0;
    virtual HRESULT valueText(int attributeCode, int value, std::string& text) = 0;
};

class AttributeFormatter {
public:
    virtual ~AttributeFormatter() = default;
    virtual HRESULT setDictionary(std::shared_ptr<Dictionary> dictionary) = 0;
    virtual HRESULT classText(int classCode, std::string& text) = 0;
    virtual HRESULT attributeText(int attributeCode, std::string& text) = 0;
    virtual HRESULT valueText(int attributeCode, int value, std::string& text) = 0;
};

class AttributeFormatterFactory {
public:
    virtual ~AttributeFormatterFactory() = default;
    virtual HRESULT createFormatter(const Guid& kind, int argument, std::shared_ptr<AttributeFormatter>& formatter) = 0;
};

// The supplementary data sections of the charts.
class SupplementarySections {
public:
    virtual ~SupplementarySections() = default;
    // At most `max` section ids.
    virtual HRESULT listIds(int max, std::vector<std::int32_t>& ids) = 0;
    virtual HRESULT name(std::int32_t id, std::wstring& name) = 0;
    // Bit 0: enabled.
    virtual HRESULT flags(std::int32_t id, std::uint32_t& flags) = 0;
    virtual HRESULT setEnabled(std::int32_t id, int enabled, int apply) = 0;
};

class SystemObject {
public:
    virtual ~SystemObject() = default;
    virtual HRESULT start(int argument) = 0;
    virtual HRESULT databaseKind(Guid& kind) = 0;
    virtual HRESULT objectById(const Guid& id, std::shared_ptr<ChartObject>& object) = 0;
    virtual HRESULT createQuery(std::shared_ptr<Query>& query) = 0;
    virtual HRESULT createClassFilter(int kind, const std::vector<int>& classes, std::shared_ptr<ClassFilter>& filter) = 0;
    virtual HRESULT releaseFilter(std::shared_ptr<ClassFilter>& filter) = 0;
    // E_NOINTERFACE when the charts have none.
    virtual HRESULT supplementarySections(std::shared_ptr<SupplementarySections>& sections) = 0;
    virtual HRESULT dictionary(std::shared_ptr<Dictionary>& dictionary) = 0;
};

class PresentationLibrary {
public:
    virtual ~PresentationLibrary() = default;
    // Makes the named presentation (an empty name: the unnamed one) and gives its filter.
    virtual HRESULT createPresentation(const std::wstring& name, SystemObject& system,
                                       std::shared_ptr<PresentationFilter>& filter) = 0;
};

// One result of the guard check.
struct GuardResult {
    Guid objectId{};
    double nearestDistance = 0.0;  // nautical miles
    double nearestBearing = 0.0;   // radians
    std::vector<NrmPoint> points;  // pairs of points along the danger
    std::vector<std::pair<std::int32_t, std::int32_t>> sectors;  // normalised angle pairs
};

class DepthFilter {
public:
    virtual ~DepthFilter() = default;
    virtual HRESULT setFirstValue(double value) = 0;
    virtual HRESULT setKeyed(int key, const Variant& value) = 0;
    virtual HRESULT setSecondValue(double value) = 0;
    virtual HRESULT queryFilter(std::shared_ptr<QueryFilter>& filter) = 0;
};

// The guard check's source of objects: the system object or the mariner database.
using GuardSource = std::variant<SystemObject*, MarinerDatabase*>;

class GuardEngine {
public:
    virtual ~GuardEngine() = default;
    virtual HRESULT check(const std::vector<NrmPoint>& polygon, const NrmPoint& position, QueryFilter* filter,
                          GuardSource source, std::vector<GuardResult>& results) = 0;
};

// Creates the components in-process; each creation may fail.
class Components {
public:
    virtual ~Components() = default;
    virtual HRESULT createSystem(std::shared_ptr<SystemObject>& out) = 0;
    virtual HRESULT createChartDatabase(std::shared_ptr<ChartDatabase>& out) = 0;
    virtual HRESULT createMarinerDatabase(std::shared_ptr<MarinerDatabase>& out) = 0;
    virtual HRESULT createGeoControlDatabase(std::shared_ptr<GeoControlDatabase>& out) = 0;
    virtual HRESULT createPresentationLibrary(std::shared_ptr<PresentationLibrary>& out) = 0;
    virtual HRESULT createAttributeFormatterFactory(std::shared_ptr<AttributeFormatterFactory>& out) = 0;
    virtual HRESULT createView(std::shared_ptr<View>& out) = 0;
    virtual HRESULT createRotation(std::shared_ptr<Rotation>& out) = 0;
    virtual HRESULT createDrawingSupport(std::shared_ptr<DrawingSupport>& out) = 0;
    virtual HRESULT createGuardEngine(std::shared_ptr<GuardEngine>& out) = 0;
    virtual HRESULT createDepthFilter(std::shared_ptr<DepthFilter>& out) = 0;
};

// No components installed: every creation fails with E_CLASS_NOT_REGISTERED.
class NoComponents : public Components {
public:
    HRESULT createSystem(std::shared_ptr<SystemObject>&) override { return E_CLASS_NOT_REGISTERED; }
    HRESULT createChartDatabase(std::shared_ptr<ChartDatabase>&) override { return E_CLASS_NOT_REGISTERED; }
    HRESULT createMarinerDatabase(std::shared_ptr<MarinerDatabase>&) override { return E_CLASS_NOT_REGISTERED; }
    HRESULT createGeoControlDatabase(std::shared_ptr<GeoControlDatabase>&) override { return E_CLASS_NOT_REGISTERED; }
    HRESULT createPresentationLibrary(std::shared_ptr<PresentationLibrary>&) override {
        return E_CLASS_NOT_REGISTERED;
    }
    HRESULT createAttributeFormatterFactory(std::shared_ptr<AttributeFormatterFactory>&) override {
        return E_CLASS_NOT_REGISTERED;
    }
    HRESULT createView(std::shared_ptr<View>&) override { return E_CLASS_NOT_REGISTERED; }
    HRESULT createRotation(std::shared_ptr<Rotation>&) override { return E_CLASS_NOT_REGISTERED; }
    HRESULT createDrawingSupport(std::shared_ptr<DrawingSupport>&) override { return E_CLASS_NOT_REGISTERED; }
    HRESULT createGuardEngine(std::shared_ptr<GuardEngine>&) override { return E_CLASS_NOT_REGISTERED; }
    HRESULT createDepthFilter(std::shared_ptr<DepthFilter>&) override { return E_CLASS_NOT_REGISTERED; }
};

Components& installedComponents();

// Puts components in place for its lifetime (tests); scopes nest.
using ScopedComponents = zelvo::platform::ScopedInstall<Components>;

} // namespace cmap
