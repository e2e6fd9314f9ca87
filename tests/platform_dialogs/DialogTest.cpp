/*
 * Checks the dialog layer from building controls out of a table to modal runs, notifications,
 * timers, placement and ownership of windows. A modal run blocks its caller, so a test first
 * queues an action in ScriptedDialogs, which then plays the user while doModal() is running and
 * normally ends the dialog. SampleDialog supplies the common table and counts the calls to its
 * hooks, which the tests read once the run is over. The later tests turn on lifetime: a dialog
 * object can be freed while its window still waits for the event loop to delete it, and nothing
 * may reach the object through that window.
 */
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/DialogTesting.h"
#include "platform/dialogs/ListViewControl.h"
#include "platform/dialogs/UpDownControl.h"
#include "platform/WindowPlacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QApplication>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

using namespace zelvo::platform;

namespace {

constexpr int IDC_NAME = 1001;
constexpr int IDC_CHECK = 1002;
// The ids of a radio group must be consecutive, since the group helpers are given just the first
// and last id: A to C span 1003 to 1005.
constexpr int IDC_RADIO_A = 1003;
constexpr int IDC_RADIO_B = 1004;
constexpr int IDC_RADIO_C = 1005;
constexpr int IDC_RADIO_X = 1006;
constexpr int IDC_RADIO_Y = 1007;
constexpr int IDC_LIST = 1008;
constexpr int IDC_COMBO = 1009;
constexpr int IDC_APPLY = 1010;
constexpr int IDC_NOTES = 1011;
constexpr int IDC_HIDDEN = 1012;

// The order of rows carries meaning. A Group flag starts a new group that runs up to the next one,
// so A, B and C exclude each other, X and Y form a second group, and the flag on the list closes
// that one. The template id 500 is what scripts meant for this dialog are queued under.
DialogResource sampleTemplate() {
    DialogResource r;
    r.id = 500;
    r.caption = "Sample";
    r.cx = 200;
    r.cy = 150;
    r.controls = {
        {IDC_STATIC, ControlKind::Static, 6, 6, 60, 8, "&Name:"},
        {IDC_NAME, ControlKind::Edit, 70, 6, 100, 14, "start", ControlStyle::Border},
        {IDC_CHECK, ControlKind::CheckBox, 6, 24, 80, 10, "Check"},
        {IDC_RADIO_A, ControlKind::RadioButton, 6, 36, 40, 10, "A", ControlStyle::Group},
        {IDC_RADIO_B, ControlKind::RadioButton, 50, 36, 40, 10, "B"},
        {IDC_RADIO_C, ControlKind::RadioButton, 94, 36, 40, 10, "C"},
        {IDC_RADIO_X, ControlKind::RadioButton, 6, 48, 40, 10, "X", ControlStyle::Group},
        {IDC_RADIO_Y, ControlKind::RadioButton, 50, 48, 40, 10, "Y"},
        {IDC_LIST, ControlKind::ListBox, 6, 60, 80, 40, "", ControlStyle::Group | ControlStyle::Sort},
        {IDC_COMBO, ControlKind::DropDownList, 90, 60, 80, 60, ""},
        {IDC_NOTES, ControlKind::Edit, 6, 102, 80, 20, "", ControlStyle::Multiline},
        {IDC_HIDDEN, ControlKind::Edit, 90, 102, 40, 14, "", ControlStyle::Hidden},
        {IDC_APPLY, ControlKind::PushButton, 6, 130, 50, 14, "Apply"},
        {IDOK, ControlKind::DefPushButton, 90, 130, 50, 14, "OK"},
        {IDCANCEL, ControlKind::PushButton, 145, 130, 50, 14, "Cancel"},
    };
    return r;
}

// A dialog that copies its edit into a field on OK and counts what it saw.
class SampleDialog : public Dialog {
public:
    // Commands are connected by control id, so this works before any window or control exists.
    explicit SampleDialog(QWidget* parent = nullptr) : Dialog(sampleTemplate(), parent) {
        connectCommand(IDC_APPLY, Notify::Clicked, [this] { ++applied; });
        connectCommand(IDC_NAME, Notify::Change, [this] { ++nameChanges; });
    }
    std::string name;
    int applied = 0;
    int nameChanges = 0;
    int idleCalls = 0;
    int initCalls = 0;
    int destroyCalls = 0;
    // Off by default, because otherwise the idle update would disable OK in the tests that leave
    // the box unchecked.
    bool enableOkWhenChecked = false;

protected:
    bool onInitDialog() override {
        ++initCalls;
        return Dialog::onInitDialog();
    }
    // Copies the text before the base handler ends the run, while the edit still exists. The field
    // outlives the window, so a caller can read it after doModal(). Ending the dialog through
    // endDialog() bypasses this and leaves the field as it was.
    void onOK() override {
        name = itemText(IDC_NAME);
        Dialog::onOK();
    }
    // Sets the state of OK afresh from the check box at each idle update, so no click handler is
    // needed for it.
    void onKickIdle() override {
        ++idleCalls;
        if (enableOkWhenChecked) enableItem(IDOK, buttonCheck(IDC_CHECK) == 1);
    }
    void onDestroy() override { ++destroyCalls; }
};

} // namespace

