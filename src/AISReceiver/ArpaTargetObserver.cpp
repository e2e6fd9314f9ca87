/*
 * Detaches from the old target before attaching to the next, so setting the same target twice
 * leaves one entry.
 */
#include "AISReceiver/ArpaTargetObserver.h"

#include "AISReceiver/ArpaTarget.h"

ArpaTargetObserver::~ArpaTargetObserver() {
    if (target) target->detachObserver(this);
}

void ArpaTargetObserver::setTarget(ArpaTarget* newTarget) {
    if (target) target->detachObserver(this);
    target = newTarget;
    if (target) target->attachObserver(this);
}
