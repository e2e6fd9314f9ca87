/*
 * Watches the events of one window and hands each activation or deactivation to the handler as
 * true or false.
 */
#include "TargetWindows/WindowActivation.h"

#include "platform/dialogs/Dialog.h"

#include <QEvent>
#include <QWidget>

WindowActivation::WindowActivation(QWidget* window, std::function<void(bool)> handler)
    : m_handler(std::move(handler)) {
    window->installEventFilter(this);
}

bool WindowActivation::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) {
        const bool active = event->type() == QEvent::WindowActivate;
        zelvo::platform::runGuarded([&] { m_handler(active); });
    }
    // False lets the event go on to the window itself.
    return false;
}
