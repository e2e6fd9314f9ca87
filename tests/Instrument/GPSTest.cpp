#include "ComPort/ComPort.h"
#include "Instrument/GPS.h"
#include "InstrumentTestSupport.h"
#include "KernalSettings/KernalSettings.h"
#include "Registry/Registry.h"
#include "platform/SettingsStore.h"
#include "platform/Clock.h"

#include <cmath>
#include <functional>
#include <optional>
#include <gtest/gtest.h>

using namespace instrumenttest;
using zelvo::platform::ScopedClockOverride;

namespace {

constexpr double Tolerance = 1e-9;

bool hasAlarm(int kind, int id, const std::string& text) {
    for (const AlarmEntry& e : KernalSettings::getInstance()->getAlarms())
        if (e.kind == kind && e.id == id && e.text == text) return true;
    return false;
}

} // namespace

TEST(GPSTest, RegistryKeysOfTheNumbers) {
    EXPECT_EQ(GPS::createGpsRegId(0), "SOFTWARE\\Zelvo\\Zelvo-C III\\Primary GPS");
    EXPECT_EQ(GPS::createGpsRegId(1), "SOFTWARE\\Zelvo\\Zelvo-C III\\Secondary GPS");
    EXPECT_EQ(GPS::createGpsRegId(2), "SOFTWARE\\Zelvo\\Zelvo-C III\\Unknown GPS");
}

TEST(GPSTest, NewGpsStartsAtItsDefaultsAndWritesItsDatum) {
    GPS gps(0);
    EXPECT_DOUBLE_EQ(gps.getPosition().getLat(), 56.7);
    EXPECT_DOUBLE_EQ(gps.getPosition().getLon(), 8.22);
    EXPECT_EQ(gps.getPosType(), GPS::PosTypeGLL);
    EXPECT_EQ(gps.getDatum().getDescription(), "WGS 1984 - WGS 84 - Global Definition");
    std::string stored;
    EXPECT_TRUE(readRegistryString(gps.getGpsRegId(), "datum", stored));
    EXPECT_EQ(stored, "WGS 1984 - WGS 84 - Global Definition");
}

TEST(GPSTest, StoredPositionTypeAndPositionAreReadBack) {
    const std::string key = GPS::createGpsRegId(1);
    const struct {
        int stored, read;
    } types[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 1}, {-1, 1}};
    writeRegistryDouble(key, "lat", -33.5);
    writeRegistryDouble(key, "lon", 151.25);
    for (const auto& t : types) {
        writeRegistryInt(key, "pos type", t.stored);
        GPS gps(1);
        EXPECT_EQ(gps.getPosType(), t.read) << t.stored;
        EXPECT_DOUBLE_EQ(gps.getPosition().getLat(), -33.5);
        EXPECT_DOUBLE_EQ(gps.getPosition().getLon(), 151.25);
    }
    // Without "lon" the stored latitude is not used either.
    zelvo::platform::SettingsStore::instance().deleteValue(key, "lon");
    GPS gps(1);
    EXPECT_DOUBLE_EQ(gps.getPosition().getLat(), 56.7);
}

TEST(GPSTest, GllFixInDegreesAndMinutes) {
    GPS gps(0);
    GPSRecorder recorder;
    gps.attachObserver(&recorder);
    gps.handleSentence(fieldsOf("$GPGLL,5542.1234,N,01203.5000,E"));
    ASSERT_EQ(recorder.positions.size(), 2u);
    EXPECT_NEAR(gps.getPosition().getLat(), 55.0 + 42.1234 / 60.0, Tolerance);
    EXPECT_NEAR(gps.getPosition().getLon(), 12.0 + 3.5 / 60.0, Tolerance);
    EXPECT_EQ(recorder.positions.back(), gps.getPosition());

    gps.setPosType(GPS::PosTypeGGA);
    gps.handleSentence(fieldsOf("$GPGLL,5000.0,N,01000.0,E"));
    EXPECT_EQ(recorder.positions.size(), 2u);
    int stored = 0;
    EXPECT_TRUE(readRegistryInt(gps.getGpsRegId(), "pos type", stored));
    EXPECT_EQ(stored, 2);
}

