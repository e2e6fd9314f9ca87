/*
 * Edits texts byte by byte and turns numbers, angles and durations into display texts and back.
 * The formatters build a printf format and pass it to one shared helper that prints in the C
 * locale; some then swap the decimal point for another mark. Both duration texts start from the
 * same split into hours, minutes and seconds, and put the sign back themselves. Apart from the
 * edits made in place, results are returned as new strings.
 */
#include "Utility/StringUtility.h"

#include "Utility/CLocale.h"
#include "Utility/NumericHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace {

// printf into a std::string, with '.' as the decimal point.
__attribute__((format(printf, 1, 2))) std::string printC(const char* format, ...) {
    // Set up before the first vsnprintf and held to the end, so the measured length and the second
    // print use the same decimal point.
    CLocaleScope scope;
    char small[128];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (length < 0)
        return {};
    // The returned length leaves out the terminating zero: 127 characters still fit in the buffer,
    // 128 mean the text was cut and has to be printed again.
    if (static_cast<std::size_t>(length) < sizeof small)
        return std::string(small, static_cast<std::size_t>(length));
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    // The first vsnprintf used up the argument list, so it must be started afresh for the second.
    va_start(args, format);
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    // Cuts off the extra byte that gave vsnprintf room for its terminating zero.
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// The printf flag a fill character stands for; anything else is no flag at all
// (a stray character would make the format mean something else).
std::string fillFlag(char fill) {
    switch (fill) {
    case '0':
    case ' ':
    case '-':
    case '+':
    case '#':
        return std::string(1, fill);
    default:
        return {};
    }
}

void replaceFirst(std::string& text, char find, const std::string& replacement) {
    const std::size_t at = text.find(find);
    if (at != std::string::npos)
        text.replace(at, 1, replacement);
}

// Splits the magnitude of a finite duration into whole hours, minutes and
// truncated seconds.
struct HoursMinutesSeconds {
    // A double, because the hours of a long duration can exceed the range of int.
    double hours;
    int minutes;
    int seconds;
};

HoursMinutesSeconds splitDuration(double duration) {
    const double a = std::fabs(duration);
    const double totalSeconds = a * 3600.0;
    // Covers a finite number of hours so large that the product overflows; minutes and seconds
    // mean nothing at that size.
    if (!std::isfinite(totalSeconds)) return {std::floor(a), 0, 0};
    // A duration of whole seconds given in hours is a hair off its value, often
    // below it, and truncating that would show the second before. The seconds
    // are counted once, from one product, with a microsecond added (or a few
    // steps of the number's own precision for durations of millions of hours):
    // far less than any fraction a clock or a speed gives, so a real fraction is
    // still truncated.
    const double step = std::nextafter(totalSeconds, std::numeric_limits<double>::infinity()) - totalSeconds;
    // A total of 3599.9999999 becomes 3600 and shows as one hour, while 3599.5 stays 3599. The cap
    // of 0.5 keeps the addition below a whole second when neighbouring doubles lie far apart.
    const double whole = std::floor(totalSeconds + std::min(0.5, std::max(1e-6, 4.0 * step)));
    const double hours = std::floor(whole / 3600.0);
    // For huge totals the division rounds, and the rest could fall outside the hour. The clamp
    // keeps minutes and seconds within 0 to 59.
    const double rest = std::clamp(whole - hours * 3600.0, 0.0, 3599.0);
    const int minutes = static_cast<int>(rest / 60.0);
    const int seconds = static_cast<int>(rest - minutes * 60.0);
    return {hours, minutes, seconds};
}

} // namespace

// --- text tests and edits ---------------------------------------------------

bool endsWith(const std::string& text, const std::string& suffix) {
    // The length test must come first: the subtraction below is unsigned and would wrap for a
    // suffix longer than the text.
    if (text.empty() || suffix.empty() || suffix.size() > text.size())
        return false;
    return text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0 && prefix.size() <= text.size();
}

