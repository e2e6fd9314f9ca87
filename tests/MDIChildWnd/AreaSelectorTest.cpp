// The rectangle and polygon selectors driven through the chart window's mouse
// events: drawing, re-opening at a corner, swapping corners, the spacing of
// freehand vertices, leaving the window, and what they paint.
#include "ChartWindowFixture.h"
#include "MDIChildWnd/AreaSelectors.h"

#include <vector>

using namespace charttest;

namespace {

class SelectorOnChart : public ChartWindowFixture {
protected:
    std::vector<QPoint> areaOf(const AreaSelector& selector) {
        GeoPosPolygon area;
        EXPECT_TRUE(selector.getArea(area));
        std::vector<QPoint> points;
        for (const GeoPos& p : area.getPoints()) points.push_back(window->geo2Client(p));
        return points;
    }
    // A rectangle drawn from a to b with a press, a move and a release.
    void draw(RectangularAreaSelector& selector, const QPoint& a, const QPoint& b) {
        press(Qt::LeftButton, a);
        move(b);
        release(Qt::LeftButton, b);
        ASSERT_EQ(selector.getState(), AreaSelector::Complete);
    }
    QPoint placed(const QPoint& p) const { return window->geo2Client(window->client2Geo(p)); }
};

TEST_F(SelectorOnChart, RectangleGivesItsCornersAsACBD) {
    RectangularAreaSelector selector(window.get());
    GeoPosPolygon none;
    EXPECT_FALSE(selector.getArea(none)) << "empty";
    press(Qt::LeftButton, QPoint(100, 100));
    EXPECT_EQ(selector.getState(), RectangularAreaSelector::DraggingB);
    move(QPoint(300, 250));
    EXPECT_EQ(areaOf(selector).size(), 4u) << "an area also while dragged";
    release(Qt::LeftButton, QPoint(300, 250));
    EXPECT_EQ(selector.getState(), AreaSelector::Complete);
    const QPoint a = placed(QPoint(100, 100));
    const QPoint b = placed(QPoint(300, 250));
    EXPECT_EQ(areaOf(selector),
              (std::vector<QPoint>{a, placed(QPoint(a.x(), b.y())), b, placed(QPoint(b.x(), a.y()))}));
}

TEST_F(SelectorOnChart, ClickWithoutAMoveGivesFourEqualCorners) {
    RectangularAreaSelector selector(window.get());
    click(Qt::LeftButton, QPoint(200, 200));
    EXPECT_EQ(selector.getState(), AreaSelector::Complete);
    GeoPosPolygon area;
    ASSERT_TRUE(selector.getArea(area));
    EXPECT_EQ(area.getPoints()[2], area.getPoints()[0]) << "B on A";
    // C and D come back from pixels: the same place to the pixel.
    const std::vector<QPoint> corners = areaOf(selector);
    for (const QPoint& c : corners) EXPECT_LE((c - corners[0]).manhattanLength(), 2);
}

struct ReopenCase {
    const char* name;
    int corner;       // index in A, C, B, D
    QPoint offset;    // of the press from the corner
    int state;        // after the press
    QPoint releaseAt;
    // The corners A, C, B, D after the release, as indexes of the points:
    // 0..3 the old corners A, C, B, D, 4 the release point, 5 and 6 the
    // corners derived from the release point and the old corner opposite.
    std::vector<int> after;
};

void PrintTo(const ReopenCase& c, std::ostream* os) { *os << c.name; }

class RectangleReopen : public SelectorOnChart, public ::testing::WithParamInterface<ReopenCase> {};

TEST_P(RectangleReopen, PressNearACornerDragsItAndTheOppositeCornerStays) {
    const ReopenCase& c = GetParam();
    RectangularAreaSelector selector(window.get());
    draw(selector, QPoint(100, 100), QPoint(300, 250));
    const std::vector<QPoint> before = areaOf(selector);
    const QPoint pressAt = before[static_cast<std::size_t>(c.corner)] + c.offset;
    press(Qt::LeftButton, pressAt);
    EXPECT_EQ(selector.getState(), c.state);
    if (c.state == AreaSelector::Complete) {
        EXPECT_EQ(areaOf(selector), before);
        release(Qt::LeftButton, pressAt);
        return;
    }
    move(c.releaseAt);
    release(Qt::LeftButton, c.releaseAt);
    ASSERT_EQ(selector.getState(), AreaSelector::Complete);
    const std::vector<QPoint> now = areaOf(selector);
    const QPoint r = placed(c.releaseAt);
    for (std::size_t i = 0; i < 4; ++i) {
        const int which = c.after[i];
        if (which < 4) {
            EXPECT_EQ(now[i], before[static_cast<std::size_t>(which)]) << i;
        } else if (which == 4) {
            EXPECT_EQ(now[i], r) << i;
        }
    }
    // The derived corners share a coordinate with each fixed one (to the pixel
    // that a round trip through a position may cost).
    EXPECT_NEAR(now[1].x(), now[0].x(), 1);
    EXPECT_NEAR(now[1].y(), now[2].y(), 1);
    EXPECT_NEAR(now[3].x(), now[2].x(), 1);
    EXPECT_NEAR(now[3].y(), now[0].y(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RectangleReopen,
    ::testing::Values(
        ReopenCase{"nearBSquared25", 2, QPoint(3, 4), RectangularAreaSelector::DraggingB, QPoint(400, 350), {0, 5, 4, 6}},
        ReopenCase{"nearBSquared26", 2, QPoint(1, 5), AreaSelector::Complete, QPoint(), {}},
        ReopenCase{"nearDBecomesB", 3, QPoint(-2, 2), RectangularAreaSelector::DraggingB, QPoint(450, 50), {1, 5, 4, 6}},
        ReopenCase{"nearA", 0, QPoint(0, 5), RectangularAreaSelector::DraggingA, QPoint(50, 60), {4, 5, 2, 6}},
        ReopenCase{"nearCBecomesA", 1, QPoint(5, 0), RectangularAreaSelector::DraggingA, QPoint(60, 400), {4, 5, 3, 6}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SelectorOnChart, CornersWithinToleranceReopenByB) {
    RectangularAreaSelector selector(window.get());
    draw(selector, QPoint(200, 200), QPoint(203, 202));
    const std::vector<QPoint> before = areaOf(selector);
    press(Qt::LeftButton, before[0]);  // on A, but B is near too
    EXPECT_EQ(selector.getState(), RectangularAreaSelector::DraggingB);
    release(Qt::LeftButton, before[0]);
}

TEST_F(SelectorOnChart, LeavingCompletesARectangleButNotAPolygon) {
    {
        RectangularAreaSelector selector(window.get());
        press(Qt::LeftButton, QPoint(100, 100));
        move(QPoint(250, 180));
        window->mouseLeave();
        held = Qt::NoButton;
        EXPECT_EQ(selector.getState(), AreaSelector::Complete);
        // B where it was dragged last, to the pixel its round trip may cost.
        EXPECT_LE((areaOf(selector)[2] - QPoint(250, 180)).manhattanLength(), 4);
    }
    PolygonalAreaSelector polygon(window.get());
    press(Qt::LeftButton, QPoint(100, 100));
    move(QPoint(100, 100));
    move(QPoint(200, 100));
    window->mouseLeave();
    EXPECT_EQ(polygon.getState(), PolygonalAreaSelector::Drawing);
    move(QPoint(200, 200));
    EXPECT_EQ(areaOf(polygon).size(), 3u) << "moves still add vertices";
    release(Qt::LeftButton, QPoint(150, 250));
    EXPECT_EQ(polygon.getState(), AreaSelector::Complete);
    EXPECT_EQ(areaOf(polygon).size(), 4u);
}

TEST_F(SelectorOnChart, FreehandVerticesLieAtLeastFifteenPixelsApart) {
    PolygonalAreaSelector selector(window.get());
    GeoPosPolygon none;
    press(Qt::LeftButton, QPoint(100, 100));
    EXPECT_EQ(selector.getState(), PolygonalAreaSelector::Drawing);
    EXPECT_FALSE(selector.getArea(none)) << "a press adds no vertex";
    move(QPoint(100, 100));
    const QPoint first = areaOf(selector)[0];
    for (const QPoint& step : {QPoint(10, 11), QPoint(14, 5), QPoint(0, 14)}) {
        move(first + step);
        EXPECT_EQ(areaOf(selector).size(), 1u) << step.x() << "," << step.y();
    }
    move(first + QPoint(9, 12));  // squared 225
    EXPECT_EQ(areaOf(selector).size(), 2u);
    const QPoint second = areaOf(selector)[1];
    move(second + QPoint(15, 0));
    EXPECT_EQ(areaOf(selector).size(), 3u);
    release(Qt::LeftButton, second + QPoint(16, 1));  // no spacing test on release
    EXPECT_EQ(areaOf(selector).size(), 4u);
}

TEST_F(SelectorOnChart, ClickOnAnEmptyPolygonGivesOneVertexAndAVertexCanBeMoved) {
    PolygonalAreaSelector selector(window.get());
    click(Qt::LeftButton, QPoint(300, 300));
    ASSERT_EQ(selector.getState(), AreaSelector::Complete);
    ASSERT_EQ(areaOf(selector).size(), 1u);
    const QPoint vertex = areaOf(selector)[0];
    EXPECT_TRUE(selector.isNearVertex(window->client2Geo(vertex + QPoint(2, 2))));
    EXPECT_FALSE(selector.isNearVertex(window->client2Geo(vertex + QPoint(8, 0))));
    press(Qt::LeftButton, vertex + QPoint(4, 3));
    EXPECT_EQ(selector.getState(), PolygonalAreaSelector::MovingVertex);
    move(QPoint(340, 320));
    release(Qt::LeftButton, QPoint(350, 330));
    EXPECT_EQ(areaOf(selector), std::vector<QPoint>{placed(QPoint(350, 330))});
}

TEST_F(SelectorOnChart, RectanglePaintsTranslucentRedWithGreenMarks) {
    RectangularAreaSelector selector(window.get());
    const QImage before = window->grab().toImage();
    EXPECT_EQ(window->grab().toImage(), before) << "an empty selector paints nothing";
    draw(selector, QPoint(100, 100), QPoint(300, 250));
    const QImage shown = window->grab().toImage();
    const QColor background = before.pixelColor(200, 180);
    const QColor inside = shown.pixelColor(200, 180);
    EXPECT_GT(inside.red(), background.red());
    EXPECT_LT(inside.green(), background.green());
    EXPECT_NEAR(inside.green(), background.green() * 192 / 255, 2) << "a quarter opaque";
    EXPECT_EQ(shown.pixelColor(200, areaOf(selector)[0].y()), QColor(255, 0, 0)) << "outline";
    const QPoint mark = areaOf(selector)[0] + QPoint(-5, -4);  // left side of A's square
    EXPECT_GT(shown.pixelColor(mark).green(), shown.pixelColor(mark).red());
    EXPECT_EQ(shown.pixelColor(50, 50), before.pixelColor(50, 50));
}

} // namespace
