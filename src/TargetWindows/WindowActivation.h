#pragma once
// Tells a window's owner when the window becomes active or inactive (by a click
// or otherwise); the owner keeps it alive as long as the window.
#include <QObject>
#include <functional>

class QWidget;

class WindowActivation : public QObject {
public:
    // Installs itself on the window as a child of it.
    WindowActivation(QWidget* window, std::function<void(bool active)> handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(bool)> m_handler;
};
