// The tides dialog against a tidal-stream manager double and a kernel double.
#include "SetupDialogs/TidesDialog.h"

#include "ChartViewDialogs/ColorGradeCreatorDlg.h"
#include "ColorGrades/ColorGradesManager.h"
#include "SetupDialogs/SetupDialogsKernel.h"
#include "platform/dialogs/Controls.h"
#include "platform/dialogs/DateTimePicker.h"
#include "platform/dialogs/DialogTesting.h"

#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QImage>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace zelvo::platform;
using TidesDlg = TidesDialog;

namespace {

// Checks that the tides dialog, the tidal-stream manager and the kernel stay in step. The dialog
// attaches itself to the manager when constructed; the manager then pushes its moment into the
// dialog with setDateTime, and the dialog writes changes back through setDate and setTime without
// refresh. The kernel's auto-update flag blocks those writes. The doubles keep the manager's
// moment and count writes, closings and repaints, while shown() reads the moment back from the
// controls. A double must outlive its dialog, because the dialog detaches when it goes. Moment
// checks no ranges, so tables may hold a minute of -60.
struct Moment {
    int year, month, day, hour, minute, second;
    bool operator==(const Moment&) const = default;
};

// Lets GoogleTest print a moment in failure messages and in PrintToString. It must stay in
// Moment's namespace to be found there.
std::ostream& operator<<(std::ostream& out, const Moment& m) {
    return out << m.year << "-" << m.month << "-" << m.day << " " << m.hour << ":" << m.minute << ":" << m.second;
}

// Holds one moment and records what the dialog writes; setDate and setTime with
// refresh show the manager's whole moment in the attached dialog, as the binding does.
class ManagerDouble : public TidesDialogManager {
public:
    explicit ManagerDouble(Moment start) : now(start) {}

    // The pointer is borrowed, not owned. The dialog has to detach before it dies, or the next
    // refresh would call into a destroyed object.
    void attachTidesDialog(TidesDateTimeDisplay* dialog) override { attached = dialog; ++attachCount; }
    void detachTidesDialog() override { attached = nullptr; ++detachCount; }
    // The order here is day, month, year, while Moment starts with the year. All are int, so a
    // swap would compile without a warning; the assignments therefore go by name.
    void getDate(int& day, int& month, int& year) const override {
        day = now.day;
        month = now.month;
        year = now.year;
    }
    void getTime(int& hour, int& minute, int& second) const override {
        hour = now.hour;
        minute = now.minute;
        second = now.second;
    }
    // Only the date part changes and the time stays. The new values are stored before record()
    // runs, so a refresh shows the complete new moment.
    void setDate(int day, int month, int year, bool refresh) override {
        now.day = day;
        now.month = month;
        now.year = year;
        record(refresh);
    }
    void setTime(int hour, int minute, int second, bool refresh) override {
        now.hour = hour;
        now.minute = minute;
        now.second = second;
        record(refresh);
    }

    Moment now;
    TidesDateTimeDisplay* attached = nullptr;
    int attachCount = 0;
    int detachCount = 0;
    // Counts calls with refresh false, the form in which the dialog writes. The tests themselves
    // change the manager with refresh true, so 0 here means the dialog has written nothing, and
    // one full write counts 2: date and time.
    int writesWithoutRefresh = 0;

private:
    void record(bool refresh) {
        if (!refresh) ++writesWithoutRefresh;
        else if (attached)
            attached->setDateTime(now.year, now.month, now.day, now.hour, now.minute, now.second, false);
    }
};

// Stands in for the kernel with one flag and two counters. The flag is both what the dialog reads
// and what it sets, so a test can also flip it behind the dialog's back.
class KernelDouble : public SetupDialogsKernel {
public:
    bool getAutoTidalUpdate() const override { return autoUpdate; }
    void setAutoTidalUpdate(bool on) override { autoUpdate = on; }
    void forceRepaintOfAllObjects() override { ++repaints; }
    void tidesDialogCloses() override { ++closes; }

