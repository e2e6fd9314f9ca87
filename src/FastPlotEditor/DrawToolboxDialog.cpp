/*
 * Runs a floating tool window of picture buttons from one static table, which supplies the dialog
 * template, the button wiring, the layout and the drawn pictures. Clicks and keys are handed to
 * the host object, and after a click the toolbox is laid out again so that its colours follow the
 * host's state. The constructor registers the pictures before any button asks for one.
 * onInitDialog then sizes the window, restores its place, installs the event filter and only at
 * its end lets window moves be saved.
 */
#include "FastPlotEditor/DrawToolboxDialog.h"

#include "GuiUtility/APIUtility.h"
#include "ZelvoDialog/LanguageTexts.h"
#include "platform/KeyCodes.h"
#include "platform/X11WindowManager.h"
#include "platform/dialogs/BitmapResources.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

using namespace zelvo::platform;

namespace {

// Has to equal the colour toolboxPicture fills its background with, since the buttons are told to
// treat this colour as transparent; with a different value the background would show as a coloured
// square.
constexpr COLORREF kMagenta = RGB(255, 0, 255);

// Reads the palette on every call, so unlit buttons take up a changed palette at the next
// updateButtonStates.
COLORREF buttonFace() {
    const QColor c = QApplication::palette().color(QPalette::Button);
    return RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
}

} // namespace

// Keys of the toolbox and its buttons go to the kernel first; moves of the
// window are saved once it is set up.
class ToolboxEventFilter : public QObject {
public:
    ToolboxEventFilter(DrawToolboxDialog& toolbox, QObject* parent) : QObject(parent), toolbox(toolbox) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            // A key a button leaves unused travels on to the window: the kernel
            // hears it once.
            const auto* key = static_cast<QKeyEvent*>(event);
            // The address alone does not identify an event, because a later one may be created at
            // the same place. Time stamp, key and type are therefore compared too, and the stored
            // pointer is never dereferenced.
            const Seen seen{key, key->timestamp(), key->key(), event->type()};
            // Example: a press on a focused button arrives here first with the button as watched,
            // is remembered and offered to the kernel. If the kernel declines and the button
            // ignores it, Qt passes the same event to the window, where it matches and is let
            // through without asking again.
            if (watched == toolbox.window() && seen == lastButtonKey) return false;
            if (watched != toolbox.window()) lastButtonKey = seen;
            // True stops the event here, so a key the kernel used does not also work the button
            // that has the focus.
            return toolbox.key(*key, event->type() == QEvent::KeyPress);
        }
        case QEvent::Move:
            if (watched == toolbox.window()) toolbox.moved();
            return false;
        default: return false;
        }
    }

private:
    struct Seen {
        const QKeyEvent* event = nullptr;
        quint64 timestamp = 0;
        int key = 0;
        QEvent::Type type = QEvent::None;
        bool operator==(const Seen&) const = default;
    };
    DrawToolboxDialog& toolbox;
    Seen lastButtonKey;
};

const std::array<DrawToolboxDialog::Button, 23>& DrawToolboxDialog::buttons() {
    // Fields in order: button id, row, column, large picture, small picture, tooltip key. Rows run
    // from 0 to 11 and columns from 0 to 1; row 5 has a button in column 0 only, hence 23 entries
    // and not 24. A further row also needs a larger height in dialogTemplate and in layoutButtons.
    static const std::array<Button, 23> table = {{
        {1048, 0, 0, 161, 173, "str_DRAWTOOLBOXDLG_TIP_DRAWLINE"},
        {1051, 0, 1, 165, 175, "str_DRAWTOOLBOXDLG_TIP_LINESETUP"},
        {1057, 1, 0, 188, 189, "str_DRAWTOOLBOXDLG_TIP_APPENDLINE"},
        {1049, 1, 1, 182, 185, "str_DRAWTOOLBOXDLG_TIP_PREPENDLINE"},
        {1050, 2, 0, 162, 174, "str_DRAWTOOLBOXDLG_TIP_DRAWSYMBOLS"},
        {1052, 2, 1, 166, 176, "str_DRAWTOOLBOXDLG_TIP_SYMBOLSETUP"},
        {1053, 3, 0, 177, 178, "str_DRAWTOOLBOXDLG_TIP_STARTSTOPTRACKING"},
        {1054, 3, 1, 179, 180, "str_DRAWTOOLBOXDLG_TIP_TRACKSETTINGS"},
        {1056, 4, 0, 301, 300, "str_DRAWTOOLBOXDLG_TIP_EDIT_ROUTE"},
        {1055, 4, 1, 192, 193, "str_DRAWTOOLBOXDLG_TIP_DELETE_OBJECTS"},
        {1065, 5, 0, 256, 258, "str_DRAWTOOLBOXDLG_TIP_HOME"},
        {1063, 6, 0, 244, 245, "str_DRAWTOOLBOXDLG_TIP_RUBBERRULER1"},
        {1072, 6, 1, 345, 344, "str_DRAWTOOLBOXDLG_TIP_RUBBERRULER2"},
        {1062, 7, 0, 242, 243, "str_DRAWTOOLBOXDLG_TIP_SELECTAREA"},
        {1071, 7, 1, 342, 341, "str_DRAWTOOLBOXDLG_TIP_SELECTPOLYAREA"},
        {1067, 8, 0, 262, 259, "str_DRAWTOOLBOXDLG_TIP_EVENTMARK"},
        {1064, 8, 1, 246, 247, "str_DRAWTOOLBOXDLG_TIP_INFO"},
        {1066, 9, 0, 322, 323, "str_DRAWTOOLBOXDLG_TIP_DESTINATION_1"},
        {1068, 9, 1, 324, 325, "str_DRAWTOOLBOXDLG_TIP_DESTINATION_2"},
        {1069, 10, 0, 326, 327, "str_DRAWTOOLBOXDLG_TIP_DESTINATION_3"},
        {1070, 10, 1, 328, 321, "str_DRAWTOOLBOXDLG_TIP_DESTINATION_4"},
        {1059, 11, 0, 238, 239, "str_DRAWTOOLBOXDLG_TIP_ZOOMIN"},
        {1058, 11, 1, 240, 241, "str_DRAWTOOLBOXDLG_TIP_ZOOMOUT"},
    }};
    return table;
}

