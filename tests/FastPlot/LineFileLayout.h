#pragma once
// Line files written by hand from the record layout, as another program or a
// damaged disk leaves them: the 12-byte file header, and line records of an
// 80-byte header, the point count and 56 bytes per point.
#include "FastPlot/RecordImages.h"
#include "support/ByteImages.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace line_layout {

struct LineSpec {
    std::int32_t id = 1;
    std::int32_t type = 0;
    std::vector<std::pair<double, double>> points;
    // The stored point count; the number of points when not given.
    std::int32_t storedCount = -1000;
    std::int32_t lineStyle = 0;
    std::int32_t widthCode = 0;
    std::int32_t fillStyle = -1;
    KeyBytes key{0x11, 0x22, 0x33};
};

using zelvo::test::get;
using zelvo::test::put;

inline std::vector<std::uint8_t> fileHeader(std::int32_t version, std::int32_t nextAvail, std::uint8_t needsCleaning = 0) {
    std::vector<std::uint8_t> bytes(12, 0);
    put(bytes, 0, version);
    put(bytes, 4, nextAvail);
    bytes[8] = needsCleaning;
    return bytes;
}

inline std::vector<std::uint8_t> lineRecord(const LineSpec& spec) {
    std::vector<std::uint8_t> r(84 + 56 * spec.points.size(), 0);
    put<std::uint32_t>(r, 0, 0xA1FE1365u);
    put(r, 4, spec.id);
    put(r, 8, spec.type);
    std::memcpy(r.data() + 12, spec.key.data(), 3);
    put<std::int32_t>(r, 16, -1);
    put(r, 40, spec.lineStyle);
    put(r, 44, spec.widthCode);
    const std::uint8_t red[] = {255, 0, 0, 127};
    std::memcpy(r.data() + 48 + 4, red, 4);
    put(r, 60, spec.fillStyle);
    std::memcpy(r.data() + 64 + 4, red, 4);
    const std::uint8_t dark[] = {32, 0, 0, 127};
    std::memcpy(r.data() + 72 + 4, dark, 4);
    put<std::int32_t>(r, 80, spec.storedCount == -1000 ? static_cast<std::int32_t>(spec.points.size()) : spec.storedCount);
    for (std::size_t i = 0; i < spec.points.size(); ++i) {
        const std::size_t at = 84 + 56 * i;
        double lat = spec.points[i].first;
        double lon = spec.points[i].second;
        scramblePosition(lat, lon, spec.key);
        put(r, at, lat);
        put(r, at + 8, lon);
        // Time stamp image: hour, minute, second, day, month, year - 1900 at 4..9.
        const std::uint8_t stamp[] = {10, 20, 30, 15, 5, 101};
        std::memcpy(r.data() + at + 40 + 4, stamp, sizeof stamp);
    }
    return r;
}

inline std::vector<std::uint8_t> linesFile(std::int32_t nextAvail, const std::vector<LineSpec>& lines,
                                           std::int32_t version = 1) {
    std::vector<std::uint8_t> bytes = fileHeader(version, nextAvail);
    for (const LineSpec& line : lines) {
        const std::vector<std::uint8_t> r = lineRecord(line);
        bytes.insert(bytes.end(), r.begin(), r.end());
    }
    return bytes;
}

} // namespace line_layout
