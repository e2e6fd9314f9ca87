#include "platform/SettingsStore.h"

#include "platform/DiskFullNotice.h"
#include "platform/SettingsStoreFiles.h"
#include "platform/TempFile.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fstream>
#include <map>
#include <cstdlib>
#include <cstring>
#include <sqlite3.h>
#include <strings.h>
#include <system_error>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace zelvo::platform {
namespace {
constexpr const char* kFormatName = "zelvo-settings";
constexpr int kSchemaVersion = 1;

// Key paths are compared with NOCASE, which folds ASCII letters only, like the
// value names. The subtree of "P" is "P" itself plus every path between "P\"
// and "P]" (']' follows '\' and neither is changed by the folding).
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS meta(name TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS keys(path TEXT NOT NULL PRIMARY KEY COLLATE NOCASE) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS key_values("
    "  path TEXT NOT NULL COLLATE NOCASE,"
    "  name TEXT NOT NULL COLLATE NOCASE,"
    "  kind INTEGER NOT NULL,"
    "  data BLOB NOT NULL,"
    "  PRIMARY KEY(path, name)) WITHOUT ROWID;"
    "INSERT OR IGNORE INTO keys(path) VALUES('');";

std::string sqliteError(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

// RAII for a one-off statement.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { m_rc = sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr); }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ok() const { return m_rc == SQLITE_OK && m_stmt != nullptr; }
    sqlite3_stmt* get() const { return m_stmt; }

private:
    sqlite3_stmt* m_stmt = nullptr;
    int m_rc = SQLITE_ERROR;
};

// Resets a cached statement when the call is done with it.
class Use {
public:
    explicit Use(sqlite3_stmt* stmt) : m_stmt(stmt) {}
    ~Use() {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

private:
    sqlite3_stmt* m_stmt;
};

void bindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void bindBlob(sqlite3_stmt* stmt, int index, std::span<const std::uint8_t> data) {
    // A zero-length blob must still be a blob, not NULL.
    if (data.empty()) sqlite3_bind_zeroblob(stmt, index, 0);
    else sqlite3_bind_blob(stmt, index, data.data(), static_cast<int>(data.size()), SQLITE_TRANSIENT);
}

std::string columnText(sqlite3_stmt* stmt, int column) {
    const auto* text = sqlite3_column_text(stmt, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)))
                : std::string();
}

std::vector<std::uint8_t> columnBlob(sqlite3_stmt* stmt, int column) {
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, column));
    const int size = sqlite3_column_bytes(stmt, column);
    return data ? std::vector<std::uint8_t>(data, data + size) : std::vector<std::uint8_t>();
}

bool lessNoCase(const std::string& a, const std::string& b) { return ::strcasecmp(a.c_str(), b.c_str()) < 0; }

// "a\b" + "c" -> "a\b\c"; the root "" has no separator.
std::string joinPath(const std::string& base, const std::string& rel) {
    if (base.empty()) return rel;
    if (rel.empty()) return base;
    return base + '\\' + rel;
}

// Upper bound of the subtree range of a non-root path (see kSchema).
std::string subtreeLow(const std::string& path) { return path + '\\'; }
std::string subtreeHigh(const std::string& path) { return path + ']'; }

std::vector<std::string> prefixesOf(const std::string& path) {
    std::vector<std::string> out;
    if (path.empty()) return out;
    for (std::size_t pos = path.find('\\'); pos != std::string::npos; pos = path.find('\\', pos + 1))
        out.push_back(path.substr(0, pos));
    out.push_back(path);
    return out;
}

// Opens a connection and puts the schema in place.
sqlite3* openDatabase(const fs::path& file, int flags, std::string& error) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        error = "cannot open " + file.string() + ": " + sqliteError(db);
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 5000);
    return db;
}

