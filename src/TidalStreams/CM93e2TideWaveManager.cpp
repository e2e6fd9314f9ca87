/*
 * Copies the chart engine's tide ports into a list once and answers questions by index into it,
 * the same index the engine uses. getInstance makes and loads the single manager, and
 * releaseTideData undoes both, after which the next getInstance loads again. When loading fails
 * the list stays empty: no nearest port is found and no wave is made.
 */
#include "TidalStreams/CM93e2TideWaveManager.h"

#include "Exceptions/Logger.h"
#include "Exceptions/ZelvoCException.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "Vector2D/GeoPos.h"
#include "platform/Cm93Engine.h"

#include <cstdlib>
#include <limits>

namespace {
constexpr char kPortIndexValue[] = "CM93e2 Tidal Wave Port Index";

// Hands out a reference, so getInstance and releaseTideData both change the one pointer.
CM93e2TideWaveManager*& instanceSlot() {
    static CM93e2TideWaveManager* instance = nullptr;
    return instance;
}

std::int16_t readInt16(const cm93::TideIndexRecord& record, std::size_t offset) {
    // The low byte comes first: 0x10, 0x0E give 0x0E10 = 3600 minutes, or 60 degrees. The cast
    // makes values from 0x8000 up negative, for south and west.
    return static_cast<std::int16_t>(record[offset] | (record[offset + 1] << 8));
}
} // namespace

CM93e2TideWaveManager* CM93e2TideWaveManager::getInstance() {
    CM93e2TideWaveManager*& instance = instanceSlot();
    if (instance == nullptr) {
        // Runs once even when the manager is released and made again, so the exit handler is not
        // registered twice.
        static const bool registered = [] {
            cm93::installedEngine();  // outlives the clean-up below
            return std::atexit(&CM93e2TideWaveManager::releaseTideData) == 0;
        }();
        (void)registered;
        instance = new CM93e2TideWaveManager();
        instance->initialize();
    }
    return instance;
}

void CM93e2TideWaveManager::releaseTideData() {
    CM93e2TideWaveManager*& instance = instanceSlot();
    // Makes a second call harmless, such as the one at exit after an earlier release.
    if (instance == nullptr) return;
    cm93::installedEngine().doneTides();
    delete instance;
    instance = nullptr;
}

void CM93e2TideWaveManager::initialize() {
    int index = 0;
    if (!readRegistryInt(ProductRegistryKey, kPortIndexValue, index)) index = 0;
    portIndex = index;
    std::string folder;
    getSystemPath(folder);
    cm93::Engine& engine = cm93::installedEngine();
    // Emptied before loading, so a failed reload leaves no ports of an earlier one behind.
    ports.clear();
    if (engine.loadTideData(folder) != 0) {
        ZELVO_LOG("CM93e2TideWaveManager::initialize", "CM93e2 TD_LoadDataFiles failed");
        return;
    }
    const int count = engine.tidePortCount();
    for (int i = 0; i < count; ++i) {
        cm93::TideIndexRecord record{};
        engine.tidePoint(i, record);
        ports.push_back(TidePort{readInt16(record, 2), readInt16(record, 4)});
    }
}

// The index is not checked against the list; the methods that take a port do that themselves.
void CM93e2TideWaveManager::setPortIndex(int index) {
    portIndex = index;
    writeRegistryInt(ProductRegistryKey, kPortIndexValue, index);
}

GeoPos CM93e2TideWaveManager::getTidePortPosition(int port) const {
    // A port outside the list gives a default GeoPos, so callers must check the index to tell it
    // from a real position.
    if (port < 0 || port >= static_cast<int>(ports.size())) return GeoPos();
    return GeoPos(ports[port].latitudeMinutes / 60.0, ports[port].longitudeMinutes / 60.0, true, 0.0);
}

int CM93e2TideWaveManager::findNearestTidePort(const GeoPos& position) const {
    int nearest = -1;
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < static_cast<int>(ports.size()); ++i) {
        double course = 0.0;
        double distance = 0.0;
        getTidePortPosition(i).greatCircleCourseDistanceTo(position, course, distance);
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

std::unique_ptr<cm93::TideWave> CM93e2TideWaveManager::createTideWave(int port, double stepHours, int day, int month,
                                                                      int year) const {
    if (port < 0 || port >= static_cast<int>(ports.size())) return nullptr;
    try {
        std::string folder;
        getSystemPath(folder);
        std::unique_ptr<cm93::TideWave> wave = cm93::installedEngine().createTideWave(
            ports[port].latitudeMinutes, ports[port].longitudeMinutes, folder, std::string());
        // Thrown only to reach the handler below, so a missing wave and an engine exception both
        // leave as a ZelvoCException naming the port.
        if (!wave) throw cm93::EngineError("no tide wave");
        wave->calculate(stepHours, static_cast<std::uint8_t>(day), static_cast<std::uint8_t>(month),
                        static_cast<std::uint16_t>(year));
        return wave;
    } catch (...) {
        throw ZelvoCException(__FILE__, "CM93e2TideWaveManager::createTideWave", __LINE__,
                              "TideWave creation failed for portIndex = " + std::to_string(port));
    }
}
