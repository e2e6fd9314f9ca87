/*
 * Passes step, limits and number on to the buddy when it is a CNumEdit and turns arrow presses
 * into steps of its value; with any other buddy or none, the number and step read as 0 and
 * getLimits leaves its arguments untouched.
 */
#include "ZelvoDialog/CNumSpinCtrl.h"

#include "ZelvoDialog/CNumEdit.h"

CNumSpinCtrl::CNumSpinCtrl(QWidget* parent, unsigned style) : UpDownControl(parent, style) {}

CNumEdit* CNumSpinCtrl::numEdit() const { return dynamic_cast<CNumEdit*>(buddy()); }

void CNumSpinCtrl::setStep(float step) {
    if (CNumEdit* edit = numEdit()) edit->setStep(step);
}

float CNumSpinCtrl::getStep() const {
    const CNumEdit* edit = numEdit();
    return edit ? edit->getStep() : 0.0f;
}

void CNumSpinCtrl::setBuddyEdit(QWidget* edit) {
    setBuddy(edit);
    if (CNumEdit* num = numEdit()) num->setNumber(0.0f);
}

QWidget* CNumSpinCtrl::getBuddyEdit() const { return buddy(); }

void CNumSpinCtrl::getLimits(float& lower, float& upper) const {
    if (const CNumEdit* edit = numEdit()) edit->getLimits(lower, upper);
}

void CNumSpinCtrl::setLimits(float lower, float upper) {
    setRange(0, 1000);
    if (CNumEdit* edit = numEdit()) edit->setLimits(lower, upper);
}

float CNumSpinCtrl::getNumber() const {
    const CNumEdit* edit = numEdit();
    return edit ? edit->getNumber() : 0.0f;
}

void CNumSpinCtrl::setNumber(float value) {
    setPos(500);
    if (CNumEdit* edit = numEdit()) edit->setNumber(value);
}

bool CNumSpinCtrl::onDeltaPos(DeltaPos& notice) {
    // Moves the position back to the middle before it reaches an end of 0..1000, where the arrows
    // would have no room left: with a delta of 1, position 999 becomes 500.
    if (notice.pos <= notice.delta || notice.pos >= 1000 - notice.delta) notice.pos = 500;
    if (CNumEdit* edit = numEdit()) edit->stepValue(notice.delta);
    return false;
}
