// The real ZelvoC in a busy harbour: 1,000 AIS targets and the own ship's GPS
// over TCP at the rates the AIS rules give them. The chart shows the targets,
// and the plotter's GUI thread keeps taking fed texts meanwhile. How fast it
// answers is measured by bench/app/BusyHarbourLoad, not here.
#include "HarbourTraffic.h"
#include "PlotterProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

using namespace std::chrono_literals;
using zelvo::test::HarbourTraffic;
using zelvo::test::Plotter;
using zelvo::test::XDisplay;
using zelvo::test::waitUntil;

namespace {

// Generous: a loaded machine starts a Qt program slowly; every wait ends as
// soon as its condition holds.
constexpr auto HarbourStartLimit = 60s;
constexpr auto HarbourEndLimit = 30s;
constexpr auto HarbourAnswerLimit = 60s;

// The targets' symbols and trails are drawn with a green pen: the pixels where
// green stands out of the picture.
std::size_t greenPixels(const zelvo::test::Screenshot& picture) {
    std::size_t count = 0;
    for (const std::uint32_t p : picture.pixels) {
        const int r = static_cast<int>(p >> 16 & 0xFF), g = static_cast<int>(p >> 8 & 0xFF), b = static_cast<int>(p & 0xFF);
        count += g > r + 60 && g > b + 60;
    }
    return count;
}

} // namespace

TEST(BusyHarbourProgramTest, AThousandAisTargetsShowOnTheChartAndThePlotterKeepsAnswering) {
    HarbourTraffic traffic;
    ASSERT_GT(traffic.port(), 0);
    ASSERT_TRUE(traffic.prepareSettings());
    XDisplay display(1280, 1024, zelvo::test::Desktop::WindowManager);
    Plotter plotter(&display);
    ASSERT_TRUE(waitUntil([&] { return !plotter.isRunning() || (zelvo::test::timeFeedAnswer(HarbourAnswerLimit) && traffic.connected()); },
                          HarbourStartLimit) &&
                plotter.isRunning())
        << plotter.output();

    // Each target is heard within half a minute; hundreds of them fill the chart.
    std::size_t shown = 0;
    EXPECT_TRUE(waitUntil([&] { return !plotter.isRunning() || (shown = greenPixels(display.screenshot())) > 20000; },
                          HarbourStartLimit))
        << shown << " green pixels";
    zelvo::test::keepScreenshot(display.screenshot(), "BusyHarbour");

    // Fed texts every 2 s for half a minute, each taken and answered.
    int answered = 0;
    for (int i = 0; i < 15 && plotter.isRunning(); ++i) {
        if (zelvo::test::timeFeedAnswer(HarbourAnswerLimit)) ++answered;
        std::this_thread::sleep_for(2s);  // the probe's pace, not a wait for a result
    }
    EXPECT_EQ(answered, 15);
    EXPECT_GT(traffic.sentencesSent(), 1000u);

    EXPECT_EQ(plotter.end(HarbourEndLimit), 0) << plotter.output();
}
