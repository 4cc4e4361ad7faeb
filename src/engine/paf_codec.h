// The PAF frame codec: 4x4 blocks of 12-bit colour indices painted in place
// over the previous picture, and the copy of a finished frame to a surface.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int kPafColours = 4096;
// Each colour is a 2x2 dither pattern: top-left, top-right, bottom-left,
// bottom-right screen pixels.
constexpr int kPafColourTableSize = kPafColours * 4;
constexpr int kPafPaletteBytes = kPafColours * 3;

// Builds the dithered colour table from a palette chunk's 4096 {r, g, b}.
// `redShift`, `greenShift`, `greenBits` describe the screen's 16-bit layout
// (RGB 565: 11, 5, 6; RGB 555: 10, 5, 5).
void buildPafColourTable(const uint8_t* palette, uint16_t* table, int redShift = 11, int greenShift = 5,
                         int greenBits = 6);

// The number of colour indices a frame's opcodes consume, walking them over
// a width x height picture; -1 when the opcode stream runs past the payload.
int64_t countPafFrameIndices(const uint8_t* payload, size_t payloadBytes, int width, int height);

// Updates `frame` (width x height pixels, tightly packed) from one frame
// payload. False, with the picture untouched, when the payload is too short
// for what its opcodes ask (the decoder never reads past it) or the size is
// not whole blocks.
bool decodePafFrame(uint16_t* frame, const uint8_t* payload, size_t payloadBytes, const uint16_t* colours,
                    int width, int height);

// Copies `rows` rows of `width` pixels (width even) from a tightly packed
// frame to a destination whose rows are width x 2 + extraBytesPerRow apart.
void copyPafFrame(const uint16_t* source, uint8_t* destination, int extraBytesPerRow, int width, int rows);
