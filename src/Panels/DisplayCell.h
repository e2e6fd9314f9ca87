#pragma once
// One reading on a floating panel: an optional caption and a value of one or
// more lines ('\n' between them), drawn so that the lines always share the whole
// cell in proportion to their natural sizes. The panel sets the texts, the font
// and the colours; the cell only stores and draws, and passes the navigator's
// gestures to its panel: a right click opens the panel's menu, a press dragged
// more than 10 pixels moves the panel, keys go to the panel's host.
#include "platform/WinTypes.h"

#include <QFont>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class DisplayCellDialog;
class QPainter;

class DisplayCell : public QWidget {
public:
    // A press must move more than this (squared distance) to drag the panel.
    static constexpr int DragStartDistanceSq = 100;

    // No parent window yet: DisplayCellDialog::addCell places the cell.
    explicit DisplayCell(DisplayCellDialog* panel);
    ~DisplayCell() override;

    void setCaption(const std::string& text, bool show);
    void showCaption(bool show);
    void setValue(const std::string& text);
    const std::string& getCaption() const { return caption; }
    bool isCaptionShown() const { return captionShown; }
    const std::string& getValue() const { return value; }

    void setTextColor(COLORREF colour) { textColor = colour; }
    void setBkColor(COLORREF colour) { bkColor = colour; }
    COLORREF getTextColor() const { return textColor; }
    COLORREF getBkColor() const { return bkColor; }
    // The value font; the caption font is the same with two thirds of its height.
    void setCellFont(const LogFont& font);
    const LogFont& getValueLogFont() const { return valueLogFont; }
    const LogFont& getCaptionLogFont() const { return captionLogFont; }
    const QFont& getValueFont() const { return valueFont; }
    const QFont& getCaptionFont() const { return captionFont; }

    // Draws the cell: the background, then every line centred in its band and cut
    // with an ellipsis when it does not fit.
    virtual void paint(QPainter& painter);
    // What the cell shows on the screen: the panel's values brought up to date,
    // then the cell drawn.
    virtual void paintCell(QPainter& painter);
    // Repaints the cell when it would show anything else than it shows now;
    // true when it does.
    bool repaintIfChanged();
    // Whether a line does not fit its band at the cell's size: it shows cut.
    bool isCut() const;

    DisplayCellDialog* getPanel() const { return panel; }
    // The panel lets go of the cell (it is being destroyed): from now on the
    // cell's events reach nobody.
    virtual void detachFromPanel() { panel = nullptr; }
    bool isDragArmed() const { return dragArmed; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

    // The drag test of a pointer move in cell coordinates (the global point
    // given for the drag).
    void dragTest(const QPoint& point, const QPoint& globalPoint);
    // The panel's client point of a cell point.
    QPoint toPanelPoint(const QPoint& point) const;

    // What the cell would show now, as one hash (PaintProbe).
    std::uint64_t look();

    COLORREF textColor = RGB(0x1F, 0x1F, 0x1F);
    COLORREF bkColor = 0xB5CFD6;
    DisplayCellDialog* panel;
    bool dragArmed = false;
    QPoint pressPoint;

private:
    // One line of the cell (caption first) with its band and the font it is drawn in.
    struct LaidLine {
        bool isCaption;
        QString text;
        QSizeF size;
        QRectF band;
    };
    std::vector<LaidLine> layLines() const;

    // The look of the cell's last paint on the screen.
    std::optional<std::uint64_t> shownLook;
    bool captionShown = false;
    std::string caption;
    std::string value = "-?-";
    LogFont valueLogFont;
    LogFont captionLogFont;
    QFont valueFont;
    QFont captionFont;
};

// The screen font of a panel LOGFONT: its face (the dialog faces mapped to the
// installed sans font), |height| pixels, weight, italic, underline, strike-out.
QFont panelFontFromLogFont(const LogFont& font);
// An opaque colour from a COLORREF.
QColor colorFromColorRef(COLORREF colour);
