#include "ZelvoDialog/EditCtrl.h"

#include "ZelvoDialog/DlgItemHelpers.h"
#include "platform/dialogs/StandardControls.h"

#include <QTextCursor>

EditCtrl::EditCtrl(QWidget* parent) : QPlainTextEdit(parent) {
    zelvo::platform::setReportsOwnChanges(this);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { onTextChanged(); });
}

void EditCtrl::onTextChanged() {
    if (m_updating) return;
    const QTextCursor cursor = textCursor();
    const int anchor = cursor.anchor();
    const int position = cursor.position();
    std::string text;
    getWindowString(this, text);
    m_updating = true;
    zelvo::platform::setWindowText(this, text);
    QTextCursor restored = textCursor();
    const int size = static_cast<int>(toPlainText().size());
    restored.setPosition(std::min(anchor, size));
    restored.setPosition(std::min(position, size), QTextCursor::KeepAnchor);
    setTextCursor(restored);
    ensureCursorVisible();
    m_updating = false;
    zelvo::platform::notifyParent(this, zelvo::platform::Notify::Change);
}
