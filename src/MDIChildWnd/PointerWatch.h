#pragma once
// Where the pointer was last seen over any window of the program, taken from
// the pointer's own events as the window system delivers them: nobody asks the
// X server, which would hold the GUI thread for a round trip each time. Over
// another program's window it stays where the pointer left the program's.
#include <QObject>
#include <QPoint>

#include <optional>

class PointerWatch : public QObject {
public:
    PointerWatch();
    ~PointerWatch() override;
    PointerWatch(const PointerWatch&) = delete;
    PointerWatch& operator=(const PointerWatch&) = delete;

    // On the screen. Before any event was seen the system is asked once.
    QPoint globalPosition() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    mutable std::optional<QPoint> seen;
};
