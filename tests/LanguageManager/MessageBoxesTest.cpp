#include "LanguageManager/LanguageManager.h"

#include "platform/MessageBox.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace {

void loadTable() {
    const auto path = zelvo::test::freshDir("boxes") / "StringTable.txt";
    // The temporary stream is destroyed at the end of this statement, so the file is flushed and
    // closed before loadFile reads it.
    std::ofstream(path, std::ios::binary) << "STRING\nID=str_ERROR_MSG_TITLE\nUK=Error\nEND\n"
                                             "STRING\nID=str_INFO_MSG_TITLE\nUK=Information\nEND\n"
                                             "STRING\nID=str_QUESTION_MSG_TITLE\nUK=Question\nEND\n"
                                             "STRING\nID=str_TEXT\nUK=Anchor dragging?\nEND\n";
    LanguageManager::getInstance();
    LanguageManager::setCurrentLanguageSource([] { return std::string("UK"); });
    LanguageManager::loadFile(path.string());
}

} // namespace

TEST(MessageBoxesTest, CaptionsIconsAndButtons) {
    loadTable();
    struct Case {
        std::function<int(const void*, const std::string&)> show;
        int answer;
        const char* caption;
        unsigned type;
    };
    const Case cases[] = {
        {showErrorBox, IDOK, "Error", MB_ICONERROR | MB_OK | MB_TASKMODAL},
        {showInfoBox, IDOK, "Information", MB_ICONINFORMATION | MB_OK | MB_TASKMODAL},
        {askQuestionBox, IDYES, "Question", MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2 | MB_TASKMODAL},
        {askQuestionBox, IDNO, "Question", MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2 | MB_TASKMODAL},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so the count and index 0 below concern this case's box alone.
        zelvo::platform::ScriptedMessageBoxes boxes{c.answer};
        EXPECT_EQ(c.show(nullptr, "str_TEXT"), c.answer);
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.boxes()[0].caption, c.caption);
        EXPECT_EQ(boxes.boxes()[0].text, "Anchor dragging?");
        EXPECT_EQ(boxes.boxes()[0].type, c.type);
    }
    LanguageManager::setCurrentLanguageSource(nullptr);
}

TEST(MessageBoxesTest, QuestionDefaultsToNo) {
    loadTable();
    zelvo::platform::ScriptedMessageBoxes boxes; // nobody presses a button
    // MB_DEFBUTTON2 on a Yes/No box makes No the default, matching the IDNO expected here.
    EXPECT_EQ(askQuestionBox(nullptr, "str_TEXT"), IDNO);
    LanguageManager::setCurrentLanguageSource(nullptr);
}
