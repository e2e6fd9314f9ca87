/*
 * Keeps the shared user-plot settings in one Values object and the fonts, brush, pen and marker
 * image built from them in one Cache object, both static within the process. Accessors read Values
 * directly, while the drawing getters build a cache entry on first use and a setter that changes a
 * font or the label colour empties the entries that depend on it. Until getInstance has run, the
 * accessors see the built-in defaults, since that call loads the registry and connects the alpha
 * and symbol font sources used by other drawing code. Setters change memory only, so
 * writeToRegistry has to follow if a change is to last. releaseAll undoes the setup and puts the
 * defaults back.
 */
#include "FastPlot/UserPlotSettings.h"

#include "FastPlot/PlotTextLayouts.h"
#include "FastPlot/SymbolFont.h"
#include "GuiUtility/APIUtility.h"
#include "Registry/Registry.h"
#include "Utility/StringUtility.h"
#include "Vector2D/PlotAlpha.h"
#include "Vector2D/Units.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace {

// The whole string, backslashes included, is passed as a value name below registryKey. Reading and
// writing share this constant, so changing it would lose the setting already stored.
const char* const kAllowMovingTrackPointsName = "SOFTWARE\\Zelvo\\Zelvo-C III\\allow moving trackpts";

// The initialisers are what a setting holds when the registry has no value for it, and what
// releaseAll returns to.
struct Values {
    int trackColorMode = 0;
    std::uint8_t eventMarkSymbol = 35;
    // A COLORREF keeps red in its low byte, so 0x000000FF is pure red.
    COLORREF eventMarkColor = 0x000000FFu;
    LogFont textFont = defaultRegistryFont();
    bool showTextBgBox = false;
    LogFont symbolFont = defaultRegistryFont();
    int transparencyPercent = 0;
    std::uint32_t shownPlotTypes = UPT_ALL;
    SymbolOffsetTable offsets{};
    LogFont polHydroFont = defaultRegistryFont();
    COLORREF polHydroFontColor = 0x000000FFu;
    double lineSmoothingDistance = 10.0;
    bool allowMovingTrackPoints = false;
    int depthDisplayUnit = 0;
    // Neither read from nor written to the registry, so the text lasts only until releaseAll or
    // the end of the process.
    std::string newPointText;
    // This and the next two sizes are derived from textFont by computeTextSizes. Code that changes
    // textFont must call it again, or the sizes no longer match the font.
    int textSize = 0;
    int smallTextSize = 0;
    int largeTextSize = 0;
};

// An empty entry means "build on next use". Code that changes a setting must reset the entries
// made from it, otherwise drawing goes on with the old object.
struct Cache {
    std::optional<QFont> symbolFont;
    std::optional<QFont> smallTextFont;
    std::optional<QFont> textFont;
    std::optional<QFont> largeTextFont;
    std::optional<QFont> polHydroFont;
    std::optional<QBrush> polHydroBrush;
    std::optional<QPen> selectionPen;
    std::optional<QImage> noteMarker;
};

// A function-local static is created at the first call, so the settings can be used whatever the
// order in which other static objects are set up.
Values& values() {
    static Values v;
    return v;
}

Cache& cache() {
    static Cache c;
    return c;
}

// The symbol swatches of the dialogs draw with the same font, size and offsets.
class SettingsSymbolFontSource : public SymbolFontSource {
public:
    // Read through the static accessor at each call, so a font set later is picked up without
    // registering the source again. The font is returned by value, so the caller's copy outlives a
    // reset of the cache entry.
    QFont symbolFont() const override { return UserPlotSettings::getSymbolGdiFont(); }
    int symbolSize() const override { return UserPlotSettings::getSymbolSize(); }
    std::pair<int, int> symbolOffset(int symbol) const override { return UserPlotSettings::getSymbolOffset(symbol); }
};

SettingsSymbolFontSource& symbolFontSource() {
    static SettingsSymbolFontSource source;
    return source;
}