TEST(GPSTest, PositionSentencesByTypeHemisphereAndRange) {
    const struct {
        int posType;
        const char* sentence;
        bool taken;
        double lat, lon;
    } cases[] = {
        {1, "$GPGLL,5530.0,s,01030.0,E", true, -55.5, 10.5},
        {1, "$GPGLL,5530.0,N,01030.0,EW", true, 55.5, -10.5},
        {1, "$GPGLL,5530.0,,01030.0,*00", true, 55.5, 10.5}, // empty hemisphere fields
        {1, "$gpgll,5530.0,N,01030.0,E", false, 0, 0},   // the formatter test is case-sensitive
        {1, "$IIGLL,5530.0,N,01030.0,E", true, 55.5, 10.5},
        {1, "$GPGLL,5530.0,N,01030.0", false, 0, 0},     // too short
        {1, "$GPGLL,,N,01030.0,E", false, 0, 0},
        {1, "$GPGLL,9000.0,N,01030.0,E", false, 0, 0},   // latitude 90 refused
        {1, "$GPGLL,8959.0,N,18000.0,W", true, 89.0 + 59.0 / 60.0, -180.0},
        {1, "$GPGLL,5530.0,N,18000.6,E", false, 0, 0},
        {1, "$GPGLL,nan,N,01030.0,E", false, 0, 0},
        {2, "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", true, 48.0 + 7.038 / 60.0, 11.0 + 31.0 / 60.0},
        {2, "$GPGGA,123519,4807.038,N,01131.000", false, 0, 0},
        {3, "$GPRMC,123519,A,4807.038,N,01131.000,W,022.4", true, 48.0 + 7.038 / 60.0, -(11.0 + 31.0 / 60.0)},
        {3, "$GPRMC,123519,A,4807.038,N,01131.000,W", false, 0, 0},          // 7 fields: RMC needs 8
        {3, "$GPGGA,123519,4807.038,N,01131.000,E,1,08", false, 0, 0},
        {4, "$GPGLL,5530.0,N,01030.0,E", false, 0, 0},
    };
    for (const auto& c : cases) {
        GPS gps(0);
        gps.setPosType(c.posType);
        GPSRecorder recorder;
        gps.attachObserver(&recorder);
        gps.handleSentence(fieldsOf(c.sentence));
        EXPECT_EQ(recorder.positions.size(), c.taken ? 2u : 1u) << c.sentence;
        if (c.taken) {
            EXPECT_NEAR(gps.getPosition().getLat(), c.lat, Tolerance) << c.sentence;
            EXPECT_NEAR(gps.getPosition().getLon(), c.lon, Tolerance) << c.sentence;
        }
        gps.detachObserver(&recorder);
    }
}

TEST(GPSTest, FixMarkedInvalidDoesNotMoveTheOwnShip) {
    ScopedClockOverride clock(100000);
    const struct {
        int posType;
        const char* sentence;
        bool taken;
    } cases[] = {
        {1, "$GPGLL,5530.0,N,01030.0,E,123519,A,A", true},
        {1, "$GPGLL,5530.0,N,01030.0,E,123519,V", false},
        {1, "$GPGLL,5530.0,N,01030.0,E,123519,V\r", false},
        {1, "$GPGLL,5530.0,N,01030.0,E,123519,A,N", false},
        {2, "$GPGGA,123519,5530.0,N,01030.0,E,0,00,,,M,,M,,", false},
        {2, "$GPGGA,123519,5530.0,N,01030.0,E,2,08,0.9,5.0,M,46.9,M,,", true},
        {3, "$GPRMC,123519,V,5530.0,N,01030.0,E,022.4,084.4,230394,003.1,W", false},
        {3, "$GPRMC,123519,A,5530.0,N,01030.0,E,022.4,084.4,230394,003.1,W,N", false},
        {3, "$GPRMC,123519,A,5530.0,N,01030.0,E,022.4,084.4,230394,003.1,W,A", true},
    };
    for (const auto& c : cases) {
        zelvo::platform::SettingsStore::instance().deleteKey(GPS::createGpsRegId(0)); // no remembered position
        GPS gps(0);
        gps.setPosType(c.posType);
        clock.advance(20000);
        gps.handleSentence(fieldsOf(c.sentence));
        EXPECT_EQ(gps.getPositionStatus(), c.taken ? InputStatusOk : InputStatusNone) << c.sentence;
        EXPECT_EQ(std::abs(gps.getPosition().getLat() - 55.5) < 1e-9, c.taken) << c.sentence;
        if (c.posType == GPS::PosTypeRMC) {
            EXPECT_EQ(gps.getCourseSpeedStatus(), c.taken ? InputStatusOk : InputStatusNone) << c.sentence;
        }
    }
}

