/*
 * Ties two pixels of a picture to two geographic positions. The picture is loaded when the dialog
 * opens and is drawn unscaled, so one pair of scroll offsets links the frame to it: picture pixel
 * equals frame pixel plus offset. Painting, clicks and the scroll bars share that pair. A click in
 * the frame writes straight into an anchor and the edits are refilled from it, while typed text
 * travels the other way, from the edits into the anchors, in onOK. Resizing recomputes the scroll
 * ranges from the new frame size.
 */
#include "PointSettingsDialog/BitmapAnchorPointsDlg.h"

#include "GuiUtility/APIUtility.h"
#include "LanguageManager/LanguageManager.h"
#include "Vector2D/LatLonText.h"
#include "ZelvoDialog/DlgItemHelpers.h"
#include "platform/MessageBox.h"
#include "platform/dialogs/CursorResources.h"

#include <QDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWidget>

#include <QFontMetrics>

#include <algorithm>
#include <cfloat>
#include <cmath>

using namespace zelvo::platform;

namespace {

// The frame that shows the picture: its dialog paints it and takes its clicks.
class PictureFrame : public QWidget {
public:
    PictureFrame(QWidget* parent, BitmapAnchorPointsDlg& dialog) : QWidget(parent), m_dialog(dialog) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The black ground shows wherever the picture does not reach: beside a picture smaller
        // than the frame, or everywhere when none could be loaded.
        painter.fillRect(rect(), Qt::black);
        m_dialog.paintFrame(painter, size());
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            // The position is relative to this widget, which is what frameClicked expects; the
            // scroll offset is added there and not here.
            const QPoint point = event->position().toPoint();
            runGuarded([&] { m_dialog.frameClicked(point); });
        }
    }

private:
    BitmapAnchorPointsDlg& m_dialog;
};

// The cursors over the frame: a cross with the anchor's number.
QCursor anchorCursor(int number) {
    QImage image(32, 32, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is cleared before the lines are drawn.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(16, 4, 16, 28);
    painter.drawLine(4, 16, 28, 16);
    // The red cross lies one pixel up and left of the black one, so the cursor stands out on light
    // and on dark pictures.
    painter.setPen(QPen(Qt::red, 1));
    painter.drawLine(15, 4, 15, 28);
    painter.drawLine(4, 15, 28, 15);
    QFont font = painter.font();
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(19, 2, 12, 12), Qt::AlignCenter, QString::number(number));
    painter.end();
    // The hot spot 15, 15 is where the red lines cross. It must move with them, or clicks would
    // land beside the visible cross.
    return QCursor(QPixmap::fromImage(image), 15, 15);
}

} // namespace

