#pragma once
// Texts of the older and foreign plot formats (KDT, KLW with its ".INF", MaxSea)
// were written by Windows programs in the Windows-1252 code page; inside the
// program every text is UTF-8.
#include <string>
#include <string_view>

// Every byte as its Windows-1252 character in UTF-8. The five bytes that code
// page leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the control
// characters of the same value, as Windows itself converts them.
std::string windows1252ToUtf8(std::string_view text);

// The text up to its first zero byte (at most `size` bytes), converted.
std::string windows1252FieldToUtf8(const char* field, std::size_t size);
