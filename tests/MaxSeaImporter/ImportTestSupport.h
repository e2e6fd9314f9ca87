/*
 * Gives the importer tests both ends of an import: ByteWriter and writeFile produce the input
 * files, and the read helpers fetch what arrived in the map store. Points are read straight from
 * the store's file, while lines, notes and descriptions go through FastPlotDB.
 */
#pragma once
// Helpers shared by the importer tests: a fresh user-map store, the objects of a
// map read back, a little-endian byte writer for fixture files, and the log.
#include "Exceptions/LogFileTestSupport.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/FreshStore.h"
#include "Registry/SettingsPaths.h"
#include "support/TestEnv.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace import_test {

using fastplot_test::restartStore;

// Every stored point of a map, in id order.
inline std::vector<FastPoint> readPoints(const std::string& mapName) {
    std::vector<FastPoint> points;
    const std::string path = FastPlotDB::getPointsFilePath(mapName);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    // A file that cannot be opened gives an empty list, the same as a map without points.
    if (!file) return points;
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fseek(file, 12, SEEK_SET);
    // Records of 129 bytes follow a 12-byte header, so a file of 270 bytes holds two, and an
    // incomplete record at the end is ignored. The loop never seeks, so it relies on FastPoint
    // reading exactly one record.
    for (long offset = 12; offset + 129 <= size; offset += 129) {
        FastPoint point(file);
        // An id of -1 marks a record that does not count as a stored point.
        if (point.getId() != -1) points.push_back(point);
    }
    std::fclose(file);
    return points;
}

inline std::vector<FastLine> readLines(const std::string& mapName) {
    std::vector<FastLine> lines;
    for (const std::int32_t id : FastPlotDB::getFastLines(mapName)) {
        auto line = FastPlotDB::getFastLine(mapName, id);
        // An id whose line cannot be fetched is skipped, so the result may be shorter than the id
        // list.
        if (line) lines.push_back(*line);
    }
    return lines;
}

inline std::string noteText(const std::string& mapName, std::int32_t noteId) {
    std::string text;
    FastPlotDB::getNote(mapName, noteId, text);
    return text;
}

inline std::string description(const std::string& mapName) {
    std::string text;
    FastPlotDB::getMapDescription(mapName, text);
    return text;
}

// Little-endian fixture bytes.
struct ByteWriter {
    std::vector<std::uint8_t> bytes;

    template <class T>
    ByteWriter& put(T value) {
        // Takes the value's bytes as they lie in memory, which is little-endian only on a
        // little-endian machine.
        const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
        bytes.insert(bytes.end(), p, p + sizeof value);
        return *this;
    }
    ByteWriter& u8(int value) { return put(static_cast<std::uint8_t>(value)); }
    ByteWriter& i32(std::int32_t value) { return put(value); }
    ByteWriter& f32(float value) { return put(value); }
    ByteWriter& f64(double value) { return put(value); }
    ByteWriter& raw(const std::string& text) {
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    // A text with its terminating zero byte.
    ByteWriter& text(const std::string& text) { return raw(text).u8(0); }
    // Exactly size bytes: the text, zero-padded.
    ByteWriter& field(const std::string& text, std::size_t size) {
        std::string padded = text;
        // Also cuts: "abcdef" in a field of 4 becomes "abcd", with no closing zero.
        padded.resize(size, '\0');
        return raw(padded);
    }
};

inline void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    // Replaces an existing file, but the folder must already exist, since ofstream does not create
    // it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void writeFile(const std::filesystem::path& path, const std::string& text) {
    // Binary mode keeps line ends exactly as the test wrote them.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

using zelvo::test::readLogFile;
using zelvo::test::startLogCapture;

} // namespace import_test
