// The ARPA/AIS instrument: radar sentences, the radar cursor, AIS reports applied
// to targets, removal of silent and distant targets, observers and sending
// addressed texts.
#include "AISReceiver/Arpa.h"
#include "ArpaTestSupport.h"

#include "ComPort/ComPort.h"
#include "Vector2D/Units.h"
#include "Vessel/VesselTestSupport.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using zelvo::test::nmeaFields;
using zelvo::test::RecordingArpaObserver;
using zelvo::test::RecordingTargetObserver;

// Class A reports: 219012345 at 55.0476 N 10.5939 E (2.856 nm north of the own
// ship), 257123450 at 55.05 N 10.60 E; the same 219012345 without a position.
const char* const classA219 = "!AIVDM,1,1,,A,13@oLv@51s0hOc`OOql3Jjdt0000,0*0C";
const char* const classA257 = "!AIVDM,1,1,,A,13m=TNP01E0hQN0OOwL4lSrt0000,0*3B";
const char* const classA219NoPosition = "!AIVDM,1,1,,A,13@oLv@01E<tSF0l4Q@4lSrt0000,0*1C";
// Static data of 257123450 in two sentences.
const char* const static257Part1 = "!AIVDM,2,1,3,B,53m=TNP2;=`0h5QW@00pu8@T>1=@580000000016<P,0*4B";
const char* const static257Part2 = "!AIVDM,2,2,3,B,D:<5G8NBPQDQiCP00000000000000,2*7E";
// Class B 244123456 at 55.02 N 10.55 E, heading not available, with its static
// data report parts.
const char* const classB244 = "!AIVDM,1,1,,A,B3`l7@00=8<4e87ofB1u7wg5h000,0*0E";
const char* const report24A = "!AIVDM,1,1,,A,H3`l7@1<D6098DE`D0000000000,2*4F";
const char* const report24B = "!AIVDM,1,1,,A,H3`l7@4U1234567@4ijkl01@N460,0*3A";
// Aid to navigation 992191234, type 22, at 55.01 N 10.58 E; base station 2190047
// at 57.23 N 12.058 E.
const char* const aidToNavigation = "!AIVDM,1,1,,A,E>j>S0c;Rab@1Pa24W0V0000000@H=kP?g@n000000g000,4*0F";
const char* const baseStation = "!AIVDM,1,1,,A,4025boivQG8N?Po<WPPgll100000,0*5A";

// The figures differ from one another where they can, so a swapped field shows up in the checks:
// range 2.5, bearing 045 true, speed 10.0, course 090 true, closest approach 0.5 in 12.0 minutes.
// The T after the name is the tracking status. The empty field behind it counts too: the variants
// below include a sentence cut off after its status, and that one is refused.
const char* const ttm7 = "$RATTM,07,2.5,045,T,10.0,090,T,0.5,12.0,N,HAVFRUE,T,,*00";

class ArpaTest : public zelvo::test::ArpaTestBase {
protected:
    // Measured afresh from the own ship's position, so a test can check where a target was placed
    // without relying on the range and bearing the target itself stores. The result is in nautical
    // miles.
    double distanceTo(const GeoPos& p) const {
        double course = 0, distance = 0;
        ownPosition().greatCircleCourseDistanceTo(p, course, distance);
        return distance;
    }
    // Counterpart of distanceTo: the initial great circle course from the own ship, in degrees
    // true.
    double courseTo(const GeoPos& p) const {
        double course = 0, distance = 0;
        ownPosition().greatCircleCourseDistanceTo(p, course, distance);
        return course;
    }
};

// --- radar sentences -------------------------------------------------------------

TEST_F(ArpaTest, TrackedTargetMessageCreatesAndPlacesATarget) {
    // Automatic tracking is what makes the kernel receive "start 7" for a new target. Tests that
    // leave the setting alone see no start call, yet still get an end call when the target goes.
    kernalSettings->setArpaTargetAutoTrack(true);
    feed(ttm7);
    ArpaTarget* target = arpa->findTarget(7);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->targetType, ArpaTarget::RadarTarget);
    EXPECT_NEAR(distanceTo(target->getPosition()), 2.5, 1e-9);
    EXPECT_NEAR(courseTo(target->getPosition()), 45.0, 1e-6);
    EXPECT_EQ(target->getBearing(), 45.0);
    EXPECT_EQ(target->getCourse(), 90.0);
    EXPECT_EQ(target->getSpeedMadeGood(), 10.0);
    EXPECT_EQ(target->getCPA(), 0.5);
    // The sentence gives the time to the closest approach in minutes, the target keeps it in
    // hours: 12.0 / 60 = 0.2.
    EXPECT_NEAR(target->getTCPA(), 0.2, 1e-12);
    // Marks the approach figures as the radar's own. It stays false when the sentence lacks the
    // time of the approach, as the variants below show.
    EXPECT_TRUE(target->radarCPA);
    EXPECT_EQ(target->getName(), "HAVFRUE");
    EXPECT_EQ(target->getStatus(), ArpaTarget::StatusTracking);
    EXPECT_NE(target->getSymbol(), nullptr);
    // One sentence gives exactly one notice, although it both creates the target and fills it in.
    EXPECT_EQ(windows.events, std::vector<std::string>{"updated 7"});
    EXPECT_EQ(kernel.calls, std::vector<std::string>{"start 7"});
}

