/*
 * Paints colour and symbol buttons, arrow heads, info boxes and keyed pictures, edits picture
 * alpha, reads and writes picture files, and copies files. The alpha setters share one template
 * that lends a lambda each pixel as straight ARGB; the transparent drawing goes through it before
 * painting. The file copies meet in one helper per file, and the multi-file loops keep the first
 * failure code while going on with the rest. The only state kept between calls is the registered
 * symbol font source, which must be set before symbol buttons can show a glyph.
 */
#include "GuiUtility/APIUtility.h"

#include "Exceptions/Logger.h"
#include "Utility/BoundedFileReading.h"
#include "Utility/FileUtility.h"
#include "Utility/NumericHelpers.h"
#include "platform/MessageBox.h"
#include "platform/WaitCursor.h"
#include "platform/dialogs/StandardControls.h"

#include <QApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QStyleOptionButton>

#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <map>

namespace {

// Moves the three channels over one by one, since a COLORREF keeps red in its low byte while a
// QRgb keeps it above green and blue. The result is opaque.
QColor toQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Returns a reference to the static pointer, so that the setter can assign through it. Nothing
// here deletes the object: it must stay alive until another source, or null, takes its place.
const SymbolFontSource*& symbolSource() {
    static const SymbolFontSource* source = nullptr;
    return source;
}

// The frame of a push button (pushed when selected) and the focus frame.
void drawButtonFrame(zelvo::platform::DrawItemInfo& item) {
    // Dereferenced without a test: both callers return early when the item has no painter.
    QPainter& painter = *item.painter;
    QStyleOptionButton option;
    option.rect = item.rect;
    option.state = QStyle::State_Enabled;
    if (item.state & zelvo::platform::ODS_SELECTED) option.state |= QStyle::State_Sunken;
    else option.state |= QStyle::State_Raised;
    QApplication::style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter, item.control);
    if (item.state & zelvo::platform::ODS_FOCUS) {
        painter.save();
        painter.setPen(QApplication::palette().color(QPalette::ButtonText));
        painter.setBrush(Qt::NoBrush);
        // One pixel less in width and height, because a one-pixel outline drawn by QPainter
        // reaches one pixel past the rectangle's size and would leave the item.
        painter.drawRect(item.rect.adjusted(0, 0, -1, -1));
        painter.restore();
    }
}

// Halves each channel by itself, so that no bit slips into the neighbouring channel: (200, 100,
// 51) becomes (100, 50, 25). Gives the darker fill of disabled buttons.
COLORREF halved(COLORREF c) { return RGB(GetRValue(c) >> 1, GetGValue(c) >> 1, GetBValue(c) >> 1); }

bool hasAlpha(const QImage& image) { return image.hasAlphaChannel(); }

// Runs `edit` over the pixels as 32-bit ARGB words and converts back to the
// picture's own format; a picture without alpha is refused with a log line.
template <class Edit> void editAlpha(QImage& bitmap, const char* function, Edit edit) {
    // Without this test the conversion below would give an opaque picture an alpha, and the way
    // back to its own format would drop the edit unnoticed.
    if (!hasAlpha(bitmap)) {
        Logger::getInstance();
        ZELVO_LOG(function, "error, the source bitmap do not have an alpha value: " +
                                pixelFormatText(pixelFormatOf(bitmap)));
        return;
    }
    const QImage::Format original = bitmap.format();
    // For a picture already in this format this shares the pixels; scanLine() then detaches, so
    // other holders of the same data keep theirs. Premultiplied pictures are turned into straight
    // colours here, so `edit` sees real channel values.
    QImage work = bitmap.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < work.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(work.scanLine(y));
        for (int x = 0; x < work.width(); ++x) row[x] = edit(row[x]);
    }
    // The caller's picture changes only here, after every row is done. Going back to a
    // premultiplied format multiplies the colours by the new alpha, so a pixel set to alpha 0
    // loses its colour for good.
    bitmap = original == QImage::Format_ARGB32 ? work : work.convertToFormat(original);
}

