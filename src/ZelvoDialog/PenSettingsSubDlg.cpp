/*
 * Edits line and fill attributes in sub dialogs that a host can embed. The lists work with
 * positions, and small tables translate between a position and the stored value in both
 * directions. Each choice of the user goes straight into the attributes object of the sub dialog,
 * and the window is then asked to repaint, because the colour buttons are drawn from that object.
 * LinePenSettingsDialog wraps the pen piece: it hands over its own attributes on opening and takes
 * them back in onOK.
 */
#include "ZelvoDialog/PenSettingsSubDlg.h"

#include "GuiUtility/APIUtility.h"
#include "ZelvoDialog/AutoPen.h"
#include "ZelvoDialog/LanguageTexts.h"
#include "platform/dialogs/CommonDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QPainter>

using namespace zelvo::platform;

namespace {

COLORREF colorRefOf(const ColorRGBA& c) { return RGB(c.red, c.green, c.blue); }

// Leaves the alpha as it is, since a COLORREF carries only red, green and blue. Both colour
// pickers rely on this to keep the transparency.
void setRgb(ColorRGBA& c, COLORREF rgb) {
    c.red = GetRValue(rgb);
    c.green = GetGValue(rgb);
    c.blue = GetBValue(rgb);
}

QColor systemColor(QPalette::ColorRole role, bool disabled = false) {
    return QApplication::palette().color(disabled ? QPalette::Disabled : QPalette::Active, role);
}

// Positions -1 and 0 both mean -1, the plain fill; from position 1 on the value is the position
// less one, so position 3 stands for hatch style 2.
std::vector<ListValueRow> makePatternRows() {
    std::vector<ListValueRow> rows = {{-1, -1}, {0, -1}};
    for (int k = 1; k <= UserLineBrushAttributes::HatchStyleCount; ++k) rows.push_back({k, k - 1});
    return rows;
}

// The strings, such as "width=0", only give the list its rows. The lists filled here are
// owner-drawn, and onDrawItem paints each row from its position.
void fillList(QWidget* list, int items, const char* format) {
    lists::resetContent(list);
    for (int i = 0; i < items; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, format, i);
        lists::addString(list, text);
    }
}

ColorRGBA makeColour(int r, int g, int b, int a) { return ColorRGBA(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(a)); }

} // namespace

// The fallback answers for a position that has no row in the table.
int listPositionToValue(const std::vector<ListValueRow>& table, int position, int fallback) {
    for (const ListValueRow& row : table)
        if (row.position == position) return row.value;
    return fallback;
}

// The first match wins, and the tables start with the row for position -1. Pen style 0 therefore
// gives -1, no selection, although position 0 has the same value; the closed list then still draws
// that value. A value without a row gives position 0.
int listValueToPosition(const std::vector<ListValueRow>& table, int value) {
    for (const ListValueRow& row : table)
        if (row.value == value) return row.position;
    return 0;
}

const std::vector<ListValueRow>& penStyleRows() {
    static const std::vector<ListValueRow> rows = {{-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}};
    return rows;
}

// The order differs from the codes: position 0 is code 1, position 1 is code 0 and position 2 is
// code 2. As onDrawItem paints them, the rows are 3, 1 and 5 pixels wide.
const std::vector<ListValueRow>& penWidthRows() {
    static const std::vector<ListValueRow> rows = {{-1, 1}, {0, 1}, {1, 0}, {2, 2}};
    return rows;
}

const std::vector<ListValueRow>& brushPatternRows() {
    static const std::vector<ListValueRow> rows = makePatternRows();
    return rows;
}

