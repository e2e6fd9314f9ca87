#pragma once
// The floating panel base: a tool window on the dialog layer that floats over
// the chart and shows a few display cells. It keeps its look (font, text and
// background colour, transparency, caption bar) under its registry key, offers
// the right-click menu that every panel shares and to which each panel adds its
// own items, snaps to the other panels when it is dragged, sizes on a 10-pixel
// grid, and hands keys and commands to its host.
//
// Panels never create or delete themselves: the host's toggle command does. A
// panel that wants to close tells its host (close box) or raises wantsToClose
// (its menu item Close) for the host's next half-second step.
#include "GuiUtility/WinGeometry.h"
#include "Panels/PanelGeometry.h"
#include "platform/WinTypes.h"
#include "platform/dialogs/Dialog.h"

#include <QImage>
#include <QPoint>

#include <optional>
#include <string>
#include <vector>

class DisplayCell;
class DisplayCellDialogHost;
class PanelWindowFilter;
class QMenu;

// A panel's dialog template: resizable tool window, the cells' placeholders as
// edit controls {id, x, y, cx, cy} in dialog units.
struct PanelPlaceholder {
    int id;
    int x, y, cx, cy;
};
zelvo::platform::DialogResource makePanelTemplate(int id, const std::string& caption, int cx, int cy,
                                                  const std::vector<PanelPlaceholder>& placeholders);

class DisplayCellDialog : public zelvo::platform::Dialog {
public:
    // The ids of the shared menu items; every panel item (101-106) and command id
    // (1025 and up) lies above them.
    enum BaseMenuId { MenuFont = 1, MenuClose = 2, MenuBkColor = 3, MenuTransparency = 4, MenuCaptionBar = 5 };

    static constexpr COLORREF DefaultBkColor = 0xC0C0C0;
    static constexpr int DefaultTransparencyPercent = 25;
    // Presses this close to the client edge size the panel.
    static constexpr int SizingBorder = 4;

    // Registers the panel with its host.
    DisplayCellDialog(DisplayCellDialogHost* host, const zelvo::platform::DialogResource& dialogTemplate,
                      QWidget* parent);
    // Leaves the host's list.
    ~DisplayCellDialog() override;

    // Destroys the panel's window now and deletes the panel when the event loop
    // next runs: how a host lets go of a panel from inside the panel's own event
    // handling (its close box, a menu, a cell's click).
    static void deleteLater(DisplayCellDialog* panel);
    // The host ends while the panel's deletion is still pending: the panel no
    // longer reports to it.
    void forgetHost() { host = nullptr; }

    // --- what each panel adds ----------------------------------------------
    // Appends the panel's items to its right-click menu. The base appends the
    // shared items and a separator; a panel's override appends only its own.
    virtual void fillContextMenu(QMenu& menu);
    // Performs a chosen item; true when the id was the panel's own.
    virtual bool onContextMenuCommand(int id);
    virtual std::string getRegistryKey() const = 0;
    // A right click at a point of the panel's client area (from the panel or a cell).
    virtual void handleRightClick(unsigned flags, int x, int y) = 0;
    // The size that shows every figure whole in the panel's font, in every
    // shipped language; never smaller than the panel's size of old.
    virtual void getDefaultSize(int& width, int& height) const = 0;

    // --- look -----------------------------------------------------------------
    void readCellSettings();
    void writeCellSettings() const;
    // Puts the cell on the placeholder control: same rectangle and id, the
    // placeholder removed; the cell gets the panel's look and joins the list.
    void addCell(int placeholderId, DisplayCell* cell);
    void setCellFont(const LogFont& font);
    void setTextColor(COLORREF colour);
    // Also the colour key of background-only transparency.
    void setBkColor(COLORREF colour);
    const LogFont& getCellFont() const { return font; }
    COLORREF getTextColor() const { return textColor; }
    COLORREF getBkColor() const { return bkColor; }
    void setShowCaptionBar(bool show);
    bool getShowCaptionBar() const { return showCaptionBar; }
    int getTransparencyPercent() const { return transparencyPercent; }
    bool getBackgroundOnly() const { return backgroundOnly; }
    void applyTransparency();
    // Whether the window is see-through at all, and its alpha (255 when opaque).
    bool isLayered() const { return layered; }
    int getWindowAlpha() const;
    // The panel as it shows: its pixels with the alpha its transparency gives
    // them (background-only: pixels of exactly the background colour alpha 0).
    QImage panelImage() const;
    // The three choosers of the look and the default look.
    void selectFont();
    void selectBkColor();
    void selectTransparency();
    void resetToDefaults();
    // Arial 12 points on the screen, bold: the look of a reset panel.
    static LogFont makeDefaultPanelFont();

