// The portable logarithm: x = m * 2^e taken from the bits, m moved into
// [sqrt(1/2), sqrt(2)), and ln(m) = 2 atanh(f) with f = (m - 1) / (m + 1)
// summed as a fixed series; ln 2 is split in two so that e * ln 2 stays exact.
#include "base/portable_log.h"

#include <bit>
#include <cstdint>
#include <limits>

namespace {

constexpr double kLn2High = 6.93147180369123816490e-01;  // ln 2, low 32 bits of its mantissa clear
constexpr double kLn2Low = 1.90821492927058770002e-10;   // ln 2 - kLn2High
constexpr double kSqrtHalf = 0.70710678118654752440;
constexpr double kTwoPow54 = 18014398509481984.0;
constexpr uint64_t kMantissaBits = (uint64_t(1) << 52) - 1;
constexpr uint64_t kHalfExponent = uint64_t(1022) << 52;  // the exponent of 0.5..1
// With |f| <= 0.1716, f^2 <= 0.0295: thirteen odd terms leave less than 1e-20.
constexpr int kSeriesTerms = 13;

// 2 (f + f^3/3 + f^5/5 + ...), summed from the smallest term up.
double twiceAtanh(double f) {
    const double f2 = f * f;
    double sum = 0.0;
    for (int k = kSeriesTerms - 1; k >= 1; --k) sum = (sum + 1.0 / double(2 * k + 1)) * f2;
    return 2.0 * (f + f * sum);
}

}  // namespace

double portableLog(double x) {
    if (x != x) return x;
    if (x <= 0.0) return -std::numeric_limits<double>::infinity();
    if (x == std::numeric_limits<double>::infinity()) return x;
    int e = 0;
    if (x < std::numeric_limits<double>::min()) {  // subnormal: make it normal first
        x *= kTwoPow54;
        e -= 54;
    }
    const uint64_t bits = std::bit_cast<uint64_t>(x);
    e += int((bits >> 52) & 0x7FF) - 1022;
    double m = std::bit_cast<double>((bits & kMantissaBits) | kHalfExponent);  // 0.5 <= m < 1
    if (m < kSqrtHalf) {
        m *= 2.0;
        --e;
    }
    const double f = (m - 1.0) / (m + 1.0);
    const double ed = double(e);
    return ed * kLn2High + (ed * kLn2Low + twiceAtanh(f));
}
