/*
 * Checks where updates come from and where they are put: folder names on the server, the server
 * setting reduced to an address, and the local work folder. The setting is tested both as bare
 * text and through the store, where a refusal must also explain itself. The work folder test uses
 * real directories and links below a cache folder of its own, set through the environment before
 * the path is asked for.
 */
#include "AutoUpdate/UpdateLayout.h"

#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "platform/SettingsStore.h"
#include "support/TestEnv.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using zelvo::test::freshDir;

TEST(UpdateLayoutTest, ServerFolders) {
    EXPECT_EQ(updateVersionFolder(3, 4), "/autoupdatev3r4/");
    EXPECT_EQ(updateVersionFolder(10, 0), "/autoupdatev10r0/");
    EXPECT_EQ(updateTypeFolder(3, 4, "CM93e2 NT-MAX"), "/autoupdatev3r4/CM93e2 NT-MAX/");
}

TEST(UpdateLayoutTest, ServerSettingBecomesTheDownloadersAddress) {
    const std::pair<const char*, const char*> usable[] = {
        {"http://updates.example.org", "updates.example.org"},
        {"HTTP://127.0.0.1:8080/", "127.0.0.1:8080"},
        {"updates.example.org:81", "updates.example.org:81"},
        {"http://example.org/zelvo/updates/", "example.org/zelvo/updates"},
    };
    for (const auto& [text, server] : usable) {
        std::string parsed;
        EXPECT_TRUE(parseUpdateServer(text, parsed)) << text;
        EXPECT_EQ(parsed, server) << text;
    }
    // Nothing that could send a request elsewhere or in another way than asked.
    const char* refused[] = {
        "",
        "http://",
        "https://example.org",
        "ftp://example.org",
        "http://user@example.org",
        "http://example.org:0",
        "http://example.org:99999",
        "http://example.org:",
        "http://example.org/a b",
        "http://example.org/?x=1",
        "http://example.org/../etc",
        "example.org\r\nHost: other",
    };
    for (const char* text : refused) {
        // Preset so that a refusal can be seen to leave the caller's string alone.
        std::string parsed = "unchanged";
        EXPECT_FALSE(parseUpdateServer(text, parsed)) << text;
        EXPECT_EQ(parsed, "unchanged");
    }
}

TEST(UpdateLayoutTest, ThereIsNoDefaultServer) {
    // The value must be absent, not merely empty, to reach the message that no server is set.
    zelvo::platform::SettingsStore::instance().deleteValue(ProductRegistryKey, UpdateServerValueName);
    std::string server;
    std::string error;
    EXPECT_FALSE(readUpdateServer(server, error));
    EXPECT_NE(error.find("no update server is set"), std::string::npos) << error;

    // A value that is present but refused fails too, and the error quotes it so the reader can
    // tell which setting is meant.
    ASSERT_TRUE(writeRegistryString(ProductRegistryKey, UpdateServerValueName, "https://example.org"));
    EXPECT_FALSE(readUpdateServer(server, error));
    EXPECT_NE(error.find("https://example.org"), std::string::npos) << error;

    ASSERT_TRUE(writeRegistryString(ProductRegistryKey, UpdateServerValueName, "http://127.0.0.1:8123"));
    EXPECT_TRUE(readUpdateServer(server, error));
    EXPECT_EQ(server, "127.0.0.1:8123");
}

TEST(UpdateLayoutTest, WorkFolderIsEmptiedAndPrivate) {
    const fs::path cache = freshDir("cache");
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    const fs::path folder = updateWorkFolder("update-check");
    EXPECT_EQ(folder, cache / "zelvo" / "update-check");

    // A stale list of an earlier run, and a link to a folder that must survive.
    const fs::path elsewhere = freshDir("elsewhere");
    std::ofstream(elsewhere / "keep.txt") << "keep";
    fs::create_directories(folder);
    std::ofstream(folder / "builds.txt") << "99";
    // Emptying the folder has to remove this link itself; following it would delete keep.txt.
    fs::create_directory_symlink(elsewhere, folder / "link");

    std::string error;
    ASSERT_TRUE(makeEmptyPrivateFolder(folder, error)) << error;
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_TRUE(fs::exists(elsewhere / "keep.txt"));
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // The mask picks the bits of group and others: mode 0700 gives 0, while 0755 would leave 0055
    // and fail.
    EXPECT_EQ(st.st_mode & 0077, 0u);

    // A link in the folder's own place is replaced, not followed.
    fs::remove_all(folder);
    fs::create_directory_symlink(elsewhere, folder);
    ASSERT_TRUE(makeEmptyPrivateFolder(folder, error)) << error;
    // is_symlink looks at the name itself, whereas the earlier stat would have followed a link and
    // described its target.
    EXPECT_FALSE(fs::is_symlink(folder));
    EXPECT_TRUE(fs::exists(elsewhere / "keep.txt"));
    ::unsetenv("XDG_CACHE_HOME");
}