// Without a stored symbol font the program's own symbol font is used.
void setSymbolFontFace(LogFont& font, const std::string& family) {
    // The name must leave room for the terminating zero. An empty or too long one leaves the face
    // as it was, and clearing the whole field first removes the tail of a longer old name.
    if (family.empty() || family.size() >= sizeof font.lfFaceName) return;
    std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
    std::memcpy(font.lfFaceName, family.data(), family.size());
}

std::unique_ptr<UserPlotSettings>& handle() {
    static std::unique_ptr<UserPlotSettings> h;
    return h;
}

// The sign of lfHeight only tells cell height from character height, so it is dropped. The halves
// use integer division: a height of -13 gives 13 for normal text, 13 - 6 = 7 for small and 13 + 6
// = 19 for large.
void computeTextSizes() {
    Values& v = values();
    const int h = std::abs(static_cast<int>(v.textFont.lfHeight));
    v.textSize = h;
    v.smallTextSize = h - h / 2;
    v.largeTextSize = h + h / 2;
}

// Takes only the face name from the LogFont; the size comes from the caller, which lets one text
// font serve three sizes. Qt accepts only pixel sizes above zero, hence the minimum of 1 for a
// font of height 0.
QFont makeFont(const LogFont& font, int pixelSize) {
    QFont f(QString::fromUtf8(font.lfFaceName));
    f.setPixelSize(std::max(1, pixelSize));
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

QColor colorOf(COLORREF c, int alpha) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c), alpha); }

// A small note sheet with a folded corner, drawn on magenta which is then made
// transparent.
QImage makeNoteMarker() {
    constexpr QRgb magenta = 0xFFFF00FFu;
    QImage image(12, 14, QImage::Format_ARGB32);
    image.fill(magenta);
    {
        // Antialiasing is off by default for shapes, so no edge pixel is blended with magenta and
        // the exact colour comparison below finds the whole background.
        QPainter p(&image);
        p.setPen(QColor(40, 40, 40));
        p.setBrush(QColor(255, 236, 120));
        p.drawPolygon(QPolygon({QPoint(0, 0), QPoint(7, 0), QPoint(11, 4), QPoint(11, 13), QPoint(0, 13)}));
        p.drawLine(7, 0, 7, 4);
        p.drawLine(7, 4, 11, 4);
        p.drawLine(2, 6, 9, 6);
        p.drawLine(2, 8, 9, 8);
        p.drawLine(2, 10, 9, 10);
    }
    for (int y = 0; y < image.height(); ++y) {
        // Format_ARGB32 stores one QRgb per pixel, which makes the cast valid. The comparison
        // ignores the alpha byte, and a match becomes 0, which is fully transparent.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0x00FFFFFFu) == (magenta & 0x00FFFFFFu)) line[x] = 0;
    }
    return image;
}

} // namespace

UserPlotSettings::~UserPlotSettings() = default;

UserPlotSettings* UserPlotSettings::getInstance() {
    // True at the first call and again after releaseAll, so the setup below can run more than once
    // in a process.
    if (!handle()) {
        handle().reset(new UserPlotSettings());
        installSymbolFont();
        // parseSymbolOffsets changes only the codes named in the stored text, so the table has to
        // be zeroed before the registry is read.
        values().offsets.fill({0, 0});
        readFromRegistry();
        setPlotAlphaSource([] { return UserPlotSettings::getPlotAlpha(); });
        setSymbolFontSource(&symbolFontSource());
        // The static flag keeps the exit handler registered once, even if the setup runs again
        // after releaseAll. Registration comes after the handle, values and cache statics were
        // first used; exit work runs in reverse order, so releaseAll runs while they still exist.
        static const bool registered = [] {
            std::atexit([] { UserPlotSettings::releaseAll(); });
            return true;
        }();
        (void)registered;
    }
    return handle().get();
}

void UserPlotSettings::releaseAll() {
    // Can be called repeatedly: the cache and values are simply replaced by fresh ones, and the
    // sources are disconnected only while a handle exists. References obtained from the drawing
    // getters are invalid afterwards.
    cache() = Cache{};
    PlotTextLayouts::forget();
    values() = Values{};
    if (handle()) {
        setPlotAlphaSource({});
        setSymbolFontSource(nullptr);
    }
    handle().reset();
}

