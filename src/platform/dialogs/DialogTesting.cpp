#include "platform/dialogs/DialogTesting.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

namespace zelvo::platform {

namespace {
ScriptedDialogs* g_current = nullptr;
}

ScriptedDialogs::ScriptedDialogs() : m_previous(g_current) { g_current = this; }

ScriptedDialogs::~ScriptedDialogs() { g_current = m_previous; }

ScriptedDialogs* ScriptedDialogs::current() { return g_current; }

void ScriptedDialogs::push(Action action) { m_actions.push_back(Entry{0, std::move(action)}); }

void ScriptedDialogs::push(int templateId, Action action) {
    m_actions.push_back(Entry{templateId, std::move(action)});
}

std::size_t ScriptedDialogs::beginRun(Dialog& dialog) {
    Run run;
    run.templateId = dialog.templateId();
    const std::size_t index = m_runs.size();
    if (m_actions.empty() || (m_actions.front().templateId != 0 && m_actions.front().templateId != dialog.templateId())) {
        // Nothing scripted for this dialog: it must not wait for a user.
        m_runs.push_back(run);
        dialog.endDialog(IDCANCEL);
        return index;
    }
    Action action = std::move(m_actions.front().action);
    m_actions.pop_front();
    run.scripted = true;
    m_runs.push_back(run);
    QDialog* window = dialog.window();
    const int limit = m_timeLimitMs;
    // A dialog may end before its action runs, and a dialog closed inside a
    // handler keeps its window until later: the window tells whether the dialog
    // object is still there (it lets go of its window before it goes).
    const auto stillRunning = [&dialog, window = QPointer<QDialog>(window)] {
        return window && Dialog::fromWidget(window) == &dialog && dialog.isModalRunning();
    };
    QTimer::singleShot(0, window, [this, &dialog, action = std::move(action), index, limit, window, stillRunning] {
        if (!stillRunning()) return;
        if (action) action(dialog);
        if (stillRunning()) {
            QTimer::singleShot(limit, window, [this, &dialog, index, stillRunning] {
                if (!stillRunning()) return;
                if (index < m_runs.size()) m_runs[index].timedOut = true;
                dialog.endDialog(IDCANCEL);
            });
        }
    });
    return index;
}

void ScriptedDialogs::endRun(std::size_t index, int result) {
    if (index < m_runs.size()) m_runs[index].result = result;
}

void processEventsUntilIdle(int maxMilliseconds) {
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(maxMilliseconds);
    QMetaObject::Connection idle;
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        idle = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &loop, [&loop] { loop.quit(); });
    // The first wait may come before anything was handled; run until a wait
    // follows handled events.
    QCoreApplication::processEvents();
    loop.exec();
    QObject::disconnect(idle);
}

void processEventsFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace zelvo::platform
