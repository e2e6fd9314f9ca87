/*
 * Runs the drawing, bitmap, picture-file and copy helpers on tiny images and on files in a fresh
 * folder for each file test, then compares pixels, return codes, file contents and log text.
 * Drawing checks go through drawSwatch, which wraps an image and a painter in a draw item and
 * hands the picture back. Copy checks and one log check read their results with readFile. Where
 * the log matters, logging or its capture starts before the call and the text is read after it.
 * The copy test is one sequence: later steps use files and folders that earlier steps made.
 */
#include "GuiUtility/APIUtility.h"

#include "Exceptions/LogFileTestSupport.h"
#include "Exceptions/Logger.h"
#include "platform/dialogs/StandardControls.h"
#include "support/HostileFiles.h"
#include "support/TestEnv.h"

#include <QFont>
#include <QPainter>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;
using zelvo::platform::DrawItemInfo;

namespace {

// A negative symbol, the default, selects the plain colour button; zero or more selects the symbol
// button.
QImage drawSwatch(bool disabled, COLORREF color, int symbol = -1) {
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    DrawItemInfo item;
    item.painter = &painter;
    item.rect = image.rect();
    item.state = disabled ? zelvo::platform::ODS_DISABLED : 0u;
    if (symbol < 0)
        drawColorButton(item, color);
    else
        drawSymbolColorButton(item, symbol, color);
    return image;
}

// A file that cannot be opened gives an empty string, so a missing copy shows up as a failed
// comparison with the expected text.
std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(APIUtilityDrawing, ColourSwatchesHalveWhenDisabledAndInvertForSymbols) {
    EXPECT_EQ(drawSwatch(false, RGB(64, 128, 255)).pixelColor(20, 10), QColor(64, 128, 255));
    // Whole-number halves: 64, 128, 255 become 32, 64, 127.
    EXPECT_EQ(drawSwatch(true, RGB(64, 128, 255)).pixelColor(20, 10), QColor(32, 64, 127));
    EXPECT_EQ(drawSwatch(false, RGB(255, 0, 0), 5).pixelColor(3, 3), QColor(0, 255, 255));
    // Inversion comes before halving: 255, 0, 0 inverts to 0, 255, 255 and halves to 0, 127, 127.
    // The other order would give 128, 255, 255.
    EXPECT_EQ(drawSwatch(true, RGB(255, 0, 0), 5).pixelColor(3, 3), QColor(0, 127, 127));
}

TEST(APIUtilityDrawing, ArrowHeadStrokesPointBackAtThirtyDegrees) {
    // The ends lie 12 back from the tip and 7 to each side. A stroke of 14 at 30 degrees gives
    // 12.1 and 7, and the result is in whole numbers.
    const auto [one, two] = arrowHeadStrokeEnds(QPointF(0, 0), QPointF(100, 0));
    EXPECT_EQ(one, QPointF(88, -7));
    EXPECT_EQ(two, QPointF(88, 7));
    // A line of no length has no direction, so both stroke ends fall on the point itself.
    const auto [a, b] = arrowHeadStrokeEnds(QPointF(5, 5), QPointF(5, 5));
    EXPECT_EQ(a, QPointF(5, 5));
    EXPECT_EQ(b, QPointF(5, 5));
}

TEST(APIUtilityBitmaps, AlphaOperations) {
    // Not premultiplied, so the second pixel keeps its colour at alpha 0 and can still be found by
    // that colour below.
    QImage picture(2, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(10, 20, 30, 255));
    picture.setPixel(1, 0, qRgba(40, 50, 60, 0));
    // Replaces one alpha value by another: 255 becomes 128, while the pixel at 0 does not match
    // and stays.
    APIUtility::changeBitmapAlphaValues(255, 128, picture);
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 128);
    EXPECT_EQ(qAlpha(picture.pixel(1, 0)), 0);
    EXPECT_EQ(qRed(picture.pixel(0, 0)), 10);
    APIUtility::setBitmapAlpha(picture, RGB(40, 50, 60), 77);
    EXPECT_EQ(qAlpha(picture.pixel(1, 0)), 77);
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 128);
    // Without a colour argument both pixels are set, whatever alpha they had.
    APIUtility::setBitmapAlpha(picture, 200);
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 200);
    EXPECT_EQ(qAlpha(picture.pixel(1, 0)), 200);
}