const DialogResource& BitmapAnchorPointsDlg::dialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Anchor Points";
        r.cx = 330;
        r.cy = 300;
        r.style = DialogStyle::Resizable;
        // Appends the nine controls of one anchor, its radio button second. The style patch after
        // the first call counts on this number and order.
        auto anchorGroup = [&r](int group, int radio, int x, int y, int lat, int lon, int top, const char* title) {
            r.controls.push_back({group, ControlKind::GroupBox, 7, top, 155, 56, "", 0});
            r.controls.push_back({radio, ControlKind::RadioButton, 13, top + 10, 100, 10, title, 0});
            r.controls.push_back({IDC_STATIC, ControlKind::Static, 13, top + 26, 10, 8, "x:", 0});
            r.controls.push_back({x, ControlKind::Edit, 24, top + 24, 40, 12, "", 0});
            r.controls.push_back({IDC_STATIC, ControlKind::Static, 70, top + 26, 10, 8, "y:", 0});
            r.controls.push_back({y, ControlKind::Edit, 81, top + 24, 40, 12, "", 0});
            r.controls.push_back({IDC_STATIC, ControlKind::Static, 13, top + 42, 40, 8, "Latitude:", 0});
            r.controls.push_back({lat, ControlKind::Custom, 54, top + 40, 50, 12, "", 0});
            r.controls.push_back({lon, ControlKind::Custom, 106, top + 40, 52, 12, "", 0});
        };
        r.controls.push_back({IDC_FRAME, ControlKind::Custom, 7, 7, 306, 150, "", 0});
        r.controls.push_back({IDC_VSCROLL, ControlKind::Custom, 313, 7, 10, 150, "", 0});
        r.controls.push_back({IDC_HSCROLL, ControlKind::Custom, 7, 157, 306, 10, "", 0});
        anchorGroup(1709, IDC_ANCHOR1, IDC_X1, IDC_Y1, IDC_LAT1, IDC_LON1, 172, "Anchor Point 1");
        // With three controls before it, the first call leaves 12 in the list, and 12 - 8 = 4 is
        // the index of its radio button. This has to run before the second call appends more, and
        // the 8 changes if the helper gains or loses a control after the radio button.
        r.controls[r.controls.size() - 8].style = ControlStyle::Group;  // the first radio starts the group
        anchorGroup(1710, IDC_ANCHOR2, IDC_X2, IDC_Y2, IDC_LAT2, IDC_LON2, 230, "Anchor Point 2");
        r.controls.push_back({1722, ControlKind::GroupBox, 168, 172, 155, 44, "Scale range", 0});
        r.controls.push_back({IDC_STATIC, ControlKind::Static, 174, 184, 60, 8, "Minimum scale:", 0});
        // The Group style here closes the group opened at the first radio button, as in a Windows
        // dialog template. The second radio button carries no such style, so that both stay in one
        // group.
        r.controls.push_back({IDC_MIN_SCALE, ControlKind::Edit, 240, 182, 76, 12, "", ControlStyle::Group});
        r.controls.push_back({IDC_STATIC, ControlKind::Static, 174, 200, 60, 8, "Maximum scale:", 0});
        r.controls.push_back({IDC_MAX_SCALE, ControlKind::Edit, 240, 198, 76, 12, "", 0});
        r.controls.push_back({IDC_STATIC, ControlKind::Static, 168, 220, 60, 8, "Note:", 0});
        r.controls.push_back({IDC_NOTE, ControlKind::Edit, 168, 230, 155, 44, "",
                              ControlStyle::Multiline | ControlStyle::VScroll | ControlStyle::WantReturn});
        r.controls.push_back({IDOK, ControlKind::DefPushButton, 219, 280, 50, 14, "OK", 0});
        r.controls.push_back({IDCANCEL, ControlKind::PushButton, 273, 280, 50, 14, "Cancel", 0});
        return r;
    }();
    return resource;
}

BitmapAnchorPointsDlg::BitmapAnchorPointsDlg(QWidget* parent) : CResizingDialog(dialogTemplate(), parent) {
    // The template's Custom entries get their widgets from these factories. The frame and the
    // position edits also receive this dialog, since they call back into it: the frame to paint
    // and to report clicks, the edits through lastDigitEntered.
    setControlFactory(IDC_FRAME, [this](QWidget* p, const ControlResource&) -> QWidget* { return new PictureFrame(p, *this); });
    setControlFactory(IDC_VSCROLL, [](QWidget* p, const ControlResource&) -> QWidget* { return new QScrollBar(Qt::Vertical, p); });
    setControlFactory(IDC_HSCROLL, [](QWidget* p, const ControlResource&) -> QWidget* { return new QScrollBar(Qt::Horizontal, p); });
    for (const int id : {IDC_LAT1, IDC_LON1, IDC_LAT2, IDC_LON2})
        setControlFactory(id, [this](QWidget* p, const ControlResource&) -> QWidget* { return new LatLonEdit(this, p); });
    // The frame takes up the extra room when the dialog grows. The bars stay on its right and
    // lower edges, and OK and Cancel keep to the corner. A new control with an id of its own falls
    // to the last branch and moves down with the rest.
    for (const ControlResource& control : dialogTemplate().controls) {
        if (control.id == IDC_FRAME) anchorControl(control.id, GrowWidth | GrowHeight);
        else if (control.id == IDC_VSCROLL) anchorControl(control.id, MoveRight | GrowHeight);
        else if (control.id == IDC_HSCROLL) anchorControl(control.id, MoveDown | GrowWidth);
        else if (control.id == IDOK || control.id == IDCANCEL) anchorControl(control.id, MoveRight | MoveDown);
        else if (control.id != IDC_STATIC) anchorControl(control.id, MoveDown);
    }
    // The radio handlers keep m_activeAnchor in step for the cursor; frameClicked asks the radio
    // button itself.
    connectCommand(IDC_ANCHOR1, Notify::Clicked, [this] {
        m_activeAnchor = 1;
        updateFrameCursor();
    });
    connectCommand(IDC_ANCHOR2, Notify::Clicked, [this] {
        m_activeAnchor = 2;
        updateFrameCursor();
    });
}

