/*
 * Puts the chart window's picture and its logos on one printed page. printChart gets the printer
 * and the images, paintChartPage checks them and draws, and layoutChartPrint does the arithmetic
 * without touching a device. The painter is begun only once a layout exists.
 */
#include "MDIChildWnd/ChartPrinter.h"

#include "Exceptions/Logger.h"
#include "GuiUtility/APIUtility.h"
#include "MDIChildWnd/MCW.h"
#include "MDIChildWnd/ProgramLogo.h"
#include "platform/WaitCursor.h"
#include "platform/dialogs/PrintDialog.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace {

// The application title the print job is named after.
constexpr char kDocumentName[] = "ZelvoC";
// Dots between the two logos.
constexpr int kLogoGap = 32;

} // namespace

std::optional<ChartPrintLayout> layoutChartPrint(const QSize& page, const QSize& picture, const QSize& programLogo,
                                                 const QSize& engineLogo) {
    // 64-bit, because products such as height times page width can exceed an int at high printer
    // resolutions.
    const long long W = page.width();
    const long long H = page.height();
    const long long w = picture.width();
    const long long h = picture.height();
    // The picture's width is a divisor below, so an empty picture has to leave here.
    if (W < 1 || w < 1 || h < 1) return std::nullopt;
    long long t = h * W / w;
    long long u = W;
    // Too tall at full width, so the height decides. A picture of 800 x 600 on a page of 1000 x
    // 500 gives t = 750, then u = 1000 * 500 / 750 = 666 and t = 500, with c = 167 and d = 0.
    if (t > H) {
        u = W * H / t;
        t = H;
    }
    const long long c = (W - u) / 2;
    const long long d = (H - t) / 2;
    ChartPrintLayout layout;
    layout.picture = QRect(static_cast<int>(c), static_cast<int>(d), static_cast<int>(u), static_cast<int>(t));
    const int right = static_cast<int>(c + u);
    const int bottom = static_cast<int>(d + t);
    if (!engineLogo.isEmpty()) {
        const int tallest = std::max(programLogo.height(), engineLogo.height());
        // With right = 833 and logos 100 and 60 wide, x is 640; the engine's logo starts at 772
        // and its last column is 831.
        const int x = right - programLogo.width() - engineLogo.width() - kLogoGap - 1;
        const int y = bottom - tallest - 1;
        layout.programLogo = QPoint(x, y);
        layout.engineLogo = QPoint(x + programLogo.width() + kLogoGap, y);
    } else {
        layout.programLogo = QPoint(right - programLogo.width() - 1, bottom - programLogo.height() - 1);
    }
    return layout;
}

bool paintChartPage(QPaintDevice& device, const QImage& clientBitmap, const QImage& programLogo,
                    const QImage& engineLogo) {
    const int width = device.width();
    const int height = device.height();
    if (width < 1) {
        ZELVO_LOG("MCW::printChart", "FATAL ERROR: strange paper resolution");
        ZELVO_LOG("MCW::printChart", "FATAL ERROR: paperWidth = " + std::to_string(width));
        ZELVO_LOG("MCW::printChart", "FATAL ERROR: paperHeight = " + std::to_string(height));
        return false;
    }
    const std::optional<ChartPrintLayout> layout =
        layoutChartPrint(QSize(width, height), clientBitmap.size(), programLogo.size(), engineLogo.size());
    // The page width was checked above, so only an empty client bitmap leads here.
    if (!layout) {
        ZELVO_LOG("MCW::printChart", "error, there is no chart picture to print");
        return false;
    }
    QPainter painter;
    // Beginning on a printer starts the print job, so it comes after the checks that can still
    // refuse the page.
    if (!painter.begin(&device)) {
        ZELVO_LOG("MCW::printChart", "error, could not start printing");
        return false;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(layout->picture, clientBitmap);
    if (layout->engineLogo) {
        painter.drawImage(layout->programLogo, programLogo);
        painter.drawImage(*layout->engineLogo, engineLogo);
    } else {
        // The alpha change writes into the image, so it gets a copy; the caller's logo is const.
        QImage logo = programLogo;
        APIUtility::changeBitmapAlphaValues(255, 32, logo);
        painter.drawImage(layout->programLogo, logo);
    }
    return painter.end();
}

void printChart(MCW& window) {
    ZELVO_TRACE("MCW::printChart");
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QString::fromLatin1(kDocumentName));
    if (!zelvo::platform::choosePrinter(&window, printer)) return;
    const zelvo::platform::WaitCursor wait;
    // Without a presentation library the logo is a null image, whose empty size makes the layout
    // place the program's logo alone.
    const QImage engineLogo = window.getPresLib() != nullptr ? window.getPresLib()->createLogoBitmap() : QImage();
    paintChartPage(printer, window.getClientBitmap(), loadProgramLogo(), engineLogo);
}