const DialogResource& DrawToolboxDialog::dialogTemplate() {
    // Built on the first call and kept. The cells are 24 units square, so two columns give 48 and
    // twelve rows 288; button 1058 in row 11, column 1 lands at (24, 264). These are starting
    // values that layoutButtons replaces with sizes measured from the pictures.
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Draw";
        r.cx = 48;
        r.cy = 288;
        r.style = DialogStyle::ToolWindow | DialogStyle::NoSysMenu;
        for (const Button& b : buttons())
            r.controls.push_back({b.id, ControlKind::PushButton, b.column * 24, b.row * 24, 24, 24, ""});
        return r;
    }();
    return resource;
}

DrawToolboxDialog::DrawToolboxDialog(DrawToolboxHost* kernal, bool largeIcons, QWidget* parent)
    : Dialog(dialogTemplate(), parent), kernal(kernal), largeIcons(largeIcons) {
    registerToolboxPictures();
    for (const Button& b : buttons()) {
        // updateButtonStates and layoutButtons look the controls up as ToolboxButton and pass over
        // those that are not, so this has to come before either is called.
        subclassControl<ToolboxButton>(b.id);
        connectCommand(b.id, Notify::Clicked, [this, id = b.id] { pressed(id); });
    }
}

bool DrawToolboxDialog::onInitDialog() {
    Dialog::onInitDialog();
    // The buttons give the toolbox its size first: the stored place is checked
    // against the monitors with the size the toolbox has, not its template's.
    layoutButtons();
    APIUtility::restoreWindowPlacement(window(), RegistryKey, true, false);
    setCaption(languageText("str_DRAWTOOLBOXDLG_TITLE"));
    // The window owns the filter as its parent. It is installed on each button as well as on the
    // window, because a key event goes to the focused widget first.
    auto* filter = new ToolboxEventFilter(*this, window());
    window()->installEventFilter(filter);
    for (const Button& b : buttons())
        if (QWidget* button = item(b.id)) button->installEventFilter(filter);
    moveWatcher = filter;
    window()->show();
    // Set last: moved() ignores the Move events that arrive earlier, so placing the window during
    // set-up does not overwrite the stored position.
    initialised = true;
    return false;
}

void DrawToolboxDialog::onDestroy() {
    // Cleared first, so that moves during the teardown no longer save; the final place is written
    // once below.
    initialised = false;
    if (window()) APIUtility::saveWindowPlacement(window(), RegistryKey);
}

void DrawToolboxDialog::updateButtonStates() {
    for (const Button& b : buttons()) {
        auto* button = itemAs<ToolboxButton>(b.id);
        if (!button) continue;
        // Without a kernel every button counts as unlit.
        const bool lit = kernal && kernal->isDrawToolboxButtonLit(b.id);
        const COLORREF colour = lit ? LitColor : buttonFace();
        // The same colour goes to all three background states, so a lit button keeps its look when
        // the pointer is over it or it has the focus.
        for (const int index : {CButtonST::BTNST_COLOR_BK_IN, CButtonST::BTNST_COLOR_BK_OUT,
                                CButtonST::BTNST_COLOR_BK_FOCUS})
            button->setColor(index, colour, true);
        const int picture = largeIcons ? b.largeBitmap : b.smallBitmap;
        button->setBitmapsFromResources(picture, kMagenta, 0, 0);
    }
}

