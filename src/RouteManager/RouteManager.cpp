/*
 * Keeps the route settings and navigation state in one shared object and gives access to the
 * routes in the plot database. getInstance makes the object on first use and loads it from the
 * registry; after that each setter changes the member and writes it to the registry in the same
 * call. Pens, brush and font are made from the settings when first asked for and dropped when
 * their setting changes. Routes are not cached: each call reads the line and its note, the note
 * being the route's name, from the database again. release saves the navigation state and deletes
 * the object.
 */
#include "RouteManager/RouteManager.h"

#include "Exceptions/Logger.h"
#include "FastPlot/FastPlotDB.h"
#include "KernalSettings/KernalSettings.h"
#include "Registry/Registry.h"

#include <cstdlib>
#include <string>

namespace {

// The pointer is handed out by reference so that getInstance can fill it and release can clear it.
// As a static inside a function it is ready whenever the first call comes, whatever the start-up
// order of other files.
RouteManager*& instanceSlot() {
    static RouteManager* instance = nullptr;
    return instance;
}

const char* routeMap() { return FastPlotDB::routeMapName; }

const char* kFunctionSetRouteName = "RouteManager::setRouteName";

// The pen of the attributes, made when first asked for after a change.
const QPen* cachedPen(std::optional<QPen>& pen, const UserLineAttributes& attributes) {
    // The caller gets the address of the value inside the optional. It is never null, but it is
    // good only until the attributes change and the pen is reset, so it should not be kept.
    if (!pen) pen = attributes.createPen();
    return &*pen;
}

} // namespace

// ---- life cycle -------------------------------------------------------------------

RouteManager::RouteManager()
    : wpAlarmDistAttributes(UserLineAttributes::Dot, UserLineAttributes::Medium, ColorRGBA(70, 70, 255, 255)),
      nextWpLineAttributes(UserLineAttributes::Solid, UserLineAttributes::Thin, ColorRGBA(255, 0, 0, 127)),
      portXteLimitAttributes(UserLineAttributes::Dash, UserLineAttributes::Medium, ColorRGBA(240, 0, 0, 255)),
      stbXteLimitAttributes(UserLineAttributes::Dash, UserLineAttributes::Medium, ColorRGBA(96, 196, 0, 255)),
      dirDistLogFont(defaultRegistryFont()) {}

RouteManager::~RouteManager() {
    // The drawing source is a member of this object and must not stay registered after it is gone.
    // If another source has been set meanwhile, that one is left in place.
    if (getRouteDrawingSource() == &drawingSource) setRouteDrawingSource(nullptr);
}

RouteManager* RouteManager::getInstance() {
    RouteManager*& instance = instanceSlot();
    if (!instance) {
        instance = new RouteManager();
        // The settings are loaded before the drawing source is registered, so the drawing code
        // never gets to see the constructor's defaults through it.
        instance->loadSettings();
        setRouteDrawingSource(&instance->drawingSource);
        // Registered after the first registry access, so the clean-up runs while
        // the settings store is still there.
        static const bool registered = [] {
            // Registered once per run, even if the object is released and made again: release
            // looks the pointer up when it runs, so it clears away whichever object exists then.
            std::atexit(&RouteManager::release);
            return true;
        }();
        (void)registered;
    }
    return instance;
}

void RouteManager::release() {
    RouteManager*& instance = instanceSlot();
    // Makes a second call harmless, for instance the one at program end after an earlier release.
    if (!instance) return;
    // The state has to be saved while the object still exists.
    instance->saveNavigationState();
    delete instance;
    instance = nullptr;
}

// ---- settings -----------------------------------------------------------------------

