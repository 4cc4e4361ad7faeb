// Field helpers shared by the saved-game blocks that store texts and records
// field by field (never a struct image with pointers or padding).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "save/save_block.h"

// A fixed-size text field: `size` bytes that must hold their NUL.
inline bool readFixedText(tSaveCursor& in, char* out, size_t size) {
    if (!in.bytes(out, size)) return false;
    return std::memchr(out, 0, size) != nullptr;
}

// A counted text: int length L (text + NUL, 1..limit), then L bytes ending in
// their only NUL. `out` has room for `limit` bytes.
inline bool readCountedText(tSaveCursor& in, char* out, int32_t limit) {
    const int32_t length = in.i32();
    if (!in.ok() || length < 1 || length > limit || !in.bytes(out, size_t(length))) return false;
    return std::strlen(out) == size_t(length - 1);
}

inline void writeCountedText(cSaveBody& out, const char* text) {
    const size_t length = std::strlen(text) + 1;
    out.bytes.i32(int32_t(length));
    out.bytes.bytes(text, length);
}
