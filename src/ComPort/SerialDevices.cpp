/*
 * Builds the device list by reading the names below devRoot once, then picking and sorting them
 * per prefix, and finally appending the by-id links. Paths are listed without opening the devices.
 */
#include "ComPort/SerialDevices.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The number after the prefix when the rest of the name is all digits.
bool numberAfter(const std::string& name, const std::string& prefix, unsigned long& number) {
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
    const std::string digits = name.substr(prefix.size());
    // The limit of six digits keeps std::stoul within range, so it cannot throw here.
    if (digits.size() > 6 || !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
        return false;
    number = std::stoul(digits);
    return true;
}

// A missing or unreadable type file returns false, which keeps the device listed. The extraction
// is tested too, because a failed parse stores 0 in code.
bool hasNoUart(const fs::path& sysTtyRoot, const std::string& name) {
    std::ifstream type(sysTtyRoot / name / "type");
    int code = -1;
    return type >> code && code == 0;
}

} // namespace

std::vector<std::string> listSerialDevices(const fs::path& devRoot, const fs::path& sysTtyRoot) {
    std::vector<std::string> devices;
    std::error_code error;
    std::vector<std::string> names;
    // With the error code, a directory that cannot be opened yields no entries instead of an
    // exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(devRoot, error))
        names.push_back(entry.path().filename().string());

    for (const std::string prefix : {"ttyS", "ttyUSB", "ttyACM"}) {
        std::vector<std::pair<unsigned long, std::string>> numbered;
        for (const std::string& name : names) {
            unsigned long number = 0;
            if (!numberAfter(name, prefix, number)) continue;
            if (prefix == "ttyS" && hasNoUart(sysTtyRoot, name)) continue;
            numbered.emplace_back(number, name);
        }
        // Pairs sort by number first, so ttyS2 comes before ttyS10, which sorting by name would
        // reverse.
        std::sort(numbered.begin(), numbered.end());
        for (const auto& device : numbered) devices.push_back((devRoot / device.second).string());
    }

    std::vector<std::string> stable;
    for (const fs::directory_entry& entry : fs::directory_iterator(devRoot / "serial" / "by-id", error))
        stable.push_back(entry.path().string());
    // Directory iteration has no defined order, so sorting keeps the list the same between calls.
    std::sort(stable.begin(), stable.end());
    devices.insert(devices.end(), stable.begin(), stable.end());
    return devices;
}
