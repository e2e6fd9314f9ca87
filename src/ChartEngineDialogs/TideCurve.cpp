/*
 * Finds the extremes of a day's tide wave, turns a mouse position into an hour and height, formats
 * such a reading and paints the curve. The functions share no state, but they agree on one
 * mapping: the rectangle's width is 24 hours and sample i lies at i times the wave's step.
 * Painting goes from the extremes to a grid step, then to a height scale that includes zero, and
 * then layer by layer into an image that is copied to the target. The hour and height from the hit
 * test are in the units the painted cursor expects.
 */
#include "ChartEngineDialogs/TideCurve.h"

#include "Utility/StringUtility.h"
#include "platform/Cm93Engine.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// Alpha comes first here but last in QColor, so the colours below read as alpha, red, green, blue.
QColor argb(int a, int r, int g, int b) { return QColor(r, g, b, a); }

std::string metresLabel(double metres) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f [m]", metres);
    return text;
}

// A path through the points: the cardinal spline of tension 0.5 as Bezier
// segments (the neighbours of the end points are the end points themselves).
QPainterPath cardinalSpline(const std::vector<QPointF>& points, double tension) {
    QPainterPath path;
    // Without points there is no front() to move to. A single point gives a path with a start and
    // no segment.
    if (points.empty()) return path;
    path.moveTo(points.front());
    // The tangent at a point is tension times the distance between its two neighbours, and a
    // Bezier control point lies a third of the tangent away. With 0.5 the factor is 1/6, so
    // neighbours 12 pixels apart move the control point by 2.
    const double factor = tension / 3.0;
    const std::size_t n = points.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const QPointF& before = points[i == 0 ? 0 : i - 1];
        const QPointF& start = points[i];
        const QPointF& end = points[i + 1];
        const QPointF& after = points[i + 2 < n ? i + 2 : n - 1];
        path.cubicTo(start + (end - before) * factor, end - (after - start) * factor, end);
    }
    return path;
}

} // namespace

TideCurveExtremes getTideCurveExtremes(const cm93::TideWave& wave) {
    TideCurveExtremes e;
    // The start values lie at the wrong ends, so the first sample replaces both. The negative of
    // max() is needed because min() of a double is the smallest positive number.
    e.lowest = std::numeric_limits<double>::max();
    e.highest = -std::numeric_limits<double>::max();
    const int n = wave.numPoints();
    const double step = wave.step();
    for (int i = 0; i < n; ++i) {
        const double value = wave.point(i);
        if (value < e.lowest) {
            e.lowest = value;
            e.lowestHour = i * step;
        }
        if (value > e.highest) {
            e.highest = value;
            e.highestHour = i * step;
        }
    }
    return e;
}

std::string formatTideReading(double heightCm, double hour) {
    // The factor 0.01 turns centimetres into metres: 235 cm is shown as 2.35.
    return formatDouble(heightCm * 0.01, 2, 0, ' ') + " @ " + formatHoursMinutes(hour);
}

bool hitTestTideCurve(const cm93::TideWave& wave, const QRect& rect, const QPoint& point, double& hour,
                      double& height) {
    const int left = rect.left();
    // Computed from the width because QRect::right() is one less than left plus width; the same
    // holds for the bottom.
    const int right = rect.left() + rect.width();
    const int top = rect.top();
    const int bottom = rect.top() + rect.height();
    if (point.x() < left || point.x() >= right || point.y() < top || point.y() >= bottom) return false;
    const int n = wave.numPoints();
    const double step = wave.step();
    // The negated comparison also refuses a step that is not a number, which would spoil the
    // division below.
    if (n <= 0 || !(step > 0.0)) return false;
    // In a rectangle 480 pixels wide, a point 120 pixels from the left is at hour 6. The hour is
    // already written when a later test returns false, so the caller must look at the result
    // first.
    hour = 24.0 / (right - left) * (point.x() - left);
    const int i = static_cast<int>(hour / step);
    // A wave whose samples end before hour 24 has no reading in the rest of the rectangle.
    if (i < 0 || i >= n) return false;
    const int j = (i + 1) % n;
    const double pi = wave.point(i);
    // Linear between two samples: with a step of 0.5, hour 6.2 is 0.2 past sample 12, and heights
    // 100 and 120 give 100 + 20 / 0.5 * 0.2 = 108. The painted curve is a spline, so it can differ
    // slightly between samples.
    height = pi + (wave.point(j) - pi) / step * (hour - step * i);
    return true;
}

// The limits are inclusive. Up to a range of 500 cm the step divides the range into at most ten
// parts; 420 cm, for example, gets lines every 50 cm.
double tideGridStep(double range) {
    if (range <= 5.0) return 0.5;
    if (range <= 10.0) return 1.0;
    if (range <= 50.0) return 5.0;
    if (range <= 100.0) return 10.0;
    if (range <= 500.0) return 50.0;
    return 100.0;
}

