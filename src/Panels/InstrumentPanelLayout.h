#pragma once
// The layout the instrument panels share: their cells right of the 16-pixel
// status strip, one under the other, each client-height / rows high.
#include <vector>

class DisplayCell;
class QWidget;

namespace panels {

// Row i of n at y = i x (height / n); a null cell keeps its row empty.
void layoutStripRows(const QWidget* panelWindow, const std::vector<DisplayCell*>& rows);
// The y of a 16-pixel ball centred in a height (integer halving).
inline int ballRowCentred(int height) { return height / 2 - 8; }

} // namespace panels
