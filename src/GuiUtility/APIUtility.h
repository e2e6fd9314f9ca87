#pragma once
// Stateless helpers over the window system: integer pixel geometry, window
// placement on the monitors with the rectangle remembered in the settings,
// menu-tree helpers, the folder dialog, remembered list column widths, the
// clipboard, and the drawing, bitmap and file operations.
//
// Menus are QMenus whose items are QActions; an item's command id is set with
// setMenuCommandId() (0: none, as separators). Bitmaps are QImages.
#include "GuiUtility/WinGeometry.h"
#include "platform/WinTypes.h"
#include "platform/WaitCursor.h"
#include "platform/dialogs/PopupMenu.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QFont;
class QMenu;
class QPainter;
class QPen;
class QWidget;

namespace zelvo::platform {
class ListViewControl;
struct DrawItemInfo;
} // namespace zelvo::platform

// Shell copy flags (the ones the callers pass).
inline constexpr unsigned FOF_MULTIDESTFILES = 0x0001;
inline constexpr unsigned FOF_SILENT = 0x0004;
inline constexpr unsigned FOF_NOCONFIRMATION = 0x0010;
inline constexpr unsigned FOF_NOCONFIRMMKDIR = 0x0200;
inline constexpr unsigned FOF_NOERRORUI = 0x0400;

class APIUtility {
public:
    // --- geometry ---
    // dx² + dy² in double; 2147483647 when it does not fit an int.
    static int pointDistanceSq(const POINT& a, const POINT& b);
    // The square root of the capped squared distance (at most 46340).
    static int pointDistance(const POINT& a, const POINT& b);
    // Liang-Barsky clipping to the rectangle, edges included; false when nothing
    // of the segment lies inside.
    static bool clipSegmentToRect(POINT& first, POINT& second, const RECT& rect);
    // x raised to left + xMargin then lowered to right - xMargin (the right bound
    // wins for a narrow rectangle); y likewise.
    static POINT clampPointToRect(const POINT& point, const RECT& rect, int xMargin, int yMargin);
    // The points where the line through the two crosses the border, in the given
    // direction; false when it misses. A line through a corner gives the two
    // farthest distinct crossings.
    static bool intersectLineWithRect(POINT& first, POINT& second, const RECT& rect);
    // Squared distance from c to the segment a-b, capped at 2147483647.
    static int distanceToSegmentSq(const POINT& a, const POINT& b, const POINT& c);

    // --- windows and monitors (screen coordinates of the outer window rectangle) ---
    static RECT windowRect(const QWidget* window);
    // Moves and sizes the window to the outer rectangle.
    static void moveWindow(QWidget* window, const RECT& rect);
    static bool isPointInWindow(const QWidget* window, const POINT& point);
    static bool windowIntersectsRect(const QWidget* window, const RECT& rect);
    // Each corner on a monitor, all on the same one.
    static bool isRectOnOneMonitor(const RECT& rect);
    // Reads "left", "top", "right", "bottom" under the key over the current
    // rectangle; keeps the size unless restoreSize; with checkMonitors pulls a
    // rectangle that is partly off the monitors onto the monitor under its centre
    // (or centres the window when no monitor is there); then moves the window.
    static void restoreWindowPlacement(QWidget* window, const std::string& keyPath, bool checkMonitors,
                                       bool restoreSize);
    static void saveWindowPlacement(const QWidget* window, const std::string& keyPath);
    // The folder dialog; on OK the chosen folder with '/' at its end, true.
    static bool browseForFolder(const std::string& title, std::string& folder);

    // --- menus ---
    static QMenu* findParentMenu(QMenu* menu, const QMenu* subMenu);
    static int indexOfSubMenu(const QMenu* menu, const QMenu* subMenu);
    static QMenu* findMenuWithCommand(QMenu* menu, int commandId);
    static bool removeMenuCommand(QMenu* menu, int commandId);
    static int removeMenuCommandEverywhere(QMenu* menu, int commandId);
    // Deletes every submenu (last to first, depth first), then the menu.
    static void deleteMenuTree(QMenu* menu);
    static int findMenuItemByText(const QMenu* menu, const std::string& text);

    // --- list controls ---
    static void restoreListColumnWidths(zelvo::platform::ListViewControl* list, const std::string& keyPath);
    static void saveListColumnWidths(const zelvo::platform::ListViewControl* list, const std::string& keyPath);

