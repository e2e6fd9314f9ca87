#pragma once
// The process-wide display settings of user plots: which kinds are shown, their
// common transparency, the symbol and text fonts with their sizes, the per-symbol
// offsets, the event mark, the track colouring, the smoothing distance, the depth
// unit and the tidal-stream label font; with the drawing objects made from them
// and the small painting helpers every user-plot record shares.
//
// All values are static; the object that getInstance returns is only a handle.
// The registry is read once at first use and written only by writeToRegistry.
#include "platform/WinTypes.h"

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QPoint>
#include <QPointF>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class QPainter;

// Bits of "userplots to show".
enum UserPlotType : std::uint32_t {
    UPT_TRACKS = 1,
    UPT_ARPA_TRACKS = 2,
    UPT_SYMBOLS = 4,
    UPT_LINES = 8,
    UPT_TEXTS = 16,
    UPT_DEPTHS = 32,
    UPT_NOTE_MARKERS = 128,
    UPT_TRACK_DEPTHS = 256,
    UPT_AIS_TRACKS = 512,
    UPT_PICTURES = 1024,
    UPT_ALL = 0xFFFFFFFFu,
};

using SymbolOffset = std::pair<int, int>;
using SymbolOffsetTable = std::array<SymbolOffset, 256>;

class UserPlotSettings {
public:
    static constexpr const char* registryKey = "SOFTWARE\\Zelvo\\Zelvo-C III\\User Plot Settings";
    static constexpr const char* symbolRegistryKey = "SOFTWARE\\Zelvo\\Zelvo-C III\\Symbol Settings";

    virtual ~UserPlotSettings();
    UserPlotSettings(const UserPlotSettings&) = delete;
    UserPlotSettings& operator=(const UserPlotSettings&) = delete;

    // The handle; the first call fills the offset table, reads the registry and
    // makes the plot alpha the alpha of every user-plot pen.
    static UserPlotSettings* getInstance();
    // Frees every cached drawing object and the handle (also run at exit); the next
    // getInstance reads the registry again.
    static void releaseAll();

    static void readFromRegistry();
    static bool writeToRegistry();

    static int getTransparencyPercent();
    static void setTransparencyPercent(int percent);
    // 255 - min(255, percent * 256 / 100).
    static std::uint8_t getPlotAlpha();

    static const LogFont& getSymbolFont();
    static void setSymbolFont(const LogFont& font);
    static int getSymbolSize();
    static void setSymbolSize(int size);
    static const SymbolOffsetTable& getSymbolOffsets();
    static void setSymbolOffsets(const SymbolOffsetTable& offsets);
    static SymbolOffset getSymbolOffset(int code);
    static std::uint8_t getEventMarkSymbol();
    static void setEventMarkSymbol(std::uint8_t symbol);
    static COLORREF getEventMarkColor();
    static void setEventMarkColor(COLORREF color);
    // 0 plain, 1 coloured by speed, 2 coloured by depth.
    static int getTrackColorMode();
    static void setTrackColorMode(int mode);

    static const LogFont& getTextFont();
    static void setTextFont(const LogFont& font);
    static int getTextSize();
    static int getSmallTextSize();
    static int getLargeTextSize();

    static std::uint32_t getShownPlotTypes();
    // True when every bit of the mask is shown.
    static bool isUserPlotTypeShown(std::uint32_t mask);
    static void setUserPlotTypeShown(std::uint32_t mask, bool on);
    static bool getShowTextBackgroundBox();
    static void setShowTextBackgroundBox(bool on);
    static bool getAllowMovingTrackPoints();
    static void setAllowMovingTrackPoints(bool on);
    static const LogFont& getPOLHydroFont();
    static void setPOLHydroFont(const LogFont& font);
    static COLORREF getPOLHydroFontColor();
    static void setPOLHydroFontColor(COLORREF color);
    // Metres, 0..100.
    static double getLineSmoothingDistance();
    static void setLineSmoothingDistance(double metres);
    static int getDepthDisplayUnit();
    static void setDepthDisplayUnit(int unit);
    static const std::string& getNewPointText();
    static void setNewPointText(const std::string& text);

    // The drawing objects, made on first use.
    static const QFont& getSymbolGdiFont();
    static const QFont& getSmallTextGdiFont();
    static const QFont& getTextGdiFont();
    static const QFont& getLargeTextGdiFont();
    static const QFont& getPOLHydroGdiFont();
    static const QBrush& getPOLHydroBrush();
    // Red with the plot alpha of its first use, 3 pixels wide.
    static const QPen& getSelectionPen();
    // The note marker picture (magenta made transparent).
    static const QImage& getNoteMarkerBitmap();

    // A square outline with the selection pen centred on the point: 12 x 12 when
    // small, else 24 x 24.
    static void paintSelectionFrame(QPainter& painter, const QPointF& point, bool small);
    static void paintSelectionFrameAt(QPainter& painter, const QPoint& point, bool small);
    static void paintSelectionArrow(QPainter& painter, const QPointF& from, const QPointF& to);
    // The arrow of every segment (from, to), in order, as paintSelectionArrow draws
    // each, with the painter set up once.
    static void paintSelectionArrows(QPainter& painter, const std::vector<std::pair<QPointF, QPointF>>& segments);
    // The note marker with its top-left corner at the point.
    static void paintNoteMarker(QPainter& painter, const QPoint& point);

    // The depth in the display unit, 2 decimals below 10, 1 below 100, else none;
    // with the unit, followed by " " and the unit's text.
    static std::string formatDepthText(double depthMetres, bool withUnit);

    // "%d,%d,%d;" per symbol code; and the reading of such a text into the table
    // (pieces of three numbers set code % 256, other pieces are skipped).
    static std::string formatSymbolOffsets(const SymbolOffsetTable& offsets);
    static void parseSymbolOffsets(const std::string& text, SymbolOffsetTable& offsets);

private:
    UserPlotSettings() = default;
};
