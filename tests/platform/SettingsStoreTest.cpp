/*
 * Exercises SettingsStore, a tree of backslash-separated keys with typed values kept in one SQLite
 * file, against real files in a folder made for the test. Values, key paths and enumeration come
 * first, then batches and snapshots, then files that are read-only, foreign, damaged, too new or
 * on a full disk. Many tests write through one connection and read back after reopen() or through
 * a second SettingsStore, so that the file itself is judged and not what a connection remembers.
 * Bad files are made with plain streams or SQLite's own C interface, behind the store's back.
 * Checks that need lesser rights run through runUnprivileged and hand their findings back as a
 * number, which the test then compares with 0.
 */
#include "platform/SettingsStore.h"

#include "platform/DiskFullNotice.h"
#include "support/OtherUser.h"
#include "support/SmallDisk.h"
#include "support/TestEnv.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace zelvo::platform;
using zelvo::test::runUnprivileged;

namespace {
// Keeps the length of the view, so zero bytes inside survive. A caller with such bytes must pass a
// std::string of stated length: "a\0bc\0\0" with length 6 gives six bytes, while the bare literal
// would end after the "a".
std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

// Binary mode and the stream-buffer iterators take the bytes unchanged, blanks and zeros included.
// A file that cannot be opened gives an empty string rather than an error.
std::string readStoreFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A directory iterator promises no order, so the names are sorted to make two listings comparable
// with ==. A folder that does not exist throws here.
std::vector<std::string> listFolder(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The members are initialised in the order they are declared: the folder first, then the path
// inside it, then the store opened on that path. Moving one of them above what it uses would read
// an unset member.
class SettingsStoreTest : public testing::Test {
protected:
    fs::path dir = zelvo::test::freshDir("store");
    fs::path file = dir / "registry.db";
    std::unique_ptr<SettingsStore> store = std::make_unique<SettingsStore>(file);

    // The old connection is closed before the new one opens. Assigning the new store straight away
    // would construct it while the old one still holds the file, and the log would not be folded
    // in between.
    void reopen() {
        store.reset();
        store = std::make_unique<SettingsStore>(file);
    }

    // A small product key with values of every kind and nested, also empty, subkeys.
    void fillProductKey(SettingsStore& s, const std::string& key) {
        // A failing ASSERT in this helper returns from the helper alone; the calling test carries
        // on with a partly filled key.
        ASSERT_TRUE(s.writeDword(key, "width", 640));
        ASSERT_TRUE(s.writeString(key, "SystemPath", "/opt/zelvo/"));
        ASSERT_TRUE(s.writeString(key + "\\Kernal Settings", "language", "UK"));
        ASSERT_TRUE(s.writeDword(key + "\\Kernal Settings", "log enabled", 1));
        ASSERT_TRUE(s.writeString(key + "\\grid settings\\value font\\font", "lfFaceName", "Arial"));
        // The length 3 is needed because the blob starts with a zero byte: without it the string
        // would be empty.
        ASSERT_TRUE(s.writeBinary(key + "\\grid settings", "blob", bytes(std::string("\0\1\2", 3))));
        // This key has neither values nor subkeys, so it exists only by its own record. It shows
        // whether saving and restoring carry keys as well as values.
        ASSERT_TRUE(s.createKey(key + "\\Empty Key"));
    }
};
} // namespace

// Writes all the kinds under one key, reopens the store and compares kind and bytes. The number
// 300 is 0x012C, stored lowest byte first as 2C 01 00 00. The texts carry their closing zeros as
// data, an empty value must come back as present with no bytes, and the kind 0xFFFFFFFF must
// return unchanged although it has no name here.
TEST_F(SettingsStoreTest, EveryKindKeepsItsTypeAndExactBytes) {
    struct Case {
        const char* name;
        ValueKind kind;
        std::vector<std::uint8_t> data;
    } cases[] = {
        {"dword", ValueKind::Dword, {0x2C, 0x01, 0x00, 0x00}},
        {"text", ValueKind::String, bytes(std::string("Zelvo\0", 6))},
        {"expand", ValueKind::ExpandString, bytes(std::string("%HOME%/x\0", 9))},
        {"multi", ValueKind::MultiString, bytes(std::string("a\0bc\0\0", 6))},
        {"binary", ValueKind::Binary, {0x00, 0xFF, 0x00}},
        {"empty", ValueKind::Binary, {}},
        {"qword", ValueKind::Qword, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"odd kind", static_cast<ValueKind>(0xFFFFFFFFu), {9}},
    };
    for (const Case& c : cases) ASSERT_TRUE(store->writeValue("SOFTWARE\\Test", c.name, c.kind, c.data)) << c.name;
    // From here the values come from a new connection, so a kind or byte lost on the way to the
    // file shows up.
    reopen();
    for (const Case& c : cases) {
        const auto value = store->readValue("SOFTWARE\\Test", c.name);
        ASSERT_TRUE(value.has_value()) << c.name;
        EXPECT_EQ(value->kind, c.kind) << c.name;
        EXPECT_EQ(value->data, c.data) << c.name;
    }
}

// The raw writer accepts a kind with bytes that do not fit it; the typed readers are what refuse
// them. The test stores well-formed and ill-formed values side by side and then asks for them
// through each reader.
TEST_F(SettingsStoreTest, TypedReadersRefuseOtherKindsSizesAndUnterminatedTexts) {
    const std::string k = "SOFTWARE\\Types";
    ASSERT_TRUE(store->writeDword(k, "dword", 300));
    ASSERT_TRUE(store->writeString(k, "text", "300"));
    ASSERT_TRUE(store->writeString(k, "expand", "%PATH%", ValueKind::ExpandString));
    // Two bytes here and five in the next value: a dword is read only from exactly four, neither
    // padded nor cut to size.
    ASSERT_TRUE(store->writeValue(k, "short dword", ValueKind::Dword, std::vector<std::uint8_t>{1, 0}));
    ASSERT_TRUE(store->writeValue(k, "long dword", ValueKind::Dword, std::vector<std::uint8_t>{1, 0, 0, 0, 0}));
    // No closing zero, so readString refuses it. The value "text" above is readable, which shows
    // that writeString adds the zero itself.
    ASSERT_TRUE(store->writeValue(k, "unterminated", ValueKind::String, bytes("abc")));
    ASSERT_TRUE(store->writeValue(k, "no bytes", ValueKind::String, std::vector<std::uint8_t>{}));
    // Here a zero does close the text, but more follows. The reader stops at the first one and
    // gives "ab", dropping "cd".
    ASSERT_TRUE(store->writeValue(k, "inner zero", ValueKind::String, bytes(std::string("ab\0cd\0", 6))));
    // These are the same four bytes a dword of 1 would have. Only the kind differs, so readDword
    // must look at the kind and not at the size alone.
    ASSERT_TRUE(store->writeBinary(k, "binary", std::vector<std::uint8_t>{1, 0, 0, 0}));
    ASSERT_TRUE(store->writeMultiString(k, "multi", {"one", "two"}));

    EXPECT_EQ(store->readDword(k, "dword"), 300u);
    EXPECT_EQ(store->readString(k, "text"), "300");
    // The text comes back as written: the reader accepts the expandable kind but does not put in
    // the value of the variable.
    EXPECT_EQ(store->readString(k, "expand"), "%PATH%");
    EXPECT_EQ(store->readString(k, "inner zero"), "ab");
    EXPECT_EQ(store->readMultiString(k, "multi"), (std::vector<std::string>{"one", "two"}));
    // readBinary gives the raw bytes of a dword too, where the other typed readers insist on their
    // kind: 300 appears as 2C 01 00 00.
    EXPECT_EQ(store->readBinary(k, "dword"), (std::vector<std::uint8_t>{0x2C, 0x01, 0, 0}));

    // A value that is absent and one of the wrong shape give the same answer, an empty optional,
    // so a caller can fall back to its default in both cases.
    for (const char* name : {"text", "short dword", "long dword", "binary", "multi", "missing"})
        EXPECT_FALSE(store->readDword(k, name).has_value()) << name;
    for (const char* name : {"dword", "unterminated", "no bytes", "binary", "multi", "missing"})
        EXPECT_FALSE(store->readString(k, name).has_value()) << name;
    for (const char* name : {"text", "dword"}) EXPECT_FALSE(store->readMultiString(k, name).has_value()) << name;
}

// Writes with a trailing backslash, then reads through three spellings of the path: plain, in
// other case, and with leading, doubled and trailing backslashes. All must reach the one value.
TEST_F(SettingsStoreTest, KeyPathsAndValueNamesIgnoreCaseAndExtraBackslashes) {
    ASSERT_TRUE(store->writeDword("SOFTWARE\\Zelvo\\Zelvo-C III\\Route Manager\\", "Count", 3));
    for (const char* key : {"SOFTWARE\\Zelvo\\Zelvo-C III\\Route Manager", "software\\ZELVO\\zelvo-c iii\\route manager",
                            "\\SOFTWARE\\\\Zelvo\\Zelvo-C III\\Route Manager\\\\"}) {
        EXPECT_EQ(store->readDword(key, "count"), 3u) << key;
        EXPECT_EQ(store->readDword(key, "COUNT"), 3u) << key;
    }
    // Writing with another case changes the one value, and enumeration keeps the first spelling.
    ASSERT_TRUE(store->writeDword("software\\zelvo\\zelvo-c iii\\ROUTE MANAGER", "COUNT", 4));
    // The second write used "COUNT" and "ROUTE MANAGER", yet the names stay "Count" and "Route
    // Manager". A write that stored the newer spelling, or added a second row, would fail here.
    EXPECT_EQ(store->valueNames("SOFTWARE\\Zelvo\\Zelvo-C III\\Route Manager"), std::vector<std::string>{"Count"});
    EXPECT_EQ(store->readDword("SOFTWARE\\Zelvo\\Zelvo-C III\\Route Manager", "Count"), 4u);
    EXPECT_EQ(store->subkeyNames("SOFTWARE\\ZELVO\\Zelvo-C III"), std::vector<std::string>{"Route Manager"});
    EXPECT_EQ(SettingsStore::normalizeKeyPath("\\a\\\\b\\"), "a\\b");
    EXPECT_EQ(SettingsStore::normalizeKeyPath("\\"), "");
}

// A value name may hold backslashes, so path and name must be kept apart in the store and not
// joined into one text.
TEST_F(SettingsStoreTest, ValueNamesWithBackslashesAreNotKeys) {
    ASSERT_TRUE(store->writeString("SOFTWARE\\Files", "C:\\Charts\\a.kap", "1"));
    EXPECT_EQ(store->readString("SOFTWARE\\Files", "C:\\Charts\\a.kap"), "1");
    EXPECT_TRUE(store->subkeyNames("SOFTWARE\\Files").empty());
    EXPECT_FALSE(store->keyExists("SOFTWARE\\Files\\C:"));
    EXPECT_EQ(store->valueNames("SOFTWARE\\Files"), std::vector<std::string>{"C:\\Charts\\a.kap"});
    // Joined with a backslash, this path and name give the same characters as the value written
    // above. The split falls elsewhere, so nothing may be found.
    EXPECT_FALSE(store->readString("SOFTWARE\\Files\\C:\\Charts", "a.kap").has_value());
}

// The read comes first and must leave no trace: neither the key asked for nor one of its parents
// may exist afterwards. The write then makes the whole chain.
TEST_F(SettingsStoreTest, WriteCreatesThePathReadCreatesNothing) {
    EXPECT_FALSE(store->readDword("SOFTWARE\\A\\B\\C", "x").has_value());
    EXPECT_FALSE(store->keyExists("SOFTWARE\\A"));
    ASSERT_TRUE(store->writeDword("SOFTWARE\\A\\B\\C", "x", 1));
    // The empty path is the root, which counts as existing. The last path is the written key in
    // lower case, so the check for existence ignores case as well.
    for (const char* key : {"", "SOFTWARE", "SOFTWARE\\A", "SOFTWARE\\A\\B", "software\\a\\b\\c"})
        EXPECT_TRUE(store->keyExists(key)) << key;
    EXPECT_EQ(store->subkeyNames(""), std::vector<std::string>{"SOFTWARE"});
}

// The write makes SQLite put its log and index files beside the store. The loop looks at whatever
// lies in the folder, so those companions, which can hold the same secrets, are held to mode 0600
// too.
TEST_F(SettingsStoreTest, ANewStoreAndItsJournalAreTheOwnersAlone) {
    ASSERT_TRUE(store->writeString("SOFTWARE\\A", "password", "sealed:..."));
    for (const auto& entry : fs::directory_iterator(dir)) {
        struct stat status {};
        ASSERT_EQ(::stat(entry.path().c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u) << entry.path();
    }
    // An existing store keeps the mode it has.
    const fs::path other = dir / "shared.db";
    // An empty file made beforehand is taken as a new store. Its mode 0640 must survive the
    // opening and the write, so the store may tighten only the files it creates.
    std::ofstream(other).close();
    fs::permissions(other, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    SettingsStore shared(other);
    ASSERT_TRUE(shared.writeDword("K", "v", 1));
    EXPECT_EQ(fs::status(other).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Guards the bounds of the subtree. In ASCII "[" is 0x5B, the backslash 0x5C and "]" 0x5D, so the
// descendants of Key sort after "Key[" and before "Key]". A bound off by one, or a bare prefix
// match on "Key", would take a neighbour along.
TEST_F(SettingsStoreTest, DeleteKeyTakesTheWholeSubtreeAndNoNeighbourWithASimilarName) {
    // Neighbours whose names sort right around "Key\" and "Key]".
    const char* keep[] = {"Root\\Key Bar", "Root\\Key[", "Root\\Key]x", "Root\\Key^", "Root\\Ke", "Root\\Keya"};
    // The spellings differ in case and all lie in the subtree of "Root\Key". The last is a real
    // child whose own name is "]", not to be mixed up with the neighbour "Key]x".
    const char* gone[] = {"Root\\Key", "Root\\KEY\\sub", "Root\\key\\sub\\deeper", "Root\\Key\\]"};
    for (const char* k : keep) ASSERT_TRUE(store->writeDword(k, "v", 1));
    for (const char* k : gone) ASSERT_TRUE(store->writeDword(k, "v", 1));
    ASSERT_TRUE(store->deleteKey("root\\key"));
    for (const char* k : keep) EXPECT_EQ(store->readDword(k, "v"), 1u) << k;
    for (const char* k : gone) {
        EXPECT_FALSE(store->readDword(k, "v").has_value()) << k;
        EXPECT_FALSE(store->keyExists(k)) << k;
    }
    // The order also fixes how case is folded. "Keya" comes last because "a" is 0x61, after "^" at
    // 0x5E; folded to capitals it would be 0x41 and sort before "Key[".
    EXPECT_EQ(store->subkeyNames("Root"),
              (std::vector<std::string>{"Ke", "Key Bar", "Key[", "Key]x", "Key^", "Keya"}));
    // Deleting a key that was never there counts as success, since the wanted state holds.
    // deleteValue differs: it returns true when it removed something and false the second time.
    // The key that lost its last value goes on existing.
    EXPECT_TRUE(store->deleteKey("Root\\Never There"));
    EXPECT_TRUE(store->deleteValue("Root\\Ke", "V"));
    EXPECT_FALSE(store->deleteValue("Root\\Ke", "v"));
    EXPECT_TRUE(store->keyExists("Root\\Ke"));
}

// "gamma" was never created by itself and is listed because "deep" lies under it. "Alpha" has a
// child as well and still appears once, and the grandchildren "deep" and "x" do not appear at all.
TEST_F(SettingsStoreTest, EnumerationListsDirectChildrenSortedWithoutRegardToCase) {
    for (const char* k : {"P\\beta", "P\\Alpha", "P\\gamma\\deep", "P\\Alpha\\x"}) ASSERT_TRUE(store->createKey(k));
    for (const char* v : {"b", "A", "c"}) ASSERT_TRUE(store->writeDword("P", v, 0));
    EXPECT_EQ(store->subkeyNames("p"), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    EXPECT_EQ(store->valueNames("p"), (std::vector<std::string>{"A", "b", "c"}));
    EXPECT_TRUE(store->subkeyNames("P\\beta").empty());
    EXPECT_TRUE(store->subkeyNames("Missing").empty());
}

// A batch covers the writes made through its store while the object lives. commit() keeps them;
// leaving the scope without it undoes them.
TEST_F(SettingsStoreTest, BatchKeepsAllOnCommitAndNothingWithout) {
    {
        SettingsStore::Batch batch(*store);
        for (int i = 0; i < 50; ++i) ASSERT_TRUE(store->writeDword("B\\kept", "v" + std::to_string(i), i));
        ASSERT_TRUE(batch.commit());
    }
    {
        // Makes a new key, overwrites a value and deletes a whole key, so that undoing has to
        // remove, put back and revive. No commit follows, so v0 must again be 0 and not 99, and
        // all 50 values must be back.
        SettingsStore::Batch batch(*store);
        ASSERT_TRUE(store->writeDword("B\\dropped", "v", 1));
        ASSERT_TRUE(store->writeDword("B\\kept", "v0", 99));
        ASSERT_TRUE(store->deleteKey("B\\kept"));
    }
    reopen();
    EXPECT_EQ(store->valueNames("B\\kept").size(), 50u);
    EXPECT_EQ(store->readDword("B\\kept", "v0"), 0u);
    EXPECT_FALSE(store->keyExists("B\\dropped"));
}

// A process that dies in the middle of writing leaves the store as it was before.
TEST_F(SettingsStoreTest, CrashDuringWritesLeavesNoHalfKey) {
    // The pass without commit has to run first: it expects this value to be still there, and the
    // pass with commit deletes it for good.
    ASSERT_TRUE(store->writeDword("Crash\\Key", "before", 1));
    for (bool commit : {false, true}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child opens a connection of its own. An SQLite connection must not be used
            // across a fork, so the store inherited from the parent is left alone.
            SettingsStore s(file);
            SettingsStore::Batch batch(s);
            // Adds 200 values and removes the old one in a single transaction. A store left half
            // written would show either some of the new names or the old one beside them.
            for (int i = 0; i < 200; ++i) s.writeDword("Crash\\Key", "v" + std::to_string(i), i);
            s.deleteValue("Crash\\Key", "before");
            if (commit) batch.commit();
            ::_exit(0);  // no destructors: the connection just vanishes
        }
        int status = 0;
        // The child must be gone before the store is opened again; otherwise the parent might look
        // while the writing is still under way.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Opening anew makes SQLite deal with whatever log the vanished process left behind.
        reopen();
        ASSERT_TRUE(store->isOpen()) << store->lastError();
        if (commit) {
            EXPECT_EQ(store->valueNames("Crash\\Key").size(), 200u);
            EXPECT_FALSE(store->readDword("Crash\\Key", "before").has_value());
        } else {
            EXPECT_EQ(store->valueNames("Crash\\Key"), std::vector<std::string>{"before"});
        }
    }
}

// Saves one key, restores it in another store under another name, and then over its own origin.
// For the first to work, the snapshot must hold its paths relative to the saved key.
TEST_F(SettingsStoreTest, SaveAndRestoreCarryAWholeKeyToAnotherKeyAndStore) {
    const std::string product = "SOFTWARE\\Zelvo\\Zelvo-C III";
    fillProductKey(*store, product);
    ASSERT_TRUE(store->writeDword("SOFTWARE\\Zelvo\\Other", "outside", 7));
    const fs::path snapshot = dir / "NewRegUpd.urg";
    ASSERT_TRUE(store->saveKey(product + "\\", snapshot)) << store->lastError();
    // The two extra names are the log and index of the open store. Anything beyond these four
    // would be a temporary file left over from the save.
    EXPECT_EQ(listFolder(dir), (std::vector<std::string>{"NewRegUpd.urg", "registry.db", "registry.db-shm",
                                                          "registry.db-wal"}));

    SettingsStore other(dir / "other.db");
    // Old contents for the restore to clear away, in the key and in a subkey. "Copy2" begins with
    // the same letters but is a sibling, so clearing by bare prefix would destroy it.
    ASSERT_TRUE(other.writeDword("Copy\\stale", "old", 1));
    ASSERT_TRUE(other.writeDword("Copy", "old", 1));
    ASSERT_TRUE(other.writeDword("Copy2", "sibling", 2));
    ASSERT_TRUE(other.restoreKey("Copy", snapshot)) << other.lastError();

    EXPECT_EQ(other.readDword("Copy", "width"), 640u);
    EXPECT_EQ(other.readString("copy", "SystemPath"), "/opt/zelvo/");
    EXPECT_EQ(other.readString("Copy\\Kernal Settings", "language"), "UK");
    EXPECT_EQ(other.readString("Copy\\grid settings\\value font\\font", "lfFaceName"), "Arial");
    EXPECT_EQ(other.readBinary("Copy\\grid settings", "blob"), bytes(std::string("\0\1\2", 3)));
    EXPECT_TRUE(other.keyExists("Copy\\Empty Key"));
    // The old contents of the key are replaced, what lies beside it stays.
    EXPECT_FALSE(other.keyExists("Copy\\stale"));
    EXPECT_FALSE(other.readDword("Copy", "old").has_value());
    EXPECT_EQ(other.readDword("Copy2", "sibling"), 2u);
    // "Other" lies beside the saved key, not under it, and must not have come along in the
    // snapshot.
    EXPECT_FALSE(other.keyExists("Copy\\Other"));
    // Ignoring case puts "grid settings" before "Kernal Settings"; sorting by plain bytes would
    // turn the two around, as capitals come first in ASCII.
    EXPECT_EQ(other.subkeyNames("Copy"), (std::vector<std::string>{"Empty Key", "grid settings", "Kernal Settings"}));

    // Restoring the snapshot over its own origin is the identity.
    ASSERT_TRUE(store->writeDword(product, "width", 1));
    ASSERT_TRUE(store->restoreKey(product, snapshot));
    EXPECT_EQ(store->readDword(product, "width"), 640u);
    EXPECT_EQ(store->readDword("SOFTWARE\\Zelvo\\Other", "outside"), 7u);
}

// Covers both ends: a key that does not exist is saved without error as an empty one, and the
// empty path saves the whole tree.
TEST_F(SettingsStoreTest, SaveOfMissingKeySavesItEmptyAndRootSavesEverything) {
    fillProductKey(*store, "SOFTWARE\\P");
    ASSERT_TRUE(store->saveKey("SOFTWARE\\Nothing", dir / "empty.zrg"));
    ASSERT_TRUE(store->saveKey("", dir / "all.zrg"));
    SettingsStore other(dir / "other.db");
    ASSERT_TRUE(other.writeDword("SOFTWARE\\P", "width", 1));
    ASSERT_TRUE(other.writeDword("Target", "x", 1));
    // Restoring the empty snapshot clears the target but leaves the key itself, so "Target" has no
    // values and still exists.
    ASSERT_TRUE(other.restoreKey("Target", dir / "empty.zrg"));
    EXPECT_TRUE(other.valueNames("Target").empty());
    EXPECT_TRUE(other.keyExists("Target"));
    // At the root, replacing the key means replacing everything: width goes from 1 to 640, and
    // "Target", unknown to the snapshot, disappears.
    ASSERT_TRUE(other.restoreKey("", dir / "all.zrg"));
    EXPECT_EQ(other.readDword("SOFTWARE\\P", "width"), 640u);
    EXPECT_FALSE(other.keyExists("Target"));
}

TEST_F(SettingsStoreTest, SaveRefusesAnExistingFileUnlessToldAndNeverLeavesHalfFiles) {
    fillProductKey(*store, "K");
    const fs::path target = dir / "FactoryRegUpd.urg";
    {
        // The inner block ends the stream's life, so the text is in the file before saveKey looks
        // at it.
        std::ofstream(target) << "precious";
    }
    // Without a mode the save refuses a file that exists, says so in lastError() and leaves its
    // bytes alone. Replace has to be asked for.
    EXPECT_FALSE(store->saveKey("K", target));
    EXPECT_NE(store->lastError().find("exists"), std::string::npos);
    EXPECT_EQ(readStoreFile(target), "precious");

    ASSERT_TRUE(store->saveKey("K", target, SettingsStore::SaveMode::Replace));
    SettingsStore other(dir / "other.db");
    ASSERT_TRUE(other.restoreKey("K", target));
    EXPECT_EQ(other.readDword("K", "width"), 640u);

    // A folder that does not exist: a reported failure and nothing written anywhere.
    const auto before = listFolder(dir);
    EXPECT_FALSE(store->saveKey("K", dir / "missing" / "x.zrg"));
    EXPECT_FALSE(store->lastError().empty());
    EXPECT_EQ(listFolder(dir), before);
    // A target that is a folder: the rename fails, the temporary file goes away.
    fs::create_directory(dir / "folder.zrg");
    // Listed after the folder was made, so the comparison shows only what the failed save leaves
    // behind.
    const auto withFolder = listFolder(dir);
    EXPECT_FALSE(store->saveKey("K", dir / "folder.zrg", SettingsStore::SaveMode::Replace));
    EXPECT_EQ(listFolder(dir), withFolder);
}

// Tries one unusable source after another on the same key. A restore that cleared the key first
// and found the fault later would lose the values, so the old contents must last until the
// snapshot has proved good.
TEST_F(SettingsStoreTest, FailedRestoreChangesNothing) {
    fillProductKey(*store, "K");
    const fs::path garbage = dir / "garbage.urg";
    {
        std::ofstream(garbage) << "this is not a settings snapshot, only text that is long enough to look like a file";
    }
    const fs::path empty = dir / "empty.urg";
    {
        // Zero bytes are a valid empty database to SQLite, so opening this file succeeds; the
        // refusal has to come from the tables that are not in it.
        std::ofstream{empty};
    }
    // A SQLite file of someone else's schema.
    const fs::path foreign = dir / "foreign.urg";
    {
        sqlite3* db = nullptr;
        sqlite3_open(foreign.c_str(), &db);
        sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES(1);", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    // A snapshot of ours, tampered with: a malformed key path and a value of no integer type.
    const fs::path malformedKey = dir / "malformed-key.urg";
    const fs::path badKind = dir / "bad-kind.urg";
    ASSERT_TRUE(store->saveKey("K", malformedKey));
    ASSERT_TRUE(store->saveKey("K", badKind));
    // The four backslashes in the source are two in the SQL, a doubled separator that
    // normalizeKeyPath would never give. The second statement puts a word where a number belongs,
    // which SQLite accepts because it does not force a column's type on text it cannot convert.
    for (const auto& [path, sql] : {std::pair{malformedKey, "INSERT INTO keys(path) VALUES('a\\\\b')"},
                                    std::pair{badKind, "UPDATE key_values SET kind = 'text' WHERE name = 'width'"}}) {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    const fs::path all = dir / "before.zrg";
    ASSERT_TRUE(store->saveKey("", all));
    // The last entry is the folder itself, which exists but is no file.
    const fs::path cases[] = {dir / "missing.urg", garbage, empty, foreign, malformedKey, badKind, dir};
    for (const fs::path& snapshot : cases) {
        EXPECT_FALSE(store->restoreKey("K", snapshot)) << snapshot;
        EXPECT_FALSE(store->lastError().empty()) << snapshot;
        // A value, a nested value and an empty key are checked after each attempt, so the source
        // that did the damage is the one named in the message.
        EXPECT_EQ(store->readDword("K", "width"), 640u) << snapshot;
        EXPECT_EQ(store->readString("K\\Kernal Settings", "language"), "UK") << snapshot;
        EXPECT_TRUE(store->keyExists("K\\Empty Key")) << snapshot;
    }
    EXPECT_EQ(readStoreFile(garbage).substr(0, 7), "this is");
}

// Each case turns a good snapshot into one that would cost endless time or memory if it were
// simply queried. The restore has to refuse it by its shape or its size.
TEST_F(SettingsStoreTest, ASnapshotIsReadOnlyAsPlainTablesOfBoundedSize) {
    fillProductKey(*store, "K");
    // Counts up from 1 without a limit. As the body of a view it costs nothing to create, but a
    // query that reads it to the end never returns.
    const char* const endless = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c)";
    // The views stand in for tables of the same name and columns, so a look at names alone would
    // accept them. In the format view x starts at 1 and must be below 0, so even its first row
    // never comes. A computed or additional column is refused as well, and the last two cases
    // place the limits below 2,000,000 bytes for a value and 250,000 keys.
    const struct {
        const char* what;
        std::string sql;
    } cases[] = {
        {"keys as an endless view", std::string("DROP TABLE keys; CREATE VIEW keys(path) AS ") + endless + " SELECT 'k' || x FROM c"},
        {"keys as a view of 100 million rows",
         "DROP TABLE keys; CREATE VIEW keys(path) AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
         "LIMIT 100000000) SELECT '' FROM c"},
        {"values as a view of huge zero blobs",
         "DROP TABLE key_values; CREATE VIEW key_values(path, name, kind, data) AS SELECT '', 'v', 3, zeroblob(1000000000)"},
        {"the format as an endless view",
         std::string("DROP TABLE meta; CREATE VIEW meta(name, value) AS ") + endless +
             " SELECT 'format', 'zelvo-settings' FROM c WHERE x < 0"},
        {"a computed column",
         "DROP TABLE key_values; CREATE TABLE key_values(path TEXT, name TEXT, kind INTEGER, data BLOB GENERATED ALWAYS AS "
         "(zeroblob(1000000000)) VIRTUAL); INSERT INTO key_values(path, name, kind) VALUES('', 'v', 3)"},
        {"a column more", "ALTER TABLE key_values ADD COLUMN extra"},
        {"a value larger than any setting", "UPDATE key_values SET data = zeroblob(2000000) WHERE name = 'width'"},
        {"more keys than any settings have",
         "INSERT INTO keys(path) WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c LIMIT 250000) "
         "SELECT 'k' || x FROM c"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path snapshot = dir / ("hostile" + std::to_string(n++) + ".urg");
        // Starting from a snapshot the store itself has made leaves the alteration as the one
        // cause of the refusal.
        ASSERT_TRUE(store->saveKey("K", snapshot));
        sqlite3* db = nullptr;
        sqlite3_open(snapshot.c_str(), &db);
        // The alteration must succeed; otherwise the restore would be tried on a snapshot that is
        // still good.
        ASSERT_EQ(sqlite3_exec(db, c.sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
        EXPECT_FALSE(store->restoreKey("K", snapshot));
        EXPECT_FALSE(store->lastError().empty());
        EXPECT_EQ(store->readDword("K", "width"), 640u);
        EXPECT_EQ(store->valueNames("K"), (std::vector<std::string>{"SystemPath", "width"}));
        fs::remove(snapshot);
    }
}

// A store whose file and folder may not be written: the values are read, every
// change fails. The check runs in a child without the rights that would let a
// super-user write anyway.
TEST_F(SettingsStoreTest, AStoreThatMayNotBeWrittenIsStillRead) {
    fillProductKey(*store, "K");
    // Closed before the rights are taken away, so that the values are folded into the file and no
    // log of this connection is needed to read them.
    store.reset();
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // Each check that fails sets a bit of its own, so a single number tells which ones did: 5, for
    // example, means that the store was not open read-only and that a change succeeded.
    const int failures = runUnprivileged([&] {
        SettingsStore s(file);
        int failures = 0;
        if (!s.isOpen() || !s.isReadOnly()) failures |= 1;
        if (s.readDword("K", "width") != 640u || s.readString("K\\Kernal Settings", "language") != "UK") failures |= 2;
        if (s.writeDword("K", "width", 1) || s.deleteKey("K") || s.createKey("New")) failures |= 4;
        // Asked after the refused changes, since it is their failure that sets the message.
        if (s.lastError().find("read-only") == std::string::npos) failures |= 8;
        if (s.readDword("K", "width") != 640u) failures |= 16;
        if (s.openProblem().kind != SettingsStoreProblem::Kind::ReadOnly ||
            s.openProblem().reason != std::strerror(EACCES))
            failures |= 32;
        return failures;
    });
    // The rights are given back before the outcome is judged, so the store can be written again
    // whatever the child found.
    fs::permissions(dir, fs::perms::owner_all);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(failures, 0) << "1 not open read-only, 2 values not read, 4 a change succeeded, "
                              "8 no reason given, 16 a value changed, 32 not said why";
    reopen();
    EXPECT_EQ(store->readDword("K", "width"), 640u);
    EXPECT_FALSE(store->isReadOnly());
}

// What a folder holds: each entry's name, owner and permissions.
std::vector<std::string> folderState(const fs::path& folder) {
    std::vector<std::string> entries;
    for (const std::string& name : listFolder(folder)) {
        // Zeroed beforehand, because the result of lstat is not looked at; lstat also describes a
        // link itself and not its target. The mask 07777 keeps the set-id and sticky bits, and the
        // mode is printed in decimal, so 0600 reads as 384.
        struct stat status {};
        ::lstat((folder / name).c_str(), &status);
        entries.push_back(name + " uid " + std::to_string(status.st_uid) + " mode " +
                          std::to_string(status.st_mode & 07777));
    }
    return entries;
}

// A start that may only read the store (its file may not be written: the
// user's own made read-only, another user's in a shared folder, one a running
// program holds) reads the latest settings and leaves the folder as it found
// it. Once the file may be written, the next start writes it: the user's own
// after it is made writable again, another user's by its owner, the held one
// by its program going on and by a later start.
TEST_F(SettingsStoreTest, AReadOnlyStartLeavesTheFolderAsItFoundItAndTheStoreIsWrittenOnceItMayBe) {
    if (::geteuid() != 0) GTEST_SKIP() << "another user's store needs the super-user to be made";
    enum class Case { OwnMadeReadOnly, AnotherUsersInASharedFolder, HeldByARunningProgram };
    // Remembers why one case could not run. GTEST_SKIP at that point would return from the test
    // and drop the cases after it.
    std::string notRun;
    for (const Case c : {Case::OwnMadeReadOnly, Case::AnotherUsersInASharedFolder, Case::HeldByARunningProgram}) {
        SCOPED_TRACE(static_cast<int>(c));
        zelvo::test::SharedFolder shared;
        if (c == Case::AnotherUsersInASharedFolder && !shared.ok()) {
            notRun = "another user's store: " + shared.why();
            continue;
        }
        const fs::path folder = c == Case::AnotherUsersInASharedFolder ? shared.path() : zelvo::test::freshDir("held");
        const fs::path path = folder / "registry.db";
        // Stays empty where the store is the user's own; set, it is the identity under which the
        // later, writing start runs.
        std::optional<uid_t> owner;
        std::unique_ptr<SettingsStore> holder = std::make_unique<SettingsStore>(path);
        ASSERT_TRUE(holder->writeDword("K", "width", 640));
        switch (c) {
        case Case::OwnMadeReadOnly:
            // Closed before the rights change here and for the other user's store, which leaves
            // their values in the file. The held store stays open on purpose.
            holder.reset();
            fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
            break;
        case Case::AnotherUsersInASharedFolder:
            holder.reset();
            owner = zelvo::test::NobodyId;
            ASSERT_EQ(::chown(path.c_str(), *owner, *owner), 0) << std::strerror(errno);
            fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                      fs::perms::others_read);
            break;
        case Case::HeldByARunningProgram:
            // The latest value is in the running program's log, not yet in the file.
            ASSERT_TRUE(holder->writeDword("K", "width", 800));
            // Taking the write permission from the file does not touch descriptors that are
            // already open, so the holder can go on writing while a new start may only read.
            fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
            break;
        }
        // 800 stands in the holder's log alone, so a reader that looked at the file and ignored
        // the log would answer 640.
        const std::uint32_t latest = c == Case::HeldByARunningProgram ? 800 : 640;
        const std::vector<std::string> before = folderState(folder);

        const int readOnly = runUnprivileged([&] {
            SettingsStore s(path);
            int failures = 0;
            if (!s.isOpen() || !s.isReadOnly() || s.openProblem().kind != SettingsStoreProblem::Kind::ReadOnly)
                failures |= 1;
            if (s.readDword("K", "width") != latest) failures |= 2;
            if (s.writeDword("K", "width", 1)) failures |= 4;
            s.close();
            // After close() a read opens the store again by itself, and this second opening must
            // find the latest value too.
            if (s.readDword("K", "width") != latest) failures |= 8;
            return failures;
        });
        EXPECT_EQ(readOnly, 0) << "1 not read-only, 2 not the latest settings, 4 written, 8 not read after the close";
        EXPECT_EQ(folderState(folder), before) << "the folder is as the read-only start found it";

        // The holder was open throughout. Its write of 1024 shows that the reading start did not
        // get in its way, and its close then folds the log into the file.
        if (holder) {
            EXPECT_TRUE(holder->writeDword("K", "width", 1024)) << holder->lastError();
            holder.reset();
        }
        // The other user's file already lets its owner write, so only the user's own stores need
        // the permission back.
        if (!owner) fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
        // The same check as before with the opposite outcome: the store must open for writing,
        // report no problem and take a new value. Given an owner, the child runs as that user.
        const int writable = runUnprivileged(
            [&] {
                SettingsStore s(path);
                int failures = 0;
                if (!s.isOpen() || s.isReadOnly() || s.openProblem().kind != SettingsStoreProblem::Kind::None)
                    failures |= 1;
                if (!s.writeDword("K", "height", 480)) failures |= 2;
                return failures;
            },
            owner);
        EXPECT_EQ(writable, 0) << "1 not writable, 2 not written";
        SettingsStore after(path);
        EXPECT_EQ(after.readDword("K", "height"), 480u);
        if (c == Case::HeldByARunningProgram) {
            EXPECT_EQ(after.readDword("K", "width"), 1024u);
        }
    }
    if (!notRun.empty()) GTEST_SKIP() << notRun;
}

// The log files an earlier start left while the store could not be written (a
// start of an older version, or one killed): the user's own no longer keep the
// store from being written once its file may be; another user's are left as
// they are, and the reason the store is only read names them.
TEST_F(SettingsStoreTest, LogFilesLeftByAnEarlierReadOnlyStartKeepTheStoreFromBeingWrittenNoLonger) {
    // Leaves real log files behind by reading a closed store with plain SQLite, once as the user
    // and once as somebody else, and then opens it as the user with the store file writable again.
    if (::geteuid() != 0) GTEST_SKIP() << "another user's files need the super-user to be made";
    for (const bool othersLeft : {false, true}) {
        SCOPED_TRACE(othersLeft ? "another user's" : "the user's own");
        zelvo::test::SharedFolder shared;
        if (!shared.ok()) GTEST_SKIP() << shared.why();
        const fs::path path = shared.path() / "registry.db";
        {
            SettingsStore s(path);
            ASSERT_TRUE(s.writeDword("K", "width", 640));
        }
        // What SQLite leaves where a store that may not be written is opened as
        // usual: a log and an index with the store's mode of then.
        fs::permissions(path, othersLeft ? fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                               fs::perms::others_read
                                         : fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        // Reading a store that keeps a write-ahead log makes SQLite create the log and its index,
        // and a connection that may not write does not clear them away on closing. They belong to
        // whoever runs this child, which is how the two passes come to differ.
        const int left = runUnprivileged(
            [&] {
                sqlite3* db = nullptr;
                sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
                const int rc = sqlite3_exec(db, "SELECT count(*) FROM key_values", nullptr, nullptr, nullptr);
                sqlite3_close(db);
                return rc;
            },
            othersLeft ? std::optional<uid_t>(zelvo::test::NobodyId) : std::nullopt);
        ASSERT_EQ(left, SQLITE_OK);
        // Without a log left behind the rest would pass and prove nothing, so its presence is
        // demanded first.
        ASSERT_TRUE(fs::exists(path.string() + "-wal"));
        // The store file itself is no hindrance from here on; what may still stop a write is the
        // leftover log.
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
        const std::vector<std::string> before = folderState(shared.path());

        const int opened = runUnprivileged([&] {
            SettingsStore s(path);
            if (s.readDword("K", "width") != 640u) return 1;
            if (!othersLeft) return s.isReadOnly() || !s.writeDword("K", "height", 480) ? 2 : 0;
            // The reason names the log and not the store, so the user learns which of the files
            // has to be dealt with.
            return s.isReadOnly() && s.openProblem().reason == "registry.db-wal: " + std::string(std::strerror(EACCES))
                       ? 0
                       : 3;
        });
        EXPECT_EQ(opened, 0) << "1 not read, 2 the user's own store not written, 3 not told which file stops it";
        if (othersLeft) {
            EXPECT_EQ(folderState(shared.path()), before) << "another user's files are left alone";
        } else {
            EXPECT_EQ(SettingsStore(path).readDword("K", "height"), 480u);
        }
    }
}

// A folder where the store should be is left alone: nothing is read or saved,
// and the program can say why.
TEST_F(SettingsStoreTest, AFolderAtTheStoresPlaceIsLeftAloneAndSaysWhy) {
    // The store is closed before its file is removed, so no open connection is left on a file that
    // a folder then replaces.
    store.reset();
    fs::remove(file);
    fs::create_directory(file);
    SettingsStore s(file);
    EXPECT_FALSE(s.isOpen());
    EXPECT_EQ(s.openProblem().kind, SettingsStoreProblem::Kind::NotOpened);
    EXPECT_EQ(s.openProblem().reason, std::strerror(EISDIR));
    EXPECT_FALSE(s.writeDword("K", "v", 1));
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_TRUE(fs::is_empty(file));
}

// A file at the store's place that is not a settings store, or a damaged one,
// is never written to: it is kept, byte for byte, under a clear name beside
// it, and a new store takes its place.
TEST_F(SettingsStoreTest, AFileThatIsNotAUsableStoreIsKeptAsItIsAndANewStoreTakesItsPlace) {
    fillProductKey(*store, "K");
    store.reset();
    // Read after the close, when the log has been folded in, so these bytes are the complete
    // store.
    const std::string whole = readStoreFile(file);
    // One case below replaces the bytes from 4096 to 8191 and goes on from 8192; substr throws
    // when asked to start past the end.
    ASSERT_GT(whole.size(), 8192u);

    // Another program's database, as that program left it.
    const fs::path foreignFile = dir / "other.db";
    {
        // This database has a table "meta" with name and value columns, just as the store has.
        // Finding that table is therefore not enough to take a file for a store; what is in it
        // must be looked at.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(foreignFile.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE meta(name TEXT PRIMARY KEY, value TEXT);"
                               "INSERT INTO meta VALUES('owner', 'logbook');"
                               "CREATE TABLE entries(t INTEGER, text TEXT);"
                               "INSERT INTO entries VALUES(1, 'left harbour');",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    // The empty reason of the spoilt page matches any message, since an empty text is found at
    // position 0. That case demands that the file be set aside, not with which words.
    const Case cases[] = {
        {"random bytes", std::string(4096, 'x') + "\x01\x02", "not a database"},
        {"a store cut short", whole.substr(0, whole.size() / 2), "damaged"},
        {"a store with a spoilt page", whole.substr(0, 4096) + std::string(4096, '\xA5') + whole.substr(8192), ""},
        {"another program's database", readStoreFile(foreignFile), "another program's database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears away the files of the previous case, its kept copy and logs included, so the copy
        // found next belongs to this one.
        for (const std::string& name : listFolder(dir))
            if (name != "other.db") fs::remove(dir / name);
        {
            std::ofstream(file, std::ios::binary) << c.bytes;
        }
        SettingsStore s(file);
        ASSERT_TRUE(s.isOpen()) << s.lastError();
        EXPECT_EQ(s.openProblem().kind, SettingsStoreProblem::Kind::SetAside);
        EXPECT_NE(s.openProblem().reason.find(c.reason), std::string::npos) << s.openProblem().reason;
        const fs::path kept = s.openProblem().keptAs;
        EXPECT_EQ(kept.parent_path(), dir);
        // rfind starting at 0 can match only at the very beginning, so this asks whether the name
        // starts with that text. What follows the dash is left open.
        EXPECT_EQ(kept.filename().string().rfind("registry.db.unusable-", 0), 0u) << kept;
        EXPECT_EQ(readStoreFile(kept), c.bytes) << "kept exactly as it was";
        // The new store is empty and works; the kept file is not touched by it.
        EXPECT_FALSE(s.readDword("K", "width").has_value());
        EXPECT_TRUE(s.writeDword("K", "width", 800));
        EXPECT_EQ(s.readDword("K", "width"), 800u);
        EXPECT_EQ(readStoreFile(kept), c.bytes);
    }
    // A store that opens well says nothing.
    SettingsStore again(file);
    EXPECT_EQ(again.openProblem().kind, SettingsStoreProblem::Kind::None);
    EXPECT_EQ(again.readDword("K", "width"), 800u);
}

// A store written by a newer program is neither adopted nor moved.
TEST_F(SettingsStoreTest, AStoreOfANewerSchemaIsLeftAloneAndEveryCallFails) {
    fillProductKey(*store, "K");
    store.reset();
    {
        // Raises the schema number in an otherwise good store, so the number is the only thing the
        // opening can object to.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "UPDATE meta SET value = '99' WHERE name = 'schema'", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    const std::string before = readStoreFile(file);
    SettingsStore s(file);
    EXPECT_FALSE(s.isOpen());
    EXPECT_EQ(s.openProblem().kind, SettingsStoreProblem::Kind::Newer);
    EXPECT_FALSE(s.writeDword("K", "v", 1));
    EXPECT_FALSE(s.readDword("K", "width").has_value());
    // A save from a store that did not open must fail before it makes its target, hence the check
    // that no file has appeared.
    EXPECT_FALSE(s.saveKey("K", dir / "out.zrg"));
    EXPECT_FALSE(fs::exists(dir / "out.zrg"));
    EXPECT_EQ(readStoreFile(file), before);
}

// Closed at the end of the program, the store file holds every value by
// itself: no write-ahead log is left beside it. A later call opens it again.
TEST_F(SettingsStoreTest, ClosingFoldsTheLogIntoTheFileAndALaterCallOpensItAgain) {
    {
        // A single transaction for the 500 values, so they go into the log with one commit.
        SettingsStore::Batch batch(*store);
        for (int i = 0; i < 500; ++i) ASSERT_TRUE(store->writeDword("Exit", "v" + std::to_string(i), i));
        ASSERT_TRUE(batch.commit());
    }
    const fs::path log = file.string() + "-wal";
    ASSERT_TRUE(fs::exists(log) && fs::file_size(log) > 0) << "the values sit in the log before the close";
    store->close();
    EXPECT_FALSE(fs::exists(log) && fs::file_size(log) > 0);
    // The file alone, read as it lies on disk, has them all.
    sqlite3* db = nullptr;
    // With immutable=1 SQLite reads the file as it is, without locks and without looking for a
    // log. Values that had stayed in the log would be missing from the count.
    ASSERT_EQ(sqlite3_open_v2(("file:" + file.string() + "?immutable=1").c_str(), &db,
                              SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr),
              SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM key_values WHERE path = 'Exit'", -1, &count, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), 500);
    sqlite3_finalize(count);
    sqlite3_close(db);

    EXPECT_EQ(store->readDword("Exit", "v499"), 499u);
    EXPECT_TRUE(store->writeDword("Exit", "late", 1));
    EXPECT_FALSE(fs::exists(log) && fs::file_size(log) > 0) << "a change after the close goes into the file itself";
    reopen();
    EXPECT_EQ(store->readDword("Exit", "late"), 1u);
}

// On a full disk a change fails whole, and the program is to tell the user
// once, not at every write; with room again the store goes on as before.
TEST_F(SettingsStoreTest, OnAFullDiskChangesFailWholeAndTheUserIsToBeToldOnce) {
    zelvo::test::SmallDisk disk(1024 * 1024);
    if (!disk.ok()) GTEST_SKIP() << disk.error();
    // The notices are shared by the whole program, not held by one store, so what earlier tests
    // left is dropped before counting, and this test's own at its end.
    forgetDiskFullNotices();
    SettingsStore s(disk.folder() / "registry.db");
    ASSERT_TRUE(s.isOpen()) << s.lastError();
    ASSERT_TRUE(s.writeDword("K", "before", 1));
    disk.fill();
    // Twenty of these come to 1,310,720 bytes, more than the 1,048,576 of the whole disk, so some
    // writes must fail wherever the room runs out.
    const std::string large(64 * 1024, 'x');
    int failed = 0;
    for (int i = 0; i < 20; ++i) failed += s.writeString("K", "v" + std::to_string(i), large) ? 0 : 1;
    EXPECT_GT(failed, 0);
    {
        SettingsStore::Batch batch(s);
        for (int i = 0; i < 20; ++i) s.writeString("Exit", "v" + std::to_string(i), large);
        EXPECT_FALSE(batch.commit());
    }
    // Many writes and a commit have failed by now, yet one notice is waiting. Taking it empties
    // the list, so the second call finds nothing.
    EXPECT_EQ(takeDiskFullNotices(), std::vector<Unrecorded>{Unrecorded::Settings});
    EXPECT_TRUE(takeDiskFullNotices().empty());
    EXPECT_TRUE(s.valueNames("Exit").empty()) << "the batch is all or nothing";
    EXPECT_EQ(s.readDword("K", "before"), 1u);
    disk.empty();
    EXPECT_TRUE(s.writeDword("K", "after", 2));
    s.close();
    SettingsStore again(disk.folder() / "registry.db");
    EXPECT_EQ(again.readDword("K", "after"), 2u);
    forgetDiskFullNotices();
}

// A batch larger than SQLite keeps in memory meets the full disk while its
// changes are still being made: SQLite then undoes the whole transaction. The
// batch's later changes do not land one by one in its place; it keeps nothing.
TEST_F(SettingsStoreTest, ABatchTheDiskCannotHoldKeepsNothingAlsoWhereTheDiskStopsItHalfway) {
    zelvo::test::SmallDisk disk(16 * 1024 * 1024);
    if (!disk.ok()) GTEST_SKIP() << disk.error();
    SettingsStore s(disk.folder() / "registry.db");
    ASSERT_TRUE(s.writeDword("K", "before", 1));
    disk.fill();
    // Leaves about 1 MiB free, enough for the batch to begin and too little for its 3000 values of
    // 1000 bytes, some 3 million bytes in all.
    disk.shrinkFillerBy(1024 * 1024);
    const std::string value(1000, 'x');
    {
        SettingsStore::Batch batch(s);
        // The results are ignored on purpose: some of these writes are expected to fail, and
        // commit() has to remember that. Writes tried after SQLite undid the transaction would
        // otherwise be stored one at a time.
        for (int i = 0; i < 3000; ++i) s.writeString("Close", "v" + std::to_string(i), value);
        EXPECT_FALSE(batch.commit());
    }
    EXPECT_EQ(s.valueNames("Close").size(), 0u) << "the batch is all or nothing";
    s.close();
    // Counted again through a new connection, in case something reached the file that the first
    // one did not show.
    EXPECT_EQ(SettingsStore(disk.folder() / "registry.db").valueNames("Close").size(), 0u);
    forgetDiskFullNotices();
}

TEST_F(SettingsStoreTest, LocationComesFromTheEnvironment) {
    // Copied into strings because changing the environment may invalidate what getenv returned,
    // and the values are needed to put it back. All three variables must be set, as a string
    // cannot be made from a null pointer.
    const std::string registry = std::getenv("ZELVO_REGISTRY");
    EXPECT_EQ(SettingsStore::instance().file(), fs::path(registry));
    EXPECT_TRUE(SettingsStore::instance().isOpen());

    const std::string config = std::getenv("XDG_CONFIG_HOME");
    const std::string home = std::getenv("HOME");
    ::unsetenv("ZELVO_REGISTRY");
    // The variables are taken away one by one to show the order of precedence: ZELVO_REGISTRY
    // names the file itself, then XDG_CONFIG_HOME gives the folder, then .config under HOME.
    EXPECT_EQ(SettingsStore::defaultLocation(), fs::path(config) / "zelvo" / "registry.db");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(SettingsStore::defaultLocation(), fs::path(home) / ".config" / "zelvo" / "registry.db");
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::setenv("ZELVO_REGISTRY", registry.c_str(), 1);

    // The folder of a new store is created.
    SettingsStore nested(dir / "a" / "b" / "registry.db");
    // Neither "a" nor "b" exists beforehand, so opening has to create more than one level.
    EXPECT_TRUE(nested.isOpen());
    EXPECT_TRUE(nested.writeDword("K", "v", 1));
}