bool BitmapAnchorPointsDlg::onInitDialog() {
    CResizingDialog::onInitDialog();
    // The stored placement comes first because the scroll ranges set further down depend on the
    // frame's final size.
    APIUtility::restoreWindowPlacement(window(), RegistryKey, true, true);
    // A path that cannot be read leaves a null image. The dialog still opens, with a black frame,
    // scroll ranges of 0 and the anchor marks drawn as usual.
    m_picture = QImage(QString::fromStdString(picturePath));
    checkRadioButton(IDC_ANCHOR1, IDC_ANCHOR2, m_activeAnchor == 1 ? IDC_ANCHOR1 : IDC_ANCHOR2);
    for (const int id : {IDC_LAT1, IDC_LAT2, IDC_LON1, IDC_LON2})
        if (auto* edit = itemAs<LatLonEdit>(id)) edit->setHemispheres(id == IDC_LAT1 || id == IDC_LAT2);
    refreshEdits();
    // The cast drops the fraction: 25000.7 is shown as 25000.
    setItemText(IDC_MIN_SCALE, std::to_string(static_cast<long long>(minScale)));
    setItemText(IDC_MAX_SCALE, std::to_string(static_cast<long long>(maxScale)));
    setItemText(IDC_NOTE, note);
    // The window is the context object of the connection, so Qt drops the connection when the
    // window goes.
    for (const int id : {IDC_HSCROLL, IDC_VSCROLL})
        if (auto* bar = itemAs<QScrollBar>(id))
            QObject::connect(bar, &QScrollBar::valueChanged, window(), [this] { runGuarded([this] { onScrolled(); }); });
    // Needs the loaded picture as well as the frame size, so it cannot move above either step.
    setUpScrollBars();
    updateFrameCursor();
    return true;
}

// Copies both anchors into the edits, at the start and after each click in the frame. The
// hemisphere letters follow the sign, so the edits show S and W for negative values.
void BitmapAnchorPointsDlg::refreshEdits() {
    setItemInt(IDC_X1, anchor1.x);
    setItemInt(IDC_Y1, anchor1.y);
    setItemText(IDC_LAT1, formatLatitude(anchor1.position.getLat(), 8, 'N', 'S'));
    setItemText(IDC_LON1, formatLongitude(anchor1.position.getLon(), 8, 'E', 'W'));
    setItemInt(IDC_X2, anchor2.x);
    setItemInt(IDC_Y2, anchor2.y);
    setItemText(IDC_LAT2, formatLatitude(anchor2.position.getLat(), 8, 'N', 'S'));
    setItemText(IDC_LON2, formatLongitude(anchor2.position.getLon(), 8, 'E', 'W'));
}

// Fits both bars to the current picture and frame and pulls the offsets back into range. Nothing
// changes unless the frame and both bars exist.
void BitmapAnchorPointsDlg::setUpScrollBars() {
    const QWidget* frame = item(IDC_FRAME);
    auto* horizontal = itemAs<QScrollBar>(IDC_HSCROLL);
    auto* vertical = itemAs<QScrollBar>(IDC_VSCROLL);
    if (!frame || !horizontal || !vertical) return;
    const int pageX = frame->width();
    const int pageY = frame->height();
    // A position runs from 0 to the picture's size less one page.
    const int maxX = m_picture.isNull() ? 0 : std::max(0, m_picture.width() - pageX);
    const int maxY = m_picture.isNull() ? 0 : std::max(0, m_picture.height() - pageY);
    // Widening the frame shrinks the range. With a picture 1000 wide, a frame growing from 500 to
    // 700 lowers the maximum from 500 to 300, and an offset of 450 becomes 300. Without this, the
    // view would run past the picture's edge.
    m_scrollX = std::clamp(m_scrollX, 0, maxX);
    m_scrollY = std::clamp(m_scrollY, 0, maxY);
    // The bars stay silent until the function returns. Otherwise setting the horizontal bar could
    // call onScrolled, which reads both bars and would overwrite m_scrollY with the vertical bar's
    // old value. Callers therefore repaint the frame themselves.
    const QSignalBlocker quietH(horizontal);
    const QSignalBlocker quietV(vertical);
    horizontal->setRange(0, maxX);
    horizontal->setPageStep(std::max(1, pageX));
    horizontal->setValue(m_scrollX);
    vertical->setRange(0, maxY);
    vertical->setPageStep(std::max(1, pageY));
    vertical->setValue(m_scrollY);
}

