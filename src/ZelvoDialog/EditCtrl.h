#pragma once
// A multi-line edit that, on every change, puts its text back through the
// control's own rules (so pasted text gets the same case conversion as typed
// text), keeps the selection, scrolls the caret into view and reports the change
// to its dialog.
#include <QPlainTextEdit>

class EditCtrl : public QPlainTextEdit {
public:
    explicit EditCtrl(QWidget* parent = nullptr);

private:
    void onTextChanged();
    bool m_updating = false;
};
