#pragma once
// The instrument for the water depth. "depth type" chooses the one sentence it
// reads: 0 DBT, 1 DBS, 2 DBK, 3 DPT. Whatever the sentence, it reports metres
// below the water surface, corrected with the own ship's transducer values.
// Fathoms in the depth sentences are the NMEA fathom of 6 feet (1.8288 m).
#include "Instrument/EchoSounderObserver.h"
#include "Instrument/InputStatus.h"
#include "Instrument/Instrument.h"
#include "Instrument/ObserverList.h"

// The fathom of the NMEA depth and trawl-sensor sentences: six feet.
inline constexpr double NmeaFathomMetres = 1.8288;

class EchoSounder : public Instrument {
public:
    enum DepthType { DepthTypeDBT = 0, DepthTypeDBS = 1, DepthTypeDBK = 2, DepthTypeDPT = 3 };

    static constexpr double OldAge = 15.0;
    static constexpr double NoneAge = 30.0;

    EchoSounder();
    // Writes the depth ("sounding") and the depth type to the registry.
    ~EchoSounder() override;

    int getDepthType() const { return depthType; }
    void setDepthType(int type) { depthType = type; }
    // Metres below the water surface: the last depth received.
    double getDepth() const { return depth; }
    // Stamped (no range test) and told to the observers.
    void setDepth(const double& value);
    // No alarm.
    int getInputStatus();

    void attachObserver(EchoSounderObserver* observer);
    void detachObserver(EchoSounderObserver* observer);

    void handleSentence(const std::vector<std::string>& fields) override;

private:
    // The depth of a DBT, DBS or DBK sentence in metres: the metres field, else
    // the fathoms, else the feet.
    static bool readDepthFields(const std::vector<std::string>& fields, double& metres);
    void parseDPT(const std::vector<std::string>& fields);
    // Metres below the transducer to metres below the surface, with the own
    // ship's transducer values.
    static double belowTransducerToBelowSurface(double metres);

    int status = InputStatusNone;
    int depthType = DepthTypeDBT;
    long depthTick = -30000;
    double depth = 0.0;
    ObserverList<EchoSounderObserver> observers;
};
