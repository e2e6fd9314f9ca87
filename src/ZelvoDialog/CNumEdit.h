#pragma once
// An edit that holds one number between two limits and refuses any keystroke
// that would leave something else in it (the previous value comes back, selected).
#include <QLineEdit>
#include <string>

class CNumEdit : public QLineEdit {
public:
    // checkContents results.
    enum Contents { InRange = 0, OutOfRange = 1, NotANumber = 2, LoneSign = 3 };

    explicit CNumEdit(QWidget* parent = nullptr);

    virtual void stepValue(int count);
    virtual float getStep() const;
    virtual void setStep(float step);
    virtual void getLimits(float& lower, float& upper) const;
    virtual void setLimits(float lower, float upper);
    virtual int checkContents() const;
    // False, with nothing changed, for a value outside the limits.
    virtual bool setNumber(float value);
    // The lower limit unless the text is a number within the limits.
    virtual float getNumber() const;
    // The printf format the value is written with; lets the decimals only grow.
    virtual std::string numberFormat(float value);

    int decimals() const { return m_decimals; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_decimals = 0;
    float m_step = 1.0f;
    float m_lower;
    float m_upper;
};

// The text read as the number edits take: optional blanks, sign, digits with one
// '.', an optional exponent, trailing blanks; the first ',' counts as '.'.
// 0: no number, 1: a number and nothing else, 2: a number followed by other text.
int scanNumberText(const std::string& text, float& value);
