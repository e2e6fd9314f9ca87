/*
 * Small floating-point and interval helpers. machineEpsilon is computed once, on first use, and
 * serves as the absolute tolerance of the isNearly tests and of nudgeAwayFromZero.
 */
#include "Utility/NumericHelpers.h"

#include <cmath>

namespace {

double computeMachineEpsilon() {
    // Halve until adding to 1.0 changes nothing (or stops changing); volatile keeps
    // each sum rounded to a double even where registers are wider.
    double e = 1.0;
    double previous = 1.0;
    for (;;) {
        // With default rounding the loop ends at 2^-53, the first half that adds nothing to 1.0;
        // that is half of DBL_EPSILON.
        e = e / 2.0;
        volatile double sum = 1.0 + e;
        if (sum == 1.0 || sum == previous)
            break;
        previous = sum;
    }
    return std::fabs(e);
}

} // namespace

const double& machineEpsilon() {
    static const double epsilon = computeMachineEpsilon();
    return epsilon;
}

double signOf(double x) {
    if (x > 0.0)
        return 1.0;
    if (x < 0.0)
        return -1.0;
    return 0.0;
}

// fmod keeps the sign of x: -30 with m = 360 gives -30, then 330. m must be positive.
double positiveModulo(double x, double m) {
    double r = std::fmod(x, m);
    if (r < 0.0)
        r += m;
    return r;
}

void clampDouble(double& value, double min, double max) {
    if (value > max)
        value = max;
    else if (value < min)
        value = min;
}

void clampFloat(float& value, float min, float max) {
    if (value > max)
        value = max;
    else if (value < min)
        value = min;
}

// Subnormal values are refused too, along with infinities and NaN.
bool isValidNumber(double x) {
    const int kind = std::fpclassify(x);
    return kind == FP_NORMAL || kind == FP_ZERO;
}

// Intervals that only touch, such as 0..5 and 5..9, do not intersect; low and high are then left
// untouched.
bool intersectIntervals(int a, int b, int c, int d, int& low, int& high) {
    if (a >= b || c >= d || a >= d || b <= c)
        return false;
    low = a > c ? a : c;
    high = b < d ? b : d;
    return true;
}

bool isNearlyEqual(double a, double b) {
    return std::fabs(a - b) <= machineEpsilon();
}

bool isNearlyZero(double x) {
    return std::fabs(x) <= machineEpsilon();
}

void nudgeAwayFromZero(double& x) {
    // -0.0 passes the >= test, so either zero becomes positive.
    if (std::fabs(x) <= machineEpsilon())
        x = x >= 0.0 ? machineEpsilon() : -machineEpsilon();
}