    // --- bitmaps ---
    // Sets the alpha of every pixel; refused (logged) for a picture without alpha.
    static void setBitmapAlpha(QImage& bitmap, int alpha);
    // Sets the alpha of the pixels of the key colour.
    static void setBitmapAlpha(QImage& bitmap, COLORREF colorKey, int alpha);
    static void changeBitmapAlphaValues(int oldAlpha, int newAlpha, QImage& bitmap);
    // Writes the picture as PNG (see the source for the file name); false when it
    // failed. quality 0..100 trades size for speed (100: fastest, largest; -1: the
    // writer's default).
    static bool writePNGFile(const QImage& bitmap, const std::string& fileName, int quality = -1);

    // --- files ---
    // Copies source i to destination i; 0 on success, 1 for an empty list.
    static int copyFiles(const std::vector<std::string>& sourceFiles,
                         const std::vector<std::string>& destinationFiles, unsigned flags);
};

// Menu item command ids (the popup-menu layer owns them).
using zelvo::platform::menuCommandId;
using zelvo::platform::setMenuCommandId;

// The wait cursor while the object lives (the platform layer owns it).
using zelvo::platform::WaitCursor;

// Clipboard.
bool copyTextToClipboard(const std::string& text);
bool copyBitmapToClipboard(QWidget* owner, const QImage& bitmap);
// The clipboard's text; empty when it holds none.
std::string getClipboardText();

// --- drawing (owner-drawn buttons, chart helpers) ---
void drawColorButton(zelvo::platform::DrawItemInfo& item, COLORREF color);
void drawSymbolColorButton(zelvo::platform::DrawItemInfo& item, int symbol, COLORREF color);
// The two stroke ends of an arrow head at `to` (15 pixels, 30 degrees each side).
std::pair<QPointF, QPointF> arrowHeadStrokeEnds(const QPointF& from, const QPointF& to);
void drawArrowHead(QPainter& painter, const QPen& pen, const QPointF& from, const QPointF& to);
// Returns the box drawn.
QRectF drawInfoTextBox(QPainter& painter, const QFont& font, const QPointF& origin, const std::string& text);
// Pixels of the key colour become fully transparent (in `bitmap` itself when it
// is 32-bit ARGB, else in a copy), then the picture is drawn into the rectangle.
void drawImageWithTransparentColor(QPainter& painter, QImage& bitmap, int x, int y, int width, int height,
                                   COLORREF colorKey);
void drawBitmapWithTransparentColor(QPainter& painter, const QImage& bitmap, int x, int y, COLORREF colorKey);

// --- bitmaps ---
QImage copyBitmap(const QImage& bitmap);
QImage cloneImageAsBitmap(const QImage& image, QImage::Format format);
// The largest picture file loaded: Qt decodes no picture larger than 256 MB
// (its allocation limit), and an uncompressed file of such a picture is about
// as large.
inline constexpr std::uintmax_t MaxPictureFileBytes = 256u * 1024 * 1024;
// A null image when the file cannot be loaded. Only a regular file of at most
// MaxPictureFileBytes is read: anything else (a named pipe, a device) is
// refused at once, with a log line.
QImage loadBitmapFile(const std::string& path);
// The pixel format code of a picture and its description for log lines.
int pixelFormatOf(const QImage& image);
std::string pixelFormatText(int pixelFormat);
// The index of the image writer for the MIME type, its format name out; -1 when none.
int findImageEncoder(const std::string& mimeType, std::string& format);

// --- files ---
int copyFilesToFolder(const std::vector<std::string>& files, const std::string& destination, unsigned flags);
// Into `destination` when it is a folder (or ends in a separator), else to that file name.
int copyFile(const std::string& source, const std::string& destination, unsigned flags);

// The user-plot symbol font that symbol swatches are drawn with; the user-plot
// settings register it (they live above this library).
class SymbolFontSource {
public:
    virtual ~SymbolFontSource() = default;
    virtual QFont symbolFont() const = 0;
    // The symbol size in pixels.
    virtual int symbolSize() const = 0;
    // The anchor offset of a symbol (0..255).
    virtual std::pair<int, int> symbolOffset(int symbol) const = 0;
};
// Returns the previous source; null: none (swatches then show no glyph).
const SymbolFontSource* setSymbolFontSource(const SymbolFontSource* source);
