#pragma once
// One entry of the kernel's alarm list, keyed by (kind, id).
#include <string>
#include <utility>

// The alarm kinds. Each raiser removes its own alarms when the condition ends.
enum AlarmKind : int {
    AlarmKindGpsPositionInput = 1,    // id: the GPS index; "<GPS key name>: no position input"
    AlarmKindHeadingInput = 2,        // id 0; "no heading input"
    AlarmKindCollision = 3,           // id: the target number
    AlarmKindDangerousObject = 4,     // id chosen by the chart check
    AlarmKindGpsCourseSpeedInput = 5, // id: the GPS index; "<GPS key name>: no course / speed input"
};

struct AlarmEntry {
    int kind = 0;
    int id = 0;
    std::string text;
    bool acknowledged = false;

    AlarmEntry() = default;
    AlarmEntry(int kind, int id, std::string text = {}, bool acknowledged = false)
        : kind(kind), id(id), text(std::move(text)), acknowledged(acknowledged) {}

    bool operator==(const AlarmEntry&) const = default;
};
