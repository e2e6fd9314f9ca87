#pragma once
// A depth database in a fresh depth folder per test, with message boxes
// answered, progress windows and the index counts recorded, and the database shut
// down at the end of the test.
#include "DepthDB/DepthDB.h"
#include "Registry/SettingsPaths.h"
#include "Vector2D/GeoPosPolygon.h"
#include "platform/MessageBox.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace depthtest {

namespace fs = std::filesystem;

struct ProgressLog {
    std::vector<std::string> titles;
    std::vector<int> lastPositions;
};

class RecordingProgress : public DepthDBProgress {
public:
    RecordingProgress(ProgressLog& log, std::size_t index) : log(log), index(index) {}
    void setPos(int percent) override { log.lastPositions[index] = percent; }
    void peekAndPump() override {}

private:
    ProgressLog& log;
    std::size_t index;
};

inline std::vector<unsigned char> fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// Writes a depth file of the version with the records.
inline void writeDepthFile(const fs::path& path, std::int32_t version, const std::vector<DepthRecord>& records,
                           std::size_t trailingBytes = 0) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(&version, 4, 1, f);
    for (const DepthRecord& r : records) r.write(f, version);
    for (std::size_t i = 0; i < trailingBytes; ++i) std::fputc(0x77, f);
    std::fclose(f);
}

// Reads a depth file's records.
inline std::vector<DepthRecord> readDepthFile(const fs::path& path, std::int32_t* versionOut = nullptr) {
    std::vector<DepthRecord> out;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    std::int32_t version = 0;
    if (std::fread(&version, 4, 1, f) == 1) {
        DepthRecord r;
        while (r.read(f, version)) {
            out.push_back(r);
            r = DepthRecord();
        }
    }
    std::fclose(f);
    if (versionOut) *versionOut = version;
    return out;
}

inline GeoPosRect rectOf(double south, double west, double north, double east) {
    return GeoPosRect(GeoPos(north, west), GeoPos(south, east));
}

// The same box as a polygon, corners from the south-west going clockwise.
inline GeoPosPolygon box(double south, double west, double north, double east) {
    GeoPosPolygon area;
    area.addPoint(GeoPos(south, west));
    area.addPoint(GeoPos(north, west));
    area.addPoint(GeoPos(north, east));
    area.addPoint(GeoPos(south, east));
    return area;
}

class DepthDBFixture : public ::testing::Test {
protected:
    void SetUp() override {
        folder = zelvo::test::freshDir("depths");
        useFolder(folder);
        DepthDB::setDebugOutput([this](const std::string& text) { debug += text; });
        DepthDB::setProgressFactory([this](const std::string& title) {
            progress.titles.push_back(title);
            progress.lastPositions.push_back(-1);
            return std::make_unique<RecordingProgress>(progress, progress.titles.size() - 1);
        });
    }
    void TearDown() override {
        DepthDB::nukeInstance();
        DepthDB::setDebugOutput({});
        DepthDB::setProgressFactory({});
    }
    void useFolder(const fs::path& dir) { setDepthPath(dir.string() + "/"); }
    // Shuts the database down (as at exit) and starts it again.
    DepthDB* restart() {
        DepthDB::nukeInstance();
        debug.clear();
        return DepthDB::getInstance();
    }
    fs::path dat() const { return folder / "depths.dat"; }
    fs::path qtc() const { return folder / "depths.qtc"; }
    int indexedCount() const { return DepthDB::getQTreeRoot()->stats.count; }

    fs::path folder;
    std::string debug;
    ProgressLog progress;
    zelvo::platform::ScriptedMessageBoxes boxes;
};

} // namespace depthtest
