/*
 * Keeps one chart window's components and uses them to paint the chart, search it and convert
 * between window pixels and chart positions. A full drawing goes into a cached image first and is
 * then copied to the target; a still current image is copied straight away. Screen coordinates
 * here are centred on the window with y upwards, and rotation is undone before the view is asked
 * for a region or position. Display parameters are rebuilt from the settings for a drawing and
 * emptied after it. The system object, databases and palette come from CMapEnvironment, which has
 * to be initialised before drawing or searching succeeds.
 */
#include "Cmntmax/CMNTMaxViewer.h"

#include "Cmntmax/CMapEnvironment.h"
#include "KernalSettings/KernalSettings.h"
#include "Vector2D/GeoPos.h"
#include "platform/CentredMapping.h"
#include "platform/Cm93Engine.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>

using namespace cmap;

namespace {

// Classes and attributes of the chart database (light, its colour, sector limits, range).
constexpr int kClassLight = 75;
// Has the same number as the light class, but attributes and classes are numbered apart: this one
// goes to attribute(), the other is compared with classCode().
constexpr int kAttrColour = 75;
constexpr int kAttrSectorStart = 136;
constexpr int kAttrSectorEnd = 137;
constexpr int kAttrRange = 178;

double degreesOf(std::int32_t value) { return cm93::nrm2deg(value); }

std::string upperCase(std::string text) {
    // toupper is undefined for negative values other than EOF, so a char above 127 must pass
    // through unsigned char first.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The current UTC time as an automation date.
AutomationDate utcNowAsAutomationDate() {
    // Automation dates count days from 30 December 1899, and 25569 is 1 January 1970 on that
    // scale. Unix time 43200 gives 0.5 + 25569 = 25569.5, noon of that day.
    return AutomationDate{static_cast<double>(std::time(nullptr)) / 86400.0 + 25569.0};
}

// A number of any numeric kind; false for other kinds.
bool numberOf(const Variant& value, double& number) {
    // The type test is made at compile time for each alternative of the variant, so the cast is
    // never compiled for strings or byte vectors. Bool counts as arithmetic too. On false the
    // number keeps its former value.
    return std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_arithmetic_v<T>) {
                number = static_cast<double>(v);
                return true;
            } else {
                return false;
            }
        },
        value);
}

// The face colour of buttons, the colour an empty chart shows.
QColor buttonFace() {
    // QGuiApplication::palette() needs a GUI application. Under a plain core application, or with
    // none at all, the fixed light grey stands in.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
        return QGuiApplication::palette().color(QPalette::Button);
    return QColor(240, 240, 240);
}

} // namespace

// Turns the presentation's "hidden" answer into the query's "accepted". Hidden starts as 1, so a
// test that fails drops the object instead of letting it through. Without a presentation
// everything is refused, which is why createQuery attaches this filter only when there is one.
HRESULT CGeoDatabaseQueryFilter::accept(ChartObject* object, bool& accepted) {
    if (object == nullptr) return E_INVALIDARG;
    accepted = false;
    if (!presentationFilter) return S_OK;
    int hidden = 1;
    accepted = succeeded(presentationFilter->test(*object, 0, hidden)) && hidden == 0;
    return S_OK;
}

CMNTMaxViewer::CMNTMaxViewer() = default;

CMNTMaxViewer::~CMNTMaxViewer() { release(); }

HRESULT CMNTMaxViewer::onNotify(int code, const std::string& text) {
    // The trailing blank belongs to the notice, so text without it does not match. Other codes and
    // texts are ignored and still answer S_OK.
    if (code == UpdatingNotice && upperCase(text) == "CM93V3 UPDATING ") imageCache.invalidate();
    return S_OK;
}

