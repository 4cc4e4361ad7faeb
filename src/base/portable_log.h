// A natural logarithm that gives the same bits on every machine: plain IEEE
// double operations only, no library call whose rounding may differ between
// library versions or processors. For simulation code that needs a logarithm.
#pragma once

// ln(x) for x > 0 (within about one unit in the last place of the exact
// value); x <= 0 gives negative infinity, as a pole would, and NaN stays NaN.
double portableLog(double x);
