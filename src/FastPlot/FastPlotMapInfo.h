#pragma once
// The store's entry for one user map: its name and the details the map dialogs
// list (description, size of its points and lines files, folder index and the
// newest modification time of its files).
#include <cstdint>
#include <string>

// The plain record in which the store hands details out and in.
struct FastPlotMapDetails {
    std::string name;
    std::string description;
    std::uint32_t fileSize = 0;
    std::int32_t folderIndex = -1;
    // Seconds since 1970-01-01 UTC.
    std::int64_t newestFileTime = 0;
};

class FastPlotMapInfo {
public:
    FastPlotMapInfo(std::string name, std::string description, std::uint32_t mapFileSize, std::int32_t folderIndex,
                    std::int64_t newestFileTime);
    virtual ~FastPlotMapInfo() = default;

    const std::string& getName() const { return details.name; }
    const std::string& getDescription() const { return details.description; }
    std::uint32_t getMapFileSize() const { return details.fileSize; }
    std::int32_t getFolderIndex() const { return details.folderIndex; }
    std::int64_t getNewestFileTime() const { return details.newestFileTime; }
    const FastPlotMapDetails& getDetails() const { return details; }

    void setName(const std::string& name) { details.name = name; }
    void setDescription(const std::string& description) { details.description = description; }
    void setFolderIndex(std::int32_t index) { details.folderIndex = index; }
    void setDetails(const FastPlotMapDetails& newDetails) { details = newDetails; }

private:
    FastPlotMapDetails details;
};
