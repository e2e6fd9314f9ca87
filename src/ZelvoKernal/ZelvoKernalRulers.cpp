// Starting and ending the two rubber rulers, each with its panel, swapping
// their ends, and keeping them on whichever chart window is shown.
#include "ZelvoKernal/ZelvoKernal.h"

#include "MDIChildWnd/MCW.h"
#include "MDIChildWnd/RubberRuler.h"
#include "Panels/RubberRulerDialog.h"

namespace {

bool validRuler(int number) { return number == 1 || number == 2; }

} // namespace

RubberRuler* ZelvoKernal::getRubberRuler(int number) const {
    return validRuler(number) ? rubberRulers[number - 1] : nullptr;
}

bool ZelvoKernal::getRubberRuler1Active() const { return rubberRulers[0] != nullptr; }
bool ZelvoKernal::getRubberRuler2Active() const { return rubberRulers[1] != nullptr; }

void ZelvoKernal::cmStartRubberRuler1() { startOrEndRubberRuler(1); }
void ZelvoKernal::cmStartRubberRuler2() { startOrEndRubberRuler(2); }

void ZelvoKernal::startOrEndRubberRuler(int number) {
    if (!validRuler(number)) return;
    RubberRuler*& ruler = rubberRulers[number - 1];
    RubberRulerDialog* panel = rubberRulerDialogs[number - 1];
    void (ZelvoKernal::*togglePanel)() =
        number == 1 ? &ZelvoKernal::cmOpenRubberRuler1Dialog : &ZelvoKernal::cmOpenRubberRuler2Dialog;
    if (ruler) {
        // The ruler leaves its window and its panel on its way out.
        delete ruler;
        ruler = nullptr;
        if (panel) (this->*togglePanel)();
        updateDrawToolbox();
        updateViews();
        return;
    }
    // Without a chart window the ruler waits unattached for the next one.
    ruler = new RubberRuler(getActiveMCW(), number - 1);
    if (!panel) {
        // Opening the panel makes it the new ruler's observer.
        (this->*togglePanel)();
    } else {
        panel->setRubberRuler(ruler);
        ruler->attachObserver(panel);
    }
    updateDrawToolbox();
    updateViews();
}

void ZelvoKernal::swapRubberRulerPoints(int number) {
    RubberRuler* ruler = getRubberRuler(number);
    if (!ruler) return;
    ruler->swapPoints();
    updateViews();
}

void ZelvoKernal::moveRubberRulersTo(MCW* window) {
    for (RubberRuler* ruler : rubberRulers)
        if (ruler) ruler->setMCW(window);
}
