/*
 * Builds the instrument and position reports the target window tests work on. A hook registered
 * during static initialisation destroys both settings singletons before each test, so the values
 * the fixture sets cannot leak into the next one.
 */
#include "TargetWindowsTestSupport.h"

#include "AISReceiver/AISTestSupport.h"

#include "KernalSettings/KernalSettings.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "support/FreshState.h"

#include <cmath>

namespace target_test {

namespace {

const bool registered = zelvo::test::resetBeforeEachTest([] {
    StaticMovingObjectSettings::destroyInstance();
    KernalSettings::destroyInstance();
});

} // namespace

std::vector<std::string> classAReport(int mmsi, double lat, double lon, double speed, double course, int rot) {
    zelvo::test::PositionReport report;
    report.mmsi = mmsi;
    report.lat = lat;
    report.lon = lon;
    // Rounded, not cut off: a product such as 12.3 x 10 that landed just under 123 would otherwise
    // lose a tenth.
    report.speedTenths = static_cast<int>(std::lround(speed * 10));
    report.courseTenths = static_cast<int>(std::lround(course * 10));
    report.heading = static_cast<int>(std::lround(course));
    report.rateOfTurn = rot;
    return zelvo::test::positionReportFields(report);
}

InstrumentFixture::InstrumentFixture() {
    KernalSettings* settings = KernalSettings::getInstance();
    settings->setIgnoreAlarms(false);
    settings->setArpaTargetMaxDistInfinite(true);
    settings->setArpaTargetAutoTrack(false);
    arpa = std::make_unique<Arpa>(nullptr, ArpaRegistryKey);
    // The own position that bearings and distances to targets need.
    arpa->newPosition(GeoPos(55.0, 10.5939));
}

InstrumentFixture::~InstrumentFixture() = default;

void InstrumentFixture::feedText(const std::string& sentence) { arpa->handleSentence(zelvo::test::nmeaFields(sentence)); }

} // namespace target_test