namespace {

// What a course and speed sentence brings: speed and course, a speed alone (the
// receiver has no course any more), or nothing at all (no stamp, no observer
// call).
enum class Brings { Nothing, SpeedOnly, SpeedAndCourse };

struct CourseSpeedCase {
    int posType;
    const char* sentence;
    Brings brings;
    double speed, course; // knots, degrees true, when brought
};

// Course and speed before each sentence: 9 kn on 9 degrees brought 20 s earlier
// by a sentence of the same kind (RMC with "pos type" 3, else VTG), so that the
// status tells whether the sentence counted as input.
void expectCourseAndSpeed(const CourseSpeedCase& c, const std::function<void(GPS&)>& feed) {
    ScopedClockOverride clock(100000);
    GPS gps(0);
    gps.setPosType(c.posType);
    gps.handleSentence(fieldsOf(c.posType == GPS::PosTypeRMC
                                    ? "$GPRMC,123519,A,4807.038,N,01131.000,E,9.0,9.0,230394"
                                    : "$GPVTG,9.0,T,,M,9.0,N,,K"));
    ASSERT_TRUE(gps.hasCourse());
    GPSRecorder recorder;
    gps.attachObserver(&recorder);
    clock.advance(20000);
    feed(gps);
    switch (c.brings) {
    case Brings::Nothing:
        EXPECT_EQ(recorder.speedCourse.size(), 1u) << c.sentence; // the attach only
        EXPECT_TRUE(recorder.speeds.empty()) << c.sentence;
        EXPECT_DOUBLE_EQ(gps.getSpeed(), 9.0) << c.sentence;
        EXPECT_TRUE(gps.hasCourse()) << c.sentence;
        EXPECT_DOUBLE_EQ(gps.getCourse(), 9.0) << c.sentence;
        EXPECT_EQ(gps.getCourseSpeedStatus(), InputStatusNone) << c.sentence;
        break;
    case Brings::SpeedOnly:
        // The speed is fresh, the course is gone: not shown, not steered by, and
        // the pair no longer counts as fully in.
        EXPECT_EQ(recorder.speedCourse.size(), 1u) << c.sentence;
        ASSERT_EQ(recorder.speeds.size(), 1u) << c.sentence;
        EXPECT_NEAR(recorder.speeds[0], c.speed, Tolerance) << c.sentence;
        EXPECT_FALSE(recorder.courseKnownWithSpeed[0]) << c.sentence;
        EXPECT_NEAR(gps.getSpeed(), c.speed, Tolerance) << c.sentence;
        EXPECT_FALSE(gps.hasCourse()) << c.sentence;
        EXPECT_EQ(gps.getCourseSpeedStatus(), InputStatusOld) << c.sentence;
        break;
    case Brings::SpeedAndCourse:
        ASSERT_EQ(recorder.speedCourse.size(), 2u) << c.sentence;
        EXPECT_TRUE(recorder.speeds.empty()) << c.sentence;
        EXPECT_NEAR(recorder.speedCourse[1].first, c.speed, Tolerance) << c.sentence;
        EXPECT_NEAR(recorder.speedCourse[1].second, c.course, Tolerance) << c.sentence;
        EXPECT_NEAR(gps.getSpeed(), c.speed, Tolerance) << c.sentence;
        EXPECT_TRUE(gps.hasCourse()) << c.sentence;
        EXPECT_NEAR(gps.getCourse(), c.course, Tolerance) << c.sentence;
        EXPECT_EQ(gps.getCourseSpeedStatus(), InputStatusOk) << c.sentence;
        break;
    }
}

} // namespace

