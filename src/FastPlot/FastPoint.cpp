/*
 * Converts points to and from their 129-byte records and paints them on a plot view. Loading
 * decodes the position part, then the attribute part, and only then passes the coordinates through
 * the key bytes and limits their range; encoding applies the key bytes to the packed copy. The
 * point holds its coordinates twice, as plain numbers for the record and as a GeoPos for painting,
 * distances and depth lists, so code that changes the numbers must rebuild the other. Painting
 * shares its order with the deferred glyphs of GlyphSprites, which are flushed before anything is
 * drawn directly.
 */
#include "FastPlot/FastPoint.h"

#include "FastPlot/GlyphSprites.h"

#include "FastPlot/FastPlotFile.h"
#include "FastPlot/ClientPoints.h"
#include "GuiUtility/APIUtility.h"
#include "FastPlot/PlotTextLayouts.h"
#include "FastPlot/PlotView.h"
#include "FastPlot/UserPlotSettings.h"
#include "FastPlot/UserPlotSettingsAttributes.h"
#include "Utility/NumericHelpers.h"
#include "Utility/StringUtility.h"
#include "Utility/Windows1252.h"
#include "Vector2D/Datum.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

namespace {

// Attribute-part offsets (relative to the start of the part).
constexpr std::size_t aSymbolActive = 0;
// Each offset is the previous one plus that field's width: the 8-byte colour at 3 ends at 11, and
// the 33-byte text at 12 ends at 45. The three key bytes at 86 end at 89, which is
// kPointAttributePartSize.
constexpr std::size_t aEventMark = 1;
constexpr std::size_t aSymbol = 2;
constexpr std::size_t aSymbolColor = 3;
constexpr std::size_t aTextActive = 11;
constexpr std::size_t aText = 12;
constexpr std::size_t aTextFieldSize = 33;
constexpr std::size_t aTextSize = 45;
constexpr std::size_t aHorizontal = 49;
constexpr std::size_t aVertical = 53;
constexpr std::size_t aTextColor = 57;
constexpr std::size_t aDepthActive = 65;
constexpr std::size_t aDepth = 66;
constexpr std::size_t aDepthColor = 74;
constexpr std::size_t aNoteId = 82;
constexpr std::size_t aKeyBytes = 86;

// The system colours of text boxes (tooltip background, window frame).
const QColor kInfoBackground(255, 255, 225);
const QColor kWindowFrame(0, 0, 0);

// A field counts only when all its bytes arrived: the 4-byte note id at 82 needs at least 86.
bool fits(std::size_t offset, std::size_t width, std::size_t available) { return offset + width <= available; }

} // namespace

// A new point draws its own key bytes; decode replaces them with the stored ones when the record
// reaches that far.
FastPointAttributes::FastPointAttributes() : keyBytes(drawKeyBytes()) {}

void FastPointAttributes::encode(std::uint8_t* out) const {
    // Clearing first supplies the zero bytes after a stored text that is shorter than its field.
    std::memset(out, 0, kPointAttributePartSize);
    out[aSymbolActive] = symbolActive ? 1 : 0;
    out[aEventMark] = eventMark ? 1 : 0;
    out[aSymbol] = symbol;
    encodeColor(out + aSymbolColor, symbolColor);
    out[aTextActive] = textActive ? 1 : 0;
    // storedText is filled only when the converted text would not fit, and then the original bytes
    // go back as they were read, so saving does not shorten the text.
    if (storedText.empty()) record::putText(out + aText, aTextFieldSize, text);
    else std::memcpy(out + aText, storedText.data(), storedText.size());
    record::putInt32(out + aTextSize, textSize);
    record::putInt32(out + aHorizontal, horizontalAlignment);
    record::putInt32(out + aVertical, verticalAlignment);
    encodeColor(out + aTextColor, textColor);
    out[aDepthActive] = depthActive ? 1 : 0;
    record::putDouble(out + aDepth, depth);
    encodeColor(out + aDepthColor, depthColor);
    record::putInt32(out + aNoteId, noteId);
    std::memcpy(out + aKeyBytes, keyBytes.data(), 3);
}

