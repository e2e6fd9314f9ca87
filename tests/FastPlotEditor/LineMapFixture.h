#pragma once
// A fresh store holding one empty map, the window double over it, and lines
// stored there by the pixels of their points.
#include "EditorTestSupport.h"
#include "FastPlot/FastLine.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/FreshStore.h"

#include <QPoint>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace editor_test {

using Pixels = std::vector<QPoint>;

class LineMapFixture : public ::testing::Test {
protected:
    static constexpr const char* kMap = "Kort";

    void SetUp() override {
        fastplot_test::restartStore();
        ASSERT_EQ(FastPlotDB::createNewMap(kMap, 0), kMap);
    }
    // dress gives the line what it carries beyond its points.
    std::int32_t storeLine(const Pixels& pixels, const std::function<void(FastLine&)>& dress = {}) {
        FastLine line;
        for (const QPoint& p : pixels) line.appendPoint(window.at(p.x(), p.y()));
        if (dress) dress(line);
        EXPECT_TRUE(FastPlotDB::addFastLine(kMap, line));
        return line.getId();
    }
    GeoPos at(int x, int y) const { return window.at(x, y); }

    ::testing::NiceMock<MockEditorWindow> window{10.0, 56.0, 1000.0};
};

} // namespace editor_test