TEST(GPSTest, CourseAndSpeedAreTakenOnlyAsFarAsTheSentenceCarriesThem) {
    const CourseSpeedCase cases[] = {
        {1, "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K", Brings::SpeedAndCourse, 5.5, 54.7},
        {1, "$GPVTG,054.7,T,,M,,N,10,K", Brings::SpeedAndCourse, 5.399999568, 54.7},
        {1, "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K,A", Brings::SpeedAndCourse, 5.5, 54.7},
        {1, "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K,D\r", Brings::SpeedAndCourse, 5.5, 54.7},
        // The magnetic course is no course over ground: it is off by the variation.
        {1, "$GPVTG,,T,034.4,M,005.5,N,010.2,K", Brings::SpeedOnly, 5.5, 0},
        // A receiver without a fix: empty fields and mode N are no data.
        {1, "$GPVTG,,T,,M,,N,,K,N", Brings::Nothing, 0, 0},
        {1, "$GPVTG,,T,,M,,N,,K", Brings::Nothing, 0, 0},
        {1, "$GPVTG", Brings::Nothing, 0, 0},
        {1, "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K,N", Brings::Nothing, 0, 0},
        // A course without any speed is not taken either.
        {1, "$GPVTG,054.7,T,034.4,M,,N,,K,A", Brings::Nothing, 0, 0},
        {3, "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394", Brings::SpeedAndCourse, 22.4, 84.4},
        // At rest receivers leave the course empty: the speed still counts.
        {3, "$GPRMC,123519,A,4807.038,N,01131.000,E,0.012,,230420,,,D", Brings::SpeedOnly, 0.012, 0},
        {3, "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4", Brings::SpeedOnly, 22.4, 0},
        {3, "$GPRMC,123519,A,4807.038,N,01131.000,E,,084.4,230394", Brings::Nothing, 0, 0},
        {3, "$GPRMC,123519,A,4807.038,N,01131.000,E,,,230394,,,N", Brings::Nothing, 0, 0},
        {3, "$GPRMC,123519,V,4807.038,N,01131.000,E,022.4,084.4,230394", Brings::Nothing, 0, 0},
    };
    for (const CourseSpeedCase& c : cases)
        expectCourseAndSpeed(c, [&](GPS& gps) { gps.handleSentence(fieldsOf(c.sentence)); });
}

// Sentences as receivers sent them, with their checksums, through the port as
// they arrive on the line.
TEST(GPSTest, RecordedReceiverSentencesThroughThePort) {
    const CourseSpeedCase cases[] = {
        // A receiver without a fix, every second.
        {1, "$GPVTG,,T,,M,,N,,K,N*2C", Brings::Nothing, 0, 0},
        {3, "$GPRMC,123519,V,,,,,,,230394,,,N*51", Brings::Nothing, 0, 0},
        // At rest: a speed and no course.
        {3, "$GNRMC,211241.00,A,5957.99925,N,01045.52870,E,0.012,,230420,,,D*62", Brings::SpeedOnly, 0.012, 0},
        {1, "$GNVTG,,T,,M,0.011,N,0.020,K,A*3F", Brings::SpeedOnly, 0.011, 0},
        // Under way.
        {3, "$GPRMC,083559.00,A,4717.11437,N,00833.91522,E,0.004,77.52,091202,,,A*57", Brings::SpeedAndCourse, 0.004,
         77.52},
        {1, "$GPVTG,77.52,T,,M,0.004,N,0.008,K,A*06", Brings::SpeedAndCourse, 0.004, 77.52},
    };
    for (const CourseSpeedCase& c : cases)
        expectCourseAndSpeed(c, [&](GPS& gps) {
            ComPort port(0);
            gps.setComPort(&port);
            port.notifyInstruments(std::string(c.sentence) + "\r");
            gps.setComPort(nullptr);
        });
    // The fix of the receiver at rest is taken with its speed.
    GPS gps(0);
    gps.setPosType(GPS::PosTypeRMC);
    gps.handleSentence(fieldsOf("$GNRMC,211241.00,A,5957.99925,N,01045.52870,E,0.012,,230420,,,D*62"));
    EXPECT_NEAR(gps.getPosition().getLat(), 59.0 + 57.99925 / 60.0, Tolerance);
    EXPECT_NEAR(gps.getPosition().getLon(), 10.0 + 45.52870 / 60.0, Tolerance);
    // A speed without a course: in, but not all of it.
    EXPECT_FALSE(gps.hasCourse());
    EXPECT_EQ(gps.getCourseSpeedStatus(), InputStatusOld);
}

