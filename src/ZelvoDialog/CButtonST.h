#pragma once
// A flat push button that shows a bitmap and a caption, lights up while the
// pointer is over it, looks pressed while down, greys its picture when disabled
// and carries a tooltip. Made for a dialog's button through the dialog's control
// factory; a button of the check-box kind keeps a check state, the default
// button of the template stays the default.
#include "platform/WinTypes.h"
#include "platform/dialogs/Controls.h"

#include <QImage>
#include <QPushButton>
#include <array>
#include <string>

class CButtonST : public QPushButton, public zelvo::platform::ControlAccess {
public:
    // Colour indices.
    enum ColorIndex {
        BTNST_COLOR_BK_IN = 0,    // background while hovered or pressed
        BTNST_COLOR_FG_IN = 1,    // text while hovered or pressed
        BTNST_COLOR_BK_OUT = 2,   // background at rest
        BTNST_COLOR_FG_OUT = 3,   // text at rest
        BTNST_COLOR_BK_FOCUS = 4, // background while focused
        BTNST_COLOR_FG_FOCUS = 5, // text while focused
    };
    // Special rest bitmaps.
    static constexpr int RestDarker = -3;
    static constexpr int RestGrey = -2;

    explicit CButtonST(QWidget* parent = nullptr);
    ~CButtonST() override;

    // 0, or 3 for an index above 5 (nothing changes).
    int setColor(int index, COLORREF color, bool repaint = true);
    COLORREF getColor(int index) const;
    // Loads the bitmaps by resource id; 0 on success, 1 when a size cannot be read,
    // 2 when a mask cannot be made (every picture is then freed). A resource that
    // cannot be loaded counts as not given.
    int setBitmapsFromResources(int activeId, COLORREF activeTransparent, int restId, COLORREF restTransparent);
    // The same from pictures; rest may be RestDarker / RestGrey through restMode.
    int setBitmaps(const QImage& active, COLORREF activeTransparent, const QImage& rest, COLORREF restTransparent,
                   int restMode = 0);
    void setTooltipText(const std::string& text, bool active = true);
    // The active bitmap's size, margins 0.
    void sizeToContent();

    bool isHovered() const { return m_mouseOver; }
    bool isCheckBox() const { return isCheckable(); }
    bool hasPictures() const { return !m_pictures[0].image.isNull(); }
    const std::string& tooltipText() const { return m_tooltipText; }
    bool isTooltipActive() const { return m_tooltipActive; }
    int imageMarginX() const { return m_marginX; }

    std::optional<int> accessCheck() const override { return isChecked() ? 1 : 0; }
    bool accessSetCheck(int state) override;

    // The hover rule for a pointer now over the button (or not).
    void updateHover(bool pointerOver);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Picture {
        QImage image;  // 32-bit ARGB, transparent where the transparent colour was
        COLORREF transparent = 0;
    };
    void resetColors();
    void freePictures();

    int m_marginX = 3;
    int m_marginY = 3;
    bool m_mouseOver = false;
    std::array<COLORREF, 6> m_colors{};
    std::array<Picture, 2> m_pictures;
    std::string m_tooltipText;
    bool m_tooltipActive = false;
};

// The two picture variants of the rest state.
QImage darkerCopy(const QImage& image, COLORREF transparent);
QImage greyCopy(const QImage& image, COLORREF transparent);
