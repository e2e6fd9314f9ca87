#pragma once
// Small floating-point helpers the geometry, navigation and instrument code rests on.
// Comparisons against zero and equality use the machine epsilon 2^-53: half the
// distance from 1.0 to the next larger double.

// The machine epsilon (2^-53), computed once on first use.
const double& machineEpsilon();

// 1.0 for x > 0, -1.0 for x < 0, 0.0 otherwise (zeros of both signs and NaN).
double signOf(double x);

// fmod(x, m) moved into [0, m) when it came out negative; with m = 360 it wraps
// angles. A negative zero stays -0.0, and a tiny negative x can round up to m itself.
double positiveModulo(double x, double m);

// value = max when above max, else min when below min (crossed bounds give max;
// NaN stays NaN).
void clampDouble(double& value, double min, double max);
void clampFloat(float& value, float min, float max);

// True for a normal number or a zero of either sign; false for NaN, infinities
// and denormal numbers.
bool isValidNumber(double x);

// Overlap of the half-open integer intervals [a, b) and [c, d): low = max(a, c),
// high = min(b, d) and true; false with the outputs untouched when either interval
// is empty or they do not overlap.
bool intersectIntervals(int a, int b, int c, int d, int& low, int& high);

// |a - b| <= epsilon.
bool isNearlyEqual(double a, double b);
// |x| <= epsilon.
bool isNearlyZero(double x);
// A divisor is never zero: |x| <= epsilon becomes +epsilon (x >= 0) or -epsilon.
void nudgeAwayFromZero(double& x);
