// Running a symbol filter over the points of a map, rewriting the changed point
// records in place.
#include "FastPlot/FastPlotDB.h"

#include "FastPlot/FastPlotDBState.h"
#include "FastPlot/FastPlotFile.h"
#include "FastPlot/SymbolFilter.h"

bool FastPlotDB::applySymbolFilter(const std::string& mapName, const SymbolFilter& filter) {
    const char* const function = "FastPlotDB::applySymbolFilter";
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    const std::string path = getPointsFilePath(mapName);
    FilePtr file = openStoreFile(function, path, "r+b", "error, could not open file: ");
    if (!file) return false;
    if (!seekTo(file.get(), kFileHeaderSize)) return true;
    RecordWalk walk(file.get());
    while (walk.next()) {
        const std::int64_t start = filePosition(file.get());
        // A record cut short at the end of the file is left for the repair.
        if (start + kPointRecordSize > walk.length()) break;
        FastPoint point(file.get());
        if (point.getId() == -1 || !point.applySymbolFilter(filter)) continue;
        // The record keeps its key bytes, id and position; the read position goes on
        // after it.
        if (!seekTo(file.get(), start) || !point.write(file.get()) || !seekTo(file.get(), start + kPointRecordSize)) {
            storeLog(function, "error, could not write point to file: " + path);
            return false;
        }
    }
    if (!finishWriting(file)) {
        storeLog(function, "error, could not write point to file: " + path);
        return false;
    }
    return true;
}
