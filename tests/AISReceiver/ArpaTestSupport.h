#pragma once
// Shared pieces of the target and instrument tests: recording observers, a kernel
// that records track commands, and an instrument at a known own position with
// alarms listed and no distance limit.
#include "AISReceiver/Arpa.h"
#include "AISReceiver/ArpaTargetObserver.h"
#include "AISTestSupport.h"

#include "KernalSettings/KernalSettings.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "platform/Clock.h"

#include <memory>
#include <string>
#include <vector>

namespace zelvo::test {

class RecordingArpaObserver : public ARPAObserver {
public:
    // Only the id is kept, as text, so an entry stays readable after the target itself is gone.
    void targetUpdated(ArpaTarget* target) override { events.push_back("updated " + std::to_string(target->getId())); }
    void targetLost(ArpaTarget* target) override { events.push_back("lost " + std::to_string(target->getId())); }
    std::vector<std::string> events;
};

class RecordingTargetObserver : public ArpaTargetObserver {
public:
    void newPosition(const GeoPos&) override { events.push_back("position"); }
    // std::to_string prints six decimals, so a course of 12.5 is recorded as "course 12.500000".
    void newCourseMadeGood(const double& c) override { events.push_back("course " + std::to_string(c)); }
    void newSpeedMadeGood(const double& s) override { events.push_back("speed " + std::to_string(s)); }
    void newName(const std::string& n) override { events.push_back("name " + n); }
    void setAISDetails(const std::string& d) override { events.push_back("details " + d); }
    std::vector<std::string> events;
};

class RecordingKernel : public ArpaKernel {
public:
    void cmStartArpaTargetTrack(std::int32_t id, bool interactive) override {
        calls.push_back("start " + std::to_string(id) + (interactive ? " interactive" : ""));
    }
    // One entry a call: "end" and the targets.
    void endArpaTargetTracks(const std::vector<std::int32_t>& ids) override {
        // Ids 3 and 5 give "end 3 5"; an empty list still leaves a bare "end", so the call itself
        // is visible.
        std::string call = "end";
        for (const std::int32_t id : ids) call += " " + std::to_string(id);
        calls.push_back(call);
    }
    std::vector<std::string> calls;
};

class ArpaTestBase : public LoggingTest {
protected:
    static constexpr double OwnLatitude = 55.0;
    static constexpr double OwnLongitude = 10.5939;

    void SetUp() override {
        LoggingTest::SetUp();
        kernalSettings = KernalSettings::getInstance();
        kernalSettings->setIgnoreAlarms(false);
        kernalSettings->setArpaTargetMaxDistInfinite(true);
        kernalSettings->setArpaTargetAutoTrack(false);
        targetSettings = StaticMovingObjectSettings::getInstance();
        arpa = std::make_unique<Arpa>(&kernel, ArpaRegistryKey);
        arpa->newPosition(ownPosition());
        // Attached last, so windows holds nothing caused by the setup itself.
        arpa->attachObserver(&windows);
    }
    void TearDown() override {
        // windows is declared after arpa and would be destroyed first. Detaching and resetting
        // here ends the instrument while its observer and kernel still exist.
        arpa->detachObserver(&windows);
        arpa.reset();
        LoggingTest::TearDown();
    }

    static GeoPos ownPosition() { return GeoPos(OwnLatitude, OwnLongitude); }
    void feed(const std::string& sentence) { arpa->handleSentence(nmeaFields(sentence)); }

    zelvo::platform::ScopedClockOverride clock{100000};
    RecordingKernel kernel;
    KernalSettings* kernalSettings = nullptr;
    StaticMovingObjectSettings* targetSettings = nullptr;
    std::unique_ptr<Arpa> arpa;
    // Attached as the target windows are.
    RecordingArpaObserver windows;
};

} // namespace zelvo::test
