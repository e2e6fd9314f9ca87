/*
 * Draws the tidal overlays of the chart: symbols at the tide ports, outlines of the areas with
 * tidal stream data, and arrows for the stream at the grid points. Each layer gets the
 * presentation library from the window, returns early if that is missing or its display switch is
 * off, and projects geographic positions to client pixels before drawing. Installing puts the
 * layers into their slots in the window's layer table. The small drawing helpers change pen and
 * brush without restoring them, so callers set what they need before the next step.
 */
#include "MDIChildWnd/MCWTidalLayers.h"

#include "ColorGrades/ColorGradesManager.h"
#include "Exceptions/Logger.h"
#include "FastPlot/UserPlotSettings.h"
#include "MDIChildWnd/ChartWindowServices.h"
#include "MDIChildWnd/MCW.h"
#include "Utility/StringUtility.h"
#include "Vector2D/LatLonText.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

// One knot in metres per second.
constexpr double kMetresPerSecondPerKnot = 0.51440333;
// This is the width of the shaft. The head reaches the same distance to each side of the axis,
// which makes it 14 pixels wide.
constexpr int kArrowWidth = 7;
// Text boxes are laid out in a box this wide around their centre.
constexpr double kTextBoxWidth = 2000.0;

// Smooth drawing with pixel centres on whole coordinates, so that a one-pixel
// line between whole points covers whole pixels.
void smoothOnPixelCentres(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.translate(0.5, 0.5);
}

// The text with its top centre at the point; lines centred each.
void drawCentredText(QPainter& painter, const QPointF& topCentre, const std::string& text) {
    // The box is far wider than a label needs, so lines are not wrapped and the alignment alone
    // places them around the given x.
    painter.drawText(QRectF(topCentre.x() - kTextBoxWidth / 2, topCentre.y(), kTextBoxWidth, kTextBoxWidth),
                     Qt::AlignHCenter | Qt::AlignTop, QString::fromStdString(text));
}

// One line of text with its top centre at the point: placed by its advance
// and the font's ascent, which spares the layout of a text box per label.
void drawCentredLine(QPainter& painter, const TidalInformationLayer::TextStyle& style, const QPointF& topCentre,
                     const std::string& text) {
    const QString line = QString::fromStdString(text);
    const double advance = style.metrics.horizontalAdvance(line);
    // Drawing at a point sets the baseline, not the top edge, so the ascent is added to y.
    painter.drawText(QPointF(topCentre.x() - advance / 2.0, topCentre.y() + style.metrics.ascent()), line);
}

// The line from `from` to `tip` with a flat start and an arrow head at the tip.
void drawArrow(QPainter& painter, const QColor& colour, const QPointF& from, const QPointF& tip) {
    const QPointF along = tip - from;
    const double length = std::hypot(along.x(), along.y());
    // Without a length there is no direction, and the division below would be by zero.
    if (length <= 0.0) return;
    const QPointF unit = along / length;
    const QPointF normal(-unit.y(), unit.x());
    // The head is as long as two widths and as wide, the shaft ends under it.
    const double headLength = std::min(2.0 * kArrowWidth, length);
    // An arrow of 50 pixels has a head of 14 and a shaft of about 36. One shorter than 14 pixels
    // consists of the head alone, as base then falls on the start.
    const QPointF base = tip - unit * headLength;
    painter.setPen(QPen(colour, kArrowWidth, Qt::SolidLine, Qt::FlatCap));
    // The shaft runs half a pixel into the head, so that smoothing leaves no gap where they meet.
    painter.drawLine(from, base + unit * 0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPolygon(QPolygonF({tip, base + normal * kArrowWidth, base - normal * kArrowWidth}));
}

} // namespace