// Can be called again at any time, since it starts from a full release. The components are made in
// a chain in which the first failure skips the rest and releases what was made, so the viewer ends
// up either complete or empty.
HRESULT CMNTMaxViewer::initialize() {
    release();
    refreshDisplayParameters();
    Components& components = installedComponents();
    HRESULT result = components.createView(view);
    if (succeeded(result)) result = components.createRotation(rotation);
    if (succeeded(result)) result = components.createDrawingSupport(drawingSupport);
    // Kind 2 needs no presentation object: the filter stays null and queries run unfiltered. The
    // call also writes 2 over entry 10, which the refresh above filled with the kind left from
    // before.
    if (succeeded(result)) result = selectPresentation(2);
    if (failed(result)) release();
    return result;
}

// Drops the components, the parameters and the picture, but keeps the presentation kind and the
// anti-grounding values. The guard engine, depth filter, renderer and rotation are made again on
// demand, whereas the view and the drawing support come back only through initialize().
void CMNTMaxViewer::release() {
    view.reset();
    rotation.reset();
    guardEngine.reset();
    depthFilter.reset();
    renderer.reset();
    drawingSupport.reset();
    presentationFilter.reset();
    parameters = DisplayParameters();
    imageCache.release();
}

// Builds the list anew from the current settings. Keys and values are parallel vectors in which
// entry i of one belongs to entry i of the other, so they must only grow together, through the
// helper below. The type of each value matters as well: flags are 32-bit integers, depths are
// floats and the time is a date.
void CMNTMaxViewer::refreshDisplayParameters() {
    const KernalSettings* settings = KernalSettings::getInstance();
    parameters = DisplayParameters();
    const auto add = [this](int key, Variant value) {
        parameters.keys.push_back(key);
        parameters.values.push_back(std::move(value));
    };
    add(78, std::int32_t{1});
    add(8, std::int32_t{1});
    add(9, std::int32_t{1});
    add(22, std::int32_t{0});
    add(10, std::int32_t{presentationKind});
    add(82, std::int32_t{1});
    add(25, std::int32_t{0});
    // The key is present only when boundaries are switched off; otherwise it is left out rather
    // than set to 0.
    if (!settings->getShowMapBoundaries()) add(24, std::int32_t{1});
    add(0, static_cast<float>(settings->getShallowContour()));
    add(1, static_cast<float>(settings->getSafetyContour()));
    add(2, static_cast<float>(settings->getDeepContour()));
    add(7, static_cast<float>(settings->getSafetyDepth()));
    add(3, std::int32_t{settings->getSafetyDepthTwoShadesOnly() ? 1 : 0});
    add(4, std::int32_t{settings->getSafetyDepthShowShallowPattern() ? 1 : 0});
    // The time is fixed at the moment of the refresh, so a list that is kept for long carries an
    // old time.
    add(63, utcNowAsAutomationDate());
}

HRESULT CMNTMaxViewer::setScaleAndCentre(const std::uint32_t* scale, const NrmPoint* centre) {
    if (!view) return E_NOT_INITIALISED;
    // The whole state is read first, so whichever of scale and centre is not given, and the other
    // fields, go back unchanged.
    ViewState state;
    HRESULT result = view->getState(state);
    if (failed(result)) return result;
    // A scale of 500 becomes 1000, and one of 200000000 becomes 100000000.
    if (scale != nullptr) state.scale = std::clamp<std::uint32_t>(*scale, 1000u, 100000000u);
    if (centre != nullptr) state.centre = *centre;
    result = view->setState(state);
    // The picture is dropped even when setState fails, because the view's state is then not known
    // to match it.
    imageCache.invalidate();
    return result;
}

HRESULT CMNTMaxViewer::setRotation(double degrees) {
    // The rotation is made on demand, so an angle can be set without initialize() having run. The
    // other methods treat a null rotation as no rotation.
    if (!rotation) {
        const HRESULT result = installedComponents().createRotation(rotation);
        if (failed(result)) return result;
    }
    const HRESULT result = rotation->setAngle(degrees);
    imageCache.invalidate();
    return result;
}