void drawTideCurve(QPainter& painter, const QFont& font, const QRect& rect, const cm93::TideWave* wave,
                   const std::vector<SunPeriod>& periods, bool cursorShown, double cursorHour, double cursorHeight) {
    if (wave == nullptr || wave->numPoints() <= 0 || rect.width() <= 0 || rect.height() <= 0) return;
    const int w = rect.width();
    const int h = rect.height();
    QImage picture(w, h, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter g(&picture);
    g.setFont(font);

    const int n = wave->numPoints();
    const double step = wave->step();
    const TideCurveExtremes extremes = getTideCurveExtremes(*wave);
    double lo = extremes.lowest;
    double hi = extremes.highest;
    // The step comes from the real extremes, before the scale is widened to take in zero. Heights
    // 120 to 380 give a step of 50 and a scale from -50 to 380. Afterwards hi is above zero and lo
    // below it, so the span cannot be zero even for a flat wave.
    const double c = tideGridStep(std::fabs(hi - lo));
    if (hi <= 0.0) hi = c;
    if (lo >= 0.0) lo = -c;
    const double span = std::fabs(hi - lo);
    // (hour, height in cm) to the picture.
    const auto at = [&](double t, double v) { return QPointF(t * w / 24.0, (hi - v) * h / span); };

    const QPen zeroPen(argb(255, 0, 128, 128), 3);
    const QPen gridPen(argb(255, 0, 92, 92), 1);
    const QPen textPen(argb(255, 255, 255, 255));
    // Indexed by the period's kind, so the order must follow the SunPeriod enumerators; the loop
    // skips kinds outside Night to Day.
    const QColor bands[] = {argb(255, 0, 0, 0), argb(255, 0, 0, 240), argb(255, 128, 128, 255)};

    for (const SunPeriod& period : periods)
        if (period.kind >= SunPeriod::Night && period.kind <= SunPeriod::Day)
            g.fillRect(QRectF(at(period.from, hi), at(period.to, lo)).normalized(), bands[period.kind]);

    const QFontMetrics metrics(font);
    const int fontHeight = metrics.height();
    // Both hour 0 and hour 24 get a line. Every third hour is labelled, one text height below the
    // top edge.
    for (int i = 0; i <= 24; ++i) {
        g.setPen(gridPen);
        g.drawLine(at(i, hi), at(i, lo));
        if (i % 3 == 0) {
            char label[8];
            std::snprintf(label, sizeof label, "%02d", i);
            const QString text = QString::fromLatin1(label);
            const double x = at(i, hi).x();
            const int textWidth = metrics.horizontalAdvance(text);
            g.setPen(textPen);
            g.drawText(QRectF(x - textWidth / 2.0, fontHeight, textWidth, fontHeight), Qt::AlignCenter, text);
        }
    }
    // Labels right-aligned at the right end of their line, their top on it.
    const auto levelLine = [&](double v, const QPen& pen) {
        g.setPen(pen);
        g.drawLine(at(0.0, v), at(24.0, v));
        const QString text = QString::fromStdString(metresLabel(v * 0.01));
        const QPointF end = at(24.0, v);
        g.setPen(textPen);
        g.drawText(QRectF(0.0, end.y(), end.x(), fontHeight), Qt::AlignRight | Qt::AlignTop, text);
    };
    // Zero is inside the scale by now, so this line is always in the picture. The other levels
    // count outwards from it and therefore lie on whole multiples of the step.
    levelLine(0.0, zeroPen);
    for (double v = c; v <= hi; v += c) levelLine(v, gridPen);
    for (double v = -c; v >= lo; v -= c) levelLine(v, gridPen);

    std::vector<QPointF> points;
    points.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) points.push_back(at(i * step, wave->point(i)));
    const QPainterPath curve = cardinalSpline(points, 0.5);
    // Switched on only now, so the bands and grid lines are drawn without smoothing.
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setBrush(Qt::NoBrush);
    // The thin yellow stroke over the wide red one leaves a red rim on both sides of the curve.
    g.setPen(QPen(argb(255, 255, 0, 0), 3));
    g.drawPath(curve);
    g.setPen(QPen(argb(255, 255, 255, 0), 1));
    g.drawPath(curve);

    if (cursorShown) {
        const QPointF p = at(cursorHour, cursorHeight);
        g.setPen(QPen(argb(255, 255, 255, 0), 1));
        g.drawLine(p - QPointF(15, 0), p + QPointF(15, 0));
        g.drawLine(p - QPointF(0, 15), p + QPointF(0, 15));
    }
    // Painting on the image ends before the image is used as the source for the caller's painter.
    g.end();
    painter.drawImage(rect.topLeft(), picture);
}