void DrawToolboxDialog::layoutButtons() {
    if (!window()) return;
    // The focused widget is remembered and given the focus back at the end. QPointer turns null if
    // the widget is destroyed in between, which the final check relies on.
    QPointer<QWidget> focus = QApplication::focusWidget();
    // Has to precede sizeToContent below: the buttons need their current pictures before they can
    // be measured.
    updateButtonStates();
    for (const Button& b : buttons())
        if (auto* button = itemAs<ToolboxButton>(b.id)) {
            button->setTooltipText(languageText(b.tooltipKey));
            button->sizeToContent();
        }
    // Cell size used when the first button is missing or has no size yet.
    int w = 16, h = 16;
    // Button 1048 is the measure for the whole grid; all the others are given its width and
    // height.
    if (const QWidget* first = item(1048); first && first->width() > 0 && first->height() > 0) {
        w = first->width();
        h = first->height();
    }
    // KWin refuses every move of a window whose title bar is narrower than the
    // 100 pixels it keeps visible on the screen: there the toolbox is as wide as
    // that, its buttons in the middle.
    constexpr int KWinMovableWidth = 100;
    const int width = x11WindowManagerName() == "KWin" ? std::max(2 * w, KWinMovableWidth) : 2 * w;
    // Example under KWin: cells 20 wide need 40, the window becomes 100 wide, left is 30 and the
    // columns start at 30 and 50. With cells 60 wide the window is 120 and left is 0, as it is
    // under other window managers.
    const int left = (width - 2 * w) / 2;
    for (const Button& b : buttons())
        if (QWidget* button = item(b.id)) button->setGeometry(left + b.column * w, b.row * h, w, h);
    // Read before the resize, so that the move afterwards can put the window back where it stood.
    const QPoint at = window()->pos();
    // Twelve is the highest row in the table plus one.
    window()->setFixedSize(width, 12 * h);
    // A toolbox that has no place yet keeps none.
    if (window()->testAttribute(Qt::WA_Moved)) window()->move(at);
    if (focus) focus->setFocus();
}

void DrawToolboxDialog::setLargeIcons(bool large) {
    // Only the choice changes here; layoutButtons then fetches the other pictures, measures them
    // and resizes the window.
    largeIcons = large;
    layoutButtons();
}

void DrawToolboxDialog::pressed(int id) {
    // The zoom and tool commands may move the pointer; it goes back where it was.
    const bool keepPointer = id == 1058 || id == 1059 || (id >= 1062 && id <= 1072);
    QPoint pointer;
    // Stays false when the kernel cannot tell the position, so the pointer is never sent to an
    // unset point.
    const bool known = keepPointer && kernal && kernal->pointerPosition(pointer);
    if (kernal) kernal->drawToolboxButtonPressed(id);
    if (known) kernal->movePointerTo(pointer);
    // The command may have switched a mode on or off, possibly that of another button, so all of
    // them are refreshed.
    layoutButtons();
}

bool DrawToolboxDialog::key(const QKeyEvent& event, bool down) {
    if (!kernal) return false;
    const KeyMessage message = keyMessageOf(event);
    // An event that yields no key code is not offered to the kernel and goes on to the widget.
    if (message.key == 0) return false;
    return down ? kernal->keyDown(message.key, message.repeatCount, static_cast<unsigned>(message.flags))
                : kernal->keyUp(message.key, message.repeatCount, static_cast<unsigned>(message.flags));
}

void DrawToolboxDialog::moved() {
    if (initialised && window()) APIUtility::saveWindowPlacement(window(), RegistryKey);
}

// --- the pictures ---------------------------------------------------------------------------------

