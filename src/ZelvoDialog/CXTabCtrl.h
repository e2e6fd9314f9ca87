#pragma once
// A tab bar drawn by the program: the selected tab on the window colour with its
// text centred, the others on the button face with their text at the bottom.
#include "platform/WinTypes.h"

#include <QTabBar>
#include <string>

class CXTabCtrl : public QTabBar {
public:
    // Tab texts longer than this are cut when drawn.
    static constexpr int MaxTabText = 62;

    explicit CXTabCtrl(QWidget* parent = nullptr);

    // The text a tab is drawn with.
    std::string drawnText(int index) const;

    COLORREF selectedTextColor;
    COLORREF textColor;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawItem(QPainter& painter, int index);
};
