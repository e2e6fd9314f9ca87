/*
 * Keeps a table of tracks by map name and then file name, in memory alone. start fills it, end and
 * forgetMap empty it, and a map without tracks left by end loses its entry. isRecording and
 * isAlone ask find, which adds no entry for an unknown name.
 */
#include "FastPlot/RecordingTracks.h"

void RecordingTracks::start(const std::string& mapName, const std::string& fileName, std::int32_t lineId, bool alone) {
    // Starting a file again replaces its line id and its alone flag.
    m_maps[mapName][fileName] = Track{lineId, alone};
}

void RecordingTracks::end(const std::string& mapName, const std::string& fileName) {
    const auto map = m_maps.find(mapName);
    if (map == m_maps.end()) return;
    map->second.erase(fileName);
    if (map->second.empty()) m_maps.erase(map);
}

void RecordingTracks::release(const std::string& mapName, const std::string& fileName) {
    const auto map = m_maps.find(mapName);
    if (map == m_maps.end()) return;
    // Only the flag falls: isRecording still holds for the file, while isAlone no longer does.
    if (const auto track = map->second.find(fileName); track != map->second.end()) track->second.alone = false;
}

// The pointer leads into the table, so it must not be used after the track is ended or its map
// forgotten.
const RecordingTracks::Track* RecordingTracks::find(const std::string& mapName, const std::string& fileName) const {
    const auto map = m_maps.find(mapName);
    if (map == m_maps.end()) return nullptr;
    const auto track = map->second.find(fileName);
    return track == map->second.end() ? nullptr : &track->second;
}

bool RecordingTracks::isRecording(const std::string& mapName, const std::string& fileName) const {
    return find(mapName, fileName) != nullptr;
}

bool RecordingTracks::isRecording(const std::string& mapName, const std::string& fileName, std::int32_t lineId) const {
    const Track* track = find(mapName, fileName);
    return track != nullptr && track->lineId == lineId;
}

bool RecordingTracks::isAlone(const std::string& mapName, const std::string& fileName) const {
    const Track* track = find(mapName, fileName);
    return track != nullptr && track->alone;
}

// The names are copies, in ascending order, so a caller may end the tracks while walking them.
std::vector<std::string> RecordingTracks::fileNames(const std::string& mapName) const {
    std::vector<std::string> names;
    if (const auto map = m_maps.find(mapName); map != m_maps.end())
        for (const auto& [name, track] : map->second) names.push_back(name);
    return names;
}

void RecordingTracks::renameMap(const std::string& oldName, const std::string& newName) {
    const auto map = m_maps.find(oldName);
    if (map == m_maps.end()) return;
    // Taken out before the new name is filled, so renaming a map to its own name keeps its tracks.
    // Tracks already under newName are replaced, not merged.
    auto tracks = std::move(map->second);
    m_maps.erase(map);
    m_maps[newName] = std::move(tracks);
}

void RecordingTracks::forgetMap(const std::string& mapName) { m_maps.erase(mapName); }
