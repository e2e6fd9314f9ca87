#pragma once
// The language texts of a dialog's caption and labels, set in one go.
#include <initializer_list>
#include <string>

namespace zelvo::platform {
class Dialog;
}

struct ControlTextKey {
    int id;
    const char* key;
};

// A language text (the table is loaded on first use).
std::string languageText(const char* key);
// A language text that carries one number: its first "%d" (also with flags or
// a width, or "%s") becomes the number, "%%" a '%'. The text is never used as a
// printf format, so a text with other '%' signs cannot do harm.
std::string languageTextWithNumber(const char* key, long long number);
// The same for a text at hand.
std::string fillNumber(const std::string& text, long long number);
// The caption (unless captionKey is null) and every listed control's text.
void setLanguageTexts(zelvo::platform::Dialog& dialog, const char* captionKey, std::initializer_list<ControlTextKey> texts);
