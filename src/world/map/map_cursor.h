// The reading position over a map file's bytes that the map's sections
// (heroes, triggers, locations) are read through in turn.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/byte_codec.h"

// A reading position over a map file's bytes, for the sections read in turn.
struct tMapCursor {
    ByteReader reader;
    size_t pos = 0;
    size_t remaining() const { return reader.size() - pos; }
    bool take(void* out, size_t count) {
        if (!reader.fits(pos, count)) return false;
        reader.bytes(pos, out, count);
        pos += count;
        return true;
    }
    bool i32(int32_t& out) {
        if (!reader.fits(pos, 4)) return false;
        out = reader.i32(pos);
        pos += 4;
        return true;
    }
    bool skip(size_t count) {
        if (!reader.fits(pos, count)) return false;
        pos += count;
        return true;
    }
};
