// Speeds of the panels' painting: one repaint of the on-screen menu (17 buttons,
// each asking for its command's state), and the half-second repaint of the
// default panels that draw most (the route information panel with its graph,
// and the on-screen menu) together.
//
// Settings store and program folder live in a temporary folder removed at exit.
#include "Panels/DisplayCellDialogHost.h"
#include "Panels/RouteInfoDlg.h"
#include "Panels/ZelvoMenuDialog.h"
#include "platform/dialogs/PopupMenu.h"
#include "support/BenchEnv.h"

#include <QAction>
#include <QDialog>
#include <QImage>
#include <QMenu>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void setUpEnvironment() {
    static bool made = false;
    if (made) return;
    made = true;
    zelvo::bench::startOffscreenApplication("PanelsBench", true);
}

// The kernel's part as the panels see it: every command enabled, every third
// with a ticked check box.
class BenchHost : public DisplayCellDialogHost {
public:
    void displayCellDialogCloses(DisplayCellDialog*) override {}
    bool executeCommandById(int) override { return true; }
    void getCommandCheckAndEnableFlags(int id, bool& checked, bool&, bool& hasCheckBox) override {
        hasCheckBox = id % 3 == 0;
        checked = hasCheckBox;
    }
    bool keyDown(int, int, unsigned) override { return false; }
    bool keyUp(int, int, unsigned) override { return false; }
    bool getChartMetresPerPixel(double& metresPerPixel) override {
        metresPerPixel = 10.0;
        return true;
    }
};

// An on-screen menu of 20 commands and 2 submenus, shown at its default size.
std::unique_ptr<ZelvoMenuDialog> openMenuPanel(BenchHost& host) {
    auto panel = std::make_unique<ZelvoMenuDialog>(&host, nullptr);
    panel->create();
    panel->window()->resize(264, 480);
    panel->window()->show();
    QMenu menu;
    for (int i = 0; i < 22; ++i) {
        if (i == 4 || i == 9) {
            QMenu* sub = menu.addMenu(QStringLiteral("Submenu %1").arg(i));
            zelvo::platform::setMenuCommandId(sub->addAction(QStringLiteral("Inner")), 1030);
        } else {
            zelvo::platform::setMenuCommandId(menu.addAction(QStringLiteral("Command number %1").arg(i)), 1025 + i);
        }
    }
    panel->setMenu(&menu);
    return panel;
}

// The route panel as wide as the default tiling gives it with the graph shown.
std::unique_ptr<RouteInfoDlg> openRouteInfo(BenchHost& host) {
    auto panel = std::make_unique<RouteInfoDlg>(&host, nullptr);
    panel->create();
    panel->window()->resize(660, 90);
    panel->window()->show();
    return panel;
}

void steerGraph(RouteGraphDisplayCell* graph) {
    graph->distanceToWaypoint = 1.37;
    graph->bearingToWaypoint = 42.0;
    graph->crossTrackError = -0.12;
    graph->ownDirection = 47.0;
    graph->setValid(true);
}

void render(QWidget* window, QImage& image) {
    window->render(&image);
    benchmark::DoNotOptimize(image.bits());
}

void BM_OnScreenMenuRepaint(benchmark::State& state) {
    setUpEnvironment();
    BenchHost host;
    auto panel = openMenuPanel(host);
    QImage image(264, 480, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) render(panel->window(), image);
}
BENCHMARK(BM_OnScreenMenuRepaint)->Unit(benchmark::kMillisecond);

void BM_DefaultPanelsHalfSecondRepaint(benchmark::State& state) {
    setUpEnvironment();
    BenchHost host;
    auto menu = openMenuPanel(host);
    auto route = openRouteInfo(host);
    QImage menuImage(264, 480, QImage::Format_ARGB32_Premultiplied);
    QImage routeImage(660, 90, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        route->update(47.0);
        steerGraph(route->getGraph());
        render(route->window(), routeImage);
        render(menu->window(), menuImage);
    }
}
BENCHMARK(BM_DefaultPanelsHalfSecondRepaint)->Unit(benchmark::kMillisecond);

} // namespace
