/*
 * Builds a map entry by gathering the separate values into its details record; the strings arrive
 * by value and are moved in.
 */
#include "FastPlot/FastPlotMapInfo.h"

#include <utility>

FastPlotMapInfo::FastPlotMapInfo(std::string name, std::string description, std::uint32_t mapFileSize,
                                 std::int32_t folderIndex, std::int64_t newestFileTime) {
    details.name = std::move(name);
    details.description = std::move(description);
    details.fileSize = mapFileSize;
    details.folderIndex = folderIndex;
    details.newestFileTime = newestFileTime;
}
