/*
 * Saves the product's registry key to a snapshot file, restores it, and checks both against the
 * settings store behind the registry functions. The fixture fills the store with known values and
 * asks for a folder for the files. A typical test then saves, alters the store, restores, and
 * compares text dumps of the key from before and after. Failures show in the return value, in the
 * unchanged dump and in the log, so logging is on while a test runs.
 */
#include "Settings/RegistrySnapshot.h"

#include "Exceptions/LogFileTestSupport.h"
#include "Exceptions/Logger.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "platform/SettingsStore.h"
#include "support/TestEnv.h"

#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using zelvo::platform::SettingsStore;
using zelvo::test::freshDir;
using zelvo::test::readLogFile;
using zelvo::test::readWholeFile;

namespace {

const std::string Product = ProductRegistryKey;
// Joined without a backslash, so the keys below the product rely on ProductRegistryKey ending in
// one.
const std::string Gps = Product + "GPS 1";
const std::string GpsFont = Gps + "\\font";
// Lies beside the product key, to show that restoring and deleting stop at the product.
const std::string Elsewhere = "SOFTWARE\\Other maker";

// Everything below a key, as "key|value=text" lines, for comparing whole states.
std::string dump(const std::string& key) {
    SettingsStore& store = SettingsStore::instance();
    std::string out;
    for (const auto& value : store.valueNames(key)) {
        auto bytes = store.readBinary(key, value);
        out += key + "|" + value + "=" + std::string(bytes->begin(), bytes->end()) + "\n";
    }
    // Goes down depth first. The full key path stands in front of each value, so equal value names
    // in "GPS 1" and "GPS 1\font" stay apart.
    for (const auto& sub : store.subkeyNames(key)) out += dump(key + "\\" + sub);
    return out;
}

class RegistrySnapshotTest : public testing::Test {
protected:
    void SetUp() override {
        Logger::enableLogging(true);
        // Must come before the writes: it wipes what an earlier test left, so the dumps hold just
        // the values written here.
        SettingsStore::instance().deleteKey("SOFTWARE");
        ASSERT_TRUE(writeRegistryInt(Gps, "port", 3));
        ASSERT_TRUE(writeRegistryString(Gps, "name", "primary"));
        ASSERT_TRUE(writeRegistryInt(GpsFont, "lfHeight", -12));
        ASSERT_TRUE(writeRegistryString(Product, "version", "Zelvo+ V3-R4-B1 - CM93e2 NT-MAX "));
        ASSERT_TRUE(writeRegistryString(Elsewhere, "kept", "yes"));
        m_dir = freshDir("snapshots");
    }
    void TearDown() override { Logger::enableLogging(false); }

    fs::path m_dir;
};

} // namespace

TEST_F(RegistrySnapshotTest, RestorePutsBackExactlyWhatWasSaved) {
    const std::string saved = dump(Product);
    ASSERT_TRUE(Registry::saveRegistry(m_dir / "harbour.zrg"));

    // Change, add and remove values and keys, inside and outside the product key.
    ASSERT_TRUE(writeRegistryInt(Gps, "port", 7));
    // This key is not in the snapshot, so the restore has to remove it; merging the saved values
    // in would leave it behind.
    ASSERT_TRUE(writeRegistryString(Product + "New dialog", "open", "1"));
    SettingsStore::instance().deleteKey(GpsFont);
    ASSERT_TRUE(writeRegistryString(Elsewhere, "kept", "changed"));

    ASSERT_TRUE(Registry::restoreRegistry(m_dir / "harbour.zrg"));
    EXPECT_EQ(dump(Product), saved);
    std::string other;
    ASSERT_TRUE(readRegistryString(Elsewhere, "kept", other));
    EXPECT_EQ(other, "changed") << "only the product key is restored";
}

