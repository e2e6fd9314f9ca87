/*
 * Exercises dialogs on real Qt windows: resizing dialogs, whose anchored controls follow the
 * window's size, and hosts that embed sub-dialogs on a placeholder control. Templates built in
 * code feed small test subclasses; anchors are registered in the constructor and sub-dialogs are
 * embedded while the host initialises, so both are in place before a test looks at the window.
 * Modal runs are driven by scripts queued before doModal(). A sub-dialog's end is observed through
 * its own fields and through one global counter, which the tests share.
 */
#include "ZelvoDialog/CResizingDialog.h"
#include "ZelvoDialog/ZelvoDialog.h"
#include "ZelvoDialog/ZelvoSubDialog.h"
#include "platform/MessageBox.h"
#include "platform/dialogs/DialogTesting.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSizeGrip>
#include <QTest>

#include <gtest/gtest.h>

using namespace zelvo::platform;

namespace {

constexpr int IDC_LABEL = 100, IDC_LIST = 101, IDC_STATUS = 102, IDC_WIDE = 103, IDC_TALL = 104, IDC_FIXED = 105,
              IDC_PLACE = 106, IDC_FIRST = 107, IDC_LAST = 108, IDC_SUBEDIT = 200, IDC_SUBCHECK = 201;

// Two statics share IDC_STATIC; the tests tell them apart by their position in the list, where
// index 0 is the first and index 1 the second.
DialogResource resizingTemplate() {
    DialogResource r;
    r.id = 700;
    r.caption = "Resizing";
    r.cx = 200;
    r.cy = 120;
    r.style = DialogStyle::Resizable;
    r.controls = {
        {IDC_STATIC, ControlKind::Static, 6, 6, 100, 8, "first static"},
        {IDC_STATIC, ControlKind::Static, 6, 90, 40, 8, "second static"},
        {IDC_LIST, ControlKind::ListBox, 6, 18, 120, 60, ""},
        {IDC_WIDE, ControlKind::Edit, 130, 18, 30, 14, ""},
        {IDC_TALL, ControlKind::Edit, 130, 40, 30, 14, ""},
        {IDC_FIXED, ControlKind::Edit, 165, 18, 30, 14, ""},
        {IDC_STATUS, ControlKind::Static, 6, 80, 100, 8, "status"},
        {IDOK, ControlKind::DefPushButton, 90, 100, 50, 14, "OK"},
        {IDCANCEL, ControlKind::PushButton, 145, 100, 50, 14, "Cancel"},
    };
    return r;
}

// Of the nine anchor calls, the one with no flags is dropped and the one for the unknown id 4242
// is kept, so anchors() holds eight entries. The constructor can register them because no window
// is needed yet.
class AnchoredDialog : public CResizingDialog {
public:
    AnchoredDialog() : CResizingDialog(resizingTemplate()) {
        anchorControl(IDC_LIST, GrowWidth | GrowHeight);
        anchorControl(IDC_STATIC, GrowWidth);  // the first static of id -1
        // Growing and moving along the same axis do not add up: with the window 40 wider, this
        // control widens by 40 and keeps its left edge.
        anchorControl(IDC_WIDE, GrowWidth | MoveRight);
        anchorControl(IDC_TALL, GrowHeight | MoveDown);
        anchorControl(IDC_STATUS, MoveDown);
        anchorControl(IDOK, MoveRight | MoveDown);
        anchorControl(IDCANCEL, MoveRight | MoveDown);
        anchorControl(IDC_FIXED, 0);  // ignored
        anchorControl(4242, MoveDown);  // no such control: skipped
    }
};

} // namespace

