#include "Panels/DisplayCellDialog.h"

#include "Exceptions/Logger.h"
#include "GuiUtility/APIUtility.h"
#include "GuiUtility/PaintProbe.h"
#include "Panels/DialogTransparencyDialog.h"
#include "Panels/DisplayCell.h"
#include "Panels/DisplayCellDialogHost.h"
#include "Panels/PanelMenus.h"
#include "Panels/StatusBitmaps.h"
#include "Registry/Registry.h"
#include "platform/KeyCodes.h"
#include "platform/ScreenMetrics.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/dialogs/Controls.h"
#include "platform/dialogs/FontDialog.h"

#include <QApplication>
#include <QBitmap>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWindow>

#include <cstring>

using zelvo::platform::runGuarded;

// The panel window's events that the dialog layer leaves to the panel: the close
// box, presses, drags and key releases on the panel's own surface, and the
// changes after which the transparency is applied again. It lives with the
// window and is cut from the panel when the panel lets go of the window.
class PanelWindowFilter : public QObject {
public:
    PanelWindowFilter(DisplayCellDialog* panel, QObject* window) : QObject(window), owner(panel) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!owner || watched != parent()) return false;
        bool handled = false;
        runGuarded([&] { handled = owner->windowEvent(event); });
        return handled;
    }

    DisplayCellDialog* owner;
};

zelvo::platform::DialogResource makePanelTemplate(int id, const std::string& caption, int cx, int cy,
                                                  const std::vector<PanelPlaceholder>& placeholders) {
    using namespace zelvo::platform;
    DialogResource resource;
    resource.id = id;
    resource.caption = caption;
    resource.cx = cx;
    resource.cy = cy;
    resource.style = DialogStyle::Resizable | DialogStyle::ToolWindow;
    for (const PanelPlaceholder& p : placeholders)
        resource.controls.push_back({p.id, ControlKind::Edit, p.x, p.y, p.cx, p.cy, "", ControlStyle::Border});
    return resource;
}

DisplayCellDialog::DisplayCellDialog(DisplayCellDialogHost* panelHost,
                                     const zelvo::platform::DialogResource& dialogTemplate, QWidget* parent)
    : Dialog(dialogTemplate, parent), host(panelHost), font(defaultRegistryFont()) {
    panels::registerStatusBitmaps();
    if (host) host->addDialog(this);
    ZELVO_LOG("DisplayCellDialog::DisplayCellDialog", "DisplayCellDialog created, id = " + std::to_string(templateId()));
}

DisplayCellDialog::~DisplayCellDialog() {
    if (filter) filter->owner = nullptr;
    filter = nullptr;
    for (DisplayCell* cell : cells) cell->detachFromPanel();
    if (host) host->removeDialog(this);
}

void DisplayCellDialog::deleteLater(DisplayCellDialog* panel) {
    if (!panel) return;
    panel->destroyWindow();
    QTimer::singleShot(0, QCoreApplication::instance(), [panel] { delete panel; });
}

// --- window life ---------------------------------------------------------------

bool DisplayCellDialog::onCreate() {
    filter = new PanelWindowFilter(this, window());
    window()->installEventFilter(filter);
    window()->setMouseTracking(true);
    return Dialog::onCreate();
}

bool DisplayCellDialog::onInitDialog() {
    Dialog::onInitDialog();
    wantsToClose = false;
    readCellSettings();
    applyTransparency();
    setShowCaptionBar(showCaptionBar);
    return true;
}

void DisplayCellDialog::onDestroy() {
    writeCellSettings();
    if (filter) filter->owner = nullptr;
    filter = nullptr;
    drag.reset();
}

void DisplayCellDialog::releaseCell(DisplayCell* cell) {
    if (!cell) return;
    std::erase(cells, cell);
    cell->detachFromPanel();
    cell->hide();
    cell->deleteLater();
}

void DisplayCellDialog::onClose() {
    if (host) host->displayCellDialogCloses(this);
}

