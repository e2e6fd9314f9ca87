/*
 * Shows sixteen palette colours as owner-drawn buttons and keeps the index of the chosen one. A
 * click goes through choose, which stores the index, refreshes the three component fields and
 * repaints the window so that the frame moves to the new swatch. The swatches paint themselves in
 * onDrawItem, while the frame belongs to the dialog's own surface and is drawn in onPaint.
 */
#include "PointSettingsDialog/DosColorDialog.h"

#include "FastPlot/DosColors.h"
#include "ZelvoDialog/LanguageTexts.h"

#include <QDialog>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

using namespace zelvo::platform;

namespace {

// Red sits in the lowest byte: 0x00FF8000 gives red 0, green 128 and blue 255.
QColor colorOf(std::uint32_t value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }

} // namespace

const DialogResource& DosColorDialog::dialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "DOS Color";
        r.cx = 186;
        r.cy = 118;
        // Index 6 falls in column 2, row 1, at 58, 34. The step of 24 leaves a gap of 6 between
        // swatches, where the frame is drawn.
        for (int i = 0; i < 16; ++i)
            r.controls.push_back({IDC_FIRST_SWATCH + i, ControlKind::PushButton, 10 + (i % 4) * 24, 10 + (i / 4) * 24, 18,
                                  18, "", ControlStyle::OwnerDraw});
        const int labels[] = {1429, 1430, 1431};
        const int edits[] = {IDC_RED, IDC_GREEN, IDC_BLUE};
        for (int k = 0; k < 3; ++k) {
            r.controls.push_back({labels[k], ControlKind::Static, 112, 12 + k * 18, 36, 8, "", 0});
            r.controls.push_back({edits[k], ControlKind::Edit, 150, 10 + k * 18, 28, 12, "", ControlStyle::ReadOnly});
        }
        r.controls.push_back({IDOK, ControlKind::DefPushButton, 74, 98, 50, 14, "OK", 0});
        r.controls.push_back({IDCANCEL, ControlKind::PushButton, 128, 98, 50, 14, "Cancel", 0});
        return r;
    }();
    return resource;
}

DosColorDialog::DosColorDialog(std::uint8_t colorIndex, QWidget* parent)
    : Dialog(dialogTemplate(), parent), m_index(colorIndex) {
    // Each handler captures its own copy of i.
    for (int i = 0; i < 16; ++i) connectCommand(IDC_FIRST_SWATCH + i, Notify::Clicked, [this, i] { choose(i); });
}

bool DosColorDialog::onInitDialog() {
    Dialog::onInitDialog();
    setLanguageTexts(*this, "str_DOSCOLORDLG_TITLE",
                     {{1429, "str_DOSCOLORDLG_RED"}, {1430, "str_DOSCOLORDLG_GREEN"}, {1431, "str_DOSCOLORDLG_BLUE"}});
    showComponents();
    return true;
}

void DosColorDialog::choose(int index) {
    m_index = static_cast<std::uint8_t>(index);
    showComponents();
    if (window()) window()->update();
}

void DosColorDialog::showComponents() {
    const std::uint32_t value = dosColorToRgb(m_index);
    setItemInt(IDC_RED, static_cast<int>(value & 0xFF));
    setItemInt(IDC_GREEN, static_cast<int>((value >> 8) & 0xFF));
    setItemInt(IDC_BLUE, static_cast<int>((value >> 16) & 0xFF));
}

void DosColorDialog::onPaint(QPainter& painter) {
    // The constructor accepts any byte, and an index above 15 has no swatch to frame.
    if (m_index > 15) return;
    QWidget* swatch = item(IDC_FIRST_SWATCH + m_index);
    if (!swatch) return;
    QStyleOptionFocusRect frame;
    frame.initFrom(window());
    // Drawn outside the button, which would cover a frame within its own area.
    frame.rect = swatch->geometry().adjusted(-3, -3, 3, 3);
    window()->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, window());
}

void DosColorDialog::onDrawItem(DrawItemInfo& info) {
    const int index = info.controlId - IDC_FIRST_SWATCH;
    if (index < 0 || index > 15 || !info.painter) return;
    info.painter->setPen(QPen(Qt::black, 1));
    info.painter->setBrush(colorOf(dosColorToRgb(index)));
    // A one pixel pen draws the right and bottom edges just outside the given rectangle; shrinking
    // it by one keeps them visible.
    info.painter->drawRect(info.rect.adjusted(0, 0, -1, -1));
}
