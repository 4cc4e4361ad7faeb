// xxHash (XXH3, 64 bits) inlined into the world checksum's files, once per
// translation unit: most pieces are a few bytes, where a call would cost
// more than the hash.
#pragma once
#include <cstddef>

#define XXH_INLINE_ALL
#include <xxhash.h>

#ifdef VESKARN_XXHASH_DISPATCH
// The long pieces go to the library's copy, which picks the widest vector
// unit this processor has; the inlined copy is held to the baseline one.
// Declared here: its header would make it inline and static beside
// XXH_INLINE_ALL.
extern "C" XXH64_hash_t XXH3_64bits_withSeed_dispatch(const void* input, size_t len, XXH64_hash_t seed);
#else
#define XXH3_64bits_withSeed_dispatch XXH3_64bits_withSeed
#endif
