/*
 * Checks how a message box is answered when no user is at hand. Two pure functions of the type
 * flags, defaultButton and safeAnswer, are tested by table, and messageBox is tested against the
 * sources it draws on: the newest script's queue, then its responder, then the default button. A
 * request to end the program overrides all of these with the safe answer. Scripts and the end
 * request are state that messageBox finds by itself, so each test has to undo what it sets.
 */
#include "platform/MessageBox.h"
#include "platform/ProgramEnd.h"

#include <gtest/gtest.h>

using namespace zelvo::platform;

TEST(MessageBoxTest, DefaultButtonFollowsTheButtonSetAndDefaultFlag) {
    struct Case {
        unsigned type;
        int expected;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OK | MB_DEFBUTTON2, IDOK},  // out of range: the first button
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_YESNOCANCEL | MB_DEFBUTTON2 | MB_TASKMODAL, IDNO},
        {MB_RETRYCANCEL, IDRETRY},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
    };
    // The type is printed in hexadecimal on failure so that the combined flags can be read off.
    for (const Case& c : cases) EXPECT_EQ(defaultButton(c.type), c.expected) << std::hex << c.type;
}

// The first two boxes use up the queue, the third falls to its default, the fourth goes to the
// responder, and the fifth is answered by the newly pushed entry although the responder is still
// set.
TEST(MessageBoxTest, ScriptAnswersFromQueueThenResponderThenDefaultAndRecordsEveryBox) {
    ScriptedMessageBoxes script{IDNO, IDCANCEL};
    EXPECT_EQ(messageBox("Save?", "Question", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(messageBox("Go on?", "Warning", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(script.pending(), 0u);
    // Queue empty, no responder: the default button.
    EXPECT_EQ(messageBox("Done", "Info", MB_YESNO | MB_DEFBUTTON2), IDNO);
    // It answers by caption, so box "x" gets IDYES against its default of IDNO, which proves that
    // the responder was asked.
    script.setResponder([](const RecordedMessageBox& box) { return box.caption == "Ask" ? IDYES : IDOK; });
    EXPECT_EQ(messageBox("x", "Ask", MB_YESNO | MB_DEFBUTTON2), IDYES);
    // A queued answer still comes before the responder.
    script.push(IDNO);
    EXPECT_EQ(messageBox("y", "Ask", MB_YESNO), IDNO);

    ASSERT_EQ(script.count(), 5u);
    EXPECT_EQ(script.boxes()[0].text, "Save?");
    EXPECT_EQ(script.boxes()[0].caption, "Question");
    EXPECT_EQ(script.boxes()[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(script.boxes()[0].answer, IDNO);
    // Index 3 is box "x": the answer recorded is the one returned, whether it came from the queue
    // or from the responder.
    EXPECT_EQ(script.boxes()[3].answer, IDYES);
}

TEST(MessageBoxTest, NestedScriptsAnswerNewestFirstAndUnwind) {
    ScriptedMessageBoxes outer{IDYES};
    {
        ScriptedMessageBoxes inner{IDNO};
        EXPECT_EQ(messageBox("a", "c", MB_YESNO), IDNO);
        EXPECT_EQ(inner.count(), 1u);
    }
    // The end of the block removed the inner script, so the outer one answers again with its queue
    // untouched; it recorded only this box, not the one the inner script took.
    EXPECT_EQ(messageBox("b", "c", MB_YESNO), IDYES);
    EXPECT_EQ(outer.count(), 1u);
}

TEST(MessageBoxTest, WithoutGuiOrScriptTheBoxGoesToStderrWithItsDefault) {
    testing::internal::CaptureStderr();
    const int answer = messageBox("Disk full", "Error", MB_OKCANCEL | MB_ICONERROR | MB_DEFBUTTON2);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_NE(err.find("Error"), std::string::npos);
    EXPECT_NE(err.find("Disk full"), std::string::npos);
}

// The safe answer ignores the default button: MB_YESNO defaults to IDYES but is safely IDNO, and
// MB_ABORTRETRYIGNORE gives IDABORT even with the second button as default.
TEST(MessageBoxTest, TheSafeAnswerIsNeverYes) {
    const struct {
        unsigned type;
        int safe;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL, IDCANCEL},
        {MB_YESNO, IDNO},
        {MB_YESNO | MB_DEFBUTTON1, IDNO},
        {MB_YESNOCANCEL, IDCANCEL},
        {MB_RETRYCANCEL, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDABORT},
    };
    for (const auto& c : cases) EXPECT_EQ(safeAnswer(c.type), c.safe) << c.type;
}

// Once the program's end is asked for, nobody is there to answer: a question
// that defaults to Yes gets No, and the script does not answer it either.
TEST(MessageBoxTest, AfterTheProgramsEndWasAskedForEveryBoxGetsItsSafeAnswer) {
    ScriptedMessageBoxes script{IDYES, IDYES};
    requestProgramEnd();
    EXPECT_EQ(messageBox("Download the update?", "Update", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(messageBox("Go on?", "Error", MB_YESNOCANCEL), IDCANCEL);
    EXPECT_EQ(messageBox("Done.", "Info", MB_OK), IDOK);
    // The request outlasts the script, so it is withdrawn before the ASSERT below, which could
    // leave the test early and let later tests run with the request still set.
    forgetProgramEndRequest();
    ASSERT_EQ(script.count(), 3u);
    EXPECT_EQ(script.boxes()[0].text, "Download the update?");
    EXPECT_EQ(script.boxes()[0].answer, IDNO);
    EXPECT_EQ(script.pending(), 2u) << "the queued Yes answers were not used";
}
