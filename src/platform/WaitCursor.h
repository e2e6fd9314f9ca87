#pragma once
// Shows the wait cursor while alive (nothing without a GUI application).
#include <QCursor>
#include <QGuiApplication>

namespace zelvo::platform {

class WaitCursor {
public:
    WaitCursor() : m_shown(qGuiApp != nullptr) {
        if (m_shown) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~WaitCursor() {
        if (m_shown) QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_shown;
};

} // namespace zelvo::platform