TEST(DialogLayer, BuildsControlsFromTheTableWithIdsTextsAndDialogUnits) {
    SampleDialog dlg;
    ASSERT_TRUE(dlg.create());
    ASSERT_NE(dlg.window(), nullptr);
    EXPECT_EQ(dlg.caption(), "Sample");
    EXPECT_EQ(dlg.itemText(IDC_NAME), "start");
    EXPECT_EQ(dlg.itemText(IDC_STATIC), "&Name:");  // the stored text keeps its prefix mark
    EXPECT_EQ(dlg.itemText(IDOK), "OK");
    EXPECT_NE(dlg.itemAs<QLineEdit>(IDC_NAME), nullptr);
    EXPECT_NE(dlg.itemAs<QPlainTextEdit>(IDC_NOTES), nullptr);
    EXPECT_EQ(dlg.item(4242), nullptr);

    // Geometry follows the dialog font's base units.
    const BaseUnits units = dlg.baseUnits();
    EXPECT_GT(units.x, 3);
    EXPECT_GT(units.y, 8);
    // The expected rectangles come from the same conversion function, so this checks that the
    // layer applies it to the table's numbers; the arithmetic itself has its own test below.
    EXPECT_EQ(dlg.item(IDC_NAME)->geometry(), dialogUnitsToPixels(units, 70, 6, 100, 14));
    EXPECT_EQ(dlg.window()->size(), dialogUnitsToPixels(units, 0, 0, 200, 150).size());
    EXPECT_EQ(dlg.window()->font().family(), QStringLiteral("Liberation Sans"));
    EXPECT_FALSE(dlg.isItemVisible(IDC_HIDDEN));
    EXPECT_TRUE(dlg.isItemVisible(IDC_NAME));
}

TEST(DialogLayer, DialogUnitConversionRoundsLikeMulDiv) {
    const BaseUnits units{6, 13};
    // 6 px per 4 units horizontally, 13 px per 8 units vertically, rounded half up.
    EXPECT_EQ(dialogUnitsToPixels(units, 4, 8, 50, 14), QRect(6, 13, 75, 23));
    // Small values show the rounding: 1 unit across is 1.5 pixels and becomes 2, 3 units are 4.5
    // and become 5; downwards 1.625 becomes 2 and 4.875 becomes 5.
    EXPECT_EQ(dialogUnitsToPixels(units, 1, 1, 3, 3), QRect(2, 2, 5, 5));
    // The exact value is -10.5, so halves go away from zero for negative numbers too.
    EXPECT_EQ(mulDiv(-7, 3, 2), -11);
    // A zero divisor gives 0 here, where the Windows function of that name returns -1.
    EXPECT_EQ(mulDiv(5, 5, 0), 0);
    EXPECT_EQ(mapFontFace("MS Sans Serif"), "Liberation Sans");
    // Face names are compared without regard to case, and a name without a mapping passes through
    // unchanged.
    EXPECT_EQ(mapFontFace("ms shell dlg"), "Liberation Sans");
    EXPECT_EQ(mapFontFace("Courier New"), "Courier New");
    // At 96 dots per inch, 8 points are 10.67 pixels, rounded to 11.
    EXPECT_EQ(dialogFont("MS Sans Serif", 8).pixelSize(), 11);
}

TEST(DialogLayer, ModalRunReturnsOkAfterTheScriptTypesAndClicksOk) {
    ScriptedDialogs script;
    // The action has to be queued before doModal(), which returns only when the dialog has ended.
    // It is tied to template 500, the id of the sample table.
    script.push(500, [](Dialog& d) {
        QTest::keyClicks(d.item(IDC_NAME), "X");
        static_cast<QPushButton*>(d.item(IDOK))->click();
    });
    SampleDialog dlg;
    EXPECT_EQ(dlg.doModal(), IDOK);
    // The first edit gets the focus with its text selected: typing replaces it.
    EXPECT_EQ(dlg.name, "X");
    EXPECT_FALSE(dlg.hasWindow());  // the window goes with the modal run, the fields stay
    EXPECT_EQ(dlg.destroyCalls, 1);
    ASSERT_EQ(script.runs().size(), 1u);
    EXPECT_TRUE(script.runs()[0].scripted);
    EXPECT_EQ(script.runs()[0].result, IDOK);
}

TEST(DialogLayer, EscapeAndTheCloseBoxCancelEnterPressesTheDefaultButton) {
    struct Case {
        const char* what;
        std::function<void(Dialog&)> action;
        int expected;
    };
    const std::vector<Case> cases = {
        {"escape", [](Dialog& d) { QTest::keyClick(d.item(IDC_NAME), Qt::Key_Escape); }, IDCANCEL},
        {"close box", [](Dialog& d) { d.window()->close(); }, IDCANCEL},
        {"enter in edit", [](Dialog& d) { QTest::keyClick(d.item(IDC_NAME), Qt::Key_Return); }, IDOK},
        {"cancel button", [](Dialog& d) { static_cast<QPushButton*>(d.item(IDCANCEL))->click(); }, IDCANCEL},
        {"end dialog code", [](Dialog& d) { d.endDialog(77); }, 77},
    };
    for (const Case& c : cases) {
        ScriptedDialogs script;
        // Queued without a template id, the action serves whichever dialog runs next. Script and
        // dialog are made anew for each case, so nothing is left over from the one before.
        script.push(c.action);
        SampleDialog dlg;
        EXPECT_EQ(dlg.doModal(), c.expected) << c.what;
    }
}