QBrush hatchBrush(int hatchStyle, const QColor& color) {
    const std::array<std::uint8_t, 8> pattern = hatchPattern(toHatchStyle(hatchStyle));
    QImage tile(8, 8, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it must be cleared before single pixels are set.
    tile.fill(Qt::transparent);
    // Each byte is one row of the tile with its highest bit at the left: 0x81 would colour x = 0
    // and x = 7.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (pattern[static_cast<std::size_t>(y)] & (0x80 >> x)) tile.setPixelColor(x, y, color);
    return QBrush(tile);
}

// --- pen ------------------------------------------------------------------------

const DialogResource& PenSettingsSubDlg::dialogTemplate() {
    // Built once on the first call and then shared by every instance, so the returned reference
    // stays valid.
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.cx = 171;
        r.cy = 39;
        r.fontName = "MS Shell Dlg";
        r.style = DialogStyle::Child;
        const unsigned list = ControlStyle::OwnerDraw | ControlStyle::VScroll;
        r.controls = {
            {IDC_WIDTH_CHECK, ControlKind::CheckBox, 6, 6, 8, 8, ""},
            {IDC_WIDTH_LABEL, ControlKind::Static, 18, 6, 36, 8, "Tykkelse:"},
            {IDC_STYLE_CHECK, ControlKind::CheckBox, 60, 6, 8, 8, ""},
            {IDC_STYLE_LABEL, ControlKind::Static, 72, 6, 36, 8, "Type:"},
            {IDC_COLOR_CHECK, ControlKind::CheckBox, 114, 6, 8, 10, ""},
            {IDC_COLOR_LABEL, ControlKind::Static, 126, 6, 36, 8, "Farve:"},
            {IDC_WIDTH, ControlKind::DropDownList, 6, 16, 48, 75, "", list},
            {IDC_STYLE, ControlKind::DropDownList, 60, 16, 48, 75, "", list},
            {IDC_COLOR, ControlKind::PushButton, 114, 16, 48, 14, "Line Color", ControlStyle::OwnerDraw},
        };
        return r;
    }();
    return resource;
}

PenSettingsSubDlg::PenSettingsSubDlg(QWidget* parent)
    : ZelvoSubDialog(dialogTemplate(), parent), attributes(UserLineAttributes::Solid, UserLineAttributes::Thin, makeColour(255, 0, 0, 127)) {
    connectCommand(IDC_COLOR, Notify::Clicked, [this] { pickColor(); });
    connectCommand(IDC_WIDTH, Notify::SelChange, [this] { listChanged(IDC_WIDTH); });
    connectCommand(IDC_STYLE, Notify::SelChange, [this] { listChanged(IDC_STYLE); });
    const std::pair<int, int> governs[] = {{IDC_WIDTH_CHECK, IDC_WIDTH}, {IDC_STYLE_CHECK, IDC_STYLE}, {IDC_COLOR_CHECK, IDC_COLOR}};
    // The lambda copies the two ids because the loop variables are gone by the time a box is
    // clicked. A box only enables or disables its control; the attributes keep their values.
    for (const auto& [check, control] : governs)
        connectCommand(check, Notify::Clicked, [this, check, control] { enableItem(control, buttonCheck(check) == 1); });
}

// Fills the lists with as many rows as penWidthRows and penStyleRows have positions from 0 up.
// setLineAttributes selects by position, so it needs these rows to be there.
bool PenSettingsSubDlg::onInitDialog() {
    ZelvoSubDialog::onInitDialog();
    fillList(item(IDC_WIDTH), 3, "width=%d");
    fillList(item(IDC_STYLE), 5, "style=%d");
    setItemText(IDC_WIDTH_LABEL, languageText("str_PENSETTIONGSSUBDLG_WIDTH"));
    setItemText(IDC_STYLE_LABEL, languageText("str_PENSETTIONGSSUBDLG_TYPE"));
    setItemText(IDC_COLOR_LABEL, languageText("str_PENSETTIONGSSUBDLG_COLOR"));
    for (const int check : {IDC_WIDTH_CHECK, IDC_STYLE_CHECK, IDC_COLOR_CHECK}) setButtonCheck(check, 1);
    return true;
}

