/*
 * Queries the chart engine one scale band at a time. Drawing, depth points and land polygons start
 * at the coarsest band and end at the current one, while object information starts at the current
 * band and climbs to coarser ones. The walks share band, scale and map: each saves band, moves it
 * step by step with beginPass making the map, then puts it back and calls setScale. openQuery
 * reads band and map at the moment of the call, so both must be set first; without a database or a
 * map no object is read.
 */
#include "CM93e2/CM93e2Viewer.h"

#include "DepthDB/DepthRecord.h"
#include "Vector2D/GeoPosPolygon.h"
#include "platform/CentredMapping.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// A full turn is 2^32 units, so 1073741824 units (2^30) are 90 degrees and negative values lie
// south or west.
constexpr double kDrawDegreesPerUnit = 360.0 / 4294967296.0;
// Every query of the binding is opened with these.
constexpr cm93::QueryOptions kQueryOptions{0, -1, -1, 2, 1, 1, 0, 0, 0, 0, 0};

// Engine numbers (classes and attributes of the engine's dictionary).
constexpr int kClassDepthZeroLine = 35;
// Takes its depth from kAttrDepth, whereas the zero line and land count as depth 0.
constexpr int kClassDepthContour = 45;
constexpr int kClassLandArea = 81;
constexpr int kClassLight = 86;
// A hit on this class is reported as its owner, without going into sub-objects.
constexpr int kClassWholeObject = 217;
constexpr int kAttrCharacteristic = 58;
constexpr int kAttrColour = 59;
// The order here is the order of the texts in the light's label.
constexpr int kAttrLightTexts[] = {72, 86, 78};
constexpr int kAttrName = 80;
constexpr int kAttrSectorStart = 100;
constexpr int kAttrSectorEnd = 101;
constexpr int kAttrNoLights = 105;
constexpr int kAttrDepth = 113;
constexpr int kAttrRange = 115;

// y is the latitude and x the longitude, while GeoPos takes the latitude first.
GeoPos positionOf(const cm93::GeoPoint& point) {
    return GeoPos(point.y * kDrawDegreesPerUnit, point.x * kDrawDegreesPerUnit, true, 0.0);
}

// Needs count of at least 1 and the whole range inside points, because points[first] is read
// before the loop; callers check both.
cm93::GeoRect boundsOf(const std::vector<cm93::GeoPoint>& points, std::size_t first, std::size_t count) {
    cm93::GeoRect box{points[first].x, points[first].y, points[first].x, points[first].y};
    for (std::size_t i = first; i < first + count; ++i) {
        box.x1 = std::min(box.x1, points[i].x);
        box.y1 = std::min(box.y1, points[i].y);
        box.x2 = std::max(box.x2, points[i].x);
        box.y2 = std::max(box.y2, points[i].y);
    }
    return box;
}

bool rectContainsPoint(const cm93::ScreenRect& rect, const cm93::ScreenPoint& point) {
    return point.x >= rect.x1 && point.x <= rect.x2 && point.y >= rect.y1 && point.y <= rect.y2;
}

// The octant of a ring point about P (x right, y up); -1 for P itself.
int octant(const cm93::GeoPoint& point, const cm93::GeoPoint& p) {
    // Widened before subtracting: the distance between two far points, such as 1800000000 and
    // -1800000000, does not fit in 32 bits.
    const std::int64_t dx = static_cast<std::int64_t>(point.x) - p.x;
    const std::int64_t dy = static_cast<std::int64_t>(point.y) - p.y;
    if (dx == 0 && dy == 0) return -1;
    // Even numbers are the half axes and odd ones the open quadrants between them, counted
    // anticlockwise from the right. A point 5 to the left and 3 up gives 3. isInsidePolygon relies
    // on this numbering.
    if (dy == 0) return dx > 0 ? 0 : 4;
    if (dx == 0) return dy > 0 ? 2 : 6;
    if (dy > 0) return dx > 0 ? 1 : 3;
    return dx < 0 ? 5 : 7;
}

} // namespace

// --- band walks -------------------------------------------------------------------------

void CM93e2Viewer::beginPass() {
    // Only the scale is clamped here. Going through setScale would make the band follow the scale
    // again and lose the band the walk has reached.
    scale = std::clamp(scale, MinimumScale, MaximumScale);
    createMap();
}