    // --- gestures -------------------------------------------------------------
    // Starts moving the panel with the pointer from a point of its client area;
    // every move passes through the snapping.
    void startDrag(int x, int y);
    // Starts sizing when the client point lies on the sizing border.
    bool beginSizingAt(const QPoint& clientPoint, const QPoint& globalPoint);
    bool isMovingOrSizing() const { return drag.has_value(); }
    void trackPointer(const QPoint& globalPoint);
    void endMoveOrSize();
    // The sizing cursor over the border, the arrow elsewhere, on the widget.
    void showSizingCursor(const QPoint& clientPoint, QWidget* widget) const;
    std::optional<panels::SizingEdge> sizingEdgeAt(const QPoint& clientPoint) const;
    // Moves the window's outer rectangle; a position change passes through
    // snapping, unless it is the first one after a sizing step.
    void moveWindowTo(int x, int y);
    void setWindowRect(const RECT& rect);
    // The proposed outer rectangle as the panel lets it be placed.
    RECT positionChanging(const RECT& proposed);
    // restoreWindowPlacement under the key (monitor check, size restored), then
    // the snapping every position change gets; with nothing stored the panel
    // takes its default size and no place.
    void restorePlacement(const std::string& keyPath);

    bool keyDown(int key, int repeatCount, unsigned flags);
    bool keyUp(int key, int repeatCount, unsigned flags);

    // The common right-click handler: the shared items and the panel's own,
    // tracked at the point; the chosen id goes to the base, then to the panel.
    void OnRButtonDown(unsigned flags, int x, int y);
    // The same, but an id that neither takes goes to the host's
    // executeCommandById (a dismissed menu runs nothing).
    void OnRButtonDownPassingToHost(unsigned flags, int x, int y);

    // Repaints what would show anything else than it shows now: the panel's
    // own face, each cell by itself; nothing when nothing changed.
    void invalidate();
    // Repaints the panel and every cell, changed or not (its look changed).
    void repaintWhole();
    // Sets the texts a panel works out when it is painted (the track timer, the
    // scale, the echo sounder, the on-screen menu); every cell calls it right
    // before it draws, so the texts are current whichever part is repainted.
    virtual void prepareCellValues() {}

    DisplayCellDialogHost* getHost() const { return host; }
    const std::vector<DisplayCell*>& getCells() const { return cells; }
    bool getWantsToClose() const { return wantsToClose; }

protected:
    // The panel's own face under its cells (a status strip, its background);
    // what it paints is noted, so that invalidate repaints it only when it
    // would paint something else.
    virtual void paintFace(QPainter&) {}
    void onPaint(QPainter& painter) final;
    bool onCreate() override;
    bool onInitDialog() override;
    // Enter and Escape never end a panel.
    void onOK() override {}
    void onCancel() override {}
    // Writes the look. A panel's override calls it first, then saves its
    // placement and lets go of its cells (destroyCell).
    void onDestroy() override;
    bool onPreTranslateKey(QWidget* target, QKeyEvent& event) override;

    // The close box. A panel that observes something detaches first, then calls
    // this, which tells the host; nothing may touch the panel afterwards.
    virtual void onClose();
    // A left press on the panel's own surface drags it.
    virtual void onLButtonDown(int x, int y);

    // Lets go of a cell: it no longer reaches the panel, and its window goes as
    // soon as the event loop runs (it may be handling the event that closed the
    // panel). The pointer is cleared.
    template <class Cell>
    void destroyCell(Cell*& cell) {
        releaseCell(cell);
        cell = nullptr;
    }

    DisplayCellDialogHost* host;
    bool showCaptionBar = true;
    bool wantsToClose = false;
    COLORREF bkColor = DefaultBkColor;
    LogFont font;
    COLORREF textColor = 0;
    std::uint8_t transparencyPercent = DefaultTransparencyPercent;
    bool backgroundOnly = false;
    std::vector<DisplayCell*> cells;
    bool sizing = false;

    // Builds the menu (shared items, then the panel's), runs it at the client
    // point and deletes it; the chosen id, 0 when dismissed.
    int runContextMenu(int x, int y);
    // The id to the base's handler, then to the panel's; true when one took it.
    bool offerContextMenuCommand(int id);

private:
    friend class PanelWindowFilter;
    void releaseCell(DisplayCell* cell);
    void scheduleMaskRefresh();
    void refreshColorKeyMask();
    bool windowEvent(QEvent* event);

    struct PointerDrag {
        std::optional<panels::SizingEdge> edge;  // none: a move
        QPoint startGlobal;
        RECT startRect;
    };
    // What the face would show now, as one hash; and what its last paint showed.
    std::uint64_t faceLook();
    std::optional<std::uint64_t> shownFace;

    std::optional<PointerDrag> drag;
    PanelWindowFilter* filter = nullptr;
    bool layered = false;
    bool maskRefreshPending = false;
};