    bool autoUpdate = false;
    int repaints = 0;
    int closes = 0;
};

// What the dialog shows: the picker's date, the two fields and the arrows' positions.
Moment shown(const TidesDlg& dialog) {
    const auto date = pickerDateTime(dialog.item(TidesDlg::IDC_DATE));
    EXPECT_TRUE(date.has_value());
    const auto* hours = dialog.itemAs<UpDownControl>(TidesDlg::IDC_HOUR_SPIN);
    const auto* minutes = dialog.itemAs<UpDownControl>(TidesDlg::IDC_MINUTE_SPIN);
    EXPECT_EQ(hours->pos(), std::stoi(dialog.itemText(TidesDlg::IDC_HOUR)));
    EXPECT_EQ(minutes->pos(), std::stoi(dialog.itemText(TidesDlg::IDC_MINUTE)));
    return {date->year, date->month, date->day, std::stoi(dialog.itemText(TidesDlg::IDC_HOUR)),
            std::stoi(dialog.itemText(TidesDlg::IDC_MINUTE)), 0};
}

} // namespace

TEST(TidesDialogTest, OpensOnTheManagersMomentWithThePickerInPlaceOfItsPlaceholder) {
    ManagerDouble manager({2000, 7, 4, 6, 5, 42});
    KernelDouble kernel;
    {
        TidesDlg dialog(nullptr, &manager, &kernel);
        // Attaching happens in the constructor, before there is a window.
        EXPECT_EQ(manager.attached, &dialog);
        ASSERT_TRUE(dialog.create());
        EXPECT_TRUE(dialog.window()->isVisible());
        EXPECT_EQ(dialog.caption(), "Tidal streams");
        EXPECT_EQ(dialog.itemText(TidesDlg::IDC_NOW), "Now");
        // The placeholder's id no longer finds a control; the date picker has taken over its
        // rectangle, given here in dialog units.
        EXPECT_EQ(dialog.item(TidesDlg::IDC_DATE_PLACEHOLDER), nullptr);
        ASSERT_NE(dialog.item(TidesDlg::IDC_DATE), nullptr);
        EXPECT_EQ(dialog.item(TidesDlg::IDC_DATE)->geometry(), dialog.mapDialogRect(7, 7, 78, 14));
        EXPECT_EQ(dialog.itemText(TidesDlg::IDC_HOUR), "06");
        EXPECT_EQ(dialog.itemText(TidesDlg::IDC_MINUTE), "05");
        EXPECT_EQ(shown(dialog), (Moment{2000, 7, 4, 6, 5, 0}));
        EXPECT_EQ(dialog.itemAs<UpDownControl>(TidesDlg::IDC_HOUR_SPIN)->upper(), 23);
        EXPECT_EQ(dialog.itemAs<UpDownControl>(TidesDlg::IDC_MINUTE_SPIN)->upper(), 59);
        // Filling the controls must not pass for a user's edit. A write back would also replace
        // the manager's second 42 by 0.
        EXPECT_EQ(manager.writesWithoutRefresh, 0) << "opening writes nothing back";
        EXPECT_TRUE(dialog.isItemEnabled(TidesDlg::IDC_HOUR_SPIN));
    }
    EXPECT_EQ(manager.attached, nullptr);
    // Checked after the inner block has destroyed the dialog: it detaches once, not again for the
    // window and the object.
    EXPECT_EQ(manager.detachCount, 1);
}