// Replaces the filter that createQuery attaches to later queries. The kind is recorded only on
// success, and the picture is made stale in either case because the old filter is already gone.
HRESULT CMNTMaxViewer::selectPresentation(int kind) {
    presentationFilter.reset();
    const HRESULT result = CMapEnvironment::instance().createPresentation(kind, std::string(), presentationFilter);
    if (succeeded(result)) {
        presentationKind = kind;
        // Entry 10 is corrected in place so that a list already filled agrees with the new kind.
        // After a full drawing the list is empty and the loop finds nothing; the next refresh then
        // takes the kind from presentationKind.
        for (std::size_t i = 0; i < parameters.keys.size(); ++i)
            if (parameters.keys[i] == 10) parameters.values[i] = std::int32_t{kind};
    }
    imageCache.invalidate();
    return result;
}

// The picture is left alone, since these values are read only by findDangers. The last two
// arguments are ignored.
void CMNTMaxViewer::setAntiGroundingParameters(double filterValue, double courseDegrees, double speedKnots, double,
                                               double) {
    depthFilterValue = filterValue;
    course = courseDegrees;
    speed = speedKnots;
}

// Bundles what the databases need for drawing or finding. The painter is null for searches, which
// draw nothing. The palette goes in as a bare pointer owned by the environment, so a context must
// not be kept across a palette change or a release there.
DrawContext CMNTMaxViewer::makeContext(QPainter* painter, const ScreenRect& rect) const {
    DrawContext context;
    context.painter = painter;
    context.rect = rect;
    context.view = view;
    context.rotation = rotation;
    context.drawingSupport = drawingSupport;
    context.renderer = renderer;
    context.palette = CMapEnvironment::instance().getPalette().get();
    return context;
}

// The rectangle is taken by value because unrotateRect changes it in place. The caller passes it
// as seen on the screen; one that is already unrotated must go to the view directly, or the
// rotation would be undone twice.
HRESULT CMNTMaxViewer::regionOf(ScreenRect rect, Region& region) const {
    if (!view) return E_NOT_INITIALISED;
    if (rotation) rotation->unrotateRect(rect);
    region = Region::world();
    return view->screenRectToRegion(rect, region);
}

// Paints through the cached image: palette, rectangle and view state together decide whether the
// old picture still serves. If not, it is filled, drawn by the database and then by the renderer,
// and copied out. On failure nothing reaches the target.
HRESULT CMNTMaxViewer::draw(QPainter& target, const RECT& clientRect) {
    const int w = (clientRect.right - clientRect.left) / 2;
    const int h = (clientRect.bottom - clientRect.top) / 2;
    // The picture is 20 pixels larger than the window on each side. A client area of 800 by 600
    // gives w = 400 and h = 300, so the rectangle runs from -420, -320 to 420, 320 before the
    // rotation is undone.
    ScreenRect rect{-w - 20, -h - 20, w + 20, h + 20};
    if (rotation) rotation->unrotateRect(rect);
    ViewState state;
    if (view) view->getState(state);
    const std::shared_ptr<const Palette>& palette = CMapEnvironment::instance().getPalette();
    bool current = false;
    QImage* image = imageCache.getImage(palette, rect, state, current);
    if (image == nullptr) return E_FAIL;
    const int originX = clientRect.left + w;
    const int originY = clientRect.top + h;
    // This path leaves the display parameters as they are; only a full drawing refreshes and
    // empties them.
    if (current) {
        imageCache.blitTo(target, originX, originY);
        return S_OK;
    }
    // Old contents have to be wiped first, as the database may leave parts of the area unpainted.
    // Those parts show this colour.
    image->fill(buttonFace());
    HRESULT result = E_NOT_INITIALISED;
    if (view) {
        std::shared_ptr<SystemObject> system;
        std::shared_ptr<OpenedDatabase> database;
        const CMapEnvironment& environment = CMapEnvironment::instance();
        if (succeeded(result = environment.getSystem(system)) &&
            succeeded(result = environment.getOpenedDatabase(database))) {
            // The renderer is fetched once and kept until release(). Failing to get it is no
            // error: the chart is then drawn without the renderer's pass.
            if (!renderer) {
                std::shared_ptr<ChartDatabase> chartDatabase;
                if (succeeded(environment.getChartDatabase(chartDatabase))) chartDatabase->renderer(renderer);
            }
            if (drawingSupport) drawingSupport->prepare();
            {
                // The mapping ends before the painter does, so the painter's state comes back whole.
                QPainter painter(image);
                // Moves the origin to the chart centre. With the unrotated 800 by 600 example the
                // centre lies at pixel 420, 320 of the image, and y2 is used because y runs
                // upwards in the rectangle but downwards in the image.
                const zelvo::platform::CentredMapping mapping(painter, -rect.x1, rect.y2);
                const DrawContext context = makeContext(&painter, rect);
                Region region = Region::world();
                // The view is asked directly instead of through regionOf, because the rectangle
                // was already unrotated at the top of the method.
                view->screenRectToRegion(rect, region);
                // Refreshed as late as possible, so that the drawing uses the present settings and
                // time.
                refreshDisplayParameters();
                std::shared_ptr<Query> query;
                if (succeeded(result = createQuery(region, query)) && succeeded(query->start())) {
                    result = database->draw(*query, context, parameters);
                    query->end();
                }
                // Runs after the database has drawn, so whatever it paints lies on top of the
                // chart. finish() must follow draw().
                if (renderer) {
                    renderer->draw(context, parameters);
                    renderer->finish();
                }
            }
            // Only a successful picture is marked valid; after a failure the next call draws
            // again.
            if (succeeded(result)) {
                imageCache.blitTo(target, originX, originY);
                imageCache.markValid();
            }
        }
    }
    // The list serves one drawing. Code that needs it afterwards has to call
    // refreshDisplayParameters() first, as hitTest does on request.
    parameters = DisplayParameters();
    return result;
}

