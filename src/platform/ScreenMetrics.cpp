/*
 * Answers size and dpi questions about the primary screen through Qt. The two size functions ask a
 * process-wide override pointer first, then the screen, then give a fallback; the dpi function
 * knows no override. Each override object saves the pointer it found and puts it back when it
 * ends, which makes a stack.
 */
#include "platform/ScreenMetrics.h"

#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <cmath>

namespace zelvo::platform {

namespace {
ScopedScreenPixelsOverride* g_pixelsOverride = nullptr;
ScopedScreenMillimetresOverride* g_millimetresOverride = nullptr;

const QScreen* primaryScreenOfGuiThread() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // QScreen belongs to the GUI thread, so a call from another thread, or without a
    // QGuiApplication, gets null and the caller takes its fallback.
    if (app == nullptr || QThread::currentThread() != app->thread()) return nullptr;
    return QGuiApplication::primaryScreen();
}
} // namespace

int screenLogicalDpiY() {
    constexpr int kDefaultDpi = 96;
    const QScreen* screen = primaryScreenOfGuiThread();
    if (screen == nullptr) return kDefaultDpi;
    // Rounded, not cut: 95.6 gives 96, not 95.
    const int dpi = static_cast<int>(std::lround(screen->logicalDotsPerInchY()));
    return dpi > 0 ? dpi : kDefaultDpi;
}

ScreenPixels primaryScreenPixels() {
    if (g_pixelsOverride != nullptr) return g_pixelsOverride->pixels();
    const QScreen* screen = primaryScreenOfGuiThread();
    if (screen == nullptr) return ScreenPixels{1024, 768};
    const QSize size = screen->size();
    return ScreenPixels{size.width(), size.height()};
}

ScopedScreenPixelsOverride::ScopedScreenPixelsOverride(int width, int height)
    : m_pixels{width, height}, m_previous(g_pixelsOverride) {
    g_pixelsOverride = this;
}

ScopedScreenPixelsOverride::~ScopedScreenPixelsOverride() {
    // Overrides must end in reverse order of creation, or this brings back a pointer that no
    // longer fits.
    g_pixelsOverride = m_previous;
}

std::optional<ScreenMillimetres> primaryScreenMillimetres() {
    if (g_millimetresOverride != nullptr) return g_millimetresOverride->size();
    const QScreen* screen = primaryScreenOfGuiThread();
    if (screen == nullptr) return std::nullopt;
    const QSizeF size = screen->physicalSize();
    const ScreenMillimetres reported{static_cast<int>(std::lround(size.width())),
                                     static_cast<int>(std::lround(size.height()))};
    // Checked after rounding, so 0.4 mm counts as 0; one missing side discards both.
    if (reported.width <= 0 || reported.height <= 0) return std::nullopt;
    return reported;
}

ScopedScreenMillimetresOverride::ScopedScreenMillimetresOverride(std::optional<ScreenMillimetres> size)
    : m_size(size), m_previous(g_millimetresOverride) {
    g_millimetresOverride = this;
}

ScopedScreenMillimetresOverride::~ScopedScreenMillimetresOverride() {
    g_millimetresOverride = m_previous;
}

} // namespace zelvo::platform
