#pragma once
// The position reports of a harbour of class A AIS targets, for the benches of
// tracked targets: target t of 40 a row, 0.05 degrees apart from 55 N 10 E,
// each step a little north-east at 8.5 knots.
#include "AISReceiver/AISMessages.h"

#include <cstdint>

namespace zelvo::bench {

inline std::int32_t mmsiOf(int target) { return 219000000 + target; }

inline AIS_Message_1 positionReport(int target, int step) {
    AIS_Message_1 report;
    report.mmsi = mmsiOf(target);
    report.mmsiValid = true;
    report.latitude = 55.0 + (target % 40) * 0.05 + step * 0.0005;
    report.latitudeValid = true;
    report.longitude = 10.0 + (target / 40) * 0.05 + step * 0.0005;
    report.longitudeValid = true;
    report.speedOverGround = 8.5;
    report.speedOverGroundValid = true;
    report.courseOverGround = 45.0;
    report.courseOverGroundValid = true;
    return report;
}

} // namespace zelvo::bench
