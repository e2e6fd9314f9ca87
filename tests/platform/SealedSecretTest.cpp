// Sealed secrets: what reaches the settings is never the secret in a readable
// form, the old scrambled form is still read, and a missing or foreign key makes
// a sealed value unreadable rather than wrong.
#include "platform/SealedSecret.h"

#include "support/TestEnv.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;
using namespace zelvo::platform;

namespace {

// Each test gets its own configuration folder, so the key file starts absent.
class SealedSecretTest : public testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        m_oldConfig = old ? old : "";
        m_config = zelvo::test::freshDir("config");
        ::setenv("XDG_CONFIG_HOME", m_config.c_str(), 1);
    }
    void TearDown() override { ::setenv("XDG_CONFIG_HOME", m_oldConfig.c_str(), 1); }

    static unsigned modeOf(const fs::path& file) {
        struct stat status {};
        EXPECT_EQ(::stat(file.c_str(), &status), 0) << file;
        return status.st_mode & 0777;
    }

    fs::path m_config;
    std::string m_oldConfig;
};

std::string scrambled(const std::string& text, unsigned char byte) {
    std::string out = text;
    for (char& c : out) c = static_cast<char>(static_cast<unsigned char>(c) ^ byte);
    return out;
}

} // namespace

TEST_F(SealedSecretTest, ASealedSecretOpensAgainAndShowsNothingOfItself) {
    const std::vector<std::string> secrets = {"", "a", "OurVault", "pässwörd with blanks", std::string(300, 'x')};
    for (const std::string& secret : secrets) {
        const std::optional<std::string> stored = sealSecret(secret);
        ASSERT_TRUE(stored) << secret;
        EXPECT_TRUE(isSealedSecret(*stored));
        // Short texts may turn up in base64 by chance.
        if (secret.size() >= 8) {
            EXPECT_EQ(stored->find(secret), std::string::npos) << secret;
            EXPECT_EQ(stored->find(scrambled(secret, LegacyFtpPasswordXorByte)), std::string::npos) << secret;
        }
        EXPECT_EQ(openSecret(*stored, LegacyFtpPasswordXorByte), secret);
    }
    // A fresh nonce each time: the same secret never gives the same text twice.
    EXPECT_NE(sealSecret("same"), sealSecret("same"));
}

TEST_F(SealedSecretTest, TheKeyFileIsMadeOnceForTheOwnerAlone) {
    EXPECT_EQ(sealingKeyFile(), m_config / "zelvo" / "secret.key");
    EXPECT_FALSE(fs::exists(sealingKeyFile()));
    const std::optional<std::string> first = sealSecret("one");
    ASSERT_TRUE(first);
    ASSERT_TRUE(fs::exists(sealingKeyFile()));
    EXPECT_EQ(modeOf(sealingKeyFile()), 0600u);
    EXPECT_EQ(fs::file_size(sealingKeyFile()), 32u);
    const auto written = fs::last_write_time(sealingKeyFile());
    ASSERT_TRUE(sealSecret("two"));
    EXPECT_EQ(fs::last_write_time(sealingKeyFile()), written);
    EXPECT_EQ(openSecret(*first, 0), "one");
    // Only the key file is left behind in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_config / "zelvo"), fs::directory_iterator()), 1);

    // A key file that someone opened up is made owner-only again when read.
    fs::permissions(sealingKeyFile(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    EXPECT_EQ(openSecret(*first, 0), "one");
    EXPECT_EQ(modeOf(sealingKeyFile()), 0600u);
}

TEST_F(SealedSecretTest, OldScrambledValuesAreStillRead) {
    // Frozen: the byte of the older settings, and its default "OurVault".
    EXPECT_EQ(LegacyFtpPasswordXorByte, 0x1F);
    EXPECT_EQ(openSecret("OurVault", LegacyFtpPasswordXorByte), "PjmI~jsk");
    EXPECT_EQ(openSecret(scrambled("harbour", 0x1F), 0x1F), "harbour");
    EXPECT_EQ(openSecret("", 0x1F), "");
    // Reading an old value makes no key.
    EXPECT_FALSE(fs::exists(sealingKeyFile()));
}

TEST_F(SealedSecretTest, AValueThatCannotBeOpenedIsNoSecret) {
    const std::optional<std::string> stored = sealSecret("harbour");
    ASSERT_TRUE(stored);
    std::string damaged = *stored;
    damaged.back() = damaged.back() == 'A' ? 'B' : 'A';
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"damaged", damaged},
        {"cut", stored->substr(0, 20)},
        {"not base64", "sealed:***"},
        {"empty", "sealed:"},
    };
    for (const auto& c : cases) EXPECT_FALSE(openSecret(c.text, 0x1F)) << c.what;

    // Another key (the key file lost and made anew) opens nothing sealed before.
    fs::remove(sealingKeyFile());
    EXPECT_FALSE(openSecret(*stored, 0x1F));
    EXPECT_FALSE(fs::exists(sealingKeyFile()));
    ASSERT_TRUE(sealSecret("new"));
    EXPECT_FALSE(openSecret(*stored, 0x1F));
}

TEST_F(SealedSecretTest, WithoutAPlaceForTheKeyNothingIsSealed) {
    // The configuration "folder" is a file: no key file can be made there.
    const fs::path blocker = m_config / "zelvo";
    std::ofstream(blocker) << "not a folder";
    EXPECT_FALSE(sealSecret("harbour"));
}