void toUpperCase(std::string& text) {
    for (char& c : text) {
        // Bytes of multi-byte UTF-8 characters are 0x80 or above, so they never fall in this range
        // and the text stays valid.
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
}

std::string trimLeftChar(const std::string& text, char c) {
    const std::size_t first = text.find_first_not_of(c);
    return first == std::string::npos ? std::string() : text.substr(first);
}

std::string trimRightChar(const std::string& text, char c) {
    const std::size_t last = text.find_last_not_of(c);
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

std::string trimChar(const std::string& text, char c) {
    return trimRightChar(trimLeftChar(text, c), c);
}

std::string trimLeftWhitespace(const std::string& text) {
    std::string result = text;
    for (char c : {' ', '\t', '\n', '\r'})
        result = trimLeftChar(result, c);
    return result;
}

std::string trimRightWhitespace(const std::string& text) {
    std::string result = text;
    // The order of the passes counts at this end too: "x \n" loses the line feed but keeps the
    // blank.
    for (char c : {' ', '\t', '\n', '\r'})
        result = trimRightChar(result, c);
    return result;
}

std::string trimWhitespace(const std::string& text) {
    return trimRightWhitespace(trimLeftWhitespace(text));
}

std::string keepOnlyChars(const std::string& text, const std::string& allowed) {
    std::string result;
    for (char c : text) {
        // Works on bytes, so a multi-byte character in the allowed set admits each of its bytes
        // separately.
        if (allowed.find(c) != std::string::npos)
            result += c;
    }
    return result;
}

// Reads the sequence length and the first bits from the lead byte, adds six bits from each
// continuation byte and then checks the code point. For example, C3 A9 gives 3, then 3 * 64 + 0x29
// = 0xE9.
std::wstring toWideString(const std::string& text) {
    std::wstring result;
    result.reserve(text.size());
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = byte(i);
        std::size_t length = 0;
        char32_t code = 0;
        // The smallest code point that needs this many bytes. It refuses overlong forms: C0 80
        // decodes to 0, which is below 0x80.
        char32_t minimum = 0;
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
            minimum = 0x10000;
        }
        // Length is still 0 for a byte that cannot start a sequence (80 to BF, F8 to FF). The
        // second test keeps the loop below from reading past the end of a cut-off text.
        bool valid = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            if ((byte(i + k) & 0xC0) != 0x80)
                valid = false;
            else
                code = (code << 6) | (byte(i + k) & 0x3F);
        }
        // Refuses surrogates and values beyond the Unicode range, even when the bytes are well
        // formed.
        valid = valid && code >= minimum && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        if (valid) {
            result += static_cast<wchar_t>(code);
            i += length;
        } else {
            result += static_cast<wchar_t>(lead);
            // Skips one byte only, so a valid sequence that starts right after the bad byte is
            // still decoded.
            ++i;
        }
    }
    return result;
}

std::string joinStrings(const std::vector<std::string>& list, char separator) {
    std::string result;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0)
            result += separator;
        result += list[i];
    }
    return result;
}

void splitString(const std::string& text, char separator, std::vector<std::string>& list) {
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        list.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    // After a trailing separator start equals the size, and no empty last piece is added.
    if (start < text.size())
        list.push_back(text.substr(start));
}

std::string substringAfterLast(const std::string& text, char c) {
    const std::size_t at = text.rfind(c);
    return at == std::string::npos ? text : text.substr(at + 1);
}

std::string replaceAll(const std::string& text, const std::string& findText, const std::string& replacement) {
    if (findText.empty())
        throw std::invalid_argument("find_text is mty!");
    if (replacement.empty())
        return text;
    std::string result;
    std::size_t start = 0;
    // The search runs over the original text, not the result, so a replacement that contains
    // findText is not replaced again.
    for (std::size_t at = text.find(findText); at != std::string::npos; at = text.find(findText, start)) {
        result.append(text, start, at - start);
        result += replacement;
        start = at + findText.size();
    }
    result.append(text, start, std::string::npos);
    return result;
}

void moveStringToFront(std::vector<std::string>& list, const std::string& text) {
    const auto found = std::find(list.begin(), list.end(), text);
    if (found == list.end())
        return;
    // The erase comes before text is copied in, so text must not refer to an element of this list.
    list.erase(found);
    list.insert(list.begin(), text);
}

bool isAllDigits(const char* text) {
    if (text == nullptr)
        return false;
    for (; *text != '\0'; ++text) {
        if (*text < '0' || *text > '9')
            return false;
    }
    return true;
}

// --- number parsing ----------------------------------------------------------

bool textToDouble(const char* text, double& value) {
    if (text == nullptr || *text == '\0')
        return false;
    std::string copy(text);
    // Only the first comma changes: "1,5" is read as 1.5, but "1,234,5" stops at the second comma
    // and gives false with 1.234 stored.
    replaceFirst(copy, ',', ".");
    char* end = nullptr;
    value = strtod_l(copy.c_str(), &end, cLocale());
    // Tests only that all was consumed, not the size of the value: "inf" and "1e999" give true
    // with an infinite value. Text with no number at all leaves end at the start, which gives
    // false and stores 0.
    return *end == '\0';
}

bool stringToDouble(const std::string& text, double& value) {
    return textToDouble(text.c_str(), value);
}

// --- number and value formatting -------------------------------------------