// Fields that are missing from a short record keep the value the object already had, so a cut
// record still gives everything before the cut.
void FastPointAttributes::decode(const std::uint8_t* in, std::size_t available) {
    if (fits(aSymbolActive, 1, available)) symbolActive = in[aSymbolActive] != 0;
    if (fits(aEventMark, 1, available)) eventMark = in[aEventMark] != 0;
    if (fits(aSymbol, 1, available)) symbol = in[aSymbol];
    if (fits(aSymbolColor, 8, available)) decodeColor(in + aSymbolColor, symbolColor);
    if (fits(aTextActive, 1, available)) textActive = in[aTextActive] != 0;
    if (fits(aText, aTextFieldSize, available)) takeStoredText(record::getText(in + aText, aTextFieldSize));
    if (fits(aTextSize, 4, available)) textSize = record::getInt32(in + aTextSize);
    if (fits(aHorizontal, 4, available)) horizontalAlignment = record::getInt32(in + aHorizontal);
    if (fits(aVertical, 4, available)) verticalAlignment = record::getInt32(in + aVertical);
    if (fits(aTextColor, 8, available)) decodeColor(in + aTextColor, textColor);
    if (fits(aDepthActive, 1, available)) depthActive = in[aDepthActive] != 0;
    if (fits(aDepth, 8, available)) depth = record::getDouble(in + aDepth);
    if (fits(aDepthColor, 8, available)) decodeColor(in + aDepthColor, depthColor);
    if (fits(aNoteId, 4, available)) noteId = record::getInt32(in + aNoteId);
    if (fits(aKeyBytes, 3, available)) std::memcpy(keyBytes.data(), in + aKeyBytes, 3);
    // A depth outside ±15000 is replaced by 0 rather than by the nearest limit.
    if (depth < -15000.0 || depth > 15000.0) depth = 0.0;
}

// False tells of a short read, but the fields that did arrive have been taken over.
bool FastPointAttributes::read(std::FILE* file) {
    std::uint8_t bytes[kPointAttributePartSize];
    const std::size_t got = readAvailable(file, bytes, sizeof bytes);
    decode(bytes, got);
    return got == sizeof bytes;
}

void FastPointAttributes::setText(const std::string& newText) {
    text = record::cutText(newText, kMaxTextLength);
    // The old stored bytes must go, or encode would write them in place of the new text.
    storedText.clear();
}

// Conversion can lengthen a text: 20 accented letters take 20 bytes in Windows-1252 but 40 in
// UTF-8, more than the 33-byte field holds. The full text is then kept for display and the
// original bytes for saving.
void FastPointAttributes::takeStoredText(const std::string& field) {
    if (isValidUtf8(field)) {
        setText(field);
        return;
    }
    const std::string stored = field.substr(0, kMaxTextLength);
    text = windows1252ToUtf8(stored);
    storedText = text.size() > kMaxTextLength ? stored : std::string();
}

FastPoint::FastPoint() = default;

FastPoint::FastPoint(std::FILE* file) : timeStamp(std::tm{}) {
    std::uint8_t bytes[kPointRecordSize];
    decode(bytes, readAvailable(file, bytes, sizeof bytes));
}

// Bytes beyond one record are ignored, so size may cover more than this point.
FastPoint::FastPoint(const std::uint8_t* record, std::size_t size) : timeStamp(std::tm{}) {
    decode(record, std::min(size, static_cast<std::size_t>(kPointRecordSize)));
}

void FastPoint::decode(const std::uint8_t* bytes, std::size_t got) {
    // A record cut short keeps a zero time stamp where its bytes are missing
    // (and the clock is not read for every point of a painted map).
    timeStamp.hour = timeStamp.minute = timeStamp.second = 0;
    timeStamp.day = timeStamp.month = timeStamp.year = 0;
    decodePositionPart(bytes, got);
    // The test also guards the subtraction, which is unsigned and would wrap for a record shorter
    // than 40 bytes.
    if (got > static_cast<std::size_t>(kPointPositionPartSize))
        attributes.decode(bytes + kPointPositionPartSize, got - kPointPositionPartSize);
    // Must follow the attributes, since the key bytes are the last three of the record, at 126 to
    // 128.
    scramblePosition(lat, lon, attributes.keyBytes);
    // The limits apply to the coordinates only after the key bytes have been applied; this call
    // also builds position for the first time.
    clampPosition();
}

