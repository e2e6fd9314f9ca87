// Sentences per second through a simulated port's framing, checksum test,
// dispatch and relay queue into the instruments attached to it.
#include "ComPort/ComPort.h"
#include "ComPort/NmeaChecksum.h"
#include "ComPort/RelayList.h"
#include "Instrument/AutoPilot.h"
#include "Instrument/EchoSounder.h"
#include "Instrument/GPS.h"
#include "Instrument/Gyro.h"
#include "Instrument/OwnShipTransducerSettings.h"
#include "Instrument/WeatherStation.h"
#include "Registry/Registry.h"
#include "support/BenchEnv.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// The benchmark keeps its settings store and program folder in a temporary
// folder of its own, never the user's.
const bool isolated = !zelvo::bench::benchFolder().empty();

// A recorded mix of what a vessel's instruments send, without checksums.
const char* const RecordedMix[] = {
    "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",
    "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W",
    "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K",
    "$HEHDT,274.07,T",
    "$SDDBT,7.8,f,2.4,M,1.3,F",
    "$WIMWV,214.8,R,0.1,K,A",
    "!AIVDM,1,1,,B,177KQJ5000G?tO`K>RA1wUbN0TKH,0",
    "$GPGGA,123520,4807.041,N,01131.004,E,1,08,0.9,545.4,M,46.9,M,,",
    "$HEHDT,274.21,T",
    "!AIVDM,1,1,,A,13aEOK?P00PD2wVMdLDRhgvL289?,0",
};
constexpr int MixSize = sizeof RecordedMix / sizeof RecordedMix[0];

class InMemoryTransducer : public OwnShipTransducerSettings {
public:
    double getDraftAtTransducer() const override { return 2.0; }
    double getTransducerToKeel() const override { return 1.0; }
};

// About one read's worth (4096 bytes) of whole sentences with checksums and CR LF.
std::string recordedChunk(int& sentences) {
    std::string chunk;
    sentences = 0;
    for (int i = 0;; i = (i + 1) % MixSize) {
        const std::string text = RecordedMix[i];
        const std::string line = text + nmeaSentenceEnding(text);
        if (chunk.size() + line.size() > static_cast<std::size_t>(ComPort::BUFFER_SZ)) break;
        chunk += line;
        ++sentences;
    }
    return chunk;
}

void BM_FramingAndDispatch(benchmark::State& state) {
    (void)isolated;
    InMemoryTransducer transducer;
    setOwnShipTransducerSettings(&transducer); // as the vessel's settings register themselves

    ComPort port(0);
    ComPortSettings settings = port.getComPortSettings();
    settings.setCheckSumEvaluation(true);
    settings.setRelayMask("GGA,RMC");
    port.openPort(settings);

    GPS gps(0);
    gps.setPosType(GPS::PosTypeGGA);
    Gyro gyro;
    EchoSounder echoSounder;
    WeatherStation weatherStation;
    AutoPilot autoPilot;
    gps.setComPort(&port);
    gyro.setComPort(&port);
    echoSounder.setComPort(&port);
    weatherStation.setComPort(&port);
    autoPilot.setComPort2(&port);

    int sentencesPerChunk = 0;
    const std::string chunk = recordedChunk(sentencesPerChunk);
    std::int64_t sentences = 0;
    for (auto _ : state) {
        port.simulateInput(chunk);
        port.readStep();
        port.notifyInstrumentsStep();
        RelayList::getInstance()->clear(); // the kernel's relay step empties the queue every pass
        sentences += sentencesPerChunk;
    }
    benchmark::DoNotOptimize(gps.getPosition());
    benchmark::DoNotOptimize(echoSounder.getDepth());
    state.counters["sentences/s"] = benchmark::Counter(static_cast<double>(sentences), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(chunk.size()));

    gps.setComPort(nullptr);
    gyro.setComPort(nullptr);
    echoSounder.setComPort(nullptr);
    weatherStation.setComPort(nullptr);
    autoPilot.setComPort2(nullptr);
    setOwnShipTransducerSettings(nullptr);
}
BENCHMARK(BM_FramingAndDispatch)->Unit(benchmark::kMicrosecond);

} // namespace
