// Field helpers shared by the saved-game blocks that store texts and records
// field by field (never a struct image with pointers or padding).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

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
    // The first NUL is the last byte read (a search bounded by the length).
    return std::memchr(out, 0, size_t(length)) == out + length - 1;
}

// readCountedText for a check: refuses naming the record ("line 3") and why.
inline bool checkCountedText(tSaveCursor& in, char* out, int32_t limit, const std::string& record) {
    const int32_t length = in.i32();
    if (!in.ok()) return in.refuse(record + " is cut short");
    if (length < 1 || length > limit)
        return in.refuse(record + ": its length " + std::to_string(length) + " lies outside 1 .. " + std::to_string(limit));
    if (!in.bytes(out, size_t(length))) return in.refuse(record + " is cut short");
    if (std::memchr(out, 0, size_t(length)) != out + length - 1)
        return in.refuse(record + ": its text does not end exactly at its length");
    return true;
}

inline void writeCountedText(cSaveBody& out, const char* text) {
    const size_t length = std::strlen(text) + 1;
    out.bytes.i32(int32_t(length));
    out.bytes.bytes(text, length);
}