// Moves 200000 to 100000, for example. At the finest band, or with a value outside the table, it
// returns false and leaves band as it was, which ends the walks.
bool CM93e2Viewer::stepFiner() {
    const auto it = std::find(CM93ScaleBands.begin(), CM93ScaleBands.end(), band);
    if (it == CM93ScaleBands.end() || it + 1 == CM93ScaleBands.end()) return false;
    band = *(it + 1);
    return true;
}

// The mirror of stepFiner: 20000 becomes 50000, and at 20000000 it returns false with band
// unchanged.
bool CM93e2Viewer::stepCoarser() {
    const auto it = std::find(CM93ScaleBands.begin(), CM93ScaleBands.end(), band);
    if (it == CM93ScaleBands.end() || it == CM93ScaleBands.begin()) return false;
    band = *(it - 1);
    return true;
}

cm93::ScreenRect CM93e2Viewer::viewRect(int margin) const {
    const QPoint c = clientCentre();
    // Client y grows downwards and this rectangle's y upwards, so the bottom edge gives y1. For a
    // client area of 800 by 600 centred at (400, 300) and a margin of 10 the result is -410..410
    // by -310..310.
    return cm93::ScreenRect{clientLeft - c.x() - margin, c.y() - clientBottom - margin, clientRight - c.x() + margin,
                            c.y() - clientTop + margin};
}

cm93::GeoRect CM93e2Viewer::geoRectOf(const cm93::ScreenRect& rect) const {
    // Stays the whole world when there is no map; openQuery then refuses, so that rectangle is not
    // searched.
    cm93::GeoRect geo = cm93::GeoRect::world();
    if (map) map->toGeo(rect, geo);
    return geo;
}

// Null means there is nothing to read: no database, no map, or a query that could not be created
// or opened. Callers must test for it. The caller owns the query and closes it after the last
// object.
std::unique_ptr<cm93::Query> CM93e2Viewer::openQuery(const cm93::GeoRect& rect) {
    if (!database || !map) return nullptr;
    std::unique_ptr<cm93::Query> query = database->createQuery();
    if (!query || !query->open(rect, band, kQueryOptions)) return nullptr;
    return query;
}

// --- drawing ------------------------------------------------------------------------------

void CM93e2Viewer::draw(QPainter& painter) {
    // Cleared once per drawing and not per band, so the lights of the bands drawn add up.
    lightSectors.clear();
    const std::uint32_t current = band;
    band = CM93ScaleBands.front();
    // With 200000 as the current band the loop draws 20000000, 3000000 and 1000000, and the call
    // after it draws 200000 on top. At the coarsest band the loop does not run at all.
    while (band != current) {
        beginPass();
        drawBand(painter);
        // Without this exit a current band missing from the table would never be met and the loop
        // would not end.
        if (!stepFiner()) break;
    }
    band = current;
    setScale(scale);
    drawBand(painter);
}

void CM93e2Viewer::drawBand(QPainter& painter) {
    if (!database || !map) return;
    const QPoint c = clientCentre();
    const zelvo::platform::CentredMapping mapping(painter, c.x(), c.y());
    int exponent = 0;
    // frexp gives a mantissa from 0.5 to below 1, so exponent - 1 is the base-2 logarithm of band
    // / scale, rounded down. Band 200000 at scale 50000 is 4 = 0.5 * 2^3, level 2; equal values
    // give level 0; band 50000 at scale 75000 gives -1.
    std::frexp(static_cast<double>(band) / scale, &exponent);
    const int level = exponent - 1;
    std::unique_ptr<cm93::Query> query = openQuery(geoRectOf(viewRect(0)));
    if (!query) return;
    std::unique_ptr<cm93::DrawContext> context =
        engine.createDrawContext(painter, *map, geoRectOf(viewRect(10)), level, 0, 0, getPalette());
    if (context) context->setDepthValues({2.0, 5.0, 10.0, 15.0});
    while (const cm93::Object* object = query->next()) {
        // Lights are collected even when no draw context could be made.
        if (context) context->draw(*object);
        collectLights(*object);
    }
    query->close();
}

// --- lights -------------------------------------------------------------------------------