bool execOn(sqlite3* db, const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        error = message ? message : sqliteError(db);
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool writeSchema(sqlite3* db, std::string& error) {
    if (!execOn(db, "BEGIN IMMEDIATE", error)) return false;
    std::string meta = std::string("INSERT OR IGNORE INTO meta(name, value) VALUES('format', '") + kFormatName +
                       "'), ('schema', '" + std::to_string(kSchemaVersion) + "');";
    if (!execOn(db, kSchema, error) || !execOn(db, meta.c_str(), error)) {
        std::string ignored;
        execOn(db, "ROLLBACK", ignored);
        return false;
    }
    return execOn(db, "COMMIT", error);
}

// A file that is a settings store or snapshot of a schema this program reads.
bool checkFormat(sqlite3* db, const fs::path& file, std::string& error) {
    Statement stmt(db, "SELECT (SELECT value FROM meta WHERE name = 'format'), "
                       "(SELECT value FROM meta WHERE name = 'schema')");
    if (!stmt.ok() || sqlite3_step(stmt.get()) != SQLITE_ROW) {
        error = file.string() + " is not a settings file: " + sqliteError(db);
        return false;
    }
    if (columnText(stmt.get(), 0) != kFormatName) {
        error = file.string() + " is not a settings file";
        return false;
    }
    const int schema = std::atoi(columnText(stmt.get(), 1).c_str());
    if (schema < 1 || schema > kSchemaVersion) {
        error = file.string() + " has settings schema " + std::to_string(schema) + ", which this program cannot read";
        return false;
    }
    return true;
}

// A store that may be read but not written is read whole into memory when it
// is opened, and its file closed again: the run goes on the settings of its
// start, keeps nothing open beside a writer's files and leaves the folder as
// it found it.
sqlite3* readStoreIntoMemory(const fs::path& file, std::string& error) {
    sqlite3* source = openStoreWithoutMakingFiles(file, error);
    if (source == nullptr) return nullptr;
    struct Closer {
        sqlite3* db;
        ~Closer() { sqlite3_close(db); }
    } closer{source};
    if (!checkFormat(source, file, error)) return nullptr;
    sqlite3* memory = openDatabase(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, error);
    if (memory == nullptr) return nullptr;
    sqlite3_backup* copy = sqlite3_backup_init(memory, "main", source, "main");
    const bool copied = copy != nullptr && sqlite3_backup_step(copy, -1) == SQLITE_DONE;
    const bool finished = sqlite3_backup_finish(copy) == SQLITE_OK;
    if (!copied || !finished || !execOn(memory, "PRAGMA query_only=1", error)) {
        error = "cannot read " + file.string() + ": " + sqliteError(memory);
        sqlite3_close(memory);
        return nullptr;
    }
    return memory;
}

bool isPermissionError(int code) {
    const int primary = code & 0xFF;
    return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM || primary == SQLITE_AUTH;
}

// The bounds of what a snapshot may hold: far more than the program's settings
// ever are, far less than what could exhaust the memory or the patience of a
// start-up.
constexpr int kSnapshotMaxValueBytes = 1 << 20;
constexpr std::size_t kSnapshotMaxRows = 200000;
constexpr long kSnapshotMaxSteps = 200000; // progress calls of 1000 instructions each

int stopLongQuery(void* steps) { return ++*static_cast<long*>(steps) > kSnapshotMaxSteps ? 1 : 0; }

// A snapshot is read only when its three tables are plain tables of exactly the
// columns this program writes: a view, a virtual table or a computed column would
// run the file's own code while it is read.
bool checkSnapshotTables(sqlite3* db, const fs::path& file, std::string& error) {
    const struct {
        const char* name;
        std::vector<std::string> columns;
    } expected[] = {
        {"meta", {"name", "value"}},
        {"keys", {"path"}},
        {"key_values", {"path", "name", "kind", "data"}},
    };
    for (const auto& table : expected) {
        Statement schema(db, "SELECT type, sql FROM sqlite_master WHERE name = ?1 COLLATE NOCASE");
        if (!schema.ok()) {
            error = file.string() + " is not a settings file: " + sqliteError(db);
            return false;
        }
        sqlite3_bind_text(schema.get(), 1, table.name, -1, SQLITE_STATIC);
        int rows = 0;
        bool plain = true;
        int rc;
        while ((rc = sqlite3_step(schema.get())) == SQLITE_ROW) {
            ++rows;
            const std::string sql = columnText(schema.get(), 1);
            if (columnText(schema.get(), 0) != "table" || ::strncasecmp(sql.c_str(), "CREATE TABLE", 12) != 0)
                plain = false;
        }
        if (rc != SQLITE_DONE || rows != 1 || !plain) {
            error = file.string() + " is not a settings file: its " + table.name + " is no plain table";
            return false;
        }
        Statement columns(db, (std::string("PRAGMA table_xinfo(\"") + table.name + "\")").c_str());
        std::vector<std::string> names;
        bool computed = false;
        while (columns.ok() && sqlite3_step(columns.get()) == SQLITE_ROW) {
            names.push_back(columnText(columns.get(), 1));
            if (sqlite3_column_int(columns.get(), 6) != 0) computed = true;
        }
        if (computed || names != table.columns) {
            error = file.string() + " is not a settings file: its " + table.name + " has other columns";
            return false;
        }
    }
    return true;
}
// What a file found at the store's place is, looked at without writing to it.
enum class Found {
    Store,         // a settings store of this program, whole
    Empty,         // an empty file or a database without tables: nothing to lose
    NotAStore,     // not a database, or another program's database
    Damaged,       // a settings store that cannot be read whole
    Newer,         // a settings store of a schema this program cannot read
    CannotTell,    // it cannot be read here (permissions, locks, I/O): left to the usual road
};

bool isAccessError(int code) {
    const int primary = code & 0xFF;
    return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM ||
           primary == SQLITE_AUTH || primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_IOERR ||
           primary == SQLITE_NOMEM;
}

Found examineExisting(const fs::path& file, bool mayWrite, std::string& reason) {
    {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            reason = "it cannot be read";
            return Found::CannotTell;
        }
        char header[16] = {};
        in.read(header, sizeof header);
        if (in.gcount() == 0) return Found::Empty;
        if (in.gcount() < static_cast<std::streamsize>(sizeof header) ||
            std::memcmp(header, "SQLite format 3", sizeof header) != 0) {
            reason = "it is not a database";
            return Found::NotAStore;
        }
    }
    // Opened for writing where it may be written, so that a store left with its
    // log by a crash can be read; nothing here writes, and closing folds nothing
    // in. One that may not be written is read without making anything beside it.
    sqlite3* db = nullptr;
    if (!mayWrite) {
        db = openStoreWithoutMakingFiles(file, reason);
        if (db == nullptr) return Found::CannotTell;
    } else if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        reason = sqliteError(db);
        sqlite3_close(db);
        return Found::CannotTell;
    }
    struct Closer {
        sqlite3* db;
        ~Closer() { sqlite3_close(db); }
    } closer{db};
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 5000);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // Another program's database runs none of its own code here.
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    const auto verdict = [&](int code) {
        if (isAccessError(code)) {
            reason = sqliteError(db);
            return Found::CannotTell;
        }
        reason = std::string("it is damaged: ") + sqliteError(db);
        return Found::Damaged;
    };

    Statement count(db, "SELECT count(*) FROM sqlite_master");
    if (!count.ok()) return verdict(sqlite3_extended_errcode(db));
    if (const int rc = sqlite3_step(count.get()); rc != SQLITE_ROW) return verdict(rc);
    if (sqlite3_column_int64(count.get(), 0) == 0) return Found::Empty;

    Statement format(db, "SELECT (SELECT value FROM meta WHERE name = 'format'), "
                         "(SELECT value FROM meta WHERE name = 'schema')");
    // A database without this program's "meta" table cannot even prepare the query.
    const int formatCode = format.ok() ? sqlite3_step(format.get()) : sqlite3_extended_errcode(db);
    if (formatCode != SQLITE_ROW && (formatCode & 0xFF) != SQLITE_ERROR) return verdict(formatCode);
    if (formatCode != SQLITE_ROW || columnText(format.get(), 0) != kFormatName) {
        reason = "it is another program's database";
        return Found::NotAStore;
    }
    const int schema = std::atoi(columnText(format.get(), 1).c_str());
    if (schema > kSchemaVersion) {
        reason = "it has settings schema " + std::to_string(schema) + ", which this program cannot read";
        return Found::Newer;
    }

    Statement check(db, "PRAGMA quick_check");
    if (!check.ok()) return verdict(sqlite3_extended_errcode(db));
    const int rc = sqlite3_step(check.get());
    if (rc != SQLITE_ROW) return verdict(rc);
    const std::string result = columnText(check.get(), 0);
    if (result != "ok") {
        reason = "it is damaged: " + result;
        return Found::Damaged;
    }
    return Found::Store;
}

