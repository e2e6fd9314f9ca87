#include "Settings/RegistrySnapshot.h"

#include "Exceptions/Logger.h"
#include "Registry/SettingsPaths.h"
#include "platform/SettingsStore.h"
#include "platform/TempFile.h"

using zelvo::platform::SettingsStore;

namespace {
constexpr char CompanyRegistryKey[] = "SOFTWARE\\Zelvo\\";

// Snapshots are written beside themselves and renamed into place; a save cut
// short leaves its temporary file. The program saves one snapshot at a time, so
// whatever of them lies in the folder when a snapshot is taken or applied is left
// from an earlier run.
void removeStaleSnapshotWrites(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    const std::size_t removed = zelvo::platform::removeTempFiles(folder, [](const std::string& name) {
        const std::string target = zelvo::platform::atomicWriteTarget(name);
        const std::size_t dot = target.rfind('.');
        if (dot == std::string::npos) return false;
        const std::string extension = target.substr(dot + 1);
        return extension == "urg" || extension == NamedSettingsSnapshotExtension;
    });
    if (removed > 0)
        ZELVO_LOG("Registry::removeStaleSnapshotWrites",
                  "temporary files of unfinished snapshots removed: " + std::to_string(removed));
}
} // namespace

namespace Registry {

bool saveRegistry(const std::filesystem::path& file, bool replaceExisting) {
    removeStaleSnapshotWrites(file);
    SettingsStore& store = SettingsStore::instance();
    if (!store.createKey(ProductRegistryKey)) {
        ZELVO_LOG("Registry::saveRegistry", "error, RegCreateKeyEx() failed" + store.lastError());
        return false;
    }
    const auto mode = replaceExisting ? SettingsStore::SaveMode::Replace : SettingsStore::SaveMode::FailIfExists;
    if (!store.saveKey(ProductRegistryKey, file, mode)) {
        ZELVO_LOG("Registry::saveRegistry", "error, RegSaveKey() failed" + store.lastError());
        return false;
    }
    return true;
}

bool restoreRegistry(const std::filesystem::path& file) {
    removeStaleSnapshotWrites(file);
    SettingsStore& store = SettingsStore::instance();
    if (!store.restoreKey(ProductRegistryKey, file)) {
        ZELVO_LOG("Registry::restoreRegistry", "error, RegRestoreKey() failed" + store.lastError());
        return false;
    }
    return true;
}

} // namespace Registry

bool deleteProductRegistryKey() {
    SettingsStore& store = SettingsStore::instance();
    if (!store.keyExists(CompanyRegistryKey) || !store.keyExists(ProductRegistryKey)) return false;
    return store.deleteKey(ProductRegistryKey) && !store.keyExists(ProductRegistryKey);
}
