#pragma once
// Writes KDT files for the tests: the object stream of a given format version,
// written with the program's own stream forms (so positions carry the position
// scramble), then packed into a zlib stream.
#include "BinaryStream/BinaryOutStream.h"
#include "Utility/TimeStamp.h"
#include "Vector2D/ColorRGBA.h"
#include "Vector2D/GeoPos.h"
#include "Vector2D/UserLineAttributes.h"
#include "Vector2D/UserLineBrushAttributes.h"

#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace kdt_test {

class KdtWriter {
public:
    explicit KdtWriter(std::int32_t version) : version(version) {}

    KdtWriter& header(std::int32_t seed, const std::string& description, std::int32_t objectCount) {
        i32(version);
        text("Zelvo user map");
        i32(seed);
        out.setIndex(seed);
        if (version >= 2) text(description);
        return i32(objectCount);
    }

    KdtWriter& i32(std::int32_t v) { out.write(v); return *this; }
    KdtWriter& u8(int v) { out.write(static_cast<std::uint8_t>(v)); return *this; }
    KdtWriter& f64(double v) { out.write(v); return *this; }
    KdtWriter& text(const std::string& t) { out.write(t.c_str(), t.size() + 1); return *this; }
    KdtWriter& raw(const std::string& t) { out.write(t.data(), t.size()); return *this; }
    KdtWriter& position(double lat, double lon, double height = 0.0) {
        GeoPos(lat, lon, true, height).write(out);
        return *this;
    }
    KdtWriter& stamp(int hour, int minute, int second, int day, int month, int yearSince1900) {
        for (int v : {hour, minute, second, day, month, yearSince1900}) u8(v);
        return *this;
    }
    KdtWriter& color(int r, int g, int b, int a) { return u8(r).u8(g).u8(b).u8(a); }

    // A UserPoint head: id 1, position, time stamp, note and the sub-object count.
    KdtWriter& pointHead(double lat, double lon, const std::string& note, std::int32_t subObjects) {
        return i32(1).position(lat, lon, 3.5).stamp(10, 20, 30, 4, 5, 106).text(note).i32(subObjects);
    }
    KdtWriter& userText(const std::string& t, std::int32_t size = 2, std::int32_t h = 0, std::int32_t v = 2) {
        i32(3);
        if (version >= 5) i32(size).i32(h).i32(v);
        return text(t).color(1, 2, 3, 4);
    }
    KdtWriter& userSymbol(int code, int eventMark = 1) {
        i32(4).u8(code).color(5, 6, 7, 8);
        if (version >= 6) u8(eventMark);
        return *this;
    }
    KdtWriter& userDepth(double depth) { return i32(5).f64(depth).color(9, 10, 11, 12); }

    // A UserPolyLine head up to and including its point count.
    KdtWriter& lineHead(std::int32_t type, const std::string& name, bool close, std::int32_t points,
                        bool depthActive = true, double depth = 12.5) {
        i32(2).i32(type);
        if (version >= 4) u8(depthActive ? 1 : 0).f64(depth);
        text(name);
        i32(3).i32(2).color(20, 30, 40, 50);
        u8(close ? 1 : 0);
        if (close) i32(7).color(60, 70, 80, 90).color(100, 110, 120, 130);
        return i32(points);
    }
    // A vertex in the form of the version: a whole UserPoint (versions 1 and 2) or a
    // UserLinePoint, with speed and depth for version-7 tracks.
    KdtWriter& vertex(double lat, double lon, bool track, double speed = 5.5, double depth = 33.0) {
        if (version <= 2) return pointHead(lat, lon, "", 0);
        i32(7).position(lat, lon, 1.0).stamp(1, 2, 3, 4, 5, 107);
        if (version == 7 && track) f64(speed).f64(depth);
        return *this;
    }

    std::string bytes() const { return buffer.str(); }

private:
    std::int32_t version;
    std::ostringstream buffer;
    BinaryOutStream out{buffer};
};

inline std::string deflate(const std::string& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                  static_cast<uLong>(data.size()), 9) != Z_OK)
        throw std::runtime_error("compress2 failed");
    packed.resize(size);
    return packed;
}

inline void writeRaw(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline void writeKdt(const std::filesystem::path& path, const std::string& stream) { writeRaw(path, deflate(stream)); }

} // namespace kdt_test
