/*
 * Checks what the viewer draws, lists and collects from an engine double whose bands are filled by
 * hand. The fixture sets up a viewer at 56 N, 8 E and scale 50000 on a 200 by 100 client area, so
 * pixel (100, 50) is the centre. Tests put pointers to local objects into engine.bands under a
 * band's number, call the viewer and look at pixels, results or the engine's log. Drawing and
 * searching visit other bands on the way, so several tests check that the current band is
 * restored.
 */
#include "CM93e2/CM93e2Viewer.h"

#include "Cm93TestWorld.h"
#include "DepthDB/DepthRecord.h"
#include "Vector2D/GeoPosPolygon.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace zelvo::test;
using fake::Cm93Object;

namespace {

// The world is the base class so that its folders and engine exist before the viewer member is
// built on them, and outlive it.
struct Viewer : Cm93World {
    CM93e2Viewer viewer{engine};
    cm93::GeoPoint centre{cm93::deg2nrm(8.0), cm93::deg2nrm(56.0)};

    // EXPECT is used because gtest's ASSERT macros return from the function and cannot stand in a
    // constructor. Scale 50000 also makes the band of that number the current one.
    Viewer() {
        EXPECT_EQ(viewer.createEngine(folders.system, folders.maps, folders.attr), 0);
        viewer.setClientRect(0, 0, 200, 100);
        viewer.setCentre(56.0, 8.0);
        viewer.setScale(50000);
    }
    // The engine point `dx` pixels right and `dy` up of the centre.
    cm93::GeoPoint at(int dx, int dy) const {
        // Engine y grows upwards while client y grows downwards, so at(30, 20) shows at pixel
        // (130, 30). The units per pixel are fixed, whatever the scale.
        return {centre.x + dx * fake::FakeCm93Engine::UnitsPerPixel, centre.y + dy * fake::FakeCm93Engine::UnitsPerPixel};
    }
    std::vector<std::string> opened() const {
        std::vector<std::string> list;
        for (const std::string& line : engine.log)
            if (line.rfind("open ", 0) == 0) list.push_back(line);
        return list;
    }
};

// Builds an object of class 86 with one colour under attribute 59. The numbers are left to the
// caller because a missing one is itself a case: without 115 the range is 1.0, and without 58
// there is no sector.
Cm93Object light(int colour, std::vector<std::pair<int, float>> numbers, cm93::GeoPoint where) {
    Cm93Object object;
    object.code = 86;
    object.colours(59, {static_cast<std::uint8_t>(colour)});
    for (const auto& [code, value] : numbers) object.number(code, value);
    object.at({where});
    return object;
}

} // namespace

// Coarse bands come first so that finer ones paint over them, and bands finer than the current one
// stay closed: at 50000 the band 20000 is not opened. At 30000000 the current band is already the
// coarsest, so it is the only one.
TEST(CM93e2ViewerDrawingTest, DrawsTheCoarseBandsFirstAndTheCurrentBandLast) {
    const struct {
        double scale;
        std::vector<std::string> bands;
    } cases[] = {
        {30000000, {"open 20000000"}},
        {50000,
         {"open 20000000", "open 3000000", "open 1000000", "open 200000", "open 100000", "open 50000"}},
    };
    for (const auto& c : cases) {
        Viewer world;
        world.viewer.setScale(c.scale);
        world.engine.log.clear();
        QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        world.viewer.draw(painter);
        EXPECT_EQ(world.opened(), c.bands) << c.scale;
        EXPECT_EQ(world.viewer.getScaleBand(), cm93BandForScale(c.scale))
            << "the band is put back";
    }
}

TEST(CM93e2ViewerDrawingTest, EachBandIsDrawnAboutTheClientCentreWithYUpAndThePalette) {
    Viewer world;
    Cm93Object buoy;
    buoy.code = 5;  // palette entry 5: colour 5 of the day column, (5, 10, 15)
    buoy.at({world.at(30, 20)});
    world.engine.bands[50000] = {&buoy};
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QTransform before = painter.transform();
    world.viewer.draw(painter);
    EXPECT_EQ(painter.transform(), before) << "the painter's mapping is put back";
    painter.end();
    EXPECT_EQ(image.pixelColor(130, 30), QColor(5, 10, 15)) << "30 right and 20 up of (100, 50)";
    // This pixel mirrors the one above about the centre line and would be painted if y were not
    // turned over.
    EXPECT_EQ(image.pixelColor(130, 70), QColor(Qt::white));
    // Level: the exponent of band / scale less one; the depth values are set.
    EXPECT_NE(std::find(world.engine.log.begin(), world.engine.log.end(), "draw 5 level 0"), world.engine.log.end());
    EXPECT_NE(std::find(world.engine.log.begin(), world.engine.log.end(), "depths 4"), world.engine.log.end());
}

