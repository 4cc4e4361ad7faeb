// The checking build's test of the world's caches and mirrors against their records.
#pragma once
// The world keeps caches and mirrors of its records (lists beside lists,
// copies of hot fields, counts kept in step) so the turn stays cheap. A
// mirror that drifts from its record changes the battle on one machine only,
// so the checking build (VESKARN_CHECK_MIRRORS) compares each mirror with the
// record it mirrors wherever it is read, and stops at the first difference.
#include <cstdio>
#include <cstdlib>

namespace world {

#ifdef VESKARN_CHECK_MIRRORS
inline constexpr bool kCheckMirrors = true;
#else
inline constexpr bool kCheckMirrors = false;
#endif

[[noreturn]] inline void mirrorDrifted(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: a world mirror drifted from its record: %s\n", file, line, what);
  std::abort();
}

}  // namespace world

// Checks `cond` in the checking build only; the expression is not evaluated
// otherwise, so it may be as costly as the check needs.
#define VESKARN_MIRROR_CHECK(cond, what)                                       \
  do {                                                                         \
    if constexpr (::world::kCheckMirrors) {                                    \
      if (!(cond)) ::world::mirrorDrifted((what), __FILE__, __LINE__);         \
    }                                                                          \
  } while (0)
