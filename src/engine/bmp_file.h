// The 24-bit BMP files written by screenshots and the film recorder.
#pragma once
#include <cstdint>
#include <vector>

constexpr int kBmpHeaderSize = 54;

// Bytes of one pixel row: 3 per pixel, padded to 4 bytes so that ordinary
// image viewers read the file (widths that are a multiple of 4 need none).
inline int64_t bmpRowBytes(int width) { return (int64_t(width) * 3 + 3) & ~int64_t(3); }
inline int64_t bmpFileSize(int width, int height) { return kBmpHeaderSize + bmpRowBytes(width) * height; }

// The 14-byte file header and 40-byte information header of a bottom-up
// 24-bit image.
std::vector<uint8_t> bmpHeader(int width, int height);
