// Painting of user lines, tracks and routes into the chart image.
#include "FastPlot/FastLine.h"

#include "ColorGrades/ColorGradesManager.h"
#include "FastPlot/ClientPoints.h"
#include "FastPlot/EllipseStamps.h"
#include "GuiUtility/APIUtility.h"
#include "FastPlot/PlotView.h"
#include "FastPlot/RoutePicture.h"
#include "FastPlot/RouteDrawing.h"
#include "FastPlot/UserPlotSettings.h"
#include "Utility/StringUtility.h"
#include "Vector2D/Polygon2D.h"
#include "Vector2D/Units.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <cmath>
#include <cstdio>

namespace {

// The system colours of label boxes (tooltip background, window frame).
const QColor kLineInfoBackground(255, 255, 225);
const QColor kLineWindowFrame(0, 0, 0);

// The far edges are x + width and y + height, one more than QRect::right() and bottom() give. A
// rectangle at 0 that is 800 wide becomes 0 to 800, not 0 to 799.
Rect2D toRect2D(const QRect& r) { return Rect2D(r.x(), r.y(), r.x() + r.width(), r.y() + r.height()); }

bool contains(const QRect& r, const QPoint& p) { return r.contains(p); }

// Uses the same edges as toRect2D, far ones included, so a point is judged here as the clippers
// judge it. QRect::contains would refuse the last column and row.
bool insideClip(const QRect& clip, const QPoint& p) {
    return p.x() >= clip.x() && p.x() <= clip.x() + clip.width() && p.y() >= clip.y() && p.y() <= clip.y() + clip.height();
}

// Red is in the low byte, then green, then blue; the top byte is dropped and the colour gets full
// alpha. 0x00204080 gives red 128, green 64, blue 32.
QColor opaque(std::uint32_t colorRef) {
    return QColor(static_cast<int>(colorRef & 0xFF), static_cast<int>((colorRef >> 8) & 0xFF),
                  static_cast<int>((colorRef >> 16) & 0xFF));
}

// Clips a segment to a rectangle (edges included); false when nothing is inside.
bool clipSegment(QPointF& a, QPointF& b, const QRect& rect) {
    // The clipper works on copies, so a and b keep their old values when the segment lies outside.
    double x1 = a.x(), y1 = a.y(), x2 = b.x(), y2 = b.y();
    if (!cohenSutherlandClip(x1, y1, x2, y2, toRect2D(rect))) return false;
    a = QPointF(x1, y1);
    b = QPointF(x2, y2);
    return true;
}

// Adds a run of points as one subpath. A path of three points is marked
// convex only when made point by point, so the short runs are made that way
// whichever way the long ones are.
void addRun(QPainterPath& path, const QPolygonF& run, bool asPolygon) {
    // A run of one point or none adds nothing, so the path can stay empty; paintOutline tests for
    // that. Neither way closes the subpath.
    if (run.size() > 3 && asPolygon) {
        path.addPolygon(run);
    } else if (run.size() >= 2) {
        path.moveTo(run[0]);
        for (qsizetype i = 1; i < run.size(); ++i) path.lineTo(run[i]);
    }
}

// Adds the run, or with rows (top and bottom, inclusive) only its stretches of
// whole segments that reach into those rows: the stretches end at points of
// the run, so no segment changes its direction by being cut.
void addRunIn(QPainterPath& path, const QPolygonF& run, bool asPolygon, const std::optional<std::pair<int, int>>& rows) {
    if (!rows) {
        addRun(path, run, asPolygon);
        return;
    }
    QPolygonF stretch;
    // A stretch starts with the near end of the first segment that reaches the rows and is flushed
    // at the first one that does not. With rows 100 to 116 and points at y 0, 50, 120 and 130,
    // only 50-120 is kept: 0-50 ends above the rows and 120-130 starts below them. The test is on
    // the whole y range of a segment, so one that crosses the rows with both ends outside is kept
    // too.
    for (qsizetype i = 1; i < run.size(); ++i) {
        const double top = std::min(run[i - 1].y(), run[i].y());
        const double bottom = std::max(run[i - 1].y(), run[i].y());
        if (bottom >= rows->first && top <= rows->second) {
            if (stretch.isEmpty()) stretch.append(run[i - 1]);
            stretch.append(run[i]);
        } else if (!stretch.isEmpty()) {
            addRun(path, stretch, asPolygon);
            stretch.clear();
        }
    }
    addRun(path, stretch, asPolygon);
}

// The runs of a polyline inside the rectangle, as subpaths. A line wholly
// inside (the usual case: the clip reaches 100 pixels beyond the window) is
// one run of its points without repeats, which is what clipping gives; it is
// added without the clipper and in one go, a user map has lines of thousands
// of points. With rows, only the stretches that reach into them are added.
void addVisibleRuns(QPainterPath& path, const std::vector<QPoint>& client, const Rect2D& clip,
                    const std::optional<std::pair<int, int>>& rows) {
    const bool inside = std::all_of(client.begin(), client.end(),
                                    [&](const QPoint& p) { return clip.contains(p.x(), p.y()); });
    // Points that fall on the same pixel one after another are reduced to one. A line whose points
    // all share one pixel becomes a run of one point and adds nothing to the path.
    if (inside) {
        QPolygonF run;
        run.reserve(static_cast<qsizetype>(client.size()));
        for (std::size_t i = 0; i < client.size(); ++i)
            if (i == 0 || client[i] != client[i - 1]) run.append(QPointF(client[i]));
        addRunIn(path, run, true, rows);
        return;
    }
    // A line that leaves the rectangle and comes back gives several pieces. Each becomes a subpath
    // of its own, so no stroke joins the place it left to the place it returned.
    Polygon2D polyline;
    for (const QPoint& p : client) polyline.addPoint(p.x(), p.y());
    for (const auto& piece : polyline.clipPolylineToRect(clip)) {
        QPolygonF run;
        run.reserve(static_cast<qsizetype>(piece->size()));
        for (std::size_t i = 0; i < piece->size(); ++i) run.append(QPointF((*piece)[i].x, (*piece)[i].y));
        addRunIn(path, run, false, rows);
    }
}

// The instance is not used, but the manager is asked for before its gradients are read, so keep
// that call first. Mode 1 picks the speed gradient, any other mode the sounding gradient;
// paintColoredTrack picks the value of each point by the same test, and the two must stay in step.
ColorGradient& trackColorGrade() {
    ColorGradesManager::getInstance();
    return UserPlotSettings::getTrackColorMode() == 1 ? trackSpeedGradient : trackSoundingGradient;
}

// One segment of a coloured track, shading from one end's colour to the other's.
void drawColoredSegment(QPainter& painter, const QPoint& from, const QPoint& to, const QColor& fromColor,
                        const QColor& toColor, double width) {
    QLinearGradient gradient{QPointF(from), QPointF(to)};
    gradient.setColorAt(0.0, fromColor);
    gradient.setColorAt(1.0, toColor);
    QPen segmentPen(QBrush(gradient), width);
    // A flat cap ends the stroke at the point itself. The default square cap would run half a pen
    // width into the neighbouring segment and cover its colours.
    segmentPen.setCapStyle(Qt::FlatCap);
    painter.setPen(segmentPen);
    painter.drawLine(from, to);
}

// Label boxes are at most half opaque, however opaque the plots are: a plot alpha of 200 gives
// 128, one of 60 stays 60.
int boxAlpha() {
    const int alpha = UserPlotSettings::getPlotAlpha();
    return alpha < 128 ? alpha : 128;
}

} // namespace