std::string CM93e2Viewer::lightCharacteristic(int value) {
    static const char* const texts[] = {"",       "F",      "Fl",     "LFl",   "Q",     "VQ",     "UQ",
                                        "Iso",    "Oc",     "IQ",     "IVQ",   "IUQ",   "Mo(K)",  "FFl",
                                        "Fl/LFl", "Oc/Fl",  "F/LFl",  "Oc/Al", "LFl/Al", "Fl/Al", "Al)",
                                        "F",      "F",      "F",      "F",     "Q+LFl", "VQ+LFl", "UQ+LFl"};
    // The value is the index into the table: 2 gives "Fl", 25 gives "Q+LFl", and -1 or 28 fall
    // outside and give an empty text.
    if (value < 0 || value >= static_cast<int>(std::size(texts))) return {};
    return texts[value];
}

void CM93e2Viewer::collectLights(const cm93::Object& object) {
    // The mere presence of this attribute counts, not its value; here it suppresses the object's
    // own light and those of its sub-objects.
    if (object.attribute(kAttrNoLights) != nullptr) return;
    std::string prefix;
    if (object.classCode() == kClassLight) addLightSector(object, prefix);
    for (const cm93::Object* sub : object.subObjects()) {
        if (sub == nullptr) continue;
        // Ends the walk instead of skipping one entry: lights already added stay, later
        // sub-objects are not looked at.
        if (sub->attribute(kAttrNoLights) != nullptr) break;
        // The prefix is kept for the following sub-objects until another one carries a name. A
        // sub-object named "West Pier" labels itself and the unnamed lights after it "West Pier:
        // ".
        if (const cm93::Attribute* name = sub->attribute(kAttrName)) prefix = name->toText() + ": ";
        if (sub->classCode() == kClassLight) addLightSector(*sub, prefix);
    }
}

void CM93e2Viewer::addLightSector(const cm93::Object& object, const std::string& prefix) {
    const cm93::Attribute* colourAttribute = object.attribute(kAttrColour);
    if (colourAttribute == nullptr) return;
    const std::vector<std::uint8_t> colours = colourAttribute->toByteList();
    const int first = colours.empty() ? 0 : colours.front();
    // Only the first colour of the list decides: 3 stays 3, 4 becomes 2, and anything else, an
    // empty list included, becomes 1.
    const int colourCode = first == 3 ? 3 : first == 4 ? 2 : 1;

    double range = 1.0;
    if (const cm93::Attribute* rangeAttribute = object.attribute(kAttrRange)) {
        // Stored in tenths: 150 is a range of 15. A light without the attribute keeps 1.0, but one
        // with a range of zero is dropped.
        range = rangeAttribute->toFloat() * 0.1;
        if (range < 0.001) return;
    }
    const cm93::Attribute* startAttribute = object.attribute(kAttrSectorStart);
    const cm93::Attribute* endAttribute = object.attribute(kAttrSectorEnd);
    // Sector limits are in tenths of a degree. A missing limit falls back to 0 or 360, so a light
    // with neither shines all round.
    const double start = startAttribute ? startAttribute->toFloat() * 0.1 : 0.0;
    const double end = endAttribute ? endAttribute->toFloat() * 0.1 : 360.0;

    const cm93::Attribute* characteristic = object.attribute(kAttrCharacteristic);
    if (characteristic == nullptr) return;
    std::string text = lightCharacteristic(characteristic->toByte());
    // Each text is followed by a space, but the first joins the abbreviation directly: "Fl" with
    // the texts "3" and "10s" becomes "Fl3 10s ".
    for (int code : kAttrLightTexts)
        if (const cm93::Attribute* attribute = object.attribute(code)) text += attribute->valueText() + " ";

    const cm93::Geometry geometry = object.geometry();
    if (geometry.points.empty()) return;
    LightSector sector;
    sector.position = positionOf(geometry.points.front());
    // Bearings from the light.
    sector.startBearing = start + 180.0;
    // The sum is not brought back below 360: a stored limit of 3000 is 300 degrees and becomes
    // 480, and the full circle runs from 180 to 540. Users of the sector must expect such values.
    sector.endBearing = end + 180.0;
    sector.range = range;
    sector.colourCode = colourCode;
    sector.label = prefix + text;
    lightSectors.push_back(sector);
}

// --- object information ----------------------------------------------------------------------

