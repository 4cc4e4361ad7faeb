// The run-length sprite blitters. Streams were checked at load (rle_stream.h),
// so these loops walk them without tests. `origin` is the sprite's top-left
// pixel; `rows` the target's row offsets in bytes.
#pragma once
#include <cstdint>
#include <cstring>

#include "base/byte_codec.h"
#include "engine/pixel_format.h"

namespace rle {

inline int32_t head(const uint8_t* s) { return loadLe<int32_t>(s); }

// Walks a stream and calls op(pixel, byte) for each pixel byte. Mirrored
// walks start just right of the first row and lay runs right to left.
template <bool Mirror, class Op>
inline void walk(const uint8_t* s, uint16_t* origin, const int32_t* rows, int width, Op op) {
    auto* at = reinterpret_cast<uint8_t*>(origin) + (Mirror ? 2 * width : 0);
    for (int32_t h = head(s); h != -1; h = head(s)) {
        const int32_t move = int16_t(uint32_t(h) >> 16);
        at += rows[uint32_t(h) & 0xFFFF] + (Mirror ? -move : move);
        const int count = s[4];
        const uint8_t* bytes = s + 5;
        auto* px = reinterpret_cast<uint16_t*>(at);
        if constexpr (Mirror) {
            for (int i = 0; i < count; ++i) op(px[-1 - i], bytes[i]);
            at -= 2 * count;
        } else {
            for (int i = 0; i < count; ++i) op(px[i], bytes[i]);
            at += 2 * count;
        }
        s = bytes + count;
    }
}

// Writes palette colours of `count` bytes from left to right, four pixels
// per 64-bit store once the destination is aligned.
inline void copyRun(uint16_t* px, const uint8_t* bytes, int count, const uint16_t* palette) {
    int i = 0;
    while (i < count && (reinterpret_cast<uintptr_t>(px + i) & 7) != 0) {
        px[i] = palette[bytes[i]];
        ++i;
    }
    for (; i + 4 <= count; i += 4) {
        const uint64_t v = uint64_t(palette[bytes[i]]) | uint64_t(palette[bytes[i + 1]]) << 16 |
                           uint64_t(palette[bytes[i + 2]]) << 32 | uint64_t(palette[bytes[i + 3]]) << 48;
        std::memcpy(px + i, &v, 8);
    }
    for (; i < count; ++i) px[i] = palette[bytes[i]];
}

template <bool Mirror>
inline void plain(const uint8_t* s, uint16_t* origin, const int32_t* rows, int width, const uint16_t* palette) {
    if constexpr (Mirror) {
        walk<true>(s, origin, rows, width, [palette](uint16_t& d, uint8_t b) { d = palette[b]; });
        return;
    }
    auto* at = reinterpret_cast<uint8_t*>(origin);
    for (int32_t h = head(s); h != -1; h = head(s)) {
        at += rows[uint32_t(h) & 0xFFFF] + int16_t(uint32_t(h) >> 16);
        const int count = s[4];
        copyRun(reinterpret_cast<uint16_t*>(at), s + 5, count, palette);
        at += 2 * count;
        s += 5 + count;
    }
}

// Keeps level/8 of the destination and adds the palette colour unclamped.
inline uint16_t keepShare(const tPixelFormat& f, uint16_t d, int level) {
    switch (level) {
    case 1: return f.eighth(d);
    case 2: return f.quarter(d);
    case 3: return uint16_t(f.quarter(d) + f.eighth(d));
    case 4: return f.half(d);
    case 5: return uint16_t(f.half(d) + f.eighth(d));
    case 6: return uint16_t(d - f.quarter(d));
    default: return uint16_t(d - f.eighth(d));
    }
}

template <bool Mirror, int Level>
inline void translucentAt(const uint8_t* s, uint16_t* origin, const int32_t* rows, int width,
                          const uint16_t* palette, const tPixelFormat& f) {
    if (palette) {
        walk<Mirror>(s, origin, rows, width,
                     [&](uint16_t& d, uint8_t b) { d = uint16_t(palette[b] + keepShare(f, d, Level)); });
    } else {
        walk<Mirror>(s, origin, rows, width, [&](uint16_t& d, uint8_t) { d = keepShare(f, d, Level); });
    }
}

// Levels 1..7; the level is dispatched once per call.
template <bool Mirror>
inline void translucent(const uint8_t* s, uint16_t* origin, const int32_t* rows, int width,
                        const uint16_t* palette, int level, const tPixelFormat& f) {
    switch (level) {
    case 1: translucentAt<Mirror, 1>(s, origin, rows, width, palette, f); break;
    case 2: translucentAt<Mirror, 2>(s, origin, rows, width, palette, f); break;
    case 3: translucentAt<Mirror, 3>(s, origin, rows, width, palette, f); break;
    case 4: translucentAt<Mirror, 4>(s, origin, rows, width, palette, f); break;
    case 5: translucentAt<Mirror, 5>(s, origin, rows, width, palette, f); break;
    case 6: translucentAt<Mirror, 6>(s, origin, rows, width, palette, f); break;
    case 7: translucentAt<Mirror, 7>(s, origin, rows, width, palette, f); break;
    default: break;
    }
}

// Lays the shadow colour over the destination at opacity (level + 1) / 8,
// level = byte >> 5.
inline void shadow(const uint8_t* s, uint16_t* origin, const int32_t* rows, int width, const uint16_t* terms,
                   const tPixelFormat& f) {
    walk<false>(s, origin, rows, width, [&](uint16_t& d, uint8_t b) {
        const int k = b >> 5;
        const uint16_t keep = k == 7 ? 0 : keepShare(f, d, 7 - k);
        d = uint16_t(keep + terms[k]);
    });
}

}  // namespace rle
