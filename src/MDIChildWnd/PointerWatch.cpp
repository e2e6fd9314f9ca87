#include "MDIChildWnd/PointerWatch.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>

PointerWatch::PointerWatch() {
    if (QCoreApplication* application = QCoreApplication::instance()) application->installEventFilter(this);
}

PointerWatch::~PointerWatch() {
    if (QCoreApplication* application = QCoreApplication::instance()) application->removeEventFilter(this);
}

QPoint PointerWatch::globalPosition() const {
    if (!seen) seen = QCursor::pos();
    return *seen;
}

bool PointerWatch::eventFilter(QObject* watched, QEvent* event) {
    // The windows get every pointer event before their widgets pick the ones
    // they take: a widget that does not track the mouse gets no moves.
    if (!watched->isWindowType()) return false;
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        seen = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        break;
    case QEvent::Enter: seen = static_cast<QEnterEvent*>(event)->globalPosition().toPoint(); break;
    default: break;
    }
    return false;
}
