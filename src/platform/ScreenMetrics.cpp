#include "platform/ScreenMetrics.h"

#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <cmath>

namespace zelvo::platform {

int screenLogicalDpiY() {
    constexpr int kDefaultDpi = 96;
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app == nullptr || QThread::currentThread() != app->thread()) return kDefaultDpi;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return kDefaultDpi;
    const int dpi = static_cast<int>(std::lround(screen->logicalDotsPerInchY()));
    return dpi > 0 ? dpi : kDefaultDpi;
}

} // namespace zelvo::platform
