#pragma once
// The target window tests: a real ARPA/AIS instrument fed with sentences, and a
// kernel double that answers the target questions from it and records commands.
#include "AISReceiver/Arpa.h"
#include "AISReceiver/AISSixBit.h"
#include "TargetWindows/TargetWindowsKernel.h"
#include "platform/Clock.h"

#include <gmock/gmock.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace target_test {

class MockKernel : public TargetWindowsKernel {
public:
    MOCK_METHOD(bool, getArpaTargets, (std::vector<ArpaTarget*>&), (override));
    MOCK_METHOD(ArpaTarget*, findArpaTarget, (int), (override));
    MOCK_METHOD(ArpaTargetTracker*, findArpaTargetTracker, (int), (override));
    MOCK_METHOD(void, cmStartArpaTargetTrack, (int, bool), (override));
    MOCK_METHOD(void, cmStopArpaTargetTrack, (int), (override));
    MOCK_METHOD(void, cmOpenArpaTargetDetails, (int), (override));
    MOCK_METHOD(void, cmArpaTrackSetup, (int), (override));
    MOCK_METHOD(void, cmModifyArpaTargetName, (int), (override));
    MOCK_METHOD(bool, sendAISMessage, (const std::string&, int, std::string&), (override));
    MOCK_METHOD(void, pauseAutoHome, (), (override));
    MOCK_METHOD(void, setMapCentre, (const GeoPos&), (override));
    MOCK_METHOD(void, arpaDialogCloses, (), (override));
    MOCK_METHOD(void, targetInfoDlgCloses, (TargetInfoDlg*), (override));
    MOCK_METHOD(void, alarmDialogCloses, (), (override));

    // The target questions answered from the instrument.
    void answerFrom(Arpa& arpa) {
        using testing::_;
        ON_CALL(*this, getArpaTargets(_)).WillByDefault([&arpa](std::vector<ArpaTarget*>& targets) {
            arpa.getTargets(targets);
            return true;
        });
        ON_CALL(*this, findArpaTarget(_)).WillByDefault([&arpa](int id) { return arpa.findTarget(id); });
    }
};

// A class A position report (message 1) as the sentence fields the port hands on.
std::vector<std::string> classAReport(int mmsi, double lat, double lon, double speed, double course, int rot = -128);

// An instrument at 55 N 10.5939 E with no distance limit and alarms on.
class InstrumentFixture {
public:
    InstrumentFixture();
    ~InstrumentFixture();
    void feed(const std::vector<std::string>& fields) { arpa->handleSentence(fields); }
    void feedText(const std::string& sentence);

    zelvo::platform::ScopedClockOverride clock{100000};
    std::unique_ptr<Arpa> arpa;
};

} // namespace target_test
