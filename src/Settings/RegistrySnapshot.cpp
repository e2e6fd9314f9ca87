#include "Settings/RegistrySnapshot.h"

#include "Exceptions/Logger.h"
#include "Registry/SettingsPaths.h"
#include "platform/SettingsStore.h"

using zelvo::platform::SettingsStore;

namespace {
constexpr char CompanyRegistryKey[] = "SOFTWARE\\Zelvo\\";
} // namespace

namespace Registry {

bool saveRegistry(const std::filesystem::path& file, bool replaceExisting) {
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