TEST(DialogLayer, EnterOnAFocusedButtonPressesThatButtonAndADisabledDefaultDoesNothing) {
    ScriptedDialogs script;
    script.push([](Dialog& d) {
        auto& dlg = static_cast<SampleDialog&>(d);
        d.item(IDC_APPLY)->setFocus();
        QTest::keyClick(d.item(IDC_APPLY), Qt::Key_Return);
        EXPECT_EQ(dlg.applied, 1);
        d.enableItem(IDOK, false);
        // Enter in the edit goes to the default button. As OK is disabled the key must have no
        // effect, and the run has to be still going on.
        QTest::keyClick(d.item(IDC_NAME), Qt::Key_Return);
        EXPECT_TRUE(d.isModalRunning());
        d.endDialog(IDCANCEL);
    });
    SampleDialog dlg;
    EXPECT_EQ(dlg.doModal(), IDCANCEL);
    EXPECT_EQ(dlg.name, "");
}

TEST(DialogLayer, AnUnscriptedModalRunIsCancelledAtOnce) {
    ScriptedDialogs script;
    script.push(999, [](Dialog& d) { d.endDialog(IDOK); });  // for another template
    SampleDialog dlg;
    // The queued action is for template 999, so this run finds none and is cancelled instead of
    // waiting for input for ever. The action is not used up, which is why one is still pending at
    // the end.
    EXPECT_EQ(dlg.doModal(), IDCANCEL);
    ASSERT_EQ(script.runs().size(), 1u);
    EXPECT_FALSE(script.runs()[0].scripted);
    EXPECT_EQ(script.pending(), 1u);
}

TEST(DialogLayer, ADialogLeftOpenByItsScriptIsCancelledAfterTheTimeLimit) {
    ScriptedDialogs script;
    script.setTimeLimit(50);
    // The action returns without ending the dialog, so only the time limit can stop the run.
    script.push([](Dialog&) {});
    SampleDialog dlg;
    EXPECT_EQ(dlg.doModal(), IDCANCEL);
    EXPECT_TRUE(script.runs().at(0).timedOut);
}

TEST(DialogLayer, ASecondModalRunStartsAfreshFromTheTemplate) {
    SampleDialog dlg;
    for (int run = 1; run <= 2; ++run) {
        ScriptedDialogs script;
        // The first run changes the edit to "changed"; the second must find "start" again, which
        // shows that the controls are rebuilt and not kept from run to run.
        script.push([run](Dialog& d) {
            EXPECT_EQ(d.itemText(IDC_NAME), "start") << "run " << run;
            d.setItemText(IDC_NAME, "changed");
            d.endDialog(IDOK);
        });
        // endDialog skips onOK: the field is not copied.
        EXPECT_EQ(dlg.doModal(), IDOK);
    }
    EXPECT_EQ(dlg.initCalls, 2);
    EXPECT_EQ(dlg.destroyCalls, 2);
}

TEST(DialogLayer, IdleUpdateRunsWhenTheModalLoopGoesIdleAfterInput) {
    ScriptedDialogs script;
    script.push([](Dialog& d) {
        auto& dlg = static_cast<SampleDialog&>(d);
        // Switched on only once the dialog is up. The next idle update then sees an unchecked box
        // and disables OK; the click below brings on another update, which enables it again.
        dlg.enableOkWhenChecked = true;
        processEventsUntilIdle();
        EXPECT_FALSE(d.isItemEnabled(IDOK));
        static_cast<QCheckBox*>(d.item(IDC_CHECK))->click();
        processEventsUntilIdle();
        EXPECT_TRUE(d.isItemEnabled(IDOK));
        // The count is taken after everything has settled, so a rise during the wait would mean
        // that the update repeats without input.
        const int calls = dlg.idleCalls;
        // Nothing happened since: waiting again does not run the update again.
        processEventsFor(30);
        EXPECT_EQ(dlg.idleCalls, calls);
        static_cast<QPushButton*>(d.item(IDOK))->click();
    });
    SampleDialog dlg;
    EXPECT_EQ(dlg.doModal(), IDOK);
    EXPECT_GE(dlg.idleCalls, 2);
}

