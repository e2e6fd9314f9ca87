#include "ComPort/PortClock.h"

namespace {
class MillisecondClockCounter final : public PerformanceCounter {
public:
    bool queryFrequency(std::int64_t&) const override { return false; }
    std::int64_t queryCounter() const override { return 0; }
};
} // namespace

const PerformanceCounter& millisecondClockCounter() {
    static const MillisecondClockCounter counter;
    return counter;
}
