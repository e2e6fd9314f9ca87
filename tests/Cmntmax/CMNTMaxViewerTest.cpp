/*
 * Exercises a chart viewer over fake chart components that record what they are asked, so a test
 * can judge both the returned codes and the calls that reached the components. Most tests build a
 * ViewerWorld, which starts the shared environment and then initialises the viewer, put objects,
 * dangers or failure codes into world.components and call the viewer. What is set on the viewer
 * shows up again in the components' view state or in the parameters handed over with a drawing.
 * The palette belongs to the shared environment and the safety options to a settings singleton, so
 * those are changed outside the viewer.
 */
#include "Cmntmax/CMNTMaxViewer.h"

#include "CMapTestWorld.h"
#include "platform/Cm93Engine.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace cmap;
using namespace cmaptest;

namespace {

// The same size as the pictures drawn into, so the pixel at (200, 150) that the tests read is the
// middle of the client area.
constexpr RECT kClient{0, 0, 400, 300};

// The components started and a viewer made over them.
struct ViewerWorld : CMapWorld {
    // A base is constructed before the members and destroyed after them, so the world exists for
    // as long as the viewer does.
    CMNTMaxViewer viewer;
    ViewerWorld() {
        // The environment has to be started first, because initialize fails when there are no
        // components. EXPECT is used since the ASSERT macros return from the function and cannot
        // stand in a constructor.
        EXPECT_EQ(startCMapEnvironment(), S_OK);
        EXPECT_EQ(viewer.initialize(), S_OK);
    }
    // Draws into a white 400 x 300 picture.
    QImage draw() {
        QImage target(400, 300, QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::white);
        QPainter painter(&target);
        lastResult = viewer.draw(painter, kClient);
        return target;
    }
    // draw hands back the picture, so the viewer's result is kept here for the caller to check.
    HRESULT lastResult = S_OK;
};

// Adds an object of class 75 with the attributes that make up a light sector: 75 is the colour,
// 178 the range, 136 and 137 the sector limits. One limit is a double and the other a float, so
// both number types have to be read.
std::shared_ptr<fake::FakeChartObject> light(ViewerWorld& world, int n, Variant colour, bool withSectors) {
    auto object = world.addChartObject(n, 75);
    object->attributeList = {{75, std::move(colour)}, {178, 12.0}};
    if (withSectors) {
        object->attributeList.emplace_back(136, 90.0);
        object->attributeList.emplace_back(137, 200.0f);
    }
    object->shape.kind = Outline::Point;
    object->shape.parts = {{ScreenPoint{10, 20}}};
    return object;
}

} // namespace

// Scales are clamped to the range from 1000 to 100000000: 500 is stored as 1000 and 200000000 as
// 100000000. A null pointer means that this part of the view stays as it is.
TEST(CMNTMaxViewerTest, TheScaleIsKeptWithinItsLimitsAndTheCentreReplaced) {
    ViewerWorld world;
    struct Case {
        std::uint32_t scale, stored;
    };
    for (const Case c : {Case{500, 1000}, Case{1000, 1000}, Case{50000, 50000}, Case{200000000, 100000000}}) {
        SCOPED_TRACE(c.scale);
        EXPECT_EQ(world.viewer.setScaleAndCentre(&c.scale, nullptr), S_OK);
        EXPECT_EQ(world.components.viewState.scale, c.stored);
    }
    const NrmPoint centre{cm93::deg2nrm(8.5), cm93::deg2nrm(54.25)};
    // The last case of the loop left the scale at 100000000, which is the value expected after
    // this call that passes only a centre.
    EXPECT_EQ(world.viewer.setScaleAndCentre(nullptr, &centre), S_OK);
    EXPECT_EQ(world.components.viewState.centre, centre);
    EXPECT_EQ(world.components.viewState.scale, 100000000u) << "no scale keeps the scale";
}