TEST(DialogLayer, RadioButtonsAreExclusiveOnlyWithinTheirGroup) {
    SampleDialog dlg;
    ASSERT_TRUE(dlg.create());
    static_cast<QRadioButton*>(dlg.item(IDC_RADIO_A))->click();
    static_cast<QRadioButton*>(dlg.item(IDC_RADIO_Y))->click();
    // C replaces A in the first group, while Y, clicked in between, keeps its mark in the second.
    static_cast<QRadioButton*>(dlg.item(IDC_RADIO_C))->click();
    EXPECT_EQ(dlg.buttonCheck(IDC_RADIO_A), 0);
    EXPECT_EQ(dlg.buttonCheck(IDC_RADIO_C), 1);
    EXPECT_EQ(dlg.buttonCheck(IDC_RADIO_Y), 1);  // the other group is untouched
    EXPECT_EQ(dlg.checkedRadioButton(IDC_RADIO_A, IDC_RADIO_C), IDC_RADIO_C);
    dlg.checkRadioButton(IDC_RADIO_A, IDC_RADIO_C, IDC_RADIO_B);
    EXPECT_EQ(dlg.checkedRadioButton(IDC_RADIO_A, IDC_RADIO_C), IDC_RADIO_B);
    // The program may clear a whole group.
    dlg.setButtonCheck(IDC_RADIO_B, 0);
    EXPECT_EQ(dlg.checkedRadioButton(IDC_RADIO_A, IDC_RADIO_C), 0);
}

TEST(DialogLayer, TabOrderFollowsTheTableAndSkipsStaticsAndNoTabStopControls) {
    DialogResource r;
    r.id = 501;
    r.cx = 100;
    r.cy = 100;
    // The ids are out of numerical order on purpose of the check: the result 3, 5, 1 can only
    // follow the rows. The label, the group box 2 and the edit 4 with NoTabStop drop out.
    r.controls = {{IDC_STATIC, ControlKind::Static, 0, 0, 10, 8, "L"},
                  {3, ControlKind::Edit, 0, 10, 10, 10, ""},
                  {2, ControlKind::GroupBox, 0, 0, 90, 90, "G"},
                  {5, ControlKind::CheckBox, 0, 20, 10, 10, ""},
                  {4, ControlKind::Edit, 0, 30, 10, 10, "", ControlStyle::NoTabStop},
                  {1, ControlKind::PushButton, 0, 40, 10, 10, ""}};
    Dialog dlg(r);
    ASSERT_TRUE(dlg.create());
    std::vector<int> ids;
    for (QWidget* w : dlg.tabOrder()) ids.push_back(controlId(w));
    EXPECT_EQ(ids, (std::vector<int>{3, 5, 1}));
}

TEST(DialogLayer, CommandMapGetsUserNotificationsButNotProgrammaticListChanges) {
    SampleDialog dlg;
    ASSERT_TRUE(dlg.create());
    int listChanges = 0, comboChanges = 0, checks = 0;
    dlg.connectCommand(IDC_LIST, Notify::SelChange, [&] { ++listChanges; });
    dlg.connectCommand(IDC_COMBO, Notify::SelChange, [&] { ++comboChanges; });
    dlg.connectCommand(IDC_CHECK, Notify::Clicked, [&] { ++checks; });
    QWidget* list = dlg.item(IDC_LIST);
    lists::addString(list, "b");
    lists::addString(list, "a");
    // The list is sorted, so "a" is item 0 and "b" item 1. Selecting "b" by program must stay
    // silent, and it makes the later click on item 0 a real change.
    lists::setCurSel(list, 1);
    dlg.setButtonCheck(IDC_CHECK, 1);
    EXPECT_EQ(listChanges, 0);
    EXPECT_EQ(checks, 0);
    auto* view = static_cast<QListWidget*>(list);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(view->item(0)).center());
    EXPECT_EQ(listChanges, 1);
    EXPECT_EQ(lists::curSel(list), 0);
    // The program had checked the box, so this click unchecks it: one report, and the state is 0.
    static_cast<QCheckBox*>(dlg.item(IDC_CHECK))->click();
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(dlg.buttonCheck(IDC_CHECK), 0);
    auto* combo = static_cast<QComboBox*>(dlg.item(IDC_COMBO));
    lists::addString(combo, "one");
    lists::addString(combo, "two");
    // QComboBox emits this signal when the user picks an item, not when the program sets the
    // index, so emitting it by hand acts as a user's choice.
    emit combo->activated(1);
    EXPECT_EQ(comboChanges, 1);
    // Edits report every change, also the program's, as single-line edits do.
    const int before = dlg.nameChanges;
    dlg.setItemText(IDC_NAME, "new");
    EXPECT_EQ(dlg.nameChanges, before + 1);
}

TEST(DialogLayer, ByIdHelpersAreSafeWithoutWindowOrControl) {
    SampleDialog dlg;
    // No window exists yet at this point: setters report failure and getters return an empty or
    // zero value. After create() the same must hold for an id that is not in the table.
    EXPECT_FALSE(dlg.setItemText(IDC_NAME, "x"));
    EXPECT_EQ(dlg.itemText(IDC_NAME), "");
    EXPECT_FALSE(dlg.enableItem(IDC_NAME, false));
    EXPECT_EQ(dlg.buttonCheck(IDC_CHECK), 0);
    ASSERT_TRUE(dlg.create());
    EXPECT_FALSE(dlg.setItemText(4242, "x"));
    EXPECT_FALSE(dlg.showItem(4242, true));
    // Starts as true, so that the check below proves the call cleared it.
    bool ok = true;
    EXPECT_EQ(dlg.itemInt(4242, &ok), 0);
    EXPECT_FALSE(ok);
}