TEST_F(ArpaTest, TrackedTargetMessageVariants) {
    // Expected values are in nautical miles, knots and degrees true, whatever the sentence uses.
    // Kilometres: 2.5 km is 2500 / 1851.852, about 1.35 nm, and 10 km/h becomes 5.4 kn. Relative
    // angles are added to the own heading and wrapped at 360: with heading 30, bearing 350 gives
    // 380 - 360 = 20 and course 340 gives 10. Status 1 is tracking, from T or t; Q gives 0.
    struct Case {
        const char* name;
        const char* sentence;
        double ownHeading;
        bool created;
        double range, bearing, speed, course, cpa;
        bool radarCPA;
        int status;
    } cases[] = {
        {"kilometres", "$RATTM,07,2.5,045,T,10.0,090,T,0.5,12.0,K,X,T,", 0, true, 2500 / 1851.852, 45, 10000 / 1851.852,
         90, 500 / 1851.852, true, 1},
        {"statute miles", "$RATTM,07,2.5,045,T,10.0,090,T,0.5,12.0,S,X,Q,", 0, true, 2.5 * 1609.344 / 1851.852, 45,
         10 * 1609.344 / 1851.852, 90, 0.5 * 1609.344 / 1851.852, true, 0},
        {"relative bearing and course", "$RATTM,07,2.5,350,R,10.0,340,R,0.5,12.0,N,X,t,", 30, true, 2.5, 20, 10, 10,
         0.5, true, 1},
        // A lost report of a target not known: nothing to update.
        {"lost", "$RATTM,07,2.5,045,T,10.0,090,T,0.5,12.0,N,X,L,", 0, false, 0, 0, 0, 0, 0, false, 0},
        {"approach without time", "$RATTM,07,2.5,045,T,10.0,090,T,0.5,,N,X,T,", 0, true, 2.5, 45, 10, 90, 0, false,
         1},
        {"optional fields empty", "$RATTM,07,2.5,045,T,,,,,,,,T,", 0, true, 2.5, 45, 0, 0, 0, false, 1},
        {"status empty", "$RATTM,07,2.5,045,T,10.0,090,T,0.5,12.0,N,X,,", 0, false, 0, 0, 0, 0, 0, false, 0},
        {"thirteen fields", "$RATTM,07,2.5,045,T,10.0,090,T,0.5,12.0,N,X,T", 0, false, 0, 0, 0, 0, 0, false, 0},
        {"bearing reference empty", "$RATTM,07,2.5,045,,10.0,090,T,0.5,12.0,N,X,T,", 0, false, 0, 0, 0, 0, 0, false,
         0},
    };
    // Every sentence names target 7, so each case gets an instrument of its own. With a shared
    // one, a target left by an earlier case would hide that a sentence was refused.
    for (const auto& c : cases) {
        Arpa fresh(&kernel, ArpaRegistryKey);
        fresh.newPosition(ownPosition());
        // The heading must be known before the sentence arrives, because relative bearings and
        // courses are converted while it is handled.
        fresh.newHeading(c.ownHeading);
        fresh.handleSentence(nmeaFields(c.sentence));
        ArpaTarget* target = fresh.findTarget(7);
        ASSERT_EQ(target != nullptr, c.created) << c.name;
        // A refused sentence leaves no target to look at. The assertion above has already made
        // sure that this was expected.
        if (!target) continue;
        EXPECT_NEAR(target->getRange(), c.range, 1e-9) << c.name;
        EXPECT_NEAR(target->getBearing(), c.bearing, 1e-9) << c.name;
        EXPECT_NEAR(target->getSpeedMadeGood(), c.speed, 1e-9) << c.name;
        EXPECT_NEAR(target->getCourse(), c.course, 1e-9) << c.name;
        EXPECT_NEAR(target->getCPA(), c.cpa, 1e-9) << c.name;
        EXPECT_EQ(target->radarCPA, c.radarCPA) << c.name;
        EXPECT_EQ(target->getStatus(), c.status) << c.name;
    }
}

TEST_F(ArpaTest, IgnoredNamesAndDistantNewTargets) {
    kernalSettings->setArpaTargetIgnoreName(true);
    feed(ttm7);
    // The sentence does carry the name HAVFRUE; the setting keeps it from reaching the target.
    EXPECT_EQ(arpa->findTarget(7)->getName(), "");

    // The limit of 5 nm counts only with the infinite distance switched off, so both settings are
    // needed here.
    kernalSettings->setArpaTargetMaxDistInfinite(false);
    kernalSettings->setArpaTargetMaxDist(5);
    feed("$RATTM,08,6.0,045,T,10.0,090,T,,,N,,T,");
    EXPECT_EQ(arpa->findTarget(8), nullptr);
    // A known target may move beyond the limit: it is updated, then removed.
    feed("$RATTM,09,4.5,045,T,10.0,090,T,,,N,,T,");
    // The limit is applied at two moments. For an unknown target it decides on creation, so 6.0 nm
    // above gives none. For target 9, created at 4.5 nm, the move to 5.5 nm is accepted as an
    // update, and the target goes at the next removal.
    feed("$RATTM,09,5.5,045,T,10.0,090,T,,,N,,T,");
    ASSERT_NE(arpa->findTarget(9), nullptr);
    EXPECT_EQ(arpa->findTarget(9)->getRange(), 5.5);
    arpa->removeExpiredTargets();
    EXPECT_EQ(arpa->findTarget(9), nullptr);
    // Target 7 at 2.5 nm is within the limit, so the removal picks out the distant target and does
    // not empty the list.
    EXPECT_NE(arpa->findTarget(7), nullptr);
    EXPECT_EQ(windows.events.back(), "lost 9");
    EXPECT_EQ(kernel.calls.back(), "end 9");
}

