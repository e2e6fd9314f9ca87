#pragma once
// The trawl sensors: the proprietary sentence IMP carries one measurement number
// and one value per sentence, converted to metres.
#include "Instrument/InputStatus.h"
#include "Instrument/Instrument.h"
#include "Instrument/ObserverList.h"
#include "Instrument/PISensorObserver.h"

class PISensor : public Instrument {
public:
    static constexpr double NoneAge = 30.0;
    static constexpr double PUnitMetres = 1.65;

    PISensor();
    ~PISensor() override;

    double getValue() const { return value; }
    void setMeasurement(int measurementNo, const double& value);
    // 0 when the last measurement is 30 s old or older, else 2 (never old).
    int getInputStatus();

    // Called at once with measurement number -1 and the stored value.
    void attachObserver(PISensorObserver* observer);
    void detachObserver(PISensorObserver* observer);

    void handleSentence(const std::vector<std::string>& fields) override;
    void parseIMP(const std::vector<std::string>& fields);

private:
    long measurementTick = -30000;
    int status = InputStatusNone;
    double value = 0.0;
    ObserverList<PISensorObserver> observers;
};