// A course is current only while the sentence kind that brought it carries it.
TEST(GPSTest, ACourseIsCurrentOnlyWhileASentenceCarriesIt) {
    ScopedClockOverride clock(100000);
    KernalSettings::getInstance()->setIgnoreAlarms(false);
    const struct {
        const char* sentence;
        bool courseAfter; // the GPS has a course after the sentence
        int status;       // course / speed status after it
    } steps[] = {
        // Under way on 045.
        {"$GPRMC,120000,A,5500.000,N,01030.000,E,6.0,045.0,230394", true, InputStatusOk},
        // Slowing down, the receiver drops the course: from the first such RMC on
        // there is no course.
        {"$GPRMC,120001,A,5500.000,N,01030.000,E,6.0,,230394", false, InputStatusOld},
        {"$GPRMC,120002,A,5500.000,N,01030.000,E,6.0,,230394", false, InputStatusOld},
        {"$GPRMC,120003,A,5500.000,N,01030.000,E,6.0,,230394", false, InputStatusOld},
        {"$GPRMC,120004,A,5500.000,N,01030.000,E,6.0,,230394", false, InputStatusOld},
        // A course again.
        {"$GPRMC,120005,A,5500.000,N,01030.000,E,6.0,050.0,230394", true, InputStatusOk},
        // A VTG beside the RMC with only a magnetic course says nothing about the
        // true course: the RMC's stands.
        {"$GPVTG,,T,047.0,M,6.0,N,,K", true, InputStatusOk},
        // A VTG with a true course takes over; its own empty course then ends it.
        {"$GPVTG,052.0,T,,M,6.0,N,,K", true, InputStatusOk},
        {"$GPVTG,,T,,M,6.0,N,,K,A", false, InputStatusOld},
    };
    GPS gps(0);
    gps.setPosType(GPS::PosTypeRMC);
    GPSRecorder recorder;
    gps.attachObserver(&recorder);
    EXPECT_EQ(recorder.courseKnownWithSpeed, std::vector<bool>{false}) << "a new GPS has no course";
    for (const auto& step : steps) {
        clock.advance(1000);
        recorder.courseKnownWithSpeed.clear();
        gps.handleSentence(fieldsOf(step.sentence));
        EXPECT_EQ(gps.hasCourse(), step.courseAfter) << step.sentence;
        EXPECT_EQ(gps.getCourseSpeedStatus(), step.status) << step.sentence;
        if (!recorder.courseKnownWithSpeed.empty()) {
            EXPECT_EQ(recorder.courseKnownWithSpeed.back(), step.courseAfter) << step.sentence;
        }
        // A speed keeps coming: no "no course / speed input" alarm.
        EXPECT_FALSE(hasAlarm(AlarmKindGpsCourseSpeedInput, 0, "Primary GPS: no course / speed input")) << step.sentence;
    }
    EXPECT_NEAR(gps.getSpeed(), 6.0, Tolerance);
}

