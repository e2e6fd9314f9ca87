// Drawing of moving objects: the chart window's picture and the 3D view.
#include "Vessel/MovingObject.h"

#include "FastPlot/FastLine.h"
#include "FastPlot/UserPlotSettings.h"
#include "KernalSettings/KernalSettings.h"
#include "OGLObject/GL.h"
#include "Vessel/ChartView.h"
#include "Vessel/MovingObjectSymbol.h"
#include "Vessel/ShapeSprite.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "Vessel/TargetLabel.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <tuple>

namespace {

constexpr double kWindFreshSeconds = 30.0;

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

QColor colorWithAlpha(COLORREF colour, int alpha) {
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour), alpha);
}

// A two-point line of the user-line painter: id 0, type 0, so it shows only while
// user lines are shown.
FastLine temporaryLine(const GeoPos& from, const GeoPos& to, const UserLineAttributes& attributes) {
    FastLine line;
    line.setId(0);
    line.setLineType(LINE_TYPE_LINE);
    line.setLineAttributes(attributes);
    line.appendPoint(from);
    line.appendPoint(to);
    return line;
}

// A line with the arrow-head end cap of vectors: strokes from the end back to
// (+-2, -4) pen widths along the line.
void paintArrowLine(QPainter& painter, const ChartView& view, const GeoPos& from, const GeoPos& to,
                    const UserLineAttributes& attributes) {
    QPen pen = attributes.createPen();
    pen.setJoinStyle(Qt::RoundJoin);
    const FastLine line = temporaryLine(from, to, attributes);
    line.paintWithPen(painter, view, pen, false, false);
    if (!UserPlotSettings::isUserPlotTypeShown(lineTypeShowBit(LINE_TYPE_LINE))) return;

    const QPointF a(view.geo2Client(from));
    const QPointF b(view.geo2Client(to));
    const QPointF d = b - a;
    const double length = std::hypot(d.x(), d.y());
    if (length <= 0.0) return;
    const QPointF along = d / length;
    const QPointF across(-along.y(), along.x());
    const double w = std::max(1.0, pen.widthF());
    QPainterPath cap;
    cap.moveTo(b - along * 4.0 * w + across * 2.0 * w);
    cap.lineTo(b);
    cap.lineTo(b - along * 4.0 * w - across * 2.0 * w);
    QPen capPen = pen;
    capPen.setStyle(Qt::SolidLine);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.strokePath(cap, capPen);
    painter.restore();
}

// A trail disc of the radius with the pen and brush colours, as the painter
// fills and then outlines it centred on (0, 0). The fill is checked to blend
// to the painter's pixels. The outline, a pen one pixel wide, the painter
// draws in short segments, some of its pixels taking two of them: blended as
// one picture those come out within 3 of 255 of the painter's colour, the
// rest of the outline the same. The trails of a thousand targets are some
// twenty thousand discs in a few sizes and colours. GUI thread only, as all
// painting.
struct TrailDisc {
    ShapeSprite fill;
    ShapeSprite outline;
};

const TrailDisc& trailDisc(int radius, QRgb pen, QRgb brush) {
    using Key = std::tuple<int, QRgb, QRgb>;
    // Never destroyed: a picture must not outlive the application at exit.
    static auto* const kept = new std::map<Key, TrailDisc>;
    constexpr std::size_t kMaxDiscs = 256;
    const Key key(radius, pen, brush);
    const auto found = kept->find(key);
    if (found != kept->end()) return found->second;
    if (kept->size() >= kMaxDiscs) kept->clear();
    const QRect bounds(-radius - 2, -radius - 2, 2 * radius + 5, 2 * radius + 5);
    const QRectF disc(-radius, -radius, 2.0 * radius, 2.0 * radius);
    const auto fill = [&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(brush));
        painter.drawEllipse(disc);
    };
    const auto outline = [&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(QColor::fromRgba(pen), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(disc);
    };
    TrailDisc made;
    ShapeSprite::paintAside([&] {
        made.fill = ShapeSprite::paint(bounds, fill, ShapeSprite::Check::Each);
        made.outline = ShapeSprite::paint(bounds, outline, ShapeSprite::Check::None);
    });
    return kept->emplace(key, std::move(made)).first->second;
}

