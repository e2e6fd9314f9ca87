#pragma once
// Typed access to one value of one settings key below HKEY_LOCAL_MACHINE.
//
// Every function takes the key path and the value name, returns true on success
// and logs nothing. A read never creates anything and leaves its out-parameter
// as it was when it fails (the font reader aside), so callers pass the member
// that already holds its default. A write creates every missing key on the path.
//
// Stored forms: integers, chars, unsigned chars, DWORDs and booleans as a
// REG_DWORD of 4 bytes; texts as REG_SZ with their terminating zero; doubles and
// floats as their "%f" text; fonts as a subkey "font" of LogFont values.
#include "platform/WinTypes.h"

#include <string>

bool readRegistryDword(const std::string& keyPath, const std::string& valueName, DWORD& value);
bool readRegistryInt(const std::string& keyPath, const std::string& valueName, int& value);
bool readRegistryChar(const std::string& keyPath, const std::string& valueName, char& value);
// Unsigned chars are stored zero-extended and read back through the char reader.
bool readRegistryChar(const std::string& keyPath, const std::string& valueName, unsigned char& value);
bool readRegistryBool(const std::string& keyPath, const std::string& valueName, bool& value);
bool readRegistryString(const std::string& keyPath, const std::string& valueName, std::string& value);
bool readRegistryDouble(const std::string& keyPath, const std::string& valueName, double& value);
bool readRegistryFloat(const std::string& keyPath, const std::string& valueName, float& value);
bool readRegistryFont(const std::string& keyPath, const std::string& valueName, LogFont& font);

bool writeRegistryDword(const std::string& keyPath, const std::string& valueName, DWORD value);
bool writeRegistryInt(const std::string& keyPath, const std::string& valueName, int value);
bool writeRegistryChar(const std::string& keyPath, const std::string& valueName, char value);
bool writeRegistryUChar(const std::string& keyPath, const std::string& valueName, unsigned char value);
bool writeRegistryBool(const std::string& keyPath, const std::string& valueName, bool value);
bool writeRegistryString(const std::string& keyPath, const std::string& valueName, const std::string& value);
bool writeRegistryDouble(const std::string& keyPath, const std::string& valueName, double value);
bool writeRegistryFloat(const std::string& keyPath, const std::string& valueName, float value);
bool writeRegistryFont(const std::string& keyPath, const std::string& valueName, const LogFont& font);

// The longest stored text a string read accepts, terminator included.
inline constexpr std::size_t RegistryStringReadLimit = 2048;

// The key path of a font value: key path, value name (when not empty), "font".
std::string registryFontKeyPath(const std::string& keyPath, const std::string& valueName);
// The font a 12-point "Arial" gives on the screen: what a failed font read yields.
LogFont defaultRegistryFont();
