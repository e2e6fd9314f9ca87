/*
 * Builds the server side of an update for the tests and gives them ways to watch the result. A
 * fresh Ed25519 key signs request paths together with their data, and files written below a
 * temporary folder are served over HTTP while the test runs. publishBuild() ties this together:
 * archives go up plain, while the file list holding their digests and sizes goes up signed. The
 * remaining helpers capture the error output of a detached process, poll for its effects and
 * compare folder contents.
 */
#include "UpdateServerFixture.h"

#include "AutoUpdate/UpdateLayout.h"
#include "AutoUpdate/UpdateSignature.h"
#include "Exceptions/LogFileTestSupport.h"
#include "Registry/ProgramVersion.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "Utility/StringUtility.h"
#include "support/TestEnv.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sodium.h>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace zelvo::test {

// Both strings get their full size first, because the key pair is written straight into their
// buffers. sodium_init() returns 1 when the library was already set up, so only a negative result
// is an error.
TestSigningKey::TestSigningKey() : m_public(crypto_sign_PUBLICKEYBYTES, '\0'), m_secret(crypto_sign_SECRETKEYBYTES, '\0') {
    if (sodium_init() < 0) throw std::runtime_error("libsodium");
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(m_public.data()),
                        reinterpret_cast<unsigned char*>(m_secret.data()));
}

std::string TestSigningKey::sign(const std::string& requestPath, const std::string& data) const {
    // The path is part of the signed bytes: "/a" with data "x" signs "/a\nx". A signature
    // therefore fails for the same data under another path.
    const std::string message = requestPath + "\n" + data;
    std::string signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                         reinterpret_cast<const unsigned char*>(m_secret.data()));
    return signature;
}

std::string TestSigningKey::publicKeyHex() const {
    // sodium_bin2hex() writes two digits per byte and a closing zero, so 32 bytes need 65
    // characters; pop_back() then drops the zero.
    std::string hex(m_public.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(m_public.data()), m_public.size());
    hex.pop_back();
    return hex;
}

void TestSigningKey::installAsTrustedKey(const fs::path& programFolder) const {
    writeFileText(programFolder / UpdateKeysFileName, "# the test's key\n" + publicKeyHex() + "\n");
}

UpdateServerRoot::UpdateServerRoot() : m_root(freshDir("server-root")) {
    m_server = std::make_unique<LocalServer>("http_server.py", std::vector<std::string>{m_root.string()});
}

namespace {
// Splitting "/a//7/f" gives empty steps at the front and in the middle. They are skipped, so the
// file is root/a/7/f.
fs::path fileOf(const fs::path& root, const std::string& requestPath) {
    fs::path file = root;
    std::vector<std::string> parts;
    splitString(requestPath, '/', parts);
    for (const auto& part : parts)
        if (!part.empty()) file /= part;
    return file;
}
} // namespace

void UpdateServerRoot::put(const std::string& requestPath, const std::string& data) {
    const fs::path file = fileOf(m_root, requestPath);
    fs::create_directories(file.parent_path());
    writeFileText(file, data);
}

// The signature covers the request path as spelled, although fileOf() drops empty steps. "/a//7/f"
// and "/a/7/f" reach one file but need different signatures.
void UpdateServerRoot::putSigned(const std::string& requestPath, const std::string& data, const TestSigningKey& key) {
    put(requestPath, data);
    put(requestPath + SignatureFileSuffix, key.sign(requestPath, data));
}

// Removing a file that is not there is no error, so a test can clear a path without knowing
// whether it was ever put.
void UpdateServerRoot::remove(const std::string& requestPath) { fs::remove(fileOf(m_root, requestPath)); }

std::string installedTypeFolderName() { return trimChar(ProgramInstallationType, ' '); }