// Window pixels that hold every disc of the trail. The charts project
// parallels and meridians to straight lines (turned with the chart), so the
// corners of the trail's latitude and longitude box hold its points; an
// eighth of the box more, and the largest disc, leave room for any other.
// Four positions to place instead of every point of the trail, which for a
// target beyond the window is all its trail costs.
QRectF trailBounds(const std::deque<GeoPos>& trail, const ChartView& view) {
    double south = trail.front().getLat(), north = south;
    double west = trail.front().getLon(), east = west;
    for (const GeoPos& p : trail) {
        south = std::min(south, p.getLat());
        north = std::max(north, p.getLat());
        west = std::min(west, p.getLon());
        east = std::max(east, p.getLon());
    }
    const QPoint corners[] = {view.geo2Client(GeoPos(south, west)), view.geo2Client(GeoPos(south, east)),
                              view.geo2Client(GeoPos(north, west)), view.geo2Client(GeoPos(north, east))};
    QPoint low = corners[0], high = corners[0];
    for (const QPoint& c : corners) {
        low = QPoint(std::min(low.x(), c.x()), std::min(low.y(), c.y()));
        high = QPoint(std::max(high.x(), c.x()), std::max(high.y(), c.y()));
    }
    const double margin = std::max(high.x() - low.x(), high.y() - low.y()) / 8.0 + 10.0;
    return QRectF(QPointF(low), QPointF(high)).adjusted(-margin, -margin, margin, margin);
}

// The north-based or course-based direction of a label, degrees from north.
double labelDirection(int placement, double course) {
    auto pick = [](int bits, int ahead, int astern, int right, int left, double& angle) {
        if (bits & ahead) {
            angle = (bits & right) ? 135.0 : (bits & left) ? 225.0 : 180.0;
            return true;
        }
        if (bits & astern) {
            angle = (bits & right) ? 45.0 : (bits & left) ? 315.0 : 0.0;
            return true;
        }
        if (bits & right) {
            angle = 90.0;
            return true;
        }
        if (bits & left) {
            angle = 270.0;
            return true;
        }
        return false;
    };
    double angle = 0.0;
    if (pick(placement, 0x1, 0x2, 0x4, 0x8, angle)) return angle;
    if (pick(placement, 0x10, 0x20, 0x40, 0x80, angle)) return angle - course;
    return 0.0;
}

} // namespace

double distanceToFarthestWindowCorner(const GeoPos& from, const ChartView& view) {
    const QRect r = view.getClientRect();
    const QPoint corners[4] = {r.topLeft(), QPoint(r.x() + r.width(), r.y()),
                               QPoint(r.x() + r.width(), r.y() + r.height()), QPoint(r.x(), r.y() + r.height())};
    double farthest = 0.0;
    for (const QPoint& c : corners) {
        double course = 0.0, distance = 0.0;
        from.rhumbCourseDistanceTo(view.client2Geo(c), course, distance);
        farthest = std::max(farthest, distance);
    }
    return farthest;
}

bool MovingObject::showsPastHistory(Presentation info) const {
    StaticMovingObjectSettings* s = StaticMovingObjectSettings::getInstance();
    if (info == nullptr) return s->getShowPastHistoryOS();
    if (info->targetType == 0) return s->getShowPastHistoryARPA();
    if (info->targetType == 1) return s->getShowPastHistoryAIS();
    return true;
}

void MovingObject::paint(QPainter& painter, const ChartView& view) {
    if (!hasPlace()) return;
    TargetPresentation info;
    const bool isTarget = getTargetPresentation(info);
    const Presentation target = isTarget ? &info : nullptr;
    const QRectF reach = paintableRect(painter);

    paintPastHistory(painter, view, target, reach);
    if (isTarget) refreshTargetSymbol(info);
    if (symbol) {
        KernalSettings* kernal = KernalSettings::getInstance();
        bool blinking = false;
        if (kind == KindOwnVessel)
            blinking = kernal->getOwnShipBlinkStatus();
        else if (kind == KindTarget || kind == 2)
            blinking = kernal->getArpaTargetsBlinkStatus();
        if (!blinking || kernal->getBlinkPhase()) symbol->paint(painter, view);
    }
    if (!isTarget && kind == KindOwnVessel) paintHeadingLine(painter, view);
    paintVector(painter, view, target, reach);
    if (isTarget) paintLabel(painter, view, info, reach);
    if (kind == KindOwnVessel && !isTarget) paintWindArrows(painter, view);
}

