#pragma once
// Secrets kept in the settings (the FTP upload password): sealed with a random
// key that lives in an owner-only key file, never stored in a readable form.
//
// Stored form: "sealed:" followed by the base64 of nonce, authenticator and
// cipher text (libsodium secretbox). Older settings hold the password combined
// byte by byte by exclusive or with one fixed byte; reading still understands
// that form, writing always seals.
//
// The key file is $XDG_CONFIG_HOME/zelvo/secret.key (else ~/.config/zelvo/),
// 32 random bytes, mode 0600, made on the first seal. Losing it makes the sealed
// values unreadable; they then read as empty and the user enters them again.
#include <filesystem>
#include <optional>
#include <string>

namespace zelvo::platform {

inline constexpr char SealedSecretPrefix[] = "sealed:";

// The byte with which older settings scrambled the FTP upload password; the
// settings dialog and the chart window's uploader read the old values with it.
inline constexpr unsigned char LegacyFtpPasswordXorByte = 0x1F;

// The key file's path.
std::filesystem::path sealingKeyFile();

// The stored form of the secret; nullopt when no key can be had (the key file
// cannot be read or made), so the caller never falls back to a readable form.
std::optional<std::string> sealSecret(const std::string& secret);

// The secret of a stored text. A sealed text is opened with the key file's key
// (nullopt when it cannot be: no key, another key, damaged text); any other text
// is the old form, undone with legacyXorByte.
std::optional<std::string> openSecret(const std::string& stored, unsigned char legacyXorByte);

bool isSealedSecret(const std::string& stored);

} // namespace zelvo::platform
