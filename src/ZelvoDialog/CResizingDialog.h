#pragma once
// A dialog whose controls follow its size by declared anchors, with a size
// gripper in its lower right corner; it cannot be made smaller than it was
// created. Derived dialogs declare the anchors in their constructors.
#include "ZelvoDialog/ZelvoDialog.h"

#include <QPointer>
#include <cstdint>
#include <vector>

class QSizeGrip;

class CResizingDialog : public ZelvoDialog {
public:
    // Anchor flags.
    static constexpr unsigned MoveRight = 1;   // shifted by the width change
    static constexpr unsigned MoveDown = 2;    // shifted by the height change
    static constexpr unsigned GrowWidth = 4;   // right edge follows (wins over MoveRight)
    static constexpr unsigned GrowHeight = 8;  // bottom edge follows (wins over MoveDown)

    explicit CResizingDialog(const zelvo::platform::DialogResource& dialogTemplate, QWidget* parent = nullptr);
    ~CResizingDialog() override;

    // Appends an anchor (flags in the high half of the word, the id's low 16 bits
    // in the low half); flags of 0 are ignored. Controls move in declaration order.
    void anchorControl(int id, unsigned flags);
    const std::vector<std::uint32_t>& anchors() const { return m_anchors; }

    // The size at creation (the smallest the dialog can be made); 0 x 0 without a window.
    QSize minimumSize() const { return QSize(m_minWidth, m_minHeight); }
    // Where the gripper is, client coordinates.
    QRect gripperRect() const;

protected:
    bool onCreate() override;
    bool onInitDialog() override;
    void onSize(zelvo::platform::SizeType type, int width, int height) override;
    void onDestroy() override;

private:
    void placeGripper(int width, int height);

    int m_minWidth = 0;
    int m_minHeight = 0;
    int m_lastWidth = 0;
    int m_lastHeight = 0;
    std::vector<std::uint32_t> m_anchors;
    QPointer<QSizeGrip> m_gripper;
};