void MovingObject::refreshTargetSymbol(const TargetPresentation& info) {
    if (!symbol) return;
    double length = 0.0;
    double width = 0.0;
    double gpsXOffset = 0.0;
    double gpsYOffset = 0.0;
    if (info.targetType == 1 && info.hasLengthAndWidth) {
        length = info.length;
        width = info.width;
        if (info.hasReferenceOffsets) {
            const double larger = std::max(std::fabs(info.length), std::fabs(info.width));
            if (larger >= 2.0 * std::fabs(info.referenceOffsetAhead) &&
                larger >= 2.0 * std::fabs(info.referenceOffsetToPort)) {
                gpsXOffset = info.referenceOffsetAhead;
                gpsYOffset = info.referenceOffsetToPort;
            }
        }
    }
    // The settings differ from the symbol's own in these four at most: the
    // symbol is made again only when one of them does.
    const MovingObjectSettings& current = symbol->getSettings();
    if (current.length == length && current.width == width && current.gpsXOffset == gpsXOffset &&
        current.gpsYOffset == gpsYOffset)
        return;
    MovingObjectSettings copy = current;
    copy.length = length;
    copy.width = width;
    copy.gpsXOffset = gpsXOffset;
    copy.gpsYOffset = gpsYOffset;
    createSymbol(copy);
}

void MovingObject::paintPastHistory(QPainter& painter, const ChartView& view, Presentation info,
                                    const QRectF& reach) const {
    if (pastHistory.empty() || !symbol || !showsPastHistory(info)) return;
    int alpha = symbol->getAlpha();
    if (alpha > 64) alpha = std::max(64, alpha / 2);
    const MovingObjectSettings& s = symbol->getSettings();
    const QColor penColour = colorWithAlpha(s.penColor, alpha);
    const QColor brushColour = colorWithAlpha(s.brushColor, alpha);
    if (!reach.intersects(trailBounds(pastHistory, view))) return;
    const bool blended = ShapeSprite::canBlendOn(painter);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(penColour, 1));
    painter.setBrush(brushColour);
    const std::size_t n = pastHistory.size();
    for (std::size_t i = 0; i < n; ++i) {
        const int radius = std::max(2, 6 - static_cast<int>(4 * i / n));
        const QPoint p = view.geo2Client(pastHistory[i]);
        // The disc with its pen and the antialiased edge.
        const QRectF disc(p.x() - radius - 2, p.y() - radius - 2, 2.0 * radius + 4, 2.0 * radius + 4);
        if (!reach.intersects(disc)) continue;
        const TrailDisc* sprites = blended ? &trailDisc(radius, penColour.rgba(), brushColour.rgba()) : nullptr;
        if (sprites && sprites->fill.isUsable() && sprites->outline.isUsable()) {
            sprites->fill.blend(painter, p);
            sprites->outline.blend(painter, p);
        } else {
            painter.drawEllipse(QRectF(p.x() - radius, p.y() - radius, 2.0 * radius, 2.0 * radius));
        }
    }
    painter.restore();
}

void MovingObject::paintHeadingLine(QPainter& painter, const ChartView& view) const {
    if (!StaticMovingObjectSettings::getInstance()->getShowHeadingLine()) return;
    const UserLineAttributes attributes =
        symbol ? symbol->getSettings().headinglineAttributes : defaultMovingObjectLineAttributes();
    // Along the direction the symbol is drawn in: the own ship's heading whenever
    // a gyro gives one, never a heading no instrument gave in this run.
    const GeoPos end = position.value.greatCircleDestination(getHeadingOrCourse(),
                                                             distanceToFarthestWindowCorner(position.value, view));
    temporaryLine(position.value, end, attributes).paint(painter, view, false, false);
}

