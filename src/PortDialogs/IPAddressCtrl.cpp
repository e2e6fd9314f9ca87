/*
 * Builds an address entry from four line edits with dot labels between them and offers their
 * content as four numbers or as one dotted text. User edits arrive through the signals of the
 * fields and lead to clamping and moving on, while focus, key and mouse events pass through
 * eventFilter first, which takes some of them away from the fields. Three members carry state from
 * one event to the next: the field a click is entering, whether that click selects, and the field
 * a third digit moved to.
 */
#include "PortDialogs/IPAddressCtrl.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <utility>

namespace {

constexpr int FieldCount = 4;
constexpr int FieldMaximum = 255;

} // namespace

IPAddressCtrl::IPAddressCtrl(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Up to three digits or nothing pass, so 256 to 999 can be typed and is brought down later by
    // clampField.
    auto* validator = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), this);
    for (int i = 0; i < FieldCount; ++i) {
        if (i > 0) {
            auto* dot = new QLabel(QStringLiteral("."), this);
            dot->setAlignment(Qt::AlignCenter);
            layout->addWidget(dot);
        }
        auto* edit = new QLineEdit(this);
        edit->setValidator(validator);
        edit->setMaxLength(3);
        edit->setAlignment(Qt::AlignCenter);
        edit->setObjectName(QStringLiteral("ipField%1").arg(i));
        edit->installEventFilter(this);
        // textEdited reports the user's edits but not setText, so filling the fields from code
        // does not move the focus.
        connect(edit, &QLineEdit::textEdited, this, [this, i] { fieldEdited(i); });
        connect(edit, &QLineEdit::editingFinished, this, [this, i] { clampField(i); });
        layout->addWidget(edit, 1);
        m_fields[static_cast<std::size_t>(i)] = edit;
    }
    setFocusProxy(m_fields[0]);
}

// The fields outlive this object's own destructor (QWidget deletes its children
// later) and may still report a lost focus: they must not call back into it.
IPAddressCtrl::~IPAddressCtrl() {
    for (QLineEdit* edit : m_fields) {
        edit->removeEventFilter(this);
        edit->disconnect(this);
    }
}

QLineEdit* IPAddressCtrl::field(int index) const {
    return (index >= 0 && index < FieldCount) ? m_fields[static_cast<std::size_t>(index)] : nullptr;
}

void IPAddressCtrl::setAddress(std::uint8_t field0, std::uint8_t field1, std::uint8_t field2, std::uint8_t field3) {
    const std::uint8_t values[FieldCount] = {field0, field1, field2, field3};
    for (int i = 0; i < FieldCount; ++i) field(i)->setText(QString::number(values[i]));
}

// A field still being edited may hold more than 255, so the value is limited here too: the fields
// 10, blank, 300 and 1 give 10, 0, 255 and 1, and the result is 3.
int IPAddressCtrl::getAddress(std::uint8_t& field0, std::uint8_t& field1, std::uint8_t& field2,
                              std::uint8_t& field3) const {
    std::uint8_t* out[FieldCount] = {&field0, &field1, &field2, &field3};
    int filled = 0;
    for (int i = 0; i < FieldCount; ++i) {
        const QString text = field(i)->text();
        if (text.isEmpty()) {
            *out[i] = 0;
            continue;
        }
        ++filled;
        *out[i] = static_cast<std::uint8_t>(std::min(text.toInt(), FieldMaximum));
    }
    return filled;
}

bool IPAddressCtrl::isBlank() const {
    for (int i = 0; i < FieldCount; ++i)
        if (!field(i)->text().isEmpty()) return false;
    return true;
}

void IPAddressCtrl::clearAddress() {
    for (int i = 0; i < FieldCount; ++i) field(i)->clear();
}

std::optional<std::string> IPAddressCtrl::accessText() const {
    std::string text;
    for (int i = 0; i < FieldCount; ++i) {
        if (i > 0) text += '.';
        text += field(i)->text().toStdString();
    }
    return text;
}