// Makes a query for the region at the view's present level, with the presentation as its object
// filter. The query is returned unstarted: draw() puts its use between start() and end(), while
// the searches hand it straight to find().
HRESULT CMNTMaxViewer::createQuery(const Region& region, std::shared_ptr<Query>& query) {
    std::shared_ptr<SystemObject> system;
    HRESULT result = CMapEnvironment::instance().getSystem(system);
    if (failed(result)) return result;
    if (!view) return E_NOT_INITIALISED;
    if (failed(result = system->createQuery(query))) return result;
    int level = 0;
    view->getLevel(level);
    if (presentationFilter) query->setFilter(std::make_shared<CGeoDatabaseQueryFilter>(presentationFilter));
    return query->setRegion(region, level, level, -1);
}

// Searches a square of 5 pixels to each side of the point. The id lists are added to, not cleared,
// so they should come in empty: the result only looks at whether they hold anything at the end.
HRESULT CMNTMaxViewer::hitTest(const RECT& clientRect, const QPoint& point, std::vector<Guid>& chartIds,
                               std::vector<Guid>& marinerIds, bool refreshParameters) {
    const int w = (clientRect.right - clientRect.left) / 2;
    const int h = (clientRect.bottom - clientRect.top) / 2;
    // Moves the origin to the window centre and turns y upwards. In a window of 800 by 600 at 0, 0
    // the point 500, 200 becomes x = 500 - 400 = 100 and y = 300 - 200 = 100, and the square runs
    // from 95 to 105 both ways.
    const int x = point.x() - clientRect.left - w;
    const int y = clientRect.top + h - point.y();
    Region region;
    HRESULT result = regionOf(ScreenRect{x - 5, y - 5, x + 5, y + 5}, region);
    if (failed(result)) return result;
    std::shared_ptr<OpenedDatabase> database;
    if (failed(result = CMapEnvironment::instance().getOpenedDatabase(database))) return result;
    if (refreshParameters) refreshDisplayParameters();
    const DrawContext context = makeContext(nullptr, ScreenRect{-w, -h, w, h});
    const auto collect = [](const std::shared_ptr<ObjectEnumerator>& objects, std::vector<Guid>& ids) {
        std::shared_ptr<ChartObject> object;
        // Compared with S_OK and not tested with succeeded(), because S_FALSE is a success code
        // too and would keep the loop going past the end.
        while (objects && objects->next(object) == S_OK && object) {
            Guid id{};
            if (succeeded(object->id(id))) ids.push_back(id);
            object.reset();
        }
    };
    std::shared_ptr<Query> query;
    // A chart query that fails does not end the method; the mariner objects are still searched.
    if (succeeded(createQuery(region, query))) {
        std::shared_ptr<ObjectEnumerator> objects;
        if (succeeded(database->find(*query, context, parameters, objects))) collect(objects, chartIds);
    }
    std::shared_ptr<MarinerDatabase> mariner;
    if (succeeded(CMapEnvironment::instance().getMarinerDatabase(mariner))) {
        std::shared_ptr<ObjectEnumerator> objects;
        if (succeeded(mariner->find(*database, context, parameters, objects))) collect(objects, marinerIds);
    }
    return chartIds.empty() && marinerIds.empty() ? E_FAIL : S_OK;
}