// Why the file cannot be opened for writing, as the system says it ("Read-only
// file system", "Operation not permitted" for an immutable file, "Is a
// directory"); else (when asked) why its folder, where the store makes its log,
// cannot be written to; else why a log file of it that is there cannot be
// written (one another user left); empty when none says no.
enum class AskFolder { No, Yes };
std::string whyNotWritable(const fs::path& file, AskFolder askFolder = AskFolder::Yes) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    ::close(fd);
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (askFolder == AskFolder::Yes && ::access(folder.c_str(), W_OK) != 0)
        return "its folder: " + std::string(std::strerror(errno));
    for (const char* suffix : kStoreLogSuffixes) {
        const fs::path log = file.string() + suffix;
        const int logFd = ::open(log.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (logFd >= 0) ::close(logFd);
        else if (errno != ENOENT) return log.filename().string() + ": " + std::strerror(errno);
    }
    return {};
}

// "<name>.unusable-<date>-<time>", or with "-<n>" when that is taken.
fs::path setAsideName(const fs::path& file) {
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = file.string() + ".unusable-" + stamp;
    std::error_code ec;
    fs::path name = base;
    for (int n = 2; fs::exists(fs::symlink_status(name, ec)) || fs::exists(fs::symlink_status(name.string() + "-wal", ec));
         ++n)
        name = base + "-" + std::to_string(n);
    return name;
}

// Moves the file with its journal files out of the way, untouched; the path it
// now has, empty with the reason when it could not be moved.
fs::path setAside(const fs::path& file, std::string& error) {
    const fs::path aside = setAsideName(file);
    if (::rename(file.c_str(), aside.c_str()) != 0) {
        error = std::string("it cannot be renamed: ") + std::strerror(errno);
        return {};
    }
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const std::string companion = file.string() + suffix;
        std::error_code ec;
        if (fs::exists(fs::symlink_status(companion, ec))) ::rename(companion.c_str(), (aside.string() + suffix).c_str());
    }
    return aside;
}

} // namespace

namespace {
struct SnapshotValue {
    std::string path;
    std::string name;
    std::uint32_t kind;
    std::vector<std::uint8_t> data;
};
} // namespace

struct SettingsStore::Statements {
    sqlite3_stmt* readValue = nullptr;
    sqlite3_stmt* upsertValue = nullptr;
    sqlite3_stmt* insertKey = nullptr;
    sqlite3_stmt* keyExists = nullptr;
    sqlite3_stmt* deleteValue = nullptr;
    // Transaction control statements, prepared once each.
    std::map<std::string, sqlite3_stmt*> control;

    ~Statements() {
        for (sqlite3_stmt* s : {readValue, upsertValue, insertKey, keyExists, deleteValue}) sqlite3_finalize(s);
        for (auto& [sql, s] : control) sqlite3_finalize(s);
    }
};

fs::path SettingsStore::defaultLocation() {
    if (const char* file = std::getenv("ZELVO_REGISTRY"); file != nullptr && *file != '\0') return file;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config == '/')
        return fs::path(config) / "zelvo" / "registry.db";
    const char* home = std::getenv("HOME");
    return fs::path(home != nullptr && *home != '\0' ? home : ".") / ".config" / "zelvo" / "registry.db";
}

SettingsStore& SettingsStore::instance() {
    // Never destroyed: code that runs while the process ends (the log footer,
    // other singletons' destructors) may still read settings. Every change is
    // committed when it is made; the program closes the store as it ends
    // (close()), and a late call opens it again.
    static SettingsStore* const store = new SettingsStore(defaultLocation());
    return *store;
}