bool IPAddressCtrl::accessSetText(const std::string& text) {
    const QStringList parts = QString::fromStdString(text).split(QLatin1Char('.'));
    if (parts.size() != FieldCount) return false;
    for (const QString& part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        if (!part.isEmpty() && (!ok || value < 0 || value > FieldMaximum || part.size() > 3)) return false;
    }
    for (int i = 0; i < FieldCount; ++i) field(i)->setText(parts[i]);
    return true;
}

int IPAddressCtrl::indexOf(const QObject* object) const {
    for (int i = 0; i < FieldCount; ++i)
        if (m_fields[static_cast<std::size_t>(i)] == object) return i;
    return -1;
}

void IPAddressCtrl::clampField(int index) {
    QLineEdit* edit = field(index);
    if (!edit->text().isEmpty() && edit->text().toInt() > FieldMaximum) edit->setText(QString::number(FieldMaximum));
}

// The caller makes sure that a next field exists; after the last one, field() gives null.
void IPAddressCtrl::moveOn(int index) {
    clampField(index);
    field(index + 1)->setFocus(Qt::TabFocusReason);
    field(index + 1)->selectAll();
}

void IPAddressCtrl::fieldEdited(int index) {
    QLineEdit* edit = field(index);
    // The caret test limits the step to typing at the end: a 2 typed between 1 and 5 gives 125
    // with the caret at 2, and the focus stays.
    if (edit->text().size() == 3 && edit->cursorPosition() == 3 && index + 1 < FieldCount) {
        moveOn(index);
        m_movedOnByDigit = index + 1;
    }
}

// True when the key is taken here.
bool IPAddressCtrl::keyPressed(int index, const QKeyEvent& key) {
    // The mark holds for one key press. When 192 and a dot are typed in field 0, the 2 moves on to
    // field 1 and marks it, and the dot arrives there and is swallowed. A digit typed there
    // instead clears the mark, so a later dot moves on again.
    const bool movedOnByDigit = m_movedOnByDigit == index;
    m_movedOnByDigit = -1;
    QLineEdit* edit = field(index);
    if (key.text() == QStringLiteral(".")) {
        // A dot closes the field and moves on; in an empty field it does nothing.
        if (!movedOnByDigit && !edit->text().isEmpty() && index + 1 < FieldCount) moveOn(index);
        return true;
    }
    if (key.key() == Qt::Key_Backspace && edit->cursorPosition() == 0 && !edit->hasSelectedText() && index > 0) {
        QLineEdit* previous = field(index - 1);
        previous->setFocus(Qt::BacktabFocusReason);
        // Entering the field selected its whole text; setting the caret drops that selection, so
        // the next Backspace deletes no more than the last digit.
        previous->setCursorPosition(static_cast<int>(previous->text().size()));
        return true;
    }
    return false;
}

// The focus comes before the press that brought it: the press, its moves and its
// release are taken here, so that the selection stays whole. A click into the
// field that has the focus places the caret as usual.
bool IPAddressCtrl::mouseEvent(int index, const QEvent& event) {
    switch (event.type()) {
    case QEvent::MouseButtonPress:
        if (m_enteringByClick != index) return false;
        m_enteringByClick = -1;
        m_clickSelects = true;
        field(index)->selectAll();
        return true;
    case QEvent::MouseMove: return m_clickSelects;
    case QEvent::MouseButtonRelease: return std::exchange(m_clickSelects, false);
    default: return false;
    }
}

bool IPAddressCtrl::eventFilter(QObject* watched, QEvent* event) {
    const int index = indexOf(watched);
    if (index < 0) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        switch (static_cast<QFocusEvent*>(event)->reason()) {
        case Qt::MouseFocusReason: m_enteringByClick = index; [[fallthrough]];
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
        case Qt::OtherFocusReason: field(index)->selectAll(); break;
        // Other reasons, such as the window becoming active again, leave caret and selection as
        // they were.
        default: break;
        }
        break;
    case QEvent::FocusOut:
        // The mark must not outlive the focus, or a later press could be mistaken for the one that
        // entered the field.
        if (m_enteringByClick == index) m_enteringByClick = -1;
        break;
    case QEvent::KeyPress:
        if (keyPressed(index, *static_cast<QKeyEvent*>(event))) return true;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        if (mouseEvent(index, *event)) return true;
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}
