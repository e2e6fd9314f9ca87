/*
 * Looks up the program's folders and a few product-level values in the registry and fills in
 * defaults for folders that are not stored yet. A getter reads its value first; on a miss most
 * folder getters derive a path and store it, so the first answer is kept for later runs. The
 * depth, backup and import defaults are built on getSystemPath, so asking for one of them can also
 * store the program folder. The plot and user map defaults depend on the working folder at the
 * time of the first call.
 */
#include "Registry/SettingsPaths.h"

#include "Registry/ProgramVersion.h"
#include "Registry/Registry.h"
#include "Utility/StringUtility.h"
#include "platform/ProgramFolder.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {
// Folder texts end with this separator; stored texts from elsewhere may use '\'.
constexpr char kSeparator[] = "/";

// The working folder of the process. When it cannot be had (removed while we
// run, or too deep to report) the program folder stands in for it.
std::string currentDirectory() {
    // The overload with an error code reports a failure instead of throwing, which lets the
    // fallback below run.
    std::error_code ec;
    const fs::path cwd = fs::current_path(ec);
    if (ec || cwd.empty()) return zelvo::platform::programFolder().string();
    return cwd.string();
}

bool readProductString(const char* name, std::string& value) { return readRegistryString(ProductRegistryKey, name, value); }

bool writeProductString(const char* name, const std::string& value) {
    return writeRegistryString(ProductRegistryKey, name, value);
}
} // namespace

bool getSystemPath(std::string& path) {
    // A stored text is handed out as it stands, without a check for a trailing separator.
    if (readProductString("SystemPath", path)) return true;
    // The program folder unless the settings say otherwise: a program started
    // from a desktop or a shell does not run in its own folder here.
    path = zelvo::platform::programFolder().string() + kSeparator;
    // The result of the store is ignored: the path is usable even if it could not be written, and
    // the next call then derives it again.
    setSystemPath(path);
    return true;
}

bool setSystemPath(const std::string& path) { return writeProductString("SystemPath", path); }

bool getFastPlotPath(std::string& path) {
    if (readProductString("FastPlotPath", path)) return true;
    // Started in /home/a, the first call yields and stores "/home/a/Plot/"; a later start from
    // another folder still reads that text.
    path = currentDirectory() + kSeparator + "Plot" + kSeparator;
    setFastPlotPath(path);
    return true;
}

bool setFastPlotPath(const std::string& path) { return writeProductString("FastPlotPath", path); }

bool getUserMapPath(std::string& path) {
    if (readProductString("UserMapPath", path)) return true;
    path = currentDirectory() + kSeparator + "Kort" + kSeparator;
    setUserMapPath(path);
    return true;
}

bool setUserMapPath(const std::string& path) { return writeProductString("UserMapPath", path); }

bool getDepthPath(std::string& path) {
    std::string stored;
    if (!readProductString("DepthPath", stored)) {
        std::string system;
        getSystemPath(system);
        path = system + "Depths" + kSeparator;
        // The result here is that of the store, unlike in getSystemPath, so path holds the default
        // even when false is returned.
        return setDepthPath(path);
    }
    path = stored;
    // Either separator counts as an end, so "D:\Depths\" stays as it is while "D:\Depths" becomes
    // "D:\Depths/". The corrected text is stored, and the next read returns here.
    if (endsWith(path, "/") || endsWith(path, "\\")) return true;
    path += "/";
    return setDepthPath(path);
}

bool setDepthPath(const std::string& path) { return writeProductString("DepthPath", path); }

bool getBackupPath(std::string& path) {
    if (readProductString("Backup path", path)) return true;
    std::string system;
    getSystemPath(system);
    path = system + "Backup" + kSeparator;
    return setBackupPath(path);
}

bool setBackupPath(const std::string& path) { return writeProductString("Backup path", path); }

bool getLatestImportPath(std::string& path) {
    if (readProductString("Latest ImportPath", path)) return true;
    std::string system;
    getSystemPath(system);
    // Since this default is not stored, it keeps following SystemPath until setLatestImportPath is
    // called.
    path = system + "Kort" + kSeparator;
    return true;
}

bool setLatestImportPath(const std::string& path) { return writeProductString("Latest ImportPath", path); }

// With no default to fall back on, a miss returns false and leaves the caller's text unchanged.
bool getTopologyPath(std::string& path) { return readProductString("TopologyPath", path); }
bool setTopologyPath(const std::string& path) { return writeProductString("TopologyPath", path); }
bool getSrtmTopologyPath(std::string& path) { return readProductString("SRTM TopologyPath", path); }
bool setSrtmTopologyPath(const std::string& path) { return writeProductString("SRTM TopologyPath", path); }

bool readVersionFromRegistry(std::string& version) { return readProductString("version", version); }
bool writeVersionToRegistry() { return writeProductString("version", ProgramVersionText); }

bool isDialogsAutolayoutPerformed() {
    // A failed read leaves this at false, so a missing value counts as a layout not yet done.
    bool performed = false;
    readRegistryBool(ProductRegistryKey, "dialogs autolayout performed", performed);
    return performed;
}

bool setDialogsAutolayoutPerformed(bool performed) {
    return writeRegistryBool(ProductRegistryKey, "dialogs autolayout performed", performed);
}

bool getCm93SystemPath(std::string& path) { return readRegistryString(Cm93RegistryKey, "system path", path); }
bool setCm93SystemPath(const std::string& path) { return writeRegistryString(Cm93RegistryKey, "system path", path); }
bool getCm93MapsPath(std::string& path) { return readRegistryString(Cm93RegistryKey, "maps path", path); }
bool setCm93MapsPath(const std::string& path) { return writeRegistryString(Cm93RegistryKey, "maps path", path); }
bool getCm93AttrPath(std::string& path) { return readRegistryString(Cm93RegistryKey, "attr path", path); }
bool setCm93AttrPath(const std::string& path) { return writeRegistryString(Cm93RegistryKey, "attr path", path); }

bool getRegisteredOrganization(std::string& organization) {
    return readRegistryString(WindowsVersionRegistryKey, "RegisteredOrganization", organization);
}

bool getRegisteredOwner(std::string& owner) {
    return readRegistryString(WindowsVersionRegistryKey, "RegisteredOwner", owner);
}