TEST_F(ArpaTest, RadarTargetMessage) {
    // The second field is the target number; range, bearing, course and speed are the fourth to
    // the seventh. There is no status field, yet the target counts as tracking at once.
    feed("$RARTA,0,12,X,3.0,120.0,200.0,8.5,1,2,3");
    ArpaTarget* target = arpa->findTarget(12);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->getRange(), 3.0);
    EXPECT_EQ(target->getBearing(), 120.0);
    EXPECT_EQ(target->getCourse(), 200.0);
    EXPECT_EQ(target->getSpeedMadeGood(), 8.5);
    EXPECT_EQ(target->getStatus(), ArpaTarget::StatusTracking);
    // Nine fields, or a required field empty: ignored.
    feed("$RARTA,0,13,X,3.0,120.0,200.0,8.5,1");
    feed("$RARTA,0,14,X,,120.0,200.0,8.5,1,2,3");
    EXPECT_EQ(arpa->findTarget(13), nullptr);
    EXPECT_EQ(arpa->findTarget(14), nullptr);
}

TEST_F(ArpaTest, RadarCursor) {
    arpa->newHeading(100.0);
    // H makes the cursor bearing relative to the heading: 300 + 100 = 400, less 360 gives 40.
    feed("$RARSD,,,,,,,,,1.5,300.0,,N,H,");
    ArpaCursor* cursor = arpa->getArpaCursor();
    ASSERT_NE(cursor, nullptr);
    EXPECT_NEAR(cursor->getBearing(), 40.0, 1e-9);
    EXPECT_EQ(cursor->getRange(), 1.5);
    EXPECT_NEAR(distanceTo(cursor->getPosition()), 1.5, 1e-6);

    arpa->newCourseMadeGood(200.0);
    // C takes the course made good as reference instead of the heading: 300 + 200 - 360 = 140. K
    // gives the range in kilometres, so 2.0 becomes about 1.08 nm. The checks below go through the
    // pointer fetched earlier, which holds because a new sentence updates the existing cursor in
    // place.
    feed("$RARSD,,,,,,,,,2.0,300.0,,K,C,");
    EXPECT_NEAR(cursor->getBearing(), 140.0, 1e-9);
    EXPECT_NEAR(cursor->getRange(), 2000 / 1851.852, 1e-9);

    // The age runs from the second sentence, as the clock stood still until here. The cursor must
    // still exist after 60 s and be gone after 61.001 s; asking for it is enough to find it
    // expired, without a call to removeExpiredTargets.
    clock.advance(60000);
    EXPECT_EQ(arpa->getArpaCursor(), cursor);
    clock.advance(1001);
    EXPECT_EQ(arpa->getArpaCursor(), nullptr);
}

TEST_F(ArpaTest, RadarCursorIsACrossOnTheChart) {
    kernalSettings->setArpaCursorSize(10);
    // Range and bearing zero put the cursor on the own ship, which is the centre of the view and
    // so pixel (50, 50) of the image.
    feed("$RARSD,,,,,,,,,0.0,0.0,,N,N,");
    ArpaCursor* cursor = arpa->getArpaCursor();
    ASSERT_NE(cursor, nullptr);
    const vesseltest::FlatChartView view(ownPosition(), 10.0, 100, 100);
    QImage image(100, 100, QImage::Format_ARGB32);
    // A new QImage has undefined contents. Filled with white, a pixel that differs afterwards must
    // have been drawn on.
    image.fill(Qt::white);
    QPainter painter(&image);
    cursor->paint(painter, nullptr); // no view: nothing
    cursor->paint(painter, &view);
    painter.end();
    const QRgb white = qRgb(255, 255, 255);
    // The arms reach about 10 pixels from the centre (50, 50), not 13.
    for (const QPoint& p : {QPoint(50, 41), QPoint(50, 59), QPoint(41, 50), QPoint(59, 50), QPoint(50, 50)})
        EXPECT_NE(image.pixel(p), white) << p.x() << "," << p.y();
    // Two points lie 13 pixels out and show that the arms end in time. (45, 45) lies between the
    // arms and shows that the shape is an upright cross, not a diagonal one or a filled square.
    for (const QPoint& p : {QPoint(50, 37), QPoint(63, 50), QPoint(45, 45)})
        EXPECT_EQ(image.pixel(p), white) << p.x() << "," << p.y();
}

TEST_F(ArpaTest, TargetsGetNewSymbolsFromTheTargetPresentation) {
    feed(ttm7);
    ArpaTarget* target = arpa->findTarget(7);
    ASSERT_NE(target->getSymbol(), nullptr);
    const MovingObjectSymbol* before = target->getSymbol();
    arpa->updateTargetSymbols();
    EXPECT_NE(target->getSymbol(), nullptr);
    // The symbol is replaced by a new object, not altered in place, so a symbol pointer must not
    // be kept across updateTargetSymbols. The old one is compared here as an address and not
    // followed.
    EXPECT_NE(target->getSymbol(), before);
}

