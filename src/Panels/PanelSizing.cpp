/*
 * Works out how much room texts need by measuring them in the fonts the panel draws with.
 * CellMeasure sizes one cell, captionedRowsSize combines cells into a column, and
 * sizeForEveryLanguage repeats such a layout once per language and keeps the largest result. The
 * sample texts come from the live text functions, so they follow the unit, decimals and position
 * settings in force at the call.
 */
#include "Panels/PanelSizing.h"

#include "LanguageManager/LanguageManager.h"
#include "Panels/DisplayCell.h"
#include "Panels/PanelGeometry.h"
#include "Panels/PanelTexts.h"
#include "Vector2D/GeoPos.h"
#include "platform/dialogs/TextFitting.h"
#include "Utility/StringUtility.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <vector>

namespace panels {

namespace {

QSizeF lineSize(const std::string& line, const QFont& font) {
    const QFontMetricsF metrics(font);
    const QString text = zelvo::platform::withWidestFigures(QString::fromStdWString(toWideString(line)), metrics);
    return metrics.size(Qt::TextSingleLine, text);
}

} // namespace

CellMeasure::CellMeasure(const LogFont& font) {
    LogFont caption = font;
    // Only the height differs between the two fonts; the face and other attributes are shared.
    caption.lfHeight = captionFontHeight(font.lfHeight);
    valueFont = panelFontFromLogFont(font);
    captionFont = panelFontFromLogFont(caption);
}

QSizeF CellMeasure::cell(const std::string& value, const std::string& caption) const {
    std::vector<QSizeF> lines;
    if (!caption.empty()) lines.push_back(lineSize(caption, captionFont));
    std::vector<std::string> pieces;
    splitString(value, '\n', pieces);
    for (const std::string& piece : pieces) lines.push_back(lineSize(piece, valueFont));
    double width = 0.0, height = 0.0;
    for (const QSizeF& line : lines) {
        width = std::max(width, line.width());
        height += line.height();
    }
    // Padding widens the cell but adds no height: a caption of 40 x 10 over value lines of 60 x 16
    // and 50 x 16 needs 68 x 42.
    return {width + 2 * CellPadding, height};
}

QSizeF captionedRowsSize(const CellMeasure& measure, const std::vector<std::pair<std::string, std::string>>& rows,
                         int rowCount) {
    double width = 0, height = 0;
    for (const auto& [caption, value] : rows) {
        const QSizeF both = measure.cell(value, caption);
        width = std::max(width, both.width());
        height = std::max(height, both.height());
    }
    // The tallest cell sets the height of every row and is rounded up before multiplying, so 26.4
    // over 9 rows gives 243. The list may hold more entries than rowCount when a row has
    // alternative texts.
    return {width, rowCount * std::ceil(height)};
}

namespace {
const GeoPos WidestPosition(88.8888, -178.8888);
constexpr double WidestBearing = 358.8;
constexpr double WidestDistance = 8888.8;
} // namespace

std::string widestPositionText() { return positionText(WidestPosition); }
std::string widestDisplayDatumText() { return displayDatumText(WidestPosition); }
std::string widestDirectionDistanceText() { return directionDistanceText(WidestBearing, WidestDistance); }
std::string widestDistanceText() { return distanceText(WidestDistance); }

QSize sizeForEveryLanguage(const std::function<QSizeF()>& layout, const QSize& floor) {
    LanguageManager::getInstance();
    double width = floor.width(), height = floor.height();
    for (const std::string& code : LanguageManager::languageCodes()) {
        // The override lives for one pass of the loop. The layout must therefore look up its texts
        // inside the callback, since text fetched earlier would stay in one language.
        const LanguageManager::LanguageOverride language(code);
        const QSizeF needed = layout();
        // Width and height grow separately: 120.2 x 80 and 110 x 90.5 with a floor of 100 x 100
        // give 121 x 100.
        width = std::max(width, needed.width());
        height = std::max(height, needed.height());
    }
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

} // namespace panels
