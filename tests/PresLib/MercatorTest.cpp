// The Mercator view: projection both ways, the centre latitude's scale
// correction, the screen guard and what it answers about the chart.
#include "PresLib/FrozenCopyChecks.h"
#include "PresLib/PresLibTestSupport.h"
#include "Vector2D/Mercator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

using namespace preslibtest;

namespace {

// Drives a Mercator view built by MercatorFixture and checks its projection: round trips over a
// table of centres and scales, the stretch at 60 degrees north, and a frozen copy that must not
// follow its source. Further tests cover a screen without a usable size, a centre refused by the
// time gate, and the north-up answers. The gate test takes over the clock before the fixture
// builds the view, so only the time it advances itself counts.
struct ViewCase {
    const char* name;
    double latitude;
    double longitude;
    double scale;
};

void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }

class MercatorRoundTrip : public ::testing::TestWithParam<ViewCase> {};

TEST_P(MercatorRoundTrip, PixelsAndPositionsMapBackWithinOnePixel) {
    const ViewCase& c = GetParam();
    MercatorFixture f(1000, 800);
    f.library->setMapScaleAndCentre(c.scale, GeoPos(c.latitude, c.longitude));
    const Mercator& m = *f.library;
    // One pixel of projection coordinates, with margin for the truncation.
    const double pixelX = c.scale / m.getPixelsPerMetreX() / m.getCosineFactor();
    const double pixelY = c.scale / m.getPixelsPerMetreY() / m.getCosineFactor();
    for (int x = 0; x <= 1000; x += 125) {
        for (int y = 0; y <= 800; y += 100) {
            const QPoint p(x, y);
            const GeoPos position = m.client2Geo(p);
            const QPoint back = m.latLon2Client(position.getLat(), position.getLon());
            EXPECT_LE(std::abs(back.x() - x), 1) << x << "," << y;
            EXPECT_LE(std::abs(back.y() - y), 1) << x << "," << y;
            // The second trip starts from the whole pixel, and its result is compared in
            // projection metres. What the rounding lost may not exceed one pixel's worth on either
            // axis.
            const GeoPos again = m.client2Geo(back);
            EXPECT_LE(std::abs(again.getMercator().x - position.getMercator().x), pixelX * 1.01);
            EXPECT_LE(std::abs(again.getMercator().y - position.getMercator().y), pixelY * 1.01);
        }
    }
    // The middle of the 1000 x 800 client area has no tolerance: the centre must map to it
    // exactly.
    EXPECT_EQ(m.geo2Client(m.getMapCentre()), QPoint(500, 400));
}

