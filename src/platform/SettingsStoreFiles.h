#pragma once
// The files SQLite keeps beside a settings store in WAL mode: its write-ahead
// log "<file>-wal" and the log's index "<file>-shm". SQLite makes them as it
// reads the store when they are missing, also for a connection that may only
// read, owned by whoever runs and with the store's mode of that moment. Made
// by a run that could not write the store, they keep it from being written
// after the cause is gone (the log is read-only then), and in a shared folder
// they lock the store's owner out. A store that may not be written is
// therefore read without making them.
#include <filesystem>
#include <string>

struct sqlite3;

namespace zelvo::platform {

// The suffixes of the log and its index.
inline constexpr const char* kStoreLogSuffixes[] = {"-wal", "-shm"};

// A connection that reads the store and makes no file beside it: through its
// log and index where both are there (a running writer's, or what a crash
// left), else the file as it lies on disk, which then holds every commit
// (a store without its log has it all in the file). A log without its index is
// not read. Null, with the reason, when the store cannot be read that way.
sqlite3* openStoreWithoutMakingFiles(const std::filesystem::path& file, std::string& error);

// A log or index of the store that this user owns but may not write, beside a
// store this user may write, gets the store's permissions: what an earlier
// start left while the store could not be written (as older versions did)
// no longer keeps the store from being written. Files of other users are left
// as they are.
void restoreStoreLogPermissions(const std::filesystem::path& file);

} // namespace zelvo::platform