void RouteManager::loadSettings() {
    dirDistLogFont = defaultRegistryFont();
    readRegistryBool(registryKey, "show wp number", showWpNumber);
    readRegistryDouble(registryKey, "xte limit", xteLimit);
    readRegistryBool(registryKey, "show xte limits", showXteLimits);
    readRegistryDouble(registryKey, "wp alarm dist", wpAlarmDist);
    readRegistryBool(registryKey, "show wp alarm dist", showWpAlarmDist);
    readRegistryBool(registryKey, "show next wp line", showNextWpLine);
    nextWpLineAttributes.readFromRegistry(registryKey, "next wp line attr");
    wpAlarmDistAttributes.readFromRegistry(registryKey, "wp alarm dist line attr");
    portXteLimitAttributes.readFromRegistry(registryKey, "port xte limit pen attr");
    stbXteLimitAttributes.readFromRegistry(registryKey, "stb xte limit pen attr");
    readRegistryBool(registryKey, "show dir / dist", showDirDist);
    // A font that cannot be read completely comes back as the default font.
    readRegistryFont(registryKey, "dir / dist font", dirDistLogFont);
    // Read into a DWORD of its own and taken over only on success, so a missing entry keeps the
    // present colour.
    DWORD colour = dirDistFontColor;
    if (readRegistryDword(registryKey, "dir / dist font color", colour)) dirDistFontColor = colour;
    readRegistryBool(registryKey, "show route graph", showRouteGraph);
    readRegistryBool(registryKey, "show eta", showEta);
    int source = 0;
    // Only 1 to 5 are accepted as stored sources. A stored 3 stays 3 and a stored 7 becomes 0,
    // while an entry that cannot be read leaves the member as it is.
    if (readRegistryInt(registryKey, "auto pilot source", source)) autoPilotSource = (source >= 1 && source <= 5) ? source : 0;
    // The values above were read straight into the members, past the setters, so all cached
    // drawing objects are dropped here. Otherwise they would go on showing the settings from
    // before the load.
    wpAlarmDistPen.reset();
    nextWpLinePen.reset();
    portXteLimitPen.reset();
    stbXteLimitPen.reset();
    dirDistBrush.reset();
    dirDistFont.reset();
    loadNavigationState();
}

void RouteManager::setShowWpNumber(bool on) {
    // The pattern of all setters here: first the member, then the registry under the same key that
    // loadSettings reads. If a key is changed in only one of the two places, the setting is lost
    // at the next start.
    showWpNumber = on;
    writeRegistryBool(registryKey, "show wp number", on);
}

void RouteManager::setShowDirDist(bool on) {
    showDirDist = on;
    writeRegistryBool(registryKey, "show dir / dist", on);
}

void RouteManager::setWpAlarmDist(double nauticalMiles) {
    wpAlarmDist = nauticalMiles;
    writeRegistryDouble(registryKey, "wp alarm dist", nauticalMiles);
}

void RouteManager::setShowWpAlarmDist(bool on) {
    showWpAlarmDist = on;
    writeRegistryBool(registryKey, "show wp alarm dist", on);
}

void RouteManager::setShowNextWpLine(bool on) {
    showNextWpLine = on;
    writeRegistryBool(registryKey, "show next wp line", on);
}

void RouteManager::setXteLimit(double nauticalMiles) {
    xteLimit = nauticalMiles;
    writeRegistryDouble(registryKey, "xte limit", nauticalMiles);
}

void RouteManager::setShowXteLimits(bool on) {
    showXteLimits = on;
    writeRegistryBool(registryKey, "show xte limits", on);
}

void RouteManager::setDirDistLogFont(const LogFont& font) {
    dirDistLogFont = font;
    writeRegistryFont(registryKey, "dir / dist font", font);
    // The font made from the old setting is dropped; getDirDistFont makes the new one when it is
    // next asked for.
    dirDistFont.reset();
}

void RouteManager::setDirDistFontColor(COLORREF colour) {
    dirDistFontColor = colour;
    writeRegistryDword(registryKey, "dir / dist font color", colour);
    // Only the brush depends on the colour, so the cached font can stay.
    dirDistBrush.reset();
}

void RouteManager::setShowRouteGraph(bool on) {
    showRouteGraph = on;
    writeRegistryBool(registryKey, "show route graph", on);
}

void RouteManager::setShowEta(bool on) {
    showEta = on;
    writeRegistryBool(registryKey, "show eta", on);
}

void RouteManager::setAutoPilotSource(int source) {
    // The value is stored without a check. Callers should keep to 0 to 5, since loadSettings turns
    // anything else into 0.
    autoPilotSource = source;
    writeRegistryInt(registryKey, "auto pilot source", source);
}

void RouteManager::setWpAlarmDistAttributes(const UserLineAttributes& attributes) {
    wpAlarmDistAttributes = attributes;
    attributes.writeToRegistry(registryKey, "wp alarm dist line attr");
    // Without the reset, getWpAlarmDistPen would go on returning the pen of the old attributes.
    // The other three pen setters reset their own pen for the same reason.
    wpAlarmDistPen.reset();
}

