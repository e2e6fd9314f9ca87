#include "platform/OwnerWindow.h"

#include <QApplication>
#include <QMainWindow>
#include <QWindow>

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
        if (!top->isVisible()) return false;
        // A window kept above while it shows may say so on its native window only.
        const QWindow* handle = top->windowHandle();
        return top->windowFlags().testFlag(Qt::WindowStaysOnTopHint) ||
               (handle && handle->flags().testFlag(Qt::WindowStaysOnTopHint));
    });
}

QWidget* modalOwnerWindow() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    // A window just hidden stays the active one until another is activated, and
    // a dialog's hidden window is deleted later together with the windows it
    // owns: a modal window made now would end with it. Its nearest shown owner
    // is the window the new one interrupts.
    for (QWidget* window = QApplication::activeWindow(); window != nullptr;
         window = window->parentWidget() != nullptr ? window->parentWidget()->window() : nullptr)
        if (window->isVisible()) return window;
    return applicationMainWindow();
}

} // namespace zelvo::platform
