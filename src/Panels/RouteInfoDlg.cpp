/*
 * Shows the progress along the active route as nine text rows, with an optional perspective graph
 * beside them. onInitDialog creates the cells, layoutCells places them, and update copies the
 * route manager's navigation state into the rows and the graph's fields. The graph cell computes
 * nothing about the route; it paints from the last values it was given, reading the cross-track
 * limit and pens while painting. Switches such as graph visibility and arrival time live in the
 * route manager and are read afresh where needed. onDestroy saves the placement and then disposes
 * of the cells.
 */
#include "Panels/RouteInfoDlg.h"

#include "GuiUtility/APIUtility.h"
#include "Panels/DisplayCellDialogHost.h"
#include "Panels/PanelMenus.h"
#include "Panels/PanelSizing.h"
#include "Panels/PanelTexts.h"
#include "RouteManager/RouteManager.h"
#include "Utility/NumericHelpers.h"
#include "Utility/StringUtility.h"
#include "Utility/TimeStamp.h"
#include "Vector2D/Matrix3x3.h"
#include "Vector2D/NavigationMath.h"
#include "Vector2D/Units.h"
#include "Vessel/StaticMovingObjectSettings.h"

#include <QDialog>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>
#include <vector>

using namespace zelvo::platform;

// Polygon2D::transform changes the polygon it is called on, so a copy is transformed and the
// argument stays as it was.
Polygon2D transformPolygon2D(const Polygon2D& polygon, const Matrix3x3& matrix) {
    Polygon2D copy = polygon;
    return copy.transform(matrix);
}

// --- the graph ---------------------------------------------------------------------------

RouteGraphDisplayCell::RouteGraphDisplayCell(DisplayCellDialog* owner) : DisplayCell(owner) {
    // The outline has its tip on the positive x axis, which is angle zero for the later rotation.
    // Scaling it to the unit box first lets drawOwnShip size it with a single pixel factor.
    ownShipArrow.addPoint(0, 0);
    ownShipArrow.addPoint(-1, -1);
    ownShipArrow.addPoint(2, 0);
    ownShipArrow.addPoint(-1, 1);
    ownShipArrow.scaleToUnitBox();
    // The flattening to two thirds has to happen here, before any rotation; applied to a turned
    // arrow it would distort the shape.
    ownShipArrow.transform(Matrix3x3(1.0, 2.0 / 3.0));
}

RouteGraphDisplayCell::~RouteGraphDisplayCell() = default;

void RouteGraphDisplayCell::setValid(bool flag) {
    valid = flag;
    // Setting the flag to true leaves the values alone, so the caller may fill them in first.
    // Setting it to false zeroes them, which makes both angles equal.
    if (flag) return;
    distanceToWaypoint = 0.0;
    bearingToWaypoint = 0.0;
    crossTrackError = 0.0;
    ownDirection = 0.0;
}

namespace {

double screenAngle(double bearing, double ownDirection) {
    // Equal angles give -90 degrees, which points straight up because screen y grows downwards.
    return (angleDifference(bearing, ownDirection) - 90.0) * std::numbers::pi / 180.0;
}

// The room a lane label keeps from the graph's left and right edges.
constexpr int LabelInset = 1;

// Both boxes strictly overlap in x and in y.
bool boxesOverlap(const QRectF& a, const QRectF& b) {
    // Boxes that only touch do not overlap, so two labels may stand edge to edge.
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
}

} // namespace

