#pragma once
// The program closes its frame inside the application's run, which the close
// ends. A test closes it the same way, so that it leaves nothing behind for the
// tests after it: a close outside that run would leave the end of the run asked
// for, and every later event loop of the process would end at once.
#include "platform/ProgramEnd.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <functional>

namespace zelvo::test {

// Runs the close (of a frame that belongs to context) in the application's run,
// which ends with it also when the close is declined. The end of the program
// that a close without question asks of the whole process is forgotten after it,
// and so is the end of the run that closing the last window posts: handled in
// a later test, it would end every event loop of that test at once.
inline void closeInTheApplicationRun(QObject& context, const std::function<void()>& close) {
    QTimer::singleShot(0, &context, [&] {
        close();
        QCoreApplication::exit(0);
    });
    QCoreApplication::exec();
    zelvo::platform::forgetProgramEndRequest();
    QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::Quit);
}

} // namespace zelvo::test
