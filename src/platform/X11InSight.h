#pragma once
// The alarm window in sight whatever the desktop does: what the manager does
// with a window kept above, and what of a window the screen shows as the X
// server stacks the windows, as the desktop's record has them; and the means a
// client has to bring a window forward without handing it the keys.
class QWidget;

namespace zelvo::platform {

// Brings the shown top-level window into sight at the navigator's need (a
// new alarm) without handing it the keys: a window in sight (kept above by
// the manager, nothing of the program's over it) is left as it stands; where
// something lies over it, it asks to restack it, and where the manager turned
// to that without granting it, withdraws it and maps it anew, refusing the
// keys until the navigator presses on it: every manager puts a window it maps
// on top. A covered window also asks for the navigator's attention (the
// urgency hint). Where the program shows on a platform whose windows it
// cannot stack (native Wayland), mapping it anew is all there is.
void bringIntoSightWithoutActivating(QWidget& window);
// While the top-level window shows, on a desktop whose manager does not keep
// it above: whenever another window of the program (the chart, a list, a
// panel; not a question or a modal dialog) is stacked over it, as a click on
// the chart does, asks to restack it above again.
void keepAboveTheProgramsWindows(QWidget& window);

} // namespace zelvo::platform