void DisplayCellDialog::onLButtonDown(int x, int y) { startDrag(x, y); }

bool DisplayCellDialog::windowEvent(QEvent* event) {
    QWidget* panelWindow = window();
    switch (event->type()) {
    case QEvent::Close:
        event->ignore();
        onClose();
        return true;
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint point = mouse->position().toPoint();
        if (mouse->button() == Qt::LeftButton) {
            if (!beginSizingAt(point, mouse->globalPosition().toPoint())) onLButtonDown(point.x(), point.y());
            return true;
        }
        if (mouse->button() == Qt::RightButton) {
            handleRightClick(static_cast<unsigned>(mouse->modifiers()), point.x(), point.y());
            return true;
        }
        return false;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (drag)
            trackPointer(mouse->globalPosition().toPoint());
        else if (panelWindow)
            showSizingCursor(mouse->position().toPoint(), panelWindow);
        return false;
    }
    case QEvent::MouseButtonRelease:
        if (drag && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            endMoveOrSize();
            return true;
        }
        return false;
    case QEvent::KeyRelease: {
        const zelvo::platform::KeyMessage key = zelvo::platform::keyMessageOf(*static_cast<QKeyEvent*>(event));
        return keyUp(key.key, key.repeatCount, static_cast<unsigned>(key.flags));
    }
    case QEvent::WindowActivate:
    case QEvent::Move:
    case QEvent::Resize:
        applyTransparency();
        return false;
    default:
        return false;
    }
}

bool DisplayCellDialog::onPreTranslateKey(QWidget*, QKeyEvent& event) {
    if (event.type() != QEvent::KeyPress) return false;
    const zelvo::platform::KeyMessage key = zelvo::platform::keyMessageOf(event);
    return keyDown(key.key, key.repeatCount, static_cast<unsigned>(key.flags));
}

bool DisplayCellDialog::keyDown(int key, int repeatCount, unsigned flags) {
    return host && host->keyDown(key, repeatCount, flags);
}

bool DisplayCellDialog::keyUp(int key, int repeatCount, unsigned flags) {
    return host && host->keyUp(key, repeatCount, flags);
}

// --- look ----------------------------------------------------------------------------

void DisplayCellDialog::readCellSettings() {
    const std::string key = getRegistryKey();
    DWORD percent = 0;
    if (readRegistryDword(key, "transparency percent", percent))
        transparencyPercent = static_cast<std::uint8_t>(panels::clampTransparencyPercent(percent & 0xFFu));
    readRegistryBool(key, "whole window", backgroundOnly);
    readRegistryBool(key, "show captionbar", showCaptionBar);
    readRegistryFont(key, "", font);
    setCellFont(font);
    DWORD colour = 0;
    if (readRegistryDword(key, "text color", colour)) textColor = colour;
    setTextColor(textColor);
    if (readRegistryDword(key, "bk color", colour)) bkColor = colour;
    setBkColor(bkColor);
}

void DisplayCellDialog::writeCellSettings() const {
    const std::string key = getRegistryKey();
    writeRegistryFont(key, "", font);
    writeRegistryDword(key, "text color", textColor);
    writeRegistryDword(key, "bk color", bkColor);
    writeRegistryDword(key, "transparency percent", transparencyPercent);
    // The value holds the background-only flag, whatever its name says.
    writeRegistryBool(key, "whole window", backgroundOnly);
    writeRegistryBool(key, "show captionbar", showCaptionBar);
}

void DisplayCellDialog::addCell(int placeholderId, DisplayCell* cell) {
    if (!cell || !window()) return;
    QRect rect;
    if (QWidget* placeholder = item(placeholderId)) {
        rect = placeholder->geometry();
        delete placeholder;
    }
    cell->setParent(window());
    cell->setGeometry(rect);
    zelvo::platform::setControlId(cell, placeholderId);
    cell->setObjectName(QStringLiteral("cell_%1").arg(placeholderId));
    cell->setCellFont(font);
    cell->setBkColor(bkColor);
    cell->setTextColor(textColor);
    cell->show();
    cells.push_back(cell);
}

