#pragma once
// Tells a window's owner when the window becomes active or inactive (by a click
// or otherwise). The owner holds it, not the window: a window is deleted after
// its owner has gone (at once or later), and its last deactivation must not
// reach an owner that no longer exists.
#include <QObject>
#include <functional>

class QWidget;

class WindowActivation : public QObject {
public:
    // Watches the window until either of them is deleted.
    WindowActivation(QWidget* window, std::function<void(bool active)> handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(bool)> m_handler;
};
