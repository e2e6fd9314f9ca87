#pragma once
// Dialog units: a horizontal unit is a quarter of the dialog font's average
// character width, a vertical unit an eighth of its height (the "base units").
// The classic dialog faces map to Liberation Sans, which has the same metrics.
#include <QFont>
#include <QRect>
#include <string>

namespace zelvo::platform {

struct BaseUnits {
    int x = 0;  // average character width, pixels
    int y = 0;  // character height, pixels
};

// The face a dialog font name stands for on this system ("MS Sans Serif",
// "MS Shell Dlg", "Arial", ... -> "Liberation Sans"; other names unchanged).
std::string mapFontFace(const std::string& face);

// The dialog font: the mapped face at the pixel height a point size has on a
// 96-dpi screen (8 pt -> 11 px).
QFont dialogFont(const std::string& face, int pointSize);

BaseUnits baseUnitsOf(const QFont& font);

// a * b / c rounded half away from zero (0 for c == 0).
int mulDiv(int a, int b, int c);

// A rectangle in dialog units (x, y, width, height) to pixels.
QRect dialogUnitsToPixels(const BaseUnits& units, int x, int y, int cx, int cy);

} // namespace zelvo::platform