TEST(DialogLayer, ItemIntReadsSignedAndUnsignedNumbers) {
    SampleDialog dlg;
    ASSERT_TRUE(dlg.create());
    struct Case {
        const char* text;
        bool isSigned;
        int value;
        bool ok;
    };
    // Leading blanks and a sign are accepted, while trailing letters spoil the whole number.
    // 2147483648 is one more than a signed 32-bit integer holds and fails; 4294967295 fits when
    // read as unsigned and comes back in the int as -1.
    const Case cases[] = {
        {"42", true, 42, true},     {" -17", true, -17, true},   {"+5", true, 5, true},
        {"12abc", true, 0, false},  {"", true, 0, false},        {"-3", false, 0, false},
        {"2147483648", true, 0, false}, {"4294967295", false, -1, true},
    };
    for (const Case& c : cases) {
        dlg.setItemText(IDC_NAME, c.text);
        // Starts as the opposite of the expected flag, so a call that leaves it untouched fails
        // the test.
        bool ok = !c.ok;
        EXPECT_EQ(dlg.itemInt(IDC_NAME, &ok, c.isSigned), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

TEST(DialogLayer, AnExceptionInAHandlerIsReportedAndTheDialogRunsOn) {
    std::vector<std::string> reported;
    // The reporter gets a std::exception_ptr and has to rethrow it to read the message. It refers
    // to the local vector, so the earlier reporter must be put back before that vector goes out of
    // scope.
    const auto previous = setUiExceptionReporter([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            reported.emplace_back(ex.what());
        }
    });
    SampleDialog dlg;
    dlg.connectCommand(IDC_APPLY, Notify::Clicked, [] { throw std::runtime_error("boom"); });
    ASSERT_TRUE(dlg.create());
    static_cast<QPushButton*>(dlg.item(IDC_APPLY))->click();
    EXPECT_EQ(reported, std::vector<std::string>{"boom"});
    EXPECT_TRUE(dlg.hasWindow());
    setUiExceptionReporter(previous);
}

TEST(DialogLayer, TimersCallOnTimerAndDieWithTheWindow) {
    struct TimerDialog : Dialog {
        TimerDialog() : Dialog(sampleTemplate()) {}
        std::vector<int> fired;
        // Killing the timer from inside its own callback makes it fire just once, although the
        // wait is many times its interval.
        void onTimer(int id) override {
            fired.push_back(id);
            killTimer(id);
        }
    };
    TimerDialog dlg;
    ASSERT_TRUE(dlg.create());
    dlg.setTimer(7, 5);
    processEventsFor(60);
    EXPECT_EQ(dlg.fired, std::vector<int>{7});
    // The window is destroyed before events are processed again, so timer 8 has no chance to fire
    // and the list must still hold only 7.
    dlg.setTimer(8, 5);
    dlg.destroyWindow();
    processEventsFor(30);
    EXPECT_EQ(dlg.fired, std::vector<int>{7});
}

TEST(DialogLayer, OnSizeReportsTheCreationSizeThenEveryChangeAndMinimising) {
    struct SizeDialog : Dialog {
        // The base class needs the finished resource before the members of this struct exist, so a
        // lambda called on the spot copies the sample table and adds the Resizable style.
        SizeDialog() : Dialog([] {
            DialogResource r = sampleTemplate();
            r.style |= DialogStyle::Resizable;
            return r;
        }()) {}
        std::vector<std::tuple<SizeType, int, int>> sizes;
        void onSize(SizeType t, int w, int h) override { sizes.emplace_back(t, w, h); }
    };
    SizeDialog dlg;
    ASSERT_TRUE(dlg.create());
    const QSize start = dlg.window()->size();
    ASSERT_EQ(dlg.sizes.size(), 1u);
    EXPECT_EQ(dlg.sizes[0], std::make_tuple(SizeType::Restored, start.width(), start.height()));
    dlg.window()->show();
    dlg.window()->resize(start + QSize(40, 30));
    processEventsUntilIdle();
    ASSERT_EQ(dlg.sizes.size(), 2u);
    EXPECT_EQ(dlg.sizes[1], std::make_tuple(SizeType::Restored, start.width() + 40, start.height() + 30));
    dlg.window()->setWindowState(Qt::WindowMinimized);
    processEventsUntilIdle();
    // Minimising may bring more than one report, so only the first of them, the third in the list,
    // is checked.
    ASSERT_GE(dlg.sizes.size(), 3u);
    EXPECT_EQ(std::get<0>(dlg.sizes[2]), SizeType::Minimized);
}

TEST(DialogLayer, MultiLineEditsLeaveEnterToTheDialogUnlessTheyWantIt) {
    ScriptedDialogs script;
    script.push([](Dialog& d) {
        QWidget* notes = d.item(IDC_NOTES);
        notes->setFocus();
        QTest::keyClicks(notes, "ab");
        // Ctrl+Enter puts in the line break. The plain Enter at the end goes to the default button
        // instead and ends the run with OK, so the script needs no endDialog().
        QTest::keyClick(notes, Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClicks(notes, "c");
        EXPECT_EQ(d.itemText(IDC_NOTES), "ab\nc");
        QTest::keyClick(notes, Qt::Key_Return);
    });
    SampleDialog dlg;
    EXPECT_EQ(dlg.doModal(), IDOK);
}

// The program's handlers run inside an event loop (the main one or a dialog's
// modal loop); a window deleted later waits until that loop has the control back,
// so inner loops leave it alive. This runs `body` as such a handler.
namespace {
// The zero timer fires only once exec() is running, so quit() cannot come before the loop has
// started. The events processed after exec() give windows waiting for deletion the chance to go,
// so on return the caller can check that they are gone. A failed ASSERT inside the body leaves
// only the body.
void runAsHandlerInEventLoop(const std::function<void()>& body) {
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        runGuarded(body);
        loop.quit();
    });
    loop.exec();
    processEventsUntilIdle();
}
} // namespace

// A dialog run and freed inside a handler leaves its window to be deleted later;
// nothing that window still receives may reach the freed object. The dialogs live
// on the heap so that a call into a freed one fails loudly.
TEST(DialogLayer, ADialogFreedInsideAHandlerIsNotReachedWhenTheNextOneTakesTheFocus) {
    // Two actions under the same template id are used in the order in which they were queued, the
    // first dialog taking the first.
    ScriptedDialogs script;
    script.push(500, [](Dialog& d) {
        QTest::keyClicks(d.item(IDC_NAME), "first");
        static_cast<QPushButton*>(d.item(IDOK))->click();
    });
    script.push(500, [](Dialog& d) {
        // The new window becomes active and the old one's control loses the focus.
        processEventsUntilIdle();
        // Moves the focus off the edit of the second dialog, so that focus events flow while the
        // first dialog is already freed and its window may still be around.
        d.item(IDC_CHECK)->setFocus();
        processEventsUntilIdle();
        d.setItemText(IDC_NAME, "second");
        static_cast<QPushButton*>(d.item(IDOK))->click();
    });
    std::vector<std::string> names;
    std::vector<int> focusEvents;
    runAsHandlerInEventLoop([&] {
        auto first = std::make_unique<SampleDialog>();
        first->connectCommand(IDC_NAME, Notify::SetFocus, [&focusEvents] { focusEvents.push_back(1); });
        if (first->doModal() == IDOK) names.push_back(first->name);
        // The next one made before the first is freed, so that it cannot take the freed place.
        auto second = std::make_unique<SampleDialog>();
        second->connectCommand(IDC_NAME, Notify::SetFocus, [&focusEvents] { focusEvents.push_back(2); });
        // Frees the first dialog while the handler is still running, before the second run begins.
        first.reset();
        if (second->doModal() == IDOK) names.push_back(second->name);
    });
    EXPECT_EQ(names, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(script.pending(), 0u);
    // Each dialog heard its own edit taking the focus.
    EXPECT_NE(std::find(focusEvents.begin(), focusEvents.end(), 1), focusEvents.end());
    EXPECT_NE(std::find(focusEvents.begin(), focusEvents.end(), 2), focusEvents.end());
}

TEST(DialogLayer, AWindowLeftBehindByAFreedDialogNoLongerReachesIt) {
    struct TickingDialog : Dialog {
        // The counter belongs to the test and is passed by pointer, so it can still be read after
        // the dialog is freed. Inside the constructor the name means the parameter, so the
        // handlers capture a copy of the pointer and do not touch the object themselves.
        explicit TickingDialog(int* calls) : Dialog(sampleTemplate()), calls(calls) {
            connectCommand(IDC_APPLY, Notify::Clicked, [calls] { ++*calls; });
            connectCommand(IDC_NAME, Notify::Change, [calls] { ++*calls; });
        }
        int* calls;
        bool onInitDialog() override {
            // The timer is started during initialisation, so it is already ticking while the
            // script waits.
            setTimer(3, 1);
            return Dialog::onInitDialog();
        }
        void onTimer(int) override { ++*calls; }
    };
    ScriptedDialogs script;
    // A QPointer becomes null when its window is deleted, which lets the test tell a waiting
    // window from one that is gone.
    QPointer<QDialog> leftBehind;
    script.push([&leftBehind](Dialog& d) {
        leftBehind = d.window();
        processEventsFor(20);
        d.endDialog(IDOK);
    });
    int calls = 0;
    int callsWhenClosed = -1;
    bool windowWaited = false;
    runAsHandlerInEventLoop([&] {
        auto dlg = std::make_unique<TickingDialog>(&calls);
        EXPECT_EQ(dlg->doModal(), IDOK);
        // From here on the count must not move: a later tick, click or edit that got through would
        // raise it above this value.
        callsWhenClosed = calls;
        dlg.reset();
        windowWaited = !leftBehind.isNull();
        if (!leftBehind) return;
        // The timer, a button, an edit and the keyboard of the waiting window.
        processEventsFor(40);
        // The dialog object is gone, so its lookup by id cannot be used. The controls are found by
        // object name, the control id behind a prefix, such as "ctl_1010" for the Apply button.
        if (auto* apply = leftBehind->findChild<QPushButton*>(QStringLiteral("ctl_%1").arg(IDC_APPLY))) apply->click();
        if (auto* name = leftBehind->findChild<QLineEdit*>(QStringLiteral("ctl_%1").arg(IDC_NAME))) {
            name->setText(QStringLiteral("typed"));
            QTest::keyClick(name, Qt::Key_Escape);
        }
    });
    EXPECT_TRUE(windowWaited);
    EXPECT_GT(callsWhenClosed, 0);  // the timer ran while the dialog was open
    EXPECT_EQ(calls, callsWhenClosed);
    EXPECT_TRUE(leftBehind.isNull());  // deleted once the handler's loop had the control back
}

TEST(DialogLayer, AScriptedActionIsNotRunForADialogThatEndedDuringItsInitialisation) {
    struct EndsAtOnce : Dialog {
        EndsAtOnce() : Dialog(sampleTemplate()) {}
        bool onInitDialog() override {
            // Ends the run before the dialog is up. doModal() must still return this code, and the
            // queued action must not run, even when events are processed after the dialog is
            // freed.
            endDialog(IDABORT);
            return false;
        }
    };
    ScriptedDialogs script;
    int actionsRun = 0;
    script.push([&actionsRun](Dialog&) { ++actionsRun; });
    runAsHandlerInEventLoop([&] {
        auto dlg = std::make_unique<EndsAtOnce>();
        EXPECT_EQ(dlg->doModal(), IDABORT);
        dlg.reset();
        processEventsUntilIdle();
    });
    EXPECT_EQ(actionsRun, 0);
}

namespace {

// A dialog that may place itself while it initialises.
class PlacingDialog : public Dialog {
public:
    // Without a value the dialog leaves its position to the layer; with one it moves its window
    // while initialising.
    PlacingDialog(QWidget* parent, std::optional<QPoint> place) : Dialog(sampleTemplate(), parent), place(place) {}
    std::optional<QPoint> place;

protected:
    bool onInitDialog() override {
        if (place) window()->move(*place);
        return Dialog::onInitDialog();
    }
};

} // namespace

TEST(DialogLayer, ADialogNothingPlacedOpensCentredOverItsOwnerAndOneThatPlacedItselfStays) {
    QWidget owner;
    owner.setGeometry(300, 200, 800, 600);
    owner.show();
    QCoreApplication::processEvents();
    const QPoint ownerCentre = owner.frameGeometry().center();

    struct Case {
        const char* what;
        bool modal;
        std::optional<QPoint> place;
    };
    const Case cases[] = {
        {"modal, nothing placed", true, std::nullopt},
        {"modeless, nothing placed", false, std::nullopt},
        {"modal, placed by its initialisation", true, QPoint(40, 30)},
        {"modeless, placed by its initialisation", false, QPoint(40, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlacingDialog dlg(&owner, c.place);
        QRect seen;
        if (c.modal) {
            ScriptedDialogs script;
            script.push([&](Dialog& d) {
                // Recorded while the run is on, because the window does not outlive the modal run
                // as far as the dialog is concerned.
                seen = d.window()->frameGeometry();
                d.endDialog(IDCANCEL);
            });
            dlg.doModal();
        } else {
            ASSERT_TRUE(dlg.create());
            seen = dlg.window()->frameGeometry();
        }
        if (c.place) {
            EXPECT_EQ(seen.topLeft(), *c.place);
        } else {
            // Two pixels of tolerance allow for the rounding when widths and heights are halved.
            EXPECT_NEAR(seen.center().x(), ownerCentre.x(), 2);
            EXPECT_NEAR(seen.center().y(), ownerCentre.y(), 2);
        }
    }
}

namespace {

// A chart over the whole main window with the own ship in its middle.
class ChartOverMain : public zelvo::platform::PlacementGuide {
public:
    // Registers itself for its own lifetime and puts the former guide back at the end, so guides
    // must be destroyed in the reverse order of their making. It keeps a reference to the main
    // window, which therefore has to live longer.
    explicit ChartOverMain(const QWidget& main) : main(main) { previous = zelvo::platform::setPlacementGuide(this); }
    ~ChartOverMain() override { zelvo::platform::setPlacementGuide(previous); }
    std::optional<QRect> chartArea() const override { return main.geometry(); }
    zelvo::platform::KeepClear keepClear() const override {
        const QPointF centre = QRectF(main.geometry()).center();
        // A band with both ends at one point and a half width of 40 describes the square that
        // ownShip() returns.
        return {{centre, centre, 40.0}};
    }
    // For the main window of the test below, 1200 by 800 at (100, 100), the centre is (700, 500)
    // and the square runs 80 pixels each way from (660, 460).
    QRect ownShip() const { return QRectF(QRectF(main.geometry()).center() - QPointF(40, 40), QSizeF(80, 80)).toRect(); }

private:
    const QWidget& main;
    const zelvo::platform::PlacementGuide* previous = nullptr;
};

} // namespace

// Over the chart the middle is the own ship's: a dialog of the main window with
// nothing placed opens inside the chart clear of it, modal or not, and one
// opened next clear of the first; one that placed itself stays.
TEST(DialogLayer, ADialogOfTheChartNothingPlacedOpensClearOfTheOwnShip) {
    QMainWindow main;
    main.setGeometry(100, 100, 1200, 800);
    main.show();
    QCoreApplication::processEvents();
    // Declared after the main window, so it is destroyed first and its reference stays valid.
    const ChartOverMain chart(main);
    const QRect ownShip = chart.ownShip();

    ScriptedDialogs script;
    QRect modal;
    script.push([&](Dialog& d) {
        modal = d.window()->frameGeometry();
        d.endDialog(IDCANCEL);
    });
    PlacingDialog asking(&main, std::nullopt);
    asking.doModal();
    EXPECT_FALSE(modal.intersects(ownShip)) << modal.x() << "," << modal.y();
    EXPECT_TRUE(main.geometry().contains(modal));

    PlacingDialog first(&main, std::nullopt), second(&main, std::nullopt);
    ASSERT_TRUE(first.create());
    // The first dialog is shown before the second is created, so that it counts as an open window
    // the second has to avoid.
    first.window()->show();
    ASSERT_TRUE(second.create());
    const QRect a = first.window()->frameGeometry(), b = second.window()->frameGeometry();
    EXPECT_FALSE(a.intersects(ownShip));
    EXPECT_FALSE(b.intersects(ownShip));
    EXPECT_FALSE(a.intersects(b));

    // This point is the very centre of the own ship's square, so a layer that moved dialogs which
    // had placed themselves would be noticed here.
    PlacingDialog placed(&main, QPoint(700, 500));
    ASSERT_TRUE(placed.create());
    EXPECT_EQ(placed.window()->frameGeometry().topLeft(), QPoint(700, 500));
}

// A window made without a parent belongs to the program's main window (a modal
// one to the window it interrupts), so that a desktop keeps it above that window
// instead of letting a click on the main window bury it.
TEST(DialogLayer, AWindowWithoutAParentIsOwnedByTheMainWindowOrTheWindowItInterrupts) {
    QMainWindow main;
    main.setGeometry(100, 100, 900, 700);
    main.show();
    QCoreApplication::processEvents();

    SampleDialog modeless;
    ASSERT_TRUE(modeless.create());
    EXPECT_EQ(modeless.window()->parentWidget(), &main);
    // The main window is the parent, yet the dialog stays a window of its own and is not embedded
    // as a child widget.
    EXPECT_TRUE(modeless.window()->isWindow());

    // A modal run with the main window active (or none) belongs to the main window.
    QWidget* modalOwner = nullptr;
    ScriptedDialogs script;
    script.push([&](Dialog& d) {
        // The parent is noted during the run, since window() has nothing to offer once a modal run
        // is over.
        modalOwner = d.window()->parentWidget();
        d.endDialog(IDCANCEL);
    });
    SampleDialog modal;
    modal.doModal();
    EXPECT_EQ(modalOwner, &main);
    // A given parent stays the parent.
    QWidget other;
    // The parent is declared before the dialog, so it is destroyed after it.
    SampleDialog owned(&other);
    ASSERT_TRUE(owned.create());
    EXPECT_EQ(owned.window()->parentWidget(), &other);
}

// A modal dialog closed inside a handler keeps its hidden window until the event
// loop runs again, and until another window is activated that hidden window can
// still be the active one. A modal dialog opened in that moment (by the next
// event) belongs to the window the closed one interrupted, not to the hidden
// window: it would be deleted together with it and end at once.
TEST(DialogLayer, AModalDialogOpenedRightAfterAnotherClosedInAHandlerRunsUntilItIsEnded) {
    QMainWindow main;
    main.setGeometry(100, 100, 900, 700);
    main.show();
    QApplication::setActiveWindow(&main);
    QCoreApplication::processEvents();

    ScriptedDialogs script;
    QPointer<QDialog> closedWindow;
    script.push([&closedWindow](Dialog& d) {
        closedWindow = d.window();
        // Makes the closing dialog's window the active one, which is the state in which the next
        // dialog could pick the wrong owner.
        QApplication::setActiveWindow(d.window());
        d.endDialog(IDOK);
    });
    QWidget* owner = nullptr;
    bool ranUntilEnded = false;
    script.push([&](Dialog& d) {
        owner = d.window()->parentWidget();
        // Gives the event loop the chance to delete the closed dialog's window while this one is
        // open. Had that window been chosen as owner, this dialog would go down with it and no
        // longer be running.
        processEventsUntilIdle();
        ranUntilEnded = d.isModalRunning();
        d.endDialog(IDOK);
    });
    SampleDialog closed;
    // The loop is written out here because runAsHandlerInEventLoop() processes events after its
    // loop, which would delete the hidden window before the second dialog opens.
    QEventLoop handlerLoop;
    QTimer::singleShot(0, &handlerLoop, [&] {
        runGuarded([&] { EXPECT_EQ(closed.doModal(), IDOK); });
        handlerLoop.quit();
    });
    handlerLoop.exec();
    ASSERT_FALSE(closedWindow.isNull()) << "the closed dialog's window waits for the event loop";

    SampleDialog next;
    EXPECT_EQ(next.doModal(), IDOK);
    EXPECT_TRUE(ranUntilEnded);
    EXPECT_EQ(owner, &main);
    EXPECT_EQ(script.pending(), 0u);
    EXPECT_TRUE(closedWindow.isNull());
}
