#pragma once
// The routes of the system, their display settings and the navigation of the one
// active route.
//
// A route is a line of line type 4 in the route map of the user-map store; its
// waypoints are the line's points and its name is the text of the note the line
// refers to. A route is named by its line id, -1 meaning none.
//
// The kernel's heartbeat calls updateNavigation every half second with the own
// vessel's position, direction and speed; the route painting, the chart window,
// the route panel and the autopilot output read the resulting state. The
// settings live under "Route Manager", the persisted part of the navigation
// state under its subkey "Route Details"; each setter writes at once.
#include "FastPlot/RouteDrawing.h"
#include "RouteManager/RouteNavigationState.h"
#include "Vector2D/UserLineAttributes.h"
#include "platform/WinTypes.h"

#include <QBrush>
#include <QFont>
#include <QPen>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FastLine;

class RouteManager {
public:
    static constexpr const char* registryKey = "SOFTWARE\\Zelvo\\Zelvo-C III\\Route Manager";
    static constexpr const char* detailsRegistryKey = "SOFTWARE\\Zelvo\\Zelvo-C III\\Route Manager\\Route Details";
    static constexpr const char* noNameText = "-NO NAME-";

    // The manager; the first call creates it, loads the settings and the
    // navigation state and arranges for release at process exit.
    static RouteManager* getInstance();
    // Exit clean-up: saves the navigation state, deletes the manager with its
    // cached pens, brush and font. The next getInstance loads everything again.
    static void release();

    ~RouteManager();
    RouteManager(const RouteManager&) = delete;
    RouteManager& operator=(const RouteManager&) = delete;

    void loadSettings();
    void loadNavigationState();
    void saveNavigationState() const;

    // ---- settings ----
    bool getShowWpNumber() const { return showWpNumber; }
    void setShowWpNumber(bool on);
    bool getShowDirDist() const { return showDirDist; }
    void setShowDirDist(bool on);
    // Arrival radius, nautical miles.
    double getWpAlarmDist() const { return wpAlarmDist; }
    void setWpAlarmDist(double nauticalMiles);
    bool getShowWpAlarmDist() const { return showWpAlarmDist; }
    void setShowWpAlarmDist(bool on);
    bool getShowNextWpLine() const { return showNextWpLine; }
    void setShowNextWpLine(bool on);
    // Cross-track limit, nautical miles.
    double getXteLimit() const { return xteLimit; }
    void setXteLimit(double nauticalMiles);
    bool getShowXteLimits() const { return showXteLimits; }
    void setShowXteLimits(bool on);
    LogFont getDirDistLogFont() const { return dirDistLogFont; }
    void setDirDistLogFont(const LogFont& font);
    COLORREF getDirDistFontColor() const { return dirDistFontColor; }
    void setDirDistFontColor(COLORREF colour);
    bool getShowRouteGraph() const { return showRouteGraph; }
    void setShowRouteGraph(bool on);
    bool getShowEta() const { return showEta; }
    void setShowEta(bool on);
    // 0 nothing, 1 the active route, 2..5 destination marker 1..4.
    int getAutoPilotSource() const { return autoPilotSource; }
    void setAutoPilotSource(int source);
    UserLineAttributes getWpAlarmDistAttributes() const { return wpAlarmDistAttributes; }
    void setWpAlarmDistAttributes(const UserLineAttributes& attributes);
    UserLineAttributes getNextWpLineAttributes() const { return nextWpLineAttributes; }
    void setNextWpLineAttributes(const UserLineAttributes& attributes);
    UserLineAttributes getPortXteLimitAttributes() const { return portXteLimitAttributes; }
    void setPortXteLimitAttributes(const UserLineAttributes& attributes);
    UserLineAttributes getStbXteLimitAttributes() const { return stbXteLimitAttributes; }
    void setStbXteLimitAttributes(const UserLineAttributes& attributes);

    // The distance in pixels at which course and distance labels sit beside a leg.
    int getDirDistLabelSize() const { return 30; }

    // Cached drawing objects, made on first use and again after their setting
    // changed; the manager owns them.
    const QPen* getWpAlarmDistPen();
    const QPen* getNextWpLinePen();
    const QPen* getPortXteLimitPen();
    const QPen* getStbXteLimitPen();
    const QBrush* getDirDistBrush();
    const QFont* getDirDistFont();

    // ---- active route and navigation ----
    // The active route id after checking that its line still exists; an active
    // route whose line has gone is cleared.
    std::int32_t getActiveRoute();
    // Activating another route (or none) ends the sailing of the previous one: its
    // next waypoint means nothing on the new route, so the next update (or the
    // caller's restart) chooses one afresh. The sailing direction stays.
    void setActiveRoute(std::int32_t routeId);
    bool getSailBackwards() const { return state.sailBackwards; }
    void setSailBackwards(bool backwards);
    RouteNavigationState getNavigationState() const { return state; }