void RouteGraphDisplayCell::drawOwnShip(QPainter& painter, const QPoint& point) {
    const MovingObjectSettings& settings = StaticMovingObjectSettings::getInstance()->getOwnShipSettings();
    const double k = settings.minimumPixelSize;
    // Works on a copy, so the stored unit arrow does not accumulate scale and rotation from paint
    // to paint.
    Polygon2D arrow = ownShipArrow;
    arrow.transform(Matrix3x3(k, k));
    arrow = transformPolygon2D(arrow, Matrix3x3::rotation(screenAngle(bearingToWaypoint, ownDirection)));
    QPolygonF shape;
    // The shift to the target point comes last, so the rotation turns the arrow about its own
    // origin.
    for (const Vector2D& p : arrow.getPoints()) shape << QPointF(p.x + point.x(), p.y + point.y());
    const int percent = settings.alphaPercent;
    // 50 percent gives 128 and 99 gives 253. At 100 the formula would give 256, one more than
    // QColor accepts, hence the separate branch.
    const int alpha = percent < 0 ? 0 : percent >= 100 ? 255 : percent * 256 / 100;
    QColor pen = colorFromColorRef(settings.penColor);
    pen.setAlpha(alpha);
    QColor brush = colorFromColorRef(settings.brushColor);
    brush.setAlpha(alpha);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The fill is drawn without a pen and the outline without a brush, so that each keeps its own
    // colour and alpha.
    painter.setBrush(brush);
    painter.drawPolygon(shape, Qt::OddEvenFill);
    painter.setPen(QPen(pen, 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(shape);
    painter.restore();
}

void RouteGraphDisplayCell::paint(QPainter& target) {
    const int w = width();
    const int h = height();
    // A QImage cannot be painted on without a size, and a hidden graph is laid out with zero
    // width.
    if (w <= 0 || h <= 0) return;
    // The graph is composed off screen and copied in one step. The pixels start out uninitialised,
    // so the background fill has to precede all other drawing.
    QImage image(w, h, QImage::Format_ARGB32);
    QPainter painter(&image);
    const int left = 0;
    const int right = w;
    const int centreX = left + w / 2;
    // A fifth of the height stays free above the horizon and below the ship: a height of 100 gives
    // yTop 20 and yBottom 80.
    const int h5 = h / 5;
    const int yTop = h5;
    const int yBottom = h - h5;
    const QPen black(QColor(0, 0, 0), 3);
    const QPen grey(QColor(127, 127, 127), 1);
    painter.setRenderHint(QPainter::Antialiasing);

    RouteManager* routes = RouteManager::getInstance();
    const double limitNm = routes->getXteLimit();
    // The width stands for twice the limit in nautical miles, and the floor of 0.1 keeps the scale
    // finite when the limit is zero.
    const double range = 2.0 * (limitNm > 0.1 ? limitNm : 0.1);
    const double s = w / range;
    // The ship stays centred and the track moves. With w 200, limit 0.5 and error 0.1, range is
    // 1.0, s is 200 and trackX is 100 + 20 = 120.
    const int trackX = centreX + static_cast<int>(s * crossTrackError);
    const int limit = static_cast<int>(s * limitNm);

    painter.fillRect(image.rect(), colorFromColorRef(bkColor));

    double step = 0.0;
    double bestCount = 0.0;
    // The candidate with the fewest whole steps in the range wins, then it is capped at a tenth of
    // the range. For range 1.0 the counts are 100, 10 and 1, so 1.0 is chosen and capped to 0.1.
    for (const double candidate : {0.01, 0.1, 1.0}) {
        const double count = std::floor(range / candidate);
        if (step == 0.0 || count < bestCount) {
            step = candidate;
            bestCount = count;
        }
    }
    if (step > range * 0.1) step = range * 0.1;
    // The cross-track error is added so that lanes still fill the graph when the track lies far to
    // one side: error 0 with range 1.0 and step 0.1 gives 20 on each side.
    const int lanes = static_cast<int>((std::fabs(crossTrackError) + 2.0 * range) / step);

    if (valid) {
        const QFontMetricsF metrics(getValueFont());
        // The labels begin half a font height below the ship's line. The absolute value is needed
        // because a LOGFONT height may be negative.
        const double labelY = yBottom + std::abs(getValueLogFont().lfHeight / 2);
        // An empty box at the origin never overlaps the first label, whose left edge is at least
        // LabelInset.
        QRectF lastBox(QPointF(0, 0), QSizeF(0, 0));
        painter.setFont(getValueFont());
        for (int i = -lanes; i <= lanes; ++i) {
            // The lane at offset zero is the track itself, drawn later in black.
            if (i == 0) continue;
            const int x = static_cast<int>(i * step * s) + trackX;
            painter.setPen(grey);
            // All lanes start from one point on the horizon, which gives the perspective.
            painter.drawLine(centreX, yTop, x, yBottom);
            // A lane that ends outside the graph still has its line drawn, since part of it can be
            // visible; only its label is skipped.
            if (!(left < x && x < right)) continue;
            const double offset = i * step;
            const std::string text =
                panels::languageText(offset < 0 ? "str_ROUTEINFODLG_XTE_PORT" : "str_ROUTEINFODLG_XTE_STARBORD") + " " +
                panels::distanceText(std::fabs(offset));
            const QString label = QString::fromStdString(text);
            const QSizeF size = metrics.size(Qt::TextSingleLine, label);
            // Centred under its lane, or moved in from an edge as far as it
            // takes to show whole (it still lies over its lane's end); a label
            // wider than the graph is left out.
            const double inside = LabelInset;
            if (size.width() > w - 2.0 * inside) continue;
            // The width test above keeps the lower bound from exceeding the upper one, which
            // std::clamp requires.
            const double boxLeft =
                std::clamp(x - size.width() / 2.0, left + inside, right - inside - size.width());
            const QRectF box(boxLeft, labelY, size.width(), size.height());
            // Lanes run from left to right, so comparing with the last drawn label is enough. A
            // skipped label does not replace lastBox.
            if (boxesOverlap(box, lastBox)) continue;
            lastBox = box;
            painter.setPen(colorFromColorRef(textColor));
            painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, label);
            painter.setPen(grey);
            painter.drawLine(QPointF(x, labelY), QPointF(x, yBottom));
        }
        const int span = yBottom - yTop;
        // The part of a step still to go, from 0 up to but not including 1. It shrinks as the
        // waypoint comes nearer, and the cross lines slide down towards the ship.
        const double fraction = positiveModulo(distanceToWaypoint, step) / step;
        painter.setPen(grey);
        for (int n = 1; n <= 10; ++n) {
            // Dividing by n crowds the lines towards the horizon. With yTop 20, span 60 and
            // fraction 0, n 1 gives 74, n 2 gives 44 and n 10 gives 20.
            const int y = yTop + static_cast<int>(span / (n + fraction)) - span / 10;
            // With a fraction above zero the last line can land above the horizon: n 10 with 0.5
            // gives 20 + 5 - 6 = 19 and is dropped.
            if (yTop <= y && y <= yBottom) painter.drawLine(left, y, right, y);
        }
    }

    painter.setPen(black);
    // The horizon is drawn even without valid data; the lanes, track and limits are not.
    painter.drawLine(left, yTop, right, yTop);

    if (valid) {
        painter.drawLine(centreX, yTop, trackX, yBottom);
        // A null pen means that this limit line is left out. The limit is measured from the track,
        // so both lines move with trackX.
        if (const QPen* port = routes->getPortXteLimitPen()) {
            painter.setPen(*port);
            painter.drawLine(centreX, yTop, trackX - limit, yBottom);
        }
        if (const QPen* starboard = routes->getStbXteLimitPen()) {
            painter.setPen(*starboard);
            painter.drawLine(centreX, yTop, trackX + limit, yBottom);
        }
    }

    // Longer than any distance from the start point to an edge, so the clipping below decides
    // where the heading line ends.
    const int length = std::max(2 * w, 2 * h);
    const double a = screenAngle(bearingToWaypoint, ownDirection);
    POINT start{centreX, yBottom};
    POINT end{centreX + static_cast<int>(length * std::cos(a)), yBottom + static_cast<int>(length * std::sin(a))};
    if (APIUtility::clipSegmentToRect(start, end, RECT{left, yTop, right, yBottom})) {
        const MovingObjectSettings& own = StaticMovingObjectSettings::getInstance()->getOwnShipSettings();
        painter.setPen(own.headinglineAttributes.createPen());
        painter.drawLine(start.x, start.y, end.x, end.y);
    }

    // Drawn last so that the arrow lies on top of the lines that meet at its position.
    drawOwnShip(painter, QPoint(centreX, yBottom));
    // The painter must let go of the image before the image is drawn onto the target.
    painter.end();
    target.drawImage(QRect(0, 0, w, h), image);
}

// --- the panel ---------------------------------------------------------------------------

namespace {

// Entry i is the placeholder for rows[i], so this order must match the row constants.
constexpr std::array<int, RouteInfoDlg::RowCount> kRowPlaceholders = {
    RouteInfoDlg::IDC_WAYPOINT,       RouteInfoDlg::IDC_XTE,           RouteInfoDlg::IDC_DIRECTION,
    RouteInfoDlg::IDC_DISTANCE,       RouteInfoDlg::IDC_NOMINAL_COURSE, RouteInfoDlg::IDC_NEXT_NOMINAL_COURSE,
    RouteInfoDlg::IDC_NEXT_TIME,      RouteInfoDlg::IDC_DISTANCE_TO_END, RouteInfoDlg::IDC_END_TIME};

std::string courseText(double degrees) { return formatBearing(degrees, 1); }

} // namespace

const DialogResource& RouteInfoDlg::dialogTemplate() {
    static const DialogResource resource = [] {
        // Nine rows of height 9 fill the 81 units of the template, and the graph takes the 100
        // units to the right of the 60-unit text column.
        std::vector<PanelPlaceholder> placeholders;
        for (std::size_t i = 0; i < kRowPlaceholders.size(); ++i)
            placeholders.push_back({kRowPlaceholders[i], 0, static_cast<int>(i) * 9, 60, 9});
        placeholders.push_back({IDC_GRAPH, 60, 0, 100, 81});
        return makePanelTemplate(IDD, "Route Info", 160, 81, placeholders);
    }();
    return resource;
}

RouteInfoDlg::RouteInfoDlg(DisplayCellDialogHost* host, QWidget* parent)
    : DisplayCellDialog(host, dialogTemplate(), parent) {}

// The window goes while this class's overrides are still in force; a virtual call from the base
// destructor would no longer reach the onDestroy below.
RouteInfoDlg::~RouteInfoDlg() { destroyWindow(); }

std::string RouteInfoDlg::getRegistryKey() const { return "SOFTWARE\\Zelvo\\Zelvo-C III\\Route Info"; }

void RouteInfoDlg::handleRightClick(unsigned flags, int x, int y) { OnRButtonDown(flags, x, y); }

void RouteInfoDlg::OnRButtonDown(unsigned flags, int x, int y) { OnRButtonDownPassingToHost(flags, x, y); }

void RouteInfoDlg::getDefaultSize(int& width, int& height) const {
    using panels::languageText;
    // Read once outside the callback because it does not depend on the language.
    const bool graphShown = RouteManager::getInstance()->getShowRouteGraph();
    const panels::CellMeasure measure(font);
    const QSize size = panels::sizeForEveryLanguage(
        [&] {
            const std::string distance = panels::widestDistanceText();
            const std::string course = courseText(358.8);
            const std::string eta = formatTimeStamp(TimeStamp()), toGo = formatHoursMinutesSeconds(888.8);
            // Picks whichever side word is wider in the value font, as the longer string is not
            // necessarily the wider one.
            const std::string xte = std::max(languageText("str_ROUTEINFODLG_XTE_STARBORD"),
                                             languageText("str_ROUTEINFODLG_XTE_PORT"),
                                             [&](const std::string& a, const std::string& b) {
                                                 return measure.cell(a).width() < measure.cell(b).width();
                                             }) +
                                    " " + panels::distanceText(888.8);
            // The two time rows appear with both of their captions and formats, hence eleven
            // entries for nine rows. The default size thus suits either setting.
            const std::vector<std::pair<std::string, std::string>> rows = {
                {"WP:", "888"},
                {languageText("str_ROUTEINFODLG_XTE"), xte},
                {languageText("str_CURSORDLG_DIR"), course},
                {languageText("str_CURSORDLG_DIST"), distance},
                {languageText("str_ROUTEINFODLG_NOMINAL_COURSE"), course},
                {languageText("str_ROUTEINFODLG_NEXT_NOMINAL_COURSE"), course},
                {languageText("str_ROUTEINFODLG_ETA_NEXT"), eta},
                {languageText("str_ROUTEINFODLG_TIME_TO_NEXT"), toGo},
                {languageText("str_ROUTEINFODLG_DIST_LAST"), distance},
                {languageText("str_ROUTEINFODLG_ETA_LAST"), eta},
                {languageText("str_ROUTEINFODLG_TIME_TO_DEST"), toGo},
            };
            // The text column is a fifth of the panel while the graph shows.
            const QSizeF column = panels::captionedRowsSize(measure, rows, RowCount);
            // Rounding up before multiplying matches the division by 5 in layoutCells: a column of
            // 90.2 becomes 91, the panel 455, and 455 / 5 gives 91 back.
            return QSizeF((graphShown ? 5 : 1) * std::ceil(column.width()), column.height());
        },
        {132, 90});
    width = size.width();
    height = size.height();
}

bool RouteInfoDlg::onInitDialog() {
    DisplayCellDialog::onInitDialog();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i] = new DisplayCell(this);
        addCell(kRowPlaceholders[i], rows[i]);
    }
    graph = new RouteGraphDisplayCell(this);
    addCell(IDC_GRAPH, graph);
    // The cells are already in place here, and layoutCells runs once more at the end to fit them
    // to the restored size.
    restorePlacement(getRegistryKey());
    setCaption(panels::languageText("str_ROUTEINFODLG_TITLE"));
    rows[WaypointRow]->setCaption("WP:", true);
    rows[XteRow]->setCaption(panels::languageText("str_ROUTEINFODLG_XTE"), true);
    rows[DirectionRow]->setCaption(panels::languageText("str_CURSORDLG_DIR"), true);
    rows[DistanceRow]->setCaption(panels::languageText("str_CURSORDLG_DIST"), true);
    rows[NominalCourseRow]->setCaption(panels::languageText("str_ROUTEINFODLG_NOMINAL_COURSE"), true);
    rows[NextNominalCourseRow]->setCaption(panels::languageText("str_ROUTEINFODLG_NEXT_NOMINAL_COURSE"), true);
    // The two time rows get no caption here because it depends on the arrival time switch; update
    // sets it.
    rows[DistanceToEndRow]->setCaption(panels::languageText("str_ROUTEINFODLG_DIST_LAST"), true);
    layoutCells();
    return true;
}

