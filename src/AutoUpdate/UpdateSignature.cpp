/*
 * Reads the trusted keys, checks signatures against them and computes SHA-256 digests, all through
 * libsodium. The keys from readUpdateKeys go to verifyUpdateSignature, together with file contents
 * that readWholeFile can supply. Each function that calls on the library's cryptography asks
 * sodiumReady first and fails, or returns an empty text, when it is not ready.
 */
#include "AutoUpdate/UpdateSignature.h"

#include "Exceptions/Logger.h"
#include "Utility/BoundedFileReading.h"

#include <cctype>
#include <fstream>
#include <sodium.h>

namespace {

// sodium_init returns 1 when the library was already initialised, so only a negative value is a
// failure. The static runs it once, even with several threads, and a failure is remembered too.
bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool parseKey(const std::string& text, UpdateKey& key) {
    // The length test comes first because the loop reads two digits for each byte without looking
    // for the end.
    if (text.size() != key.size() * 2) return false;
    for (std::size_t i = 0; i < key.size(); ++i) {
        const int high = hexValue(text[2 * i]);
        const int low = hexValue(text[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        // The digits "a3" give 10 * 16 + 3 = 163.
        key[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return true;
}

// Also takes off the carriage return that a file with Windows line ends leaves on each line. A
// text of blanks alone becomes empty.
std::string trimmed(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

} // namespace

std::vector<UpdateKey> readUpdateKeys(const std::filesystem::path& file) {
    std::vector<UpdateKey> keys;
    std::ifstream in;
    const FileReadStatus opened = openRegularFile(in, file);
    if (opened != FileReadStatus::Read) {
        if (opened != FileReadStatus::Missing)
            ZELVO_LOG("readUpdateKeys", "error, the key file " + file.string() + " is " + fileReadProblem(opened));
        return keys;
    }
    std::string line;
    BoundedLineReader lines(in, LongestKeyFileLine);
    for (;;) {
        const BoundedLineReader::Status status = lines.next(line);
        if (status == BoundedLineReader::Status::TooLong) {
            // Trust nothing of a file that is no key file.
            ZELVO_LOG("readUpdateKeys", "error, line " + std::to_string(lines.lineNumber() + 1) + " of " + file.string() +
                                            " is longer than " + std::to_string(LongestKeyFileLine) +
                                            " characters, no key of it is trusted");
            // Returns a new empty list instead of keys, so valid keys from earlier lines are
            // dropped as well.
            return {};
        }
        if (status != BoundedLineReader::Status::Line) break;
        const std::string text = trimmed(line);
        if (text.empty() || text.front() == '#') continue;
        UpdateKey key{};
        if (parseKey(text, key)) {
            keys.push_back(key);
        } else {
            ZELVO_LOG("readUpdateKeys",
                      "error, not a key in " + file.string() + ", line " + std::to_string(lines.lineNumber()));
        }
    }
    return keys;
}

bool verifyUpdateSignature(const std::string& requestPath, const std::string& data, const std::string& signature,
                           const std::vector<UpdateKey>& keys, std::string& error) {
    if (!sodiumReady()) {
        error = "the signature library could not be initialised";
        return false;
    }
    if (keys.empty()) {
        error = std::string("no trusted update key (") + UpdateKeysFileName + ")";
        return false;
    }
    // crypto_sign_verify_detached is given no signature length and reads 64 bytes, so a shorter
    // text would be read past its end.
    if (signature.size() != crypto_sign_BYTES) {
        error = "the signature of " + requestPath + " is not a signature (" + std::to_string(signature.size()) +
                " bytes)";
        return false;
    }
    // Must match the signed bytes exactly: the path "/a/x" and the data "hi" make a message of 4 +
    // 1 + 2 = 7 bytes. The caller therefore passes the very path it requested.
    std::string message = requestPath;
    message += '\n';
    message += data;
    // One matching key is enough, so an old and a new key can be trusted side by side.
    for (const auto& key : keys) {
        if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                        reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                                        key.data()) == 0)
            return true;
    }
    error = "the signature of " + requestPath + " does not verify with a trusted key";
    return false;
}

bool readWholeFile(const std::filesystem::path& file, std::string& data, std::uintmax_t maxBytes) {
    const FileReadStatus read = readFileWithin(file, maxBytes, data);
    // Other failures, such as a missing file, are not logged here; the caller learns of them from
    // the result.
    if (read == FileReadStatus::NotRegularFile || read == FileReadStatus::TooLarge)
        ZELVO_LOG("readWholeFile", "error, " + file.string() + " is " + fileReadProblem(read, maxBytes));
    return read == FileReadStatus::Read;
}

namespace {
std::string toHex(const unsigned char* digest, std::size_t size) {
    // sodium_bin2hex also writes a closing zero: a digest of 32 bytes needs 65 characters, and
    // dropping the zero leaves 64.
    std::string hex(size * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), digest, size);
    hex.pop_back();
    return hex;
}
} // namespace

std::string sha256Hex(const std::string& data) {
    if (!sodiumReady()) return {};
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(data.data()), data.size());
    return toHex(digest, sizeof digest);
}

std::string sha256FileHex(const std::filesystem::path& file) {
    if (!sodiumReady()) return {};
    std::ifstream in;
    if (openRegularFile(in, file) != FileReadStatus::Read) return {};
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    char buffer[16384];
    // Reads in blocks so that a large archive never has to fit in memory. The last read usually
    // falls short and sets the fail bit, yet its bytes count, which is why gcount decides: 20000
    // bytes arrive as 16384 and 3616.
    while (in) {
        in.read(buffer, sizeof buffer);
        const std::streamsize n = in.gcount();
        if (n > 0)
            crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(buffer),
                                      static_cast<unsigned long long>(n));
    }
    // After a read error the digest would cover only part of the file, so none is given.
    if (in.bad()) return {};
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&state, digest);
    return toHex(digest, sizeof digest);
}

// Upper-case digits pass too, while the digests made here are lower case; a plain comparison of
// the two has to allow for that.
bool isSha256Hex(const std::string& text) {
    if (text.size() != 64) return false;
    for (char c : text)
        if (hexValue(c) < 0) return false;
    return true;
}
