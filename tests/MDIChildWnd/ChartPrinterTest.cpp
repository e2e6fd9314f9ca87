// Chart printing: the page layout, pages painted into pictures, and a print to
// PDF through a scripted print dialog.
#include "ChartExtrasFixture.h"
#include "Exceptions/Logger.h"
#include "MDIChildWnd/ChartPrinter.h"
#include "MDIChildWnd/ProgramLogo.h"
#include "platform/dialogs/PrintDialog.h"
#include "support/TestEnv.h"

#include <QPainter>
#include <QPrinter>

#include <fstream>
#include <filesystem>
#include <iterator>

namespace fs = std::filesystem;

using namespace charttest;
using namespace chartextras;

namespace {

// The default format has no alpha channel, which makes the logos built with it fully opaque.
QImage solid(int width, int height, const QColor& colour, QImage::Format format = QImage::Format_RGB888) {
    QImage image(width, height, format);
    image.fill(colour);
    return image;
}

// The picture takes the smaller of the two scales. For 1000 x 500 on 2400 x 3400 these are 2.4 and
// 6.8, giving 2400 x 1200 with (3400 - 1200) / 2 = 1100 dots above. For 300 x 1000 they are 8 and
// 3.4, giving 1020 x 3400 with 690 dots to the left.
TEST(ChartPrintLayout, PictureFillsTheWidthOrTheHeightCentredAndTheLogosEndOneDotInside) {
    struct Case {
        const char* what;
        // An engine size left as {} is an invalid QSize, for which isEmpty() is true: no engine
        // logo.
        QSize page, picture, engine;
        QRect expectedPicture;
    } cases[] = {
        {"landscape window on portrait paper", {2400, 3400}, {1000, 500}, {}, {0, 1100, 2400, 1200}},
        {"very tall window", {2400, 3400}, {300, 1000}, {}, {690, 0, 1020, 3400}},
        {"exactly the page's shape", {2000, 1000}, {400, 200}, {}, {0, 0, 2000, 1000}},
        {"with an engine logo", {2400, 3400}, {1000, 500}, {120, 40}, {0, 1100, 2400, 1200}},
    };
    // Logos keep their size in dots; they are not scaled with the picture.
    const QSize logo(91, 27);
    for (const Case& c : cases) {
        const std::optional<ChartPrintLayout> layout = layoutChartPrint(c.page, c.picture, logo, c.engine);
        ASSERT_TRUE(layout) << c.what;
        EXPECT_EQ(layout->picture, c.expectedPicture) << c.what;
        // One past the last column, unlike QRect::right(), which would be one less. With 2400 the
        // lone logo starts at 2308 and covers columns up to 2398, leaving 2399 free.
        const int right = c.expectedPicture.x() + c.expectedPicture.width();
        const int bottom = c.expectedPicture.y() + c.expectedPicture.height();
        if (c.engine.isEmpty()) {
            EXPECT_EQ(layout->programLogo, QPoint(right - 91 - 1, bottom - 27 - 1)) << c.what;
            EXPECT_FALSE(layout->engineLogo) << c.what;
        } else {
            ASSERT_TRUE(layout->engineLogo) << c.what;
            // 32 dots apart, top aligned on the taller one, the pair ending one dot inside.
            EXPECT_EQ(layout->programLogo, QPoint(right - 91 - 120 - 33, bottom - 40 - 1)) << c.what;
            // With right at 2400 the program logo covers columns 2156 to 2246 and the engine logo
            // starts at 2279, which leaves the 32 dots from 2247 to 2278 between them.
            EXPECT_EQ(*layout->engineLogo, QPoint(right - 120 - 1, bottom - 40 - 1)) << c.what;
        }
    }
    // Without an extent on either side no scale can be formed, so the result is empty instead of a
    // degenerate layout.
    EXPECT_FALSE(layoutChartPrint({0, 3400}, {1000, 500}, logo, {})) << "a page without width";
    EXPECT_FALSE(layoutChartPrint({2400, 3400}, {0, 0}, logo, {})) << "no picture";
}

TEST(ChartPrintPage, PicturePrintsCentredWithTheProgramLogoInItsCorner) {
    QImage page = solid(600, 900, Qt::white, QImage::Format_RGB32);
    const QImage chart = solid(400, 200, QColor(0, 0, 200), QImage::Format_ARGB32_Premultiplied);
    const QImage logo = solid(20, 10, QColor(255, 0, 255));
    // The null image at the end stands for "no engine logo".
    ASSERT_TRUE(paintChartPage(page, chart, logo, QImage()));
    // 600 x 300 from row 300 on.
    EXPECT_EQ(page.pixelColor(300, 299), QColor(Qt::white));
    // The first and the last picture row, 300 and 599, are checked together with the white rows
    // just outside them.
    EXPECT_EQ(page.pixelColor(300, 300), QColor(0, 0, 200));
    EXPECT_EQ(page.pixelColor(300, 599), QColor(0, 0, 200));
    EXPECT_EQ(page.pixelColor(300, 600), QColor(Qt::white));
    // The logo is opaque (it has no alpha to change) and ends one dot inside.
    EXPECT_EQ(page.pixelColor(598, 598), QColor(255, 0, 255));
    // The logo's first pixel: 600 - 20 - 1 = 579 across and 600 - 10 - 1 = 589 down. The three
    // checks after it look just outside, at the picture's corner, to the left and above.
    EXPECT_EQ(page.pixelColor(579, 589), QColor(255, 0, 255));
    EXPECT_EQ(page.pixelColor(599, 599), QColor(0, 0, 200));
    EXPECT_EQ(page.pixelColor(578, 598), QColor(0, 0, 200));
    EXPECT_EQ(page.pixelColor(598, 588), QColor(0, 0, 200));
}

TEST(ChartPrintPage, EngineLogoStandsInTheCornerBesideTheProgramLogo) {
    // Twice the picture's size, so the chart covers the whole page and its corner is the page's
    // corner.
    QImage page = solid(800, 400, Qt::white, QImage::Format_RGB32);
    const QImage chart = solid(400, 200, QColor(0, 0, 200), QImage::Format_ARGB32_Premultiplied);
    ASSERT_TRUE(paintChartPage(page, chart, solid(20, 10, QColor(255, 0, 255)), solid(30, 16, QColor(0, 160, 0))));
    EXPECT_EQ(page.pixelColor(798, 398), QColor(0, 160, 0));
    // The engine logo starts at 800 - 30 - 1 = 769 and 400 - 16 - 1 = 383. The program logo starts
    // at 800 - 20 - 30 - 33 = 717 in the same row and ends at column 736.
    EXPECT_EQ(page.pixelColor(769, 383), QColor(0, 160, 0));
    EXPECT_EQ(page.pixelColor(768, 383), QColor(0, 0, 200)) << "the gap";
    EXPECT_EQ(page.pixelColor(736, 383), QColor(255, 0, 255)) << "top aligned with the engine logo";
    EXPECT_EQ(page.pixelColor(717, 392), QColor(255, 0, 255));
    // The program logo is only 10 rows high, so from row 393 on the chart shows below it although
    // the engine logo continues to 398.
    EXPECT_EQ(page.pixelColor(717, 393), QColor(0, 0, 200));
}

TEST(ChartPrintPage, PageWithoutWidthPrintsNothingAndSaysWhy) {
    Logger::getInstance();
    Logger::enableLogging(true);
    // A null image is 0 by 0, which is why the log must complain about the height as well as the
    // width.
    QImage page;
    EXPECT_FALSE(paintChartPage(page, solid(40, 20, Qt::blue), loadProgramLogo(), QImage()));
    // Logging is a global switch, so it is turned off again before the checks and does not stay on
    // for later tests.
    Logger::enableLogging(false);
    std::string systemPath;
    getSystemPath(systemPath);
    // The name is appended directly, so the path must already end in a separator.
    std::ifstream in(systemPath + "log.txt");
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("FATAL ERROR: strange paper resolution"), std::string::npos);
    EXPECT_NE(log.find("FATAL ERROR: paperWidth = 0"), std::string::npos);
    EXPECT_NE(log.find("FATAL ERROR: paperHeight = 0"), std::string::npos);
}