void RouteInfoDlg::layoutCells() {
    QDialog* panelWindow = window();
    if (!panelWindow) return;
    const int width = panelWindow->width();
    const int height = panelWindow->height();
    // With the graph hidden the column takes the full width, which leaves the graph a width of
    // zero.
    const int column = graph && RouteManager::getInstance()->getShowRouteGraph() ? width / 5 : width;
    // Integer division can leave a strip at the bottom: a height of 100 gives rows of 11 and one
    // unused pixel.
    const int row = height / RowCount;
    int y = 0;
    for (DisplayCell* cell : rows) {
        // A resize can be handled while some cells do not exist.
        if (!cell) continue;
        cell->setGeometry(0, y, column, row);
        y += row;
    }
    if (graph) graph->setGeometry(column, 0, width - column, height);
}

void RouteInfoDlg::onSize(SizeType, int, int) { layoutCells(); }

void RouteInfoDlg::update(double direction, bool ownPositionCurrent) {
    // Without cells there is nothing to fill, so an update before onInitDialog has no effect.
    if (!rows[0]) return;
    RouteManager* routes = RouteManager::getInstance();
    const RouteNavigationState state = routes->getNavigationState();
    // Route data without a current own position is treated like no data: every row shows a dash
    // and the graph drops its values.
    if (!state.dataValid || !ownPositionCurrent) {
        for (DisplayCell* cell : rows) cell->setValue("-");
        graph->setValid(false);
        return;
    }
    const bool hasNext = state.nextWp != -1;
    // Waypoints are numbered from 0 internally and from 1 on screen, so index 0 shows as "1"; -1
    // means there is none.
    rows[WaypointRow]->setValue(hasNext ? std::to_string(state.nextWp + 1) : "-");
    // The sign selects the side word and the number is shown without it: -0.2 reads as starboard.
    // In the graph the same sign moves the track to the left of the ship.
    if (state.xteValid)
        rows[XteRow]->setValue(
            panels::languageText(state.xte < 0 ? "str_ROUTEINFODLG_XTE_STARBORD" : "str_ROUTEINFODLG_XTE_PORT") + " " +
            panels::distanceText(std::fabs(state.xte)));
    else
        rows[XteRow]->setValue("-");
    rows[DistanceRow]->setValue(hasNext ? panels::distanceText(state.distanceToNextWp) : "-");
    rows[DirectionRow]->setValue(hasNext ? courseText(state.bearingToNextWp) : "-");
    rows[NominalCourseRow]->setValue(state.nominalCourseValid ? courseText(state.nominalCourse) : "-");
    rows[NextNominalCourseRow]->setValue(state.nextNominalCourseValid ? courseText(state.nextNominalCourse) : "-");
    const bool showEta = routes->getShowEta();
    // Set on each update with valid data so that the caption follows a change of the switch
    // together with its value.
    rows[NextTimeRow]->setCaption(
        panels::languageText(showEta ? "str_ROUTEINFODLG_ETA_NEXT" : "str_ROUTEINFODLG_TIME_TO_NEXT"), true);
    // The same flag guards both forms, so the remaining time is also a dash while the arrival time
    // is invalid.
    rows[NextTimeRow]->setValue(!state.etaValid ? "-"
                                : showEta       ? formatTimeStamp(state.etaNextWp)
                                                : formatHoursMinutesSeconds(state.hoursToNextWp));
    rows[DistanceToEndRow]->setValue(hasNext ? panels::distanceText(state.distanceToRouteEnd) : "-");
    rows[EndTimeRow]->setCaption(
        panels::languageText(showEta ? "str_ROUTEINFODLG_ETA_LAST" : "str_ROUTEINFODLG_TIME_TO_DEST"), true);
    rows[EndTimeRow]->setValue(!state.etaValid ? "-"
                               : showEta       ? formatTimeStamp(state.etaRouteEnd)
                                               : formatHoursMinutesSeconds(state.hoursToRouteEnd));
    // The graph needs both a next waypoint and a cross-track error. The rows can therefore still
    // show values while the graph is invalid.
    if (hasNext && state.xteValid) {
        graph->distanceToWaypoint = state.distanceToNextWp;
        graph->bearingToWaypoint = state.bearingToNextWp;
        graph->crossTrackError = state.xte;
        graph->ownDirection = direction;
        // Called after the fields are filled in, since the flag tells paint that they may be used.
        graph->setValid(true);
    } else {
        graph->setValid(false);
    }
}

