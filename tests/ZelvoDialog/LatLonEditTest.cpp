/*
 * Exercises an edit for positions such as 55°30'740 N, where typing overwrites digits in place and
 * the marks between them stay fixed. A digit moves the caret to the next digit; after the last one
 * the host is told, or the edit wraps to the start when it has no host. Sign keys replace the
 * hemisphere letter at the end wherever the caret stands. The value is read back from the text,
 * and Enter and Escape must still reach the surrounding dialog.
 */
#include "ZelvoDialog/LatLonEdit.h"

#include "TestDialogs.h"
#include "platform/dialogs/DialogTesting.h"

#include <QTest>

#include <cfloat>
#include <gtest/gtest.h>

namespace {

// Decoding matters for the caret: the degree sign is two bytes in UTF-8 but one character in a
// QString, and cursor positions count characters.
QString text(const char* utf8) { return QString::fromUtf8(utf8); }

// Records which edit ran out of digits and, if a partner is set, moves focus and caret to its
// first digit.
struct PartnerHost : LatLonEditHost {
    LatLonEdit* partner = nullptr;
    std::vector<LatLonEdit*> calls;
    void lastDigitEntered(LatLonEdit* edit) override {
        calls.push_back(edit);
        if (partner) {
            partner->setFocus();
            partner->setCursorPosition(0);
        }
    }
};

// Turns a default edit, which uses N and S, into one for longitudes. The allowed characters are
// updated last, once the letters and signs have their new values.
void configureLongitude(LatLonEdit& edit) {
    edit.positiveLetter = 'E';
    edit.negativeLetter = 'W';
    edit.positiveSigns = "eEøØ+";
    edit.negativeSigns = "wWvV-";
    edit.updateAllowedChars();
}

} // namespace

TEST(LatLonEdit, DigitsOverwriteInPlaceAndTheCaretJumpsToTheNextDigit) {
    LatLonEdit edit;
    edit.setText(text("55°30'740 N"));
    edit.setCursorPosition(0);
    QTest::keyClicks(&edit, "6");
    EXPECT_EQ(edit.text(), text("65°30'740 N"));
    EXPECT_EQ(edit.cursorPosition(), 1);
    EXPECT_FALSE(edit.hasSelectedText());
    // The caret stood at 1. Position 2 holds the degree sign, so it goes on to 3.
    QTest::keyClicks(&edit, "1");
    EXPECT_EQ(edit.text(), text("61°30'740 N"));
    EXPECT_EQ(edit.cursorPosition(), 3);  // over the degree sign to the 3
}

TEST(LatLonEdit, NonDigitsAndDigitsOverMarksChangeNothing) {
    LatLonEdit edit;
    edit.setText(text("55°30'740 N"));
    for (const int position : {2, 5, 9, 10}) {  // degree sign, apostrophe, blank, letter
        edit.setCursorPosition(position);
        QTest::keyClicks(&edit, "7");
        EXPECT_EQ(edit.text(), text("55°30'740 N")) << position;
    }
    edit.setCursorPosition(0);
    // Deleting would shift the digits out of their fixed places, so these keys must leave the text
    // whole.
    for (const Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Home, Qt::Key_End, Qt::Key_Up})
        QTest::keyClick(&edit, key);
    QTest::keyClicks(&edit, "x.,");
    EXPECT_EQ(edit.text(), text("55°30'740 N"));
    edit.setCursorPosition(3);
    QTest::keyClick(&edit, Qt::Key_Right);
    EXPECT_EQ(edit.cursorPosition(), 4);
    QTest::keyClick(&edit, Qt::Key_Left);
    EXPECT_EQ(edit.cursorPosition(), 3);
}

