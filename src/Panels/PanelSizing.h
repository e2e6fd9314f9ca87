#pragma once
// The default size of a panel: what its cells need to show every text whole in
// the panel's font, in every shipped language, with the widest figures of the
// font. A panel lays its cells out for the texts its cells would show (built
// with the same text functions as its live values); the sizing measures them
// language by language and keeps the largest size.
#include "platform/WinTypes.h"

#include <QFont>
#include <QSize>
#include <QSizeF>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace panels {

// A cell's text a little inside its edges.
inline constexpr double CellPadding = 4.0;

class CellMeasure {
public:
    explicit CellMeasure(const LogFont& valueFont);
    // The size a cell needs to show the value's lines ('\n' between them) and
    // the caption over them, when there is one, whole and stacked: the widest
    // line and the sum of the line heights. Every digit counts as the font's
    // widest.
    QSizeF cell(const std::string& value, const std::string& caption = {}) const;

private:
    QFont valueFont;
    QFont captionFont;
};

// A column of equal rows, each a caption with its value (caption text, value
// text), each row high enough for the cell to lay the caption over the value,
// the narrower of its two layouts.
QSizeF captionedRowsSize(const CellMeasure& measure, const std::vector<std::pair<std::string, std::string>>& rows,
                         int rowCount);

// The texts with the most figures the panels show, built as the live ones are
// (far north and west, a bearing of three figures, a distance of thousands).
std::string widestPositionText();
std::string widestDisplayDatumText();
std::string widestDirectionDistanceText();
std::string widestDistanceText();

// The largest size the layout gives over the shipped languages (each language's
// texts current in turn), rounded up, never smaller than the floor.
QSize sizeForEveryLanguage(const std::function<QSizeF()>& layout, const QSize& floor);

} // namespace panels