void RouteManager::setNextWpLineAttributes(const UserLineAttributes& attributes) {
    nextWpLineAttributes = attributes;
    attributes.writeToRegistry(registryKey, "next wp line attr");
    nextWpLinePen.reset();
}

void RouteManager::setPortXteLimitAttributes(const UserLineAttributes& attributes) {
    portXteLimitAttributes = attributes;
    attributes.writeToRegistry(registryKey, "port xte limit pen attr");
    portXteLimitPen.reset();
}

void RouteManager::setStbXteLimitAttributes(const UserLineAttributes& attributes) {
    stbXteLimitAttributes = attributes;
    attributes.writeToRegistry(registryKey, "stb xte limit pen attr");
    stbXteLimitPen.reset();
}

// ---- cached drawing objects ----------------------------------------------------------

const QPen* RouteManager::getWpAlarmDistPen() { return cachedPen(wpAlarmDistPen, wpAlarmDistAttributes); }

const QPen* RouteManager::getNextWpLinePen() { return cachedPen(nextWpLinePen, nextWpLineAttributes); }

const QPen* RouteManager::getPortXteLimitPen() { return cachedPen(portXteLimitPen, portXteLimitAttributes); }

const QPen* RouteManager::getStbXteLimitPen() { return cachedPen(stbXteLimitPen, stbXteLimitAttributes); }

const QBrush* RouteManager::getDirDistBrush() {
    // A COLORREF carries no opacity, so the brush is made fully opaque with 255.
    if (!dirDistBrush)
        dirDistBrush = QBrush(QColor(GetRValue(dirDistFontColor), GetGValue(dirDistFontColor), GetBValue(dirDistFontColor), 255));
    return &*dirDistBrush;
}

const QFont* RouteManager::getDirDistFont() {
    if (!dirDistFont) {
        // The face name and the character height in pixels, regular style.
        QFont font(QString::fromUtf8(dirDistLogFont.lfFaceName));
        // QFont needs a pixel size above zero, and a LogFont height may be negative or 0. A height
        // of -13 gives 13 pixels and a height of 0 gives 1.
        font.setPixelSize(std::max(1, static_cast<int>(std::labs(dirDistLogFont.lfHeight))));
        font.setStyleStrategy(QFont::PreferAntialias);
        dirDistFont = font;
    }
    return &*dirDistFont;
}

RouteDrawingState RouteManager::getDrawingState() const {
    // The caller gets a copy, so later changes to the navigation state do not reach a drawing
    // already begun.
    RouteDrawingState drawing;
    drawing.activeRoute = state.activeRoute;
    drawing.sailBackwards = state.sailBackwards;
    drawing.useGhostPos = state.useGhostPos;
    drawing.ghostPos = state.ghostPos;
    drawing.nextWp = state.nextWp;
    drawing.nextWpPos = state.nextWpPos;
    drawing.prevWp = state.prevWp;
    return drawing;
}

// Cannot be const, because the getters may have to make a pen, the brush or the font first. These
// are copied into the result, so it stays usable when a setter drops the cached ones. The getters
// never return null and can be dereferenced directly.
RouteDrawingSettings RouteManager::getDrawingSettings() {
    RouteDrawingSettings settings;
    settings.showWpNumber = showWpNumber;
    settings.showDirDist = showDirDist;
    settings.showWpAlarmDist = showWpAlarmDist;
    settings.showXteLimits = showXteLimits;
    settings.wpAlarmDist = wpAlarmDist;
    settings.xteLimit = xteLimit;
    settings.alarmDistPen = *getWpAlarmDistPen();
    settings.nextWpLinePen = *getNextWpLinePen();
    settings.portXteLimitPen = *getPortXteLimitPen();
    settings.stbXteLimitPen = *getStbXteLimitPen();
    settings.labelFont = *getDirDistFont();
    settings.labelBrush = *getDirDistBrush();
    // The distance unit and decimals belong to the general settings and are read at every call, so
    // a change there shows at the next drawing.
    KernalSettings* kernal = KernalSettings::getInstance();
    settings.distanceUnit = kernal->getMapCursorDistanceUnit();
    settings.distanceDecimals = kernal->getMapCursorDistanceDecimals();
    return settings;
}

// ---- routes -------------------------------------------------------------------------

std::unique_ptr<FastLine> RouteManager::getRouteLine(std::int32_t routeId) const {
    // The id -1 means no route and does not reach the database. Callers have to expect null for
    // other ids too.
    if (routeId == -1) return nullptr;
    return FastPlotDB::getFastLine(routeMap(), routeId);
}

