/*
 * Edits a private copy of a symbol filter, in which a rule is identified by its from symbol. A
 * list item carries that symbol as item data and no text; painting and the buttons use it to look
 * the rule up in m_filter. Changes go into m_filter first and refresh then rebuilds the list from
 * it. The caller has to call setFilter before the dialog runs and take getFilter after OK, as no
 * file is read or written here.
 */
#include "PointSettingsDialog/SymbolFilterDialog.h"

#include "FastPlot/UserPlotSettings.h"
#include "PointSettingsDialog/SymbolFilterDialogs.h"
#include "ZelvoDialog/LanguageTexts.h"
#include "platform/MessageBox.h"
#include "platform/dialogs/StandardControls.h"

#include <QColor>
#include <QDialog>
#include <QPainter>
#include <QPolygon>

using namespace zelvo::platform;

namespace {

// MB_DEFBUTTON2 makes No the preset answer, so a hasty Enter does not replace an existing rule.
constexpr unsigned QuestionBox = MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION | MB_TASKMODAL;

// Red is in the low byte: 255 is pure red and 0xFF0000 pure blue.
QColor filterColorOf(std::uint32_t value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }

// Symbol fonts commonly place their glyphs in the private range from U+F000, so the 8-bit code is
// moved there: 'A' (0x41) becomes U+F041.
QString symbolText(std::uint8_t symbol) { return QString(QChar(static_cast<char16_t>(0xF000 + symbol))); }

} // namespace

const DialogResource& SymbolFilterDialog::dialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Symbol Filter";
        r.cx = 166;
        r.cy = 318;
        r.controls = {
            {IDC_NAME_LABEL, ControlKind::Static, 7, 9, 30, 8, "Name:", 0},
            {IDC_NAME, ControlKind::Edit, 40, 7, 119, 12, "", ControlStyle::ReadOnly | ControlStyle::Border},
            {IDC_FROM_LABEL, ControlKind::Static, 7, 25, 70, 8, "From", ControlStyle::Center},
            {IDC_TO_LABEL, ControlKind::Static, 82, 25, 70, 8, "To", ControlStyle::Center},
            {IDC_LIST, ControlKind::ListBox, 7, 35, 152, 220, "",
             ControlStyle::OwnerDraw | ControlStyle::Notify | ControlStyle::Border | ControlStyle::VScroll},
            {IDC_ADD, ControlKind::PushButton, 7, 260, 74, 14, "Add", 0},
            {IDC_EDIT, ControlKind::PushButton, 85, 260, 74, 14, "Edit", 0},
            {IDC_REMOVE, ControlKind::PushButton, 7, 278, 74, 14, "Remove", 0},
            {IDC_REMOVE_ALL, ControlKind::PushButton, 85, 278, 74, 14, "Remove all", 0},
            {IDOK, ControlKind::DefPushButton, 55, 297, 50, 14, "OK", 0},
            {IDCANCEL, ControlKind::PushButton, 109, 297, 50, 14, "Cancel", 0},
        };
        return r;
    }();
    return resource;
}

SymbolFilterDialog::SymbolFilterDialog(const std::string& name, QWidget* parent)
    : Dialog(dialogTemplate(), parent), m_name(name), m_filter(name) {
    connectCommand(IDC_ADD, Notify::Clicked, [this] { onAdd(); });
    connectCommand(IDC_EDIT, Notify::Clicked, [this] { onEdit(); });
    connectCommand(IDC_REMOVE, Notify::Clicked, [this] { onRemove(); });
    connectCommand(IDC_REMOVE_ALL, Notify::Clicked, [this] { onRemoveAll(); });
}

bool SymbolFilterDialog::onInitDialog() {
    Dialog::onInitDialog();
    // The row height is set before the list is filled; drawRule lays its picture out within rows
    // of this height.
    if (auto* list = itemAs<OwnerDrawListBox>(IDC_LIST)) list->setItemHeight(ItemHeight);
    setLanguageTexts(*this, "str_SYMBOLFILTERDLG_TITLE",
                     {{IDC_NAME_LABEL, "str_SYMBOLFILTERDLG_NAME"},
                      {IDC_FROM_LABEL, "str_SYMBOLFILTERDLG_FROM"},
                      {IDC_TO_LABEL, "str_SYMBOLFILTERDLG_TO"},
                      {IDC_ADD, "str_SYMBOLFILTERDLG_ADD"},
                      {IDC_EDIT, "str_SYMBOLFILTERDLG_EDIT"},
                      {IDC_REMOVE, "str_SYMBOLFILTERDLG_REMOVE"},
                      {IDC_REMOVE_ALL, "str_SYMBOLFILTERDLG_REMOVEALL"}});
    setItemText(IDC_NAME, m_name);
    fillList();
    return true;
}

