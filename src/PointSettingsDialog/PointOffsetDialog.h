#pragma once
// The 256 glyphs of the user-plot symbol font in a list. In offset mode the user
// selects symbols and edits their horizontal and vertical offsets (the shift in
// pixels with which a glyph is drawn from its point); in symbol-only mode the
// dialog is a symbol chooser. Nothing reaches the settings unless the caller
// copies the table after OK.
#include "FastPlot/UserPlotSettings.h"
#include "Vector2D/ColorRGBA.h"
#include "ZelvoDialog/CResizingDialog.h"

#include <cstdint>

class PointOffsetDialog : public CResizingDialog {
public:
    static constexpr int IDD = 190;
    static constexpr int IDC_LABEL = 1239;
    static constexpr int IDC_SYMBOLS = 1066;
    static constexpr int IDC_SHOW_CENTER = 1232;
    static constexpr int IDC_X_LABEL = 1237;
    static constexpr int IDC_X = 1234;
    static constexpr int IDC_X_SPIN = 1233;
    static constexpr int IDC_Y_LABEL = 1238;
    static constexpr int IDC_Y = 1236;
    static constexpr int IDC_Y_SPIN = 1235;
    static constexpr const char* RegistryKey = "SOFTWARE\\Zelvo\\Zelvo-C III\\Point Offset Dialog";
    // The centre-cross switch is stored under this whole text as its value name.
    static constexpr const char* ShowCenterValue = "SOFTWARE\\Zelvo\\Zelvo-C III\\show offset";
    static const zelvo::platform::DialogResource& dialogTemplate();

    PointOffsetDialog(bool symbolOnly, QWidget* parent = nullptr);

    void setSymbol(std::uint8_t symbol, const ColorRGBA& color);
    std::uint8_t getSelectedSymbol() const { return m_symbol; }
    const SymbolOffsetTable& getSymbolOffsets() const { return m_offsets; }
    bool isSymbolOnly() const { return m_symbolOnly; }

    // Draws the item of one symbol (the list asks for every item).
    void drawSymbolItem(QPainter& painter, const QRect& rect, int symbol, bool selected) const;
    // The side of a list item in pixels.
    static int itemSide();

protected:
    bool onInitDialog() override;
    void onDestroy() override;

private:
    void onSelectionChanged();
    void onOffsetEdited(bool x);
    std::vector<int> selectedSymbols() const;

    bool m_symbolOnly;
    std::uint8_t m_symbol = 153;
    ColorRGBA m_color;
    SymbolOffsetTable m_offsets{};
    // Set while the edits are filled from a selection: that is no edit of the user's.
    bool m_fillingEdits = false;
};