void DisplayCellDialog::setCellFont(const LogFont& newFont) {
    font = newFont;
    for (DisplayCell* cell : cells) cell->setCellFont(font);
}

void DisplayCellDialog::setTextColor(COLORREF colour) {
    textColor = colour;
    for (DisplayCell* cell : cells) cell->setTextColor(colour);
}

void DisplayCellDialog::setBkColor(COLORREF colour) {
    bkColor = colour;
    for (DisplayCell* cell : cells) cell->setBkColor(colour);
    applyTransparency();
}

void DisplayCellDialog::setShowCaptionBar(bool show) {
    showCaptionBar = show;
    QWidget* panelWindow = window();
    if (!panelWindow) return;
    const Qt::WindowFlags captionHints = Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    const Qt::WindowFlags current = panelWindow->windowFlags();
    // Qt drops the frameless hint while any caption hint is set.
    const Qt::WindowFlags wanted = show ? (current & ~Qt::FramelessWindowHint) | captionHints
                                        : (current & ~captionHints) | Qt::FramelessWindowHint;
    if (wanted == current) return;
    // The window keeps its outer rectangle (the stored one, before it shows):
    // a caption taken off goes into it. A caption put on a panel on the screen
    // comes round it, the panel keeping its own size: taken out of its
    // rectangle it would leave a strip of the panel.
    const RECT outer = APIUtility::windowRect(panelWindow);
    const bool keepOwnSize = show && panelWindow->isVisible();
    // The flags change on the window as it stands. Setting them through the
    // widget unmaps and maps it again at once, and a desktop's window manager
    // that is still withdrawing the old mapping then loses the new one: the
    // panel is gone from the screen while the program thinks it shown.
    panelWindow->overrideWindowFlags(wanted);
    if (QWindow* handle = panelWindow->windowHandle()) handle->setFlags(wanted);
    if (!keepOwnSize) APIUtility::moveWindow(panelWindow, outer);
    applyTransparency();
}

int DisplayCellDialog::getWindowAlpha() const {
    return layered && !backgroundOnly ? panels::transparencyAlpha(transparencyPercent) : 255;
}

void DisplayCellDialog::applyTransparency() {
    QWidget* panelWindow = window();
    if (!panelWindow) return;
    const int alpha = panels::transparencyAlpha(transparencyPercent);
    layered = alpha != 255;
    if (!layered || !backgroundOnly) {
        if (!panelWindow->mask().isEmpty()) panelWindow->clearMask();
        panelWindow->setWindowOpacity(layered ? alpha / 255.0 : 1.0);
        return;
    }
    // Only the key colour goes: without a compositor the window is shaped to the
    // pixels that stay.
    panelWindow->setWindowOpacity(1.0);
    scheduleMaskRefresh();
}

void DisplayCellDialog::scheduleMaskRefresh() {
    if (maskRefreshPending || !filter) return;
    maskRefreshPending = true;
    PanelWindowFilter* link = filter;
    QTimer::singleShot(0, link, [link] {
        if (DisplayCellDialog* panel = link->owner) {
            panel->maskRefreshPending = false;
            panel->refreshColorKeyMask();
        }
    });
}

void DisplayCellDialog::refreshColorKeyMask() {
    QWidget* panelWindow = window();
    if (!panelWindow || !layered || !backgroundOnly) return;
    const QImage image = panelImage();
    panelWindow->setMask(QBitmap::fromImage(image.createAlphaMask()));
}