// Replaces the top byte and leaves the colour: 0xFF102030 with alpha 128 gives 0x80102030. Only
// the low 8 bits of alpha count, so 256 acts as 0 and -1 as 255.
QRgb withAlpha(QRgb pixel, int alpha) { return (pixel & 0x00FFFFFFu) | (static_cast<QRgb>(alpha & 0xFF) << 24); }

} // namespace

// Handing back the previous source lets a caller put it back later. The pointer has no lock around
// it.
const SymbolFontSource* setSymbolFontSource(const SymbolFontSource* source) {
    const SymbolFontSource* previous = symbolSource();
    symbolSource() = source;
    return previous;
}

// --- owner-drawn buttons ------------------------------------------------------

void drawColorButton(zelvo::platform::DrawItemInfo& item, COLORREF color) {
    // Without a painter there is nothing to draw on, and the frame helper relies on this test.
    if (!item.painter) return;
    drawButtonFrame(item);
    const COLORREF fill = (item.state & zelvo::platform::ODS_DISABLED) ? halved(color) : color;
    // Leaves a border of two pixels on each side, so the frame stays visible around the colour.
    item.painter->fillRect(item.rect.adjusted(2, 2, -2, -2), toQColor(fill));
}

void drawSymbolColorButton(zelvo::platform::DrawItemInfo& item, int symbol, COLORREF color) {
    if (!item.painter) return;
    drawButtonFrame(item);
    // The swatch takes the complement of the symbol's colour: a symbol in (200, 100, 50) stands on
    // (55, 155, 205), or on (27, 77, 102) when disabled. The symbol itself keeps its colour in
    // both cases.
    const COLORREF inverted = RGB(255 - GetRValue(color), 255 - GetGValue(color), 255 - GetBValue(color));
    const QRect swatch = item.rect.adjusted(2, 2, -2, -2);
    item.painter->fillRect(swatch, toQColor((item.state & zelvo::platform::ODS_DISABLED) ? halved(inverted) : inverted));
    const SymbolFontSource* source = symbolSource();
    // The frame and the swatch are already painted, so the button still shows its colour without a
    // registered font.
    if (!source) return;
    const int size = source->symbolSize();
    // The same mask is used for the character below, so offset and glyph belong to the same symbol
    // and the index stays within the 0..255 the source expects.
    const auto [offsetX, offsetY] = source->symbolOffset(symbol & 0xFF);
    // Swatch centre plus the anchor offset, less half the symbol size. With left 2, width 20,
    // offset 3 and size 16: (2 + 2 + 20) / 2 + 3 - 8 = 7.
    const int x = (swatch.left() + swatch.left() + swatch.width()) / 2 + offsetX - size / 2;
    // The vertical offset is subtracted because y grows downwards: a positive offset lifts the
    // symbol, where a positive horizontal one moves it right.
    const int y = (swatch.top() + swatch.top() + swatch.height()) / 2 - offsetY - size / 2;
    item.painter->save();
    item.painter->setFont(source->symbolFont());
    item.painter->setPen(toQColor(color));
    // Symbol fonts place their 8-bit codes in the private use area from U+F000, so symbol 0x41 is
    // drawn as U+F041. Clipping is off because a glyph may be larger than the square of the symbol
    // size.
    item.painter->drawText(QRect(x, y, size, size), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                           QString(QChar(static_cast<char16_t>(0xF000 + (symbol & 0xFF)))));
    item.painter->restore();
}

// --- chart drawing ----------------------------------------------------------------