// A receiver whose VTG carries only the magnetic course never gives a course over
// ground: the pair is never all there; the speed keeps the alarm away.
TEST(GPSTest, AReceiverWithOnlyAMagneticCourseHasNoCourse) {
    ScopedClockOverride clock(100000);
    KernalSettings::getInstance()->setIgnoreAlarms(false);
    GPS gps(0);
    for (int second = 0; second < 30; ++second) {
        clock.advance(1000);
        gps.handleSentence(fieldsOf("$GPGLL,5500.000,N,01030.000,E"));
        gps.handleSentence(fieldsOf("$GPVTG,,T,034.4,M,005.5,N,010.2,K"));
        EXPECT_FALSE(gps.hasCourse());
        EXPECT_EQ(gps.getCourseSpeedStatus(), InputStatusOld);
    }
    EXPECT_TRUE(KernalSettings::getInstance()->getAlarms().empty());
    // When the speed stops too, the input is missing.
    clock.advance(15000);
    EXPECT_EQ(gps.getCourseSpeedStatus(), InputStatusNone);
    EXPECT_TRUE(hasAlarm(AlarmKindGpsCourseSpeedInput, 0, "Primary GPS: no course / speed input"));
}

// Dead reckoning steers by the course typed in, or by one a sentence carries; a
// speed without a course leaves the typed one, and ends one a sentence brought.
TEST(GPSTest, DeadReckoningNeverSteersByACourseThatIsGone) {
    ScopedClockOverride clock(50000);
    auto movedEastBy = [](const GeoPos& from, const GeoPos& to, double nauticalMiles) {
        double course = 0.0, distance = 0.0;
        from.greatCircleCourseDistanceTo(to, course, distance);
        EXPECT_NEAR(distance, nauticalMiles, 1e-6);
        if (nauticalMiles > 0.0) {
            EXPECT_NEAR(course, 90.0, 1e-3);
        }
    };
    GPS gps(0);
    gps.setPosType(GPS::PosTypeDeadReckoning);
    // No course yet: nothing to steer by, the position stays.
    gps.handleSentence(fieldsOf("$GPVTG,,T,,M,6.0,N,,K"));
    GeoPos start = gps.getPosition();
    clock.advance(3600);
    EXPECT_FALSE(gps.deadReckoningStep());
    movedEastBy(start, gps.getPosition(), 0.0);

    // Typed in: 090 at 6 kn; a speed of 3 kn without a course keeps the course.
    gps.setSpeedAndCourse(6.0, 90.0);
    gps.handleSentence(fieldsOf("$GPVTG,,T,075.0,M,3.0,N,,K"));
    EXPECT_TRUE(gps.hasCourse());
    start = gps.getPosition();
    clock.advance(3600);
    EXPECT_TRUE(gps.deadReckoningStep());
    movedEastBy(start, gps.getPosition(), 3.0 * 3600 / 3600000.0);

    // A VTG course, then a VTG without one: the course is gone, no move.
    gps.handleSentence(fieldsOf("$GPVTG,090.0,T,,M,6.0,N,,K"));
    gps.handleSentence(fieldsOf("$GPVTG,,T,,M,6.0,N,,K"));
    EXPECT_FALSE(gps.hasCourse());
    start = gps.getPosition();
    clock.advance(3600);
    EXPECT_FALSE(gps.deadReckoningStep());
    movedEastBy(start, gps.getPosition(), 0.0);
}

TEST(GPSTest, DeadReckoningMovesAlongTheCourse) {
    ScopedClockOverride clock(50000);
    GPS gps(0);
    gps.setPosType(GPS::PosTypeDeadReckoning);
    gps.setSpeedAndCourse(6.0, 90.0);
    const GeoPos start = gps.getPosition();
    clock.advance(900);
    EXPECT_FALSE(gps.deadReckoningStep());
    clock.advance(600);
    GPSRecorder recorder;
    gps.attachObserver(&recorder);
    EXPECT_TRUE(gps.advanceManualPosition());
    EXPECT_EQ(recorder.positions.size(), 2u);
    double course = 0.0, distance = 0.0;
    start.greatCircleCourseDistanceTo(gps.getPosition(), course, distance);
    EXPECT_NEAR(distance, 0.0025, 1e-5);
    EXPECT_NEAR(course, 90.0, 1e-3);
    EXPECT_FALSE(gps.deadReckoningStep()); // just moved
    EXPECT_EQ(gps.getPositionStatus(), InputStatusNone); // not a fix

    gps.setPosType(GPS::PosTypeGLL);
    clock.advance(5000);
    EXPECT_FALSE(gps.deadReckoningStep());
}