void MovingObject::paintVector(QPainter& painter, const ChartView& view, Presentation info,
                               const QRectF& reach) const {
    StaticMovingObjectSettings* s = StaticMovingObjectSettings::getInstance();
    if (!s->getShowVectors()) return;
    const bool relative = s->getVectorType() == StaticMovingObjectSettings::RelativeVectors;
    if (info && info->aisStationType == 3 && !relative) return;

    // What moves on an unknown course is drawn at rest: no vector of its own, and
    // nothing taken off the others' relative vectors.
    const Motion motion = getMotion();
    const double course = motion.known ? motion.course : 0.0;
    const double speed = motion.known ? motion.speed : 0.0;
    double north = std::cos(radians(course)) * speed;
    double east = std::sin(radians(course)) * speed;
    if (const MovingObject* vessel = view.getKernelVessel()) {
        const Motion own = vessel->getMotion();
        if (own.known) {
            north -= std::cos(radians(own.course)) * own.speed;
            east -= std::sin(radians(own.course)) * own.speed;
        }
    }
    const double relativeSpeed = std::hypot(north, east);
    // Without motion there is no direction to draw in.
    if ((relative ? relativeSpeed : speed) == 0.0) return;
    double relativeCourse = 0.0;
    if (north == 0.0) {
        relativeCourse = east >= 0.0 ? 90.0 : 270.0;
    } else {
        relativeCourse = std::atan2(east, north) * 180.0 / std::numbers::pi;
        if (relativeCourse < 0.0) relativeCourse += 360.0;
        if (relativeCourse >= 360.0) relativeCourse -= 360.0;
    }

    double length = 0.0;
    if (s->getInfiniteVectors())
        length = distanceToFarthestWindowCorner(position.value, view);
    else
        length = s->getVectorLength() / 60.0 * (relative ? relativeSpeed : speed);
    const double direction = relative ? relativeCourse : course;
    const GeoPos end = position.value.greatCircleDestination(direction, length);
    const UserLineAttributes attributes =
        symbol ? symbol->getSettings().vectorAttributes : defaultMovingObjectLineAttributes();
    // The line with its arrowhead (four pen widths back) and its antialiased edge.
    const QRectF line = QRectF(QPointF(view.geo2Client(position.value)), QPointF(view.geo2Client(end))).normalized();
    const double margin = 5.0 * std::max(1.0, attributes.createPen().widthF()) + 2.0;
    if (!reach.intersects(line.adjusted(-margin, -margin, margin, margin))) return;
    paintArrowLine(painter, view, position.value, end, attributes);
}

void MovingObject::paintWindArrows(QPainter& painter, const ChartView& view) const {
    if (!symbol) return;
    const MovingObjectSettings& settings = symbol->getSettings();
    const double minutes = StaticMovingObjectSettings::getInstance()->getVectorLength() / 60.0;
    if (settings.showTrueWindVector && trueWindDirection.ageSeconds() < kWindFreshSeconds &&
        trueWindSpeed.ageSeconds() < kWindFreshSeconds) {
        const GeoPos end = position.value.greatCircleDestination(trueWindDirection.value, minutes * trueWindSpeed.value);
        paintArrowLine(painter, view, position.value, end, settings.trueWindVectorLineAttributes);
    }
    if (settings.showRelativeWindVector && relativeWindAngle.ageSeconds() < kWindFreshSeconds &&
        relativeWindSpeed.ageSeconds() < kWindFreshSeconds) {
        const double direction = getHeadingOrCourse() + relativeWindAngle.value;
        const GeoPos end = position.value.greatCircleDestination(direction, minutes * relativeWindSpeed.value);
        paintArrowLine(painter, view, position.value, end, settings.relativeWindVectorLineAttributes);
    }
}

