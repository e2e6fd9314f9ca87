#pragma once
// A progress bar drawn as blocks whose colours follow a colour gradient over the
// bar's range: unlit blocks dim, lit blocks in their colour with a highlight.
#include "ColorGrades/ColorGradient.h"
#include "platform/WinTypes.h"

#include <QProgressBar>

class CGradientProgressCtrl : public QProgressBar {
public:
    static constexpr int BlockWidth = 10;

    explicit CGradientProgressCtrl(QWidget* parent = nullptr);

    void setColorStop(COLORREF color, float value);
    // Draws the bar into a painter of the control's size (what paintEvent shows).
    void paintBar(QPainter& painter);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The width of the lit part and the number of blocks it lights.
    int filledWidth() const;
    int litBlocks() const;

    ColorGradient m_gradient;
    int m_paintedLitBlocks = -1;
};
