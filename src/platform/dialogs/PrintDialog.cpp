/*
 * Lets the user set up a QPrinter through the print dialog, or lets a script do so. An installed
 * script decides alone; without one, a missing GUI counts as Cancel.
 */
#include "platform/dialogs/PrintDialog.h"

#include "platform/dialogs/CommonDialogs.h"

#include <QPrintDialog>
#include <QPrinter>

namespace zelvo::platform {

namespace {
ScriptedPrintDialogs* g_printScript = nullptr;
} // namespace

ScriptedPrintDialogs::ScriptedPrintDialogs() : m_previous(g_printScript) { g_printScript = this; }

ScriptedPrintDialogs::~ScriptedPrintDialogs() { g_printScript = m_previous; }

bool ScriptedPrintDialogs::answer(QPrinter& printer) {
    // Counted before the queue is looked at, so cancelled dialogs count too.
    ++m_shown;
    if (m_answers.empty()) return false;
    // Removed from the queue before it runs, so a dialog opened by the answer takes the next one.
    // An empty function cancels.
    const Answer next = std::move(m_answers.front());
    m_answers.pop_front();
    return next && next(printer);
}

bool choosePrinter(QWidget* owner, QPrinter& printer) {
    if (g_printScript) return g_printScript->answer(printer);
    if (!hasVisibleGui()) return false;
    QPrintDialog dialog(&printer, owner);
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintCollateCopies |
                      QAbstractPrintDialog::PrintShowPageSize);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace zelvo::platform