QImage DisplayCellDialog::panelImage() const {
    QWidget* panelWindow = window();
    if (!panelWindow) return {};
    QImage image = panelWindow->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    if (!layered) return image;
    const QRgb key = qRgb(GetRValue(bkColor), GetGValue(bkColor), GetBValue(bkColor)) & 0xFFFFFFu;
    const int alpha = panels::transparencyAlpha(transparencyPercent);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb colour = line[x] & 0xFFFFFFu;
            if (backgroundOnly)
                line[x] = colour == key ? colour : (colour | 0xFF000000u);
            else
                line[x] = colour | (static_cast<QRgb>(alpha) << 24);
        }
    }
    return image;
}

std::uint64_t DisplayCellDialog::faceLook() {
    QWidget* panelWindow = window();
    PaintProbe probe(*panelWindow);
    {
        QPainter painter(&probe);
        // The window's own background comes from its palette.
        painter.fillRect(panelWindow->rect(), panelWindow->palette().window());
        paintFace(painter);
    }
    return probe.fingerprint();
}

void DisplayCellDialog::onPaint(QPainter& painter) {
    shownFace = faceLook();
    paintFace(painter);
}

void DisplayCellDialog::invalidate() {
    QWidget* panelWindow = window();
    if (!panelWindow) return;
    // Twice a second and at every reading: only what would show differently
    // is painted and sent to the screen.
    bool changed = !shownFace || faceLook() != *shownFace;
    if (changed) panelWindow->update();
    // The cells paint opaquely, so the window's own repaint leaves them out:
    // each is repainted by itself.
    for (DisplayCell* cell : cells)
        if (cell->repaintIfChanged()) changed = true;
    if (changed && layered && backgroundOnly) scheduleMaskRefresh();
}

void DisplayCellDialog::repaintWhole() {
    if (QWidget* panelWindow = window()) panelWindow->update();
    for (DisplayCell* cell : cells) cell->update();
    if (layered && backgroundOnly) scheduleMaskRefresh();
}

LogFont DisplayCellDialog::makeDefaultPanelFont() {
    LogFont result;
    result.lfHeight = -(12 * zelvo::platform::screenLogicalDpiY() / 72);
    result.lfWeight = FW_BOLD;
    result.lfCharSet = DEFAULT_CHARSET;
    std::strcpy(result.lfFaceName, "Arial");
    return result;
}

void DisplayCellDialog::selectFont() {
    LogFont chosen = font;
    COLORREF colour = textColor;
    if (!zelvo::platform::chooseFontAndColor(window(), chosen, colour)) return;
    setCellFont(chosen);
    setTextColor(colour);
    repaintWhole();
}

void DisplayCellDialog::selectBkColor() {
    COLORREF colour = bkColor;
    if (!zelvo::platform::chooseColor(window(), colour)) return;
    setBkColor(colour);
    repaintWhole();
}

void DisplayCellDialog::selectTransparency() {
    DialogTransparencyDialog dialog(window());
    dialog.wholeWindow = !backgroundOnly;
    dialog.percent = transparencyPercent;
    if (dialog.doModal() != IDOK) return;
    transparencyPercent = static_cast<std::uint8_t>(panels::clampTransparencyPercent(dialog.percent));
    backgroundOnly = !dialog.wholeWindow;
    applyTransparency();
    repaintWhole();
}

void DisplayCellDialog::resetToDefaults() {
    setCellFont(makeDefaultPanelFont());
    setTextColor(0);
    setBkColor(DefaultBkColor);
    if (QWidget* panelWindow = window()) {
        int width = 0;
        int height = 0;
        getDefaultSize(width, height);
        RECT rect = APIUtility::windowRect(panelWindow);
        rect.right = rect.left + width;
        rect.bottom = rect.top + height;
        setWindowRect(rect);
    }
    transparencyPercent = DefaultTransparencyPercent;
    backgroundOnly = false;
    setShowCaptionBar(false);
    applyTransparency();
    repaintWhole();
}

// --- menu ----------------------------------------------------------------------------