TEST_F(RegistrySnapshotTest, SaveRefusesAnExistingFileAndReportsFailures) {
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // save runs.
    std::ofstream(m_dir / "taken.zrg") << "older snapshot";
    EXPECT_FALSE(Registry::saveRegistry(m_dir / "taken.zrg"));
    EXPECT_EQ(readWholeFile(m_dir / "taken.zrg"), "older snapshot");
    EXPECT_NE(readLogFile().find("error, RegSaveKey() failed"), std::string::npos);

    EXPECT_FALSE(Registry::saveRegistry(m_dir / "no such folder" / "x.zrg"));

    // Replacing on purpose (the factory settings file is made anew).
    ASSERT_TRUE(Registry::saveRegistry(m_dir / "taken.zrg", true));
    // Written after the save, so reading 3 again below proves that the file now holds the new
    // snapshot.
    ASSERT_TRUE(writeRegistryInt(Gps, "port", 9));
    ASSERT_TRUE(Registry::restoreRegistry(m_dir / "taken.zrg"));
    int port = 0;
    ASSERT_TRUE(readRegistryInt(Gps, "port", port));
    EXPECT_EQ(port, 3);
}

TEST_F(RegistrySnapshotTest, FailedRestoreLeavesTheSettingsAsTheyWere) {
    std::ofstream(m_dir / "garbage.zrg") << "this is no snapshot at all";
    std::ofstream(m_dir / "empty.zrg");
    const std::string before = dump(Product);
    for (const char* name : {"missing.zrg", "garbage.zrg", "empty.zrg"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Registry::restoreRegistry(m_dir / name));
        // Compared after each bad file, so a restore that clears the key before it has checked the
        // file fails here.
        EXPECT_EQ(dump(Product), before);
    }
    EXPECT_NE(readLogFile().find("error, RegRestoreKey() failed"), std::string::npos);
}

TEST_F(RegistrySnapshotTest, SnapshotOfAMissingKeyIsEmpty) {
    ASSERT_TRUE(deleteProductRegistryKey());
    // Saving a key that does not exist succeeds. Restoring that snapshot then removes the port
    // written in between.
    ASSERT_TRUE(Registry::saveRegistry(m_dir / "empty.zrg"));
    ASSERT_TRUE(writeRegistryInt(Gps, "port", 3));
    ASSERT_TRUE(Registry::restoreRegistry(m_dir / "empty.zrg"));
    EXPECT_EQ(dump(Product), "");
}

TEST_F(RegistrySnapshotTest, DeleteProductKeyTakesEverythingBelowIt) {
    EXPECT_TRUE(deleteProductRegistryKey());
    SettingsStore& store = SettingsStore::instance();
    EXPECT_FALSE(store.keyExists(Product));
    EXPECT_FALSE(store.keyExists(GpsFont));
    EXPECT_TRUE(store.keyExists("SOFTWARE\\Zelvo"));
    EXPECT_TRUE(store.keyExists(Elsewhere));
    EXPECT_FALSE(deleteProductRegistryKey()) << "nothing left to delete";

    // With the parent key gone too, the answer is still false.
    store.deleteKey("SOFTWARE\\Zelvo");
    EXPECT_FALSE(deleteProductRegistryKey());
}

TEST_F(RegistrySnapshotTest, SnapshotSavesCutShortEarlierAreClearedAway) {
    // Temporary files of snapshots whose saving an earlier run did not finish, and
    // files that only look a little like them.
    const char* const stale[] = {".NewRegUpd.urg.A1b2C3.tmp", ".FactoryRegUpd.urg.xyz789.tmp", ".Havn.zrg.QwErTy.tmp"};
    // Near misses, in order: no six-character part, an inner name ending in neither .urg nor .zrg,
    // a finished snapshot, and a part of five characters.
    const char* const kept[] = {".NewRegUpd.urg.tmp", ".notes.txt.A1b2C3.tmp", "Havn.zrg", ".Havn.zrg.A1b2C.tmp"};
    for (const char* name : stale) std::ofstream(m_dir / name) << "x";
    for (const char* name : kept) std::ofstream(m_dir / name) << "x";
    ASSERT_TRUE(Registry::saveRegistry(m_dir / "Sejlads.zrg"));
    for (const char* name : stale) EXPECT_FALSE(fs::exists(m_dir / name)) << name;
    for (const char* name : kept) EXPECT_TRUE(fs::exists(m_dir / name)) << name;
    // Applying a snapshot at start clears them away as well.
    for (const char* name : stale) std::ofstream(m_dir / name) << "x";
    ASSERT_TRUE(Registry::restoreRegistry(m_dir / "Sejlads.zrg"));
    for (const char* name : stale) EXPECT_FALSE(fs::exists(m_dir / name)) << name;
}
