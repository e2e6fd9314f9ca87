#pragma once
// The alarm window in sight whatever the desktop does: what the manager
// offers and does with a window kept above (read from the X server, never
// inferred from the manager's name), what of a window the screen shows as the
// X server stacks the windows, and the means a client has to bring a window
// forward without handing it the keys.
#include <QWindow>

class QWidget;

namespace zelvo::platform {

// Whether the manager that runs offers to keep a window above the others
// (_NET_WM_STATE_ABOVE among the hints it supports).
bool managerOffersKeepAbove();
// Whether the manager keeps the shown top-level window above the others: it
// says so in the window's _NET_WM_STATE.
bool keptAboveByManager(WId window);
// The share (0 to 1) of the shown top-level window, with its frame, that no
// other shown window lies over, as the X server stacks them. Only windows
// that should not cover it count: with ownWindowsOnly, the program's own
// windows that are neither modal nor kept on top themselves; else any other
// program's too. 1 where the program does not show on X.
double shareInSight(const QWidget& window, bool ownWindowsOnly);
// Asks to restack the shown top-level window above the others, as ICCCM lets
// a client ask; the manager decides. Unlike an activation it takes no keys.
void askToRaise(WId window);

// Brings the shown top-level window into sight at the navigator's need (a
// new alarm) without handing it the keys: a window in sight (kept above by
// the manager, nothing of the program's over it) is left as it stands; where
// something lies over it, it asks to restack it, and where that was not
// granted once the manager has turned to it, withdraws it and maps it anew,
// refusing the keys until the navigator presses on it: every manager puts a
// window it maps on top. A covered window also asks for the navigator's
// attention (the urgency hint). Where the program shows on a platform whose
// windows it cannot stack (native Wayland), mapping it anew is all there is.
void bringIntoSightWithoutActivating(QWidget& window);
// While the top-level window shows, on a desktop whose manager does not keep
// it above: whenever another window of the program (the chart, a list, a
// panel; not a question or a modal dialog) is stacked over it, as a click on
// the chart does, asks to restack it above again. Ends with the window.
void keepAboveTheProgramsWindows(QWidget& window);

} // namespace zelvo::platform
