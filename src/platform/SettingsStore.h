#pragma once
// The settings store: a tree of keys holding typed values, below an implicit
// root that stands for HKEY_LOCAL_MACHINE, kept in one SQLite file.
//
// - Key paths are backslash-separated and relative to the root
//   ("SOFTWARE\Zelvo\Zelvo-C III\Kernal Settings"); empty parts (a leading,
//   doubled or trailing backslash) are ignored; "" is the root. Key and value
//   names compare without regard to ASCII letter case and keep the case they
//   were created with. Value names may contain backslashes; "" is the key's
//   default value.
// - A value is its type code (ValueKind) and its bytes, stored as written. Text
//   kinds hold UTF-8 with a terminating zero, multi-strings a zero after each
//   string and one more at the end, DWORDs 4 little-endian bytes. Readers that
//   insist on a type (and size) are built on readValue().
// - Every change is one transaction: it happens whole or not at all, a crash
//   included. Batch groups many changes into one.
// - saveKey() writes a key with all values and subkeys to a snapshot file of the
//   same schema (paths relative to the saved key); restoreKey() replaces a key's
//   contents with a snapshot's in one transaction.
//
// The file is $ZELVO_REGISTRY when set, else $XDG_CONFIG_HOME/zelvo/registry.db
// (else ~/.config/zelvo/registry.db). A file at that place is looked at before
// anything is written to it. One that is not a settings store (not a database,
// another program's database) or is damaged is never written to: it is renamed
// to "<name>.unusable-<date>-<time>" (with its journal files) and a new, empty
// store takes its place; a store of a newer schema is left as it is and every
// call fails. When the file cannot be opened at all every call fails and the
// program runs on its defaults; nothing is overwritten. A file that may be read
// but not written (nor its folder, nor a log of it that is there) is read as it
// is at the start, without making anything beside it: its values count, every
// change fails, and it is written again by the first start that may write it.
// openProblem() says which of these happened, for the program to tell the user.
//
// A write that fails because the disk is full is reported to DiskFullNotice.h.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace zelvo::platform {

enum class ValueKind : std::uint32_t {
    None = 0,
    String = 1,        // REG_SZ
    ExpandString = 2,  // REG_EXPAND_SZ (never expanded by the store)
    Binary = 3,        // REG_BINARY
    Dword = 4,         // REG_DWORD, little-endian
    MultiString = 7,   // REG_MULTI_SZ
    Qword = 11,        // REG_QWORD, little-endian
};

struct StoredValue {
    ValueKind kind = ValueKind::None;
    std::vector<std::uint8_t> data;

    bool operator==(const StoredValue&) const = default;
};

// Why the store file found at start could not be used as it was.
struct SettingsStoreProblem {
    enum class Kind {
        None,
        SetAside,  // not a settings store or damaged: kept as keptAs, a new store was made
        Newer,     // written by a newer program: left alone, nothing is read or saved
        Unusable,  // unusable and could not be set aside: nothing is read or saved
        ReadOnly,  // may be read but not written: its settings count, nothing is saved
        NotOpened, // cannot be opened at all (a folder at its place, say): nothing is read or saved
    };
    Kind kind = Kind::None;
    std::filesystem::path keptAs;
    std::string reason;
};

class SettingsStore {
public:
    // The process-wide store at defaultLocation(), opened on first use and kept
    // open until the process ends.
    static SettingsStore& instance();
    // $ZELVO_REGISTRY, else $XDG_CONFIG_HOME/zelvo/registry.db, else ~/.config/zelvo/registry.db.
    static std::filesystem::path defaultLocation();

    // Opens (creating when missing, with its folder) the store file.
    explicit SettingsStore(std::filesystem::path file);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    const std::filesystem::path& file() const { return m_file; }
    bool isOpen() const { return m_db != nullptr; }
    // Opened for reading only: the file or its folder may not be written. Every
    // value reads as stored at the start; every change fails.
    bool isReadOnly() const { return m_readOnly; }
    // The reason of the last failure.
    std::string lastError() const;
    // What was wrong with the file found when the store was opened.
    const SettingsStoreProblem& openProblem() const { return m_problem; }

    // Writes everything into the store file itself (its write-ahead log is
    // folded in and removed) and closes it, as the program ends. A later call
    // opens it again, writing its changes straight into the file.
    void close();

    // --- values -------------------------------------------------------------
    // The value's kind and bytes; nullopt when the key or the value is missing.
    std::optional<StoredValue> readValue(std::string_view keyPath, std::string_view valueName) const;
    // Creates every missing key of the path and sets the value.
    bool writeValue(std::string_view keyPath, std::string_view valueName, ValueKind kind,
                    std::span<const std::uint8_t> data);
    // True when the value was there and is gone.
    bool deleteValue(std::string_view keyPath, std::string_view valueName);

