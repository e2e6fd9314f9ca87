#pragma once
// The own ship heading north at 10 knots on its serial line, and the radar
// targets that have come up so far: each comes down the other way just off
// the bow and passes within the alarm's distance (1 nm) within its time
// (12 minutes), so each one added is a new collision alarm.
#include "ComPort/PtyPair.h"
#include "PlotterProcess.h"
#include "ProgramStoreKeys.h"
#include "SerialLineInstruments.h"

#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <unistd.h>

namespace zelvo::test {

class CollisionRadar {
public:
    explicit CollisionRadar(porttest::PtyPair& line,
                            std::chrono::milliseconds pace = std::chrono::milliseconds(500))
        : m_thread([this, &line, pace] {
              while (!m_stop) {
                  std::string picture = nmeaSentence("GPRMC,120000.00,A,5530.000,N,01115.000,E,10.0,0.0,141226,,") +
                                        nmeaSentence("HEHDT,0.0,T");
                  if (m_targets >= 1) picture += nmeaSentence("RATTM,01,2.00,350.0,T,10.0,180.0,T,,,N,FERRY,T,,120000.00,A");
                  if (m_targets >= 2) picture += nmeaSentence("RATTM,02,2.50,008.0,T,10.0,180.0,T,,,N,TUG,T,,120000.00,A");
                  if (m_targets >= 3) picture += nmeaSentence("RATTM,03,3.00,355.0,T,10.0,180.0,T,,,N,BARGE,T,,120000.00,A");
                  if (::write(line.master, picture.data(), picture.size()) < 0) {
                  }
                  std::this_thread::sleep_for(pace);  // the instruments' pace, not a wait for a result
              }
          }) {}
    ~CollisionRadar() {
        m_stop = true;
        m_thread.join();
    }
    CollisionRadar(const CollisionRadar&) = delete;
    CollisionRadar& operator=(const CollisionRadar&) = delete;

    // One more target comes up on the radar.
    void addTarget() { ++m_targets; }

private:
    std::atomic<int> m_targets{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The plotter's next start shows the chart at 1 : 20000 round the own ship of
// the collision radar, which it reads with a gyro on the line at the port; its
// alarms sound, and the target list opens with it where asked.
inline void prepareCollisionChart(int portNo, const porttest::PtyPair& line, bool targetListOpen) {
    using namespace storekeys;
    ASSERT_TRUE(writeRegistryInt(ProductRegistryKey, "SkipAnoyingQuestion", 1));
    ASSERT_TRUE(writeRegistryInt(MapViewKey, "MapViewType", 1));
    ASSERT_TRUE(writeRegistryDouble(MapViewKey, "map centre lat", 55.5));
    ASSERT_TRUE(writeRegistryDouble(MapViewKey, "map centre lon", 11.25));
    ASSERT_TRUE(writeRegistryDouble(MapViewKey, "map scale", 20000.0));
    ASSERT_TRUE(writeInstrumentsOnSerialLine(portNo, line.slaveName, true));
    ASSERT_TRUE(writeRegistryBool(KernalSettingsKey, "Ignore Alarms", false));
    ASSERT_TRUE(writeRegistryBool(ProductRegistryKey, "ARPA Dialog open", targetListOpen));
}

} // namespace zelvo::test