// The position's status is the receiver's age only: whether the ship's
// position is current, and the position alarm, are the vessel's.
TEST(GPSTest, StatusByAgeWithTheCourseSpeedAlarmOnly) {
    ScopedClockOverride clock(100000);
    KernalSettings::getInstance()->setIgnoreAlarms(false);
    GPS gps(0);
    EXPECT_EQ(gps.getPositionStatus(), InputStatusNone);
    EXPECT_EQ(gps.getCourseSpeedStatus(), InputStatusNone);
    EXPECT_FALSE(hasAlarm(AlarmKindGpsPositionInput, 0, "Primary GPS: no position input"));
    EXPECT_TRUE(hasAlarm(AlarmKindGpsCourseSpeedInput, 0, "Primary GPS: no course / speed input"));

    gps.handleSentence(fieldsOf("$GPGLL,5530.0,N,01030.0,E"));
    EXPECT_EQ(gps.getPositionStatus(), InputStatusOk);
    EXPECT_EQ(gps.getCourseSpeedStatus(), InputStatusNone);
    EXPECT_TRUE(hasAlarm(AlarmKindGpsCourseSpeedInput, 0, "Primary GPS: no course / speed input"));

    gps.handleSentence(fieldsOf("$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K"));
    EXPECT_EQ(gps.getCourseSpeedStatus(), InputStatusOk);
    EXPECT_TRUE(KernalSettings::getInstance()->getAlarms().empty());

    const struct {
        long advance;
        int status;
    } ages[] = {{6999, 2}, {1, 1}, {7999, 1}, {1, 0}};
    for (const auto& a : ages) {
        clock.advance(a.advance);
        EXPECT_EQ(gps.getPositionStatus(), a.status);
        EXPECT_EQ(gps.getCourseSpeedStatus(), a.status);
    }
    EXPECT_EQ(KernalSettings::getInstance()->getAlarms().size(), 1u);
}

TEST(GPSTest, SecondaryGpsAlarmsCarryItsKeyNameAndIndex) {
    ScopedClockOverride clock(100000);
    KernalSettings::getInstance()->setIgnoreAlarms(false);
    GPS gps(1);
    gps.getCourseSpeedStatus();
    EXPECT_TRUE(hasAlarm(AlarmKindGpsCourseSpeedInput, 1, "Secondary GPS: no course / speed input"));
    EXPECT_EQ(gps.keyName(), "Secondary GPS");
}

// Each position sentence hands its fix on with the receiver's own time of it,
// where the sentence has one; a position set by hand has none.
TEST(GPSTest, AFixCarriesTheTimeItsSentenceGives) {
    struct Observer : GPSObserver {
        void newPosition(const GeoPos&) override {}
        void newFix(const GeoPos&, const std::optional<double>& utc) override { times.push_back(utc); }
        void newSpeedAndCourse(const double&, const double&) override {}
        void newSpeed(const double&, const bool&) override {}
        std::vector<std::optional<double>> times;
    };
    const struct {
        int posType;
        const char* sentence;
        std::optional<double> time;
    } cases[] = {
        {GPS::PosTypeGLL, "$GPGLL,5530.0,N,01030.0,E,123519.25,A,A", 12 * 3600 + 35 * 60 + 19.25},
        {GPS::PosTypeGLL, "$GPGLL,5530.0,N,01030.0,E", std::nullopt},
        {GPS::PosTypeGLL, "$GPGLL,5530.0,N,01030.0,E,\r", std::nullopt},
        {GPS::PosTypeGLL, "$GPGLL,5530.0,N,01030.0,E,000001\r", 1.0},
        {GPS::PosTypeGGA, "$GPGGA,235959,5530.0,N,01030.0,E,1,08,0.9,5.0,M,,,,", 86399.0},
        {GPS::PosTypeRMC, "$GPRMC,081836.5,A,5530.0,N,01030.0,E,5.0,90.0,130998,,,A", 8 * 3600 + 18 * 60 + 36.5},
        {GPS::PosTypeRMC, "$GPRMC,8:18:36,A,5530.0,N,01030.0,E,5.0,90.0,130998,,,A", std::nullopt},
        {GPS::PosTypeRMC, "$GPRMC,246000,A,5530.0,N,01030.0,E,5.0,90.0,130998,,,A", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sentence);
        GPS gps(0);
        gps.setPosType(c.posType);
        Observer observer;
        gps.attachObserver(&observer);
        gps.handleSentence(fieldsOf(c.sentence));
        ASSERT_EQ(observer.times.size(), 1u);
        EXPECT_EQ(observer.times[0], c.time);
        gps.setPositionLatLon(55.0, 10.0);
        ASSERT_EQ(observer.times.size(), 2u);
        EXPECT_EQ(observer.times[1], std::nullopt) << "by hand";
        gps.detachObserver(&observer);
    }
}