// Reads both bars whichever one moved, so one handler serves the two connections.
void BitmapAnchorPointsDlg::onScrolled() {
    if (const auto* horizontal = itemAs<QScrollBar>(IDC_HSCROLL)) m_scrollX = horizontal->value();
    if (const auto* vertical = itemAs<QScrollBar>(IDC_VSCROLL)) m_scrollY = vertical->value();
    if (QWidget* frame = item(IDC_FRAME)) frame->update();
}

void BitmapAnchorPointsDlg::onSize(SizeType type, int width, int height) {
    // The base class goes first, because setUpScrollBars measures the frame as it is laid out for
    // the new size.
    CResizingDialog::onSize(type, width, height);
    setUpScrollBars();
    if (QWidget* frame = item(IDC_FRAME)) frame->update();
}

void BitmapAnchorPointsDlg::updateFrameCursor() {
    // The cursors are drawn once and kept under their ids; later calls find them registered and
    // just load them.
    for (const int id : {IDC_CURSOR_ANCHOR1, IDC_CURSOR_ANCHOR2})
        if (!isCursorResourceRegistered(id)) registerCursorResource(id, anchorCursor(id == IDC_CURSOR_ANCHOR1 ? 1 : 2));
    if (QWidget* frame = item(IDC_FRAME))
        frame->setCursor(loadCursorResource(m_activeAnchor == 1 ? IDC_CURSOR_ANCHOR1 : IDC_CURSOR_ANCHOR2));
}

void BitmapAnchorPointsDlg::frameClicked(const QPoint& point) {
    BitmapAnchorPoint& anchor = buttonCheck(IDC_ANCHOR1) == 1 ? anchor1 : anchor2;
    // With offsets 200 and 100, a click at 30, 40 sets the anchor to pixel 230, 140.
    anchor.x = point.x() + m_scrollX;
    anchor.y = point.y() + m_scrollY;
    refreshEdits();
    if (QWidget* frame = item(IDC_FRAME)) frame->update();
}

void BitmapAnchorPointsDlg::paintFrame(QPainter& painter, const QSize& frameSize) const {
    const QRect frame(QPoint(0, 0), frameSize);
    if (!m_picture.isNull())
        painter.drawImage(QPoint(0, 0), m_picture, QRect(m_scrollX, m_scrollY, frameSize.width(), frameSize.height()));
    painter.setClipRect(frame);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSize(20);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    for (int n = 1; n <= 2; ++n) {
        const BitmapAnchorPoint& anchor = n == 1 ? anchor1 : anchor2;
        // The reverse of the sum in frameClicked: picture pixel 230 at offset 200 lies at 30 in
        // the frame. An anchor scrolled out to the left or top gets a negative value.
        const QPoint centre(anchor.x - m_scrollX, anchor.y - m_scrollY);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(0, 255, 0), 3));
        painter.drawEllipse(centre, 10, 10);
        painter.setPen(QPen(QColor(255, 0, 0), 1));
        painter.drawLine(centre + QPoint(0, -10), centre + QPoint(0, 10));
        painter.drawLine(centre + QPoint(-10, 0), centre + QPoint(10, 0));
        const QRect box(centre - QPoint(10, 10), QSize(20, 20));
        // Tests the centre and the corners of the 20 pixel box round the circle, so a mark that is
        // partly in view keeps its number. At x = -5 the box reaches to 4 and counts as visible;
        // at -10 it ends at -1 and does not.
        const bool visible = frame.contains(centre) || frame.contains(box.topLeft()) || frame.contains(box.topRight()) ||
                             frame.contains(box.bottomLeft()) || frame.contains(box.bottomRight());
        if (!visible) continue;
        const QString label = QString::number(n);
        const int w = metrics.horizontalAdvance(label);
        const int h = metrics.height();
        // The area ends one label width and height before the frame's far edges, so a label
        // starting inside it fits whole. QRect::right() is the last pixel, hence the + 1: in a
        // frame 300 wide with a label 12 wide, the limit is 288.
        const RECT area{frame.left(), frame.top(), frame.right() + 1 - w, frame.bottom() + 1 - h};
        const POINT origin = APIUtility::clampPointToRect(POINT{centre.x(), centre.y()}, area, 0, 0);
        const QRect textBox(origin.x, origin.y, w, h);
        painter.setPen(QColor(0, 255, 0));
        painter.drawText(textBox, Qt::AlignLeft | Qt::AlignTop, label);
        // The red copy, shifted by two pixels, leaves a green edge that keeps the number readable
        // over the picture.
        painter.setPen(QColor(255, 0, 0));
        painter.drawText(textBox.translated(2, 2), Qt::AlignLeft | Qt::AlignTop, label);
    }
}