TEST(CResizingDialog, AnchoredControlsFollowTheSizeChange) {
    AnchoredDialog dlg;
    EXPECT_EQ(dlg.anchors().size(), 8u);
    // An entry packs the flags in the high word and the control id in the low word. Id -1 becomes
    // 0xFFFF there, and GrowWidth is 4.
    EXPECT_EQ(dlg.anchors()[1], (4u << 16) | 0xFFFFu);
    ASSERT_TRUE(dlg.create());
    QDialog* w = dlg.window();
    w->show();
    std::map<int, QRect> before;
    for (int id : {IDC_LIST, IDC_STATIC, IDC_WIDE, IDC_TALL, IDC_FIXED, IDC_STATUS, IDOK})
        before[id] = dlg.item(id)->geometry();
    const QRect secondStatic = dlg.controls()[1]->geometry();
    w->resize(w->size() + QSize(40, 30));
    processEventsUntilIdle();

    struct Expect {
        int id;
        QPoint move;
        QSize grow;
    };
    const Expect expected[] = {
        {IDC_LIST, {0, 0}, {40, 30}},  {IDC_STATIC, {0, 0}, {40, 0}},  {IDC_WIDE, {0, 0}, {40, 0}},
        {IDC_TALL, {0, 0}, {0, 30}},   {IDC_FIXED, {0, 0}, {0, 0}},    {IDC_STATUS, {0, 30}, {0, 0}},
        {IDOK, {40, 30}, {0, 0}},
    };
    for (const Expect& e : expected) {
        const QRect now = dlg.item(e.id)->geometry();
        EXPECT_EQ(now.topLeft(), before[e.id].topLeft() + e.move) << e.id;
        EXPECT_EQ(now.size(), before[e.id].size() + e.grow) << e.id;
    }
    EXPECT_EQ(dlg.controls()[1]->geometry(), secondStatic);  // only the first static of id -1 is anchored
    // The gripper sits in the lower right corner.
    EXPECT_EQ(dlg.gripperRect().bottomRight(), QPoint(w->width() - 1, w->height() - 1));
}

TEST(CResizingDialog, MinimiseRestoreAndTheCreationSizeChangeMoveNothing) {
    AnchoredDialog dlg;
    ASSERT_TRUE(dlg.create());
    QDialog* w = dlg.window();
    const QRect ok = dlg.item(IDOK)->geometry();
    EXPECT_EQ(dlg.minimumSize(), w->size());
    w->show();
    processEventsUntilIdle();
    // Minimising and restoring can bring size changes of their own. The OK button is anchored to
    // move both ways, so a size change wrongly counted would shift it.
    w->setWindowState(Qt::WindowMinimized);
    processEventsUntilIdle();
    w->setWindowState(Qt::WindowNoState);
    processEventsUntilIdle();
    EXPECT_EQ(dlg.item(IDOK)->geometry(), ok);
}

TEST(CResizingDialog, CannotBeMadeSmallerThanItsCreationSize) {
    AnchoredDialog dlg;
    ASSERT_TRUE(dlg.create());
    QDialog* w = dlg.window();
    const QSize created = w->size();
    w->show();
    w->resize(created - QSize(50, 50));
    EXPECT_EQ(w->size(), created);
    w->resize(created + QSize(10, 0));
    EXPECT_EQ(w->size(), created + QSize(10, 0));
    dlg.destroyWindow();
    EXPECT_EQ(dlg.minimumSize(), QSize(0, 0));  // a new window starts afresh
}