    // One navigation step for a vessel at the position, with its direction
    // (degrees) and speed (knots). True when the state was computed.
    // sailedFrom: the position of the step before, when the ship sailed from
    // there to here (unseen, after an outage, say): every waypoint whose arrival
    // circle that way passes through, in order, is reached on it.
    bool updateNavigation(const GeoPos& position, double direction, double speed,
                          const std::optional<GeoPos>& sailedFrom = std::nullopt);
    // Chooses the next waypoint afresh from the position and direction.
    bool findNextWaypoint(const GeoPos& position, double direction, std::int32_t& index);
    bool restartRouteSailing(const GeoPos& position, double direction);
    // Without a position to restart from: the next update chooses the next
    // waypoint afresh from where the ship is then. The direction stays.
    void restartRouteSailingAtNextUpdate() { clearSailing(); }
    // Sails the active route forwards from its first waypoint, wherever the vessel
    // is: a search pattern starts at its datum and sails every leg. Until that
    // waypoint is reached there is no leg and no cross-track error.
    bool startSailingAtFirstWaypoint();
    // Steps the next waypoint one in (or against) the sailing direction, wrapping
    // at the ends; startLegHere lets the leg start at the position.
    bool selectNextWaypoint(const GeoPos& position, bool startLegHere);
    bool selectPreviousWaypoint(const GeoPos& position, bool startLegHere);
    // prevWp, nextNextWp and nextWpPos from nextWp (line may be null).
    void updateNeighbourWaypoints(const FastLine* line);

    // ---- routes ----
    std::unique_ptr<FastLine> getRouteLine(std::int32_t routeId) const;
    std::vector<RouteEntry> getRoutes() const;
    // False when the route does not exist or has no name note; true with the text
    // unchanged when the note cannot be read.
    bool getRouteName(std::int32_t routeId, std::string& name) const;
    bool setRouteName(std::int32_t routeId, const std::string& name);
    // Reverses the order of the waypoints. When the route is being sailed, the
    // next waypoint index follows the mirrored order and the sailing direction
    // turns round with it, so the vessel keeps sailing the same leg towards the
    // same waypoint.
    bool reverseRoute(std::int32_t routeId);
    bool deleteRoute(std::int32_t routeId);

    // What the line painting of the store reads (the manager registers itself as
    // its route drawing source while it exists).
    RouteDrawingState getDrawingState() const;
    RouteDrawingSettings getDrawingSettings();

private:
    class DrawingSource : public RouteDrawingSource {
    public:
        explicit DrawingSource(RouteManager& manager) : manager(manager) {}
        RouteDrawingState getNavigationState() const override { return manager.getDrawingState(); }
        RouteDrawingSettings getDrawingSettings() const override { return manager.getDrawingSettings(); }

    private:
        RouteManager& manager;
    };

    RouteManager();

    bool stepWaypoint(const GeoPos& position, bool startLegHere, bool forward);
    // Advances over the waypoints reached on the way from `from` to `to` that
    // the ship has left again (one it is within at `to` is reached by the
    // arrival step as ever). False when the route ended on the way.
    bool reachWaypointsOnTheWay(const FastLine& line, const GeoPos& from, const GeoPos& to);
    // Clears sailing as RouteNavigationState::reset does, keeping the direction.
    void clearSailing();
    // Ends sailing at the last waypoint of the route.
    void endRouteSailing();

    // Settings.
    bool showWpNumber = true;
    bool showDirDist = true;
    double wpAlarmDist = 0.5;
    bool showWpAlarmDist = true;
    UserLineAttributes wpAlarmDistAttributes;
    bool showNextWpLine = true;
    UserLineAttributes nextWpLineAttributes;
    double xteLimit = 0.33;
    bool showXteLimits = true;
    UserLineAttributes portXteLimitAttributes;
    UserLineAttributes stbXteLimitAttributes;
    LogFont dirDistLogFont;
    COLORREF dirDistFontColor = 255;
    bool showRouteGraph = true;
    bool showEta = false;
    int autoPilotSource = 0;

    // Cached drawing objects.
    std::optional<QPen> wpAlarmDistPen;
    std::optional<QPen> nextWpLinePen;
    std::optional<QPen> portXteLimitPen;
    std::optional<QPen> stbXteLimitPen;
    std::optional<QBrush> dirDistBrush;
    std::optional<QFont> dirDistFont;

    RouteNavigationState state;
    DrawingSource drawingSource{*this};
};
