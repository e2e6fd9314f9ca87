/*
 * Keeps a picture pinned to the map by two anchor points, each tying a geographic position to a
 * pixel of the picture, and reads, writes, paints and hit-tests it. The anchors and the picture's
 * size give the corners through recalculateCornerPoints(), which runs on demand while cornersDirty
 * is set. getImage() loads the picture on first use and keeps it until the name, the folder or the
 * whole object is replaced. The reading constructor and write() must go through the same fields in
 * the same order.
 */
#include "FastPlot/FastBitmap.h"

#include "Exceptions/Logger.h"
#include "FastPlot/FastPlotFile.h"
#include "FastPlot/ClientPoints.h"
#include "GuiUtility/APIUtility.h"
#include "FastPlot/PlotView.h"
#include "FastPlot/RecordImages.h"
#include "FastPlot/UserPlotSettings.h"
#include "Utility/NumericHelpers.h"
#include "Vector2D/Mercator.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// An anchor is stored as the position image followed by x and y as 4-byte integers, so
// kPositionImageSize + 8 bytes have to fit in here.
constexpr std::size_t kAnchorSize = 128;
// The largest field of the record; the constructor and write() size their one shared buffer by it.
constexpr std::size_t kFileNameFieldSize = 261;

std::string number(double value) { return std::to_string(value); }

void encodeAnchor(std::uint8_t* out, const BitmapAnchorPoint& anchor) {
    encodePosition(out, anchor.position);
    record::putInt32(out + kPositionImageSize, anchor.x);
    record::putInt32(out + kPositionImageSize + 4, anchor.y);
}

void decodeAnchor(const std::uint8_t* in, BitmapAnchorPoint& anchor) {
    double lat = 0.0, lon = 0.0, height = 0.0;
    decodePosition(in, lat, lon, height);
    anchor.position = GeoPos(lat, lon, true, height);
    anchor.x = record::getInt32(in + kPositionImageSize);
    anchor.y = record::getInt32(in + kPositionImageSize + 4);
}

} // namespace

// A short read ends the constructor with a log line, not an exception. Fields read before it keep
// their values, and the later ones, down to the file name at the end, are not filled from the
// file.
FastBitmap::FastBitmap(const std::string& folderPath, std::FILE* file) : mapFolderPath(folderPath) {
    const char* const function = "FastBitmap::FastBitmap";
    std::uint8_t buffer[kFileNameFieldSize];
    if (!readBytes(file, buffer, 4)) {
        ZELVO_LOG(function, "error, could not read bitmapId");
        return;
    }
    bitmapId = record::getInt32(buffer);
    if (!readBytes(file, buffer, 4)) {
        ZELVO_LOG(function, "error, could not read idNote");
        return;
    }
    noteId = record::getInt32(buffer);
    if (!readBytes(file, buffer, kAnchorSize)) {
        ZELVO_LOG(function, "error, could not read anchorPoint1");
        return;
    }
    decodeAnchor(buffer, anchor1);
    if (!readBytes(file, buffer, kAnchorSize)) {
        ZELVO_LOG(function, "error, could not read anchorPoint2");
        return;
    }
    decodeAnchor(buffer, anchor2);
    if (!readBytes(file, buffer, 8)) {
        ZELVO_LOG(function, "error, could not read minScale");
        return;
    }
    minScale = record::getDouble(buffer);
    if (!readBytes(file, buffer, 8)) {
        ZELVO_LOG(function, "error, could not read maxScale");
        return;
    }
    maxScale = record::getDouble(buffer);
    if (!readBytes(file, buffer, kFileNameFieldSize)) {
        ZELVO_LOG(function, "error, could not read bitmapFileName");
        return;
    }
    // Only the first 260 bytes can hold the name; the last byte of the field is left out.
    fileName = record::getText(buffer, kFileNameFieldSize - 1);
}

// The loaded picture is not copied, so the copy reads its own on first use. The corners are not
// copied either, which is why cornersDirty starts out true.
FastBitmap::FastBitmap(const FastBitmap& other)
    : bitmapId(other.bitmapId), noteId(other.noteId), anchor1(other.anchor1), anchor2(other.anchor2),
      minScale(other.minScale), maxScale(other.maxScale), fileName(other.fileName), mapFolderPath(other.mapFolderPath),
      cornersDirty(true) {}

FastBitmap& FastBitmap::operator=(const FastBitmap& other) {
    // Without this test, assigning an object to itself would throw away its loaded picture.
    if (this != &other) {
        bitmapId = other.bitmapId;
        noteId = other.noteId;
        anchor1 = other.anchor1;
        anchor2 = other.anchor2;
        minScale = other.minScale;
        maxScale = other.maxScale;
        fileName = other.fileName;
        mapFolderPath = other.mapFolderPath;
        // The pointer and the flag must change together: with imageLoaded still true, getImage()
        // would dereference a null pointer.
        image.reset();
        imageLoaded = false;
        cornersDirty = true;
    }
    return *this;
}