// Builds a guard sector ahead of the vessel and has the guard engine check it against the chart
// and then the mariner objects. Ids are appended to the two lists, positions and sectors to the
// info. With both kinds of display switched off it returns S_OK at once and leaves lists and info
// untouched.
HRESULT CMNTMaxViewer::findDangers(const NrmPoint& position, std::vector<Guid>& chartIds,
                                   std::vector<Guid>& marinerIds, SafetyNavInfo& info) {
    const KernalSettings* settings = KernalSettings::getInstance();
    const bool showObjects = settings->getSafetyDepthShowDangerObjects();
    const bool showSectors = settings->getSafetyDepthShowDangerSectors();
    if (!showObjects && !showSectors) return S_OK;
    if (!view) return E_NOT_INITIALISED;
    std::shared_ptr<SystemObject> system;
    HRESULT result = CMapEnvironment::instance().getSystem(system);
    if (failed(result)) return result;
    Components& components = installedComponents();
    // Engine and filter are made at the first check and kept until release(), so the values below
    // are set again on each call.
    if (!guardEngine && failed(result = components.createGuardEngine(guardEngine))) return result;
    if (!depthFilter && failed(result = components.createDepthFilter(depthFilter))) return result;
    std::shared_ptr<QueryFilter> filter;
    if (failed(result = depthFilter->queryFilter(filter))) return result;

    double number = 0.0;
    // The parameter list only decides whether the contour is passed on; the value itself comes
    // from the settings. After a full drawing the list is empty, and the filter then keeps what it
    // had. The safety depth below works alike.
    if (const Variant* value = parameters.find(1); value != nullptr && numberOf(*value, number))
        depthFilter->setFirstValue(settings->getSafetyContour());
    if (const Variant* value = parameters.find(7); value != nullptr && numberOf(*value, number))
        depthFilter->setKeyed(2, static_cast<float>(settings->getSafetyDepth()));
    depthFilter->setKeyed(1, std::int32_t{1});
    depthFilter->setSecondValue(depthFilterValue);

    // The prediction time is in minutes and the speed in knots, so dividing by 60 gives nautical
    // miles: 15 minutes at 8 knots is 0.25 * 8 = 2 miles.
    const double range = settings->getSafetyDepthUseFixedRange()
                             ? settings->getSafetyDepthFixedRange()
                             : settings->getSafetyDepthPredictionTime() / 60.0 * speed;
    // GeoPos takes latitude first, while a chart point holds longitude in x and latitude in y,
    // hence the swapped order here and in the conversions below.
    const GeoPos origin(degreesOf(position.y), degreesOf(position.x));
    info.origin = origin;
    info.course = course;
    info.range = range;
    std::vector<NrmPoint> polygon{position};
    const int steps = static_cast<int>(settings->getSafetyDepthSectorAngle());
    // The polygon starts at the vessel and gets one arc point per whole degree, centred on the
    // course. With course 45 and a sector angle of 30, first is 30 and the 30 points lie at
    // bearings 30 to 59. A fraction of a degree in the angle adds no point.
    const double first = course - settings->getSafetyDepthSectorAngle() / 2.0;
    for (int i = 0; i < steps; ++i) {
        const GeoPos corner = origin.rhumbDestination(first + i, range);
        polygon.push_back(NrmPoint{cm93::deg2nrm(corner.getLon()), cm93::deg2nrm(corner.getLat())});
    }

    // Shared by both checks. For each find the nearest point is worked out from the vessel by
    // bearing and distance, the bearing being turned from radians to degrees, and the find's own
    // points are added after it.
    const auto take = [&](const std::vector<GuardResult>& results, std::vector<Guid>& ids) {
        for (const GuardResult& found : results) {
            ids.push_back(found.objectId);
            if (showObjects) {
                info.dangerObjects.push_back(
                    origin.rhumbDestination(found.nearestBearing * 180.0 / 3.14159265358979323846,
                                            found.nearestDistance));
                for (const NrmPoint& point : found.points)
                    info.dangerObjects.emplace_back(degreesOf(point.y), degreesOf(point.x));
            }
            if (showSectors)
                for (const auto& [from, to] : found.sectors) info.dangerSectors.addSector(degreesOf(from), degreesOf(to));
        }
    };
    std::vector<GuardResult> results;
    if (failed(result = guardEngine->check(polygon, position, filter.get(), GuardSource{system.get()}, results)))
        return result;
    take(results, chartIds);
    std::shared_ptr<MarinerDatabase> mariner;
    if (succeeded(CMapEnvironment::instance().getMarinerDatabase(mariner))) {
        // The vector is used for both checks; emptying it keeps chart finds out of the mariner
        // list.
        results.clear();
        if (failed(result = guardEngine->check(polygon, position, filter.get(), GuardSource{mariner.get()}, results)))
            return result;
        take(results, marinerIds);
    }
    // A check that ran and found nothing is no failure: it clears the alarm.
    return chartIds.empty() && marinerIds.empty() ? S_FALSE : S_OK;
}

