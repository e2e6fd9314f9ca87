#pragma once
// Texts of the older and foreign plot formats (KDT, KLW with its ".INF", MaxSea)
// and of files older versions of the program wrote were written in the
// Windows-1252 code page; inside the program every text is UTF-8.
#include <string>
#include <string_view>

// Every byte as its Windows-1252 character in UTF-8. The five bytes that code
// page leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the control
// characters of the same value, as Windows itself converts them.
std::string windows1252ToUtf8(std::string_view text);

// The text up to its first zero byte (at most `size` bytes), converted.
std::string windows1252FieldToUtf8(const char* field, std::size_t size);

// True when the bytes are well-formed UTF-8 (shortest forms, no surrogates).
bool isValidUtf8(std::string_view text);

// A text of a file that now holds UTF-8 but was once written in Windows-1252:
// kept when it is valid UTF-8, converted otherwise.
std::string utf8OrWindows1252ToUtf8(std::string_view text);