TEST(CM93e2ViewerDrawingTest, LightsOfTheDrawingBecomeSectors) {
    Viewer world;
    // Sector limits are in tenths of a degree and are turned by 180: 1200 gives 120 + 180 = 300,
    // and 2100 gives 210 + 180 = 390. The range is in tenths too, so 50 becomes 5.0.
    Cm93Object green = light(4, {{100, 1200}, {101, 2100}, {58, 2}, {115, 50}}, world.at(1, 1));
    green.text(72, "2").text(86, "5s");
    Cm93Object white = light(1, {{58, 1}}, world.at(2, 2));                 // no range: 1.0, all round
    Cm93Object noRange = light(3, {{58, 1}, {115, 0}}, world.at(3, 3));     // range 0: none
    Cm93Object noCharacter = light(3, {{115, 30}}, world.at(4, 4));         // no characteristic: none
    Cm93Object harbour;
    harbour.code = 1;
    harbour.text(80, "Harbour");
    Cm93Object red = light(3, {{58, 8}, {115, 40}}, world.at(5, 5));
    // Number 105 on a sub-object ends the reading of the group. The hidden light after it has a
    // characteristic and would otherwise give one more sector, with the default range of 1.0.
    Cm93Object stop;
    stop.code = 1;
    stop.number(105, 1);
    Cm93Object hidden = light(3, {{58, 1}}, world.at(6, 6));
    Cm93Object group;
    group.code = 2;
    group.subs = {&harbour, &red, &stop, &hidden};
    world.engine.bands[50000] = {&green, &white, &noRange, &noCharacter, &group};
    // The same light in a coarser band gives a sector of its own, which comes first because that
    // band is drawn first. With green, white and red from the current band this makes four.
    world.engine.bands[3000000] = {&white};

    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    world.viewer.draw(painter);
    std::vector<LightSector> sectors;
    world.viewer.getLightSectors(sectors);
    ASSERT_EQ(sectors.size(), 4u) << "the coarse band's light, then the current band's";
    const LightSector& g = sectors[1];
    EXPECT_EQ(g.colourCode, 2);
    EXPECT_NEAR(g.startBearing, 300.0, 1e-4);
    EXPECT_NEAR(g.endBearing, 390.0, 1e-4) << "bearings from the light, not reduced";
    EXPECT_NEAR(g.range, 5.0, 1e-6);
    EXPECT_EQ(g.label, "Fl2 5s ");
    EXPECT_NEAR(g.position.getLat(), cm93::nrm2deg(world.at(1, 1).y), 1e-9);
    EXPECT_EQ(sectors[2].colourCode, 1);
    EXPECT_DOUBLE_EQ(sectors[2].range, 1.0);
    EXPECT_DOUBLE_EQ(sectors[2].startBearing, 180.0);
    EXPECT_DOUBLE_EQ(sectors[2].endBearing, 540.0);
    EXPECT_EQ(sectors[3].label, "Harbour: Oc") << "a name goes before the lights after it";
    EXPECT_EQ(sectors[3].colourCode, 3);

    // The next drawing starts afresh.
    world.engine.bands.clear();
    world.viewer.draw(painter);
    world.viewer.getLightSectors(sectors);
    EXPECT_TRUE(sectors.empty());
}