// Stores the values first and then selects the rows from the stored ones, so the lists and the
// attributes agree. The colour has no list; the repaint shows it on its button.
void PenSettingsSubDlg::setLineAttributes(const UserLineAttributes& values) {
    attributes.setLineStyle(values.getLineStyle());
    attributes.setWidthCode(values.getWidthCode());
    attributes.setColour(values.getColour());
    lists::setCurSel(item(IDC_WIDTH), listValueToPosition(penWidthRows(), attributes.getWidthCode()));
    lists::setCurSel(item(IDC_STYLE), listValueToPosition(penStyleRows(), attributes.getLineStyle()));
    if (window()) window()->update();
}

// The fallbacks 1 and 0 equal the values the tables give for no selection, so a position outside
// the table acts like an empty choice.
void PenSettingsSubDlg::listChanged(int id) {
    const int position = lists::curSel(item(id));
    if (id == IDC_WIDTH)
        attributes.setWidthCode(listPositionToValue(penWidthRows(), position, 1));
    else
        attributes.setLineStyle(listPositionToValue(penStyleRows(), position, 0));
    if (window()) window()->update();
}

void PenSettingsSubDlg::pickColor() {
    COLORREF colour = colorRefOf(attributes.getColour());
    // On a cancelled choice nothing is stored, the host hears nothing and no repaint is asked for.
    if (!chooseColor(nullptr, colour)) return;
    ColorRGBA chosen = attributes.getColour();
    setRgb(chosen, colour);  // the alpha stays
    attributes.setColour(chosen);
    // The new colour is already stored here, so the host can read it from attributes. The host is
    // told of colour picks only, not of list changes.
    if (host) host->penColorChanged();
    if (window()) window()->update();
}

void PenSettingsSubDlg::onDrawItem(DrawItemInfo& item) {
    if (!item.painter) return;
    QPainter& painter = *item.painter;
    if (item.controlId == IDC_COLOR) {
        drawColorButton(item, colorRefOf(attributes.getColour()));
        return;
    }
    if (item.controlId != IDC_WIDTH && item.controlId != IDC_STYLE) return;
    const bool selected = item.state & ODS_SELECTED;
    // Background and line swap roles for the selected row: the line takes the Base colour on
    // Highlight, otherwise Text on Base.
    painter.fillRect(item.rect, systemColor(selected ? QPalette::Highlight : QPalette::Base));
    const QColor lineColour = systemColor(selected ? QPalette::Base : QPalette::Text);
    const COLORREF line = RGB(lineColour.red(), lineColour.green(), lineColour.blue());
    int style = PS_SOLID;
    int width = 3;
    // Each list varies one property and holds the other fixed: style rows are all drawn 3 wide,
    // width rows are all solid.
    if (item.controlId == IDC_STYLE) {
        const int value = listPositionToValue(penStyleRows(), item.itemId, 0);
        // Style codes 1 to 4 are passed on as pen styles; 0 and anything else draw solid.
        style = (value >= 1 && value <= 4) ? value : PS_SOLID;
    } else {
        const int value = listPositionToValue(penWidthRows(), item.itemId, 1);
        // Code 0 draws 1 pixel, code 2 draws 5, and code 1 or any other draws 3.
        width = value == 0 ? 1 : value == 2 ? 5 : 3;
    }
    const AutoPen pen(painter, style, width, line);
    const int w = item.rect.width();
    // Top plus half the height: a top of 10 and a height of 14 give 17. The line leaves a sixth
    // free at both ends, so a width of 48 from left 0 runs from 8 to 40.
    const int middle = (item.rect.top() + item.rect.top() + item.rect.height()) / 2;
    painter.drawLine(item.rect.left() + w / 6, middle, item.rect.left() + item.rect.width() - w / 6, middle);
}

// --- brush ------------------------------------------------------------------------