INSTANTIATE_TEST_SUITE_P(Table, MercatorRoundTrip,
                         ::testing::Values(ViewCase{"home", 56.7125, 8.2152, 35000.0},
                                           ViewCase{"equatorHarbour", 0.0, 0.0, 1000.0},
                                           ViewCase{"southWest", -33.9, -70.5, 250000.0},
                                           ViewCase{"arcticOcean", 78.2, 15.6, 3000000.0},
                                           ViewCase{"wholeOcean", 10.0, 20.0, 40000000.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Mercator, AFrozenCopyPlacesPositionsAsTheViewDidWhenItWasMade) {
    const std::vector<preslibtest::FrozenCopyCase> rows = preslibtest::frozenCopyCases(40000000, 1000);
    for (const preslibtest::FrozenCopyCase& row : rows) {
        MercatorFixture f;
        Mercator& view = *f.library;
        view.setClientRect(row.client);
        view.setMapScaleAndCentre(row.scale, GeoPos(row.latitude, row.longitude));
        expectFrozenCopyHolds(
            view,
            [&] {
                // Scale, centre and client area all change, so a copy that still looked any of
                // them up in the view would place positions differently. setMapScaleAndCentre is
                // not held back by the centre gate, so this second move takes effect right after
                // the first.
                view.setMapScaleAndCentre(row.scale * 0.75, GeoPos(row.latitude + 0.01, row.longitude - 0.02));
                view.setClientRect(RECT{0, 0, 500, 700});
            },
            row.what);
    }
}

TEST(Mercator, AtSixtyNorthAPixelCoversTwiceTheProjectionMetres) {
    MercatorFixture f;
    f.library->setMapScaleAndCentre(50000.0, GeoPos(60.0, 5.0));
    const Mercator& m = *f.library;
    EXPECT_NEAR(m.getCosineFactor(), 0.5, 1e-12);
    // This point lies 100 pixels right of the centre at (500, 400). At 1:50000 and about 3692.3
    // pixels per metre that is 1354.2 m on the ground, and dividing by the cosine of 0.5 gives
    // 2708.3 projection metres.
    const GeoPos east = m.client2Geo(QPoint(600, 400));
    const double expected = 100.0 * 50000.0 / m.getPixelsPerMetreX() / 0.5;
    EXPECT_NEAR(east.getMercator().x - m.getMapCentre().getMercator().x, expected, 1e-6);
    // The axes have their own density: 1920 pixels on 520 mm give about 3692.3 per metre, 1080 on
    // 320 mm give 3375. Swapping them would skew the chart.
    EXPECT_NEAR(m.getPixelsPerMetreX(), 1920.0 / 520.0 * 1000.0, 1e-9);
    EXPECT_NEAR(m.getPixelsPerMetreY(), 1080.0 / 320.0 * 1000.0, 1e-9);
}

TEST(Mercator, ScreenOfZeroMillimetresCountsAsNinetySixDotsPerInch) {
    zelvo::platform::ScopedScreenPixelsOverride screen(1920, 1080);
    RecordingHost host;
    // One axis gets zero and the other a negative size, and both must take the same fallback of
    // about 3779.5 pixels per metre. Dividing by the sizes as given would make the density
    // infinite or negative.
    Mercator m(kMapViewKey, &host, 0, -3);
    const double expected = 96.0 / 25.4 * 1000.0;
    EXPECT_NEAR(m.getPixelsPerMetreX(), expected, 1e-9);
    EXPECT_NEAR(m.getPixelsPerMetreY(), expected, 1e-9);
    m.setClientRect(RECT{0, 0, 100, 100});
    EXPECT_TRUE(std::isfinite(m.client2Geo(QPoint(0, 0)).getLat()));
    EXPECT_GT(m.getMetresPerPixel(), 0.0);
    EXPECT_TRUE(std::isfinite(m.getMetresPerPixel()));
}

TEST(Mercator, DroppedCentreLeavesTheCosineFactorOfTheHeldCentre) {
    zelvo::platform::ScopedClockOverride clock(0);
    MercatorFixture f;
    ASSERT_TRUE(f.library->setMapCentre(GeoPos(60.0, 0.0)));
    clock.advance(50);
    // The refused centre lies on the equator, where the factor is 1. If the factor were updated
    // before the gate decided, it would no longer belong to the centre at 60 north that the view
    // still holds.
    EXPECT_FALSE(f.library->setMapCentre(GeoPos(0.0, 0.0)));
    EXPECT_NEAR(f.library->getCosineFactor(), 0.5, 1e-12);
    EXPECT_EQ(f.library->getMapCentre().getLat(), 60.0);
}

TEST(Mercator, StaysNorthUpAndDescribesOnlyItself) {
    MercatorFixture f;
    EXPECT_FALSE(f.library->setPresentationMode(1));
    // Setting a direction is accepted without an error but has no effect, so callers must read the
    // direction back rather than assume it.
    f.library->setUpDir(45.0);
    EXPECT_EQ(f.library->getUpDir(), 0.0);
    EXPECT_EQ(f.library->getPresentationMode(), 0);
    const MapObjectInfoNode info = f.library->getMapObjectInfo(GeoPos(12.0, 34.0));
    EXPECT_EQ(info, MapObjectInfoNode("Presentation Library", "Basic Mercator projection"));
    EXPECT_TRUE(info.getChildren().empty());
    EXPECT_TRUE(f.library->createLogoBitmap().isNull());
    EXPECT_FALSE(f.library->isTerrainBase());
}

} // namespace