// Most settings keep their present value when the registry has none, so a second call does not by
// itself return to the defaults. The track colour mode is the exception, as it is set to 0 first.
void UserPlotSettings::readFromRegistry() {
    Values& v = values();
    const std::string k1 = registryKey;
    const std::string k2 = symbolRegistryKey;

    DWORD dword = 0;
    v.trackColorMode = 0;
    // A stored mode above 2 is ignored and leaves the 0 set just before.
    if (readRegistryDword(k1, "track color mode", dword) && dword <= 2) v.trackColorMode = static_cast<int>(dword);
    if (readRegistryDword(k1, "eventmark symbol", dword)) v.eventMarkSymbol = static_cast<std::uint8_t>(dword & 0xFF);
    if (readRegistryDword(k1, "eventmark color", dword)) v.eventMarkColor = dword;
    readRegistryFont(k1, "", v.textFont);
    // Must follow the reading of the text font, whose height it uses.
    computeTextSizes();
    readRegistryBool(k1, "show text bg box", v.showTextBgBox);
    if (!readRegistryFont(k2, "", v.symbolFont)) setSymbolFontFace(v.symbolFont, installSymbolFont());
    // Only the low byte counts and the result is capped at 50, the same upper limit as in
    // setTransparencyPercent: a stored 80 becomes 50.
    if (readRegistryDword(k1, "alpha percent", dword)) v.transparencyPercent = std::min(50, static_cast<int>(dword & 0xFF));
    if (readRegistryDword(k1, "userplots to show", dword)) v.shownPlotTypes = dword;
    std::string text;
    if (readRegistryString(k1, "offset", text)) parseSymbolOffsets(text, v.offsets);
    readRegistryFont(k1, "POLHydro font", v.polHydroFont);
    if (readRegistryDword(k1, "POLHydro font color", dword)) v.polHydroFontColor = dword;
    double distance = 0.0;
    // The same 0 to 100 range as in setLineSmoothingDistance, so a stored value cannot bring in a
    // distance the setter would refuse.
    if (readRegistryDouble(k1, "line smoothing dist", distance)) v.lineSmoothingDistance = std::clamp(distance, 0.0, 100.0);
    readRegistryBool(k1, kAllowMovingTrackPointsName, v.allowMovingTrackPoints);
    if (readRegistryString(k1, "depth display unit", text)) v.depthDisplayUnit = distanceUnitFromText(text);
    // The fonts and the label brush follow the settings just read; the selection
    // pen and the note marker live until exit.
    Cache& c = cache();
    c.symbolFont.reset();
    c.smallTextFont.reset();
    c.textFont.reset();
    c.largeTextFont.reset();
    c.polHydroFont.reset();
    c.polHydroBrush.reset();
}

// Each write stands to the left of "&& ok", so it is carried out even after an earlier one failed.
// The result is true only if all of them succeeded.
bool UserPlotSettings::writeToRegistry() {
    const Values& v = values();
    const std::string k1 = registryKey;
    const std::string k2 = symbolRegistryKey;
    bool ok = writeRegistryDword(k1, "track color mode", static_cast<DWORD>(v.trackColorMode));
    ok = writeRegistryDword(k1, "eventmark symbol", v.eventMarkSymbol) && ok;
    ok = writeRegistryDword(k1, "eventmark color", v.eventMarkColor) && ok;
    ok = writeRegistryFont(k1, "", v.textFont) && ok;
    ok = writeRegistryBool(k1, "show text bg box", v.showTextBgBox) && ok;
    ok = writeRegistryFont(k2, "", v.symbolFont) && ok;
    ok = writeRegistryDword(k1, "alpha percent", static_cast<DWORD>(v.transparencyPercent)) && ok;
    ok = writeRegistryDword(k1, "userplots to show", v.shownPlotTypes) && ok;
    ok = writeRegistryString(k1, "offset", formatSymbolOffsets(v.offsets)) && ok;
    ok = writeRegistryFont(k1, "POLHydro font", v.polHydroFont) && ok;
    ok = writeRegistryDword(k1, "POLHydro font color", v.polHydroFontColor) && ok;
    ok = writeRegistryDouble(k1, "line smoothing dist", v.lineSmoothingDistance) && ok;
    ok = writeRegistryBool(k1, kAllowMovingTrackPointsName, v.allowMovingTrackPoints) && ok;
    // The unit is stored as its text, not its number, so distanceUnitText and distanceUnitFromText
    // must stay each other's inverse.
    ok = writeRegistryString(k1, "depth display unit", distanceUnitText(v.depthDisplayUnit)) && ok;
    return ok;
}

