/*
 * Closes the window at once, but leaves freeing the object to a queued call on the application.
 */
#include "ZelvoDialog/DeferredDelete.h"

#include "platform/dialogs/Dialog.h"

#include <QCoreApplication>
#include <QMetaObject>

void deleteDialogLater(zelvo::platform::Dialog* dialog) {
    if (!dialog) return;
    dialog->destroyWindow();
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) {
        delete dialog;
        return;
    }
    // Queued even within one thread: a direct call would free the dialog while its own handler is
    // still running.
    QMetaObject::invokeMethod(application, [dialog] { delete dialog; }, Qt::QueuedConnection);
}
