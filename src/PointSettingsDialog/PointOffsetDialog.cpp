/*
 * Lists 256 symbols and lets the user choose among them or shift them, working on m_offsets, a
 * copy of the settings' table taken in onInitDialog. The list's delegate calls back into
 * drawSymbolItem, which reads that copy, so an edited offset becomes visible once the list is
 * repainted. A selection change fills the two edits from the first selected symbol, and typing in
 * an edit writes to all selected symbols. m_fillingEdits separates the two directions. The caller
 * reads the results through the getters.
 */
#include "PointSettingsDialog/PointOffsetDialog.h"

#include "GuiUtility/APIUtility.h"
#include "Registry/Registry.h"
#include "ZelvoDialog/LanguageTexts.h"
#include "platform/dialogs/UpDownControl.h"

#include <QDialog>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>

#include <cstdlib>

using namespace zelvo::platform;

namespace {

// The glyph list: items of one symbol each, in columns, drawn by the dialog.
class SymbolListBox : public QListWidget {
public:
    explicit SymbolListBox(QWidget* parent) : QListWidget(parent) {
        // Items run down a column and wrap into the next one to the right, so the list scrolls
        // sideways; Adjust lays the columns out anew when the dialog is resized.
        setFlow(QListView::TopToBottom);
        setWrapping(true);
        setResizeMode(QListView::Adjust);
        setUniformItemSizes(true);
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
};

// Leaves the drawing to the dialog, since the offsets and the centre switch are held there. It
// keeps a reference, so the dialog must exist for as long as the list paints.
class SymbolItemDelegate : public QStyledItemDelegate {
public:
    SymbolItemDelegate(const PointOffsetDialog& dialog, QObject* parent) : QStyledItemDelegate(parent), m_dialog(dialog) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // drawSymbolItem changes font and pen; saving and restoring keeps that from reaching the
        // next item.
        painter->save();
        m_dialog.drawSymbolItem(*painter, option.rect, index.data(Qt::UserRole).toInt(),
                                option.state & QStyle::State_Selected);
        painter->restore();
    }
    // The same square for each index, as setUniformItemSizes on the list requires.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        const int side = PointOffsetDialog::itemSide();
        return QSize(side, side);
    }

private:
    const PointOffsetDialog& m_dialog;
};

// An up-down control that, as the system's does, steps from its buddy's number.
class OffsetUpDown : public UpDownControl {
public:
    OffsetUpDown(QWidget* parent, unsigned style) : UpDownControl(parent, style) {}

protected:
    // Replaces the control's own position by the number in the edit before the step is applied.
    // After typing 40, a step of one up leads to 41, whatever position the control held before. An
    // empty edit counts as 0.
    bool onDeltaPos(DeltaPos& notice) override {
        if (buddy()) notice.pos = std::atoi(windowText(buddy()).c_str());
        return false;
    }
};

} // namespace

const DialogResource& PointOffsetDialog::dialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Symbols";
        r.cx = 262;
        r.cy = 214;
        r.style = DialogStyle::Resizable;
        r.controls = {
            {IDC_LABEL, ControlKind::Static, 7, 7, 200, 8, "Symbol:", 0},
            {IDC_SYMBOLS, ControlKind::Custom, 7, 18, 248, 146, "",
             ControlStyle::Border | ControlStyle::ExtendedSel | ControlStyle::HScroll | ControlStyle::Notify},
            {IDC_SHOW_CENTER, ControlKind::CheckBox, 7, 170, 120, 10, "Show centre", 0},
            {IDC_X_LABEL, ControlKind::Static, 7, 190, 36, 8, "X:", 0},
            {IDC_X, ControlKind::Edit, 44, 188, 30, 12, "", 0},
            {IDC_X_SPIN, ControlKind::UpDown, 74, 188, 10, 12, "",
             ControlStyle::AutoBuddy | ControlStyle::SetBuddyInt},
            {IDC_Y_LABEL, ControlKind::Static, 90, 190, 36, 8, "Y:", 0},
            {IDC_Y, ControlKind::Edit, 127, 188, 30, 12, "", 0},
            {IDC_Y_SPIN, ControlKind::UpDown, 157, 188, 10, 12, "",
             ControlStyle::AutoBuddy | ControlStyle::SetBuddyInt},
            {IDOK, ControlKind::DefPushButton, 151, 170, 50, 14, "Ok", 0},
            {IDCANCEL, ControlKind::PushButton, 205, 170, 50, 14, "Cancel", 0},
        };
        return r;
    }();
    return resource;
}

// One and a half times the symbol size in integer arithmetic: a size of 15 gives 15 + 7 = 22. The
// margin leaves some room for shifted glyphs.
int PointOffsetDialog::itemSide() {
    const int s = UserPlotSettings::getSymbolSize();
    return s + s / 2;
}

