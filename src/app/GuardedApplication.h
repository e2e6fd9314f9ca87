#pragma once
// The plotter's Qt application: a failure that escapes an event handler is
// caught at the dispatch and reported like any other caught failure, so that no
// exception ever crosses the event loop.
#include <QApplication>

class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
