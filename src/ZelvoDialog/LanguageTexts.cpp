/*
 * Looks up language texts by key and puts them on a dialog's caption and controls, with a small
 * formatter that places one number in a text.
 */
#include "ZelvoDialog/LanguageTexts.h"

#include "LanguageManager/LanguageManager.h"
#include "platform/dialogs/Dialog.h"

#include <string_view>

std::string languageText(const char* key) {
    // getStr is called without an instance, so this call stays first to have the table loaded.
    LanguageManager::getInstance();
    return LanguageManager::getStr(key);
}

std::string fillNumber(const std::string& text, long long number) {
    std::string out;
    bool filled = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        if (text[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // Flags and width are skipped, not applied: "%05d" with 42 gives "42". After the first
        // match, a further "%d" is copied as it stands.
        std::size_t end = i + 1;
        while (end < text.size() && std::string_view("-+ #0123456789").find(text[end]) != std::string_view::npos) ++end;
        if (!filled && end < text.size() && (text[end] == 'd' || text[end] == 'i' || text[end] == 's')) {
            out += std::to_string(number);
            filled = true;
            i = end;
            continue;
        }
        out += text[i];
    }
    return out;
}

std::string languageTextWithNumber(const char* key, long long number) { return fillNumber(languageText(key), number); }

void setLanguageTexts(zelvo::platform::Dialog& dialog, const char* captionKey, std::initializer_list<ControlTextKey> texts) {
    if (captionKey) dialog.setCaption(languageText(captionKey));
    for (const ControlTextKey& text : texts) dialog.setItemText(text.id, languageText(text.key));
}