SettingsStore::SettingsStore(fs::path file) : m_file(std::move(file)) { open(); }

SettingsStore::~SettingsStore() {
    m_stmts.reset();
    if (m_db != nullptr) sqlite3_close(m_db);
}

void SettingsStore::close() {
    std::lock_guard lock(m_mutex);
    if (m_db == nullptr) return;
    m_stmts.reset();
    // The last connection folds the write-ahead log into the file and removes it.
    sqlite3_close(m_db);
    m_db = nullptr;
    m_closed = true;
}

bool SettingsStore::ready() const {
    if (m_db != nullptr) return true;
    if (!m_closed) return false;
    // A call after the close (what runs as the process ends) opens the store
    // again, with a journal that leaves every change in the file itself: no one
    // closes it a second time.
    auto* self = const_cast<SettingsStore*>(this);
    self->m_closed = false;
    self->m_withoutLog = true;
    return self->open();
}

void SettingsStore::noteWrite(bool written) const {
    if (written) {
        noteRecorded(Unrecorded::Settings);
        return;
    }
    const int code = m_db != nullptr ? sqlite3_extended_errcode(m_db) : SQLITE_OK;
    if ((code & 0xFF) == SQLITE_FULL || hasNoSpaceLeft(m_file.has_parent_path() ? m_file.parent_path() : fs::path(".")))
        noteDiskFull(Unrecorded::Settings);
}

std::string SettingsStore::lastError() const {
    std::lock_guard lock(m_mutex);
    return m_lastError;
}

bool SettingsStore::fail(const std::string& what) const {
    m_lastError = what;
    return false;
}

bool SettingsStore::exec(const char* sql) const {
    std::string error;
    if (execOn(m_db, sql, error)) return true;
    return fail(error);
}

