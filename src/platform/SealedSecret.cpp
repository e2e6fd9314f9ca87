/*
 * Turns a secret into prefixed base64 text with libsodium's secretbox and back. Both directions
 * fetch the key from its file on every call through loadKey(), which also starts the library;
 * sealing may create the file, opening may not. Failures come back as nullopt rather than as
 * exceptions from the key file's creation.
 */
#include "platform/SealedSecret.h"

#include "platform/TempFile.h"

#include <sodium.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace zelvo::platform {

namespace {

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

bool sodiumReady() {
    // sodium_init() gives 1 when the library is already initialised, so only a negative result is
    // a failure. The static makes the call happen once, even with several threads.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Reads exactly a key's bytes from the file; an owner-only mode is put back when
// something widened it.
std::optional<Key> readKeyFile(const fs::path& file) {
    // O_NOFOLLOW refuses a symbolic link in the key file's place.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return std::nullopt;
    Key key{};
    struct stat status {};
    // The size must match exactly: a key file one byte short or long is refused before anything is
    // read.
    bool ok = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
              status.st_size == static_cast<off_t>(key.size());
    if (ok && (status.st_mode & 077) != 0) ::fchmod(fd, S_IRUSR | S_IWUSR);
    std::size_t got = 0;
    while (ok && got < key.size()) {
        const ssize_t n = ::read(fd, key.data() + got, key.size() - got);
        if (n < 0 && errno == EINTR) continue;
        // A read may deliver only part, hence the loop; 0 means the file ended early and counts as
        // failure.
        if (n <= 0) ok = false;
        else got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (!ok) {
        sodium_memzero(key.data(), key.size());
        return std::nullopt;
    }
    return key;
}

// A new random key, written whole to a private temporary file and linked into
// place, so that two processes never see half a key and the first one wins.
std::optional<Key> createKeyFile(const fs::path& file) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    Key key{};
    randombytes_buf(key.data(), key.size());
    try {
        // The temporary file is in the key's own folder because a hard link cannot cross file
        // systems.
        TempFile temp(file.parent_path(), ".secret-");
        const bool written = temp.write(std::string_view(reinterpret_cast<const char*>(key.data()), key.size())) &&
                             temp.sync() && temp.close();
        // link() fails when the name is taken, where rename() would replace the key and lose every
        // value sealed with it.
        const bool linked = written && ::link(temp.path().c_str(), file.c_str()) == 0;
        // errno must be read before any further call can change it.
        const bool otherWasFirst = written && !linked && errno == EEXIST;
        sodium_memzero(key.data(), key.size());
        if (!linked && !otherWasFirst) return std::nullopt;
    } catch (const std::exception&) {
        sodium_memzero(key.data(), key.size());
        return std::nullopt;
    }
    // Reading back yields the key that won: if another process linked first, its key is returned,
    // not ours. An existing but unusable key file also ends here, with nullopt, and stays
    // untouched.
    return readKeyFile(file);
}

std::optional<Key> loadKey(bool create) {
    // Must come first: the random numbers and the cipher are used only after this succeeds.
    if (!sodiumReady()) return std::nullopt;
    const fs::path file = sealingKeyFile();
    if (std::optional<Key> key = readKeyFile(file)) return key;
    if (!create) return std::nullopt;
    return createKeyFile(file);
}

std::string toBase64(const std::vector<unsigned char>& bytes) {
    const int variant = sodium_base64_VARIANT_ORIGINAL;
    // The length includes a terminating zero: one byte needs 5, and the resize below leaves 4
    // characters.
    std::string text(sodium_base64_encoded_len(bytes.size(), variant), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), variant);
    text.resize(std::strlen(text.c_str()));
    return text;
}

std::optional<std::vector<unsigned char>> fromBase64(const std::string& text) {
    // libsodium takes no null buffer, which an empty vector may hold.
    if (text.empty()) return std::vector<unsigned char>{};
    // Base64 never decodes to more bytes than it has characters, so this is room enough.
    std::vector<unsigned char> bytes(text.size());
    std::size_t length = 0;
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0)
        return std::nullopt;
    bytes.resize(length);
    return bytes;
}

} // namespace

fs::path sealingKeyFile() {
    fs::path base;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config) base = config;
    else if (const char* home = std::getenv("HOME"); home && *home) base = fs::path(home) / ".config";
    else base = ".config";
    return base / "zelvo" / "secret.key";
}

bool isSealedSecret(const std::string& stored) { return stored.rfind(SealedSecretPrefix, 0) == 0; }

std::optional<std::string> sealSecret(const std::string& secret) {
    std::optional<Key> key = loadKey(true);
    if (!key) return std::nullopt;
    // Layout: nonce, authenticator, cipher text. An 8-byte secret takes 24 + 16 + 8 = 48 bytes,
    // which is 64 base64 characters.
    std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + secret.size());
    unsigned char* nonce = box.data();
    // A nonce must not repeat under one key; a fresh random one also makes equal secrets seal to
    // different texts.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(secret.data()),
                          secret.size(), nonce, key->data());
    sodium_memzero(key->data(), key->size());
    return std::string(SealedSecretPrefix) + toBase64(box);
}

std::optional<std::string> openSecret(const std::string& stored, unsigned char legacyXorByte) {
    if (!isSealedSecret(stored)) {
        std::string secret = stored;
        // Exclusive or undoes itself: with 0x1F, 0x5E becomes 0x41. This branch has no check and
        // cannot fail.
        for (char& c : secret) c = static_cast<char>(static_cast<unsigned char>(c) ^ legacyXorByte);
        return secret;
    }
    const std::optional<std::vector<unsigned char>> box =
        fromBase64(stored.substr(std::char_traits<char>::length(SealedSecretPrefix)));
    // Guards the subtractions below, which would wrap around for a box under 40 bytes; exactly 40
    // is an empty secret.
    if (!box || box->size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) return std::nullopt;
    // No key is created here, as a new one could not open an existing box.
    std::optional<Key> key = loadKey(false);
    if (!key) return std::nullopt;
    const unsigned char* nonce = box->data();
    const unsigned char* cipher = nonce + crypto_secretbox_NONCEBYTES;
    const std::size_t cipherLength = box->size() - crypto_secretbox_NONCEBYTES;
    std::string secret(cipherLength - crypto_secretbox_MACBYTES, '\0');
    const int result = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(secret.data()), cipher,
                                                  cipherLength, nonce, key->data());
    sodium_memzero(key->data(), key->size());
    // A non-zero result means the authenticator did not match: another key or altered text.
    if (result != 0) return std::nullopt;
    return secret;
}

} // namespace zelvo::platform