    // Typed conveniences. The readers accept only their own kind and size:
    // readDword a Dword of 4 bytes, readString a String or ExpandString ending
    // with a zero byte (the text up to the first zero), readMultiString a
    // MultiString, readBinary any kind.
    bool writeDword(std::string_view keyPath, std::string_view valueName, std::uint32_t value);
    bool writeString(std::string_view keyPath, std::string_view valueName, std::string_view text,
                     ValueKind kind = ValueKind::String);
    bool writeMultiString(std::string_view keyPath, std::string_view valueName, const std::vector<std::string>& texts);
    bool writeBinary(std::string_view keyPath, std::string_view valueName, std::span<const std::uint8_t> data);
    std::optional<std::uint32_t> readDword(std::string_view keyPath, std::string_view valueName) const;
    std::optional<std::string> readString(std::string_view keyPath, std::string_view valueName) const;
    std::optional<std::vector<std::string>> readMultiString(std::string_view keyPath, std::string_view valueName) const;
    std::optional<std::vector<std::uint8_t>> readBinary(std::string_view keyPath, std::string_view valueName) const;

    // --- keys ---------------------------------------------------------------
    bool keyExists(std::string_view keyPath) const;
    // Creates every missing key of the path (true when it exists afterwards).
    bool createKey(std::string_view keyPath);
    // Deletes the key with all its values and subkeys (true when it is gone
    // afterwards, also when it was never there). The root cannot be deleted;
    // deleting "" empties the whole store.
    bool deleteKey(std::string_view keyPath);
    // Names of the direct subkeys and of the values, sorted without regard to case.
    std::vector<std::string> subkeyNames(std::string_view keyPath) const;
    std::vector<std::string> valueNames(std::string_view keyPath) const;

    // --- snapshots ----------------------------------------------------------
    enum class SaveMode { FailIfExists, Replace };
    // Writes the key (values and subkeys) to a new snapshot file. A missing key
    // is saved empty. The file appears whole or not at all: it is built as a
    // temporary file beside it and then moved in place. With FailIfExists an
    // existing file is refused and left as it was.
    bool saveKey(std::string_view keyPath, const std::filesystem::path& file, SaveMode mode = SaveMode::FailIfExists);
    // Replaces the key's values and subkeys with the snapshot's, in one
    // transaction: a missing, unreadable or foreign file changes nothing.
    bool restoreKey(std::string_view keyPath, const std::filesystem::path& file);

    // Groups the changes made while it lives into one transaction: commit()
    // keeps them, destruction without commit() undoes them all. Where one of
    // them fails in a way that undoes the transaction, every later change of
    // the batch fails and commit() keeps nothing.
    class Batch {
    public:
        explicit Batch(SettingsStore& store);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        bool commit();

    private:
        SettingsStore& m_store;
        std::unique_lock<std::recursive_mutex> m_lock;
        bool m_active = false;
    };

    // "a\\b\\" -> "a\b": the canonical form of a key path.
    static std::string normalizeKeyPath(std::string_view keyPath);

private:
    struct Statements;
    bool open();
    // Opens the store again after close(); false when it is not open.
    bool ready() const;
    // Reports a write's outcome to the disk-full notice.
    void noteWrite(bool written) const;
    bool fail(const std::string& what) const;
    bool exec(const char* sql) const;
    bool ensureKeyLocked(const std::string& path);
    bool writeValueLocked(const std::string& path, std::string_view valueName, ValueKind kind,
                          std::span<const std::uint8_t> data);
    bool deleteSubtreeLocked(const std::string& path, bool keepKey);
    bool control(const std::string& sql);
    bool savepoint(const char* name);
    // A batch is open whose transaction SQLite has undone (it does so on some
    // failures, a full disk among them): changes made now would each land on
    // their own, the batch's other changes lost.
    bool batchUndone() const;
    bool release(const char* name);
    void rollbackTo(const char* name);

    std::filesystem::path m_file;
    sqlite3* m_db = nullptr;
    bool m_readOnly = false;
    bool m_closed = false;
    // Opened again after the close: changes go to the file itself, not a log.
    bool m_withoutLog = false;
    int m_openBatches = 0;
    SettingsStoreProblem m_problem;
    std::unique_ptr<Statements> m_stmts;
    mutable std::recursive_mutex m_mutex;
    mutable std::string m_lastError;
};

} // namespace zelvo::platform
