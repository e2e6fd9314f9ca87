#pragma once
// Up and down arrows that step a position within a range and, optionally, a
// buddy control. Before every step the control asks onDeltaPos(), which may
// change the step's start or refuse it (a derived control steps its buddy's value
// itself this way).
#include <QPointer>
#include <QWidget>

class QToolButton;

namespace zelvo::platform {

class UpDownControl : public QWidget {
public:
    struct DeltaPos {
        int pos = 0;    // the position before the step
        int delta = 0;  // +1 / -1 for one arrow click
    };

    explicit UpDownControl(QWidget* parent, unsigned style = 0);
    ~UpDownControl() override;

    // When lower > upper the up arrow decreases the position.
    void setRange(int lower, int upper);
    int lower() const { return m_lower; }
    int upper() const { return m_upper; }
    void setPos(int pos);           // clamped to the range; no notification
    int pos() const { return m_pos; }
    // Up and Down keys in the buddy step the control too.
    void setBuddy(QWidget* buddy);
    QWidget* buddy() const { return m_buddy; }

    // One click on the up arrow (up = true) or the down arrow.
    void clickArrow(bool up);

protected:
    // The change notice: a derived control may change `notice`; true refuses the
    // step. The new position is notice.pos + notice.delta, clamped to the range.
    virtual bool onDeltaPos(DeltaPos& notice);
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int clamp(int value) const;
    QToolButton* m_up;
    QToolButton* m_down;
    QPointer<QWidget> m_buddy;
    int m_lower = 0;
    int m_upper = 100;
    int m_pos = 0;
    bool m_setBuddyInt = false;
};

} // namespace zelvo::platform