void FastPoint::encode(std::uint8_t* out) const {
    record::putInt32(out, pointId);
    record::putDouble(out + 4, lat);
    record::putDouble(out + 12, lon);
    record::putDouble(out + 20, height);
    // Works on the packed bytes, so lat and lon in the object stay usable after a save.
    scramblePositionBytes(out + 4, out + 12, attributes.keyBytes);
    encodeTimeStamp(out + 28, timeStamp);
    attributes.encode(out + kPointPositionPartSize);
}

// Writes at the stream's current position, so the caller has to seek to the record first.
bool FastPoint::write(std::FILE* file) const {
    std::uint8_t bytes[kPointRecordSize];
    encode(bytes);
    return writeBytes(file, bytes, sizeof bytes);
}

// Each limit is the end of its field. A record cut at 25 bytes gives the id, lat and lon, while
// height (20 to 28) and the time stamp keep their values.
void FastPoint::decodePositionPart(const std::uint8_t* in, std::size_t available) {
    if (available >= 4) pointId = record::getInt32(in);
    if (available >= 12) lat = record::getDouble(in + 4);
    if (available >= 20) lon = record::getDouble(in + 12);
    if (available >= 28) height = record::getDouble(in + 20);
    if (available >= 40) decodeTimeStamp(in + 28, timeStamp);
}

// Leaves lat and lon as stored, because the key bytes lie in the attribute part, and does not
// rebuild position.
bool FastPoint::readPositionPart(std::FILE* file) {
    std::uint8_t bytes[kPointPositionPartSize];
    const std::size_t got = readAvailable(file, bytes, sizeof bytes);
    decodePositionPart(bytes, got);
    return got == sizeof bytes;
}

// Takes the values as given, without the limits of clampPosition.
void FastPoint::setPosition(const GeoPos& pos) {
    lat = pos.getLat();
    lon = pos.getLon();
    height = pos.getHeight();
    position = GeoPos(lat, lon, true, height);
}

// Latitude stops short of the poles, so 90 itself becomes 89.9999, while a longitude of 180 is
// kept. Longitudes are cut, not wrapped: 190 becomes 180. A height outside ±15000 becomes 0.
void FastPoint::clampPosition() {
    if (lat >= 90.0) lat = 89.9999;
    else if (lat <= -90.0) lat = -89.9999;
    if (lon > 180.0) lon = 180.0;
    else if (lon < -180.0) lon = -180.0;
    if (height < -15000.0 || height > 15000.0) height = 0.0;
    position = GeoPos(lat, lon, true, height);
}

// Starts from position, not from lat and lon, so position has to be current.
void FastPoint::transformPosition(const DatumTransform& transform) { setPosition(transform.transform(position)); }

// The event mark, note id and key bytes are not part of the settings and stay as they are.
void FastPoint::setAttributes(const UserPlotSettingsAttributes& a) {
    attributes.symbolActive = a.symbolActive;
    attributes.symbol = a.symbol;
    attributes.symbolColor = a.symbolColor;
    attributes.textActive = a.textActive;
    attributes.setText(a.text);
    attributes.textSize = a.textSize;
    attributes.horizontalAlignment = a.textHorizontalAlign;
    attributes.verticalAlignment = a.textVerticalAlign;
    attributes.textColor = a.textColor;
    attributes.depthActive = a.depthActive;
    double depth = 0.0;
    // The settings hold the depth as text; one that is not a number gives 0.
    if (!stringToDouble(a.depth, depth)) depth = 0.0;
    attributes.depth = depth;
    attributes.depthColor = a.depthColor;
}