TEST(ProgramLogo, IsOurOwnPictureOfTheSpecifiedShape) {
    const QImage logo = loadProgramLogo();
    // The same shape as the logo the layout test calculates with.
    EXPECT_EQ(logo.size(), QSize(91, 27));
    EXPECT_FALSE(logo.hasAlphaChannel());
    EXPECT_EQ(logo.depth(), 24);
}

class ChartPrinting : public ChartWindowFixture {};

TEST_F(ChartPrinting, PrintsOnePageToPdfThroughThePrintDialog) {
    const fs::path pdf = zelvo::test::freshDir("print") / "chart.pdf";
    // Has the window paint itself once, so that there is a chart to print.
    window->grab();
    zelvo::platform::ScriptedPrintDialogs dialogs;
    QString documentName;
    // Plays the user at the dialog: it sets up the printer and returns true to accept. It runs
    // inside printChart, so the locals it captures by reference are still alive.
    dialogs.push([&](QPrinter& printer) {
        // Read while the dialog is open, which shows that the name was set before the user sees
        // it.
        documentName = printer.docName();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Portrait);
        return true;
    });
    printChart(*window);
    EXPECT_EQ(dialogs.shown(), 1);
    EXPECT_EQ(documentName, "ZelvoC");
    std::ifstream in(pdf, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 4u);
    EXPECT_EQ(bytes.substr(0, 4), "%PDF");
    // A PDF's page tree gives its number of pages under /Count.
    EXPECT_NE(bytes.find("/Count 1"), std::string::npos) << "one page";
}

TEST_F(ChartPrinting, CancellingTheDialogPrintsNothing) {
    // The accepting test writes a file of the same name under the same folder name, so the final
    // check needs a directory without leftovers.
    const fs::path pdf = zelvo::test::freshDir("print") / "chart.pdf";
    zelvo::platform::ScriptedPrintDialogs dialogs;
    dialogs.push([&](QPrinter& printer) {
        // The output is fully set up before cancelling, so a print that went ahead regardless
        // would leave a file to be found.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        return false;
    });
    printChart(*window);
    EXPECT_EQ(dialogs.shown(), 1);
    EXPECT_FALSE(fs::exists(pdf));
}

} // namespace