// A line with id -1 counts when forced. The type is not looked at here: the painting methods ask
// isTypeShown themselves, so true means no more than that the bounding rectangle meets the view.
bool FastLine::isPaintedIn(const PlotView& view, bool force) const {
    return (header.lineId != -1 || force) && view.intersectsView(getBoundingRect());
}

QPen FastLine::createPen() const {
    QPen pen = header.lineAttributes.createPen();
    // kRowsMargin relies on the round join: a mitred corner at a sharp angle would stick out
    // further than half the pen width.
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void FastLine::paint(QPainter& painter, const PlotView& view, bool selected, bool force,
                     RoutePictures* pictures) const {
    if (!isPaintedIn(view, force)) return;
    // The picture key has no field for the painter's transform, so pictures are used under the
    // identity transform alone. Under a scaled or shifted painter, as without a device, the route
    // is drawn directly.
    const bool keep = pictures != nullptr && header.lineType == LINE_TYPE_ROUTE && painter.device() != nullptr &&
                      painter.transform().isIdentity();
    if (!keep) {
        paintWithPen(painter, view, createPen(), selected, force);
        return;
    }
    if ((header.lineId == -1 && !force) || points.empty() || !isTypeShown(force)) return;
    const RouteDrawingSource* source = getRouteDrawingSource();
    // Whatever the drawing of a route reads has to be in this key. A setting that is used in
    // drawing but left out here would not cause a new picture when it changes, and the old one
    // would stay on screen.
    RoutePictureKey key;
    key.viewSerial = view.getViewSerial();
    key.clientRect = view.getClientRect();
    key.targetSize = QSize(painter.device()->width(), painter.device()->height());
    key.points.reserve(points.size());
    for (const FastLinePointData& point : points) key.points.push_back(point.getPos());
    key.linePen = createPen();
    key.selected = selected;
    key.force = force;
    key.active = isActiveRoute();
    key.decorated = source != nullptr;
    if (source != nullptr) {
        // The navigation state is taken for the active route alone, as in paintRouteDecorations;
        // another route keeps the default state and is not redrawn when the ship moves on.
        if (key.active) key.state = source->getNavigationState();
        key.settings = source->getDrawingSettings();
    }
    key.plotAlpha = UserPlotSettings::getPlotAlpha();
    key.textSize = UserPlotSettings::getTextSize();
    key.textFont = UserPlotSettings::getTextGdiFont();
    // These are copies because key is moved into the limits picture further down, while the
    // drawing functions still read the pen, state and settings by reference.
    const QPen pen = key.linePen;
    const RouteDrawingState state = key.state;
    const RouteDrawingSettings settings = key.settings;
    // The line and the labels change with the navigation state only through
    // the leg started at the ship and the direction sailed; the limits and
    // arrival circles of the legs ahead change at every waypoint reached.
    RoutePictureKey steady = key;
    steady.state = RouteDrawingState{};
    steady.state.activeRoute = state.activeRoute;
    steady.state.sailBackwards = state.sailBackwards;
    // A nextWp of 0 stands for any value but -1, which is all that the line and the labels test.
    // Without a ghost position, going from waypoint 3 to 4 therefore leaves this key equal and
    // redraws the limits alone. If the line or label drawing comes to read another field of the
    // state, it must be copied here as well.
    if (state.useGhostPos && state.nextWp != -1) {
        steady.state.useGhostPos = true;
        steady.state.ghostPos = state.ghostPos;
        steady.state.nextWpPos = state.nextWpPos;
        steady.state.nextWp = 0;
    }
    auto decorations = [&](RouteDecorationParts parts) {
        // parts is captured by value because it is a parameter of the outer lambda and ends with
        // it. The rest is captured by reference to locals of paint, so the returned function must
        // not be kept after paint returns.
        return [&, parts](QPainter& onPicture) {
            onPicture.setRenderHint(QPainter::Antialiasing, true);
            onPicture.setPen(pen);
            drawRouteDecorations(onPicture, view, state, settings, parts);
        };
    };
    // The last argument turns the decorations off, since they have pictures of their own. The
    // colour function can be empty because a route is never a coloured track.
    pictures->line.paint(painter, steady, [&](QPainter& onPicture) {
        paintOutline(onPicture, view, pen, clientPoints(view), std::nullopt, selected, force, [] {}, 0, false);
    });
    if (source == nullptr) return;
    // The limits go above the line and the labels above both, the same order in which
    // drawRouteDecorations draws them in one go.
    pictures->limits.paint(painter, std::move(key), decorations(RouteDecorationParts::Limits));
    pictures->labels.paint(painter, std::move(steady), decorations(RouteDecorationParts::Labels));
}

// Repeated pixels are kept, so entry i belongs to points[i]. The note marker and the track colours
// depend on that match.
std::vector<QPoint> FastLine::clientPoints(const PlotView& view) const {
    std::vector<QPoint> client(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) client[i] = view.geo2Client(points[i].getPos());
    return client;
}

void FastLine::paintWithPen(QPainter& painter, const PlotView& view, const QPen& pen, bool selected, bool force) const {
    if ((header.lineId == -1 && !force) || points.empty()) return;
    paintClientPoints(painter, view, pen, clientPoints(view), std::nullopt, selected, force);
}

bool FastLine::isTypeShown(bool force) const {
    // Routes are answered first because their show bit is 0 and could not be looked up among the
    // shown types.
    if (header.lineType == LINE_TYPE_ROUTE) return force || isActiveRoute();
    return UserPlotSettings::isUserPlotTypeShown(lineTypeShowBit(header.lineType));
}

bool FastLine::isColoredTrack() const {
    const bool track = header.lineType == LINE_TYPE_TRACK || header.lineType == LINE_TYPE_ARPA_TRACK ||
                       header.lineType == LINE_TYPE_AIS_TRACK;
    return track && UserPlotSettings::getTrackColorMode() != 0;
}

void FastLine::paintClientPoints(QPainter& painter, const PlotView& view, const QPen& pen,
                                 const std::vector<QPoint>& client, const std::optional<QRect>& rows, bool selected,
                                 bool force) const {
    // The pixels must come from the points as they are now: colours are looked up by the same
    // index, and paintOutline reads client[0] without a test. A list made before a point was added
    // or removed draws nothing.
    if ((header.lineId == -1 && !force) || points.empty() || client.size() != points.size()) return;
    paintOutline(painter, view, pen, client, rows, selected, force,
                 [&] { paintColoredTrack(painter, client, pen); });
}

void FastLine::paintNoteMarkerAt(QPainter& painter, const PlotView& view, const QPoint& client) const {
    if (header.noteId == -1 || !UserPlotSettings::isUserPlotTypeShown(UPT_NOTE_MARKERS)) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The marker is placed with the same clamping as at the end of paintOutline. Keep the two
    // alike, or the marker jumps depending on which of them draws it.
    UserPlotSettings::paintNoteMarker(
        painter, toQPoint(APIUtility::clampPointToRect(toPOINT(client), toRECT(view.getClientRect()), 16, 16)));
    painter.restore();
}

void FastLine::paintOutline(QPainter& painter, const PlotView& view, const QPen& pen, const std::vector<QPoint>& client,
                            const std::optional<QRect>& rows, bool selected, bool force,
                            const std::function<void()>& paintColored, std::size_t strokeFrom, bool decorate) const {
    const bool route = header.lineType == LINE_TYPE_ROUTE;
    if (!isTypeShown(force)) return;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRect clientRect = view.getClientRect();
    // Clipping a closed area can create edges along the clip rectangle, and these are stroked as
    // well. The margin keeps them out of sight: an 800 x 600 window at 0 is clipped at -100 to 900
    // and -100 to 700.
    const QRect clip = clientRect.adjusted(-100, -100, 100, 100);
    const Rect2D clipRect = toRect2D(clip);
    // Of a solid open line only what can reach the rows with its pen, a round
    // join or its antialiased edge is stroked: the pixels in the rows stay the
    // same. (A dash pattern would start again where a stretch starts.)
    std::optional<std::pair<int, int>> reachedRows;
    // Rows 200 to 263 become 192 to 271. Without a value, as for dashed pens, the open line is
    // stroked whole.
    if (rows && pen.style() == Qt::SolidLine)
        reachedRows = std::make_pair(rows->top() - kRowsMargin, rows->bottom() + kRowsMargin);

    int notePoint = -1;
    if (contains(clientRect, client[0])) notePoint = 0;
    // The arrows of a selected line are drawn in one go: a long line has thousands.
    std::vector<std::pair<QPointF, QPointF>> arrows;
    for (std::size_t i = 1; i < client.size(); ++i) {
        // A leg gets its arrow when its end point is in the clip area, wherever it starts.
        // Skipping the others cannot miss the note point, because the client rectangle lies within
        // the clip area.
        if (!insideClip(clip, client[i])) continue;
        if (selected) arrows.emplace_back(QPointF(client[i - 1]), QPointF(client[i]));
        if (notePoint < 0 && contains(clientRect, client[i])) notePoint = static_cast<int>(i);
    }
    if (selected && isClosed() && client.size() > 1) arrows.emplace_back(QPointF(client.back()), QPointF(client.front()));
    UserPlotSettings::paintSelectionArrows(painter, arrows);

    // The colour mode is tested before closing, so a closed track drawn in colours is neither
    // filled nor joined from its last point to its first.
    if (isColoredTrack()) {
        paintColored();
    } else if (isClosed() && !route) {
        Polygon2D polygon;
        for (const QPoint& p : client) polygon.addPoint(p.x(), p.y());
        const Polygon2D clipped = polygon.clipToRect(clipRect);
        // Nothing of the area is near the window, and clipped[0] may not exist. Each early return
        // needs its own restore to match the save above.
        if (clipped.size() < 2) {
            painter.restore();
            return;
        }
        QPainterPath path;
        path.moveTo(clipped[0].x, clipped[0].y);
        for (std::size_t i = 1; i < clipped.size(); ++i) path.lineTo(clipped[i].x, clipped[i].y);
        path.closeSubpath();
        const int alpha = UserPlotSettings::getPlotAlpha();
        const UserLineBrushAttributes& fill = header.brushAttributes;
        const ColorRGBA& fore = fill.getForeColour();
        // NoFill still fills: the area gets the plain fore colour at the plot alpha. The other
        // styles go through a brush.
        if (fill.getFillStyle() == UserLineBrushAttributes::NoFill) {
            painter.fillPath(path, QColor(fore.red, fore.green, fore.blue, alpha));
        } else {
            // The alphas are set on a copy, so the stored attributes of the line do not change.
            // The pattern follows the plot alpha, while the ground between it stays at a faint 32
            // of 255.
            UserLineBrushAttributes hatch = fill;
            ColorRGBA foreground = fore;
            foreground.alpha = static_cast<std::uint8_t>(alpha);
            ColorRGBA background = fill.getBackColour();
            background.alpha = 32;
            hatch.setForeColour(foreground);
            hatch.setBackColour(background);
            painter.fillPath(path, hatch.createBrush());
        }
        painter.strokePath(path, pen);
    } else {
        QPainterPath path;
        // strokeFrom leaves out the first points of the stroke alone: with 5 of 8 points, points 5
        // to 7 are stroked, while the arrows and the note marker still consider all 8. It must not
        // exceed the number of points.
        if (strokeFrom == 0)
            addVisibleRuns(path, client, clipRect, reachedRows);
        else
            addVisibleRuns(path, std::vector<QPoint>(client.begin() + static_cast<std::ptrdiff_t>(strokeFrom), client.end()),
                           clipRect, reachedRows);
        // Painting some rows only, the line may reach them with its note marker alone.
        if (path.isEmpty() && !route && notePoint < 0) {
            painter.restore();
            return;
        }
        // The leg from the ghost position to the next waypoint is added here, which is why a route
        // is not given up above when its path is empty: this leg may be all that is in view.
        if (route && isActiveRoute()) {
            if (const RouteDrawingSource* source = getRouteDrawingSource()) {
                const RouteDrawingState state = source->getNavigationState();
                if (state.useGhostPos && state.nextWp != -1) {
                    QPointF a(view.geo2Client(state.ghostPos));
                    QPointF b(view.geo2Client(state.nextWpPos));
                    if (clipSegment(a, b, clientRect)) {
                        path.moveTo(a);
                        path.lineTo(b);
                    }
                }
            }
        }
        painter.strokePath(path, pen);
    }

    if (route) {
        if (decorate) paintRouteDecorations(painter, view);
    } else if (header.noteId != -1 && UserPlotSettings::isUserPlotTypeShown(UPT_NOTE_MARKERS) && notePoint >= 0) {
        UserPlotSettings::paintNoteMarker(
            painter, toQPoint(APIUtility::clampPointToRect(toPOINT(client[static_cast<std::size_t>(notePoint)]), toRECT(clientRect), 16, 16)));
    }
    painter.restore();
}

void FastLine::paintColoredTrack(QPainter& painter, const std::vector<QPoint>& client, const QPen& pen) const {
    ColorGradient& grade = trackColorGrade();
    const int mode = UserPlotSettings::getTrackColorMode();
    // Segment i shades from the colour of point i - 1 to that of point i, so neighbours meet in
    // the same colour. The pen gives nothing but its width, and the plot alpha is not applied.
    std::vector<QColor> colors(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double value = mode == 1 ? points[i].getSpeed() : points[i].getDepth();
        colors[i] = opaque(grade.getColor(static_cast<float>(value)));
    }
    for (std::size_t i = 1; i < client.size(); ++i)
        drawColoredSegment(painter, client[i - 1], client[i], colors[i - 1], colors[i], pen.widthF());
}

void FastLine::paintRouteDecorations(QPainter& painter, const PlotView& view) const {
    const RouteDrawingSource* source = getRouteDrawingSource();
    if (!source) return;
    // The navigation state belongs to the active route; another route (drawn for
    // editing) is decorated as one that is not being sailed.
    const RouteDrawingState state = isActiveRoute() ? source->getNavigationState() : RouteDrawingState{};
    drawRouteDecorations(painter, view, state, source->getDrawingSettings(), RouteDecorationParts::All);
}

void FastLine::drawRouteDecorations(QPainter& painter, const PlotView& view, const RouteDrawingState& state,
                                    const RouteDrawingSettings& settings, RouteDecorationParts parts) const {
    const QRect clientRect = view.getClientRect();
    // What lies wholly outside the device leaves no pixel and is not drawn: on
    // a long route most of the decorations at a large scale.
    QRectF reachable;
    // The device rectangle is turned into painter coordinates, because the decorations are
    // compared in those. Without a device it stays null and everything is drawn.
    if (painter.device() != nullptr)
        reachable = painter.transform().inverted().mapRect(
            QRectF(0.0, 0.0, painter.device()->width(), painter.device()->height()));
    // This compares bounding boxes, so a slanting line may pass and still miss the device. That
    // costs a needless draw but never drops something visible.
    auto reaches = [&](const QPointF& a, const QPointF& b, double margin) {
        if (reachable.isNull()) return true;
        return std::max(a.x(), b.x()) + margin >= reachable.left() &&
               std::min(a.x(), b.x()) - margin <= reachable.right() &&
               std::max(a.y(), b.y()) + margin >= reachable.top() &&
               std::min(a.y(), b.y()) - margin <= reachable.bottom();
    };
    auto penReach = [](const QPen& pen) { return pen.widthF() / 2.0 + 3.0; };
    const int n = getNumberOfPoints();
    auto client = [&](const GeoPos& p) { return QPointF(view.geo2Client(p)); };

    // Leg k joins waypoints k and k + 1. Sailing forward with prevWp 2, legs 2 and up are ahead;
    // with prevWp -1 and nextWp 3 they start at leg 3, as the way to waypoint 3 is then no leg of
    // the route. Sailing backwards without a previous waypoint to nextWp 3, legs 2, 1 and 0 are
    // ahead.
    auto legAhead = [&](int k) {
        if (!state.sailBackwards) return state.prevWp == -1 ? k >= state.nextWp : k >= state.prevWp;
        return state.prevWp == -1 ? k < state.nextWp : k <= state.prevWp;
    };
    auto limitLine = [&](const QPen& pen, const QPointF& a, const QPointF& b) {
        if (!reaches(a, b, penReach(pen))) return;
        painter.setPen(pen);
        painter.drawLine(a, b);
    };
    // Starboard and port follow from the order of the points, so they must be passed in the
    // direction sailed: on course 30 the starboard line is offset towards 120 and the port line
    // towards -60. Swapped points would swap the two pens.
    auto limitLines = [&](const GeoPos& a, const GeoPos& b) {
        double course = 0.0;
        double distance = 0.0;
        a.rhumbCourseDistanceTo(b, course, distance);
        limitLine(settings.stbXteLimitPen, client(a.rhumbDestination(course + 90.0, settings.xteLimit)),
                  client(b.rhumbDestination(course + 90.0, settings.xteLimit)));
        limitLine(settings.portXteLimitPen, client(a.rhumbDestination(course - 90.0, settings.xteLimit)),
                  client(b.rhumbDestination(course - 90.0, settings.xteLimit)));
    };

    const bool limits = parts != RouteDecorationParts::Labels;
    const bool labels = parts != RouteDecorationParts::Limits;

    // 1. Cross-track limits and arrival circles.
    if (limits && settings.showXteLimits && state.nextWp != -1) {
        if (state.useGhostPos) limitLines(state.ghostPos, state.nextWpPos);
        for (int k = 0; k + 1 < n; ++k) {
            if (!legAhead(k)) continue;
            if (state.sailBackwards) limitLines(getPointPos(k + 1), getPointPos(k));
            else limitLines(getPointPos(k), getPointPos(k + 1));
        }
    }
    if (limits && settings.showWpAlarmDist) {
        painter.setPen(settings.alarmDistPen);
        painter.setBrush(Qt::NoBrush);
        for (int k = 0; k < n; ++k) {
            // With nextWp 3 the circles go to waypoints 3, 4 and up, or to 3, 2, 1 and 0 when
            // sailing backwards. Unlike the limits, they do not need a next waypoint: with -1 and
            // forward sailing every waypoint gets one.
            const bool ahead = k == state.nextWp || (state.sailBackwards ? k < state.nextWp : k > state.nextWp);
            if (!ahead) continue;
            const GeoPos wp = getPointPos(k);
            const QPointF centre = client(wp);
            // The radius in pixels is measured to a point that far north of the waypoint. Taking
            // both axes into account keeps it right whichever way north points on the screen.
            const QPointF edge = client(wp.rhumbDestination(0.0, settings.wpAlarmDist));
            const double radius = std::hypot(edge.x() - centre.x(), edge.y() - centre.y());
            if (!reaches(centre, centre, radius + penReach(settings.alarmDistPen))) continue;
            painter.drawEllipse(centre, radius, radius);
        }
    }

    // 2. Waypoint numbers.
    if (labels && settings.showWpNumber) {
        const QFont& font = UserPlotSettings::getTextGdiFont();
        const QFontMetricsF metrics(font);
        const int alpha = UserPlotSettings::getPlotAlpha();
        painter.setFont(font);
        QColor background = kLineInfoBackground;
        background.setAlpha(boxAlpha());
        QColor frame = kLineWindowFrame;
        frame.setAlpha(boxAlpha());
        EllipseStamps boxes(painter, QPen(frame, 1), background);
        auto label = [&](const GeoPos& position, const QString& text) {
            const QPoint p = view.geo2Client(position);
            if (!clientRect.contains(p)) return;
            const double width = metrics.horizontalAdvance(text);
            const QRectF box(p.x() - width / 2.0, p.y() - UserPlotSettings::getTextSize() / 2, width, metrics.height());
            const QRectF grown = box.adjusted(-2, -2, 2, 2);
            // The ellipse that passes through the corners of the grown box.
            boxes.draw(grown.center(), grown.width() / std::sqrt(2.0), grown.height() / std::sqrt(2.0));
            painter.setPen(QColor(255, 0, 0, alpha));
            painter.drawText(QPointF(box.left(), box.top() + metrics.ascent()), text);
        };
        char number[16];
        for (int k = 0; k < n; ++k) {
            // Waypoints are shown counting from 1, so index 0 reads 001.
            std::snprintf(number, sizeof number, "%03d", k + 1);
            label(getPointPos(k), QString::fromLatin1(number));
        }
        if (state.useGhostPos && state.nextWp != -1) label(state.ghostPos, QStringLiteral("*"));
        painter.setBrush(Qt::NoBrush);
    }

    // 3. Course and distance along the legs.
    if (labels && settings.showDirDist) {
        constexpr double h = 15.0;
        const QFontMetricsF metrics(settings.labelFont);
        auto legLabel = [&](const GeoPos& from, const GeoPos& to) {
            double course = 0.0;
            double distance = 0.0;
            from.rhumbCourseDistanceTo(to, course, distance);
            const QPointF a = client(from);
            const QPointF b = client(to);
            const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
            // Two ends on the same pixel have no direction. The zero vector avoids a division by
            // zero and leaves the label unshifted.
            const QPointF u = length > 0.0 ? QPointF((b.x() - a.x()) / length, (b.y() - a.y()) / length) : QPointF();
            QPointF m = (a + b) / 2.0;
            // When the middle of the leg is off the window, the label moves to the middle of the
            // visible part. If no part is visible, m stays where it is and the reach test below
            // decides.
            if (!clientRect.contains(m.toPoint())) {
                QPointF va = a;
                QPointF vb = b;
                if (clipSegment(va, vb, clientRect)) m = (va + vb) / 2.0;
            }
            // Moves the label 15 pixels to the side of the leg, and the sign depends on the
            // course. With north up, course 90 has u = (1, 0) and course 270 has u = (-1, 0); both
            // move m up by 15, so the label is above the leg either way.
            if (course > 180.0) m = QPointF(m.x() - h * u.y(), m.y() + h * u.x());
            else m = QPointF(m.x() + h * u.y(), m.y() - h * u.x());
            const QPointF start = m - u * h;
            const QPointF end = m + u * h;
            const std::string text = formatBearing(course, 1) + " / " +
                                     formatDistance(distance, 4, settings.distanceUnit, settings.distanceDecimals) + " " +
                                     distanceUnitText(settings.distanceUnit);
            const QString label = QString::fromStdString(text);
            const double width = metrics.horizontalAdvance(label);
            // The arrow (head included) and the text turned about m lie within this of m.
            const double extent = std::max(h + 12.0, std::hypot(width / 2.0, metrics.height())) +
                                  penReach(settings.nextWpLinePen);
            if (!reaches(m, m, extent)) return;
            painter.setPen(settings.nextWpLinePen);
            painter.drawLine(start, end);
            drawArrowHead(painter, settings.nextWpLinePen, start, end);
            painter.save();
            painter.translate(m);
            // Turns the text along the leg without putting it upside down when north is up: course
            // 90 gives 0, course 270 gives 360, course 45 gives -45 and course 200 gives 290,
            // which is -70.
            painter.rotate(course > 180.0 ? course + 90.0 : course - 90.0);
            painter.setFont(settings.labelFont);
            painter.setPen(QPen(settings.labelBrush, 1));
            // The text is centred on m and its lower edge lies on the arrow: with a height of 16
            // and an ascent of 13, the baseline is 3 above it.
            painter.drawText(QPointF(-width / 2.0, -metrics.height() + metrics.ascent()), label);
            painter.restore();
        };
        for (int k = 0; k + 1 < n; ++k) {
            // The ends are swapped so that the label and arrow show the course sailed: a leg
            // stored as 90 degrees reads 270 when sailed backwards.
            if (state.sailBackwards) legLabel(getPointPos(k + 1), getPointPos(k));
            else legLabel(getPointPos(k), getPointPos(k + 1));
        }
        if (state.useGhostPos && state.nextWp != -1) legLabel(state.ghostPos, state.nextWpPos);
    }
}
