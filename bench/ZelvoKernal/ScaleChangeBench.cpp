// One scale change as a wheel notch makes it: the chart library takes the new
// scale and the kernel rebuilds the scale menu, here in the on-screen menu,
// which is open two submenus deep on the project's own menu file (read again
// from the program folder on every change).
//
// Settings store and program folder live in a temporary folder removed at exit.
#include "Panels/ZelvoMenuDialog.h"
#include "PresLib/PresLib.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "ZelvoKernal/ZelvoKernal.h"
#include "ZelvoMenu/ZelvoMenu.h"
#include "app/CMainFrame.h"
#include "platform/MessageBox.h"
#include "platform/dialogs/DialogTesting.h"
#include "support/BenchEnv.h"

#include <QMenu>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace {

// A path two submenus deep in the menu, the deepest with the most items.
std::vector<std::string> deepPath(const QMenu& menu) {
    std::vector<std::string> best;
    qsizetype most = -1;
    for (QAction* top : menu.actions()) {
        if (!top->menu()) continue;
        for (QAction* inner : top->menu()->actions())
            if (inner->menu() && inner->menu()->actions().size() > most) {
                most = inner->menu()->actions().size();
                best = {"Menu", top->text().toStdString(), inner->text().toStdString()};
            }
    }
    return best;
}

void BM_ScaleChangeWithOnScreenMenuOpen(benchmark::State& state) {
    zelvo::bench::benchFolder();
    zelvo::bench::startOffscreenApplication("ScaleChangeBench", true);
    zelvo::platform::ScriptedMessageBoxes boxes;
    writeRegistryInt(ProductRegistryKey, "SkipAnoyingQuestion", 1);
    std::filesystem::copy_file(ZELVO_MAIN_MENU_FILE, ZelvoMenu::mainMenuFilePath(),
                               std::filesystem::copy_options::overwrite_existing);
    {
        CMainFrame frame;
        frame.resize(1600, 1000);
        frame.show();
        auto kernel = std::make_unique<ZelvoKernal>(frame);
        kernel->initialize();
        if (!kernel->getZelvoMenuDialog()) kernel->cmOpenZelvoMenuDialog();
        zelvo::platform::processEventsUntilIdle(500);
        ZelvoMenuDialog* panel = kernel->getZelvoMenuDialog();
        PresLib* library = kernel->getChartPresLib();
        if (!panel || !library) {
            state.SkipWithError("no on-screen menu or no chart");
            return;
        }
        const std::unique_ptr<ZelvoMenu> tree = ZelvoMenu::readMenuFile(ZelvoMenu::mainMenuFilePath());
        const std::unique_ptr<QMenu> built = tree->createCMenu();
        panel->openMenuPath(deepPath(*built));
        state.counters["depth"] = static_cast<double>(panel->getOpenMenuPath().size() - 1);

        double scale = 20000;
        for (auto _ : state) {
            scale = scale == 20000 ? 30000 : 20000;
            library->setMapScale(scale);
        }
        state.counters["boxes"] = static_cast<double>(boxes.count());
        kernel.reset();
        zelvo::platform::processEventsUntilIdle(200);
    }
}
BENCHMARK(BM_ScaleChangeWithOnScreenMenuOpen)->Unit(benchmark::kMillisecond);

} // namespace
