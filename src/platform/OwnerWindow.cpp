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

QWidget* ownerWindowFor(QWidget* parent, const QWidget* self) {
    if (parent) return parent;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    QWidget* active = QApplication::activeWindow();
    if (active && active != self) return active;
    QWidget* main = applicationMainWindow();
    return main != self ? main : nullptr;
}

} // namespace zelvo::platform