void MovingObject::paintLabel(QPainter& painter, const ChartView& view, const TargetPresentation& info,
                              const QRectF& reach) const {
    StaticMovingObjectSettings* s = StaticMovingObjectSettings::getInstance();
    const QPointF p(view.geo2Client(position.value));
    const int size = symbol ? symbol->getSettings().minimumPixelSize : 0;

    // With neither number nor name shown the label step draws nothing, the frame
    // of the information window included.
    const bool number = s->getShowTgtNumber();
    const bool name = s->getShowTgtName();
    if (!number && !name) return;

    if (info.informationWindow && symbol) {
        painter.save();
        painter.setPen(QPen(symbol->getPenColor(), 5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(p.x() - size / 2.0, p.y() - size / 2.0, size, size));
        painter.restore();
    }

    const QFont* font = s->getTgtInfoGdiFont();
    if (font == nullptr) return;
    std::string text;
    if (number) text = std::to_string(info.id);
    if (number && name) text += "\n";
    if (name) text += info.name;
    if (!label) label = std::make_unique<TargetLabel>();
    label->setText(*font, QString::fromStdString(text));

    const double direction = labelDirection(s->getTgtInfoTxtPlacement(), courseOverGround.value);
    const double phi = radians(90.0 - view.getUpDir() - direction);
    const double c = std::cos(phi);
    const double sn = std::sin(phi);
    const QSizeF box = label->getSize();
    const double w = box.width();
    const double t = box.height();
    constexpr double kZero = 1e-9;
    double e = 0.0;
    if (std::fabs(c) < kZero)
        e = t;
    else if (std::fabs(sn) < kZero)
        e = w;
    else
        e = std::min(w / std::fabs(c), t / std::fabs(sn));
    const double reachOut = e / 2.0 + size / 2.0;
    const double x = p.x() + reachOut * c;
    const double top = p.y() + reachOut * sn - t / 2.0;
    const QRectF placed(x - w / 2.0, top, w, t);
    // Glyphs may stand out of their box a little (accents, italics).
    const double overhang = std::max(8.0, t);
    if (!reach.intersects(placed.adjusted(-overhang, -overhang, overhang, overhang))) return;
    label->draw(painter, placed, colorWithAlpha(s->getTgtInfoTxtColor(), 200),
                QPainter::TextAntialiasing | QPainter::Antialiasing);
}

void MovingObject::paintGL(const ChartView& view) {
    if (!hasPlace()) return;
    if (symbol) symbol->paintGL(view);
    paintPastHistoryGL(view);
}

void MovingObject::paintPastHistoryGL(const ChartView& view) const {
    TargetPresentation info;
    const bool isTarget = getTargetPresentation(info);
    if (pastHistory.empty() || !symbol || !showsPastHistory(isTarget ? &info : nullptr)) return;
    GLUquadric* quadric = gluNewQuadric();
    if (quadric == nullptr) return;
    const MovingObjectSettings& s = symbol->getSettings();
    const QRect client = view.getClientRect();

    GLboolean depthWrites = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    const GLboolean blending = glIsEnabled(GL_BLEND);
    glPushMatrix();
    setMovingObjectMaterial();
    gluQuadricNormals(quadric, GLU_SMOOTH);
    gluQuadricDrawStyle(quadric, GLU_FILL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    const double n = static_cast<double>(pastHistory.size());
    for (std::size_t i = 0; i < pastHistory.size(); ++i) {
        const double f = static_cast<double>(i) / n;
        const float alpha = static_cast<float>(std::max(0.05, 0.5 - 0.45 * f));
        const double radius = 2.0 * std::max(0.5, 3.0 - 2.5 * f);
        const QPoint p = view.geo2Client(pastHistory[i]);
        glPushMatrix();
        glTranslated(p.x() - client.width() / 2.0, client.height() / 2.0 - p.y(), 0.0);
        glColor4f(colorByteToFloat(GetRValue(s.penColor)), colorByteToFloat(GetGValue(s.penColor)),
                  colorByteToFloat(GetBValue(s.penColor)), alpha);
        gluCylinder(quadric, radius, radius, 1.0, 12, 1);
        glTranslated(0.0, 0.0, 1.0);
        glColor4f(colorByteToFloat(GetRValue(s.brushColor)), colorByteToFloat(GetGValue(s.brushColor)),
                  colorByteToFloat(GetBValue(s.brushColor)), alpha);
        gluDisk(quadric, 0.0, radius, 12, 1);
        glPopMatrix();
    }
    glDepthMask(depthWrites);
    if (!blending) glDisable(GL_BLEND);
    glPopMatrix();
    gluDeleteQuadric(quadric);
}
