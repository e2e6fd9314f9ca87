#include "LanguageManager/LanguageManager.h"

#include "platform/MessageBox.h"

namespace {

int showLanguageBox(const std::string& captionKey, const std::string& key, unsigned type) {
    // The first lookup loads the table, so a box shown before any other text
    // still finds its texts.
    LanguageManager::getInstance();
    return zelvo::platform::messageBox(LanguageManager::getStr(key), LanguageManager::getStr(captionKey), type);
}

} // namespace

int showErrorBox(const void* /*owner*/, const std::string& key) {
    return showLanguageBox("str_ERROR_MSG_TITLE", key, MB_ICONERROR | MB_OK | MB_TASKMODAL);
}

int showInfoBox(const void* /*owner*/, const std::string& key) {
    return showLanguageBox("str_INFO_MSG_TITLE", key, MB_ICONINFORMATION | MB_OK | MB_TASKMODAL);
}

int askQuestionBox(const void* /*owner*/, const std::string& key) {
    return showLanguageBox("str_QUESTION_MSG_TITLE", key, MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2 | MB_TASKMODAL);
}