TEST(CResizingDialog, DraggingTheGripperSizesTheWindow) {
    AnchoredDialog dlg;
    ASSERT_TRUE(dlg.create());
    QDialog* w = dlg.window();
    w->show();
    processEventsUntilIdle();
    const QSize start = w->size();
    const QPoint corner(w->width() - 2, w->height() - 2);
    auto* grip = qobject_cast<QSizeGrip*>(w->childAt(corner));
    ASSERT_NE(grip, nullptr);
    const QPoint inGrip = grip->mapFrom(w, corner);
    QTest::mousePress(grip, Qt::LeftButton, {}, inGrip);
    // The event reports the left button as held, which makes the move a drag. The global position
    // matters too, since a QSizeGrip measures the drag on the screen and not in its own
    // coordinates, which shift as it moves.
    QMouseEvent move(QEvent::MouseMove, QPointF(inGrip + QPoint(30, 20)), grip->mapToGlobal(QPointF(inGrip + QPoint(30, 20))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grip, &move);
    QTest::mouseRelease(grip, Qt::LeftButton, {}, inGrip + QPoint(30, 20));
    EXPECT_EQ(w->size(), start + QSize(30, 20));
}

namespace {

DialogResource subTemplate(bool child = true) {
    DialogResource r;
    r.id = 710;
    r.cx = 100;
    r.cy = 40;
    r.fontName = "MS Shell Dlg";
    r.style = child ? DialogStyle::Child : 0u;
    r.controls = {{IDC_SUBEDIT, ControlKind::Edit, 6, 6, 60, 14, "sub"},
                  {IDC_SUBCHECK, ControlKind::CheckBox, 6, 24, 60, 10, "check"}};
    return r;
}

// The placeholder stands second in the list, between two edits, so that the tab order test can see
// the sub-dialog's controls take its place.
DialogResource hostTemplate() {
    DialogResource r;
    r.id = 720;
    r.cx = 200;
    r.cy = 120;
    r.controls = {
        {IDC_FIRST, ControlKind::Edit, 6, 6, 60, 14, ""},
        {IDC_PLACE, ControlKind::Frame, 6, 24, 120, 50, ""},
        {IDC_LAST, ControlKind::Edit, 6, 80, 60, 14, ""},
        {IDOK, ControlKind::DefPushButton, 90, 100, 50, 14, "OK"},
        {IDCANCEL, ControlKind::PushButton, 145, 100, 50, 14, "Cancel"},
    };
    return r;
}

// Kept outside the class because a destroyed sub-dialog can no longer be asked.
int g_subDestructions = 0;

class CountingSub : public ZelvoSubDialog {
public:
    explicit CountingSub(bool child = true) : ZelvoSubDialog(subTemplate(child)) {}
    ~CountingSub() override { ++g_subDestructions; }
    std::string text;
    int destroyCalls = 0;

protected:
    // Runs while the edit control still exists, so the text can be copied out; once the window is
    // gone, these fields tell what it held.
    void onDestroy() override {
        text = itemText(IDC_SUBEDIT);
        ++destroyCalls;
    }
};

// The placeholder id is a parameter so that a test can name one missing from the template, and
// embedded records the outcome for checking after create().
class ZelvoHostDialog : public ZelvoDialog {
public:
    explicit ZelvoHostDialog(int placeholder = IDC_PLACE) : ZelvoDialog(hostTemplate()), m_placeholder(placeholder) {}
    bool embedded = false;
    std::unique_ptr<ZelvoSubDialog> leftOver;

protected:
    bool onInitDialog() override {
        ZelvoDialog::onInitDialog();
        std::unique_ptr<ZelvoSubDialog> sub = std::make_unique<CountingSub>();
        // On success the host takes the sub-dialog over and finds it by the placeholder's id. On
        // failure sub still owns it, which is why it can be moved to leftOver.
        embedded = embedSubDialog(sub, m_placeholder);
        if (embedded)
            findSubDialog(m_placeholder)->window()->show();
        else
            leftOver = std::move(sub);
        return true;
    }

private:
    int m_placeholder;
};

} // namespace

TEST(ZelvoDialog, EmbedsTheSubDialogOnThePlaceholderAndInItsTabPlace) {
    ZelvoHostDialog host;
    ASSERT_TRUE(host.create());
    ASSERT_TRUE(host.embedded);
    auto* sub = host.findSubDialogAs<CountingSub>(IDC_PLACE);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(host.findSubDialog(IDC_FIRST), nullptr);
    // The numbers are the placeholder's rectangle in the template; the host converts them to
    // pixels, so the expected place is not tied to one font size.
    EXPECT_EQ(sub->window()->geometry(), host.mapDialogRect(6, 24, 120, 50));
    EXPECT_EQ(sub->window()->parentWidget(), host.window());
    EXPECT_FALSE(host.isItemVisible(IDC_PLACE));
    std::vector<int> ids;
    for (QWidget* w : host.tabOrder()) ids.push_back(controlId(w));
    // IDC_PLACE itself is absent: the sub-dialog's two controls fill its slot between the two
    // edits.
    EXPECT_EQ(ids, (std::vector<int>{IDC_FIRST, IDC_SUBEDIT, IDC_SUBCHECK, IDC_LAST, IDOK, IDCANCEL}));
}

TEST(ZelvoDialog, EmbeddingOnAMissingPlaceholderCreatesAndRegistersNothing) {
    ZelvoHostDialog host(4242);
    ASSERT_TRUE(host.create());
    EXPECT_FALSE(host.embedded);
    ASSERT_NE(host.leftOver, nullptr);  // still the caller's
    EXPECT_FALSE(host.leftOver->hasWindow());
    EXPECT_EQ(host.findSubDialog(4242), nullptr);
}

TEST(ZelvoDialog, EnterAndEscapeInsideASubDialogDoNotCloseIt) {
    ScriptedDialogs script;
    script.push([](Dialog& d) {
        auto& host = static_cast<ZelvoHostDialog&>(d);
        ZelvoSubDialog* sub = host.findSubDialog(IDC_PLACE);
        QWidget* edit = sub->item(IDC_SUBEDIT);
        QTest::keyClick(edit, Qt::Key_Escape);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(sub->hasWindow());
        EXPECT_TRUE(sub->window()->isVisible());
        EXPECT_TRUE(d.isModalRunning());
        sub->setItemText(IDC_SUBEDIT, "typed");
        // Escape in a control of the host itself cancels the host.
        QTest::keyClick(d.item(IDC_FIRST), Qt::Key_Escape);
    });
    ZelvoHostDialog host;
    // IDCANCEL comes from the last Escape. Had Return in the sub-dialog reached the host's default
    // button, the result would have been IDOK.
    EXPECT_EQ(host.doModal(), IDCANCEL);
    auto* sub = host.findSubDialogAs<CountingSub>(IDC_PLACE);
    ASSERT_NE(sub, nullptr);
    // The sub-dialog outlives the host's window; what it saw at its end is kept.
    EXPECT_FALSE(sub->hasWindow());
    EXPECT_EQ(sub->text, "typed");
    EXPECT_EQ(sub->destroyCalls, 1);
}

TEST(ZelvoDialog, DestroyingTheHostDeletesEachSubDialogOnce) {
    // Other tests destroy CountingSub objects too, so the count starts from zero here.
    g_subDestructions = 0;
    {
        ScriptedDialogs script;
        script.push([](Dialog& d) { d.endDialog(IDOK); });
        ZelvoHostDialog host;
        EXPECT_EQ(host.doModal(), IDOK);
        // Ending the modal run destroys the window but not the sub-dialog object, which goes with
        // the host object at the end of the block.
        EXPECT_EQ(g_subDestructions, 0);
    }
    EXPECT_EQ(g_subDestructions, 1);
    {
        ZelvoHostDialog host;  // a host destroyed while its window is open
        ASSERT_TRUE(host.create());
    }
    EXPECT_EQ(g_subDestructions, 2);
}

TEST(ZelvoDialog, ASubDialogWithoutTheChildStyleShowsTheFatalBox) {
    ScriptedMessageBoxes boxes;
    CountingSub sub(false);
    ASSERT_TRUE(sub.create());
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "ZelvoSubDialog is NOT a child!");
    EXPECT_EQ(boxes.boxes()[0].caption, "FATAL ERROR");
    EXPECT_EQ(boxes.boxes()[0].type, MB_ICONHAND | MB_TASKMODAL);
    EXPECT_TRUE(sub.hasWindow());  // the window still exists
}