int UserPlotSettings::getTransparencyPercent() { return values().transparencyPercent; }
// The limit of 50 keeps plots visible: getPlotAlpha does not go below 127.
void UserPlotSettings::setTransparencyPercent(int percent) { values().transparencyPercent = std::clamp(percent, 0, 50); }

// The percentage is scaled to 256 with integer division: 0 gives 255, 25 gives 255 - 64 = 191 and
// 50 gives 255 - 128 = 127.
std::uint8_t UserPlotSettings::getPlotAlpha() {
    const int reduction = std::min(255, values().transparencyPercent * 256 / 100);
    return static_cast<std::uint8_t>(255 - reduction);
}

const LogFont& UserPlotSettings::getSymbolFont() { return values().symbolFont; }
void UserPlotSettings::setSymbolFont(const LogFont& font) {
    values().symbolFont = font;
    cache().symbolFont.reset();
}
int UserPlotSettings::getSymbolSize() { return std::abs(static_cast<int>(values().symbolFont.lfHeight)); }
// The size is stored as the font's lfHeight, so size and symbol font are one setting and a later
// setSymbolFont replaces the size too.
void UserPlotSettings::setSymbolSize(int size) {
    values().symbolFont.lfHeight = std::abs(size);
    cache().symbolFont.reset();
}
const SymbolOffsetTable& UserPlotSettings::getSymbolOffsets() { return values().offsets; }
void UserPlotSettings::setSymbolOffsets(const SymbolOffsetTable& offsets) { values().offsets = offsets; }
// The mask keeps the index inside the 256 entries for any int: 300 reads entry 44 and -1 reads
// entry 255.
SymbolOffset UserPlotSettings::getSymbolOffset(int code) { return values().offsets[static_cast<std::size_t>(code & 0xFF)]; }
std::uint8_t UserPlotSettings::getEventMarkSymbol() { return values().eventMarkSymbol; }
void UserPlotSettings::setEventMarkSymbol(std::uint8_t symbol) { values().eventMarkSymbol = symbol; }
COLORREF UserPlotSettings::getEventMarkColor() { return values().eventMarkColor; }
void UserPlotSettings::setEventMarkColor(COLORREF color) { values().eventMarkColor = color; }
int UserPlotSettings::getTrackColorMode() { return values().trackColorMode; }
// An unknown mode falls back to 0 and is not clamped to the nearest one, so 3 gives 0 and not 2.
void UserPlotSettings::setTrackColorMode(int mode) { values().trackColorMode = (mode >= 0 && mode <= 2) ? mode : 0; }

const LogFont& UserPlotSettings::getTextFont() { return values().textFont; }
// All three text fonts are built from this one setting, so the sizes are recomputed and the three
// cache entries dropped together.
void UserPlotSettings::setTextFont(const LogFont& font) {
    values().textFont = font;
    computeTextSizes();
    cache().smallTextFont.reset();
    cache().textFont.reset();
    cache().largeTextFont.reset();
}
int UserPlotSettings::getTextSize() { return values().textSize; }
int UserPlotSettings::getSmallTextSize() { return values().smallTextSize; }
int UserPlotSettings::getLargeTextSize() { return values().largeTextSize; }