MapObjectInfoNode CM93e2Viewer::getObjectInfo(const QPoint& clientPoint) {
    const std::uint32_t current = band;
    // Looks for the first band with more than one object at the point, going from the current band
    // to coarser ones. At the coarsest band there is nowhere to climb, so only the query at the
    // end is made.
    if (current != CM93ScaleBands.front()) {
        for (;;) {
            beginPass();
            MapObjectInfoNode node;
            if (queryObjectsAt(clientPoint, node) && node.getChildren().size() > 1) {
                // The early return must restore the band too, or the viewer would stay on the band
                // where the objects were found.
                band = current;
                setScale(scale);
                return node;
            }
            // The coarsest band ends the walk before it is queried.
            if (!stepCoarser() || band == CM93ScaleBands.front()) break;
        }
    }
    band = current;
    setScale(scale);
    MapObjectInfoNode node;
    // Back at the current band a single object is enough; lone hits met in coarser bands have been
    // discarded.
    if (!queryObjectsAt(clientPoint, node)) node = MapObjectInfoNode("<no information found>", "<no value>");
    return node;
}

bool CM93e2Viewer::queryObjectsAt(const QPoint& clientPoint, MapObjectInfoNode& node) {
    node = MapObjectInfoNode("Objects found in CM93e2 Scale " + cm93BandLetter(band),
                             "Objects nearby may be in another scale.");
    const QPoint c = clientCentre();
    // Measured from the client centre with y up, as in viewRect. With the centre at (400, 300) a
    // click at (410, 280) gives (10, 20), and the search box is -5..25 by 5..35.
    const cm93::ScreenPoint p{clientPoint.x() - c.x(), c.y() - clientPoint.y()};
    const cm93::GeoRect rect = geoRectOf(cm93::ScreenRect{p.x - 15, p.y - 15, p.x + 15, p.y + 15});
    std::unique_ptr<cm93::Query> query = openQuery(rect);
    if (!query) return false;
    bool found = false;
    while (const cm93::Object* object = query->next()) {
        if (object->isGroup()) continue;
        if (object->classCode() == kClassWholeObject) {
            cm93::MapObject test;
            if (object->testGeometry(*map, rect, 1, test)) {
                const cm93::Object* owner = object->owner();
                node.addChild(makeObjectInfoNode(owner ? *owner : *object));
                found = true;
            }
            continue;
        }
        std::vector<const cm93::Object*> path;
        // The call stands left of the || so that it runs for every object; the other way round,
        // the first hit would stop later objects from being listed.
        found = collectObjectInfo(*object, rect, p, node, path) || found;
    }
    query->close();
    return found;
}

bool CM93e2Viewer::collectObjectInfo(const cm93::Object& candidate, const cm93::GeoRect& rect,
                                     const cm93::ScreenPoint& point, MapObjectInfoNode& parent,
                                     std::vector<const cm93::Object*>& path) {
    const cm93::Object* object = &candidate;
    // A group skips the geometry tests and is listed as it is.
    if (!object->isGroup()) {
        cm93::MapObject test;
        if (!object->testGeometry(*map, rect, 1, test)) return false;
        if (test.kind == cm93::MapObject::Area) {
            const cm93::GeoPoint g = map->toGeo(point);
            // A point in a hole of the area is no hit, even though the search box touches the
            // area.
            if (isInsideInnerRing(*object, g)) return false;
            // The exact ring test applies only when the point lies within the object's bounds. A
            // point just outside them still counts, because the search box reached the area.
            if (rectContainsPoint(test.bounds, point) && !isInsideOuterRing(*object, g)) return false;
        } else if (test.kind == cm93::MapObject::None) {
            // When the test yields no kind of its own, the first sub-object decides whether the
            // object is hit.
            const std::vector<const cm93::Object*> subs = object->subObjects();
            if (!subs.empty() && subs.front() != nullptr) {
                cm93::MapObject subTest;
                if (!subs.front()->testGeometry(*map, rect, 1, subTest)) return false;
            }
        }
        // From here on the owner stands in for the object: its texts are shown and its sub-objects
        // are walked, although the candidate's geometry was tested.
        if (const cm93::Object* owner = object->owner()) object = owner;
    }
    // An object already being listed above this one (a sub-object whose owner
    // is its parent) is not listed again: the walk would never end.
    if (std::find(path.begin(), path.end(), object) != path.end()) return false;
    MapObjectInfoNode node = makeObjectInfoNode(*object);
    path.push_back(object);
    // The results are ignored: an object that was hit is listed even if none of its sub-objects
    // is.
    for (const cm93::Object* sub : object->subObjects())
        if (sub != nullptr) collectObjectInfo(*sub, rect, point, node, path);
    path.pop_back();
    // Added only after the recursion, since the node is moved away and its children must already
    // be in it.
    parent.addChild(std::move(node));
    return true;
}

