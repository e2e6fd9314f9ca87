#include "platform/OwnerWindow.h"

#include <QApplication>
#include <QMainWindow>

namespace zelvo::platform {

QWidget* applicationMainWindow() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<QMainWindow*>(top)) return main;
    return nullptr;
}

QWidget* modalOwnerWindow() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    if (QWidget* active = QApplication::activeWindow()) return active;
    return applicationMainWindow();
}

} // namespace zelvo::platform