std::uint32_t UserPlotSettings::getShownPlotTypes() { return values().shownPlotTypes; }
// With tracks and lines shown (1 + 8 = 9), a mask of 9 is true, but 5 is false because the symbols
// bit 4 is missing. A mask of 0 is always true.
bool UserPlotSettings::isUserPlotTypeShown(std::uint32_t mask) { return (values().shownPlotTypes & mask) == mask; }
void UserPlotSettings::setUserPlotTypeShown(std::uint32_t mask, bool on) {
    if (on) values().shownPlotTypes |= mask;
    else values().shownPlotTypes &= ~mask;
}
bool UserPlotSettings::getShowTextBackgroundBox() { return values().showTextBgBox; }
void UserPlotSettings::setShowTextBackgroundBox(bool on) { values().showTextBgBox = on; }
bool UserPlotSettings::getAllowMovingTrackPoints() { return values().allowMovingTrackPoints; }
void UserPlotSettings::setAllowMovingTrackPoints(bool on) { values().allowMovingTrackPoints = on; }
const LogFont& UserPlotSettings::getPOLHydroFont() { return values().polHydroFont; }
void UserPlotSettings::setPOLHydroFont(const LogFont& font) {
    values().polHydroFont = font;
    cache().polHydroFont.reset();
}
COLORREF UserPlotSettings::getPOLHydroFontColor() { return values().polHydroFontColor; }
void UserPlotSettings::setPOLHydroFontColor(COLORREF color) {
    values().polHydroFontColor = color;
    cache().polHydroBrush.reset();
}
double UserPlotSettings::getLineSmoothingDistance() { return values().lineSmoothingDistance; }
void UserPlotSettings::setLineSmoothingDistance(double metres) { values().lineSmoothingDistance = std::clamp(metres, 0.0, 100.0); }
int UserPlotSettings::getDepthDisplayUnit() { return values().depthDisplayUnit; }
void UserPlotSettings::setDepthDisplayUnit(int unit) { values().depthDisplayUnit = unit; }
const std::string& UserPlotSettings::getNewPointText() { return values().newPointText; }
void UserPlotSettings::setNewPointText(const std::string& text) { values().newPointText = text; }

// The reference points into the cache. It must not be kept across setSymbolFont, setSymbolSize,
// readFromRegistry or releaseAll, which destroy the font; the same holds for the other font
// getters and the calls that reset their entries.
const QFont& UserPlotSettings::getSymbolGdiFont() {
    if (!cache().symbolFont) cache().symbolFont = makeFont(values().symbolFont, getSymbolSize());
    return *cache().symbolFont;
}
const QFont& UserPlotSettings::getSmallTextGdiFont() {
    if (!cache().smallTextFont) cache().smallTextFont = makeFont(values().textFont, values().smallTextSize);
    return *cache().smallTextFont;
}
const QFont& UserPlotSettings::getTextGdiFont() {
    if (!cache().textFont) cache().textFont = makeFont(values().textFont, values().textSize);
    return *cache().textFont;
}
const QFont& UserPlotSettings::getLargeTextGdiFont() {
    if (!cache().largeTextFont) cache().largeTextFont = makeFont(values().textFont, values().largeTextSize);
    return *cache().largeTextFont;
}
const QFont& UserPlotSettings::getPOLHydroGdiFont() {
    if (!cache().polHydroFont)
        cache().polHydroFont = makeFont(values().polHydroFont, std::abs(static_cast<int>(values().polHydroFont.lfHeight)));
    return *cache().polHydroFont;
}
const QBrush& UserPlotSettings::getPOLHydroBrush() {
    if (!cache().polHydroBrush) cache().polHydroBrush = QBrush(colorOf(values().polHydroFontColor, getPlotAlpha()));
    return *cache().polHydroBrush;
}
const QPen& UserPlotSettings::getSelectionPen() {
    if (!cache().selectionPen) {
        QPen pen(QColor(255, 0, 0, getPlotAlpha()));
        pen.setWidth(3);
        cache().selectionPen = pen;
    }
    return *cache().selectionPen;
}
const QImage& UserPlotSettings::getNoteMarkerBitmap() {
    if (!cache().noteMarker) cache().noteMarker = makeNoteMarker();
    return *cache().noteMarker;
}

