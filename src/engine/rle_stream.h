// The run-length sprite stream: a sequence of runs {int32 head, byte count,
// count pixel bytes}, ended by a head of -1. The head's low 16 bits are rows
// to go down, its high 16 bits (signed) the bytes to move along the row.
#pragma once
#include <cstddef>
#include <cstdint>

// True when the stream at `offset` of the blob ends inside the blob and every
// run stays inside a width x height rectangle of 16-bit pixels. Streams are
// checked once at load, so the drawing loops need no checks of their own.
bool rleStreamFits(const uint8_t* blob, size_t blobSize, size_t offset, int width, int height);