const DialogResource& BrushSettingsSubDlg::dialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.cx = 170;
        r.cy = 39;
        r.fontName = "MS Shell Dlg";
        r.style = DialogStyle::Child;
        r.controls = {
            {IDC_HATCH_LABEL, ControlKind::Static, 6, 6, 30, 8, "Mønster:"},
            {IDC_FG_LABEL, ControlKind::Static, 60, 6, 36, 8, "Fg Farve:"},
            {IDC_BG_LABEL, ControlKind::Static, 114, 6, 36, 8, "Bg Farve:"},
            {IDC_PATTERN, ControlKind::DropDownList, 6, 18, 48, 75, "", ControlStyle::OwnerDraw | ControlStyle::VScroll},
            {IDC_FG_COLOR, ControlKind::PushButton, 60, 18, 48, 14, "FgColor", ControlStyle::OwnerDraw},
            {IDC_BG_COLOR, ControlKind::PushButton, 114, 18, 48, 14, "BgColor", ControlStyle::OwnerDraw},
        };
        return r;
    }();
    return resource;
}

BrushSettingsSubDlg::BrushSettingsSubDlg(QWidget* parent)
    : ZelvoSubDialog(dialogTemplate(), parent),
      m_attributes(UserLineBrushAttributes::NoFill, makeColour(255, 0, 0, 127), makeColour(32, 0, 0, 127)) {
    connectCommand(IDC_FG_COLOR, Notify::Clicked, [this] { pickColor(true); });
    connectCommand(IDC_BG_COLOR, Notify::Clicked, [this] { pickColor(false); });
    connectCommand(IDC_PATTERN, Notify::SelChange, [this] {
        // The fallback 5 matches the one in onDrawItem, so a position outside the table stores the
        // same style that is drawn for it.
        m_attributes.setFillStyle(listPositionToValue(brushPatternRows(), lists::curSel(item(IDC_PATTERN)), 5));
        if (window()) window()->update();
    });
}

bool BrushSettingsSubDlg::onInitDialog() {
    ZelvoSubDialog::onInitDialog();
    // Reads the fill style from m_attributes, so attributes set before this point show up in the
    // list. After a later setBrushAttributes, initPatternCombo has to be called again.
    initPatternCombo();
    setItemText(IDC_HATCH_LABEL, languageText("str_BRUSHSUBDLG_HATCH"));
    setItemText(IDC_FG_LABEL, languageText("str_BRUSHSUBDLG_FGCOLOR"));
    setItemText(IDC_BG_LABEL, languageText("str_BRUSHSUBDLG_BGCOLOR"));
    return true;
}

void BrushSettingsSubDlg::setBrushAttributes(const UserLineBrushAttributes& values) { m_attributes = values; }

void BrushSettingsSubDlg::initPatternCombo() {
    QWidget* list = item(IDC_PATTERN);
    // One less than the table, because its row for position -1 is no list item. A plain fill finds
    // that row first and so leaves the list without a selection.
    fillList(list, static_cast<int>(brushPatternRows().size()) - 1, "style=%d");
    lists::setCurSel(list, listValueToPosition(brushPatternRows(), m_attributes.getFillStyle()));
}

// The labels go grey together with the controls they name.
void BrushSettingsSubDlg::enableBrushControls(bool enable) {
    for (const int id : {IDC_PATTERN, IDC_FG_COLOR, IDC_BG_COLOR, IDC_HATCH_LABEL, IDC_FG_LABEL, IDC_BG_LABEL})
        enableItem(id, enable);
}

void BrushSettingsSubDlg::pickColor(bool foreground) {
    // Works on a copy that goes back only after a confirmed choice, with its alpha unchanged.
    ColorRGBA colour = foreground ? m_attributes.getForeColour() : m_attributes.getBackColour();
    COLORREF rgb = colorRefOf(colour);
    if (!chooseColor(nullptr, rgb)) return;
    setRgb(colour, rgb);
    if (foreground)
        m_attributes.setForeColour(colour);
    else
        m_attributes.setBackColour(colour);
    if (window()) window()->update();
}

