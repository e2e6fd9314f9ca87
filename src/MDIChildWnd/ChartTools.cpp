/*
 * Attaches an area selector on construction; a forgotten window is not called on destruction.
 */
#include "MDIChildWnd/ChartTools.h"

#include "MDIChildWnd/MCW.h"

AreaSelector::AreaSelector(MCW* w) : window(w) {
    if (window != nullptr) window->attachAreaSelector(this);
}

AreaSelector::~AreaSelector() {
    if (window != nullptr) window->detachAreaSelector(this);
}
