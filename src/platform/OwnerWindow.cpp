#include "platform/OwnerWindow.h"

#include <QApplication>
#include <QMainWindow>

#include <algorithm>

namespace zelvo::platform {

QWidget* applicationMainWindow() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<QMainWindow*>(top)) return main;
    return nullptr;
}

bool shownWindowStaysOnTop() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    const QWidgetList tops = QApplication::topLevelWidgets();
    return std::any_of(tops.begin(), tops.end(), [](const QWidget* top) {
        return top->isVisible() && top->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    });
}

QWidget* modalOwnerWindow() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    if (QWidget* active = QApplication::activeWindow()) return active;
    return applicationMainWindow();
}

} // namespace zelvo::platform