MapObjectInfoNode CM93e2Viewer::makeObjectInfoNode(const cm93::Object& object) {
    std::string name = object.text(cm93::Object::ClassNameText);
    if (name.empty()) name = "-unknown-";
    std::string value;
    for (const cm93::Attribute* attribute : object.attributes()) {
        if (attribute == nullptr) continue;
        const std::string attributeName = attribute->nameText();
        // An attribute takes two lines: its name with a colon, then its value indented by two
        // spaces. Missing texts get placeholders, so the layout stays the same.
        value += attributeName.empty() ? std::string("<unknown>:\r\n  ") : attributeName + ":\r\n  ";
        const std::string text = attribute->valueText();
        value += text.empty() ? std::string("No Attributes assigned to this object\r\n") : text + "\r\n";
    }
    return MapObjectInfoNode(name, value);
}

bool CM93e2Viewer::isInsideInnerRing(const cm93::Object& object, const cm93::GeoPoint& point) {
    const cm93::Geometry geometry = object.geometry();
    if (geometry.status != 0 || geometry.type != cm93::Geometry::Area) return false;
    std::size_t offset = 0;
    for (const cm93::Geometry::Part& part : geometry.parts) {
        const auto count = static_cast<std::size_t>(std::max(part.pointCount, 0));
        // The parts lie one after another in points. A part that claims more points than are left
        // ends the search, as the later offsets would be wrong too.
        if (offset + count > geometry.points.size()) break;
        // The bounds test comes first to spare copying rings that cannot contain the point; count
        // must be checked before boundsOf is called.
        if (part.ring == 1 && count > 0 && boundsOf(geometry.points, offset, count).contains(point)) {
            const std::vector<cm93::GeoPoint> ring(geometry.points.begin() + static_cast<std::ptrdiff_t>(offset),
                                                   geometry.points.begin() +
                                                       static_cast<std::ptrdiff_t>(offset + count));
            if (isInsidePolygon(ring, point)) return true;
        }
        // Advances past outer rings as well: with parts of 5 and 4 points the second ring is
        // points 5 to 8.
        offset += count;
    }
    return false;
}

bool CM93e2Viewer::isInsideOuterRing(const cm93::Object& object, const cm93::GeoPoint& point) {
    const cm93::Geometry geometry = object.geometry();
    if (geometry.status != 0 || geometry.type != cm93::Geometry::Area || geometry.parts.empty()) return false;
    const cm93::Geometry::Part& part = geometry.parts.front();
    const auto count = static_cast<std::size_t>(std::max(part.pointCount, 0));
    // Only the first part is considered, and it must be marked as an outer ring (0).
    if (part.ring != 0 || count == 0 || count > geometry.points.size()) return false;
    if (!boundsOf(geometry.points, 0, count).contains(point)) return false;
    const std::vector<cm93::GeoPoint> ring(geometry.points.begin(),
                                           geometry.points.begin() + static_cast<std::ptrdiff_t>(count));
    return isInsidePolygon(ring, point);
}

bool CM93e2Viewer::isInsidePolygon(const std::vector<cm93::GeoPoint>& ring, const cm93::GeoPoint& p) {
    const std::size_t n = ring.size();
    // The last point must repeat the first, because the loop below does not add a closing edge.
    if (n < 2 || !(ring.front() == ring.back())) return false;
    std::vector<int> octants(n);
    for (std::size_t i = 0; i < n; ++i) {
        octants[i] = octant(ring[i], p);
        // The point is a corner of the ring and so lies on the border.
        if (octants[i] < 0) return true;
    }
    // Adds up the octant steps from corner to corner. A square around p with corners in octants 1,
    // 3, 5, 7, 1 gives 2 + 2 + 2 + 2 = 8, one full turn; seen from outside, the steps cancel to 0.
    int sum = 0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const int e = octants[i];
        const int h = octants[i + 1];
        // An edge between opposite half axes runs straight through p.
        if ((e == 4 && h == 0) || (e == 0 && h == 4) || (e == 2 && h == 6) || (e == 6 && h == 2)) return true;
        int d = h - e;
        // Between opposite quadrants the octants alone do not tell which way the edge passes p;
        // the sign of the cross product does. From (-2, -1) to (1, 3) about (0, 0) it is 4 * 2 - 3
        // * 1 = 5, so the edge passes on the left, clockwise, and counts -4. Zero means that p is
        // on the edge.
        if (std::abs(d) == 4) {
            const cm93::GeoPoint& start = ring[i];
            const cm93::GeoPoint& end = ring[i + 1];
            const std::int64_t cross =
                (static_cast<std::int64_t>(end.y) - start.y) * (static_cast<std::int64_t>(p.x) - start.x) -
                (static_cast<std::int64_t>(end.x) - start.x) * (static_cast<std::int64_t>(p.y) - start.y);
            if (cross == 0) return true;
            d = cross > 0 ? -4 : 4;
        } else if (d > 4) {
            // Takes the short way over the seam between 7 and 0: from 1 to 7 is 6, which becomes
            // -2.
            d -= 8;
        } else if (d < -4) {
            d += 8;
        }
        sum += d;
    }
    // Either direction of the ring is accepted, but only a single turn.
    return sum != 0 && std::abs(sum) == 8;
}

