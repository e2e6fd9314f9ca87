/*
 * Wraps Qt's event dispatch so that an exception leaving a handler is reported and the event
 * counts as not handled.
 */
#include "app/GuardedApplication.h"

#include "platform/dialogs/Dialog.h"

#include <exception>

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        zelvo::platform::reportUiException(std::current_exception());
    }
    return false;
}
