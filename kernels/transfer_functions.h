// The kernels of the four transfer functions y = f(x). Each maps one grey value at a time, so
// each is one 256-entry table applied to the whole plane with MapThroughTable.
#pragma once
#include <cstdint>

#include "kernels/plane_lookup.h"

namespace zandrel {

// y=(x)/n: d = 1.0 when -1 < n < 1, otherwise |n|.
double DivNScale(double n);
// One sample of y=(x)/n: byte store of ceil((x * n) / d).
std::uint8_t DivNSample(std::uint8_t x, double n, double d);
// DivNSample of every grey value, with d = DivNScale(n).
LookupTable DivNTable(double n);
// y=(x)/n over a plane of 4,194,304 samples.
void DivideByN(const std::uint8_t* source, std::uint8_t* destination, double n);

// y=(x)^n: D = 255^n for n >= 0, 1.0 for n < 0.
double PowNDivisor(double n);
// Entry i: byte store of (pow(i, n) / D) * 255.0.
LookupTable PowNTable(double n);

// y=log(x): entry 0 is 0, entry i the byte store of (log(i) / log(255.0)) * 255.0.
LookupTable LogTable();

// y=exp(nx): D = exp(n * 255.0) for n >= 0, 1.0 for n < 0.
double ExpNDivisor(double n);
// Entry i: byte store of (exp(i * n) / D) * 255.0.
LookupTable ExpNTable(double n);

}  // namespace zandrel
