#pragma once
// The own ship heading north at 10 knots on its serial line, and the radar
// targets that have come up so far: each comes down the other way just off
// the bow and passes within the alarm's distance (1 nm) within its time
// (12 minutes), so each one added is a new collision alarm.
#include "ComPort/PtyPair.h"
#include "PlotterProcess.h"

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

} // namespace zelvo::test
