#pragma once
// Up-down arrows that step a CNumEdit buddy by its step. The control's own
// position stays near the middle of 0..1000; the value lives in the buddy.
#include "platform/dialogs/UpDownControl.h"

class CNumEdit;

class CNumSpinCtrl : public zelvo::platform::UpDownControl {
public:
    explicit CNumSpinCtrl(QWidget* parent = nullptr, unsigned style = 0);

    virtual void setStep(float step);
    virtual float getStep() const;
    // A CNumEdit buddy is set to 0.
    virtual void setBuddyEdit(QWidget* buddy);
    virtual QWidget* getBuddyEdit() const;
    virtual void getLimits(float& lower, float& upper) const;
    virtual void setLimits(float lower, float upper);
    virtual float getNumber() const;
    virtual void setNumber(float value);

protected:
    bool onDeltaPos(DeltaPos& notice) override;

private:
    CNumEdit* numEdit() const;
};
