#pragma once
// The instrument for the vessel's autopilot: it reads the heading the autopilot
// reports in HDT sentences and steers it with APB sentences on its first port, at
// most one a second.
//
// An APB sentence says "A" (valid) in its status fields only while the navigation
// data behind it is fresh; stale or missing data (the caller says so, or a value
// is not a number) gives "V", so the autopilot does not steer on it.
#include "Instrument/AutoPilotObserver.h"
#include "Instrument/InputStatus.h"
#include "Instrument/Instrument.h"
#include "Instrument/ObserverList.h"
#include "Utility/ZelvoTimer.h"

class AutoPilot : public Instrument {
public:
    static constexpr double OldAge = 2.0;
    static constexpr double NoneAge = 15.0;
    static constexpr double SendIntervalSeconds = 1.0;

    AutoPilot();
    // Writes the heading to the registry ("course set").
    ~AutoPilot() override;

    double getHeading() const { return heading; }
    void setHeading(const double& value);
    // No alarm; a new autopilot reads ok for 2 s.
    int getInputStatus();
    bool isSendEnabled() const { return sendEnabled; }

    void attachObserver(AutoPilotObserver* observer);
    void detachObserver(AutoPilotObserver* observer);

    void handleSentence(const std::vector<std::string>& fields) override;

    // Queues one APB sentence on the first port when at least 1 s has passed
    // since the last one; a call within the second is dropped. crossTrackError in
    // nautical miles (negative: steer left), bearings in degrees true. The last
    // bearing takes no part in the sentence. navigationDataValid: the position
    // and route data behind the values are current; false makes the sentence say
    // "V" in its two status fields.
    void sendAPB(const double& crossTrackError, bool arrivalCircleEntered, bool perpendicularPassed,
                 const double& bearingOriginToDestination, const std::string& destinationId,
                 const double& bearingPresentPositionToDestination, const double& headingToSteer,
                 bool navigationDataValid);

    // The sentence sendAPB would queue (with "*hh" and CR LF).
    static std::string buildAPB(const double& crossTrackError, bool arrivalCircleEntered, bool perpendicularPassed,
                                const double& bearingOriginToDestination, const std::string& destinationId,
                                const double& bearingPresentPositionToDestination, bool navigationDataValid);

private:
    int status = InputStatusOk;
    long headingTick = 0;
    double heading = 0.0;
    ZelvoTimer sendTimer;
    bool sendEnabled = true;
    ObserverList<AutoPilotObserver> observers;
};