// Edit and Remove need a selected rule, Remove all just a list that is not empty. The state is
// worked out afresh here, so the handlers need not update buttons.
void SymbolFilterDialog::onKickIdle() {
    const bool selected = selectedSymbol() >= 0;
    enableItem(IDC_EDIT, selected);
    enableItem(IDC_REMOVE, selected);
    enableItem(IDC_REMOVE_ALL, lists::count(item(IDC_LIST)) > 0);
}

// Rebuilds the list in the order in which the filter returns its rules. No selection is set
// afterwards.
void SymbolFilterDialog::fillList() {
    QWidget* list = item(IDC_LIST);
    lists::resetContent(list);
    for (const auto& [symbol, rule] : m_filter.getRules()) {
        // The item text stays empty because drawRule paints the row. The symbol is stored instead
        // of a pointer to the rule, since rules are removed and added while the dialog is open.
        const int index = lists::addString(list, std::string());
        lists::setItemData(list, index, symbol);
    }
}

void SymbolFilterDialog::refresh() {
    fillList();
    if (QWidget* list = item(IDC_LIST)) list->update();
}

int SymbolFilterDialog::selectedSymbol() const {
    const QWidget* list = item(IDC_LIST);
    const int index = lists::curSel(list);
    return index < 0 ? -1 : static_cast<int>(lists::itemData(list, index));
}

// Nothing in m_filter changes until the rule dialog and a possible question have both been
// accepted, so backing out of either leaves the filter whole. Example: turning the rule for 'A'
// (65) into one for 'B' (66) while 'B' has a rule asks first, then removes both old rules and adds
// the new one.
void SymbolFilterDialog::editRule(const SymbolFilterRule& start, int replaced) {
    ModifySymbolFilterEntryDialog rule(start.fromSymbol, start.fromColorKind, start.fromColor, start.toSymbol,
                                       start.toColorKind, start.toColor, window());
    if (rule.doModal() != IDOK) return;
    const auto from = static_cast<std::uint8_t>(rule.fromSymbol);
    // Changing a rule in place is no clash; taking the place of another rule is.
    if (from != replaced && m_filter.findRule(from)) {
        if (messageBox(languageText("str_SYMBOLFILTERDLG_ALREADY_EXISTS"),
                       languageText("str_SYMBOLFILTERDLG_ALREADY_EXISTS_TITLE"), QuestionBox) != IDYES)
            return;
        m_filter.removeRule(from);
    }
    // From here on `start` must not be read: onEdit passes a rule found in m_filter, and the
    // removal may destroy it. The new values therefore come from the dialog alone.
    if (replaced >= 0) m_filter.removeRule(static_cast<std::uint8_t>(replaced));
    SymbolFilterRule changed;
    changed.fromSymbol = from;
    changed.fromColorKind = rule.fromColorKind;
    changed.fromColor = rule.fromColor;
    changed.toSymbol = static_cast<std::uint8_t>(rule.toSymbol);
    changed.toColorKind = rule.toColorKind;
    changed.toColor = rule.toColor;
    m_filter.addRule(changed);
    refresh();
}

// Offers a neutral starting rule, 'A' to 'A' with any colour. The colour 255 (red) has no effect
// yet and serves as the first proposal once the user picks a colour kind.
void SymbolFilterDialog::onAdd() {
    SymbolFilterRule start;
    start.fromSymbol = 'A';
    start.fromColorKind = SymbolFilterRule::AnyColor;
    start.fromColor = 255;
    start.toSymbol = 'A';
    start.toColorKind = SymbolFilterRule::AnyColor;
    start.toColor = 255;
    editRule(start, -1);
}

void SymbolFilterDialog::onEdit() {
    const int symbol = selectedSymbol();
    if (symbol < 0) return;
    const SymbolFilterRule* current = m_filter.findRule(static_cast<std::uint8_t>(symbol));
    // Guards against a list item whose rule is no longer in the filter.
    if (!current) return;
    editRule(*current, symbol);
}

// Removes without asking, unlike Remove all, since the loss is a single rule and Cancel still
// discards the edited copy.
void SymbolFilterDialog::onRemove() {
    const int symbol = selectedSymbol();
    if (symbol < 0) return;
    m_filter.removeRule(static_cast<std::uint8_t>(symbol));
    refresh();
}

