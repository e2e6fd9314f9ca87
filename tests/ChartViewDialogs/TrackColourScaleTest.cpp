// The colour scale of tracks coloured by speed or depth, as the chart draws a
// track and as the colour-scale dialog shows its legend: with nothing stored
// both show the same scale, and OK in the dialog leaves the track as it was.
#include "ChartViewDialogs/ColorGradeCreatorDlg.h"
#include "ColorGrades/ColorGradesManager.h"
#include "DialogTestSupport.h"
#include "FastPlot/FastLine.h"
#include "FastPlot/TestPlotView.h"
#include "FastPlot/UserPlotSettings.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace zelvo::test;
using namespace zelvo::platform;

namespace {

struct ScaleCase {
    const char* name;
    int colourMode;  // 1 by speed, 2 by depth
    ColorGradeParams (*get)();
    bool (*set)(const ColorGradeParams&);
    void (FastLinePointData::*setValue)(double);
    double low, high;  // at the scale's low end, and well beyond its high end
};

// The colours a track shows where it was recorded at the low value and where at
// the high one: a track of four points, two at each value, drawn by the chart's
// track painting; 100 pixels a degree, the track along the row y = 200.
struct TrackColours {
    QColor low, high;
};

TrackColours paintTrack(const ScaleCase& c) {
    FastLine track;
    track.setId(1);
    track.setLineType(LINE_TYPE_TRACK);
    track.setLineAttributes(UserLineAttributes(0, UserLineAttributes::Thick, ColorRGBA(0, 0, 0)));
    for (const auto& [lon, value] : {std::pair{8.5, c.low}, {9.5, c.low}, {10.5, c.high}, {11.5, c.high}}) {
        FastLinePointData point(GeoPos(60, lon));
        (point.*c.setValue)(value);
        track.appendPointData(point);
    }
    const fastplot_test::TestPlotView view{8.0, 62.0, 100.0, 400, 400};
    QImage image(400, 400, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        track.paint(painter, view, false, false);
    }
    return {image.pixelColor(100, 200), image.pixelColor(300, 200)};
}

// What the dialog's legend shows at its top row (its low end) and bottom row
// (its high end), read from the window's pixels after a paint the legend got.
struct LegendColours {
    QColor low, high;
    bool painted = false;
};

class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* widget) : target(widget) { widget->installEventFilter(this); }
    ~PaintWatch() override { target->removeEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == target && event->type() == QEvent::Paint) ++paints;
        return false;
    }

private:
    QWidget* target;
};

LegendColours legendOf(ColorGradeCreatorDlg& dialog) {
    LegendColours colours;
    QWidget* legend = dialog.item(ColorGradeCreatorDlg::IDC_PREVIEW);
    if (legend == nullptr) return colours;
    PaintWatch watch(legend);
    legend->update();
    // The paint has ended once the next events are handled after it.
    const QDeadlineTimer deadline(20000);
    while (watch.paints == 0 && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();
    if (watch.paints == 0) return colours;
    QWidget* window = legend->window();
    const QImage shown = window->screen()->grabWindow(window->winId()).toImage();
    const QPoint at = legend->mapTo(window, QPoint(0, 0));
    // Near the left edge: the value labels are centred.
    const int x = at.x() + 3;
    colours.low = shown.pixelColor(x, at.y() + 1);
    colours.high = shown.pixelColor(x, at.y() + legend->height() - 2);
    colours.painted = true;
    return colours;
}

// The legend's rows are the scale's colours a row's worth of value apart.
bool near(const QColor& a, const QColor& b) {
    constexpr int Tolerance = 24;
    return std::abs(a.red() - b.red()) <= Tolerance && std::abs(a.green() - b.green()) <= Tolerance &&
           std::abs(a.blue() - b.blue()) <= Tolerance;
}

std::string named(const QColor& c) { return c.name().toStdString(); }

} // namespace

TEST(TrackColourScaleTest, WithNothingStoredTheDialogShowsTheScaleTheTracksAreDrawnInAndOkKeepsIt) {
    const ScaleCase cases[] = {
        {"by speed: a stopped and a 30 kn track", 1, &getTrackSpeedColorGrade, &setTrackSpeedColorGrade,
         &FastLinePointData::setSpeed, 0.0, 30.0},
        {"by depth: 0 m and 40 m", 2, &getTrackSoundingColorGrade, &setTrackSoundingColorGrade,
         &FastLinePointData::setDepth, 0.0, 40.0},
    };
    ColorGradesManager::getInstance();
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        UserPlotSettings::setTrackColorMode(c.colourMode);
        const TrackColours drawn = paintTrack(c);
        ASSERT_FALSE(near(drawn.low, drawn.high)) << named(drawn.low);

        // The dialog opens on the set's parameters, as the colour-scale command opens it.
        ColorGradeCreatorDlg dialog(c.get());
        LegendColours legend;
        const int result = runDialog(dialog, [&] {
            legend = legendOf(dialog);
            dialog.sendCommand(IDOK, Notify::Clicked);
        });
        ASSERT_EQ(result, IDOK);
        ASSERT_TRUE(legend.painted) << "the legend never got a paint";
        EXPECT_TRUE(near(legend.low, drawn.low))
            << "legend's low end " << named(legend.low) << ", track at the low value " << named(drawn.low);
        EXPECT_TRUE(near(legend.high, drawn.high))
            << "legend's high end " << named(legend.high) << ", track at the high value " << named(drawn.high);

        // OK stores what the dialog showed: the track keeps its colours.
        ASSERT_TRUE(c.set(dialog.getParams()));
        const TrackColours after = paintTrack(c);
        EXPECT_EQ(named(after.low), named(drawn.low));
        EXPECT_EQ(named(after.high), named(drawn.high));
    }
    UserPlotSettings::setTrackColorMode(0);
}
