#include "Registry/ProgramVersion.h"

namespace {
struct DateText {
    char text[16] = {};
};

// The compiler's "Mmm dd yyyy" (day padded with a blank) as "yyyy-Mmm-d".
consteval DateText buildDate(const char* compilerDate) {
    DateText out;
    int n = 0;
    for (int i = 7; i < 11; ++i) out.text[n++] = compilerDate[i];
    out.text[n++] = '-';
    for (int i = 0; i < 3; ++i) out.text[n++] = compilerDate[i];
    out.text[n++] = '-';
    if (compilerDate[4] != ' ' && compilerDate[4] != '0') out.text[n++] = compilerDate[4];
    out.text[n++] = compilerDate[5];
    out.text[n] = '\0';
    return out;
}

constexpr DateText kBuildDate = buildDate(__DATE__);
} // namespace

const char* const ProgramBuildDateText = kBuildDate.text;