TEST(CMNTMaxViewerTest, AnUnchangedViewIsCopiedFromThePictureAndEveryChangeDrawsAgain) {
    ViewerWorld world;
    const QImage first = world.draw();
    EXPECT_EQ(world.lastResult, S_OK);
    EXPECT_EQ(world.components.drawings, 1);
    EXPECT_EQ(world.components.rendererDrawings, 1);
    EXPECT_NE(first.pixel(200, 150), QColor(Qt::white).rgb()) << "the chart reached the window";
    EXPECT_EQ(world.draw(), first);
    EXPECT_EQ(world.components.drawings, 1) << "the second paint copies the picture";

    const std::uint32_t scale = 20000;
    // Each entry alters something the finished picture depends on. The palette is set on the
    // shared environment and not on the viewer, so the viewer has to notice it by itself at the
    // next draw. The notice text is matched without regard to case.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"scale", [&] { world.viewer.setScaleAndCentre(&scale, nullptr); }},
        {"rotation", [&] { world.viewer.setRotation(30.0); }},
        {"presentation", [&] { world.viewer.selectPresentation(1); }},
        {"updating notice", [&] { world.viewer.onNotify(CMNTMaxViewer::UpdatingNotice, "cm93v3 Updating "); }},
        {"palette", [&] { CMapEnvironment::instance().setPalette(3); }},
    };
    int drawings = world.components.drawings;
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        change();
        world.draw();
        // One change costs exactly one drawing: the count goes up by one at the first paint, and
        // the second paint is a copy again.
        EXPECT_EQ(world.components.drawings, ++drawings);
        world.draw();
        EXPECT_EQ(world.components.drawings, drawings);
    }
    // Other notices leave the picture alone.
    world.viewer.onNotify(1, "CM93V3 UPDATING ");
    // This notice has the right id but lacks the blank at the end of the text, which is enough for
    // it not to count.
    world.viewer.onNotify(CMNTMaxViewer::UpdatingNotice, "CM93V3 UPDATING");
    world.draw();
    EXPECT_EQ(world.components.drawings, drawings);
}