bool SettingsStore::open() {
    std::error_code ec;
    if (m_file.has_parent_path()) fs::create_directories(m_file.parent_path(), ec);
    int fd = ::open(m_file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // Why the store found there may not be written; it is then only read.
    std::string refusal;
    if (fd < 0 && errno == EEXIST) {
        restoreStoreLogPermissions(m_file);
        // (A folder that may not be written stops SQLite from making anything.)
        refusal = whyNotWritable(m_file, AskFolder::No);
        // What is there is looked at before anything is written to it: a file
        // that is not a settings store is never adopted or "repaired".
        std::string reason;
        switch (examineExisting(m_file, refusal.empty(), reason)) {
        case Found::Store:
        case Found::Empty:
        case Found::CannotTell:
            break;
        case Found::Newer:
            m_problem = {SettingsStoreProblem::Kind::Newer, {}, reason};
            return fail("settings store " + m_file.string() + " unusable: " + reason);
        case Found::NotAStore:
        case Found::Damaged: {
            std::string moveError;
            const fs::path aside = setAside(m_file, moveError);
            if (aside.empty()) {
                m_problem = {SettingsStoreProblem::Kind::Unusable, {}, reason + "; " + moveError};
                return fail("settings store " + m_file.string() + " unusable: " + reason + "; " + moveError);
            }
            m_problem = {SettingsStoreProblem::Kind::SetAside, aside, reason};
            fd = ::open(m_file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            refusal.clear();
            break;
        }
        }
    }
    const bool created = fd >= 0;
    if (created) ::close(fd);
    std::string error = refusal;
    m_readOnly = false;
    // SQLite would open a file it may not write for reading, and make its log
    // and index to read it: such a file is not opened for writing at all.
    sqlite3* db = refusal.empty()
                      ? openDatabase(m_file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, error)
                      : nullptr;
    // A new store is the owner's alone (it holds the sealed FTP password). SQLite
    // gives an empty file its own mode when it opens it, and its journal files
    // the mode the store has when they are made, so the mode is set here.
    if (created && db != nullptr) ::chmod(m_file.c_str(), S_IRUSR | S_IWUSR);
    // WAL keeps each commit atomic across crashes without a sync per write; the
    // program writes hundreds of values when it closes.
    const bool ready = db != nullptr && sqlite3_db_readonly(db, "main") == 0 &&
                       execOn(db, m_withoutLog ? "PRAGMA journal_mode=DELETE" : "PRAGMA journal_mode=WAL", error) &&
                       execOn(db, "PRAGMA synchronous=NORMAL", error) &&
                       writeSchema(db, error) && checkFormat(db, m_file, error);
    if (!ready) {
        // A store that exists but may not be written (its file or its folder) is
        // still read: the settings in it count, every write fails.
        const bool refused = db == nullptr || sqlite3_db_readonly(db, "main") == 1 || isPermissionError(sqlite3_extended_errcode(db));
        if (db != nullptr) sqlite3_close(db);
        db = nullptr;
        std::error_code exists;
        if (refused && fs::is_regular_file(m_file, exists)) {
            std::string readError;
            db = readStoreIntoMemory(m_file, readError);
            if (db != nullptr) m_readOnly = true;
            else error += "; " + readError;
        }
        // The program tells the user what will not be kept.
        std::string why = whyNotWritable(m_file);
        if (why.empty()) why = error;
        if (m_problem.kind == SettingsStoreProblem::Kind::None)
            m_problem = {m_readOnly ? SettingsStoreProblem::Kind::ReadOnly : SettingsStoreProblem::Kind::NotOpened, {}, why};
        // Never "repair" a file we do not understand: the settings in it stay.
        if (db == nullptr) return fail("settings store " + m_file.string() + " unusable: " + error);
    }
    auto stmts = std::make_unique<Statements>();
    const struct {
        sqlite3_stmt** target;
        const char* sql;
    } table[] = {
        {&stmts->readValue, "SELECT kind, data FROM key_values WHERE path = ?1 AND name = ?2"},
        {&stmts->upsertValue, "INSERT INTO key_values(path, name, kind, data) VALUES(?1, ?2, ?3, ?4) "
                              "ON CONFLICT(path, name) DO UPDATE SET kind = excluded.kind, data = excluded.data"},
        {&stmts->insertKey, "INSERT OR IGNORE INTO keys(path) VALUES(?1)"},
        {&stmts->keyExists, "SELECT 1 FROM keys WHERE path = ?1"},
        {&stmts->deleteValue, "DELETE FROM key_values WHERE path = ?1 AND name = ?2"},
    };
    for (const auto& entry : table) {
        if (sqlite3_prepare_v3(db, entry.sql, -1, SQLITE_PREPARE_PERSISTENT, entry.target, nullptr) != SQLITE_OK) {
            error = sqliteError(db);
            stmts.reset();
            sqlite3_close(db);
            return fail("settings store " + m_file.string() + ": " + error);
        }
    }
    m_db = db;
    m_stmts = std::move(stmts);
    m_lastError.clear();
    return true;
}

std::string SettingsStore::normalizeKeyPath(std::string_view keyPath) {
    std::string out;
    out.reserve(keyPath.size());
    std::size_t start = 0;
    while (start <= keyPath.size()) {
        std::size_t end = keyPath.find('\\', start);
        if (end == std::string_view::npos) end = keyPath.size();
        if (end > start) {
            if (!out.empty()) out += '\\';
            out.append(keyPath.substr(start, end - start));
        }
        start = end + 1;
    }
    return out;
}

bool SettingsStore::control(const std::string& sql) {
    sqlite3_stmt*& stmt = m_stmts->control[sql];
    if (stmt == nullptr &&
        sqlite3_prepare_v3(m_db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        stmt = nullptr;
        return fail(sqliteError(m_db));
    }
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE || fail(sqliteError(m_db));
}

namespace {
constexpr const char* kBatchUndone = "the changes of this batch were undone by an earlier failure";
}

bool SettingsStore::batchUndone() const {
    return m_openBatches > 0 && m_db != nullptr && sqlite3_get_autocommit(m_db) != 0;
}

bool SettingsStore::savepoint(const char* name) {
    if (batchUndone()) return fail(kBatchUndone);
    return control(std::string("SAVEPOINT ") + name);
}

bool SettingsStore::release(const char* name) {
    if (control(std::string("RELEASE ") + name)) return true;
    rollbackTo(name);
    return false;
}

void SettingsStore::rollbackTo(const char* name) {
    const std::string reason = m_lastError;
    control(std::string("ROLLBACK TO ") + name);
    control(std::string("RELEASE ") + name);
    m_lastError = reason;
}

// --- values -----------------------------------------------------------------

std::optional<StoredValue> SettingsStore::readValue(std::string_view keyPath, std::string_view valueName) const {
    std::lock_guard lock(m_mutex);
    if (!ready()) return std::nullopt;
    const std::string path = normalizeKeyPath(keyPath);
    sqlite3_stmt* stmt = m_stmts->readValue;
    Use use(stmt);
    bindText(stmt, 1, path);
    bindText(stmt, 2, valueName);
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE) fail(sqliteError(m_db));
        return std::nullopt;
    }
    StoredValue value;
    value.kind = static_cast<ValueKind>(static_cast<std::uint32_t>(sqlite3_column_int64(stmt, 0)));
    value.data = columnBlob(stmt, 1);
    return value;
}

bool SettingsStore::ensureKeyLocked(const std::string& path) {
    {
        // Usually the key is there already: one lookup instead of one insert per level.
        sqlite3_stmt* exists = m_stmts->keyExists;
        Use use(exists);
        bindText(exists, 1, path);
        if (sqlite3_step(exists) == SQLITE_ROW) return true;
    }
    sqlite3_stmt* stmt = m_stmts->insertKey;
    for (const std::string& prefix : prefixesOf(path)) {
        Use use(stmt);
        bindText(stmt, 1, prefix);
        if (sqlite3_step(stmt) != SQLITE_DONE) return fail(sqliteError(m_db));
    }
    return true;
}

bool SettingsStore::writeValueLocked(const std::string& path, std::string_view valueName, ValueKind kind,
                                     std::span<const std::uint8_t> data) {
    if (!ensureKeyLocked(path)) return false;
    sqlite3_stmt* stmt = m_stmts->upsertValue;
    Use use(stmt);
    bindText(stmt, 1, path);
    bindText(stmt, 2, valueName);
    sqlite3_bind_int64(stmt, 3, static_cast<sqlite3_int64>(static_cast<std::uint32_t>(kind)));
    bindBlob(stmt, 4, data);
    if (sqlite3_step(stmt) != SQLITE_DONE) return fail(sqliteError(m_db));
    return true;
}

bool SettingsStore::writeValue(std::string_view keyPath, std::string_view valueName, ValueKind kind,
                               std::span<const std::uint8_t> data) {
    std::lock_guard lock(m_mutex);
    if (!ready()) return fail("settings store not open");
    if (m_readOnly) return fail("settings store " + m_file.string() + " is read-only");
    const std::string path = normalizeKeyPath(keyPath);
    if (!savepoint("write_value")) return false;
    if (!writeValueLocked(path, valueName, kind, data)) {
        noteWrite(false);
        rollbackTo("write_value");
        return false;
    }
    const bool written = release("write_value");
    noteWrite(written);
    return written;
}

bool SettingsStore::deleteValue(std::string_view keyPath, std::string_view valueName) {
    std::lock_guard lock(m_mutex);
    if (!ready()) return fail("settings store not open");
    if (m_readOnly) return fail("settings store " + m_file.string() + " is read-only");
    if (batchUndone()) return fail(kBatchUndone);
    sqlite3_stmt* stmt = m_stmts->deleteValue;
    Use use(stmt);
    bindText(stmt, 1, normalizeKeyPath(keyPath));
    bindText(stmt, 2, valueName);
    if (sqlite3_step(stmt) != SQLITE_DONE) return fail(sqliteError(m_db));
    return sqlite3_changes(m_db) > 0;
}

bool SettingsStore::writeDword(std::string_view keyPath, std::string_view valueName, std::uint32_t value) {
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                   static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    return writeValue(keyPath, valueName, ValueKind::Dword, bytes);
}

bool SettingsStore::writeString(std::string_view keyPath, std::string_view valueName, std::string_view text,
                                ValueKind kind) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return writeValue(keyPath, valueName, kind, bytes);
}

