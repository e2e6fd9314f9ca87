// Drawing of moving objects: the chart window's picture and the 3D view.
#include "Vessel/MovingObject.h"

#include "FastPlot/FastLine.h"
#include "FastPlot/UserPlotSettings.h"
#include "KernalSettings/KernalSettings.h"
#include "OGLObject/GL.h"
#include "Vessel/ChartView.h"
#include "Vessel/MovingObjectSymbol.h"
#include "Vessel/StaticMovingObjectSettings.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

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

// The box a label takes in its font, as QFontMetricsF lays it out. The labels
// of the targets come back frame after frame, and laying one out costs about
// what drawing it does, so the boxes of a pixel-sized font (whose layout the
// screen resolution does not change) are kept. GUI thread only, as all
// painting.
QSizeF labelSize(const QFont& font, const QString& label) {
    auto measure = [&] {
        return QFontMetricsF(font).boundingRect(QRectF(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, label).size();
    };
    if (font.pixelSize() <= 0) return measure();
    struct KeptLabels {
        QFont font;
        QHash<QString, QSizeF> sizes;
    };
    // Never destroyed: a font must not outlive the application at exit.
    static KeptLabels* const kept = new KeptLabels;
    constexpr qsizetype kMaxLabels = 4096;
    if (!(kept->font == font) || kept->sizes.size() >= kMaxLabels) {
        kept->font = font;
        kept->sizes.clear();
    }
    const auto found = kept->sizes.constFind(label);
    if (found != kept->sizes.constEnd()) return *found;
    return *kept->sizes.insert(label, measure());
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

bool MovingObject::showsPastHistory() const {
    StaticMovingObjectSettings* s = StaticMovingObjectSettings::getInstance();
    TargetPresentation info;
    if (!getTargetPresentation(info)) return s->getShowPastHistoryOS();
    if (info.targetType == 0) return s->getShowPastHistoryARPA();
    if (info.targetType == 1) return s->getShowPastHistoryAIS();
    return true;
}

void MovingObject::paint(QPainter& painter, const ChartView& view) {
    TargetPresentation info;
    const bool isTarget = getTargetPresentation(info);

    paintPastHistory(painter, view);
    if (isTarget) refreshTargetSymbol();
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
    paintVector(painter, view);
    if (isTarget) paintLabel(painter, view);
    if (kind == KindOwnVessel && !isTarget) paintWindArrows(painter, view);
}

void MovingObject::refreshTargetSymbol() {
    if (!symbol) return;
    TargetPresentation info;
    if (!getTargetPresentation(info)) return;
    MovingObjectSettings copy = symbol->getSettings();
    copy.length = 0.0;
    copy.width = 0.0;
    copy.gpsXOffset = 0.0;
    copy.gpsYOffset = 0.0;
    if (info.targetType == 1 && info.hasLengthAndWidth) {
        copy.length = info.length;
        copy.width = info.width;
        if (info.hasReferenceOffsets) {
            const double larger = std::max(std::fabs(info.length), std::fabs(info.width));
            if (larger >= 2.0 * std::fabs(info.referenceOffsetAhead) &&
                larger >= 2.0 * std::fabs(info.referenceOffsetToPort)) {
                copy.gpsXOffset = info.referenceOffsetAhead;
                copy.gpsYOffset = info.referenceOffsetToPort;
            }
        }
    }
    if (copy != symbol->getSettings()) createSymbol(copy);
}

void MovingObject::paintPastHistory(QPainter& painter, const ChartView& view) const {
    if (pastHistory.empty() || !symbol || !showsPastHistory()) return;
    int alpha = symbol->getAlpha();
    if (alpha > 64) alpha = std::max(64, alpha / 2);
    const MovingObjectSettings& s = symbol->getSettings();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(colorWithAlpha(s.penColor, alpha), 1));
    painter.setBrush(colorWithAlpha(s.brushColor, alpha));
    const std::size_t n = pastHistory.size();
    for (std::size_t i = 0; i < n; ++i) {
        const int radius = std::max(2, 6 - static_cast<int>(4 * i / n));
        const QPoint p = view.geo2Client(pastHistory[i]);
        painter.drawEllipse(QRectF(p.x() - radius, p.y() - radius, 2.0 * radius, 2.0 * radius));
    }
    painter.restore();
}

void MovingObject::paintHeadingLine(QPainter& painter, const ChartView& view) const {
    if (!StaticMovingObjectSettings::getInstance()->getShowHeadingLine()) return;
    const UserLineAttributes attributes =
        symbol ? symbol->getSettings().headinglineAttributes : defaultMovingObjectLineAttributes();
    const GeoPos end =
        position.value.greatCircleDestination(heading.value, distanceToFarthestWindowCorner(position.value, view));
    temporaryLine(position.value, end, attributes).paint(painter, view, false, false);
}

void MovingObject::paintVector(QPainter& painter, const ChartView& view) const {
    StaticMovingObjectSettings* s = StaticMovingObjectSettings::getInstance();
    if (!s->getShowVectors()) return;
    const bool relative = s->getVectorType() == StaticMovingObjectSettings::RelativeVectors;
    TargetPresentation info;
    if (getTargetPresentation(info) && info.aisStationType == 3 && !relative) return;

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

void MovingObject::paintLabel(QPainter& painter, const ChartView& view) const {
    StaticMovingObjectSettings* s = StaticMovingObjectSettings::getInstance();
    TargetPresentation info;
    getTargetPresentation(info);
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
    const QString label = QString::fromStdString(text);

    const double direction = labelDirection(s->getTgtInfoTxtPlacement(), courseOverGround.value);
    const double phi = radians(90.0 - view.getUpDir() - direction);
    const double c = std::cos(phi);
    const double sn = std::sin(phi);
    const QSizeF box = labelSize(*font, label);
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
    const double reach = e / 2.0 + size / 2.0;
    const double x = p.x() + reach * c;
    const double top = p.y() + reach * sn - t / 2.0;

    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setFont(*font);
    painter.setPen(colorWithAlpha(s->getTgtInfoTxtColor(), 200));
    painter.drawText(QRectF(x - w / 2.0, top, w, t), Qt::AlignHCenter | Qt::AlignTop, label);
    painter.restore();
}

void MovingObject::paintGL(const ChartView& view) {
    if (symbol) symbol->paintGL(view);
    paintPastHistoryGL(view);
}

void MovingObject::paintPastHistoryGL(const ChartView& view) const {
    if (pastHistory.empty() || !symbol || !showsPastHistory()) return;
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