TEST_F(ArpaTest, OwnTransponderReportsAreIgnored) {
    feed("!AIVDO,1,1,,A,13@oLv@51s0hOc`OOql3Jjdt0000,0*0E");
    feed("$GPGLL,5500.00,N,01035.63,E,120000,A");
    EXPECT_EQ(arpa->findTarget(219012345), nullptr);
    // Own transponder and position sentences are passed over silently. A received report that
    // can't be applied does leave a log line, as ReportsThatCreateNoTarget shows.
    EXPECT_TRUE(messagesOf("Arpa::parseVDM").empty());
    EXPECT_TRUE(messagesOf("AISReceiver::parseVDM").empty());
}

// --- AIS ---------------------------------------------------------------------

TEST_F(ArpaTest, ClassAReportCreatesAnAISTarget) {
    feed(classA219);
    ArpaTarget* target = arpa->findTarget(219012345);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->targetType, ArpaTarget::AISTarget);
    // A class A position report alone does not settle the station type. It becomes StationClassA
    // once the static data has arrived, see StaticDataCompletesAKnownTarget.
    EXPECT_EQ(target->aisStationType, ArpaTarget::StationUnknown);
    // Placed by bearing and range from the own ship: within centimetres.
    EXPECT_NEAR(target->getPosition().getLat(), 55.0476, 1e-5);
    EXPECT_NEAR(target->getPosition().getLon(), 10.5939, 1e-5);
    // The target is due north of the own ship at 55 N, and a degree of latitude is 60 nm: 0.0476 *
    // 60 = 2.856 nm.
    EXPECT_NEAR(target->getRange(), 0.0476 * 60, 1e-6);
    EXPECT_NEAR(target->getCourse(), 87.5, 1e-9);
    EXPECT_NEAR(target->getSpeedMadeGood(), 12.3, 1e-9);
    EXPECT_EQ(target->getHeading().value, 86.0);
    EXPECT_TRUE(target->classAReport.mmsiValid);
    EXPECT_EQ(target->getAISPositionReport().mmsi, 219012345);
    EXPECT_EQ(target->getAISCountry().country, "Denmark");
    EXPECT_EQ(windows.events, std::vector<std::string>{"updated 219012345"});
}

TEST_F(ArpaTest, NewAISTargetIsAcquiringForHalfTheRadarTimeout) {
    // The odd value pins down the rounding: half of 121 is taken as 60 whole seconds. With 60.5 s
    // the report at exactly 60000 ms would still find the target acquiring.
    targetSettings->setArpaTimeout(121); // half: 60 s
    feed(classA219);
    ArpaTarget* target = arpa->findTarget(219012345);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->getStatus(), ArpaTarget::StatusAcquiring);
    clock.advance(59999);
    feed(classA219);
    EXPECT_EQ(target->getStatus(), ArpaTarget::StatusAcquiring);
    clock.advance(1);
    // The status is checked after a new report each time, since the clock is moved without telling
    // the instrument.
    feed(classA219);
    EXPECT_EQ(target->getStatus(), ArpaTarget::StatusTracking);
}

TEST_F(ArpaTest, ReportsThatCreateNoTarget) {
    // No position, unknown MMSI.
    feed(classA219NoPosition);
    EXPECT_EQ(arpa->findTarget(219012345), nullptr);
    // Static data never creates a target.
    feed(static257Part1);
    feed(static257Part2);
    EXPECT_EQ(arpa->findTarget(257123450), nullptr);
    feed(report24A);
    EXPECT_EQ(arpa->findTarget(244123456), nullptr);
    // Beyond the maximum distance (2.856 nm away, limit 2 nm).
    kernalSettings->setArpaTargetMaxDistInfinite(false);
    kernalSettings->setArpaTargetMaxDist(2);
    feed(classA219);
    feed(aidToNavigation); // 0.6 nm away, but:
    EXPECT_EQ(arpa->findTarget(219012345), nullptr);
    EXPECT_NE(arpa->findTarget(992191234), nullptr);
    EXPECT_EQ(windows.events, std::vector<std::string>{"updated 992191234"});
    // Every report not applied leaves a log line.
    const auto lines = messagesOf("Arpa::parseVDM");
    // The five are the report without position, both parts of the static data, the static report
    // 24A and the class A report beyond 2 nm. The aid to navigation was applied and adds none.
    EXPECT_EQ(lines.size(), 5u);
    // The logged text has lost the leading "!" and everything from the "*" on.
    EXPECT_EQ(lines.front(), "fatal error, failed to parse AIS sentence: AIVDM,1,1,,A,13@oLv@01E<tSF0l4Q@4lSrt0000,0");
}

TEST_F(ArpaTest, PositionReportWithoutPositionUpdatesAKnownTarget) {
    feed(classA219);
    ArpaTarget* target = arpa->findTarget(219012345);
    const GeoPos placed = target->getPosition();
    feed(classA219NoPosition);
    // The target keeps its place while course and speed follow the new report. The stored report
    // is replaced as a whole, so its latitude is now marked invalid although the target still has
    // a position.
    EXPECT_EQ(target->getPosition(), placed);
    EXPECT_NEAR(target->getCourse(), 123.4, 1e-9);
    EXPECT_NEAR(target->getSpeedMadeGood(), 8.5, 1e-9);
    EXPECT_FALSE(target->classAReport.latitudeValid);
}