TEST(APIUtilityBitmaps, APictureWithoutAlphaIsRefusedWithALogLine) {
    Logger::getInstance();
    Logger::enableLogging(true);
    QImage picture(2, 2, QImage::Format_RGB888);
    picture.fill(Qt::green);
    // QImage shares its data until one side is written to, so this copy would keep the old pixels
    // if the call changed the picture.
    const QImage before = picture;
    APIUtility::setBitmapAlpha(picture, 0);
    EXPECT_EQ(picture, before);
    const std::string log = readFile(zelvo::test::programDir() / "log.txt");
    EXPECT_NE(log.find("error, the source bitmap do not have an alpha value: PixelFormat24bppRGB: Specifies that the "
                       "format is 24 bits per pixel"),
              std::string::npos);
    Logger::enableLogging(false);
}

TEST(APIUtilityBitmaps, TransparentColourDrawingClearsTheKeyColour) {
    QImage sprite(2, 1, QImage::Format_ARGB32);
    sprite.setPixel(0, 0, qRgba(255, 0, 255, 255));
    sprite.setPixel(1, 0, qRgba(0, 0, 255, 255));
    QImage target(2, 1, QImage::Format_RGB32);
    target.fill(Qt::white);
    QPainter painter(&target);
    drawImageWithTransparentColor(painter, sprite, 0, 0, 2, 1, RGB(255, 0, 255));
    // A paint device takes one active painter at a time, so this one ends before the next opens on
    // the same target.
    painter.end();
    EXPECT_EQ(target.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(target.pixelColor(1, 0), QColor(0, 0, 255));
    EXPECT_EQ(qAlpha(sprite.pixel(0, 0)), 0);  // a 32-bit ARGB picture is changed itself
    QImage rgb(1, 1, QImage::Format_RGB32);
    rgb.fill(QColor(255, 0, 255));
    QPainter other(&target);
    drawImageWithTransparentColor(other, rgb, 0, 0, 1, 1, RGB(255, 0, 255));
    other.end();
    EXPECT_EQ(rgb.format(), QImage::Format_RGB32);  // others are drawn from a copy
    EXPECT_EQ(target.pixelColor(0, 0), QColor(Qt::white));
}

TEST(APIUtilityBitmaps, PixelFormatTexts) {
    EXPECT_EQ(pixelFormatText(12345), "12345: unknown pixelformat.");
    // The first 21 characters are the format's name with its colon; the description after it is
    // left open.
    EXPECT_EQ(pixelFormatText(pixelFormatOf(QImage(1, 1, QImage::Format_ARGB32))).substr(0, 21), "PixelFormat32bppARGB:");
    std::string format;
    // The index depends on the list of encoders, so only its sign is checked.
    EXPECT_GE(findImageEncoder("image/png", format), 0);
    EXPECT_EQ(format, "png");
    EXPECT_EQ(findImageEncoder("image/none", format), -1);
}

// A picture is read from a regular file of a picture's size alone: anything
// else is refused at once, with a log line, without reading it.
TEST(APIUtilityFiles, APictureIsReadOnlyFromARegularFileWithinItsBound) {
    using namespace zelvo::test;
    const fs::path dir = freshDir("pictures");
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(QString::fromStdString((dir / "good.png").string()), "PNG"));
    EXPECT_EQ(loadBitmapFile((dir / "good.png").string()).pixelColor(1, 1), QColor(Qt::green));

    // Opening a FIFO for reading normally waits for a writer, so a loader that just opened the
    // path would hang here.
    const FifoWithLateWriter fifo(dir / "pipe.png");
    // The huge file begins like a real PNG and is one byte over the limit, so its size has to be
    // the reason for refusal.
    const std::string pngStart = "\x89PNG\r\n\x1a\n";
    const struct {
        fs::path path;
        std::string problem;
    } cases[] = {
        {fifo.path(), "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {linkToDevZero(dir / "zero.png"), "not a regular file"},
        {makeSparseFile(dir / "huge.png", MaxPictureFileBytes + 1, pngStart),
         "larger than " + std::to_string(MaxPictureFileBytes) + " bytes"},
        {dir, "not a regular file"},
    };
    // Made after the test files, so that it measures the loads in the loop.
    const PeakMemoryGrowth memory;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        startLogCapture();
        EXPECT_TRUE(loadBitmapFile(c.path.string()).isNull());
        // The line names both path and problem, so a refusal for the wrong reason fails too.
        const std::string expected =
            "error, the picture " + c.path.string() + " is " + c.problem + ", it is not loaded";
        EXPECT_NE(readLogFile().find(expected), std::string::npos);
    }
    EXPECT_FALSE(fifo.readerWaited());
    EXPECT_LT(memory.bytes(), RefusalMemoryBound);
}