std::pair<QPointF, QPointF> arrowHeadStrokeEnds(const QPointF& from, const QPointF& to) {
    constexpr double length = 15.0;
    constexpr double cos30 = 0.8660254037844386;
    constexpr double sin30 = 0.5;
    const double dx = to.x() - from.x();
    const double dy = to.y() - from.y();
    const double segment = std::sqrt(dx * dx + dy * dy);
    // A segment without length has no direction and would divide by zero below; both stroke ends
    // fall on the tip instead.
    if (segment <= machineEpsilon()) return {to, to};
    // Back along the segment, turned 30 degrees each way.
    const double bx = -dx / segment;
    // (bx, by) is the unit vector from the tip back towards `from`; the four lines below rotate it
    // by plus and minus 30 degrees and scale it to 15 pixels.
    const double by = -dy / segment;
    // The offsets are cut towards zero to whole pixels, which keeps the two strokes symmetric.
    // From (0, 0) to (100, 0) they are (-12, -7) and (-12, 7), so the ends are (88, -7) and (88,
    // 7).
    const double x1 = std::trunc(length * (bx * cos30 - by * sin30));
    const double y1 = std::trunc(length * (bx * sin30 + by * cos30));
    const double x2 = std::trunc(length * (bx * cos30 + by * sin30));
    const double y2 = std::trunc(length * (-bx * sin30 + by * cos30));
    return {QPointF(to.x() + x1, to.y() + y1), QPointF(to.x() + x2, to.y() + y2)};
}

// Draws the two head strokes only, not the shaft from `from` to `to`; that point just gives the
// direction. The painter's own pen is back afterwards.
void drawArrowHead(QPainter& painter, const QPen& pen, const QPointF& from, const QPointF& to) {
    const auto [one, two] = arrowHeadStrokeEnds(from, to);
    painter.save();
    painter.setPen(pen);
    painter.drawLine(to, one);
    painter.drawLine(to, two);
    painter.restore();
}

QRectF drawInfoTextBox(QPainter& painter, const QFont& font, const QPointF& origin, const std::string& text) {
    const QString shown = QString::fromStdString(text);
    const QFontMetricsF metrics(font);
    // The box is exactly as large as the text in this font, with `origin` as its top-left corner
    // and no padding. Flags of 0 let line breaks count, so a text of several lines makes a taller
    // box.
    const QRectF box(origin, metrics.size(0, shown));
    const QPalette palette = QApplication::palette();
    painter.save();
    // Must be the font that was measured above, or the text would not fit the box.
    painter.setFont(font);
    painter.fillRect(box, palette.color(QPalette::ToolTipBase));
    painter.setPen(QPen(palette.color(QPalette::WindowText), 1));
    painter.drawRect(box);
    painter.setPen(palette.color(QPalette::ToolTipText));
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, shown);
    painter.restore();
    return box;
}

void drawImageWithTransparentColor(QPainter& painter, QImage& bitmap, int x, int y, int width, int height,
                                   COLORREF colorKey) {
    QImage copy;
    QImage* image = &bitmap;
    // The alpha edit refuses pictures without alpha, so any other format is converted first and
    // the caller's picture stays as it was. A picture already in this format is edited in place
    // and keeps its transparent pixels after the call.
    if (bitmap.format() != QImage::Format_ARGB32) {
        copy = bitmap.convertToFormat(QImage::Format_ARGB32);
        // The conversion gives a null image for a null picture or when memory runs out; nothing is
        // drawn then.
        if (copy.isNull()) return;
        image = &copy;
    }
    APIUtility::setBitmapAlpha(*image, colorKey, 0);
    painter.save();
    // Matters when the target rectangle differs in size from the picture and it has to be scaled.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(x, y, width, height), *image);
    painter.restore();
}

void drawBitmapWithTransparentColor(QPainter& painter, const QImage& bitmap, int x, int y, COLORREF colorKey) {
    // The copy shares its pixels until the alpha edit detaches it, so the caller's const picture
    // is not touched. It is drawn at its own size, unscaled.
    QImage copy = bitmap;
    drawImageWithTransparentColor(painter, copy, x, y, copy.width(), copy.height(), colorKey);
}

// --- bitmaps ------------------------------------------------------------------------

QImage copyBitmap(const QImage& bitmap) { return bitmap.copy(); }

// Repaints the picture into a new one of the given format, which must be one that QPainter can
// paint on; indexed formats are not.
QImage cloneImageAsBitmap(const QImage& image, QImage::Format format) {
    QImage result(image.size(), format);
    // A new QImage holds uninitialised memory, and the translucent parts of the source would blend
    // with it.
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.drawImage(0, 0, image);
    return result;
}