TEST_F(ArpaTest, StaticDataCompletesAKnownTarget) {
    feed(classA257);
    ArpaTarget* target = arpa->findTarget(257123450);
    ASSERT_NE(target, nullptr);
    RecordingTargetObserver tracker;
    tracker.setTarget(target);
    // Both records are emptied so that the counts below cover the static data alone.
    windows.events.clear();
    zelvo::test::removeLogFile();

    feed(static257Part1);
    EXPECT_TRUE(windows.events.empty());
    // The first part can't be applied by itself: no notice goes out and one log line is written.
    // The second part completes the message and brings the single update.
    EXPECT_EQ(messagesOf("Arpa::parseVDM").size(), 1u);
    feed(static257Part2);
    EXPECT_EQ(windows.events, std::vector<std::string>{"updated 257123450"});
    EXPECT_EQ(target->aisStationType, ArpaTarget::StationClassA);
    EXPECT_EQ(target->getName(), "NORDIC STAR");
    EXPECT_EQ(target->staticData.destination, "BERGEN");
    // Observers of the target hear of the name first and then of the details, and the details
    // already contain the new name.
    EXPECT_EQ(tracker.events, (std::vector<std::string>{
                                  "name NORDIC STAR",
                                  "details Navn     : NORDIC STAR\r\nCall Sign: LAXY4\r\nMMSI No. :257123450"}));
    EXPECT_EQ(target->getDescription(), "Class A\nMMSI: 257123450\nName: NORDIC STAR\nCountry: Norway");
    TargetPresentation info;
    ASSERT_TRUE(target->getTargetPresentation(info));
    EXPECT_TRUE(info.hasLengthAndWidth);
    EXPECT_EQ(info.length, 120.0);
    EXPECT_EQ(info.width, 22.0);
}

TEST_F(ArpaTest, ClassBTargetWithStaticDataReports) {
    feed(classB244);
    ArpaTarget* target = arpa->findTarget(244123456);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->aisStationType, ArpaTarget::StationClassB);
    EXPECT_NEAR(target->getCourse(), 200.1, 1e-9);
    // The heading is not available: it stays the course.
    EXPECT_NEAR(target->getHeading().value, 200.1, 1e-9);
    EXPECT_TRUE(target->classBReport.mmsiValid);

    feed(report24A);
    EXPECT_EQ(target->getName(), "SEA BREEZE");
    EXPECT_TRUE(target->staticData.nameValid);
    EXPECT_EQ(target->staticData.country, "Netherlands");
    EXPECT_EQ(target->staticData.mid, 244);
    // Part A brings the name, and country and MID follow from the MMSI, whose first three digits
    // are 244. The dimensions and the ship type stay invalid until part B arrives.
    EXPECT_FALSE(target->staticData.lengthValid);
    EXPECT_FALSE(target->staticData.shipTypeTextValid);

    feed(report24B);
    // Part B carries no name, so the two parts must be merged: overwriting the static data with
    // part B would lose the name from part A.
    EXPECT_EQ(target->staticData.name, "SEA BREEZE");
    EXPECT_EQ(target->staticData.callSign, "PD1234");
    EXPECT_EQ(target->staticData.length, 40);
    EXPECT_EQ(target->staticData.beam, 10);
    EXPECT_EQ(target->staticData.referenceOffsetAhead, 10);
    EXPECT_EQ(target->staticData.referenceOffsetToPort, 1);
    EXPECT_TRUE(target->staticData.referenceOffsetAheadValid);
    EXPECT_EQ(target->staticData.shipTypeText, "Vessel");
    EXPECT_EQ(target->staticData.shipTypeDetailText, "Pleasure craft");
    EXPECT_EQ(target->staticData.shipType, 0); // the code itself is not merged
    EXPECT_EQ(target->aisStationType, ArpaTarget::StationClassB);
}

TEST_F(ArpaTest, AidToNavigationAndBaseStation) {
    feed(aidToNavigation);
    ArpaTarget* aid = arpa->findTarget(992191234);
    ASSERT_NE(aid, nullptr);
    EXPECT_EQ(aid->aisStationType, ArpaTarget::StationAidToNavigation);
    EXPECT_EQ(aid->getName(), "WEST CARDINAL");
    EXPECT_EQ(aid->aidToNavigationReport.aidType, 22);
    EXPECT_EQ(aid->getStatus(), ArpaTarget::StatusAcquiring);
    clock.advance(200000);
    feed(aidToNavigation);
    // A class A target turns from acquiring to tracking when a report comes after half the
    // time-out. An aid to navigation does not make that change.
    EXPECT_EQ(aid->getStatus(), ArpaTarget::StatusAcquiring); // aids keep their status

    feed(baseStation);
    ArpaTarget* base = arpa->findTarget(2190047);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->aisStationType, ArpaTarget::StationBase);
    // Thirteen characters are "Base Station" and its line break, so the test pins the first line
    // and leaves the rest open.
    EXPECT_EQ(base->getDescription().substr(0, 13), "Base Station\n");
}

