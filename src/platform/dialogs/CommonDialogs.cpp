/*
 * Opens Qt's colour dialog, or answers in its place from the innermost living script. Scripts form
 * a stack through g_colorScript and m_previous, so they must be destroyed in the reverse order of
 * their making. A cancelled dialog leaves the caller's colour as it was.
 */
#include "platform/dialogs/CommonDialogs.h"

#include <QColorDialog>
#include <QGuiApplication>

namespace zelvo::platform {

namespace {
ScriptedColorDialogs* g_colorScript = nullptr;
} // namespace

bool hasVisibleGui() {
    // With no application object the cast gives null too, so platformName is asked of a GUI
    // application only.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

ScriptedColorDialogs::ScriptedColorDialogs() : m_previous(g_colorScript) { g_colorScript = this; }

ScriptedColorDialogs::~ScriptedColorDialogs() { g_colorScript = m_previous; }

std::optional<COLORREF> ScriptedColorDialogs::answer(COLORREF preset) {
    // The preset is recorded even when no answer is left and the dialog counts as cancelled.
    m_presets.push_back(preset);
    if (m_answers.empty()) return std::nullopt;
    const std::optional<COLORREF> next = m_answers.front();
    m_answers.pop_front();
    return next;
}

bool chooseColor(QWidget* owner, COLORREF& colour) {
    if (g_colorScript) {
        const std::optional<COLORREF> chosen = g_colorScript->answer(colour);
        if (!chosen) return false;
        colour = *chosen;
        return true;
    }
    if (!hasVisibleGui()) return false;
    const QColor chosen = QColorDialog::getColor(QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)), owner);
    // QColorDialog reports Cancel as an invalid colour.
    if (!chosen.isValid()) return false;
    colour = RGB(chosen.red(), chosen.green(), chosen.blue());
    return true;
}

COLORREF customColor(int index) {
    const QColor colour = QColorDialog::customColor(index);
    return RGB(colour.red(), colour.green(), colour.blue());
}

void setCustomColor(int index, COLORREF colour) {
    QColorDialog::setCustomColor(index, QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
}

} // namespace zelvo::platform