void RouteInfoDlg::fillContextMenu(QMenu& menu) {
    RouteManager* routes = RouteManager::getInstance();
    panels::addCommandItem(menu, "str_ROUTEINFODLG_SHOW_ROUTE_GRAPH", "cmd_SHOW_ROUTE_GRAPH",
                           routes->getShowRouteGraph());
    panels::addCommandItem(menu, "str_ROUTEINFODLG_SHOW_ETA", "cmd_SHOW_ROUTE_ETA", routes->getShowEta());
    // This item and the previous one reflect a single switch from opposite sides, so exactly one
    // of them is checked.
    panels::addCommandItem(menu, "str_ROUTEINFODLG_SHOW_TIME_TO_GO", "cmd_SHOW_ROUTE_TIME_TO_GO", !routes->getShowEta());
    panels::addDistanceDecimalsMenu(menu, panels::languageText("str_CURSORDLG_DISTDECIMALS"));
    panels::addDistanceUnitMenu(menu);
}

bool RouteInfoDlg::onContextMenuCommand(int id) {
    // Only the shared distance commands are run here; for other ids the result is false.
    if (!panels::isDistanceCommand(panels::commandName(id))) return false;
    // Without a host the result is false as well.
    return host && host->executeCommandById(id);
}

void RouteInfoDlg::onDestroy() {
    DisplayCellDialog::onDestroy();
    // Saved under the key that onInitDialog restores from.
    APIUtility::saveWindowPlacement(window(), getRegistryKey());
    // The loop variable refers to the array element, so destroyCell receives the stored pointer
    // itself and not a copy of it.
    for (DisplayCell*& cell : rows) destroyCell(cell);
    destroyCell(graph);
}