// Collision alarms are for vessels: a buoy right ahead and a base station close
// by raise none, a class A ship in the same place does.
TEST_F(ArpaTest, AidsToNavigationAndBaseStationsRaiseNoCollisionAlarm) {
    // The limits are wide on purpose. The base station is roughly 140 nm away, about 14 h at 10
    // kn, and has to fall within both limits; otherwise it would raise no alarm for the wrong
    // reason.
    targetSettings->setCpaLimit(200.0);
    targetSettings->setTcpaLimit(24 * 3600);
    feed(aidToNavigation);
    feed(baseStation);
    feed(classA219);
    std::vector<ArpaTarget*> targets;
    arpa->getTargets(targets);
    ASSERT_EQ(targets.size(), 3u);
    for (ArpaTarget* target : targets) {
        // The own ship heads for the target at 10 kn.
        double course = 0, distance = 0;
        ownPosition().greatCircleCourseDistanceTo(target->getPosition(), course, distance);
        // computeCPA does more than calculate: it also sets or withholds the alarm. The checks
        // after it prove that all three targets meet the conditions for one, which leaves the
        // station type as the reason for the difference.
        target->computeCPA(ownPosition(), course, 10.0);
        ASSERT_TRUE(target->isTCPAValid());
        EXPECT_GT(target->getTCPA(), 0.0);
        EXPECT_LT(std::fabs(target->getCPA()), 200.0);
    }
    EXPECT_FALSE(arpa->findTarget(992191234)->collisionAlarm);
    EXPECT_FALSE(arpa->findTarget(2190047)->collisionAlarm);
    EXPECT_TRUE(arpa->findTarget(219012345)->collisionAlarm);
    // The flag on the target and the list in the settings must agree: one entry, with the MMSI as
    // its id.
    const std::vector<AlarmEntry> alarms = kernalSettings->getAlarms();
    ASSERT_EQ(alarms.size(), 1u);
    EXPECT_EQ(alarms[0].id, 219012345);
}

TEST_F(ArpaTest, AddressedBinaryMessagesAreNotApplied) {
    feed("!AIVDM,1,1,,A,63@oLvDuCI7`040PDhht,2*0C");
    EXPECT_EQ(messagesOf("Arpa::processAISMessage"),
              std::vector<std::string>{"error, unknown AIS Message, messageId = 6"});
    // The message is decoded but has no handler, which gives two log lines: one naming the message
    // type and the general one for a report not applied.
    EXPECT_EQ(messagesOf("Arpa::parseVDM").size(), 1u);
}

TEST_F(ArpaTest, SentencesArriveThroughThePort) {
    ComPort port(0);
    arpa->setComPort(&port);
    port.notifyInstruments(classA219);
    EXPECT_NE(arpa->findTarget(219012345), nullptr);
    // The port is local to the test and the instrument belongs to the fixture, so the instrument
    // must let go of the port before the port is destroyed.
    arpa->setComPort(nullptr);
}

// SOG 1023 (102.3) and COG 3600 (360) say "not available": no measured 0, and not
// the motion an earlier report gave. Each case follows a report of 10 kn on 180.
TEST_F(ArpaTest, CourseAndSpeedNotAvailableAreNeitherZeroNorTheLastOnes) {
    const struct {
        const char* name;
        int messageType, speedTenths, courseTenths;
        bool course, speed; // available afterwards
        // Where a value is not available its getter is expected to give 0, so callers must ask
        // hasCourse or hasSpeed to tell that from a real 0. The last case is such a real 0: both
        // values given, both zero.
        double courseValue, speedValue;
    } cases[] = {
        {"class A, both not available", 1, 1023, 3600, false, false, 0, 0},
        {"class A, speed not available", 1, 1023, 450, true, false, 45.0, 0},
        {"class A, course not available", 1, 62, 3600, false, true, 0, 6.2},
        {"class A, both given", 1, 62, 450, true, true, 45.0, 6.2},
        {"class B, both not available", 18, 1023, 3600, false, false, 0, 0},
        {"class B, both given", 18, 0, 0, true, true, 0.0, 0.0},
    };
    targetSettings->setCpaLimit(0.5);
    targetSettings->setTcpaLimit(3600);
    for (const auto& c : cases) {
        zelvo::test::PositionReport report;
        report.messageType = c.messageType;
        report.mmsi = 244000001;
        // 2 nm north of the own ship.
        report.lat = OwnLatitude + 2.0 / 60.0;
        report.lon = OwnLongitude;
        // The first report gives 10 kn on 180, straight towards the own ship. Were it kept after a
        // "not available", the two would close at 20 kn and meet in 0.1 h instead of 0.2 h, which
        // the time check below would catch.
        report.speedTenths = 100;
        report.courseTenths = 1800;
        arpa->handleSentence(zelvo::test::positionReportFields(report));
        report.speedTenths = c.speedTenths;
        report.courseTenths = c.courseTenths;
        arpa->handleSentence(zelvo::test::positionReportFields(report));
        ArpaTarget* target = arpa->findTarget(244000001);
        ASSERT_NE(target, nullptr) << c.name;
        EXPECT_EQ(target->hasCourse(), c.course) << c.name;
        EXPECT_EQ(target->hasSpeed(), c.speed) << c.name;
        if (c.course) {
            EXPECT_NEAR(target->getCourse(), c.courseValue, 1e-9) << c.name;
        }
        EXPECT_NEAR(target->getSpeedMadeGood(), c.speedValue, 1e-9) << c.name;
        // Without a course and a speed the target is taken as at rest: the own
        // ship heading for it at 10 kn meets it in 2 / 10 h. With them it comes
        // on 045 at 6.2 kn (class A) or stays at 0 kn (class B).
        target->computeCPA(ownPosition(), 0.0, 10.0);
        // Both values are needed for a motion. With a speed of 6.2 kn but no course, the target
        // still counts as at rest.
        const double targetNorth = c.course && c.speed ? c.speedValue * std::cos(c.courseValue * std::numbers::pi / 180) : 0.0;
        const double targetEast = c.course && c.speed ? c.speedValue * std::sin(c.courseValue * std::numbers::pi / 180) : 0.0;
        // Relative velocity of the target: (targetNorth - 10, targetEast); from
        // (2, 0) it is closest after -(2 (targetNorth - 10)) / |v|^2 hours.
        const double vNorth = targetNorth - 10.0;
        // At rest: vNorth is -10, so the time is 20 / 100 = 0.2 h and the distance 0. With 6.2 kn
        // on 045 the target makes 4.38 kn north and 4.38 kn east; vNorth is -5.62, the time about
        // 0.221 h and the distance about 1.23 nm.
        const double tcpa = -2.0 * vNorth / (vNorth * vNorth + targetEast * targetEast);
        ASSERT_TRUE(target->isTCPAValid()) << c.name;
        EXPECT_NEAR(target->getTCPA(), tcpa, 1e-4) << c.name;
        EXPECT_NEAR(std::fabs(target->getCPA()),
                    std::hypot(2.0 + vNorth * tcpa, targetEast * tcpa), 1e-4) << c.name;
        // All cases use the same MMSI, so the instrument is made anew to forget the target. The
        // new one has no own position until it is given one, and it needs that to place the next
        // target.
        arpa.reset();
        arpa = std::make_unique<Arpa>(&kernel, ArpaRegistryKey);
        arpa->newPosition(ownPosition());
    }
}