// The frame is given by half its side: with small set, the point (100, 50) gets a square from (94,
// 44) to (106, 56). The caller's pen and brush are restored afterwards.
void UserPlotSettings::paintSelectionFrame(QPainter& painter, const QPointF& point, bool small) {
    const double half = small ? 6.0 : 12.0;
    painter.save();
    painter.setPen(getSelectionPen());
    // Without this the rectangle would be filled with whatever brush the caller had set, hiding
    // the marked object.
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(point.x() - half, point.y() - half, 2 * half, 2 * half));
    painter.restore();
}

void UserPlotSettings::paintSelectionFrameAt(QPainter& painter, const QPoint& point, bool small) {
    paintSelectionFrame(painter, QPointF(point), small);
}

void UserPlotSettings::paintSelectionArrow(QPainter& painter, const QPointF& from, const QPointF& to) {
    drawArrowHead(painter, getSelectionPen(), from, to);
}

void UserPlotSettings::paintSelectionArrows(QPainter& painter,
                                            const std::vector<std::pair<QPointF, QPointF>>& segments) {
    if (segments.empty()) return;
    painter.save();
    painter.setPen(getSelectionPen());
    for (const auto& [from, to] : segments) {
        // The head consists of two strokes that start at the tip "to"; arrowHeadStrokeEnds
        // supplies their far ends. The line from "from" to "to" is not drawn here.
        const auto [one, two] = arrowHeadStrokeEnds(from, to);
        painter.drawLine(to, one);
        painter.drawLine(to, two);
    }
    painter.restore();
}

void UserPlotSettings::paintNoteMarker(QPainter& painter, const QPoint& point) {
    painter.drawImage(point, getNoteMarkerBitmap());
}

std::string UserPlotSettings::formatDepthText(double depthMetres, bool withUnit) {
    const int unit = values().depthDisplayUnit;
    // Unit 0 is metres, the unit in which the depth is passed in.
    const double value = convertDistance(depthMetres, 0, unit);
    const double magnitude = std::fabs(value);
    // The decimals follow the size of the converted value, not of the metres, and ignore the sign:
    // -7.25 gets two decimals, 42.5 one and 150 none.
    const int decimals = magnitude < 10.0 ? 2 : (magnitude < 100.0 ? 1 : 0);
    std::string text = formatDouble(value, decimals, 0, 0);
    if (withUnit) text += " " + distanceUnitText(unit);
    return text;
}

std::string UserPlotSettings::formatSymbolOffsets(const SymbolOffsetTable& offsets) {
    std::string text;
    // The longest piece, a three-digit code with two eleven-character numbers and the separators,
    // takes 28 characters, so 64 is ample.
    char piece[64];
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        std::snprintf(piece, sizeof piece, "%d,%d,%d;", static_cast<int>(i), offsets[i].first, offsets[i].second);
        text += piece;
    }
    return text;
}

// Changes only the codes named in the text and leaves the other entries alone; if a code occurs
// twice, the last one wins. "35,2,-1;" sets entry 35 to (2, -1).
void UserPlotSettings::parseSymbolOffsets(const std::string& text, SymbolOffsetTable& offsets) {
    std::vector<std::string> pieces;
    splitString(text, ';', pieces);
    for (const std::string& piece : pieces) {
        std::vector<std::string> numbers;
        splitString(piece, ',', numbers);
        if (numbers.size() != 3) continue;
        int parsed[3];
        bool ok = true;
        for (int i = 0; i < 3 && ok; ++i) {
            char* end = nullptr;
            const long value = std::strtol(numbers[static_cast<std::size_t>(i)].c_str(), &end, 10);
            // A number counts only if at least one digit was read and nothing follows it, so "2x"
            // and an empty text both fail. The loop then stops with the rest of parsed unset,
            // which is why the piece is skipped before parsed is used.
            ok = end != numbers[static_cast<std::size_t>(i)].c_str() && *end == '\0';
            parsed[i] = static_cast<int>(value);
        }
        if (!ok) continue;
        // The remainder of a negative number is negative in C++, so 256 is added before the second
        // remainder: -1 becomes 255, and 291 becomes 35.
        const int code = ((parsed[0] % 256) + 256) % 256;
        offsets[static_cast<std::size_t>(code)] = {parsed[1], parsed[2]};
    }
}
