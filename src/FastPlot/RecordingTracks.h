#pragma once
// The tracks being recorded in this run, by map and track file: each from its
// start until the store ends it (a recorder stops, the map stops being the
// active or the ARPA map, the map's tracks are ended) or its map goes. The
// store answers from here whether a track still is being recorded, without
// looking at the disk at every point, and a renamed map takes its tracks along.
// A track file left by an earlier run is not being recorded: no recorder of
// this run writes to it. Guarded by the store's data lock.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class RecordingTracks {
public:
    // A track of the line id is being recorded in the map's track file (its
    // name in the map's folder); alone: the file holds nothing else, and its
    // recorder draws it (the map's own painting leaves the file out).
    void start(const std::string& mapName, const std::string& fileName, std::int32_t lineId, bool alone);
    // The file's track has ended: its lines went into "lines.dat".
    void end(const std::string& mapName, const std::string& fileName);
    // Whatever stays in the file is the map's to draw, recorded or not.
    void release(const std::string& mapName, const std::string& fileName);

    bool isRecording(const std::string& mapName, const std::string& fileName) const;
    bool isRecording(const std::string& mapName, const std::string& fileName, std::int32_t lineId) const;
    bool isAlone(const std::string& mapName, const std::string& fileName) const;
    // The track files being recorded in the map.
    std::vector<std::string> fileNames(const std::string& mapName) const;

    // The map's folder took the new name, its track files with it.
    void renameMap(const std::string& oldName, const std::string& newName);
    // The map's files are gone.
    void forgetMap(const std::string& mapName);
    void clear() { m_maps.clear(); }

private:
    struct Track {
        std::int32_t lineId;
        bool alone;
    };
    const Track* find(const std::string& mapName, const std::string& fileName) const;

    std::map<std::string, std::map<std::string, Track>> m_maps;
};
