// The display's 16-bit pixel format: component positions, conversion from
// RGB 565 and the blend masks the blitters use to mix colours.
#pragma once
#include <cstdint>

struct tPixelFormat {
    uint32_t redMask = 0xF800, greenMask = 0x07E0, blueMask = 0x001F;
    int redShift = 11, greenShift = 5, blueShift = 0, greenBits = 6;
    bool convert565 = false;  // the display is not RGB 565
    uint16_t maskHalf = 0x7BEF, maskQuarter = 0x39E7, maskEighth = 0x18E3;

    // Analyses the three component masks of a 16-bit RGB display.
    static tPixelFormat fromMasks(uint32_t red, uint32_t green, uint32_t blue);
    static tPixelFormat rgb565() { return fromMasks(0xF800, 0x07E0, 0x001F); }
    static tPixelFormat rgb555() { return fromMasks(0x7C00, 0x03E0, 0x001F); }

    // An RGB 565 colour in this format.
    uint16_t fromRgb565(uint16_t v) const;
    // 8-bit components of a pixel in this format (low bits zero, as the
    // screenshots and films write them).
    void toRgb888(uint16_t v, uint8_t& r, uint8_t& g, uint8_t& b) const;

    uint16_t half(uint16_t v) const { return uint16_t((v >> 1) & maskHalf); }
    uint16_t quarter(uint16_t v) const { return uint16_t((v >> 2) & maskQuarter); }
    uint16_t eighth(uint16_t v) const { return uint16_t((v >> 3) & maskEighth); }
};
