// Pixel-format analysis and colour conversion for 16-bit displays.
#include "engine/pixel_format.h"

#include <bit>

namespace {

int trailingZeros(uint32_t mask) { return mask ? std::countr_zero(mask) : 0; }

// The mask with `count` bits cleared from each of the three positions.
uint16_t clearBits(int redBit, int greenBit, int blueBit, int count) {
    uint32_t m = 0xFFFF;
    for (int i = 0; i < count; ++i) {
        m &= ~(1u << (redBit + i));
        m &= ~(1u << (greenBit + i));
        m &= ~(1u << (blueBit + i));
    }
    return uint16_t(m);
}

}  // namespace

tPixelFormat tPixelFormat::fromMasks(uint32_t red, uint32_t green, uint32_t blue) {
    tPixelFormat f;
    f.redMask = red;
    f.greenMask = green;
    f.blueMask = blue;
    f.convert565 = !(red == 0xF800 && green == 0x07E0 && blue == 0x001F);
    f.redShift = trailingZeros(red);
    f.greenShift = trailingZeros(green);
    f.blueShift = trailingZeros(blue);
    f.greenBits = green ? std::countr_one(green >> f.greenShift) : 0;
    // Red and blue are taken as 5 bits wide; the masks clear the top bits of
    // each component after a shift so neighbours do not bleed into each other.
    const int gTop = f.greenShift + f.greenBits;
    f.maskHalf = clearBits(f.redShift + 4, gTop - 1, f.blueShift + 4, 1);
    f.maskQuarter = clearBits(f.redShift + 3, gTop - 2, f.blueShift + 3, 2);
    f.maskEighth = clearBits(f.redShift + 2, gTop - 3, f.blueShift + 2, 3);
    return f;
}

uint16_t tPixelFormat::fromRgb565(uint16_t v) const {
    if (!convert565) return v;
    const uint32_t red = v >> 11;
    const uint32_t green = greenBits == 6 ? (v >> 5) & 63 : (v >> 6) & 31;
    const uint32_t blue = v & 31;
    return uint16_t((blue << blueShift) | (green << greenShift) | (red << redShift));
}

void tPixelFormat::toRgb888(uint16_t v, uint8_t& r, uint8_t& g, uint8_t& b) const {
    b = uint8_t((v >> blueShift) << 3);
    g = uint8_t(((v >> greenShift) & (greenBits == 6 ? 63 : 31)) << (8 - greenBits));
    r = uint8_t((v >> redShift) << 3);
}