namespace {

// One button picture: a figure in dark blue and red on magenta, drawn on a
// 24-unit grid scaled to the picture's size.
QImage toolboxPicture(int buttonId, int size) {
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    QPainter p(&image);
    // Smoothed edges would mix the ink with magenta; such pixels no longer match the transparent
    // colour and would leave a pink fringe.
    p.setRenderHint(QPainter::Antialiasing, false);
    // The figures below use coordinates from 0 to 24 at either size: the point (12, 12) falls on
    // pixel (16, 16) in a 32 pixel picture and on (10, 10) in a 20 pixel one.
    p.scale(size / 24.0, size / 24.0);
    const QPen ink(QColor(0, 0, 128), 2);
    const QPen red(QColor(200, 0, 0), 2);
    p.setPen(ink);
    auto polyline = [&](std::initializer_list<QPointF> points) {
        const std::vector<QPointF> v(points);
        p.drawPolyline(v.data(), static_cast<int>(v.size()));
    };
    auto label = [&](const QString& text) {
        QFont font = p.font();
        // Grid units, not final pixels: the painter's scale applies to the text too, so the digit
        // is about 12 pixels high in the large picture.
        font.setPixelSize(9);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(0, 13, 24, 11), Qt::AlignCenter, text);
    };
    switch (buttonId) {
    case 1048: polyline({{3, 20}, {9, 8}, {15, 15}, {21, 4}}); break;
    case 1051: polyline({{3, 8}, {21, 8}}); p.setPen(red); polyline({{3, 16}, {21, 16}}); break;
    case 1057: polyline({{3, 18}, {11, 10}}); p.setPen(red); polyline({{11, 10}, {21, 6}}); break;
    // The same path as 1057 with the colours swapped: red marks the end where the line grows, the
    // last piece for 1057 and the first one here.
    case 1049: p.setPen(red); polyline({{3, 18}, {11, 10}}); p.setPen(ink); polyline({{11, 10}, {21, 6}}); break;
    case 1050: p.drawEllipse(QPointF(12, 12), 6, 6); p.drawPoint(QPointF(12, 12)); break;
    case 1052: p.drawEllipse(QPointF(12, 8), 4, 4); p.setPen(red); polyline({{3, 18}, {21, 18}}); break;
    case 1053: p.setPen(QPen(QColor(0, 0, 128), 2, Qt::DotLine)); polyline({{3, 20}, {12, 12}, {21, 6}}); break;
    case 1054: p.setPen(QPen(QColor(0, 0, 128), 2, Qt::DotLine)); polyline({{3, 8}, {21, 8}}); p.setPen(red);
        polyline({{3, 16}, {21, 16}});
        break;
    case 1056: polyline({{4, 20}, {12, 6}, {20, 18}});
        for (const QPointF c : {QPointF(4, 20), QPointF(12, 6), QPointF(20, 18)}) p.drawEllipse(c, 2, 2);
        break;
    case 1055: p.setPen(red); polyline({{5, 5}, {19, 19}}); polyline({{19, 5}, {5, 19}}); break;
    case 1065: polyline({{4, 12}, {12, 4}, {20, 12}}); p.drawRect(QRectF(7, 12, 10, 8)); break;
    case 1063: p.drawRect(QRectF(3, 9, 18, 6)); label("1"); break;
    case 1072: p.drawRect(QRectF(3, 9, 18, 6)); label("2"); break;
    case 1062: p.setPen(QPen(QColor(0, 0, 128), 2, Qt::DashLine)); p.drawRect(QRectF(4, 5, 16, 14)); break;
    case 1071: {
        p.setPen(QPen(QColor(0, 0, 128), 2, Qt::DashLine));
        const QPointF corners[] = {{4, 18}, {8, 5}, {20, 8}, {17, 20}};
        p.drawPolygon(corners, 4);
        break;
    }
    case 1067: polyline({{7, 21}, {7, 3}}); p.setPen(red); p.setBrush(QColor(200, 0, 0));
        p.drawRect(QRectF(8, 4, 10, 6));
        break;
    case 1064: p.drawEllipse(QPointF(12, 12), 9, 9); polyline({{12, 10}, {12, 17}}); p.drawPoint(QPointF(12, 7)); break;
    case 1066: case 1068: case 1069: case 1070:
        p.drawEllipse(QPointF(12, 7), 4, 4);
        polyline({{12, 11}, {12, 13}});
        // Id 1067 belongs to another button, so the four ids are not consecutive: 1066 gives 1,
        // while 1068, 1069 and 1070 give 2, 3 and 4 by subtraction.
        label(QString::number(buttonId == 1066 ? 1 : buttonId - 1066));
        break;
    case 1059: case 1058:
        p.drawEllipse(QPointF(10, 10), 6, 6);
        polyline({{14, 14}, {21, 21}});
        polyline({{7, 10}, {13, 10}});
        // Both lenses have the horizontal bar; the vertical one turns the minus into a plus.
        if (buttonId == 1059) polyline({{10, 7}, {10, 13}});
        break;
    // An id without a case gives a plain magenta square, which shows as an empty button; a new
    // table entry needs a figure here.
    default: break;
    }
    p.end();
    return image;
}

} // namespace

void registerToolboxPictures() {
    // Each toolbox that is constructed calls this, and the flag makes later calls return at once.
    static bool registered = false;
    if (registered) return;
    registered = true;
    for (const DrawToolboxDialog::Button& b : DrawToolboxDialog::buttons()) {
        // Both sizes are drawn from the same figure and filed under the numbers updateButtonStates
        // picks from.
        registerBitmapResource(b.largeBitmap, toolboxPicture(b.id, 32));
        registerBitmapResource(b.smallBitmap, toolboxPicture(b.id, 20));
    }
}