// --- removal, observers, sending ----------------------------------------------

TEST_F(ArpaTest, SilentTargetsAreRemovedByTheirTimeout) {
    targetSettings->setArpaTimeout(120);
    targetSettings->setAisTimeout(240);
    feed("$RATTM,01,2.0,010,T,5.0,090,T,,,N,,T,");
    feed("$RATTM,02,2.0,020,T,5.0,090,T,,,N,,T,");
    feed(classA219);
    windows.events.clear();

    clock.advance(120000);
    arpa->removeExpiredTargets();
    // At exactly the time-out a target is still kept; one millisecond more and it goes.
    EXPECT_TRUE(windows.events.empty());
    // Both radar targets in one step, each with its own notice and their tracks
    // ended together; the AIS target stays.
    clock.advance(1);
    arpa->removeExpiredTargets();
    EXPECT_EQ(windows.events, (std::vector<std::string>{"lost 1", "lost 2"}));
    // Observers get a notice per target, but the kernel gets one call that names both. Automatic
    // tracking was not switched on here, so no start call precedes it.
    EXPECT_EQ(kernel.calls, (std::vector<std::string>{"end 1 2"}));
    EXPECT_NE(arpa->findTarget(219012345), nullptr);
    // The clock now stands at 240.001 s after the AIS report, just past the separate AIS time-out
    // of 240 s.
    clock.advance(120000);
    arpa->removeExpiredTargets();
    EXPECT_EQ(arpa->findTarget(219012345), nullptr);
}

// The radar reports a target lost until it gives up on it; the reports carry its
// last figures. They are no update: the target times out as its time-out says,
// and with it goes a collision alarm it had.
TEST_F(ArpaTest, LostReportsAreNoUpdateAndTheTargetTimesOut) {
    targetSettings->setArpaTimeout(120);
    targetSettings->setCpaLimit(1.0);
    targetSettings->setTcpaLimit(900);
    feed("$RATTM,05,2.0,010,T,5.0,190,T,0.4,6.0,N,,T,");
    ArpaTarget* target = arpa->findTarget(5);
    ASSERT_NE(target, nullptr);
    // The alarm comes from the radar's own figures: 0.4 nm is under the limit of 1.0, and 6.0
    // minutes are 360 s, under 900.
    ASSERT_TRUE(target->collisionAlarm);
    const long tracked = target->getLastUpdateTime();
    const GeoPos position = target->getPosition();

    // Forty lost reports, three seconds apart, fill exactly the 120 s. Their range, bearing and
    // approach differ from the tracking report, so a figure taken over by mistake would show
    // below.
    for (int second = 3; second <= 120; second += 3) {
        clock.advance(3000);
        feed("$RATTM,05,1.5,015,T,6.0,200,T,0.2,4.0,N,,L,");
        arpa->removeExpiredTargets();
    }
    // Looked up again because a removal in the loop would have left the old pointer dangling.
    target = arpa->findTarget(5);
    ASSERT_NE(target, nullptr) << "120 s after the last tracking report: not yet beyond the time-out";
    EXPECT_EQ(target->getStatus(), ArpaTarget::StatusLost);
    // The status is what a lost report changes; time, range, approach and position stay those of
    // the last tracking report.
    EXPECT_EQ(target->getLastUpdateTime(), tracked);
    EXPECT_EQ(target->getRange(), 2.0);
    EXPECT_EQ(target->getCPA(), 0.4);
    EXPECT_EQ(target->getPosition(), position);

    clock.advance(1);
    // A lost report immediately before the removal does not prolong the target's life.
    feed("$RATTM,05,1.5,015,T,6.0,200,T,0.2,4.0,N,,L,");
    arpa->removeExpiredTargets();
    EXPECT_EQ(arpa->findTarget(5), nullptr);
    EXPECT_TRUE(kernalSettings->getAlarms().empty());
    EXPECT_EQ(windows.events.back(), "lost 5");

    // Found again before its time-out, a target tracks on.
    feed("$RATTM,06,2.0,010,T,5.0,190,T,,,N,,T,");
    clock.advance(60000);
    feed("$RATTM,06,2.0,010,T,5.0,190,T,,,N,,L,");
    clock.advance(60000);
    feed("$RATTM,06,1.9,010,T,5.0,190,T,,,N,,T,");
    // Now 180 s have passed since the first report but 60 s since the last tracking one. The
    // target survives because the second T started the time-out again.
    clock.advance(60000);
    arpa->removeExpiredTargets();
    ASSERT_NE(arpa->findTarget(6), nullptr);
    EXPECT_EQ(arpa->findTarget(6)->getStatus(), ArpaTarget::StatusTracking);
    EXPECT_EQ(arpa->findTarget(6)->getRange(), 1.9);
}

