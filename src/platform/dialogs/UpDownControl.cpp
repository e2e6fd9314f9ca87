/*
 * Turns clicks on two arrow buttons, and Up or Down keys caught in the buddy through an event
 * filter, into single steps. Both ways go through clickArrow, which asks onDeltaPos, clamps the
 * result, writes it to the buddy if the style asks for it, and then notifies the dialog. The buddy
 * is held by QPointer, so it may be destroyed first.
 */
#include "platform/dialogs/UpDownControl.h"

#include "platform/dialogs/Controls.h"
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/DialogResource.h"
#include "platform/dialogs/StandardControls.h"

#include <QKeyEvent>
#include <QToolButton>
#include <algorithm>
#include <string>

namespace zelvo::platform {

UpDownControl::UpDownControl(QWidget* parent, unsigned style)
    : QWidget(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this)),
      m_setBuddyInt(style & ControlStyle::SetBuddyInt) {
    for (QToolButton* button : {m_up, m_down}) {
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
    }
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    m_up->setObjectName(QStringLiteral("up"));
    m_down->setObjectName(QStringLiteral("down"));
    connect(m_up, &QToolButton::clicked, this, [this] { clickArrow(true); });
    connect(m_down, &QToolButton::clicked, this, [this] { clickArrow(false); });
}

UpDownControl::~UpDownControl() {
    if (m_buddy) m_buddy->removeEventFilter(this);
}

void UpDownControl::setRange(int lower, int upper) {
    m_lower = lower;
    m_upper = upper;
    m_pos = clamp(m_pos);
}

int UpDownControl::clamp(int value) const {
    // The bounds are ordered first, because std::clamp requires low <= high and a range may run
    // downwards.
    return std::clamp(value, std::min(m_lower, m_upper), std::max(m_lower, m_upper));
}

void UpDownControl::setPos(int pos) { m_pos = clamp(pos); }

void UpDownControl::setBuddy(QWidget* buddy) {
    if (m_buddy) m_buddy->removeEventFilter(this);
    m_buddy = buddy;
    if (m_buddy) m_buddy->installEventFilter(this);
}

void UpDownControl::clickArrow(bool up) {
    const bool increasing = m_lower <= m_upper;
    DeltaPos notice;
    notice.pos = m_pos;
    // With a range of 10 to 0, increasing is false, so the up arrow gives -1 and the down arrow
    // +1.
    notice.delta = (up == increasing) ? 1 : -1;
    bool refused = false;
    runGuarded([&] { refused = onDeltaPos(notice); });
    if (refused) return;
    // Uses notice.pos, not m_pos, since onDeltaPos may have replaced the start.
    m_pos = clamp(notice.pos + notice.delta);
    if (m_setBuddyInt && m_buddy) setWindowText(m_buddy, std::to_string(m_pos));
    notifyParent(this, Notify::Scroll);
}

bool UpDownControl::onDeltaPos(DeltaPos&) { return false; }

void UpDownControl::resizeEvent(QResizeEvent*) {
    const int half = height() / 2;
    m_up->setGeometry(0, 0, width(), half);
    // The lower button takes the odd pixel: a height of 15 splits into 7 and 8.
    m_down->setGeometry(0, half, width(), height() - half);
}

bool UpDownControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_buddy && event->type() == QEvent::KeyPress && isEnabled()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            clickArrow(key == Qt::Key_Up);
            // The key is swallowed, so the buddy does not also act on it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zelvo::platform
