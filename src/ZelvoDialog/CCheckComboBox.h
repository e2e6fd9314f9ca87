#pragma once
// A drop-down list whose items carry check boxes (or a picture): a click or the
// space bar toggles an item without closing the list, and the dialog hears of
// each toggle as a selection change. An item's check state is its item data
// (0 unchecked, 1 checked).
#include "platform/dialogs/Controls.h"

#include <QComboBox>
#include <map>
#include <string>

class CCheckComboBox : public QComboBox, public zelvo::platform::ControlAccess {
public:
    explicit CCheckComboBox(QWidget* parent = nullptr);

    // Stores the data (the check state); -1 for a bad index, else 0 and a repaint.
    int setItemData(int index, std::intptr_t data);
    std::intptr_t getItemData(int index) const;
    // The item shows this bitmap resource instead of its text.
    void setItemBitmap(int index, int bitmapResourceId);
    int itemBitmap(int index) const;  // 0 when none

    // Toggles the item's check state and reports the change to the dialog.
    void toggleItem(int index);
    // The text of the selection field: the caption its owner sets (empty at first).
    const std::string& selectionText() const { return m_selectionText; }
    void setSelectionText(const std::string& text);

    std::optional<std::string> accessText() const override { return m_selectionText; }

    // Used by the item painter.
    int checkBoxWidth() const;
    int itemHeight(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::string m_selectionText;
    std::map<int, int> m_bitmaps;
};
