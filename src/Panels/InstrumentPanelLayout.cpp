/*
 * Places a panel's cells in equal rows to the right of the status strip.
 */
#include "Panels/InstrumentPanelLayout.h"

#include "Panels/DisplayCell.h"
#include "Panels/StatusBitmaps.h"

namespace panels {

void layoutStripRows(const QWidget* panelWindow, const std::vector<DisplayCell*>& rows) {
    // Without rows the division below would be by zero.
    if (!panelWindow || rows.empty()) return;
    const int width = panelWindow->width() - StatusStripWidth;
    // Integer division leaves the remainder at the bottom: 59 over three rows gives 19 each and 2
    // pixels spare.
    const int row = panelWindow->height() / static_cast<int>(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i]) rows[i]->setGeometry(StatusStripWidth, static_cast<int>(i) * row, width, row);
}

} // namespace panels