void DisplayCellDialog::fillContextMenu(QMenu& menu) {
    using panels::addMenuItem;
    using panels::languageText;
    addMenuItem(menu, languageText("str_DISPLAYCELLDLG_SHOW_CAPTIONBAR"), MenuCaptionBar, true, showCaptionBar);
    addMenuItem(menu, languageText("str_DISPLAYCELLDLG_CLOSE"), MenuClose);
    addMenuItem(menu, languageText("str_DISPLAYCELLDLG_MENU_FONT"), MenuFont);
    addMenuItem(menu, languageText("str_DISPLAYCELLDLG_MENU_BG_COLOR"), MenuBkColor);
    addMenuItem(menu, languageText("str_DISPLAYCELLDLG_MENU_TRANSPARENCY"), MenuTransparency);
    menu.addSeparator();
}

bool DisplayCellDialog::onContextMenuCommand(int id) {
    switch (id) {
    case MenuCaptionBar: setShowCaptionBar(!showCaptionBar); return true;
    case MenuClose:
        // The host closes the panel in its next half-second step, when this
        // menu's handling is long over.
        wantsToClose = true;
        if (QWidget* panelWindow = window()) panelWindow->hide();
        return true;
    case MenuFont: selectFont(); return true;
    case MenuBkColor: selectBkColor(); return true;
    case MenuTransparency: selectTransparency(); return true;
    default: return false;
    }
}

int DisplayCellDialog::runContextMenu(int x, int y) {
    QWidget* panelWindow = window();
    if (!panelWindow) return 0;
    const QPoint global = panelWindow->mapToGlobal(QPoint(x, y));
    auto* menu = new QMenu(panelWindow);
    DisplayCellDialog::fillContextMenu(*menu);
    fillContextMenu(*menu);
    const int id = panels::trackPanelMenu(*menu, global);
    APIUtility::deleteMenuTree(menu);
    return id;
}

bool DisplayCellDialog::offerContextMenuCommand(int id) {
    return DisplayCellDialog::onContextMenuCommand(id) || onContextMenuCommand(id);
}

void DisplayCellDialog::OnRButtonDown(unsigned, int x, int y) { offerContextMenuCommand(runContextMenu(x, y)); }

void DisplayCellDialog::OnRButtonDownPassingToHost(unsigned, int x, int y) {
    const int id = runContextMenu(x, y);
    if (offerContextMenuCommand(id) || id == 0) return;
    if (host) host->executeCommandById(id);
}

// --- moving and sizing -----------------------------------------------------------------

void DisplayCellDialog::startDrag(int x, int y) {
    QWidget* panelWindow = window();
    if (!panelWindow) return;
    drag = PointerDrag{std::nullopt, panelWindow->mapToGlobal(QPoint(x, y)), APIUtility::windowRect(panelWindow)};
}

std::optional<panels::SizingEdge> DisplayCellDialog::sizingEdgeAt(const QPoint& point) const {
    QWidget* panelWindow = window();
    if (!panelWindow) return std::nullopt;
    const bool left = point.x() < SizingBorder;
    const bool right = point.x() >= panelWindow->width() - SizingBorder;
    const bool top = point.y() < SizingBorder;
    const bool bottom = point.y() >= panelWindow->height() - SizingBorder;
    using panels::SizingEdge;
    if (top && left) return SizingEdge::TopLeft;
    if (top && right) return SizingEdge::TopRight;
    if (bottom && left) return SizingEdge::BottomLeft;
    if (bottom && right) return SizingEdge::BottomRight;
    if (left) return SizingEdge::Left;
    if (right) return SizingEdge::Right;
    if (top) return SizingEdge::Top;
    if (bottom) return SizingEdge::Bottom;
    return std::nullopt;
}

bool DisplayCellDialog::beginSizingAt(const QPoint& clientPoint, const QPoint& globalPoint) {
    const std::optional<panels::SizingEdge> edge = sizingEdgeAt(clientPoint);
    if (!edge) return false;
    drag = PointerDrag{edge, globalPoint, APIUtility::windowRect(window())};
    return true;
}