bool SettingsStore::writeMultiString(std::string_view keyPath, std::string_view valueName,
                                     const std::vector<std::string>& texts) {
    std::vector<std::uint8_t> bytes;
    for (const std::string& text : texts) {
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
    }
    bytes.push_back(0);
    return writeValue(keyPath, valueName, ValueKind::MultiString, bytes);
}

bool SettingsStore::writeBinary(std::string_view keyPath, std::string_view valueName,
                                std::span<const std::uint8_t> data) {
    return writeValue(keyPath, valueName, ValueKind::Binary, data);
}

std::optional<std::uint32_t> SettingsStore::readDword(std::string_view keyPath, std::string_view valueName) const {
    const auto value = readValue(keyPath, valueName);
    if (!value || value->kind != ValueKind::Dword || value->data.size() != 4) return std::nullopt;
    const auto& d = value->data;
    return static_cast<std::uint32_t>(d[0]) | (static_cast<std::uint32_t>(d[1]) << 8) |
           (static_cast<std::uint32_t>(d[2]) << 16) | (static_cast<std::uint32_t>(d[3]) << 24);
}

std::optional<std::string> SettingsStore::readString(std::string_view keyPath, std::string_view valueName) const {
    const auto value = readValue(keyPath, valueName);
    if (!value || (value->kind != ValueKind::String && value->kind != ValueKind::ExpandString)) return std::nullopt;
    if (value->data.empty() || value->data.back() != 0) return std::nullopt;
    const char* text = reinterpret_cast<const char*>(value->data.data());
    return std::string(text, ::strnlen(text, value->data.size()));
}

std::optional<std::vector<std::string>> SettingsStore::readMultiString(std::string_view keyPath,
                                                                       std::string_view valueName) const {
    const auto value = readValue(keyPath, valueName);
    if (!value || value->kind != ValueKind::MultiString) return std::nullopt;
    if (!value->data.empty() && value->data.back() != 0) return std::nullopt;
    std::vector<std::string> texts;
    const char* p = reinterpret_cast<const char*>(value->data.data());
    const char* end = p + value->data.size();
    // Strings end at each zero; an empty string (the double zero) ends the list.
    while (p < end && *p != '\0') {
        const std::size_t len = ::strnlen(p, static_cast<std::size_t>(end - p));
        texts.emplace_back(p, len);
        p += len + 1;
    }
    return texts;
}

std::optional<std::vector<std::uint8_t>> SettingsStore::readBinary(std::string_view keyPath,
                                                                   std::string_view valueName) const {
    auto value = readValue(keyPath, valueName);
    if (!value) return std::nullopt;
    return std::move(value->data);
}

// --- keys -------------------------------------------------------------------

bool SettingsStore::keyExists(std::string_view keyPath) const {
    std::lock_guard lock(m_mutex);
    if (!ready()) return false;
    sqlite3_stmt* stmt = m_stmts->keyExists;
    Use use(stmt);
    bindText(stmt, 1, normalizeKeyPath(keyPath));
    return sqlite3_step(stmt) == SQLITE_ROW;
}

bool SettingsStore::createKey(std::string_view keyPath) {
    std::lock_guard lock(m_mutex);
    if (!ready()) return fail("settings store not open");
    if (m_readOnly) return fail("settings store " + m_file.string() + " is read-only");
    if (!savepoint("create_key")) return false;
    if (!ensureKeyLocked(normalizeKeyPath(keyPath))) {
        rollbackTo("create_key");
        return false;
    }
    return release("create_key");
}

bool SettingsStore::deleteSubtreeLocked(const std::string& path, bool keepKey) {
    if (path.empty()) {
        if (!exec("DELETE FROM key_values")) return false;
        return exec("DELETE FROM keys WHERE path <> ''");
    }
    const char* sqls[] = {
        "DELETE FROM key_values WHERE path = ?1 OR (path > ?2 AND path < ?3)",
        keepKey ? "DELETE FROM keys WHERE path > ?2 AND path < ?3"
                : "DELETE FROM keys WHERE path = ?1 OR (path > ?2 AND path < ?3)",
    };
    for (const char* sql : sqls) {
        Statement stmt(m_db, sql);
        if (!stmt.ok()) return fail(sqliteError(m_db));
        bindText(stmt.get(), 1, path);
        bindText(stmt.get(), 2, subtreeLow(path));
        bindText(stmt.get(), 3, subtreeHigh(path));
        if (sqlite3_step(stmt.get()) != SQLITE_DONE) return fail(sqliteError(m_db));
    }
    return true;
}

