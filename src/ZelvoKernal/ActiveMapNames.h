#pragma once
// The names of the maps the recorders write into: the active map and the ARPA
// map of the user-map store; empty when none is set.
#include "FastPlot/FastPlotDB.h"

#include <string>

inline std::string activeMapName() {
    std::string name;
    FastPlotDB::getActiveMap(name);
    return name;
}

inline std::string arpaMapName() {
    std::string name;
    FastPlotDB::getARPAMap(name);
    return name;
}