// A target track recorder outlives no target: when the instrument goes with its
// targets (ports made anew, program end), their tracks end first, together.
TEST_F(ArpaTest, TheTracksOfTheTargetsEndWithTheInstrument) {
    feed("$RATTM,01,2.0,010,T,5.0,090,T,,,N,,T,");
    feed("$RATTM,02,2.0,020,T,5.0,090,T,,,N,,T,");
    feed(classA219);
    kernel.calls.clear();
    windows.events.clear();
    // Detached first, the observer must hear nothing of the removal, while the kernel still gets
    // its one call with the ids in ascending order.
    arpa->detachObserver(&windows);
    arpa.reset();
    EXPECT_EQ(kernel.calls, (std::vector<std::string>{"end 1 2 219012345"}));
    EXPECT_TRUE(windows.events.empty());
    // Leaves the fixture with a valid instrument again.
    arpa = std::make_unique<Arpa>(&kernel, ArpaRegistryKey);
}

TEST_F(ArpaTest, ObserversLearnOfEveryExistingTarget) {
    feed("$RATTM,01,2.0,010,T,5.0,090,T,,,N,,T,");
    feed("$RATTM,02,2.0,020,T,5.0,090,T,,,N,,T,");
    windows.events.clear();
    RecordingArpaObserver second;
    arpa->attachObserver(&second);
    const std::vector<std::string> both{"updated 1", "updated 2"};
    EXPECT_EQ(second.events, both);
    // Attaching an observer announces the targets to those already attached as well, so an
    // observer must cope with repeated notices for a target it knows.
    EXPECT_EQ(windows.events, both);
    // Attaching the same observer again or a null pointer has no effect: second receives no
    // further notices.
    arpa->attachObserver(&second);
    arpa->attachObserver(nullptr);
    EXPECT_EQ(second.events, both);
    // The observer is local and the instrument outlives it, so it has to be detached before the
    // test ends.
    arpa->detachObserver(&second);
}

TEST_F(ArpaTest, QueriesOverTheTargets) {
    feed("$RATTM,03,2.0,000,T,5.0,090,T,,,N,,T,");
    feed("$RATTM,01,4.0,000,T,5.0,090,T,,,N,,T,");
    // The list starts with an entry to show that getTargets replaces the contents and does not
    // append. The targets were fed as 3 and then 1, but come back sorted by id.
    std::vector<ArpaTarget*> list{nullptr};
    arpa->getTargets(list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->getId(), 1);
    EXPECT_EQ(list[1]->getId(), 3);
    // The point is 3.2 nm north: target 1 at 4.0 nm is 0.8 away, target 3 at 2.0 nm is 1.2 away.
    // Seen from the own ship, target 3 is the nearer.
    EXPECT_EQ(arpa->findNearestTarget(ownPosition().greatCircleDestination(0, 3.2))->getId(), 1);
    EXPECT_EQ(arpa->findNearestTarget(ownPosition())->getId(), 3);
    Arpa empty(nullptr, ArpaRegistryKey);
    EXPECT_EQ(empty.findNearestTarget(ownPosition()), nullptr);
}

TEST_F(ArpaTest, SendingAddressedTexts) {
    std::string error;
    // No port is set at this point either, so the message shows that the text is checked before
    // the port.
    EXPECT_FALSE(arpa->sendAISMessage("", 257123450, error));
    EXPECT_EQ(error, "can not send empty message");
    EXPECT_FALSE(arpa->sendAISMessage("HELLO", 257123450, error));
    EXPECT_EQ(error, "no comm port opened for the AIS instrument");

    ComPort port(0);
    arpa->setComPort(&port);
    // Emptied by hand, so the check below shows that a successful call writes no error text.
    error.clear();
    EXPECT_TRUE(arpa->sendAISMessage("HELLO", 257123450, error));
    EXPECT_EQ(error, "");
    const std::string& out = port.getOutputBuffer();
    // HELLO is sent in six-bit characters: H is 8, E 5, L 12 and O 15, written as 8, 5, <, < and
    // ?. Five characters fill 30 bits, which is five symbols with no fill bits, hence the 0.
    // Comparing the start of the buffer leaves the checksum out.
    EXPECT_EQ(out.rfind("!GPABM,1,1,0,257123450,0,12,85<<?,0*", 0), 0u) << out;
    EXPECT_EQ(out.substr(out.size() - 2), "\r\n");

    const std::string before = port.getOutputBuffer();
    EXPECT_FALSE(arpa->sendAISMessage(std::string(433, 'A'), 257123450, error));
    EXPECT_EQ(error, "message too long");
    // A text that is too long is refused as a whole, and nothing of it reaches the output buffer.
    EXPECT_EQ(port.getOutputBuffer(), before);
    arpa->setComPort(nullptr);
}

} // namespace