bool SettingsStore::deleteKey(std::string_view keyPath) {
    std::lock_guard lock(m_mutex);
    if (!ready()) return fail("settings store not open");
    if (m_readOnly) return fail("settings store " + m_file.string() + " is read-only");
    if (!savepoint("delete_key")) return false;
    if (!deleteSubtreeLocked(normalizeKeyPath(keyPath), false)) {
        rollbackTo("delete_key");
        return false;
    }
    return release("delete_key");
}

std::vector<std::string> SettingsStore::subkeyNames(std::string_view keyPath) const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> names;
    if (!ready()) return names;
    const std::string path = normalizeKeyPath(keyPath);
    Statement stmt(m_db, path.empty() ? "SELECT path FROM keys WHERE path <> ''"
                                      : "SELECT path FROM keys WHERE path > ?1 AND path < ?2");
    if (!stmt.ok()) return names;
    if (!path.empty()) {
        bindText(stmt.get(), 1, subtreeLow(path));
        bindText(stmt.get(), 2, subtreeHigh(path));
    }
    const std::size_t skip = path.empty() ? 0 : path.size() + 1;
    while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
        const std::string child = columnText(stmt.get(), 0).substr(skip);
        if (child.find('\\') == std::string::npos) names.push_back(child);
    }
    std::sort(names.begin(), names.end(), lessNoCase);
    return names;
}

std::vector<std::string> SettingsStore::valueNames(std::string_view keyPath) const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> names;
    if (!ready()) return names;
    Statement stmt(m_db, "SELECT name FROM key_values WHERE path = ?1");
    if (!stmt.ok()) return names;
    bindText(stmt.get(), 1, normalizeKeyPath(keyPath));
    while (sqlite3_step(stmt.get()) == SQLITE_ROW) names.push_back(columnText(stmt.get(), 0));
    std::sort(names.begin(), names.end(), lessNoCase);
    return names;
}

// --- snapshots --------------------------------------------------------------