// Three searches run in turn. At first the current band holds one object, too few, so the search
// moves to a coarser band and takes its two. Once that band is gone none has two, and the search
// falls back to the current band's single object. With every band empty a placeholder node comes
// back.
TEST(CM93e2ViewerDrawingTest, ObjectSearchTakesTheFirstBandWithTwoObjects) {
    Viewer world;
    Cm93Object one;
    one.code = 10;
    one.className = "BOYLAT";
    one.text(1, "red", "COLOUR").text(2, "", "");
    Cm93Object two = one;
    two.className = "";
    Cm93Object three = one;
    world.engine.bands[50000] = {&one};
    world.engine.bands[100000] = {&two, &three};
    MapObjectInfoNode node = world.viewer.getObjectInfo(QPoint(100, 50));
    EXPECT_EQ(node.getName(), "Objects found in CM93e2 Scale D");
    EXPECT_EQ(node.getValue(), "Objects nearby may be in another scale.");
    ASSERT_EQ(node.getChildren().size(), 2u);
    EXPECT_EQ(node.getChildren()[0].getName(), "-unknown-");
    EXPECT_EQ(node.getChildren()[0].getValue(),
              "COLOUR:\r\n  red\r\n<unknown>:\r\n  No Attributes assigned to this object\r\n");
    EXPECT_EQ(world.viewer.getScaleBand(), 50000u) << "band and scale put back";

    world.engine.bands.erase(100000);
    node = world.viewer.getObjectInfo(QPoint(100, 50));
    EXPECT_EQ(node.getName(), "Objects found in CM93e2 Scale E") << "no coarser band has two: the current one";
    ASSERT_EQ(node.getChildren().size(), 1u);
    EXPECT_EQ(node.getChildren()[0].getName(), "BOYLAT");

    world.engine.bands.clear();
    node = world.viewer.getObjectInfo(QPoint(100, 50));
    EXPECT_EQ(node.getName(), "<no information found>");
    EXPECT_EQ(node.getValue(), "<no value>");
}

// master and feature point at each other, as owner and sub-object, so a listing that followed both
// links blindly would never end. The hits feature and whole both resolve to master, and the two
// entries are not merged.
TEST(CM93e2ViewerDrawingTest, ObjectSearchListsOwnersWithTheirSubObjectsOnce) {
    Viewer world;
    Cm93Object master;
    master.code = 1;
    master.className = "master";
    Cm93Object feature;
    feature.code = 2;
    feature.className = "feature";
    feature.ownerObject = &master;
    Cm93Object part;
    part.code = 3;
    part.className = "part";
    part.ownerObject = &master;
    master.subs = {&feature, &part};
    Cm93Object whole;
    whole.code = 217;
    whole.ownerObject = &master;
    Cm93Object groupObject;
    groupObject.group = true;
    world.engine.bands[50000] = {&groupObject, &feature, &whole};
    world.viewer.setScale(40000000);  // the coarsest band: searched once
    world.engine.bands[20000000] = world.engine.bands[50000];
    const MapObjectInfoNode node = world.viewer.getObjectInfo(QPoint(100, 50));
    ASSERT_EQ(node.getChildren().size(), 2u) << "groups are skipped";
    const MapObjectInfoNode& first = node.getChildren()[0];
    EXPECT_EQ(first.getName(), "master") << "a feature is listed as its owner";
    EXPECT_TRUE(first.getChildren().empty()) << "sub-objects whose owner is being listed are not listed again";
    EXPECT_EQ(node.getChildren()[1].getName(), "master") << "class 217: its owner";
}

TEST(CM93e2ViewerDrawingTest, AreasCountOnlyInsideTheirOuterAndOutsideTheirInnerRings) {
    Viewer world;
    world.viewer.setScale(40000000);
    // An area with an outer ring of 40 x 40 pixels about the centre and a hole of 10 x 10.
    Cm93Object area;
    area.code = 42;
    area.className = "area";
    area.hitKind = cm93::MapObject::Area;
    area.hitBounds = {-20, -20, 20, 20};
    area.shape.status = 0;
    area.shape.type = cm93::Geometry::Area;
    // Two closed rings share this list, and each repeats its first point at the end. parts cuts
    // them apart by length: the first five points are the outer ring (0), the next five the hole
    // (1).
    area.shape.points = {world.at(-20, -20), world.at(20, -20), world.at(20, 20), world.at(-20, 20),
                         world.at(-20, -20), world.at(-5, -5),  world.at(5, -5),  world.at(5, 5),
                         world.at(-5, 5),   world.at(-5, -5)};
    area.shape.parts = {{5, 0}, {5, 1}};
    world.engine.bands[20000000] = {&area};
    // (110, 50) is 10 right of the centre, between the hole's edge at 5 and the outer edge at 20.
    // (100, 50) lies in the hole, and (119, 31) is 19 right and 19 up, just inside the corner.
    const struct {
        QPoint client;
        bool found;
    } cases[] = {{{100 + 10, 50}, true}, {{100, 50}, false}, {{100 + 19, 50 - 19}, true}};
    for (const auto& c : cases) {
        const MapObjectInfoNode node = world.viewer.getObjectInfo(c.client);
        EXPECT_EQ(node.getName() != "<no information found>", c.found) << c.client.x() << "," << c.client.y();
    }
    // Outside the bounding rectangle the ring is not asked: the engine's test decides.
    area.hitBounds = {-1, -1, 1, 1};
    // 30 pixels right is beyond the outer ring's 20 as well, so a hit shows that the ring was not
    // consulted. The band holds a pointer to area, so the new bounds apply without filling it
    // again.
    EXPECT_NE(world.viewer.getObjectInfo(QPoint(100 + 30, 50)).getName(), "<no information found>");
}