TEST(TidesDialogTest, AStepCarriesOverMidnightAndIsAppliedAtOnce) {
    // The rows cross each boundary in both directions. 28 February 23:59 plus a minute is 1 March
    // in 2001 but 29 February in 2000, a leap year. Seconds are dropped: 23:59:30 steps to
    // 0:00:00, not 0:00:30.
    const struct {
        const char* name;
        Moment manager;
        int spin;
        bool up;
        Moment result;
    } cases[] = {
        {"minute past midnight", {2001, 2, 28, 23, 59, 30}, TidesDlg::IDC_MINUTE_SPIN, true, {2001, 3, 1, 0, 0, 0}},
        {"into a leap day", {2000, 2, 28, 23, 59, 0}, TidesDlg::IDC_MINUTE_SPIN, true, {2000, 2, 29, 0, 0, 0}},
        {"hour past the new year", {1999, 12, 31, 23, 30, 0}, TidesDlg::IDC_HOUR_SPIN, true, {2000, 1, 1, 0, 30, 0}},
        {"hour back before midnight", {2000, 1, 1, 0, 0, 0}, TidesDlg::IDC_HOUR_SPIN, false, {1999, 12, 31, 23, 0, 0}},
        {"minute back before midnight", {2000, 3, 1, 0, 0, 0}, TidesDlg::IDC_MINUTE_SPIN, false, {2000, 2, 29, 23, 59, 0}},
        {"minute back within the hour", {2000, 6, 15, 10, 20, 5}, TidesDlg::IDC_MINUTE_SPIN, false, {2000, 6, 15, 10, 19, 0}},
        {"hour within the day", {2000, 6, 15, 10, 20, 5}, TidesDlg::IDC_HOUR_SPIN, true, {2000, 6, 15, 11, 20, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ManagerDouble manager(c.manager);
        // The auto-update flag starts out false; if it were on, the step would not reach the
        // manager.
        KernelDouble kernel;
        TidesDlg dialog(nullptr, &manager, &kernel);
        ASSERT_TRUE(dialog.create());
        auto* arrows = dialog.itemAs<UpDownControl>(c.spin);
        arrows->clickArrow(c.up);
        EXPECT_EQ(shown(dialog), c.result);
        EXPECT_EQ(manager.now, c.result) << "the stepped moment is the manager's, second 0";
        // One step makes two writes, the date and the time, even if only the minute changed.
        EXPECT_EQ(manager.writesWithoutRefresh, 2);
        // The step is the manager's moment plus one: the arrow did not move on its own as well.
        EXPECT_EQ(arrows->pos(), c.spin == TidesDlg::IDC_HOUR_SPIN ? c.result.hour : c.result.minute);
    }
}

TEST(TidesDialogTest, MinutesAndHoursOutOfRangeCarryByWholeUnits) {
    // Negative values need division that rounds down. -61 minutes is -2 hours plus 59 minutes, so
    // 12 o'clock becomes 10:59, while exactly -60 gives 11:00 with no further hour taken. -25
    // hours is -2 days plus 23 hours, so 10 May becomes 8 May 23:00. -1440 minutes carries through
    // the hours into a whole day.
    const struct {
        Moment given;
        Moment result;
    } cases[] = {
        {{2000, 5, 10, 12, -60, 0}, {2000, 5, 10, 11, 0, 0}},
        {{2000, 5, 10, 12, -61, 0}, {2000, 5, 10, 10, 59, 0}},
        {{2000, 5, 10, 12, 125, 0}, {2000, 5, 10, 14, 5, 0}},
        {{2000, 5, 10, -24, 0, 0}, {2000, 5, 9, 0, 0, 0}},
        {{2000, 5, 10, -25, 0, 0}, {2000, 5, 8, 23, 0, 0}},
        {{2000, 12, 30, 48, 0, 0}, {2001, 1, 1, 0, 0, 0}},
        {{2000, 5, 10, 0, -1440, 0}, {2000, 5, 9, 0, 0, 0}},
    };
    ManagerDouble manager({2000, 1, 1, 0, 0, 0});
    KernelDouble kernel;
    // One dialog serves all rows, because each row sets a complete moment and nothing of the row
    // before remains.
    TidesDlg dialog(nullptr, &manager, &kernel);
    ASSERT_TRUE(dialog.create());
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.given));
        dialog.setDateTime(c.given.year, c.given.month, c.given.day, c.given.hour, c.given.minute, 0, false);
        EXPECT_EQ(shown(dialog), c.result);
    }
    EXPECT_EQ(manager.writesWithoutRefresh, 0) << "without recompute nothing reaches the manager";
    // With recompute on, the manager receives the moment after the carry, 11:00, and not the raw
    // 12 and -60.
    dialog.setDateTime(2000, 5, 10, 12, -60, 0, true);
    EXPECT_EQ(manager.now, (Moment{2000, 5, 10, 11, 0, 0}));
}

