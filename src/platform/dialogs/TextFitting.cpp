/*
 * Replaces each digit with the font's widest one: if that is 8, "10:25" becomes "88:88". Of
 * equally wide digits the lowest is taken.
 */
#include "platform/dialogs/TextFitting.h"

#include <QFontMetricsF>

namespace zelvo::platform {

QString withWidestFigures(const QString& text, const QFontMetricsF& metrics) {
    QChar widest = u'0';
    for (char16_t digit = u'1'; digit <= u'9'; ++digit)
        if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widest)) widest = QChar(digit);
    QString result = text;
    for (QChar& c : result)
        if (c >= u'0' && c <= u'9') c = widest;
    return result;
}

} // namespace zelvo::platform
