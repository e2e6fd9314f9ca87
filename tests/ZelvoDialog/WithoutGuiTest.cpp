// Jobs and tools may run without the GUI application object: the progress window
// and dialogs then have no window and every call does nothing.
#include "ZelvoDialog/CProgressWnd.h"
#include "ZelvoDialog/SimpleInputDialog.h"

#include <gtest/gtest.h>

TEST(WithoutGui, TheProgressWindowHasNoWindowAndCallsDoNothing) {
    CProgressWnd progress(nullptr, "Job");
    EXPECT_FALSE(progress.hasWindow());
    progress.setRange(0, 10, 1);
    EXPECT_EQ(progress.setPos(5), 0);
    EXPECT_EQ(progress.getPos(), 0);
    progress.setText("%d", 3);
    EXPECT_EQ(progress.text(), "");
    EXPECT_FALSE(progress.peekAndPump(true));
    progress.DestroyWindow();
}

TEST(WithoutGui, AModalDialogCannotRun) {
    SimpleInputDialog dlg;
    EXPECT_EQ(dlg.doModal(), -1);
    EXPECT_FALSE(dlg.hasWindow());
}