void SymbolFilterDialog::onRemoveAll() {
    if (messageBox(languageText("str_SYMBOLFILTERDLG_REMOVE_ALL"), languageText("str_SYMBOLFILTERDLG_REMOVE_ALL_TITLE"),
                   MB_YESNO | MB_DEFBUTTON2 | MB_TASKMODAL) != IDYES)
        return;
    m_filter.clear();
    refresh();
}

void SymbolFilterDialog::onDrawItem(DrawItemInfo& info) {
    if (info.controlId == IDC_LIST && info.painter) drawRule(info);
}

// Paints one row: from symbol on the left, arrow in the middle, to symbol on the right, with a
// small colour box beside a symbol whose rule names a colour.
void SymbolFilterDialog::drawRule(DrawItemInfo& info) {
    QPainter& painter = *info.painter;
    const QPalette palette = window() ? window()->palette() : QPalette();
    const QRect area = info.rect;
    if (info.state & ODS_SELECTED) {
        painter.fillRect(area, palette.color(QPalette::Highlight));
        // A selected row shows the highlight as a frame four pixels wide. The inside keeps the
        // base colour, so symbols and colour boxes look the same as in other rows.
        painter.fillRect(area.adjusted(4, 4, -4, -4), palette.color(QPalette::Base));
    } else {
        painter.fillRect(area, palette.color(QPalette::Base));
    }
    // Tested before the cast, because a value such as 256 would wrap to 0 and show the rule of
    // another symbol.
    if (info.itemData < 0 || info.itemData > 0xFF) return;
    const SymbolFilterRule* rule = m_filter.findRule(static_cast<std::uint8_t>(info.itemData));
    if (!rule) return;

    QFont font = UserPlotSettings::getSymbolGdiFont();
    font.setPointSize(22);
    painter.setFont(font);
    painter.setPen(palette.color(QPalette::Text));
    painter.setBackgroundMode(Qt::TransparentMode);
    // The symbols are centred at one quarter and three quarters of the row: with a width of 152
    // that is 38 and 114 pixels from the left.
    const int quarter = area.width() / 4;
    const int bottom = area.bottom() + 1 + 2;
    auto drawSymbol = [&](int x, std::uint8_t symbol) {
        const int width = 2 * quarter;
        // The text box begins 20 pixels above the row and ends 2 below it, and clipping is off,
        // because the large glyphs may need more height than the row has. Bottom alignment keeps
        // both symbols on one line.
        painter.drawText(QRect(x - width / 2, area.top() - 20, width, bottom - (area.top() - 20)),
                         Qt::AlignHCenter | Qt::AlignBottom | Qt::TextDontClip, symbolText(symbol));
    };
    drawSymbol(area.left() + quarter, rule->fromSymbol);
    drawSymbol(area.right() + 1 - quarter, rule->toSymbol);

    const QPoint centre(area.left() + area.width() / 2, area.top() + area.height() / 2);
    QPolygon arrow;
    // Seven corners within three pixels of the centre form an arrow pointing right; drawPolygon
    // closes the outline.
    for (const QPoint& p : {QPoint(-3, -1), QPoint(1, -1), QPoint(1, -3), QPoint(3, 0), QPoint(1, 3), QPoint(1, 1), QPoint(-3, 1)})
        arrow << centre + p;
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(arrow);

    auto colourBox = [&](int left, int right, std::uint32_t value) {
        // `right` is exclusive, but a QRect made from two points includes both, hence the -1. From
        // left + 5 to left + 16 this gives a box 11 pixels wide and 10 high.
        const QRect box(QPoint(left, centre.y() - 5), QPoint(right - 1, centre.y() + 5 - 1));
        painter.fillRect(box, filterColorOf(value));
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        // An outline drawn with a one-pixel pen reaches one pixel past the rectangle, so it is
        // shrunk to stay on the filled area.
        painter.drawRect(box.adjusted(0, 0, -1, -1));
    };
    if (rule->fromColorKind == SymbolFilterRule::DosColor || rule->fromColorKind == SymbolFilterRule::ExactColor)
        colourBox(area.left() + 5, area.left() + 16, rule->fromColor);
    if (rule->toColorKind == SymbolFilterRule::DosColor || rule->toColorKind == SymbolFilterRule::ExactColor)
        colourBox(centre.x() + 9, centre.x() + 20, rule->toColor);
}