// Reads the sector lights inside the window and appends one entry per light that has colour, both
// limits, range and a position. A light lacking one of these is passed over without an error.
HRESULT CMNTMaxViewer::collectLightSectors(const RECT& clientRect, std::vector<LightSector>& sectors) {
    if (!view) return E_NOT_INITIALISED;
    std::shared_ptr<SystemObject> system;
    std::shared_ptr<OpenedDatabase> database;
    HRESULT result = CMapEnvironment::instance().getSystem(system);
    if (failed(result) || failed(result = CMapEnvironment::instance().getOpenedDatabase(database))) return result;
    // The view's state is put back at the end. From here on the method has no early return, and a
    // new one would have to restore the state and release the class filter too.
    ViewState saved;
    view->getState(saved);
    const int w = (clientRect.right - clientRect.left) / 2;
    const int h = (clientRect.bottom - clientRect.top) / 2;
    Region region;
    regionOf(ScreenRect{-w, -h, w, h}, region);
    std::shared_ptr<ClassFilter> classes;
    std::shared_ptr<Query> query;
    if (succeeded(system->createClassFilter(1, {kClassLight, 2, 1, 0}, classes)) &&
        succeeded(result = createQuery(region, query))) {
        // Works together with the presentation filter that createQuery may have attached, so a
        // light hidden by the presentation can be missing here.
        query->setClassFilter(classes);
        std::shared_ptr<ObjectEnumerator> objects;
        const DrawContext context = makeContext(nullptr, ScreenRect{-w, -h, w, h});
        if (succeeded(result = database->find(*query, context, parameters, objects)) && objects) {
            const auto readLight = [&](ChartObject& light) {
                Variant colour;
                if (failed(light.attribute(kAttrColour, colour))) return;
                const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&colour);
                int first = -1;
                // The colour may come as a list of bytes, of which the first counts, or as a
                // single byte. Other kinds and an empty list leave -1, and the light is dropped.
                if (bytes != nullptr && !bytes->empty()) first = bytes->front();
                if (const auto* single = std::get_if<std::uint8_t>(&colour)) first = *single;
                if (first < 0) return;
                Variant start, end, range;
                double startValue = 0.0, endValue = 0.0, rangeValue = 0.0;
                if (failed(light.attribute(kAttrSectorStart, start)) || !numberOf(start, startValue) ||
                    failed(light.attribute(kAttrSectorEnd, end)) || !numberOf(end, endValue) ||
                    failed(light.attribute(kAttrRange, range)) || !numberOf(range, rangeValue))
                    return;
                Outline outline;
                if (failed(light.outline(*view, outline)) || outline.parts.empty() || outline.parts.front().empty())
                    return;
                NrmPoint where;
                // The outline is in the view's screen coordinates, so its first point is converted
                // back by the same view. No rotation is involved, as none was applied.
                if (failed(view->screenToNrm(outline.parts.front().front(), where))) return;
                LightSector sector;
                sector.position = GeoPos(degreesOf(where.y), degreesOf(where.x));
                // Colour 1 stays 1, 3 stays 3, 4 becomes 2 and the others become 0.
                sector.colourCode = first == 1 ? 1 : first == 3 ? 3 : first == 4 ? 2 : 0;
                // Turns each limit to the opposite direction. The sum is not brought back below
                // 360: a limit of 270 is stored as 450.
                sector.startBearing = startValue + 180.0;
                sector.endBearing = endValue + 180.0;
                sector.range = rangeValue;
                sectors.push_back(sector);
            };
            std::shared_ptr<ChartObject> object;
            while (objects->next(object) == S_OK && object) {
                int code = 0;
                if (succeeded(object->classCode(code)) && code == kClassLight) readLight(*object);
                // Lights may also be members of a found object, so the object itself and its
                // direct members are both looked at. Deeper levels are not searched.
                std::vector<std::shared_ptr<ChartObject>> members;
                if (succeeded(object->members(members)))
                    for (const auto& member : members) {
                        int memberCode = 0;
                        if (member && succeeded(member->classCode(memberCode)) && memberCode == kClassLight)
                            readLight(*member);
                    }
                object.reset();
            }
        }
    }
    // The system made the class filter and gets it back here, once the search is over.
    if (classes) system->releaseFilter(classes);
    view->setState(saved);
    return result;
}

