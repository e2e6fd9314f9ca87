// Windows the program places in the chart, one after another, as the chart
// places them again when it changes its size (the main window out of
// maximised and back): each keeps clear of those placed before it, though the
// route leaves room in one corner only.
#include "platform/WindowPlacement.h"

#include <QApplication>
#include <QMainWindow>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

using zelvo::platform::ClearBand;
using zelvo::platform::KeepClear;

namespace {

// A chart whose route covers all of it but the bottom left corner.
class CornerLeftClear : public zelvo::platform::PlacementGuide {
public:
    static constexpr int CornerWidth = 900, CornerHeight = 320;

    CornerLeftClear() : previous(zelvo::platform::setPlacementGuide(this)) {}
    ~CornerLeftClear() override { zelvo::platform::setPlacementGuide(previous); }
    CornerLeftClear(const CornerLeftClear&) = delete;
    CornerLeftClear& operator=(const CornerLeftClear&) = delete;

    std::optional<QRect> chartArea() const override { return area; }
    KeepClear keepClear() const override {
        const QRectF chart(area);
        const double cornerTop = chart.bottom() - CornerHeight, cornerRight = chart.left() + CornerWidth;
        // Legs across the chart above the corner, and down its right side.
        const double aboveHalf = (cornerTop - chart.top()) / 2.0, besideHalf = (chart.right() - cornerRight) / 2.0;
        const double acrossY = chart.top() + aboveHalf, downX = cornerRight + besideHalf;
        return {{{chart.left() + aboveHalf, acrossY}, {chart.right() - aboveHalf, acrossY}, aboveHalf},
                {{downX, cornerTop + besideHalf}, {downX, chart.bottom() - besideHalf}, besideHalf}};
    }

    QRect area;

private:
    const zelvo::platform::PlacementGuide* previous;
};

} // namespace

TEST(ClearPlaceInChart, WindowsPlacedAgainOneAfterAnotherHideNoneOfEachOther) {
    QMainWindow main;
    main.setGeometry(0, 0, 1600, 940);
    main.show();
    QCoreApplication::processEvents();
    CornerLeftClear chart;
    // The target list and the route information panel.
    QWidget list(&main, Qt::Tool), panel(&main, Qt::Tool);
    list.resize(755, 225);
    panel.resize(815, 270);
    struct Step {
        const char* name;
        QRect chart;
        std::vector<QWidget*> order;
    };
    const Step steps[] = {
        {"the list, then the panel opening by itself", QRect(0, 40, 1600, 900), {&list, &panel}},
        {"out of maximised", QRect(100, 140, 1200, 700), {&panel, &list}},
        {"maximised again", QRect(0, 40, 1600, 900), {&list, &panel}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        chart.area = step.chart;
        for (QWidget* window : step.order) {
            ASSERT_TRUE(zelvo::platform::placeInChart(window));
            window->show();
            QCoreApplication::processEvents();
        }
        const QRect a = list.frameGeometry(), b = panel.frameGeometry();
        EXPECT_TRUE(step.chart.contains(a)) << a.x() << "," << a.y();
        EXPECT_TRUE(step.chart.contains(b)) << b.x() << "," << b.y();
        EXPECT_FALSE(a.intersects(b)) << "the list at " << a.x() << "," << a.y() << ", the panel at " << b.x() << ","
                                      << b.y();
    }
}
