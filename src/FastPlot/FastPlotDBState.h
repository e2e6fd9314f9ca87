#pragma once
// The store's process-wide state, shared by the source files of FastPlotDB.
#include "FastPlot/FastPlotMapInfo.h"
#include "FastPlot/FastPoint.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct FastPlotDBState {
    std::string baseFolder;
    // Ordered byte-wise by map name.
    std::map<std::string, std::unique_ptr<FastPlotMapInfo>> mapInfo;
    std::string activeMap;
    std::string arpaMap;
    std::vector<std::string> showMaps;
    std::vector<FastPoint> paintQueue;
    std::recursive_mutex dataLock;
    std::recursive_mutex mapListLock;
};

FastPlotDBState& storeState();

using StoreLock = std::lock_guard<std::recursive_mutex>;

// One log line of the store under the operation's name.
void storeLog(const char* function, const std::string& message);
// A continuation line: the label indented so that it ends in the column where the
// first line's message text ends.
void storeLogContinuation(const char* function, const std::string& firstText, const std::string& label,
                          const std::string& value);
