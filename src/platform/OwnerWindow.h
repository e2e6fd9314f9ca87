#pragma once
// The owner a window gets when it is made without a parent: the program's main
// window, as the dialogs of the program have always had. A desktop's window
// manager keeps an owned window above its owner, so a click on the chart never
// buries a toolbox, a list or a question under the main window.
class QWidget;

namespace zelvo::platform {

// The program's main window (its one QMainWindow), or null while there is none
// (before the frame exists, in tests without one).
QWidget* applicationMainWindow();

// Whether a window of the program that stays on top of the desktop shows (the
// progress window of a job, an alarm window kept above): a window made then is
// seen only if it stays on top too.
bool shownWindowStaysOnTop();

// The owner for a modal window made without a parent: the window it interrupts
// (the active one, or while that is hidden its nearest shown owner), else the
// main window (null when there is none of them).
QWidget* modalOwnerWindow();

} // namespace zelvo::platform