// An empty name is refused before a byte is written, and without a log line. A failure further on
// leaves the part already written in the file. A full record takes 4 + 4 + 128 + 128 + 8 + 8 + 261
// = 541 bytes.
bool FastBitmap::write(std::FILE* file) const {
    if (fileName.empty()) return false;
    const char* const function = "FastBitmap::write";
    std::uint8_t buffer[kFileNameFieldSize];
    record::putInt32(buffer, bitmapId);
    if (!writeBytes(file, buffer, 4)) {
        ZELVO_LOG(function, "error, could not write bitmapId");
        return false;
    }
    record::putInt32(buffer, noteId);
    if (!writeBytes(file, buffer, 4)) {
        ZELVO_LOG(function, "error, could not write idNote");
        return false;
    }
    encodeAnchor(buffer, anchor1);
    if (!writeBytes(file, buffer, kAnchorSize)) {
        ZELVO_LOG(function, "error, could not write anchorPoint1");
        return false;
    }
    encodeAnchor(buffer, anchor2);
    if (!writeBytes(file, buffer, kAnchorSize)) {
        ZELVO_LOG(function, "error, could not write anchorPoint2");
        return false;
    }
    record::putDouble(buffer, minScale);
    if (!writeBytes(file, buffer, 8)) {
        ZELVO_LOG(function, "error, could not write minScale");
        return false;
    }
    record::putDouble(buffer, maxScale);
    if (!writeBytes(file, buffer, 8)) {
        ZELVO_LOG(function, "error, could not write maxScale");
        return false;
    }
    record::putText(buffer, kFileNameFieldSize, fileName);
    if (!writeBytes(file, buffer, kFileNameFieldSize)) {
        ZELVO_LOG(function, "error, could not write bitmapFileName");
        return false;
    }
    return true;
}

void FastBitmap::setAnchorPoint1(const BitmapAnchorPoint& a) {
    anchor1 = a;
    // Only the corners depend on the anchors, so the loaded picture is kept.
    cornersDirty = true;
}

void FastBitmap::setAnchorPoint2(const BitmapAnchorPoint& a) {
    anchor2 = a;
    cornersDirty = true;
}

void FastBitmap::setFileName(const std::string& name) {
    fileName = record::cutText(name, kMaxFileNameLength);
    // The new picture is not read here but at the next getImage().
    image.reset();
    imageLoaded = false;
}

void FastBitmap::setMapFolderPath(const std::string& path) {
    mapFolderPath = path;
    image.reset();
    imageLoaded = false;
}

// Cuts everything up to the last slash of either kind, so the picture is looked for directly in
// the map folder: "maps\north/a.png" gives "a.png". A name that ends in a slash, or whose last
// part is "." or "..", gives an empty string, and getImage() then loads nothing.
std::string FastBitmap::getConfinedFileName() const {
    const std::size_t cut = fileName.find_last_of("/\\");
    const std::string name = cut == std::string::npos ? fileName : fileName.substr(cut + 1);
    if (name.empty() || name == "." || name == "..") return {};
    return name;
}

const QImage& FastBitmap::getImage() const {
    if (!imageLoaded) {
        // Set before the attempt, so a picture that cannot be loaded stays a null image and is not
        // tried again at every paint.
        imageLoaded = true;
        image = std::make_unique<QImage>();
        const std::string name = getConfinedFileName();
        if (!name.empty()) {
            std::string folder = mapFolderPath;
            if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
            *image = loadBitmapFile(folder + name);
        }
        // The alpha is worked into the pixels at loading time; a later change of the setting shows
        // only once the picture is loaded anew.
        const int alpha = UserPlotSettings::getPlotAlpha();
        if (!image->isNull() && alpha != 255) {
            // Pictures without an alpha channel get one first.
            if (!image->hasAlphaChannel()) *image = cloneImageAsBitmap(*image, QImage::Format_ARGB32);
            APIUtility::setBitmapAlpha(*image, alpha);
        }
    }
    return *image;
}