void TidePortLayer::paint(const ChartCanvas& target, MCW& window) {
    ZELVO_TRACE("MCW::paintCM93e2TidalWavePoints");
    const PresLib* library = window.getPresLib();
    const ChartInputHost* input = window.getKernal().input;
    if (library == nullptr || ports == nullptr || input == nullptr || !input->getShowCM93e2TidalWaveInfo()) return;
    const QRect client = library->getClientRect();
    CanvasPainter painter(target);
    const QPen red(QColor(255, 0, 0), 3, Qt::SolidLine, Qt::FlatCap);
    const QPen black(QColor(0, 0, 0), 3, Qt::SolidLine, Qt::FlatCap);
    const QBrush white(QColor(255, 255, 255, 0xA3));
    const int count = ports->getTidePortCount();
    for (int port = 0; port < count; ++port) {
        const QPoint p = library->geo2Client(ports->getTidePortPosition(port));
        // Only the centre is tested, so a symbol vanishes as a whole once its centre leaves the
        // client area, even if its edge would still show.
        if (!client.contains(p)) continue;
        painter.setPen(red);
        painter.setBrush(white);
        // A diamond reaching 10 pixels from the port in each direction. The two black lines drawn
        // after it form a T inside.
        painter.drawPolygon(QPolygon({QPoint(p.x() - 10, p.y()), QPoint(p.x(), p.y() - 10), QPoint(p.x() + 10, p.y()),
                                      QPoint(p.x(), p.y() + 10)}));
        painter.setPen(black);
        painter.drawLine(p.x() - 5, p.y() - 2, p.x() + 5, p.y() - 2);
        painter.drawLine(p.x(), p.y() - 2, p.x(), p.y() + 7);
    }
}

void TidalCoverageLayer::paint(const ChartCanvas& target, MCW& window) {
    PresLib* library = window.getPresLib();
    if (library == nullptr || !switches.getShowPOLHydroTidalCoverage()) return;
    ZELVO_TRACE("MCW::paintTidalCoverage");
    // Asked before a painter is set up, so a chart without coverage areas costs no drawing work.
    const auto areas = library->getTidalStreamManager().getCoverageRects();
    if (areas.empty()) return;
    CanvasPainter painter(target);
    smoothOnPixelCentres(painter);
    UserPlotSettings::getInstance();
    painter.setFont(UserPlotSettings::getSmallTextGdiFont());
    const QColor red(255, 0, 0);
    for (const auto& [rect, name] : areas) {
        const GeoPos& northWest = rect.getTopLeft();
        const GeoPos& southEast = rect.getBottomRight();
        // All four corners through the projection: a turned chart turns the rectangle.
        const QPointF a = library->geo2Client(northWest);
        const QPointF b = library->geo2Client(southEast);
        // The other two corners combine the latitude of one known corner with the longitude of the
        // other.
        const QPointF southWest = library->latLon2Client(southEast.getLat(), northWest.getLon());
        const QPointF northEast = library->latLon2Client(northWest.getLat(), southEast.getLon());
        painter.setPen(QPen(red, 1));
        painter.drawLine(a, southWest);
        painter.drawLine(southWest, b);
        painter.drawLine(b, northEast);
        painter.drawLine(northEast, a);
        // The diagonals cross the area out and meet near the point where the label starts.
        painter.drawLine(a, b);
        painter.drawLine(southWest, northEast);
        const std::string label = name + "\n" + formatLatitude(northWest.getLat(), 1, 'N', 'S') + " " +
                                  formatLongitude(northWest.getLon(), 1, 'E', 'W') + "\n" +
                                  formatLatitude(southEast.getLat(), 1, 'N', 'S') + " " +
                                  formatLongitude(southEast.getLon(), 1, 'E', 'W');
        // The middle of the diagonal is the top centre of the label, so its three lines (name,
        // north-west corner, south-east corner) hang below it.
        const QPoint centre((static_cast<int>(a.x()) + static_cast<int>(b.x())) / 2,
                            (static_cast<int>(a.y()) + static_cast<int>(b.y())) / 2);
        painter.setPen(red);
        drawCentredText(painter, centre, label);
    }
}

// Code 1 and unknown codes share the middle length of 75 pixels.
int TidalInformationLayer::arrowLength(int lengthCode) {
    switch (lengthCode) {
    case 0: return 50;
    case 2: return 100;
    default: return 75;
    }
}

// The speed comes in metres per second and is shown in knots: 1 m/s is about 1.94 knots.
std::string TidalInformationLayer::speedText(double metresPerSecond) {
    return formatDouble(metresPerSecond / kMetresPerSecondPerKnot, 1, 0, 0) + " [kn]";
}