PointOffsetDialog::PointOffsetDialog(bool symbolOnly, QWidget* parent)
    : CResizingDialog(dialogTemplate(), parent), m_symbolOnly(symbolOnly),
      m_color(255, 0, 0, UserPlotSettings::getPlotAlpha()) {
    // The template declares the list as a Custom control, so this factory supplies the widget. The
    // delegate is a child of the list and is deleted with it.
    setControlFactory(IDC_SYMBOLS, [this](QWidget* p, const ControlResource&) -> QWidget* {
        auto* list = new SymbolListBox(p);
        list->setItemDelegate(new SymbolItemDelegate(*this, list));
        return list;
    });
    for (const int id : {IDC_X_SPIN, IDC_Y_SPIN})
        setControlFactory(id, [](QWidget* p, const ControlResource& c) -> QWidget* { return new OffsetUpDown(p, c.style); });
    anchorControl(IDC_SYMBOLS, GrowWidth | GrowHeight);
    anchorControl(IDC_SHOW_CENTER, MoveDown);
    anchorControl(IDOK, MoveDown);
    anchorControl(IDCANCEL, MoveDown);
    if (!symbolOnly)
        for (const int id : {IDC_X_LABEL, IDC_X, IDC_X_SPIN, IDC_Y_LABEL, IDC_Y, IDC_Y_SPIN}) anchorControl(id, MoveDown);
    connectCommand(IDC_SYMBOLS, Notify::SelChange, [this] { onSelectionChanged(); });
    connectCommand(IDC_X, Notify::Change, [this] { onOffsetEdited(true); });
    connectCommand(IDC_Y, Notify::Change, [this] { onOffsetEdited(false); });
    connectCommand(IDC_SHOW_CENTER, Notify::Clicked, [this] {
        if (QWidget* list = item(IDC_SYMBOLS)) list->update();
    });
}

// Call this before the dialog is initialised: onInitDialog preselects m_symbol, and a later call
// does not move the selection in the list.
void PointOffsetDialog::setSymbol(std::uint8_t symbol, const ColorRGBA& color) {
    m_symbol = symbol;
    m_color = color;
}

bool PointOffsetDialog::onInitDialog() {
    CResizingDialog::onInitDialog();
    // Needed before the first selection is shown and the first item drawn, as both read this
    // table.
    m_offsets = UserPlotSettings::getSymbolOffsets();
    APIUtility::restoreWindowPlacement(window(), RegistryKey, true, true);
    bool showCenter = true;
    readRegistryBool(RegistryKey, ShowCenterValue, showCenter);
    setButtonCheck(IDC_SHOW_CENTER, showCenter ? 1 : 0);

    auto* list = itemAs<QListWidget>(IDC_SYMBOLS);
    if (list) {
        // Keeps setCurrentRow from reaching onSelectionChanged while the controls are still being
        // set up; the call at the end of this method makes up for it.
        const QSignalBlocker quiet(list);
        for (int i = 0; i < 256; ++i) {
            // The glyphs are addressed in the private use area from 0xF000 on, so symbol 153 is
            // character 0xF099. Constructing the item with the list as parent appends it and gives
            // the list ownership.
            auto* entry = new QListWidgetItem(QString(QChar(static_cast<char16_t>(0xF000 + i))), list);
            // Drawing and selection identify a symbol by this number and not by its row or text.
            entry->setData(Qt::UserRole, i);
        }
        int chosen = 0;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(Qt::UserRole).toInt() == m_symbol) {
                chosen = i;
                break;
            }
        list->setCurrentRow(chosen);
    }
    // Hiding the offset controls is all that happens to them in this mode; the selection handler
    // still fills them, and the glyphs are still drawn with their offsets.
    if (m_symbolOnly) {
        setCaption(languageText("str_SYMBOLOFFSETDLG_TITLE"));
        for (const int id : {IDC_X_LABEL, IDC_Y_LABEL, IDC_X, IDC_Y, IDC_X_SPIN, IDC_Y_SPIN}) showItem(id, false);
    } else {
        setCaption(languageText("str_SYMBOLOFFSETDLG_TITLE_SHOWOFFSET"));
        for (const auto& [spin, edit] : {std::pair{IDC_X_SPIN, IDC_X}, std::pair{IDC_Y_SPIN, IDC_Y}})
            if (auto* upDown = itemAs<UpDownControl>(spin)) {
                upDown->setRange(-100, 100);
                // This edit is the one OffsetUpDown reads its starting number from.
                upDown->setBuddy(item(edit));
            }
    }
    setLanguageTexts(*this, nullptr,
                     {{IDC_LABEL, "str_SYMBOLOFFSETDLG_MARK"},
                      {IDC_SHOW_CENTER, "str_SYMBOLOFFSETDLG_SHOWCENTER"},
                      {IDC_X_LABEL, "str_SYMBOLOFFSETDLG_XOFFSET"},
                      {IDC_Y_LABEL, "str_SYMBOLOFFSETDLG_YOFFSET"}});
    // Brings the edits in line with the preselected symbol, whose selection signal was blocked
    // above.
    onSelectionChanged();
    return true;
}