bool SettingsStore::saveKey(std::string_view keyPath, const fs::path& file, SaveMode mode) {
    std::lock_guard lock(m_mutex);
    if (!ready()) return fail("settings store not open");
    const std::string path = normalizeKeyPath(keyPath);
    if (mode == SaveMode::FailIfExists) {
        std::error_code ec;
        if (fs::exists(fs::symlink_status(file, ec))) return fail("the file " + file.string() + " already exists");
    }

    std::optional<TempFile> temp;
    try {
        const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
        temp.emplace(folder, "." + file.filename().string() + ".", ".tmp");
    } catch (const std::system_error& e) {
        return fail(e.what());
    }
    temp->close();

    std::string error;
    sqlite3* snap = openDatabase(temp->path(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, error);
    if (snap == nullptr) return fail(error);
    struct Closer {
        sqlite3* db;
        ~Closer() { sqlite3_close(db); }
    } closer{snap};

    // The snapshot is private until it is moved in place: no journal needed,
    // the file is synced as a whole before the move.
    if (!execOn(snap, "PRAGMA journal_mode=OFF", error) || !execOn(snap, "PRAGMA synchronous=OFF", error) ||
        !writeSchema(snap, error) || !execOn(snap, "BEGIN", error))
        return fail("cannot write " + file.string() + ": " + error);

    // Read the key in one transaction of the store so the copy is consistent.
    if (!savepoint("save_key")) return false;
    bool ok = true;
    {
        const std::string base = path;
        Statement keys(m_db, base.empty() ? "SELECT path FROM keys"
                                          : "SELECT path FROM keys WHERE path = ?1 OR (path > ?2 AND path < ?3)");
        Statement values(m_db, base.empty()
                                   ? "SELECT path, name, kind, data FROM key_values"
                                   : "SELECT path, name, kind, data FROM key_values WHERE path = ?1 OR (path > ?2 AND path < ?3)");
        Statement insertKey(snap, "INSERT OR IGNORE INTO keys(path) VALUES(?1)");
        Statement insertValue(snap, "INSERT OR REPLACE INTO key_values(path, name, kind, data) VALUES(?1, ?2, ?3, ?4)");
        ok = keys.ok() && values.ok() && insertKey.ok() && insertValue.ok();
        if (!ok) error = sqliteError(m_db);
        for (sqlite3_stmt* s : {keys.get(), values.get()}) {
            if (!ok || base.empty()) break;
            bindText(s, 1, base);
            bindText(s, 2, subtreeLow(base));
            bindText(s, 3, subtreeHigh(base));
        }
        auto relative = [&](const std::string& full) {
            return full.size() <= base.size() ? std::string() : full.substr(base.empty() ? 0 : base.size() + 1);
        };
        while (ok && sqlite3_step(keys.get()) == SQLITE_ROW) {
            sqlite3_reset(insertKey.get());
            bindText(insertKey.get(), 1, relative(columnText(keys.get(), 0)));
            if (sqlite3_step(insertKey.get()) != SQLITE_DONE) ok = false, error = sqliteError(snap);
        }
        while (ok && sqlite3_step(values.get()) == SQLITE_ROW) {
            sqlite3_stmt* in = insertValue.get();
            sqlite3_reset(in);
            bindText(in, 1, relative(columnText(values.get(), 0)));
            bindText(in, 2, columnText(values.get(), 1));
            sqlite3_bind_int64(in, 3, sqlite3_column_int64(values.get(), 2));
            const auto data = columnBlob(values.get(), 3);
            bindBlob(in, 4, data);
            if (sqlite3_step(in) != SQLITE_DONE) ok = false, error = sqliteError(snap);
        }
    }
    release("save_key");
    if (!ok || !execOn(snap, "COMMIT", error)) return fail("cannot write " + file.string() + ": " + error);
    sqlite3_close(closer.db);
    closer.db = nullptr;

    if (!temp->commitTo(file, &error, mode == SaveMode::Replace)) return fail(error);
    m_lastError.clear();
    return true;
}

bool SettingsStore::restoreKey(std::string_view keyPath, const fs::path& file) {
    std::lock_guard lock(m_mutex);
    if (!ready()) return fail("settings store not open");
    if (m_readOnly) return fail("settings store " + m_file.string() + " is read-only");
    const std::string path = normalizeKeyPath(keyPath);

    // Read and check the whole snapshot before anything of the store changes.
    std::string error;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return fail("no settings file " + file.string());
    sqlite3* snap = openDatabase(file, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, error);
    if (snap == nullptr) return fail(error);
    struct Closer {
        sqlite3* db;
        ~Closer() { sqlite3_close(db); }
    } closer{snap};
    // The snapshot is a file from outside: it runs none of its own code, and what
    // is read from it is bounded in length, rows and work.
    sqlite3_db_config(snap, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(snap, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_limit(snap, SQLITE_LIMIT_LENGTH, kSnapshotMaxValueBytes);
    long steps = 0;
    sqlite3_progress_handler(snap, 1000, stopLongQuery, &steps);
    if (!checkSnapshotTables(snap, file, error) || !checkFormat(snap, file, error)) return fail(error);

    std::vector<std::string> keys;
    std::vector<SnapshotValue> values;
    {
        Statement readKeys(snap, "SELECT path FROM keys");
        Statement readValues(snap, "SELECT path, name, kind, data FROM key_values");
        if (!readKeys.ok() || !readValues.ok()) return fail(file.string() + " is damaged: " + sqliteError(snap));
        const std::string tooLarge = file.string() + " holds more settings than a snapshot can";
        int rc;
        while ((rc = sqlite3_step(readKeys.get())) == SQLITE_ROW) {
            if (keys.size() >= kSnapshotMaxRows) return fail(tooLarge);
            keys.push_back(columnText(readKeys.get(), 0));
        }
        if (rc != SQLITE_DONE) return fail(file.string() + " is damaged: " + sqliteError(snap));
        while ((rc = sqlite3_step(readValues.get())) == SQLITE_ROW) {
            if (values.size() >= kSnapshotMaxRows) return fail(tooLarge);
            sqlite3_stmt* s = readValues.get();
            const sqlite3_int64 kind = sqlite3_column_int64(s, 2);
            if (sqlite3_column_type(s, 2) != SQLITE_INTEGER || kind < 0 || kind > 0xFFFFFFFFll)
                return fail(file.string() + " holds a value of an unknown type");
            values.push_back({columnText(s, 0), columnText(s, 1), static_cast<std::uint32_t>(kind), columnBlob(s, 3)});
        }
        if (rc != SQLITE_DONE) return fail(file.string() + " is damaged: " + sqliteError(snap));
    }
    for (const std::string& k : keys)
        if (k != normalizeKeyPath(k)) return fail(file.string() + " holds a malformed key path \"" + k + "\"");
    for (const SnapshotValue& v : values)
        if (v.path != normalizeKeyPath(v.path)) return fail(file.string() + " holds a malformed key path \"" + v.path + "\"");

    if (!savepoint("restore_key")) return false;
    bool ok = deleteSubtreeLocked(path, true) && ensureKeyLocked(path);
    for (auto it = keys.begin(); ok && it != keys.end(); ++it) ok = ensureKeyLocked(joinPath(path, *it));
    for (auto it = values.begin(); ok && it != values.end(); ++it)
        ok = writeValueLocked(joinPath(path, it->path), it->name, static_cast<ValueKind>(it->kind), it->data);
    if (!ok) {
        const std::string reason = m_lastError;
        rollbackTo("restore_key");
        return fail("cannot restore " + file.string() + ": " + reason);
    }
    if (!release("restore_key")) return false;
    m_lastError.clear();
    return true;
}

// --- batch ------------------------------------------------------------------

SettingsStore::Batch::Batch(SettingsStore& store) : m_store(store), m_lock(store.m_mutex) {
    m_active = m_store.ready() && !m_store.m_readOnly && m_store.savepoint("batch");
    if (m_active) ++m_store.m_openBatches;
}

SettingsStore::Batch::~Batch() {
    if (!m_active) return;
    --m_store.m_openBatches;
    m_store.rollbackTo("batch");
}

bool SettingsStore::Batch::commit() {
    if (!m_active) return false;
    m_active = false;
    const bool undone = m_store.batchUndone();
    --m_store.m_openBatches;
    if (undone) {
        m_store.fail(kBatchUndone);
        return false;
    }
    const bool written = m_store.release("batch");
    m_store.noteWrite(written);
    return written;
}

} // namespace zelvo::platform
