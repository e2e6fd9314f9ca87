#pragma once
// What a field must hold to show a text whole whatever its figures are: the
// text with every digit the one the font draws widest.
#include <QString>

class QFontMetricsF;

namespace zelvo::platform {

QString withWidestFigures(const QString& text, const QFontMetricsF& metrics);

} // namespace zelvo::platform
