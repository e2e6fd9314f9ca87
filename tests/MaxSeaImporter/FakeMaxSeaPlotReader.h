/*
 * Stands in for the plot-file reader and builds the binary records it hands out. A test fills the
 * objects list, mostly with records from makeObject and makePoint, and gives the reader to the
 * importer, which loads, takes an object and then its points before the next object. End of data
 * and failure both return 0, and the status read through PTFP_GetLastError tells them apart. The
 * counters show afterwards whether each load was matched by an unload.
 */
#pragma once
// A plot-file reader fed with records by the test: objects, each with its
// points, handed out in order, and failures placed where the test wants them.
#include "MaxSeaImporter/MaxSeaMaps.h"
#include "MaxSeaImporter/MaxSeaPlotReader.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace import_test {

struct FakeObject {
    MaxSeaObjectRecord object;
    std::vector<MaxSeaPointRecord> points;
    // Reading fails after this many points of the object (-1: never).
    int failAfterPoints = -1;
};

class FakeMaxSeaPlotReader : public MaxSeaPlotReader {
public:
    std::vector<FakeObject> objects;
    bool acceptLoad = true;
    bool acceptHeader = true;
    // Reading fails at this object index (-1: the objects just end).
    int failAtObject = -1;

    int loads = 0;
    int unloads = 0;
    bool loadedWithFile = false;

    // Goes back to the first object and clears the status, so one fake can be loaded repeatedly
    // while the counters keep adding up.
    int PTFP_Load(std::FILE* file) override {
        ++loads;
        loadedWithFile = file != nullptr;
        nextObject = 0;
        status = 0;
        return acceptLoad ? 1 : 0;
    }
    int PTFP_GetHeader(std::uint8_t* header) override {
        std::memset(header, 0, kPtfHeaderSize);
        return acceptHeader ? 1 : 0;
    }
    int PTFP_GetNextObject(std::uint8_t* record) override {
        // Checked before the end of the list, so an index equal to the number of objects fails
        // after the last one: with two objects, 2 delivers both and then reports a read error.
        if (static_cast<int>(nextObject) == failAtObject) {
            status = kPtfObjectReadError;
            return 0;
        }
        if (nextObject >= objects.size()) {
            status = 0x20004001u;
            return 0;
        }
        // Points into the vector, so the objects list must not grow or shrink while an import is
        // reading from it.
        current = &objects[nextObject++];
        nextPoint = 0;
        std::memcpy(record, current->object.bytes.data(), kPtfObjectRecordSize);
        return 1;
    }
    // Needs a successful PTFP_GetNextObject first, because current is null until then. A
    // failAfterPoints of 0 already fails on the first point.
    int PTFP_GetNextPoint(std::uint8_t* record) override {
        if (current->failAfterPoints >= 0 && static_cast<int>(nextPoint) == current->failAfterPoints) {
            status = 0x20005001u;
            return 0;
        }
        if (nextPoint >= current->points.size()) {
            status = kPtfEndOfPoints;
            return 0;
        }
        std::memcpy(record, current->points[nextPoint++].bytes.data(), kPtfPointRecordSize);
        return 1;
    }
    // Successful reads leave the status alone, so it describes the latest failure or end since the
    // load.
    std::uint32_t PTFP_GetLastError() override { return status; }
    void PTFP_Unload() override { ++unloads; }

private:
    std::size_t nextObject = 0;
    std::size_t nextPoint = 0;
    FakeObject* current = nullptr;
    std::uint32_t status = 0;
};

// Copies bytes instead of casting the pointer, so any offset works whatever its alignment. The
// caller must keep offset plus size inside the record.
template <class T>
void putAt(std::uint8_t* bytes, std::size_t offset, T value) {
    std::memcpy(bytes + offset, &value, sizeof value);
}

// Clears the whole field, then copies what fits. A text that fills the field gets no closing zero:
// nine characters in a field of 8 keep the first eight.
inline void putTextAt(std::uint8_t* bytes, std::size_t offset, std::size_t size, const std::string& text) {
    std::memset(bytes + offset, 0, size);
    std::memcpy(bytes + offset, text.data(), std::min(size, text.size()));
}

inline MaxSeaObjectRecord makeObject(std::int32_t type, std::int32_t alignment = 0, std::int32_t colour = 0,
                                     const std::string& text = "") {
    MaxSeaObjectRecord r;
    putAt(r.bytes.data(), 0, type);
    putAt(r.bytes.data(), 44, alignment);
    putAt(r.bytes.data(), 48, colour);
    putTextAt(r.bytes.data(), 52, 64, text);
    return r;
}

// The defaults let a test name only the fields it cares about. The two speeds are called after
// their byte offsets in the record.
struct PointSpec {
    float lat = 0.0f;
    float lon = 0.0f;
    std::int32_t symbol = 0;
    std::int32_t colour = 0;
    std::int32_t lineType = 0;
    std::int32_t flags = 0;
    std::string name;
    std::string text;
    float speed324 = 0.0f;
    float speed332 = 0.0f;
    float depth = 0.0f;
    std::uint64_t fileTime = 0;
};

inline MaxSeaPointRecord makePoint(const PointSpec& s) {
    MaxSeaPointRecord r;
    std::uint8_t* b = r.bytes.data();
    putAt(b, 12, s.lat);
    putAt(b, 16, s.lon);
    putAt(b, 24, s.fileTime);
    putAt(b, 32, s.symbol);
    putAt(b, 36, s.colour);
    putAt(b, 40, s.lineType);
    putAt(b, 44, s.flags);
    // The name takes bytes 52 to 307 and the text follows directly at 308, so the sizes given here
    // keep them from overlapping.
    putTextAt(b, 52, 256, s.name);
    putTextAt(b, 308, 8, s.text);
    putAt(b, 324, s.speed324);
    putAt(b, 332, s.speed332);
    putAt(b, 344, s.depth);
    return r;
}

// The file time of a UTC calendar time.
inline std::uint64_t fileTimeOf(int year, int month, int day, int hour, int minute, int second) {
    // Days from 1 January 1601 by the civil calendar.
    auto daysFromCivil = [](long y, unsigned m, unsigned d) {
        // Counts January and February to the year before, which puts the leap day at the end of
        // the year and keeps the month formula regular.
        y -= m <= 2;
        const long era = (y >= 0 ? y : y - 399) / 400;
        const unsigned yoe = static_cast<unsigned>(y - era * 400);
        const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
        const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        return era * 146097 + static_cast<long>(doe) - 719468;
    };
    // The lambda counts from 1 January 1970, and 134774 days lie between 1601 and that date. For 1
    // January 1970 it gives 0, so the total is 134774 days or 11644473600 seconds.
    const long days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + 134774;
    const std::uint64_t seconds = static_cast<std::uint64_t>(days) * 86400 + hour * 3600 + minute * 60 + second;
    // File times count in steps of 100 nanoseconds, ten million to the second.
    return seconds * 10000000ull;
}

} // namespace import_test