void BrushSettingsSubDlg::onDrawItem(DrawItemInfo& item) {
    if (!item.painter) return;
    if (item.controlId == IDC_FG_COLOR) {
        drawColorButton(item, colorRefOf(m_attributes.getForeColour()));
        return;
    }
    if (item.controlId == IDC_BG_COLOR) {
        drawColorButton(item, colorRefOf(m_attributes.getBackColour()));
        return;
    }
    if (item.controlId != IDC_PATTERN) return;
    QPainter& painter = *item.painter;
    const bool disabled = item.state & ODS_DISABLED;
    const bool selected = item.state & ODS_SELECTED;
    QColor background = systemColor(QPalette::Base);
    QColor foreground = systemColor(QPalette::Text);
    // Disabled comes before selected, so a selected row of a disabled list is drawn without the
    // highlight.
    if (disabled)
        foreground = systemColor(QPalette::Text, true);
    else if (selected) {
        background = systemColor(QPalette::Highlight);
        foreground = systemColor(QPalette::Base);
    }
    // Keeps the pattern opaque even if the palette's text colour has some transparency.
    foreground.setAlpha(255);
    painter.fillRect(item.rect, background);
    const QRect inner = item.rect.adjusted(2, 2, -2, -2);
    // A position missing from the table draws hatch style 5.
    const int style = listPositionToValue(brushPatternRows(), item.itemId, 5);
    // Value -1 fills the whole inner area. For the other styles the gaps of the hatch tile are
    // transparent and show the background painted just before.
    if (style == -1)
        painter.fillRect(inner, foreground);
    else
        painter.fillRect(inner, hatchBrush(style, foreground));
}

// --- line pen dialog -----------------------------------------------------------------

const DialogResource& LinePenSettingsDialog::dialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Linie opsætning";
        r.cx = 192;
        r.cy = 84;
        r.fontName = "MS Shell Dlg";
        r.style = DialogStyle::ToolWindow;
        r.controls = {
            {IDOK, ControlKind::DefPushButton, 84, 66, 50, 14, "OK"},
            {IDCANCEL, ControlKind::PushButton, 138, 66, 50, 14, "Cancel"},
            {IDC_GROUP, ControlKind::GroupBox, 6, 6, 186, 54, "Cursor line indstillinger:"},
            {IDC_PLACEHOLDER, ControlKind::Frame, 12, 18, 174, 36, ""},
        };
        return r;
    }();
    return resource;
}

LinePenSettingsDialog::LinePenSettingsDialog(QWidget* parent)
    : ZelvoDialog(dialogTemplate(), parent),
      attributes(UserLineAttributes::Solid, UserLineAttributes::Thin, makeColour(255, 0, 0, 127)) {}

bool LinePenSettingsDialog::onInitDialog() {
    ZelvoDialog::onInitDialog();
    std::unique_ptr<ZelvoSubDialog> sub = std::make_unique<PenSettingsSubDlg>();
    // Taken before embedding, because embedSubDialog works on the unique_ptr itself and may leave
    // it empty. The cast holds since the object was created as a PenSettingsSubDlg one line above.
    // The pointer is used only when embedding succeeded.
    auto* pen = static_cast<PenSettingsSubDlg*>(sub.get());
    if (embedSubDialog(sub, IDC_PLACEHOLDER)) {
        // Comes after embedding, since the selection needs the sub dialog's lists.
        pen->setLineAttributes(attributes);
        pen->window()->show();
    }
    // Replaces the template's caption and group text, so setTitle and setGroupBoxText take effect
    // only when called before this.
    setCaption(m_title);
    setItemText(IDC_GROUP, m_groupText);
    centerWindow();
    return true;
}

// Copies the sub dialog's values back. Until then the edits live only in the sub dialog, and
// attributes still holds what the dialog was opened with.
void LinePenSettingsDialog::onOK() {
    // The check boxes do not matter here: a list disabled by its box still gives its value.
    if (auto* pen = findSubDialogAs<PenSettingsSubDlg>(IDC_PLACEHOLDER)) {
        attributes.setLineStyle(pen->attributes.getLineStyle());
        attributes.setWidthCode(pen->attributes.getWidthCode());
        attributes.setColour(pen->attributes.getColour());
    }
    endDialog(IDOK);
}