// Moves the focus between the latitude and the longitude of the same anchor, in either direction,
// with the cursor at the start for typing on.
void BitmapAnchorPointsDlg::lastDigitEntered(LatLonEdit* edit) {
    int partner = 0;
    if (edit == itemAs<LatLonEdit>(IDC_LAT1)) partner = IDC_LON1;
    else if (edit == itemAs<LatLonEdit>(IDC_LON1)) partner = IDC_LAT1;
    else if (edit == itemAs<LatLonEdit>(IDC_LAT2)) partner = IDC_LON2;
    else if (edit == itemAs<LatLonEdit>(IDC_LON2)) partner = IDC_LAT2;
    if (auto* other = itemAs<LatLonEdit>(partner)) {
        other->setFocus();
        other->setCursorPosition(0);
    }
}

// Checks all four positions before storing anything, so a refused OK leaves note, scales and
// anchors as they were.
void BitmapAnchorPointsDlg::onOK() {
    double positions[4];
    const int ids[4] = {IDC_LAT1, IDC_LON1, IDC_LAT2, IDC_LON2};
    for (int k = 0; k < 4; ++k) {
        const auto* edit = itemAs<LatLonEdit>(ids[k]);
        // A missing edit counts as DBL_MAX and fails the range check below. The ids alternate
        // latitude and longitude, so an even k is held to 90 and an odd k to 180: 95 is refused as
        // a latitude but accepted as a longitude.
        positions[k] = edit ? edit->getValue() : DBL_MAX;
        // A text that is no position would move the anchor to a pole or the date line.
        if (std::fabs(positions[k]) > (k % 2 == 0 ? 90.0 : 180.0)) {
            messageBox(LanguageManager::getStr("str_BAD_POSITION_TEXT"), LanguageManager::getStr("str_ERROR_MSG_TITLE"),
                       MB_OK | MB_ICONERROR | MB_TASKMODAL);
            return;
        }
    }
    note = itemText(IDC_NOTE);
    getDlgItemDouble(this, IDC_MIN_SCALE, minScale);
    getDlgItemDouble(this, IDC_MAX_SCALE, maxScale);
    getDlgItemInt(this, IDC_X1, anchor1.x);
    getDlgItemInt(this, IDC_Y1, anchor1.y);
    anchor1.position.setLat(positions[0]);
    anchor1.position.setLon(positions[1]);
    getDlgItemInt(this, IDC_X2, anchor2.x);
    getDlgItemInt(this, IDC_Y2, anchor2.y);
    anchor2.position.setLat(positions[2]);
    anchor2.position.setLon(positions[3]);
    // Called last, when the public members already hold the values the caller reads after OK.
    CResizingDialog::onOK();
}

void BitmapAnchorPointsDlg::onDestroy() {
    // Saved before the base class handles the destruction, under the key that onInitDialog reads.
    APIUtility::saveWindowPlacement(window(), RegistryKey);
    CResizingDialog::onDestroy();
}