TEST(LatLonEdit, SignKeysSwitchTheHemisphereLetter) {
    struct Case {
        bool longitude;
        const char* typed;
        const char* expected;
    };
    // Latitude cases use the default signs. "E" is no latitude sign and changes nothing, while the
    // longitude cases also take the letters v and ø.
    const Case cases[] = {
        {false, "-", "55°30'740 S"}, {false, "s", "55°30'740 S"}, {false, "+", "55°30'740 N"},
        {false, "N", "55°30'740 N"}, {false, "E", "55°30'740 N"}, {true, "v", "55°30'740 W"},
        {true, "w", "55°30'740 W"},  {true, "ø", "55°30'740 E"},  {true, "e", "55°30'740 E"},
    };
    for (const Case& c : cases) {
        LatLonEdit edit;
        if (c.longitude) configureLongitude(edit);
        edit.setText(text(c.longitude ? "55°30'740 E" : "55°30'740 N"));
        // Keys for the positive side start from the negative letter here and in the next line;
        // otherwise an ignored key would pass unnoticed.
        if (std::string(c.typed) == "+" || std::string(c.typed) == "N") edit.setText(text("55°30'740 S"));
        if (std::string(c.typed) == "ø" || std::string(c.typed) == "e") edit.setText(text("55°30'740 W"));
        edit.setCursorPosition(4);
        edit.typeCharacter(text(c.typed));
        EXPECT_EQ(edit.text(), text(c.expected)) << c.typed;
    }
    LatLonEdit empty;
    // An empty edit has no letter to replace, so a sign key must not create one.
    empty.typeCharacter(text("-"));
    EXPECT_EQ(empty.text(), QString());
}

TEST(LatLonEdit, PastTheLastDigitTheHostMovesToThePartnerOrTheEditWraps) {
    PartnerHost host;
    LatLonEdit latitude(&host);
    LatLonEdit longitude(&host);
    host.partner = &longitude;
    latitude.setText(text("55°30'740 N"));
    longitude.setText(text("012°15'000 E"));
    // Position 8 is the last digit, the 0 of 740.
    latitude.setCursorPosition(8);
    latitude.typeCharacter(text("9"));
    EXPECT_EQ(latitude.text(), text("55°30'749 N"));
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0], &latitude);
    // setText had left this caret at the end, so 0 shows that the host moved it.
    EXPECT_EQ(longitude.cursorPosition(), 0);

    LatLonEdit alone;
    alone.setText(text("55°30'740 N"));
    alone.setCursorPosition(8);
    alone.typeCharacter(text("1"));
    EXPECT_EQ(alone.cursorPosition(), 0);  // back to the first digit
}

TEST(LatLonEdit, ValueOfTheText) {
    LatLonEdit edit;
    edit.setText(text("55°30'740 N"));
    // The digits after the apostrophe are thousandths of a minute: 55 + 30.740 / 60 = 55.512333.
    // The letter S negates the result.
    EXPECT_NEAR(edit.getValue(), 55.512333333, 1e-8);
    edit.setText(text("55°30'740 S"));
    EXPECT_NEAR(edit.getValue(), -55.512333333, 1e-8);
    edit.setText(QString());
    // DBL_MAX marks a text without a value; callers must test for it before calculating.
    EXPECT_EQ(edit.getValue(), DBL_MAX);
    // The digits come first, then both hemisphere letters, then the positive and negative sign
    // keys. The order is part of the comparison.
    EXPECT_EQ(edit.allowedKeys, std::string("0123456789NSnN+sS-") + char(39) + char(37));
}

TEST(LatLonEdit, EscapeAndEnterStillReachTheDialog) {
    using namespace zelvo::platform;
    constexpr int IDC_LAT = 10;
    for (const auto& [key, expected] : {std::pair{Qt::Key_Escape, IDCANCEL}, std::pair{Qt::Key_Return, IDOK}}) {
        zelvo::test::HostDialog dlg({{IDC_LAT, ControlKind::Edit, 6, 6, 80, 14, ""},
                                     {IDOK, ControlKind::DefPushButton, 6, 30, 50, 14, "OK"},
                                     {IDCANCEL, ControlKind::PushButton, 60, 30, 50, 14, "Cancel"}},
                                    {{IDC_LAT, zelvo::test::make<LatLonEdit>()}});
        ScriptedDialogs script;
        script.push([key](Dialog& d) {
            auto* edit = d.itemAs<LatLonEdit>(IDC_LAT);
            ASSERT_NE(edit, nullptr);
            edit->setText(text("55°30'740 N"));
            edit->setFocus();
            // The callback does not close the dialog itself, so the expected result depends on the
            // edit passing the key on.
            QTest::keyClick(edit, key);
            EXPECT_EQ(edit->text(), text("55°30'740 N"));
        });
        EXPECT_EQ(dlg.doModal(), expected) << key;
    }
}