TEST(GPSTest, PositionReachesTheRegistryAtMostEveryTenSecondsAndAtTheEnd) {
    ScopedClockOverride clock(0);
    const std::string key = GPS::createGpsRegId(0);
    double lat = 0.0;
    {
        GPS gps(0);
        for (int second : {4, 8}) {
            clock.set(second * 1000);
            gps.setPositionLatLon(10.0 + second, 20.0);
        }
        EXPECT_FALSE(readRegistryDouble(key, "lat", lat));
        clock.set(10001);
        gps.setPositionLatLon(30.0, 20.0);
        ASSERT_TRUE(readRegistryDouble(key, "lat", lat));
        EXPECT_DOUBLE_EQ(lat, 30.0);
        clock.set(14000);
        gps.setPositionLatLon(31.0, 20.0);
        ASSERT_TRUE(readRegistryDouble(key, "lat", lat));
        EXPECT_DOUBLE_EQ(lat, 30.0);
    }
    ASSERT_TRUE(readRegistryDouble(key, "lat", lat));
    EXPECT_DOUBLE_EQ(lat, 31.0);
}

TEST(GPSTest, FixesInAnotherDatumAreConvertedToWgs84) {
    DatumsManager::getInstance();
    const Datum* other = nullptr;
    for (const Datum& d : DatumsManager::getDatums())
        if (d.dX != 0.0 && d.dY != 0.0 && d.dZ != 0.0) {
            other = &d;
            break;
        }
    ASSERT_NE(other, nullptr);
    {
        GPS gps(0);
        gps.setDatum(*other);
        gps.setPositionLatLon(55.5, 10.5);
        DatumTransform expected;
        expected.setByNames(other->name, other->ellipsoid, other->region, "WGS 1984", "WGS 84", "Global Definition");
        const GeoPos converted = expected.transform(GeoPos(55.5, 10.5));
        EXPECT_NEAR(gps.getPosition().getLat(), converted.getLat(), 1e-12);
        EXPECT_NEAR(gps.getPosition().getLon(), converted.getLon(), 1e-12);
        EXPECT_GT(std::abs(gps.getPosition().getLat() - 55.5) + std::abs(gps.getPosition().getLon() - 10.5), 1e-6);
    }
    GPS again(0);
    EXPECT_EQ(again.getDatum().getDescription(), other->getDescription());
}

TEST(GPSTest, AttachCallsPositionThenSpeedAndCourse) {
    GPS gps(0);
    gps.setSpeedAndCourse(3.0, 45.0);
    GPSRecorder recorder;
    gps.attachObserver(&recorder);
    ASSERT_EQ(recorder.positions.size(), 1u);
    EXPECT_EQ(recorder.positions[0], gps.getPosition());
    ASSERT_EQ(recorder.speedCourse.size(), 1u);
    EXPECT_EQ(recorder.speedCourse[0], (std::pair<double, double> {3.0, 45.0}));
}