TEST(CMNTMaxViewerTest, WithoutTheComponentsNothingIsDrawnIntoTheWindow) {
    CMapWorld world;
    cmap::NoComponents none;
    // Takes the place of the world's fake components until the end of the test, so that creating a
    // component fails as not registered.
    cmap::ScopedComponents standIn(none);
    startCMapEnvironment();
    CMNTMaxViewer viewer;
    EXPECT_EQ(viewer.initialize(), E_CLASS_NOT_REGISTERED);
    EXPECT_EQ(viewer.getView(), nullptr);
    QImage target(400, 300, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    {
        // The block ends the painter before the picture is read below.
        QPainter painter(&target);
        EXPECT_EQ(viewer.draw(painter, kClient), E_NOT_INITIALISED);
    }
    EXPECT_EQ(target.pixel(200, 150), QColor(Qt::white).rgb());
    const std::uint32_t scale = 5000;
    EXPECT_EQ(viewer.setScaleAndCentre(&scale, nullptr), E_NOT_INITIALISED);
    std::vector<Guid> chart, mariner;
    EXPECT_EQ(viewer.hitTest(kClient, QPoint(10, 10), chart, mariner), E_NOT_INITIALISED);
    std::vector<LightSector> sectors;
    EXPECT_EQ(viewer.collectLightSectors(kClient, sectors), E_NOT_INITIALISED);
}

TEST(CMNTMaxViewerTest, DisplayParametersFollowTheSettingsInTheirOrder) {
    ViewerWorld world;
    KernalSettings* settings = KernalSettings::getInstance();
    for (const bool boundaries : {false, true}) {
        SCOPED_TRACE(boundaries);
        settings->setShowMapBoundaries(boundaries);
        settings->setSafetyDepthTwoShadesOnly(true);
        world.viewer.refreshDisplayParameters();
        // The comparison covers order as well as content. Key 24 is present only while map
        // boundaries are off. The second pass expects a single set of keys again, so refreshing
        // has to rebuild the list and not append to it.
        std::vector<int> expected{78, 8, 9, 22, 10, 82, 25, 24, 0, 1, 2, 7, 3, 4, 63};
        if (boundaries) expected.erase(std::find(expected.begin(), expected.end(), 24));
        const DisplayParameters& parameters = world.viewer.getDisplayParameters();
        EXPECT_EQ(parameters.keys, expected);
        // Variants are equal only when they hold the same type, so these lines fix the stored
        // types too: an int32 for keys 10 and 3, a float for key 1.
        EXPECT_EQ(*parameters.find(10), Variant(std::int32_t{2}));
        EXPECT_EQ(*parameters.find(1), Variant(static_cast<float>(settings->getSafetyContour())));
        EXPECT_EQ(*parameters.find(3), Variant(std::int32_t{1}));
        EXPECT_TRUE(std::holds_alternative<AutomationDate>(*parameters.find(63)));
    }
    world.viewer.selectPresentation(1);
    EXPECT_EQ(*world.viewer.getDisplayParameters().find(10), Variant(std::int32_t{1}));
    // The drawing takes the parameters along and then empties the viewer's own list, so whatever
    // is to be read from that list must be read before draw.
    world.draw();
    ASSERT_EQ(world.components.drawParameters.size(), 1u);
    EXPECT_EQ(*world.components.drawParameters[0].find(10), Variant(std::int32_t{1}));
    EXPECT_TRUE(world.viewer.getDisplayParameters().keys.empty()) << "emptied after every drawing";
}

// Limits are turned by 180 degrees: 90 becomes 270 and 200 becomes 380. The end is not brought
// back under 360, which keeps it above the start. Colour 3 gives code 3, 4 gives 2 and 6 gives 0,
// while the list 1, 4 gives 1. An empty colour list or absent limits give no sector, yet the call
// still succeeds.
TEST(CMNTMaxViewerTest, LightsBecomeSectorsSeenFromTheSeaWithTheirColour) {
    ViewerWorld world;
    struct Case {
        const char* name;
        Variant colour;
        bool withSectors;
        int code;  // -1: no sector
    };
    const Case cases[] = {
        {"white", std::vector<std::uint8_t>{1, 4}, true, 1},
        {"red", std::vector<std::uint8_t>{3}, true, 3},
        {"green", std::uint8_t{4}, true, 2},
        {"yellow", std::vector<std::uint8_t>{6}, true, 0},
        {"no colour", std::vector<std::uint8_t>{}, true, -1},
        {"no sector limits", std::vector<std::uint8_t>{1}, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.components.chartObjects.clear();
        light(world, 1, c.colour, c.withSectors);
        // Collecting must leave the view state as it was, or the next paint would show a different
        // view.
        const ViewState before = world.components.viewState;
        std::vector<LightSector> sectors;
        EXPECT_EQ(world.viewer.collectLightSectors(kClient, sectors), S_OK);
        EXPECT_EQ(world.components.viewState, before);
        if (c.code < 0) {
            EXPECT_TRUE(sectors.empty());
            continue;
        }
        ASSERT_EQ(sectors.size(), 1u);
        EXPECT_EQ(sectors[0].colourCode, c.code);
        EXPECT_DOUBLE_EQ(sectors[0].startBearing, 270.0);
        EXPECT_DOUBLE_EQ(sectors[0].endBearing, 380.0);
        EXPECT_DOUBLE_EQ(sectors[0].range, 12.0);
        // The screen point (10, 20) comes back as 10000 and 20000 chart units, 1000 to the pixel.
        // Its x gives the longitude and its y the latitude.
        EXPECT_NEAR(sectors[0].position.getLat(), cm93::nrm2deg(20 * 1000), 1e-9);
        EXPECT_NEAR(sectors[0].position.getLon(), cm93::nrm2deg(10 * 1000), 1e-9);
    }
}

// The buoy is no light itself, but its members are searched. The wreck carries the same attributes
// and shape as the light, so only its class code 159 can keep it out. The member's limits 0 and 90
// are turned to 180 and 270.
TEST(CMNTMaxViewerTest, LightsAmongAnObjectsMembersAreFoundAndOtherClassesLeftOut) {
    ViewerWorld world;
    auto member = std::make_shared<fake::FakeChartObject>();
    member->code = 75;
    member->attributeList = {{75, std::vector<std::uint8_t>{3}}, {136, 0.0}, {137, 90.0}, {178, 5.0}};
    member->shape.parts = {{ScreenPoint{0, 0}}};
    auto buoy = world.addChartObject(2, 1);
    buoy->memberList = {member};
    auto wreck = world.addChartObject(3, 159);
    wreck->attributeList = member->attributeList;
    wreck->shape = member->shape;
    std::vector<LightSector> sectors;
    EXPECT_EQ(world.viewer.collectLightSectors(kClient, sectors), S_OK);
    ASSERT_EQ(sectors.size(), 1u);
    EXPECT_EQ(sectors[0].colourCode, 3);
    EXPECT_DOUBLE_EQ(sectors[0].endBearing, 270.0);
}

TEST(CMNTMaxViewerTest, HitTestingGivesChartAndMarinerIds) {
    ViewerWorld world;
    std::vector<Guid> chart, mariner;
    // A point with no object under it yields E_FAIL, not S_OK with empty lists.
    EXPECT_EQ(world.viewer.hitTest(kClient, QPoint(200, 150), chart, mariner), E_FAIL) << "empty sea";
    world.addChartObject(7, 43);
    auto mark = std::make_shared<fake::FakeChartObject>();
    mark->objectId = fake::objectGuid(9);
    world.components.marinerObjects.push_back(mark);
    EXPECT_EQ(world.viewer.hitTest(kClient, QPoint(200, 150), chart, mariner), S_OK);
    EXPECT_EQ(chart, std::vector<Guid>{fake::objectGuid(7)});
    EXPECT_EQ(mariner, std::vector<Guid>{fake::objectGuid(9)});
}

TEST(CMNTMaxViewerTest, TheGuardSectorLiesAheadAtTheRangeOfThePredictionTime) {
    ViewerWorld world;
    KernalSettings* settings = KernalSettings::getInstance();
    // With both danger options off, findDangers returns S_OK without asking the components for a
    // guard check.
    settings->setSafetyDepthShowDangerObjects(false);
    settings->setSafetyDepthShowDangerSectors(false);
    const NrmPoint position{cm93::deg2nrm(8.0), cm93::deg2nrm(54.0)};
    std::vector<Guid> chart, mariner;
    SafetyNavInfo info;
    EXPECT_EQ(world.viewer.findDangers(position, chart, mariner, info), S_OK);
    EXPECT_TRUE(world.components.guardPolygons.empty()) << "nothing to show, nothing checked";

    settings->setSafetyDepthShowDangerObjects(true);
    settings->setSafetyDepthShowDangerSectors(true);
    settings->setSafetyDepthUseFixedRange(false);
    settings->setSafetyDepthPredictionTime(30.0);
    settings->setSafetyDepthSectorAngle(20.0);
    world.viewer.setAntiGroundingParameters(10.0, 90.0, 12.0, 10.0, 45.0);
    // S_FALSE counts as success for SUCCEEDED, so a caller that needs to know whether something
    // was found has to compare the code itself.
    EXPECT_EQ(world.viewer.findDangers(position, chart, mariner, info), S_FALSE) << "checked, nothing found";
    ASSERT_EQ(world.components.guardPolygons.size(), 2u) << "chart and mariner objects";
    const std::vector<NrmPoint>& polygon = world.components.guardPolygons[0];
    // The polygon starts at the own position, followed by 20 more points. The range is speed times
    // prediction time: 12 over 30 minutes gives 6. The 20 degree sector lies evenly about course
    // 90, so its first corner is at bearing 80.
    ASSERT_EQ(polygon.size(), 21u);
    EXPECT_EQ(polygon.front(), position);
    EXPECT_DOUBLE_EQ(info.range, 6.0);
    EXPECT_DOUBLE_EQ(info.course, 90.0);
    // GeoPos takes the latitude first, NrmPoint the longitude.
    const GeoPos origin(54.0, 8.0);
    const GeoPos firstCorner = origin.rhumbDestination(80.0, 6.0);
    EXPECT_NEAR(polygon[1].x, cm93::deg2nrm(firstCorner.getLon()), 2);
    EXPECT_NEAR(polygon[1].y, cm93::deg2nrm(firstCorner.getLat()), 2);

    GuardResult danger;
    danger.objectId = fake::objectGuid(4);
    danger.nearestDistance = 1.0;
    // The bearing is in radians, here 90 degrees. Together with the distance of 1 it gives the
    // first danger position; the listed point at longitude 8.1 follows as the second.
    danger.nearestBearing = 3.14159265358979323846 / 2.0;
    danger.points = {NrmPoint{cm93::deg2nrm(8.1), cm93::deg2nrm(54.0)}};
    danger.sectors = {{cm93::deg2nrm(80.0), cm93::deg2nrm(100.0)}};
    world.components.chartDangers = {danger};
    SafetyNavInfo found;
    // Cleared so that the list compared below holds only what this call puts in.
    chart.clear();
    EXPECT_EQ(world.viewer.findDangers(position, chart, mariner, found), S_OK);
    EXPECT_EQ(chart, std::vector<Guid>{fake::objectGuid(4)});
    ASSERT_EQ(found.dangerObjects.size(), 2u);
    EXPECT_NEAR(found.dangerObjects[0].getLon(), origin.rhumbDestination(90.0, 1.0).getLon(), 1e-6);
    EXPECT_NEAR(found.dangerObjects[1].getLon(), 8.1, 1e-6);
    ASSERT_EQ(found.dangerSectors.getMergedSectors().size(), 1u);

    // A failing check is passed on as it is, so it cannot be mistaken for the S_FALSE of a check
    // that found nothing.
    world.components.guardResult = E_FAIL;
    SafetyNavInfo failedCheck;
    EXPECT_EQ(world.viewer.findDangers(position, chart, mariner, failedCheck), E_FAIL);
}

TEST(CMNTMaxViewerTest, TheQueryFilterAsksThePresentation) {
    CGeoDatabaseQueryFilter none(nullptr);
    // Starts as true, so a filter without a presentation has to write false itself.
    bool accepted = true;
    EXPECT_EQ(none.accept(nullptr, accepted), E_INVALIDARG);
    fake::FakeChartObject object;
    EXPECT_EQ(none.accept(&object, accepted), S_OK);
    EXPECT_FALSE(accepted) << "no presentation, nothing accepted";

    struct Hiding : PresentationFilter {
        HRESULT result = S_OK;
        int hidden = 0;
        // out arrives as 1, which means hidden, so an object stays hidden unless the presentation
        // writes 0.
        HRESULT test(ChartObject&, int, int& out) override {
            EXPECT_EQ(out, 1);
            out = hidden;
            return result;
        }
    };
    // Acceptance needs both a successful test and a 0 for hidden. If the presentation fails, the
    // object is left out even with 0, and accept still returns S_OK, so the failure does not show
    // in the returned code.
    for (const auto& [result, hidden, expected] :
         {std::tuple{S_OK, 0, true}, std::tuple{S_OK, 1, false}, std::tuple{E_FAIL, 0, false}}) {
        auto presentation = std::make_shared<Hiding>();
        presentation->result = result;
        presentation->hidden = hidden;
        CGeoDatabaseQueryFilter filter(presentation);
        EXPECT_EQ(filter.accept(&object, accepted), S_OK);
        EXPECT_EQ(accepted, expected);
    }
}
