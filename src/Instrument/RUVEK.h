#pragma once
// The modem instrument: its proprietary sentence RVK carries three values,
// modulation up, modulation down and the signal-to-noise ratio.
#include "Instrument/InputStatus.h"
#include "Instrument/Instrument.h"
#include "Instrument/ObserverList.h"
#include "Instrument/RUVEKObserver.h"

class RUVEK : public Instrument {
public:
    static constexpr double OldAge = 15.0;
    static constexpr double NoneAge = 30.0;
    // The values before the first sentence.
    static constexpr double NoValue = -999.0;

    RUVEK();
    ~RUVEK() override;

    double getModulationUp() const { return modulationUp; }
    double getModulationDown() const { return modulationDown; }
    double getSignalToNoise() const { return signalToNoise; }
    void setData(const double& modulationUp, const double& modulationDown, const double& signalToNoise);
    int getInputStatus();

    // Nothing is called at attach.
    void attachObserver(RUVEKObserver* observer);
    void detachObserver(RUVEKObserver* observer);

    void handleSentence(const std::vector<std::string>& fields) override;
    void parseRVK(const std::vector<std::string>& fields);

private:
    long dataTick = -30000;
    int status = InputStatusNone;
    double modulationUp = NoValue;
    double modulationDown = NoValue;
    double signalToNoise = NoValue;
    ObserverList<RUVEKObserver> observers;
};