std::string TidalInformationLayer::levelText(double metres) { return formatDouble(metres, 2, 0, 0) + " [m]"; }

// The arrow is centred on the grid point, and its length is the same for all speeds; the speed
// shows in the colour. Without texts only the arrow is drawn.
void TidalInformationLayer::paintTidalArrow(QPainter& painter, const PresLib& library, int length,
                                            const TidalStreamGridPoint& point, const TextStyle* texts) {
    const int h = length / 2;
    // Directions count clockwise from the top, while screen angles start at the right, hence the
    // 90 degrees. With the chart's up direction at 0, direction 0 gives -90 and the tip points up;
    // direction 90 gives 0 and the tip points right.
    const double angle = (point.direction - library.getUpDir() - 90.0) * std::numbers::pi / 180.0;
    const int dx = static_cast<int>(h * std::cos(angle));
    const int dy = static_cast<int>(h * std::sin(angle));
    const QPoint p = library.latLon2Client(point.latitude, point.longitude);
    const double knots = point.speed / kMetresPerSecondPerKnot;
    ColorGradesManager::getInstance();
    // The gradient is looked up in knots, so the speed has to be converted first.
    const COLORREF colour = tidalWaveGradient.getColor(static_cast<float>(knots));
    drawArrow(painter, QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour), 128),
              QPointF(p.x() - dx, p.y() - dy), QPointF(p.x() + dx, p.y() + dy));
    if (texts == nullptr) return;
    painter.setFont(texts->font);
    // Needed for each label, because drawArrow leaves the painter without a pen and the text would
    // not show.
    painter.setPen(texts->colour);
    const int f = texts->height;
    // With a line height of 12 the speed starts 12 pixels above the point and the water level 6
    // below it, which keeps the two lines apart.
    drawCentredLine(painter, *texts, QPointF(p.x(), p.y() - f), speedText(point.speed));
    drawCentredLine(painter, *texts, QPointF(p.x(), p.y() + f / 2), levelText(point.waterLevel));
}

TidalInformationLayer::TextStyle TidalInformationLayer::textStyle(const QPainter& painter) {
    UserPlotSettings::getInstance();
    const QFont& font = UserPlotSettings::getPOLHydroGdiFont();
    // Measured for the painter's own device, so that widths and heights fit the resolution drawn
    // to.
    const QFontMetricsF metrics(font, painter.device());
    return TextStyle{font, UserPlotSettings::getPOLHydroBrush().color(), metrics,
                     std::abs(static_cast<int>(metrics.lineSpacing()))};
}

void TidalInformationLayer::paint(const ChartCanvas& target, MCW& window) {
    PresLib* library = window.getPresLib();
    if (library == nullptr || !switches.getShowPOLHydroTidalVector()) return;
    ZELVO_TRACE("MCW::paintTidalInformation");
    const int length = arrowLength(library->getTidalArrowLength());
    const std::vector<TidalStreamGridPoint>& grid = library->getTidalStreamGrid();
    CanvasPainter painter(target);
    smoothOnPixelCentres(painter);
    // The text style is worked out once per paint and shared by all the points; when it stays
    // empty, the arrows are drawn without labels.
    std::optional<TextStyle> texts;
    if (switches.getShowPOLHydroTidalVectorText()) texts = textStyle(painter);
    // Grid points whose valid field is 0 are passed over.
    for (const TidalStreamGridPoint& point : grid)
        if (point.valid != 0) paintTidalArrow(painter, *library, length, point, texts ? &*texts : nullptr);
}

// All three layers are installed whatever the switches say, since each checks its own when it
// paints. ports may be null; the port layer then draws nothing.
void installTidalLayers(MCW& window, const TidalLayerSwitches& switches, const TidePortSource* ports) {
    ChartLayerTable& layers = window.getLayers();
    layers.set(ChartLayerSlot::CM93e2TidalWavePoints, std::make_unique<TidePortLayer>(ports));
    layers.set(ChartLayerSlot::TidalCoverage, std::make_unique<TidalCoverageLayer>(switches));
    layers.set(ChartLayerSlot::TidalInformation, std::make_unique<TidalInformationLayer>(switches));
}
