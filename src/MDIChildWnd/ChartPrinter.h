#pragma once
// Printing the chart: the chart window's last composed frame (chart, user maps
// and every layer) as large as it fits on one page, centred, with the
// program's logo and, when the chart engine has one, the engine's logo in the
// bottom-right corner of the printed picture.
//
//   printChart(window);   // the kernel's print command
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

class MCW;
class QImage;
class QPaintDevice;

// Where the parts of a chart page go, in device pixels; the logos at their
// own size.
struct ChartPrintLayout {
    QRect picture;
    QPoint programLogo;
    // Only with an engine logo.
    std::optional<QPoint> engineLogo;
};

// The layout on a page of printable size `page` for a picture of size
// `picture`: full width, or full height when it is too tall, centred; the logos
// end one dot inside the picture's right and bottom edges, 32 dots apart, top
// aligned. An empty engine logo size means none. Nothing for a page without
// width or an empty picture.
std::optional<ChartPrintLayout> layoutChartPrint(const QSize& page, const QSize& picture, const QSize& programLogo,
                                                 const QSize& engineLogo);

// Paints one chart page into the device (its width and height are the
// printable area). False, with the page untouched and the reason logged, when
// there is nothing to print. Alone the program's logo is drawn as it is (its
// alpha change leaves a picture without alpha opaque).
bool paintChartPage(QPaintDevice& device, const QImage& clientBitmap, const QImage& programLogo,
                    const QImage& engineLogo);

// Asks for a printer in the print dialog and prints the window's frame on one
// page, the document named "ZelvoC". Nothing when the dialog is cancelled.
void printChart(MCW& window);
