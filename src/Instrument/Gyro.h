#pragma once
// The instrument for the vessel's heading from a gyro or compass. "heading type"
// chooses the sentence it reads: 1 HDT, 2 VHW, 3 HDG (the sensor heading corrected
// by the deviation, then by the variation; an HDG without a variation is a
// magnetic heading and is not taken as the true one). The last heading survives
// restarts; a heading missing for 15 s raises the "no heading input" alarm.
#include "Instrument/GyroObserver.h"
#include "Instrument/InputStatus.h"
#include "Instrument/Instrument.h"
#include "Instrument/ObserverList.h"

class Gyro : public Instrument {
public:
    enum HeadingType { HeadingTypeHDT = 1, HeadingTypeVHW = 2, HeadingTypeHDG = 3 };

    static constexpr double OldAge = 2.0;
    static constexpr double NoneAge = 15.0;

    Gyro();
    // Writes the heading to the registry.
    ~Gyro() override;

    int getHeadingType() const { return headingType; }
    // Stored as given; a value outside 1-3 makes the gyro read no sentence.
    void setHeadingType(int type);

    double getHeading() const { return heading; }
    // Stamped, wrapped into [0, 360) and told to the observers.
    void setHeading(const double& value);

    // Rates the heading's age; "no heading input" is raised while it is missing.
    int getInputStatus();
    // Whether a heading came from the instrument within the last 15 s: the heading
    // kept from the last run is shown, but is no current one.
    bool hasCurrentHeading() const { return rateInputAge(headingTick, NoneAge, OldAge) != InputStatusNone; }

    void attachObserver(GyroObserver* observer);
    void detachObserver(GyroObserver* observer);

    void handleSentence(const std::vector<std::string>& fields) override;

private:
    void parseTrueHeading(const std::vector<std::string>& fields);
    void parseHDG(const std::vector<std::string>& fields);

    int status = InputStatusNone;
    long headingTick = -15000;
    double heading = 0.0;
    int headingType = HeadingTypeHDT;
    ObserverList<GyroObserver> observers;
};
