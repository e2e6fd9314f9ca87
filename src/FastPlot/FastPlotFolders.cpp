/*
 * Recognises a user-map folder by the files in it, adds up their sizes and collects depths from an
 * open lines file.
 */
#include "FastPlot/FastPlotDB.h"

#include "FastPlot/FastPlotFile.h"
#include "Utility/FileUtility.h"

std::vector<std::string> getMapFolderFileNames() {
    return {"lines.dat", "points.dat", "notes.dat", "description.dat", "folderindex.dat"};
}

bool isFastPlotMapFolder(const std::string& path) {
    if (!directoryExists(path)) return false;
    // One of the files is enough, so an incomplete map still counts.
    for (const std::string& name : getMapFolderFileNames())
        if (fileExists(path + "/" + name)) return true;
    return false;
}

std::uint64_t getMapFolderDataSize(const std::string& path) {
    if (!isFastPlotMapFolder(path)) return 0;
    std::uint64_t total = 0;
    for (const std::string& name : getMapFolderFileNames())
        if (fileExists(path + "/" + name)) total += getFileSize(path + "/" + name);
    return total;
}

void extractDepthsFromLineFile(std::FILE* file, bool inRouteMap, std::vector<DepthRecord>& list) {
    RecordWalk walk(file);
    while (walk.next()) {
        // Constructing the line is what moves the stream on, so lines with id -1 are built too and
        // only their depths are left out.
        const FastLine line(file, inRouteMap);
        if (line.getId() != -1) line.extractDepths(list);
    }
}