// --- depth points and land ------------------------------------------------------------------

void CM93e2Viewer::collectDepthPoints(std::vector<DepthRecord>& points) {
    // Points are appended to what the caller passes in, those of coarser bands before those of the
    // current one.
    const std::uint32_t current = band;
    band = CM93ScaleBands.front();
    while (band != current) {
        beginPass();
        collectDepthPointsInView(points);
        if (!stepFiner()) break;
    }
    band = current;
    setScale(scale);
    collectDepthPointsInView(points);
}

void CM93e2Viewer::collectDepthPointsInView(std::vector<DepthRecord>& points) {
    std::unique_ptr<cm93::Query> query = openQuery(geoRectOf(viewRect(0)));
    if (!query) return;
    while (const cm93::Object* object = query->next()) {
        addDepthPoints(*object, points);
        // Goes one level down only; sub-objects of sub-objects are not visited.
        for (const cm93::Object* sub : object->subObjects())
            if (sub != nullptr) addDepthPoints(*sub, points);
    }
    query->close();
}

void CM93e2Viewer::addDepthPoints(const cm93::Object& object, std::vector<DepthRecord>& points) {
    const cm93::Geometry geometry = object.geometry();
    const int code = object.classCode();
    double depth = 0.0;
    if (geometry.type == cm93::Geometry::Point || geometry.type == cm93::Geometry::Line) {
        if (code == kClassDepthContour) {
            const cm93::Attribute* attribute = object.attribute(kAttrDepth);
            // A contour without a depth is left out, as recording it would turn it into a zero
            // depth.
            if (attribute == nullptr) return;
            depth = attribute->toFloat();
        } else if (code != kClassDepthZeroLine) {
            return;
        }
    } else if (geometry.type == cm93::Geometry::Area) {
        // Land areas contribute their outline points with depth 0.
        if (code != kClassLandArea) return;
    } else {
        return;
    }
    for (const cm93::GeoPoint& point : geometry.points)
        points.emplace_back(point.y * kDrawDegreesPerUnit, point.x * kDrawDegreesPerUnit, depth);
}

void CM93e2Viewer::getClassAreaPolygons(std::vector<GeoPosPolygon>& polygons) {
    // Every band down to the current one: the land of the scale in view too.
    const std::uint32_t current = band;
    // Polygons are appended in the order of the bands, coarsest first.
    band = CM93ScaleBands.front();
    while (band != current) {
        beginPass();
        collectClassAreaPolygons(polygons);
        if (!stepFiner()) break;
    }
    band = current;
    setScale(scale);
    collectClassAreaPolygons(polygons);
}

void CM93e2Viewer::collectClassAreaPolygons(std::vector<GeoPosPolygon>& polygons) {
    std::unique_ptr<cm93::Query> query = openQuery(geoRectOf(viewRect(0)));
    if (!query) return;
    while (const cm93::Object* object = query->next()) {
        // Only the objects the query returns are examined, not their sub-objects as for depth
        // points.
        if (object->classCode() != kClassLandArea) continue;
        const cm93::Geometry geometry = object->geometry();
        if (geometry.type != cm93::Geometry::Area) continue;
        GeoPosPolygon polygon;
        for (const cm93::GeoPoint& point : geometry.points) polygon.addPoint(positionOf(point));
        polygons.push_back(polygon);
    }
    query->close();
}