// Extends the straight line through the two anchors to the picture's edges. When the anchors are
// unusable it logs the reason and leaves topLeft and bottomRight as they were.
void FastBitmap::recalculateCornerPoints() const {
    const char* const function = "FastBitmap::recalculateCornerPoints";
    const QImage& picture = getImage();
    // Cleared before the checks, so bad anchors are logged once and not at every paint. getImage()
    // comes first because the corners depend on the picture's size.
    cornersDirty = false;
    // A missing picture counts as 0 by 0 pixels, which puts both corners on the same point.
    const double width = picture.isNull() ? 0.0 : picture.width();
    const double height = picture.isNull() ? 0.0 : picture.height();
    const double lat1 = anchor1.position.getLat();
    const double lat2 = anchor2.position.getLat();
    const double lon1 = anchor1.position.getLon();
    const double lon2 = anchor2.position.getLon();
    // Pixel rows are evenly spaced in Mercator northing, not in latitude, so the interpolation
    // works on northings and converts back at the end. Longitude is even already.
    const double northing1 = mercatorY(lat1);
    const double northing2 = mercatorY(lat2);
    // Pixel differences in doubles: anchors read from a file may lie anywhere in
    // the int range.
    const double x1 = anchor1.x, x2 = anchor2.x, y1 = anchor1.y, y2 = anchor2.y;
    // Either case would make k zero or divide by zero.
    if (isNearlyZero(northing2 - northing1) || y2 == y1) {
        ZELVO_LOG(function, "error, anchor points has same latitude or same y value!");
        ZELVO_LOG(function, " lat 1 = " + number(lat1));
        ZELVO_LOG(function, "   y 1 = " + std::to_string(anchor1.y));
        ZELVO_LOG(function, " lat 2 = " + number(lat2));
        ZELVO_LOG(function, "   y 2 = " + std::to_string(anchor2.y));
        return;
    }
    // Northing per pixel row. With northing 60 at y 100 and 20 at y 300, k is -0.2; the top edge
    // lies at 60 + 20 = 80 and the bottom of a picture 400 rows high at 20 - 20 = 0.
    const double k = (northing2 - northing1) / (y2 - y1);
    const double topLat = latitudeFromMercatorY(northing1 - y1 * k);
    const double bottomLat = latitudeFromMercatorY(northing2 + (height - y2) * k);
    if (isNearlyZero(lon2 - lon1) || x2 == x1) {
        ZELVO_LOG(function, "error, anchor points has same longitude or same x value!");
        ZELVO_LOG(function, " lon 1 = " + number(lon1));
        ZELVO_LOG(function, "   x 1 = " + std::to_string(anchor1.x));
        ZELVO_LOG(function, " lon 2 = " + number(lon2));
        ZELVO_LOG(function, "   x 2 = " + std::to_string(anchor2.x));
        return;
    }
    // Degrees per pixel column. Longitude 10 at x 100 and 12 at x 300 give 0.01, so the left edge
    // is at 9 and the right edge of a picture 400 columns wide at 13.
    const double q = (lon2 - lon1) / (x2 - x1);
    const double left = lon1 - x1 * q;
    const double right = left + width * q;
    // Anchors at a pole (or otherwise degenerate) give no corners that can be drawn.
    if (!std::isfinite(topLat) || !std::isfinite(bottomLat) || !std::isfinite(left) || !std::isfinite(right)) {
        ZELVO_LOG(function, "error, the anchor points give no usable corners");
        return;
    }
    // Both corners are stored together and only after every check, so a failure never leaves one
    // new and one old.
    topLeft = GeoPos(topLat, left);
    bottomRight = GeoPos(bottomLat, right);
}

const GeoPos& FastBitmap::getTopLeftCorner() const {
    if (cornersDirty) recalculateCornerPoints();
    return topLeft;
}

const GeoPos& FastBitmap::getBottomRightCorner() const {
    if (cornersDirty) recalculateCornerPoints();
    return bottomRight;
}

// An id of -1 marks a bitmap that is not painted. The selection frame does not depend on the
// picture: it appears even when the picture could not be loaded.
void FastBitmap::paint(QPainter& painter, const PlotView& view, bool selected) const {
    if (bitmapId == -1) return;
    if (cornersDirty) recalculateCornerPoints();
    const QPoint a = view.geo2Client(topLeft);
    const QPoint b = view.geo2Client(bottomRight);
    const QRectF target{QPointF(a), QPointF(b)};
    painter.save();
    const QImage& picture = getImage();
    if (!picture.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(target, picture);
    }
    if (selected) {
        const QColor handle = QColor::fromRgba(0xFFC80000u);
        painter.setPen(QPen(handle, 1));
        painter.setBrush(Qt::NoBrush);
        // The corners can come out swapped, for instance when longitude falls as x grows, so the
        // frame is drawn from the normalized rectangle. The two handles stay centred on the
        // projected corners themselves.
        painter.drawRect(target.normalized());
        painter.fillRect(QRectF(a.x() - 5, a.y() - 5, 10, 10), handle);
        painter.fillRect(QRectF(b.x() - 5, b.y() - 5, 10, 10), handle);
    }
    painter.restore();
}

// Gives 0 for a point inside the painted rectangle or on its edge, otherwise the smallest of the
// results for its four sides. It does not look at bitmapId, unlike paint().
int FastBitmap::hitDistanceSq(const QPoint& clientPoint, const PlotView& view) const {
    if (cornersDirty) recalculateCornerPoints();
    const QPoint a = view.geo2Client(topLeft);
    const QPoint b = view.geo2Client(bottomRight);
    // Sorted first, because with swapped corners the containment test below could never succeed.
    const int left = std::min(a.x(), b.x());
    const int right = std::max(a.x(), b.x());
    const int top = std::min(a.y(), b.y());
    const int bottom = std::max(a.y(), b.y());
    if (clientPoint.x() >= left && clientPoint.x() <= right && clientPoint.y() >= top && clientPoint.y() <= bottom) return 0;
    const POINT c = toPOINT(clientPoint);
    const POINT tl{left, top}, tr{right, top}, br{right, bottom}, bl{left, bottom};
    return std::min({APIUtility::distanceToSegmentSq(tl, tr, c), APIUtility::distanceToSegmentSq(tr, br, c),
                     APIUtility::distanceToSegmentSq(br, bl, c), APIUtility::distanceToSegmentSq(bl, tl, c)});
}
