/*
 * Builds the test frame's menu bar from the main menu file and maps the timer interval to a step
 * type.
 */
#include "FakeFrame.h"

#include "ZelvoMenu/ZelvoMenu.h"

#include <QMenu>
#include <QMenuBar>

namespace kerneltest {

FakeFrame::FakeFrame() {
    resize(1024, 768);
    rebuildMenuFromFile();
}

FakeFrame::~FakeFrame() = default;

int FakeFrame::getSingleStepTimerType() const {
    switch (interval) {
    case 10: return 2;
    case 100: return 3;
    case 1000: return 4;
    case 5000: return 5;
    default: return 1;
    }
}

void FakeFrame::removeMenu() {
    setMenuBar(nullptr);
    menu.reset();
}

void FakeFrame::rebuildMenuFromFile() {
    const std::unique_ptr<ZelvoMenu> tree = ZelvoMenu::readMenuFile(ZelvoMenu::mainMenuFilePath());
    if (!tree) return;
    std::unique_ptr<QMenu> built = tree->createCMenu();
    auto* bar = new QMenuBar;
    for (QAction* action : built->actions()) bar->addAction(action);
    setMenuBar(bar);
    // The bar does not own the actions it shows, so the menu that made them is kept while the bar
    // stands.
    menu = std::move(built);
}

} // namespace kerneltest