QImage loadBitmapFile(const std::string& path) {
    FileDescriptor fd;
    std::uintmax_t size = 0;
    FileReadStatus opened = openRegularDescriptor(toNativePath(path), O_RDONLY, fd, size);
    // The size is judged only when the opening succeeded; too large a file then takes the same
    // refusal path as the other failures.
    if (opened == FileReadStatus::Read && size > MaxPictureFileBytes) opened = FileReadStatus::TooLarge;
    if (opened != FileReadStatus::Read) {
        // A missing file gives a null image without a log line; the other problems are logged.
        if (opened != FileReadStatus::Missing)
            ZELVO_LOG("loadBitmapFile", "error, the picture " + path + " is " +
                                            fileReadProblem(opened, MaxPictureFileBytes) + ", it is not loaded");
        return {};
    }
    // The picture is decoded from the file that was checked, not from whatever
    // the path names a moment later.
    QFile file;
    if (!file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return {};
    // The file object closes the descriptor itself from here on, so `fd` has to let go of it or it
    // would be closed twice. When the opening above fails, `fd` still owns it.
    fd.release();
    // Opened by descriptor, the file has no name to go by, so the format is told from the data.
    // Data that cannot be decoded gives a null image.
    QImageReader reader(&file);
    return reader.read();
}

void APIUtility::setBitmapAlpha(QImage& bitmap, int alpha) {
    editAlpha(bitmap, "APIUtility::setBitmapAlpha", [alpha](QRgb pixel) { return withAlpha(pixel, alpha); });
}

void APIUtility::setBitmapAlpha(QImage& bitmap, COLORREF key, int alpha) {
    editAlpha(bitmap, "APIUtility::setBitmapAlpha", [key, alpha](QRgb pixel) {
        // Compares the colour only, so a pixel matches whatever alpha it has now. The match is
        // exact, without tolerance for near colours.
        const bool match = qRed(pixel) == GetRValue(key) && qGreen(pixel) == GetGValue(key) && qBlue(pixel) == GetBValue(key);
        return match ? withAlpha(pixel, alpha) : pixel;
    });
}

void APIUtility::changeBitmapAlphaValues(int oldAlpha, int newAlpha, QImage& bitmap) {
    editAlpha(bitmap, "APIUtility::changeBitmapAlphaValues", [oldAlpha, newAlpha](QRgb pixel) {
        // The old value is cut to 8 bits like the new one. With 255 and 128, 0xFF102030 becomes
        // 0x80102030 while 0x40102030 stays.
        return qAlpha(pixel) == (oldAlpha & 0xFF) ? withAlpha(pixel, newAlpha) : pixel;
    });
}

// Gives the keys of the text table below. Formats that differ only in channel or bit order share a
// code, so a code cannot be turned back into one QImage format.
int pixelFormatOf(const QImage& image) {
    switch (image.format()) {
    case QImage::Format_RGB555: return 135173;
    case QImage::Format_RGB16: return 135174;
    case QImage::Format_RGB888:
    case QImage::Format_BGR888: return 137224;
    case QImage::Format_RGB32: return 139273;
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: return 196865;
    case QImage::Format_Indexed8: return 198659;
    case QImage::Format_ARGB32_Premultiplied: return 925707;
    case QImage::Format_Grayscale16: return 1052676;
    case QImage::Format_RGBX64: return 1060876;
    case QImage::Format_RGBA64_Premultiplied: return 1851406;
    case QImage::Format_ARGB32: return 2498570;
    case QImage::Format_RGBA64: return 3424269;
    // Qt's own small enum values do not occur in the text table, so such a format is reported as
    // unknown, by its number.
    default: return static_cast<int>(image.format());
    }
}

std::string pixelFormatText(int format) {
    static const std::map<int, const char*> texts = {
        {135173, "PixelFormat16bppRGB555: Specifies that the format is 16 bits per pixel; 5 bits each are used for the red, green, and blue components. The remaining bit is not used."},
        {135174, "PixelFormat16bppRGB565: Specifies that the format is 16 bits per pixel; 5 bits are used for the red component, 6 bits are used for the green component, and 5 bits are used for the blue component."},
        {137224, "PixelFormat24bppRGB: Specifies that the format is 24 bits per pixel; 8 bits each are used for the red, green, and blue components."},
        {139273, "PixelFormat32bppRGB: Specifies that the format is 32 bits per pixel; 8 bits each are used for the red, green, and blue components. The remaining 8 bits are not used."},
        {196865, "PixelFormat1bppIndexed: Specifies that the format is 1 bit per pixel, indexed."},
        {197634, "PixelFormat4bppIndexed: Specifies that the format is 4 bits per pixel, indexed."},
        {198659, "PixelFormat8bppIndexed: Specifies that the format is 8 bits per pixel, indexed."},
        {397319, "PixelFormat16bppARGB1555: Specifies that the format is 16 bits per pixel; 1 bit is used for the alpha component, and 5 bits each are used for the red, green, and blue components."},
        {925707, "PixelFormat32bppPARGB: Specifies that the format is 32 bits per pixel; 8 bits each are used for the alpha, red, green, and blue components. The red, green, and blue components are premultiplied according to the alpha component."},
        {1052676, "PixelFormat16bppGrayScale: Specifies that the format is 16 bits per pixel, grayscale."},
        {1060876, "PixelFormat48bppRGB: Specifies that the format is 48 bits per pixel; 16 bits each are used for the red, green, and blue components."},
        {1851406, "PixelFormat64bppPARGB: Specifies that the format is 64 bits per pixel; 16 bits each are used for the alpha, red, green, and blue components. The red, green, and blue components are premultiplied according to the alpha component."},
        {2498570, "PixelFormat32bppARGB: Specifies that the format is 32 bits per pixel; 8 bits each are used for the alpha, red, green, and blue components."},
        {3424269, "PixelFormat64bppARGB: Specifies that the format is 64 bits per pixel; 16 bits each are used for the alpha, red, green, and blue components."},
    };
    const auto found = texts.find(format);
    // A null picture, whose format value is 0, gives "0: unknown pixelformat."
    return found != texts.end() ? std::string(found->second) : std::to_string(format) + ": unknown pixelformat.";
}

// The MIME type is compared exactly, case included. `format` is written only on a match; with -1
// it keeps what the caller had in it.
int findImageEncoder(const std::string& mimeType, std::string& format) {
    const QList<QByteArray> types = QImageWriter::supportedMimeTypes();
    for (int i = 0; i < types.size(); ++i)
        if (types[i].toStdString() == mimeType) {
            const QList<QByteArray> formats = QImageWriter::imageFormatsForMimeType(types[i]);
            format = formats.isEmpty() ? std::string() : formats.front().toStdString();
            return i;
        }
    return -1;
}

// The name keeps its extension when that already is ".png" in any case (it names
// the file the callers read back); any other extension, or none, becomes ".PNG".
// The picture goes to a temporary file beside the target, then replaces it, so a
// reader (the FTP upload) never sees half a picture.
bool APIUtility::writePNGFile(const QImage& bitmap, const std::string& fileName, int quality) {
    try {
        std::string name = fileName;
        const std::filesystem::path path(fileName);
        std::string extension = path.extension().string();
        // The cast to unsigned char is needed because tolower() is undefined for negative values,
        // which bytes of non-ASCII names can be where char is signed.
        for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (extension != ".png") name = pathWithoutExtension(fileName) + ".PNG";
        std::string format;
        // Asked before any file is opened, so a Qt without a PNG writer leaves the disk untouched.
        if (findImageEncoder("image/png", format) < 0) return false;
        QSaveFile file(QString::fromStdString(toNativePath(name).string()));
        if (!file.open(QIODevice::WriteOnly)) return false;
        if (!bitmap.save(&file, format.c_str(), quality)) {
            // Drops the temporary file; an existing target keeps its old content.
            file.cancelWriting();
            return false;
        }
        // The target is replaced only here; false when the data could not be written out or
        // renamed.
        return file.commit();
    } catch (...) {
        Logger::getInstance();
        ZELVO_LOG("APIUtility::writePNGFile", "unknown exception caught when writing PNG file: " + fileName);
        // Exceptions are logged and passed on, so a caller has to expect them besides the false
        // result.
        throw;
    }
}

// --- files ------------------------------------------------------------------------

namespace {

// One copy as the shell makes it: folders are created, an existing target is
// replaced after a question unless the flags say not to ask. 0 on success.
int copyOne(const std::filesystem::path& source, const std::filesystem::path& target, unsigned flags) {
    namespace fs = std::filesystem;
    // The overloads that take an error code report file system failures through it instead of
    // throwing. Each call overwrites it, so the final test sees the outcome of the copy alone.
    std::error_code error;
    // A missing source, a folder or a device ends here, before any folder is created or any
    // question asked.
    if (!fs::is_regular_file(source, error)) return 2;
    // A bare file name has no parent to create. A failure here is not tested by itself: without
    // its folder the copy below fails and gives 5.
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), error);
    if (fs::exists(target, error) && !(flags & FOF_NOCONFIRMATION)) {
        const int answer = zelvo::platform::messageBox("The file already exists:\n" + target.string() + "\n\nReplace it?",
                                                       "Copy", MB_YESNO | MB_ICONQUESTION);
        // Declining leaves the target as it is and counts as success, so a loop over several files
        // does not report it as an error.
        if (answer != IDYES) return 0;
    }
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, error);
    return error ? 5 : 0;
}

} // namespace

