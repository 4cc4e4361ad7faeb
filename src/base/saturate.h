// Narrowing of wide intermediate results to int32 without wrapping: counters,
// scores and rates stop at the ends of the range.
#pragma once
#include <cstdint>

constexpr int32_t saturateToInt32(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}
// A running int32 total moved by a wider amount.
constexpr int32_t addSaturated(int32_t value, int64_t delta) { return saturateToInt32(int64_t(value) + delta); }