std::vector<RouteEntry> RouteManager::getRoutes() const {
    std::vector<RouteEntry> routes;
    for (const std::int32_t id : FastPlotDB::getFastLines(routeMap())) {
        const std::unique_ptr<FastLine> line = FastPlotDB::getFastLine(routeMap(), id);
        // A line that cannot be read is left out of the list, and the rest still follow.
        if (!line) continue;
        RouteEntry entry;
        entry.routeId = line->getId();
        entry.routeName = noNameText;
        std::string text;
        // The substitute name set above stays when the route has no note or its note cannot be
        // read.
        if (line->getNoteId() != -1 && FastPlotDB::getNote(routeMap(), line->getNoteId(), text)) entry.routeName = text;
        routes.push_back(entry);
    }
    return routes;
}

bool RouteManager::getRouteName(std::int32_t routeId, std::string& name) const {
    const std::unique_ptr<FastLine> line = getRouteLine(routeId);
    if (!line || line->getNoteId() == -1) return false;
    std::string text;
    // The name is written only when the note can be read, while true already means that the route
    // has a note. Callers should therefore give name a usable value beforehand.
    if (FastPlotDB::getNote(routeMap(), line->getNoteId(), text)) name = text;
    return true;
}

bool RouteManager::setRouteName(std::int32_t routeId, const std::string& name) {
    const std::unique_ptr<FastLine> line = getRouteLine(routeId);
    if (!line) return false;
    const std::string id = std::to_string(routeId);
    // A route without a name has no note yet. The note is added first, with the id -1 as a new
    // one, because the line can only refer to it by the id read back afterwards.
    if (line->getNoteId() == -1) {
        FastNote note(-1, name);
        if (!FastPlotDB::addFastNote(routeMap(), note)) {
            ZELVO_LOG(kFunctionSetRouteName, "error, failed to add note for route with id = " + id);
            return false;
        }
        line->setNoteId(note.getId());
        if (!FastPlotDB::updateFastLine(routeMap(), *line)) {
            ZELVO_LOG(kFunctionSetRouteName, "error, failed to update line for route with id = " + id);
            return false;
        }
        return true;
    }
    std::string old;
    // The old text itself is not used; reading it shows that the note exists before the update is
    // tried.
    if (!FastPlotDB::getNote(routeMap(), line->getNoteId(), old)) {
        ZELVO_LOG(kFunctionSetRouteName, "error, failed to get note for route with id = " + id);
        return false;
    }
    if (!FastPlotDB::updateFastNote(routeMap(), FastNote(line->getNoteId(), name))) {
        ZELVO_LOG(kFunctionSetRouteName, "error, failed to update note for route with id = " + id);
        ZELVO_LOG(kFunctionSetRouteName, std::string(40, ' ') + "noteId = " + std::to_string(line->getNoteId()));
        return false;
    }
    return true;
}

bool RouteManager::reverseRoute(std::int32_t routeId) {
    const std::unique_ptr<FastLine> line = getRouteLine(routeId);
    if (!line) return false;
    line->reversePoints();
    // The reversed line is stored before the navigation state is touched, so a failed write leaves
    // the state matching the route in the database.
    if (!FastPlotDB::updateFastLine(routeMap(), *line)) return false;
    const int n = line->getNumberOfPoints();
    // Only the route being sailed needs its state adapted, and only with a valid next waypoint;
    // this also rules out an empty route. With 5 points, next waypoint 1 becomes 3, and a vessel
    // sailing forwards now sails backwards.
    if (routeId == state.activeRoute && state.nextWp >= 0 && state.nextWp < n) {
        // The vessel sails on along the same leg: the waypoints are numbered the
        // other way round now, so the sailing direction turns round with them.
        state.nextWp = n - 1 - state.nextWp;
        state.sailBackwards = !state.sailBackwards;
        // Has to follow the two changes above, since the neighbours depend on the new numbering
        // and direction; the line passed in is already reversed.
        updateNeighbourWaypoints(line.get());
        saveNavigationState();
    }
    // Reached for any route whose reversed line was stored, whether or not it is the one being
    // sailed.
    return true;
}

bool RouteManager::deleteRoute(std::int32_t routeId) { return FastPlotDB::deleteFastLine(routeMap(), routeId); }
