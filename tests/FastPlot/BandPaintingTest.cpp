// Lines painted in bands on threads put exactly the pixels one painter puts:
// across the bands' edges, with every pen width, dashes, fills and note
// markers, and for lines that leave the picture. Painters that cannot be split
// paint once, themselves.
#include "FastPlot/BandPainting.h"
#include "FastPlot/FastLine.h"
#include "FastPlot/UserPlotSettings.h"
#include "FastPlotTestSupport.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace fastplot_test;

namespace {

class BandPaintingTest : public ::testing::Test {
protected:
    void SetUp() override {
        freshUserPlotSettings();
        UserPlotSettings::setTransparencyPercent(30);
    }
    void TearDown() override { UserPlotSettings::releaseAll(); }

    // 400 x 300 pixels of 100 a degree from 57 N, 9 E.
    TestPlotView view{9.0, 57.0, 100.0, 400, 300};
};

// Wandering lines of every width and style, some closed and filled, some with
// a note (whose marker may lie in a band the line itself does not reach), some
// reaching well outside the picture.
std::vector<FastLine> wanderingLines() {
    std::mt19937 random(5);
    std::uniform_real_distribution<double> start(-0.5, 3.5);
    std::normal_distribution<double> step(0.0, 0.08);
    std::vector<FastLine> lines;
    for (int i = 0; i < 40; ++i) {
        FastLine line;
        line.setId(i + 1);
        double lat = 57.0 - start(random) * 0.75;
        double lon = 9.0 + start(random);
        for (int k = 0; k < 60; ++k) {
            lat += step(random);
            lon += step(random);
            line.appendPoint(GeoPos(lat, lon));
        }
        line.setLineAttributes(UserLineAttributes(i % 5, i % 3 == 0 ? UserLineAttributes::Thin
                                                        : i % 3 == 1 ? UserLineAttributes::Medium
                                                                     : UserLineAttributes::Thick,
                                                  ColorRGBA(static_cast<std::uint8_t>(40 * (i % 6)), 90,
                                                            static_cast<std::uint8_t>(255 - 20 * (i % 9)), 255)));
        if (i % 7 == 3) line.setCloseLine(true);
        if (i % 11 == 5) line.setNoteId(3);
        lines.push_back(std::move(line));
    }
    return lines;
}

QImage blank() {
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(250, 240, 200));
    return image;
}

} // namespace

TEST_F(BandPaintingTest, LinesPaintedInBandsMatchOnePainterPixelForPixel) {
    const std::vector<FastLine> lines = wanderingLines();
    QImage alone = blank();
    {
        QPainter painter(&alone);
        for (const FastLine& line : lines) line.paint(painter, view, false, false);
    }
    for (const int bands : {2, 3, 8}) {
        QImage split = blank();
        QPainter painter(&split);
        BandPainting::paint(painter, bands, [&](QPainter& band, const QRect& rows) {
            for (const FastLine& line : lines)
                if (line.isPaintedIn(view, false))
                    line.paintClientPoints(band, view, line.createPen(), line.clientPoints(view), rows, false, false);
        });
        painter.end();
        EXPECT_TRUE(split == alone) << bands << " bands";
    }
}

TEST_F(BandPaintingTest, APainterThatCannotBeSplitPaintsOnceItself) {
    QImage premultiplied = blank();
    QImage plain(400, 300, QImage::Format_ARGB32);
    struct Case {
        const char* what;
        QImage* image;
        bool clipped;
        bool moved;
    };
    for (const Case& c : {Case{"not premultiplied", &plain, false, false}, Case{"clipped", &premultiplied, true, false},
                          Case{"transformed", &premultiplied, false, true}}) {
        QPainter painter(c.image);
        if (c.clipped) painter.setClipRect(0, 0, 400, 300);
        if (c.moved) painter.translate(3, 0);
        EXPECT_EQ(BandPainting::bandsFor(painter), 1) << c.what;
        int calls = 0;
        BandPainting::paint(painter, 4, [&](QPainter& band, const QRect& rows) {
            ++calls;
            EXPECT_EQ(&band, &painter) << c.what;
            EXPECT_TRUE(rows.contains(QRect(-100000, -100000, 200000, 200000))) << c.what;
        });
        EXPECT_EQ(calls, 1) << c.what;
    }
}