std::string formatDouble(double value, int decimals, int integerDigits, char fill) {
    // printf takes a negative precision as none given and would print six decimals.
    decimals = std::max(decimals, 0);
    const std::string flag = fillFlag(fill);
    // The extra 1 is for the decimal point: 7.5 with 1 decimal, 3 integer digits and fill '0' has
    // width 5 and gives "007.5". A minus sign takes one of the places: "-07.5".
    if (decimals >= 1 && integerDigits >= 1)
        return printC(("%" + flag + "*.*f").c_str(), decimals + integerDigits + 1, decimals, value);
    if (decimals != 0 || integerDigits < 1)
        return printC("%.*f", decimals, value);
    return printC(("%" + flag + "*.0f").c_str(), integerDigits, value);
}

std::string formatDoubleApostrophe(double value, int decimals, int integerDigits, char fill) {
    std::string text = formatDouble(value, decimals, integerDigits, fill);
    replaceFirst(text, '.', "'");
    return text;
}

std::string formatInt(int value, int width, char fill) {
    if (width <= 0)
        return printC("%d", value);
    width = std::min(width, 100);
    return printC(("%" + fillFlag(fill) + "*d").c_str(), width, value);
}

std::string formatGroupedInt(int value, char separator) {
    // Widened before the sign is dropped, since the magnitude of the smallest int does not fit in
    // an int.
    const long long magnitude = std::llabs(static_cast<long long>(value));
    const std::string digits = std::to_string(magnitude);
    std::string result;
    if (value < 0)
        result += '-';
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes in where the digits still to come are a multiple of three: in "1234"
        // that is before the 2, with three left.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            result += separator;
        result += digits[i];
    }
    return result;
}

std::string formatScaleText(int scale, char mark) {
    // 25000 becomes "25.000" with four blanks before it. Ten is the least width, so a longer
    // number is printed whole.
    std::string text = printC("1 : %10s", formatGroupedInt(scale, '.').c_str());
    if (mark != 0) {
        text += " (";
        text += mark;
        text += ')';
    }
    return text;
}

std::string formatBearing(double angle, int decimals) {
    static const std::string degreeSign = "\u00B0";
    decimals = std::max(decimals, 0);
    // Wrapping comes before rounding, so 359.96 with 1 decimal is printed as 360°0.
    const double wrapped = positiveModulo(angle, 360.0);
    if (decimals > 0) {
        // The width covers three integer digits, the point and the decimals: 45.4 with 1 decimal
        // has width 5 and prints "045.4" before the point is replaced.
        std::string text = printC("%0*.*f", decimals + 4, decimals, wrapped);
        replaceFirst(text, '.', degreeSign);
        return text;
    }
    return printC("%03.0f", wrapped) + degreeSign;
}

std::string formatHoursMinutes(double hours) {
    if (!std::isfinite(hours))
        return "--:--";
    HoursMinutesSeconds d = splitDuration(hours);
    // Rounding up can carry into the hours: 1:59:30 becomes 60 minutes, then 02:00.
    if (d.seconds >= 30)
        d.minutes += 1;
    if (d.minutes >= 60) {
        d.minutes -= 60;
        d.hours += 1.0;
    }
    const std::string text = d.hours >= 100.0 ? printC("%.0f:%02d", d.hours, d.minutes)
                                              : printC("%02.0f:%02d", d.hours, d.minutes);
    // The split drops the sign, so it is taken from the argument. A short negative duration such
    // as -0.001 hours therefore gives "-00:00".
    return hours < 0.0 ? "-" + text : text;
}

std::string formatHoursMinutesSeconds(double hours) {
    if (!std::isfinite(hours))
        return "--:--:--";
    HoursMinutesSeconds d = splitDuration(hours);
    if (d.seconds >= 60) {
        d.seconds -= 60;
        d.minutes += 1;
    }
    if (d.minutes >= 60) {
        d.minutes -= 60;
        d.hours += 1.0;
    }
    const std::string text = d.hours >= 100.0 ? printC("%.0f:%02d:%02d", d.hours, d.minutes, d.seconds)
                                              : printC("%02.0f:%02d:%02d", d.hours, d.minutes, d.seconds);
    return hours < 0.0 ? "-" + text : text;
}

std::string systemErrorText(int code) {
    // This glibc function returns null for a code it does not know, which leads to the fallback
    // text.
    if (const char* description = strerrordesc_np(code))
        return description;
    return "<ERROR> unknown error code: " + std::to_string(code);
}

std::string xorScrambleText(const std::string& text, int key) {
    // A key whose low byte is 0 changes nothing. A text byte equal to the key byte becomes zero,
    // so the result has to be handled by its size, not as a zero-terminated text.
    const auto keyByte = static_cast<unsigned char>(key & 0xFF);
    std::string result = text;
    for (char& c : result)
        c = static_cast<char>(static_cast<unsigned char>(c) ^ keyByte);
    return result;
}