void PointOffsetDialog::onDestroy() {
    // The check box is read before the base class handles the destruction.
    writeRegistryBool(RegistryKey, ShowCenterValue, buttonCheck(IDC_SHOW_CENTER) == 1);
    APIUtility::saveWindowPlacement(window(), RegistryKey);
    CResizingDialog::onDestroy();
}

// Returns the symbols in row order, which is ascending symbol order, so the front is the lowest
// number selected and not the one clicked last.
std::vector<int> PointOffsetDialog::selectedSymbols() const {
    std::vector<int> symbols;
    if (const auto* list = itemAs<QListWidget>(IDC_SYMBOLS))
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->isSelected()) symbols.push_back(list->item(i)->data(Qt::UserRole).toInt());
    return symbols;
}

// With several symbols selected, the edits and m_symbol follow the lowest one. With none selected,
// the edits are emptied and disabled, while m_symbol keeps its last value, so getSelectedSymbol
// still returns that symbol.
void PointOffsetDialog::onSelectionChanged() {
    const std::vector<int> symbols = selectedSymbols();
    // Showing the first symbol's offsets is no edit: the others keep theirs.
    m_fillingEdits = true;
    if (!symbols.empty()) {
        m_symbol = static_cast<std::uint8_t>(symbols.front());
        const SymbolOffset& offset = m_offsets[m_symbol];
        for (const auto& [id, value] : {std::pair{IDC_X, offset.first}, std::pair{IDC_Y, offset.second}}) {
            const std::string text = std::to_string(value);
            if (itemText(id) != text) setItemText(id, text);
            enableItem(id, true);
        }
    } else {
        for (const int id : {IDC_X, IDC_Y}) {
            setItemText(id, "");
            enableItem(id, false);
        }
    }
    // Has to be reached on every path through this method; if the flag stayed set, onOffsetEdited
    // would ignore the user's typing.
    m_fillingEdits = false;
}

// Writes the number to one axis of every selected symbol. If symbols 3 and 5 have x offsets 2 and
// 7, typing 4 in the x edit sets both to 4 and leaves their y offsets alone.
void PointOffsetDialog::onOffsetEdited(bool x) {
    if (m_fillingEdits) return;
    const std::string text = itemText(x ? IDC_X : IDC_Y);
    // An edit emptied while retyping changes nothing. A lone minus sign does read as 0, until the
    // digits follow.
    if (text.empty()) return;
    const int value = std::atoi(text.c_str());
    for (const int symbol : selectedSymbols()) (x ? m_offsets[symbol].first : m_offsets[symbol].second) = value;
    // The items' data has not changed, only the table used for drawing, so the repaint must be
    // requested.
    if (auto* list = itemAs<QListWidget>(IDC_SYMBOLS)) list->viewport()->update();
}

void PointOffsetDialog::drawSymbolItem(QPainter& painter, const QRect& rect, int symbol, bool selected) const {
    const QPalette palette = window() ? window()->palette() : QPalette();
    painter.fillRect(rect, palette.color(selected ? QPalette::Highlight : QPalette::Base));
    const int s = UserPlotSettings::getSymbolSize();
    // QRect::right() is left + width - 1, hence the added 1: left 10 and width 30 give right 39
    // and centre 25.
    const int cx = (rect.left() + rect.right() + 1) / 2;
    const int cy = (rect.top() + rect.bottom() + 1) / 2;
    // The mask keeps the index between 0 and 255.
    const SymbolOffset offset = m_offsets[static_cast<std::size_t>(symbol & 0xFF)];
    painter.setFont(UserPlotSettings::getSymbolGdiFont());
    painter.setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    // Screen y grows downwards, so the y offset is subtracted and a positive one moves the glyph
    // up. With the centre at 25, 25, a size of 20 and offsets 3 and 4, the glyph box starts at 18,
    // 11.
    const QRect glyph(cx + offset.first - s / 2, cy - offset.second - s / 2, s, s);
    painter.drawText(glyph, Qt::AlignCenter, QString(QChar(static_cast<char16_t>(0xF000 + (symbol & 0xFF)))));
    // The cross marks the centre of the cell without any offset, so the glyph's shift can be
    // judged against it. It spans about the middle half: with top 10 and height 30 the vertical
    // stroke runs from 17 to 33.
    if (buttonCheck(IDC_SHOW_CENTER) == 1) {
        painter.setPen(QPen(QColor(255, 0, 0), 1));
        const int h = rect.height();
        const int w = rect.width();
        painter.drawLine(cx, rect.top() + h / 4, cx, rect.bottom() + 1 - h / 4);
        painter.drawLine(rect.left() + w / 4, cy, rect.right() + 1 - w / 4, cy);
    }
}