TEST(TidesDialogTest, NowDisablesTheFieldsAndStopsEveryWrite) {
    ManagerDouble manager({2000, 4, 1, 8, 0, 0});
    KernelDouble kernel;
    // Set before the dialog is created, so that it opens with the box checked and the fields
    // closed.
    kernel.autoUpdate = true;
    TidesDlg dialog(nullptr, &manager, &kernel);
    ASSERT_TRUE(dialog.create());
    const int fields[] = {TidesDlg::IDC_DATE, TidesDlg::IDC_HOUR, TidesDlg::IDC_HOUR_SPIN, TidesDlg::IDC_MINUTE, TidesDlg::IDC_MINUTE_SPIN};
    EXPECT_EQ(dialog.buttonCheck(TidesDlg::IDC_NOW), 1);
    for (const int id : fields) EXPECT_FALSE(dialog.isItemEnabled(id)) << id;

    auto* date = qobject_cast<QDateEdit*>(dialog.item(TidesDlg::IDC_DATE));
    ASSERT_NE(date, nullptr);
    // Three ways to write are tried while the flag is on: a change in the picker, setDateTime with
    // recompute, and a direct applyDateTime. None may reach the manager.
    date->setDate(QDate(2000, 4, 2));
    dialog.setDateTime(2000, 4, 3, 9, 0, 0, true);
    dialog.applyDateTime();
    EXPECT_EQ(manager.writesWithoutRefresh, 0);
    EXPECT_EQ(manager.now, (Moment{2000, 4, 1, 8, 0, 0}));

    // Off: the fields open and a date picked by hand is the manager's at once.
    dialog.setButtonCheck(TidesDlg::IDC_NOW, 0);
    // Setting the check mark alone is not enough; the click command makes the dialog read the box
    // and pass it to the kernel.
    dialog.sendCommand(TidesDlg::IDC_NOW, Notify::Clicked);
    EXPECT_FALSE(kernel.autoUpdate);
    for (const int id : fields) EXPECT_TRUE(dialog.isItemEnabled(id)) << id;
    date->setDate(QDate(2000, 4, 20));
    // The hour is 9, not the manager's 8. The dialog had gone on showing the moment given to
    // setDateTime while writes were blocked, and picking a date now writes the whole shown moment.
    EXPECT_EQ(manager.now, (Moment{2000, 4, 20, 9, 0, 0}));

    // On again: the kernel follows the box, the fields close.
    dialog.setButtonCheck(TidesDlg::IDC_NOW, 1);
    dialog.sendCommand(TidesDlg::IDC_NOW, Notify::Clicked);
    EXPECT_TRUE(kernel.autoUpdate);
    for (const int id : fields) EXPECT_FALSE(dialog.isItemEnabled(id)) << id;
}

TEST(TidesDialogTest, TheManagersOwnChangeIsShownWithoutWritingBack) {
    ManagerDouble manager({2000, 4, 1, 8, 0, 0});
    KernelDouble kernel;
    kernel.autoUpdate = true;
    TidesDlg dialog(nullptr, &manager, &kernel);
    ASSERT_TRUE(dialog.create());
    kernel.autoUpdate = false;  // a write back would go through now
    // Two refreshes arrive one after the other, the first with the new time and the old date. A
    // write back after either would count and would reset second 17 to 0.
    manager.setTime(23, 45, 17, true);
    manager.setDate(31, 12, 2003, true);
    EXPECT_EQ(shown(dialog), (Moment{2003, 12, 31, 23, 45, 0}));
    EXPECT_EQ(manager.writesWithoutRefresh, 0);
    EXPECT_EQ(manager.now, (Moment{2003, 12, 31, 23, 45, 17})) << "the manager keeps its second";
}

TEST(TidesDialogTest, EscapeAndTheCloseBoxTellTheKernelOnceAndDeleteTheWindow) {
    // The destructor reports through a flag outside the object, so the test can learn of the
    // deletion without touching freed memory. The pointer must be set before the dialog can be
    // destroyed.
    struct Probe : TidesDlg {
        using TidesDlg::TidesDlg;
        ~Probe() override { *deleted = true; }
        bool* deleted = nullptr;
    };
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "escape");
        ManagerDouble manager({2000, 4, 1, 8, 0, 0});
        KernelDouble kernel;
        bool deleted = false;
        // Created with new and not deleted here, because closing makes the dialog delete itself.
        auto* dialog = new Probe(nullptr, &manager, &kernel);
        dialog->deleted = &deleted;
        ASSERT_TRUE(dialog->create());
        // Enter does nothing.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(dialog->window(), &enter);
        // The window must survive Enter, or the second key or the close would have nothing to act
        // on.
        ASSERT_TRUE(dialog->hasWindow());
        EXPECT_EQ(kernel.closes, 0);
        if (closeBox) {
            dialog->window()->close();
        } else {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(dialog->window(), &escape);
        }
        // The deletion waits for the event loop, so pending events are run before the flag is
        // read. From here on the dialog pointer must not be used; only the flag and the two
        // doubles are.
        processEventsUntilIdle();
        EXPECT_TRUE(deleted);
        EXPECT_EQ(kernel.closes, 1);
        EXPECT_EQ(manager.attached, nullptr);
        EXPECT_EQ(manager.detachCount, 1);
        // A later moment of the manager reaches no dialog.
        manager.setTime(1, 2, 3, true);
    }
}