// Points on an edge or corner count as inside, and the direction of the ring makes no difference.
// The ring must be closed: open lacks the edge back to its first point, so even (5, 5) is not
// inside. diagonal is a triangle that reaches from -5 to 5 at y = 5, so (5, 5) is on its edge and
// (6, 5) is outside.
TEST(CM93e2ViewerDrawingTest, WindingTestOfClosedRings) {
    const std::vector<cm93::GeoPoint> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    const std::vector<cm93::GeoPoint> clockwise{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
    const std::vector<cm93::GeoPoint> open{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::vector<cm93::GeoPoint> diagonal{{0, 0}, {10, 10}, {-10, 10}, {0, 0}};
    const struct {
        const std::vector<cm93::GeoPoint>* ring;
        cm93::GeoPoint point;
        bool inside;
    } cases[] = {
        {&square, {5, 5}, true},     {&square, {10, 5}, true},     {&square, {15, 5}, false},
        {&square, {0, 0}, true},     {&square, {5, 0}, true},      {&square, {-1, 5}, false},
        {&clockwise, {5, 5}, true},  {&clockwise, {5, 11}, false}, {&open, {5, 5}, false},
        {&diagonal, {0, 5}, true},   {&diagonal, {5, 5}, true},    {&diagonal, {6, 5}, false},
        {&diagonal, {0, -1}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CM93e2Viewer::isInsidePolygon(*c.ring, c.point), c.inside) << c.point.x << "," << c.point.y;
}

TEST(CM93e2ViewerDrawingTest, DepthPointsAndLandComeFromEveryBandDownToTheCurrent) {
    Viewer world;
    Cm93Object coast;
    coast.code = 35;
    coast.at({world.at(1, 0), world.at(2, 0)}, cm93::Geometry::Line);
    Cm93Object contour;
    contour.code = 45;
    contour.number(113, 12.5f).at({world.at(3, 0)}, cm93::Geometry::Line);
    Cm93Object contourWithoutDepth;
    contourWithoutDepth.code = 45;
    contourWithoutDepth.at({world.at(4, 0)}, cm93::Geometry::Line);
    Cm93Object land;
    land.code = 81;
    land.at({world.at(0, 5), world.at(5, 5), world.at(5, 10), world.at(0, 5)}, cm93::Geometry::Area);
    Cm93Object other;
    other.code = 99;
    other.at({world.at(9, 9)});
    Cm93Object holder;
    holder.code = 98;
    // contour is in no band itself, so its depth can be found only by going down into sub-objects.
    holder.subs = {&contour};
    world.engine.bands[3000000] = {&coast, &land};
    world.engine.bands[50000] = {&holder, &contourWithoutDepth, &other};
    world.engine.bands[20000] = {&other};  // finer than the current band: not asked

    std::vector<DepthRecord> points;
    world.viewer.collectDepthPoints(points);
    // Two points come from coast, four from land including its repeated closing point, and one
    // from contour. The contour without number 113 and the object of class 99 give none.
    ASSERT_EQ(points.size(), 7u);
    EXPECT_DOUBLE_EQ(points[0].depth, 0.0);
    EXPECT_NEAR(points[0].longitude, cm93::nrm2deg(world.at(1, 0).x), 1e-9);
    EXPECT_DOUBLE_EQ(points[6].depth, 12.5) << "the sub-object of the current band, last";
    EXPECT_EQ(points[6].type, 0);

    std::vector<GeoPosPolygon> polygons;
    world.viewer.getClassAreaPolygons(polygons);
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(world.viewer.getScaleBand(), 50000u);
}
