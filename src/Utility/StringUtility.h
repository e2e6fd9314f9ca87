#pragma once
// Text utilities and number formatting: cutting, comparing, joining and converting
// texts, and the exact number, bearing and duration texts that panels, dialogs,
// menus, the log and files show. Texts are UTF-8; positions and lengths count
// bytes. Numbers are printed and read with '.' as the decimal point whatever the
// process locale; number input also takes ',' for the first '.'.
#include <string>
#include <vector>

// --- text tests and edits ---------------------------------------------------

// Byte-wise, case-sensitive; false when the text or the suffix is empty.
bool endsWith(const std::string& text, const std::string& suffix);
// An empty prefix gives true.
bool startsWith(const std::string& text, const std::string& prefix);
// Only 'a'..'z' change.
void toUpperCase(std::string& text);

std::string trimLeftChar(const std::string& text, char c);
std::string trimRightChar(const std::string& text, char c);
std::string trimChar(const std::string& text, char c);
// One pass per character in the order blank, TAB, LF, CR; a character that a later
// pass exposes is not removed again ("\r\n x" keeps "\n x").
std::string trimLeftWhitespace(const std::string& text);
std::string trimRightWhitespace(const std::string& text);
std::string trimWhitespace(const std::string& text);

// The bytes of the text that occur in the allowed set, in order.
std::string keepOnlyChars(const std::string& text, const std::string& allowed);

// The text as wide characters, decoded from UTF-8; a byte that is not part of a
// valid UTF-8 sequence becomes the wide character of the same value.
std::wstring toWideString(const std::string& text);

std::string joinStrings(const std::vector<std::string>& list, char separator);
// Appends (does not clear) every piece that ends at a separator, empty ones
// included, then the rest after the last separator when it is not empty:
// "a;;b" gives a, "", b; "a;b;" gives a, b; "" gives nothing.
void splitString(const std::string& text, char separator, std::vector<std::string>& list);
// The part after the last occurrence of c; the whole text when c does not occur.
std::string substringAfterLast(const std::string& text, char c);
// Every occurrence of findText, left to right without overlap, replaced. An empty
// replacement returns the text unchanged; an empty findText throws
// std::invalid_argument("find_text is mty!").
std::string replaceAll(const std::string& text, const std::string& findText, const std::string& replacement);
// Moves the first element equal to text to the front; otherwise nothing changes.
void moveStringToFront(std::vector<std::string>& list, const std::string& text);
// Every byte one of "0123456789"; an empty text is true, a null pointer false.
bool isAllDigits(const char* text);

// --- number parsing ----------------------------------------------------------

// False for an empty text (value untouched). Otherwise the first ',' is taken as
// '.', the text is converted as strtod does (leading white space, sign, exponent),
// the converted value is stored, and the result is true only when the whole text
// was consumed ("2 " is false).
bool textToDouble(const char* text, double& value);
bool stringToDouble(const std::string& text, double& value);

// --- number and value formatting -------------------------------------------

// A fixed-point text with that many decimals. With decimals >= 1 and integer
// digits >= 1 the field is integerDigits + 1 + decimals wide; with decimals 0 and
// integer digits >= 1 it is integerDigits wide; otherwise there is no field. The
// fill is the printf flag put in front: '0' pads with zeros, ' ' with blanks (and
// puts a blank before a positive value); 0 means none.
std::string formatDouble(double value, int decimals, int integerDigits, char fill);
// formatDouble with the first '.' replaced by an apostrophe: 12.5 gives 12'5.
std::string formatDoubleApostrophe(double value, int decimals, int integerDigits, char fill);
// Width 0 or less: the plain number. Otherwise right-aligned in width (at most
// 100), padded by the fill flag ('0', ' ') or by blanks when fill is 0.
std::string formatInt(int value, int width, char fill);
// Groups of three digits from the right with the separator: 1234567, '.' gives
// 1.234.567; -1234 gives -1.234.
std::string formatGroupedInt(int value, char separator);
// "1 : " and the scale grouped with '.' right-aligned in 10 characters, then
// " (mark)" when mark is not 0.
std::string formatScaleText(int scale, char mark);
// The angle wrapped into 0..360, then "%0*.*f" with 3 integer digits; the decimal
// point becomes the degree sign "°" (UTF-8), or "°" is appended without decimals:
// 45.4 with 1 decimal gives 045°4, 7 gives 007°, -10 gives 350°.
std::string formatBearing(double angle, int decimals);
// What the windows show for a value that is not available.
inline constexpr char NotAvailableText[] = "n/a";
// Hours as "hh:mm" ("h:mm" from 100 hours), minutes rounded by the seconds, "-" in
// front of a negative duration. A duration that is not a finite number gives
// "--:--".
std::string formatHoursMinutes(double hours);
// Hours as "hh:mm:ss" ("h:mm:ss" from 100 hours), seconds truncated, "-" in front
// of a negative duration. A duration that is not a finite number gives
// "--:--:--".
std::string formatHoursMinutesSeconds(double hours);

// The text of an errno-style error code (the C library's description), or
// "<ERROR> unknown error code: " and the code when there is none.
std::string systemErrorText(int code);

// Every byte combined by exclusive or with the low 8 bits of key; applying it again
// with the same key restores the text.
std::string xorScrambleText(const std::string& text, int key);