// Runs the steps of nrmToClient in reverse: centre the point, undo the rotation, then ask the
// view. The rotation has to come off first because the view knows only unrotated coordinates.
bool CMNTMaxViewer::clientToNrm(const RECT& clientRect, const QPoint& point, NrmPoint& result) const {
    if (!view) return false;
    const int w = (clientRect.right - clientRect.left) / 2;
    const int h = (clientRect.bottom - clientRect.top) / 2;
    ScreenPoint p{point.x() - clientRect.left - w, clientRect.top + h - point.y()};
    if (rotation) rotation->unrotate(p);
    return succeeded(view->screenToNrm(p, result));
}

bool CMNTMaxViewer::nrmToClient(const RECT& clientRect, const NrmPoint& point, QPoint& result) const {
    if (!view) return false;
    ScreenPoint p;
    if (failed(view->nrmToScreen(point, p))) return false;
    if (rotation) rotation->rotate(p);
    const int w = (clientRect.right - clientRect.left) / 2;
    const int h = (clientRect.bottom - clientRect.top) / 2;
    // Back to window pixels with y downwards: in an 800 by 600 window at 0, 0 the centred point
    // 100, 100 becomes 100 + 400 = 500 and 300 - 100 = 200. The result is written only on success.
    result = QPoint(p.x + clientRect.left + w, clientRect.top + h - p.y);
    return true;
}