TEST(APIUtilityFiles, PngFileNames) {
    const fs::path dir = zelvo::test::freshDir("png");
    QImage picture(3, 3, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    struct Case {
        const char* given;
        const char* written;
    };
    // A name ending in png, in either case, is kept. Another extension is replaced by .PNG, and a
    // name without one gets .PNG added.
    const Case cases[] = {{"chart.png", "chart.png"}, {"picture.bmp", "picture.PNG"}, {"plain", "plain.PNG"},
                          {"upper.PNG", "upper.PNG"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(APIUtility::writePNGFile(picture, (dir / c.given).string())) << c.given;
        EXPECT_TRUE(fs::exists(dir / c.written)) << c.given;
        EXPECT_EQ(loadBitmapFile((dir / c.written).string()).size(), QSize(3, 3)) << c.given;
    }
    EXPECT_FALSE(fs::exists(dir / "picture.bmp"));
    EXPECT_TRUE(loadBitmapFile((dir / "missing.png").string()).isNull());
    // Writing does not create missing folders, unlike the copy functions tested below.
    EXPECT_FALSE(APIUtility::writePNGFile(picture, (dir / "no" / "such" / "folder.png").string()));
}

TEST(APIUtilityFiles, CopiesPairsAndToFolders) {
    const fs::path dir = zelvo::test::freshDir("copy");
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // anything copies it.
    std::ofstream(dir / "a.dat") << "alpha";
    std::ofstream(dir / "b.dat") << "beta";
    // One source against no destination: the lists differ in length, and the code returned is 1.
    EXPECT_EQ(APIUtility::copyFiles({(dir / "a.dat").string()}, {}, FOF_NOCONFIRMATION), 1);
    // The folder out does not exist yet; the copy has to create it.
    EXPECT_EQ(APIUtility::copyFiles({(dir / "a.dat").string(), (dir / "b.dat").string()},
                                    {(dir / "out" / "a2.dat").string(), (dir / "out" / "b2.dat").string()},
                                    FOF_NOCONFIRMATION),
              0);
    EXPECT_EQ(readFile(dir / "out" / "b2.dat"), "beta");
    EXPECT_EQ(copyFilesToFolder({(dir / "a.dat").string(), (dir / "b.dat").string()}, (dir / "folder").string(),
                                FOF_NOCONFIRMATION),
              0);
    EXPECT_EQ(readFile(dir / "folder" / "a.dat"), "alpha");
    EXPECT_NE(copyFile((dir / "missing.dat").string(), (dir / "folder").string(), FOF_NOCONFIRMATION), 0);
    // One file goes into an existing folder, or else to the destination's own name,
    // replacing a file there when no question is asked.
    struct OneFile {
        std::string destination;
        fs::path written;
    };
    std::ofstream(dir / "NewRegUpd.urg") << "old snapshot";
    // In order: an existing folder, a new folder marked by its trailing slash, an existing file to
    // be replaced, and a new file name.
    const OneFile oneFiles[] = {
        {(dir / "folder").string(), dir / "folder" / "b.dat"},
        {(dir / "fresh").string() + "/", dir / "fresh" / "b.dat"},
        {(dir / "NewRegUpd.urg").string(), dir / "NewRegUpd.urg"},
        {(dir / "copy.tmp").string(), dir / "copy.tmp"},
    };
    for (const OneFile& one : oneFiles) {
        EXPECT_EQ(copyFile((dir / "b.dat").string(), one.destination, FOF_NOCONFIRMATION), 0) << one.destination;
        EXPECT_EQ(readFile(one.written), "beta") << one.destination;
    }
    // The destination must still be a file, not a folder of that name with b.dat inside.
    EXPECT_TRUE(fs::is_regular_file(dir / "NewRegUpd.urg"));
    // Unequal lists copy nothing.
    EXPECT_NE(APIUtility::copyFiles({(dir / "a.dat").string(), (dir / "b.dat").string()}, {(dir / "x.dat").string()},
                                    FOF_NOCONFIRMATION),
              0);
    // The first pair alone would have been possible, so this shows that the lengths are compared
    // before anything is copied.
    EXPECT_FALSE(fs::exists(dir / "x.dat"));
}
