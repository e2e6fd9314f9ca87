#pragma once
// The tide curve of one port and day: its highest and lowest water, the
// reading under the mouse, and the picture of the curve over the night,
// twilight and day bands. Point i of the curve lies at hour i x step, for
// the extremes, the cursor and the drawn curve alike.
#include "ChartEngineDialogs/SunTimes.h"

#include <QRect>

#include <string>
#include <vector>

class QFont;
class QPainter;
class QPoint;
namespace cm93 {
class TideWave;
}

struct TideCurveExtremes {
    double lowest = 0.0;  // centimetres
    double lowestHour = 0.0;
    double highest = 0.0;
    double highestHour = 0.0;
};

// The first of equal extremes wins; a wave without points gives the largest
// double as lowest and its negative as highest, both at hour 0.
TideCurveExtremes getTideCurveExtremes(const cm93::TideWave& wave);

// The height (cm) as metres with two decimals, " @ " and the hour as hh:mm.
std::string formatTideReading(double heightCm, double hour);

// The reading at a point of the curve's rectangle (left and top inside, right
// and bottom outside); false off the curve. After the last point the curve
// runs towards the first.
bool hitTestTideCurve(const cm93::TideWave& wave, const QRect& rect, const QPoint& point, double& hour,
                      double& height);

// The grid step (cm) of a curve whose extremes lie `range` cm apart.
double tideGridStep(double range);

// Draws the curve into the rectangle (through an off-screen picture); nothing
// without a wave or points.
void drawTideCurve(QPainter& painter, const QFont& font, const QRect& rect, const cm93::TideWave* wave,
                   const std::vector<SunPeriod>& periods, bool cursorShown, double cursorHour, double cursorHeight);
