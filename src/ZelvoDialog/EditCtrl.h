#pragma once
// A multi-line edit that, on every change, puts its text back through the
// control's own rules (so pasted text gets the same case conversion as typed
// text), keeps the selection, scrolls the caret into view and reports the change
// to its dialog. With a set of accepted characters every other character is
// dropped after each change (typed or pasted), the caret kept in place.
#include <QPlainTextEdit>
#include <QString>

class EditCtrl : public QPlainTextEdit {
public:
    explicit EditCtrl(QWidget* parent = nullptr);

    // Empty: every character is accepted.
    void setAcceptedChars(const QString& characters) { m_accepted = characters; }

private:
    void onTextChanged();
    bool m_updating = false;
    QString m_accepted;
};