TEST(TidesDialogTest, TheKernelDestroyingTheWindowHearsOfItAndTheManagerIsLeft) {
    ManagerDouble manager({2000, 4, 1, 8, 0, 0});
    KernelDouble kernel;
    TidesDlg dialog(nullptr, &manager, &kernel);
    ASSERT_TRUE(dialog.create());
    dialog.destroyWindow();
    EXPECT_EQ(kernel.closes, 1);
    EXPECT_EQ(manager.attached, nullptr);
    manager.setDate(2, 4, 2000, true);
    // The dialog object still exists here, so the detach came with the destruction of the window
    // and did not wait for the destructor.
    EXPECT_EQ(manager.detachCount, 1);
}

TEST(TidesDialogTest, TheLegendEditsTheStreamColourGradeAndRepaintsTheChart) {
    // The result is not used; the call makes sure the singleton exists before a grade is set.
    ColorGradesManager::getInstance();
    setTidalWaveColorGrade({0.0f, 3.0f, 1.0f, 1});
    ManagerDouble manager({2000, 4, 1, 8, 0, 0});
    KernelDouble kernel;
    TidesDlg dialog(nullptr, &manager, &kernel);
    ASSERT_TRUE(dialog.create());
    QWidget* legend = dialog.item(TidesDlg::IDC_LEGEND);
    const QImage before = legend->grab().toImage();
    std::set<QRgb> colours;
    // Samples the middle column from top to bottom, where a vertical scale passes through several
    // colours.
    for (int y = 0; y < before.height(); ++y) colours.insert(before.pixel(before.width() / 2, y));
    EXPECT_GE(colours.size(), 3u) << "the scale is drawn over the button";

    const struct {
        bool ok;
        float storedMax;
        int repaints;
    } answers[] = {{false, 3.0f, 0}, {true, 8.0f, 1}};
    // Cancel comes first so that the second row still opens on a maximum of 3. In the other order
    // the editor would start from 8 and its check would fail. The repaint numbers are running
    // totals over both rows.
    for (const auto& answer : answers) {
        ScriptedDialogs script;
        script.push(ColorGradeCreatorDlg::IDD, [&](Dialog& editor) {
            EXPECT_FLOAT_EQ(static_cast<ColorGradeCreatorDlg&>(editor).getParams().max, 3.0f)
                << "the editor starts from the stored grade";
            editor.setItemText(ColorGradeCreatorDlg::IDC_MIN, "0");
            editor.setItemText(ColorGradeCreatorDlg::IDC_MAX, "8");
            lists::setCurSel(editor.item(ColorGradeCreatorDlg::IDC_THEME), 3);
            editor.sendCommand(ColorGradeCreatorDlg::IDC_THEME, Notify::SelChange);
            editor.sendCommand(answer.ok ? IDOK : IDCANCEL, Notify::Clicked);
        });
        // Opens the editor and returns after the script has answered it, so the results can be
        // checked at once.
        dialog.sendCommand(TidesDlg::IDC_LEGEND, Notify::Clicked);
        EXPECT_EQ(script.pending(), 0u);
        EXPECT_FLOAT_EQ(getTidalWaveColorGrade().max, answer.storedMax);
        // The gradient is a separate object from the stored grade, so both must carry the new
        // maximum after OK and the old one after Cancel.
        EXPECT_FLOAT_EQ(tidalWaveGradient.getMaxValue(), answer.storedMax) << "the streams' gradient follows";
        EXPECT_EQ(kernel.repaints, answer.repaints);
    }
    EXPECT_NE(legend->grab().toImage(), before) << "the legend shows the new grade";
}
