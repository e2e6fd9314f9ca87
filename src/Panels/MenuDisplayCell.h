#pragma once
// One button of the on-screen menu: a display cell that draws one menu item as
// a large button (its label, a check box when the command's state asks for one,
// an arrow for a submenu, a thin bar for a separator), highlights itself under
// the pointer, fades when its command is disabled and reports a click. It holds
// no menu data: it asks its host which item it shows and its panel's host for
// the command's state, afresh at every paint.
#include "Panels/DisplayCell.h"

class MenuDisplayCell;

// The one who knows what each button shows: the on-screen menu panel.
class MenuDisplayCellHost {
public:
    // The button was clicked. The host may close or rebuild the menu panel in
    // here; the button touches nothing of itself or its panel afterwards.
    virtual void cellClicked(MenuDisplayCell* button) = 0;
    // 0 a command, 1 a submenu, 2 a separator, 3 nothing.
    virtual int getMenuItemType(MenuDisplayCell* button) = 0;
    // The command id of the command shown, -1 when none.
    virtual int getMenuItemCommandId(MenuDisplayCell* button) = 0;

protected:
    ~MenuDisplayCellHost() = default;
};

class MenuDisplayCell : public DisplayCell {
public:
    // The background of a button under the pointer (red 213, green 213, blue 255).
    static constexpr COLORREF HoverColor = 0xFFD5D5;

    explicit MenuDisplayCell(DisplayCellDialog* panel);
    ~MenuDisplayCell() override;

    void setHost(MenuDisplayCellHost* newHost) { host = newHost; }
    MenuDisplayCellHost* getHost() const { return host; }
    bool isHovered() const { return hover; }
    void detachFromPanel() override;

    // Draws the button (the cell's caption is never drawn).
    void paintButton(QPainter& painter);
    // The button as it shows: the panel's labels brought up to date first.
    void paintCell(QPainter& painter) override;

    // The label colour of a disabled command: a third of the way from the
    // background to the text colour, per channel, truncated toward zero.
    static COLORREF fadedTextColor(COLORREF text, COLORREF background);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    // A release is a click of the button under the pointer, whichever button of
    // the panel had the press.
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    MenuDisplayCell* buttonAt(const QPoint& globalPoint);

    MenuDisplayCellHost* host = nullptr;
    bool hover = false;
};
