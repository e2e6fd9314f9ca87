#pragma once
// Settings snapshots: the whole product key (every value and subkey) saved to a
// file and put back from one. Snapshot files lie in the program folder.
#include <filesystem>

// A snapshot waiting to be applied at the next start.
inline constexpr char NewSettingsSnapshotFile[] = "NewRegUpd.urg";
// The factory settings.
inline constexpr char FactorySettingsSnapshotFile[] = "FactoryRegUpd.urg";
// The extension of the snapshots the user names.
inline constexpr char NamedSettingsSnapshotExtension[] = "zrg";

namespace Registry {

// Writes the product key to a new file; an existing file is refused and left as
// it was (replaceExisting replaces it as a whole instead). The file appears
// complete or not at all. False, with a log line, on failure. Both this and
// restoreRegistry first remove what snapshot saves cut short by the end of an
// earlier run left in the file's folder.
bool saveRegistry(const std::filesystem::path& file, bool replaceExisting = false);
// Replaces the product key's contents with the snapshot's in one step: when the
// file is missing or is no snapshot, false (with a log line) and the settings
// stay exactly as they were. Deleting the key first is not needed.
bool restoreRegistry(const std::filesystem::path& file);

} // namespace Registry

// Deletes the key "Zelvo-C III" below SOFTWARE\Zelvo\ with everything under it;
// false when SOFTWARE\Zelvo\ or the key itself is missing, or it could not be deleted.
bool deleteProductRegistryKey();
