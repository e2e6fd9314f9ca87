#pragma once
// Proof that update files come from the publisher: Ed25519 signatures made with
// a key the installation trusts, and SHA-256 digests of the archives that a
// signed file list names. Kept free of GUI and kernel code: the updater compiles
// this same file.
//
// A signature file holds the 64 bytes of an Ed25519 signature over the file's
// request path on the update server (exactly as the program requests it, before
// any URL escaping), one line feed, and the file's exact bytes. The path is part
// of what is signed so that a list or program published for one build, version
// or installation type cannot be served in place of another.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using UpdateKey = std::array<unsigned char, 32>;

// The trusted keys, in the program folder.
inline constexpr char UpdateKeysFileName[] = "update-keys.pub";

// The keys of a key file: one key per line as 64 hexadecimal digits. Blank
// lines and lines beginning with '#' are skipped; any other line is skipped
// with a log line. A missing file gives no keys; so does one that is no regular
// file or has a line longer than LongestKeyFileLine (logged): it is no key file.
std::vector<UpdateKey> readUpdateKeys(const std::filesystem::path& file);
inline constexpr std::size_t LongestKeyFileLine = 4096;

// True when the signature is one of the keys' signature over the request path,
// a line feed and the data; otherwise false with the reason in error.
bool verifyUpdateSignature(const std::string& requestPath, const std::string& data, const std::string& signature,
                           const std::vector<UpdateKey>& keys, std::string& error);

// The whole file; false when it cannot be read, and (logged) when it is no
// regular file or holds more than maxBytes bytes (the bound of the file's
// download, UpdateLayout.h).
bool readWholeFile(const std::filesystem::path& file, std::string& data, std::uintmax_t maxBytes);

// The SHA-256 digest of the bytes as 64 lower-case hexadecimal digits.
std::string sha256Hex(const std::string& data);
// The file's SHA-256 digest as 64 lower-case hexadecimal digits; empty when the
// file cannot be read or is no regular file (a device never ends).
std::string sha256FileHex(const std::filesystem::path& file);

// True for a text of exactly 64 hexadecimal digits (either case).
bool isSha256Hex(const std::string& text);
