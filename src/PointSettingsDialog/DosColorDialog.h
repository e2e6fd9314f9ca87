#pragma once
// Picks one colour of the 16-colour palette of the older plot formats: sixteen
// swatches in a 4 x 4 grid, the chosen one framed, its red, green and blue shown.
#include "platform/dialogs/Dialog.h"

#include <cstdint>

class DosColorDialog : public zelvo::platform::Dialog {
public:
    static constexpr int IDD = 282;
    static constexpr int IDC_FIRST_SWATCH = 1332;  // index i has the id 1332 + i
    static constexpr int IDC_RED = 1350;
    static constexpr int IDC_GREEN = 1351;
    static constexpr int IDC_BLUE = 1352;
    static const zelvo::platform::DialogResource& dialogTemplate();

    DosColorDialog(std::uint8_t colorIndex, QWidget* parent = nullptr);

    std::uint8_t getColorIndex() const { return m_index; }

protected:
    bool onInitDialog() override;
    void onPaint(QPainter& painter) override;
    void onDrawItem(zelvo::platform::DrawItemInfo& info) override;

private:
    void choose(int index);
    void showComponents();

    std::uint8_t m_index;
};