bool FastPoint::isValid(std::int32_t nextAvail) const {
    // Compared unsigned, a negative id such as -5 becomes 4294967291 and exceeds any non-negative
    // nextAvail. Only -1 is let through, and an id equal to nextAvail passes.
    if (pointId != -1 && static_cast<std::uint32_t>(pointId) > static_cast<std::uint32_t>(nextAvail)) return false;
    // Written as a negated <= so that NaN, for which every comparison is false, is refused as
    // well.
    if (!(std::fabs(position.getLat()) <= 90.0) || !(std::fabs(position.getLon()) <= 180.0)) return false;
    // Day 0 is what decode leaves when the time stamp is missing, so a record cut inside its
    // position part fails here.
    if (timeStamp.month > 12 || timeStamp.day < 1 || timeStamp.day > 31 || timeStamp.hour > 23 ||
        timeStamp.minute > 59 || timeStamp.second > 59)
        return false;
    for (double value : {lat, lon, height}) {
        if (!isValidNumber(value)) return false;
        // A value such as 1e-200 is no plausible coordinate but is typical of unrelated bytes read
        // as a double. Exact zero is allowed.
        if (value != 0.0 && std::fabs(value) < 1e-100) return false;
    }
    return true;
}

int FastPoint::screenDistanceSq(const QPoint& screenPoint, const PlotView* view) const {
    // Without a view the point counts as the farthest possible, so a search for the nearest one
    // does not prefer it.
    if (!view) return kMaxDistanceSq;
    return APIUtility::pointDistanceSq(toPOINT(screenPoint), toPOINT(view->geo2Client(position)));
}

bool FastPoint::getDepthRecord(std::vector<DepthRecord>& list) const {
    if (!attributes.depthActive) return false;
    list.emplace_back(position.getLat(), position.getLon(), attributes.depth);
    return true;
}

void FastPoint::paint(QPainter& painter, const PlotView& view, bool selected) const {
    if (pointId == -1) return;
    const QPoint point = view.geo2Client(position);
    // Only the point itself is tested, so a text or symbol that would reach into the view from
    // outside is not drawn.
    if (!view.getClientRect().contains(point)) return;
    // The glyphs may be blended later (GlyphSprites::Deferral): what the painter
    // draws itself waits until those before it are in.
    if (selected) {
        GlyphSprites::flushDeferred();
        UserPlotSettings::paintSelectionFrameAt(painter, point, false);
    }
    if (attributes.symbolActive) paintSymbol(painter, point);
    if (attributes.textActive) paintText(painter, point);
    if (attributes.depthActive) paintDepth(painter, point);
    if (attributes.noteId != -1 && UserPlotSettings::isUserPlotTypeShown(UPT_NOTE_MARKERS)) {
        // The marker stands one small text size to the right of and below the point, clear of its
        // centre.
        const int d = UserPlotSettings::getSmallTextSize();
        GlyphSprites::flushDeferred();
        UserPlotSettings::paintNoteMarker(painter, point + QPoint(d, d));
    }
}

void FastPoint::paintSymbol(QPainter& painter, const QPoint& point) const {
    if (!UserPlotSettings::isUserPlotTypeShown(UPT_SYMBOLS)) return;
    const QFont& font = UserPlotSettings::getSymbolGdiFont();
    const int size = font.pixelSize();
    const int half = size / 2;
    const SymbolOffset offset = UserPlotSettings::getSymbolOffset(attributes.symbol);
    const QColor color(attributes.symbolColor.red, attributes.symbolColor.green, attributes.symbolColor.blue,
                       UserPlotSettings::getPlotAlpha());
    // The glyph fills the em square, which starts at the top of the text box; it
    // stands centred in the box.
    const QRect box(point.x() + offset.first - half, point.y() - offset.second - half, size, size);
    // The symbol number selects a character of the private use area: 65 (0x41) gives U+F041.
    const QString glyph(QChar(static_cast<char16_t>(0xF000 + attributes.symbol)));
    const PlotTextLayouts::Text symbol = PlotTextLayouts::find(font, glyph);
    symbol.drawTopLeft(painter, QPointF(box.x() + (box.width() - symbol.width()) / 2.0, box.y()), color,
                       QPainter::Antialiasing | QPainter::TextAntialiasing);
}