std::string makeZipArchive(const std::string& addLines) {
    const fs::path folder = freshDir("zip");
    const fs::path script = folder / "make.py";
    const fs::path archive = folder / "archive.zip";
    // The entry time is fixed, so it does not make archives differ between runs. addLines is
    // pasted in as Python source and must start at column zero.
    writeFileText(script, "import sys, zipfile\n"
                          "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
                          "def add(name, data, system=0, attr=0x20):\n"
                          "    i = zipfile.ZipInfo(name, (2021, 6, 15, 10, 20, 30))\n"
                          "    i.create_system = system\n"
                          "    i.external_attr = attr\n"
                          "    i.compress_type = zipfile.ZIP_DEFLATED\n"
                          "    z.writestr(i, data)\n" +
                              addLines + "\nz.close()\n");
    // The quotes keep a path with spaces in one piece for the shell.
    const std::string command = "/usr/bin/python3 '" + script.string() + "' '" + archive.string() + "'";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("could not make an archive: " + addLines);
    return readWholeFile(archive);
}

std::string fileListRequestOf(int version, int release, int build) {
    // The type folder already ends in a slash, so this path has two in a row, as in ".../CM93e2
    // NT-MAX//7/files.txt". Keep both: they are signed.
    return updateTypeFolder(version, release, installedTypeFolderName()) + "/" + std::to_string(build) + "/" +
           FileListFileName;
}

void publishBuild(UpdateServerRoot& server, const TestSigningKey& key, int version, int release, int build,
                  const std::vector<PublishedArchive>& archives) {
    const std::string typeFolder = updateTypeFolder(version, release, installedTypeFolderName());
    // This replaces the whole build list, so after publishing 7 and then 8 only 1, 2 and 8 are
    // listed.
    server.put(typeFolder + BuildListFileName, "1,2," + std::to_string(build) + "\n");
    std::string list;
    for (const auto& archive : archives) {
        server.put(typeFolder + std::to_string(build) + "/" + archive.name, archive.bytes);
        // An archive a.zip of 120 bytes becomes "sha256:<digest> size:120=a.zip". Archives have no
        // signature of their own; the signed list vouches for them.
        list += "sha256:" + sha256Hex(archive.bytes) + " size:" + std::to_string(archive.bytes.size()) + "=" +
                archive.name + "\r\n";
    }
    server.putSigned(fileListRequestOf(version, release, build), list, key);
}

std::map<std::string, std::string> snapshotFolder(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        const std::string relative = fs::relative(it->path(), folder).generic_string();
        // Only the log directly in the folder is left out; a log.txt in a subfolder is still
        // compared.
        if (relative == "log.txt") continue;
        // symlink_status() looks at the entry itself, so a link is recorded by its target and not
        // by the contents behind it.
        const auto status = it->symlink_status();
        if (fs::is_symlink(status))
            entries[relative] = "<link to " + fs::read_symlink(it->path()).string() + ">";
        else if (fs::is_directory(status))
            entries[relative] = "<folder>";
        else
            entries[relative] = readWholeFile(it->path());
    }
    return entries;
}

void writeFileText(const fs::path& file, const std::string& text) {
    // Binary mode keeps "\r\n" and zero bytes as given. The stream closes on return, so readers
    // then find the complete text.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

StandardErrorToFile::StandardErrorToFile(const fs::path& file) : m_saved(::dup(STDERR_FILENO)) {
    // O_CLOEXEC applies to this descriptor only. The copy that dup2() puts on standard error lacks
    // it, which lets a started process inherit the redirection.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
}

StandardErrorToFile::~StandardErrorToFile() {
    ::dup2(m_saved, STDERR_FILENO);
    ::close(m_saved);
}

bool eventually(const std::function<bool()>& condition, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the clock, so it runs at least once even with a limit of
    // zero.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

void setUpdateSettings(const fs::path& programFolder, const std::string& serverSetting) {
    // A failed ASSERT leaves only this function; the caller runs on with the failure recorded.
    ASSERT_TRUE(setSystemPath(programFolder.string() + "/"));
    ASSERT_TRUE(writeVersionToRegistry());
    ASSERT_TRUE(writeRegistryString(ProductRegistryKey, UpdateServerValueName, serverSetting));
}

} // namespace zelvo::test