void DisplayCellDialog::showSizingCursor(const QPoint& clientPoint, QWidget* widget) const {
    if (!widget) return;
    using panels::SizingEdge;
    const std::optional<SizingEdge> edge = sizingEdgeAt(clientPoint);
    if (!edge) {
        widget->unsetCursor();
        return;
    }
    switch (*edge) {
    case SizingEdge::Left:
    case SizingEdge::Right: widget->setCursor(Qt::SizeHorCursor); break;
    case SizingEdge::Top:
    case SizingEdge::Bottom: widget->setCursor(Qt::SizeVerCursor); break;
    case SizingEdge::TopLeft:
    case SizingEdge::BottomRight: widget->setCursor(Qt::SizeFDiagCursor); break;
    default: widget->setCursor(Qt::SizeBDiagCursor); break;
    }
}

void DisplayCellDialog::trackPointer(const QPoint& globalPoint) {
    if (!drag || !window()) return;
    const int dx = globalPoint.x() - drag->startGlobal.x();
    const int dy = globalPoint.y() - drag->startGlobal.y();
    if (!drag->edge) {
        moveWindowTo(drag->startRect.left + dx, drag->startRect.top + dy);
        return;
    }
    using panels::SizingEdge;
    RECT rect = drag->startRect;
    const SizingEdge edge = *drag->edge;
    if (edge == SizingEdge::Left || edge == SizingEdge::TopLeft || edge == SizingEdge::BottomLeft) rect.left += dx;
    if (edge == SizingEdge::Right || edge == SizingEdge::TopRight || edge == SizingEdge::BottomRight) rect.right += dx;
    if (edge == SizingEdge::Top || edge == SizingEdge::TopLeft || edge == SizingEdge::TopRight) rect.top += dy;
    if (edge == SizingEdge::Bottom || edge == SizingEdge::BottomLeft || edge == SizingEdge::BottomRight)
        rect.bottom += dy;
    rect = panels::snapSizingToGrid(rect, edge);
    constexpr int minimum = 4 * SizingBorder;
    if (rect.right - rect.left < minimum || rect.bottom - rect.top < minimum) return;
    sizing = true;
    APIUtility::moveWindow(window(), rect);
}

void DisplayCellDialog::endMoveOrSize() {
    drag.reset();
    applyTransparency();
}

RECT DisplayCellDialog::positionChanging(const RECT& proposed) {
    RECT result = proposed;
    if (!sizing && host) {
        std::vector<RECT> others;
        for (DisplayCellDialog* other : host->getDialogs())
            if (other != this && other->window()) others.push_back(APIUtility::windowRect(other->window()));
        result = panels::snapToOtherPanels(proposed, others);
    }
    sizing = false;
    applyTransparency();
    return result;
}

void DisplayCellDialog::moveWindowTo(int x, int y) {
    QWidget* panelWindow = window();
    if (!panelWindow) return;
    const RECT current = APIUtility::windowRect(panelWindow);
    setWindowRect({x, y, x + current.right - current.left, y + current.bottom - current.top});
}

void DisplayCellDialog::setWindowRect(const RECT& rect) {
    QWidget* panelWindow = window();
    if (!panelWindow) return;
    APIUtility::moveWindow(panelWindow, positionChanging(rect));
}

void DisplayCellDialog::restorePlacement(const std::string& keyPath) {
    QWidget* panelWindow = window();
    if (!panelWindow) return;
    APIUtility::restoreWindowPlacement(panelWindow, keyPath, true, true);
    // Nothing stored: the panel opens at the size that shows its figures whole,
    // and stays unplaced for the dialog layer to place.
    if (!panelWindow->testAttribute(Qt::WA_Moved)) {
        int width = 0;
        int height = 0;
        getDefaultSize(width, height);
        if (width > 0 && height > 0) panelWindow->resize(width, height);
        return;
    }
    setWindowRect(APIUtility::windowRect(panelWindow));
}