void FastPoint::paintText(QPainter& painter, const QPoint& point) const {
    if (!UserPlotSettings::isUserPlotTypeShown(UPT_TEXTS)) return;
    const QFont* font = &UserPlotSettings::getTextGdiFont();
    int size = UserPlotSettings::getTextSize();
    // Size 0 is small and 2 is large; any other value keeps the normal font set above.
    if (attributes.textSize == 0) {
        font = &UserPlotSettings::getSmallTextGdiFont();
        size = UserPlotSettings::getSmallTextSize();
    } else if (attributes.textSize == 2) {
        font = &UserPlotSettings::getLargeTextGdiFont();
        size = UserPlotSettings::getLargeTextSize();
    }
    const int alpha = UserPlotSettings::getPlotAlpha();
    const QString text = QString::fromStdString(getText());
    const bool box = UserPlotSettings::getShowTextBackgroundBox();
    const double height = box ? PlotTextLayouts::height(*font) : 0.0;
    const PlotTextLayouts::Text laidOut = PlotTextLayouts::find(*font, text);
    const double width = laidOut.width();
    double left = point.x();
    // Alignment 0 ends the text at the point and 1 centres it; otherwise it starts there. For a
    // width of 40 at x = 100, left is 60, 80 or 100.
    if (attributes.horizontalAlignment == 0) left -= width;
    else if (attributes.horizontalAlignment == 1) left -= width / 2.0;
    double top = point.y();
    // Vertical placement uses the nominal font size, not the laid-out height: 1 centres the text
    // on the point, 3 puts it above, and other values hang it below.
    if (attributes.verticalAlignment == 1) top -= size / 2;
    else if (attributes.verticalAlignment == 3) top -= size;
    constexpr unsigned hints = QPainter::Antialiasing | QPainter::TextAntialiasing;
    if (box) {
        // The box is at most half opaque so that the map shows through: a plot alpha of 200 gives
        // 128, while 90 stays 90.
        const int boxAlpha = alpha < 128 ? alpha : 128;
        QColor background = kInfoBackground;
        background.setAlpha(boxAlpha);
        QColor frame = kWindowFrame;
        frame.setAlpha(boxAlpha);
        // Glyphs still waiting from earlier points would otherwise be blended over this box.
        GlyphSprites::flushDeferred();
        painter.save();
        painter.setRenderHints(QPainter::RenderHints::fromInt(hints), true);
        painter.setPen(QPen(frame, 1));
        painter.setBrush(background);
        // The box leaves 2 pixels on every side of the text, hence the 4 added to width and
        // height.
        painter.drawRect(QRectF(left - 2, top - 2, width + 4, height + 4));
        painter.restore();
    }
    laidOut.drawTopLeft(painter, QPointF(left, top),
                        QColor(attributes.textColor.red, attributes.textColor.green, attributes.textColor.blue, alpha), hints);
}

void FastPoint::paintDepth(QPainter& painter, const QPoint& point) const {
    if (!UserPlotSettings::isUserPlotTypeShown(UPT_DEPTHS)) return;
    // The offset is a quarter of the text size, so a size of 16 moves the decimals by 4 pixels.
    paintDepthLabel(painter, point, attributes.depth, UserPlotSettings::getPlotAlpha(), attributes.depthColor,
                    UserPlotSettings::getTextGdiFont(), UserPlotSettings::getTextSize() / 4);
}

void paintDepthLabel(QPainter& painter, const QPoint& screenPoint, double depth, int alpha, const ColorRGBA& color,
                     const QFont& font, int offset) {
    const std::string text = UserPlotSettings::formatDepthText(depth, false);
    const std::size_t dot = text.find('.');
    const QColor pen(color.red, color.green, color.blue, alpha);
    constexpr unsigned hints = QPainter::TextAntialiasing;
    const QPointF at(screenPoint);
    // A depth without decimals is drawn in one piece.
    if (dot == std::string::npos) {
        PlotTextLayouts::drawTopLeft(painter, font, at, QString::fromStdString(text), pen, hints);
    } else {
        const QString whole = QString::fromStdString(text.substr(0, dot));
        const QString decimals = QString::fromStdString(text.substr(dot + 1));
        const PlotTextLayouts::Text wholePart = PlotTextLayouts::find(font, whole);
        wholePart.drawTopLeft(painter, at, pen, hints);
        const double width = wholePart.width();
        // The dot is not drawn; the decimals are set lower instead and moved a little under the
        // whole part. For "12.5" at (100, 50) with a whole part 18 wide and an offset of 4, "5"
        // starts at (114, 54).
        PlotTextLayouts::drawTopLeft(painter, font, QPointF(at.x() + width - offset, at.y() + offset), decimals, pen, hints);
    }
}