int APIUtility::copyFiles(const std::vector<std::string>& sourceFiles, const std::vector<std::string>& destinationFiles,
                          unsigned flags) {
    if (sourceFiles.empty() || destinationFiles.empty()) {
        Logger::getInstance();
        ZELVO_LOG("APIUtility::copyFiles", "can not copy files:");
        ZELVO_LOG("APIUtility::copyFiles", "     sourceFiles.size() = " + std::to_string(sourceFiles.size()));
        ZELVO_LOG("APIUtility::copyFiles", "destinationFiles.size() = " + std::to_string(destinationFiles.size()));
        return 1;
    }
    // Each source needs its own destination; anything else copies nothing.
    if (sourceFiles.size() != destinationFiles.size()) return 0x72;
    const zelvo::platform::WaitCursor wait;
    int result = 0;
    for (std::size_t i = 0; i < sourceFiles.size(); ++i) {
        const int one = copyOne(toNativePath(sourceFiles[i]), toNativePath(destinationFiles[i]), flags | FOF_MULTIDESTFILES);
        // The first failure decides the result, but the later files are still copied: outcomes 0,
        // 2, 5 return 2.
        if (one != 0 && result == 0) result = one;
    }
    return result;
}

// Unlike copyFiles(), an empty list is a success here and returns 0.
int copyFilesToFolder(const std::vector<std::string>& files, const std::string& destination, unsigned flags) {
    const zelvo::platform::WaitCursor wait;
    int result = 0;
    const std::filesystem::path folder = toNativePath(destination);
    for (const std::string& file : files) {
        const std::filesystem::path source = toNativePath(file);
        // Only the last part of the source path is kept: "/a/x.txt" into "/out" becomes
        // "/out/x.txt". Two sources of the same name therefore share one target, and the later one
        // replaces the earlier, after the question unless the flags suppress it. A missing folder
        // is created by copyOne().
        const int one = copyOne(source, folder / source.filename(), flags);
        if (one != 0 && result == 0) result = one;
    }
    return result;
}

// As the shell copies one file: into the destination when that is a folder (or
// ends in a separator), else to the destination as the copy's own name, so that
// a snapshot can be copied to "NewRegUpd.urg" or a temporary file.
int copyFile(const std::string& source, const std::string& destination, unsigned flags) {
    const std::filesystem::path target = toNativePath(destination);
    std::error_code error;
    // The separator is tested on the text because a folder that does not exist yet fails
    // is_directory(). With nothing there so far, "out/" receives a.txt as "out/a.txt", while "out"
    // becomes the name of the copied file.
    const bool intoFolder = destination.empty() || destination.back() == '/' || destination.back() == '\\' ||
                            std::filesystem::is_directory(target, error);
    // This way brings its own wait cursor, so the one below is set only for the copy to a file
    // name.
    if (intoFolder) return copyFilesToFolder({source}, destination, flags);
    const zelvo::platform::WaitCursor wait;
    return copyOne(toNativePath(source), target, flags);
}
