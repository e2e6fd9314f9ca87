// The position log: one line with the time and the own ship's position appended
// to a text file at an interval of whole minutes, for a journal kept outside
// the program. The file is opened for each line, so others can read it between.
#include "ZelvoKernal/ZelvoKernal.h"

#include "Exceptions/Logger.h"
#include "KernalSettings/KernalSettings.h"
#include "SetupDialogs/PositionDialogs.h"
#include "Utility/TimeStamp.h"
#include "Vector2D/LatLonText.h"
#include "Vessel/Vessel.h"
#include "platform/WinTypes.h"

#include <cstdio>
#include <optional>

namespace {
// Minutes in thousandths.
constexpr int kPositionLogPrecision = 8;
} // namespace

namespace {
std::string logLineTime(const TimeStamp& time) {
    char line[64];
    std::snprintf(line, sizeof line, "%d/%d-%04d\t%02d:%02d:%02d\t", time.day, time.month, 1900 + time.year,
                  time.hour, time.minute, time.second);
    return line;
}
} // namespace

std::string ZelvoKernal::formatPositionLogLine(const TimeStamp& time, const GeoPos& position) {
    const std::string where =
        formatLatLon(position.getLat(), position.getLon(), " ", kPositionLogPrecision, 'N', 'S', 'E', 'W');
    return logLineTime(time) + where + "\r\n";
}

std::string ZelvoKernal::formatReckonedPositionLogLine(const TimeStamp& time, const GeoPos& position) {
    const std::string line = formatPositionLogLine(time, position);
    return line.substr(0, line.size() - 2) + "\tdead reckoning\r\n";
}

std::string ZelvoKernal::formatNoPositionLogLine(const TimeStamp& time) {
    return logLineTime(time) + "no current position\r\n";
}

bool ZelvoKernal::makeNewPositionLogEntry() {
    KernalSettings* settings = KernalSettings::getInstance();
    if (!settings->getPositionLoggingActive() || vessel == nullptr) return false;
    const std::string path = positionLogFile(settings->getPositionLoggingFile()).string();
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (file == nullptr) {
        ZELVO_LOG("ZelvoKernal::makeNewPositionLogEntry", "error, could not open the file: " + path);
        return false;
    }
    // The journal keeps its time line; a stale fix under the present time would
    // put the ship where it was minutes ago.
    // A reckoned place is no fix: its line says so.
    const OwnPosition own = vessel->getOwnPosition();
    const TimeStamp now;
    std::string line = formatNoPositionLogLine(now);
    if (const std::optional<GeoPos> here = own.current())
        line = own.getQuality() == PositionQuality::DeadReckoning ? formatReckonedPositionLogLine(now, *here)
                                                                  : formatPositionLogLine(now, *here);
    const bool written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
    return std::fclose(file) == 0 && written;
}

bool ZelvoKernal::getPositionLoggingStatus() const {
    return KernalSettings::getInstance()->getPositionLoggingActive();
}

void ZelvoKernal::setPositionLoggingStatus(bool on) { KernalSettings::getInstance()->setPositionLoggingActive(on); }

void ZelvoKernal::editPositionLoggingSettings() {
    PositionLoggerSetupDlg dialog(mainWindow());
    if (dialog.doModal() != IDOK || !getPositionLoggingStatus()) return;
    positionLoggingTimer.restart();
    makeNewPositionLogEntry();
}
