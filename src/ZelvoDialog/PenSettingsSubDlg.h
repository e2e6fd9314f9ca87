#pragma once
// The reusable pieces that edit drawing attributes: PenSettingsSubDlg edits a
// line's style, width and colour, BrushSettingsSubDlg an area fill's hatch style
// and colours. A host dialog embeds them on a placeholder; LinePenSettingsDialog
// is the small dialog that holds only the pen piece.
#include "Vector2D/UserLineAttributes.h"
#include "Vector2D/UserLineBrushAttributes.h"
#include "ZelvoDialog/ZelvoDialog.h"
#include "ZelvoDialog/ZelvoSubDialog.h"

#include <string>

class PenSettingsDialogHost {
public:
    virtual ~PenSettingsDialogHost() = default;
    // The user picked a new pen colour.
    virtual void penColorChanged() = 0;
};

// The list positions and the values they stand for. The first row of each table
// belongs to position -1 (no selection): the closed face of a list without a
// selection shows that value.
struct ListValueRow {
    int position;
    int value;
};
int listPositionToValue(const std::vector<ListValueRow>& table, int position, int fallback);
int listValueToPosition(const std::vector<ListValueRow>& table, int value);
const std::vector<ListValueRow>& penStyleRows();
const std::vector<ListValueRow>& penWidthRows();
const std::vector<ListValueRow>& brushPatternRows();

class PenSettingsSubDlg : public ZelvoSubDialog {
public:
    static constexpr int IDD = 223;
    static constexpr int IDC_WIDTH_CHECK = 1509, IDC_WIDTH_LABEL = 1456, IDC_STYLE_CHECK = 1510,
                         IDC_STYLE_LABEL = 1438, IDC_COLOR_CHECK = 1469, IDC_COLOR_LABEL = 1511, IDC_WIDTH = 1051,
                         IDC_STYLE = 1052, IDC_COLOR = 1053;
    static const zelvo::platform::DialogResource& dialogTemplate();

    explicit PenSettingsSubDlg(QWidget* parent = nullptr);

    // Copies the values and selects both lists by value.
    void setLineAttributes(const UserLineAttributes& values);
    int isWidthChecked() const { return buttonCheck(IDC_WIDTH_CHECK); }
    int isStyleChecked() const { return buttonCheck(IDC_STYLE_CHECK); }
    int isColorChecked() const { return buttonCheck(IDC_COLOR_CHECK); }

    PenSettingsDialogHost* host = nullptr;
    UserLineAttributes attributes;

protected:
    bool onInitDialog() override;
    void onDrawItem(zelvo::platform::DrawItemInfo& item) override;

private:
    void pickColor();
    void listChanged(int id);
};

class BrushSettingsSubDlg : public ZelvoSubDialog {
public:
    static constexpr int IDD = 236;
    static constexpr int IDC_HATCH_LABEL = 1216, IDC_FG_LABEL = 1217, IDC_BG_LABEL = 1218, IDC_PATTERN = 1161,
                         IDC_FG_COLOR = 1162, IDC_BG_COLOR = 1163;
    static const zelvo::platform::DialogResource& dialogTemplate();

    explicit BrushSettingsSubDlg(QWidget* parent = nullptr);

    // Copies the values; the list is not touched (initPatternCombo shows them).
    void setBrushAttributes(const UserLineBrushAttributes& values);
    // Refills the pattern list and selects the fill style by value.
    void initPatternCombo();
    UserLineBrushAttributes& getBrushAttributes() { return m_attributes; }
    void enableBrushControls(bool enable);

protected:
    bool onInitDialog() override;
    void onDrawItem(zelvo::platform::DrawItemInfo& item) override;

private:
    void pickColor(bool foreground);
    UserLineBrushAttributes m_attributes;
};

class LinePenSettingsDialog : public ZelvoDialog {
public:
    static constexpr int IDD = 271;
    static constexpr int IDC_PLACEHOLDER = 1301;
    static constexpr int IDC_GROUP = 1302;
    static const zelvo::platform::DialogResource& dialogTemplate();

    explicit LinePenSettingsDialog(QWidget* parent = nullptr);

    void setTitle(const std::string& title) { m_title = title; }
    void setGroupBoxText(const std::string& text) { m_groupText = text; }

    UserLineAttributes attributes;

protected:
    bool onInitDialog() override;
    void onOK() override;

private:
    std::string m_title = "Linie opsætning";
    std::string m_groupText = "Indstillinger";
};

// The 8 x 8 brush of a hatch style in the colour on a transparent background.
QBrush hatchBrush(int hatchStyle, const QColor& color);
