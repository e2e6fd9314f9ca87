/*
 * Rewrites the whole text after each change: onTextChanged filters it, sets it again, restores the
 * selection and then notifies the parent, which therefore sees only the finished text. Setting the
 * text raises textChanged again, and m_updating makes that nested call return at once.
 */
#include "ZelvoDialog/EditCtrl.h"

#include "ZelvoDialog/DlgItemHelpers.h"
#include "platform/dialogs/DialogResource.h"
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
    int keptAnchor = anchor;
    int keptPosition = position;
    if (!m_accepted.isEmpty()) {
        const QString typed = QString::fromStdString(text);
        // A capitals-only edit makes pasted small letters capitals below; they count as such.
        const bool capitals = zelvo::platform::controlStyle(this) & zelvo::platform::ControlStyle::Uppercase;
        QString kept;
        for (int i = 0; i < typed.size(); ++i) {
            const QChar c = capitals ? typed[i].toUpper() : typed[i];
            if (m_accepted.contains(c)) {
                kept += typed[i];
                continue;
            }
            // Each dropped character before an end of the selection moves that end back by one:
            // with digits accepted, "1a2" and the caret at 3 become "12" and 2.
            if (i < anchor) --keptAnchor;
            if (i < position) --keptPosition;
        }
        text = kept.toStdString();
    }
    m_updating = true;
    zelvo::platform::setWindowText(this, text);
    QTextCursor restored = textCursor();
    const int size = static_cast<int>(toPlainText().size());
    // Anchor first, then position with KeepAnchor, restores the selection in its old direction;
    // both are limited to the new length, which may be shorter.
    restored.setPosition(std::min(keptAnchor, size));
    restored.setPosition(std::min(keptPosition, size), QTextCursor::KeepAnchor);
    setTextCursor(restored);
    ensureCursorVisible();
    // Lowered before the parent is told, so that text set by its handler is filtered too.
    m_updating = false;
    zelvo::platform::notifyParent(this, zelvo::platform::Notify::Change);
}
