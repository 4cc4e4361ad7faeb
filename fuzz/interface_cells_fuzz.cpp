// Fuzzes the interface cells reader: a refused section leaves the decoded
// cells untouched; an accepted one encodes back to the same bytes and every
// row and range it holds lies on the screen.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "battle/screen/screen_composition.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto cells = std::make_unique<tInterfaceCells>();
    cells->panelRows = 7;
    if (!decodeInterfaceCells(data, size, *cells)) {
        if (cells->panelRows != 7) std::abort();
        return 0;
    }
    if (encodeInterfaceCells(*cells) != std::vector<uint8_t>(data, data + size)) std::abort();
    for (int c = 0; c < kScreenColumns; ++c)
        if (cells->rowLast[c] >= kScreenRows || cells->rowFirstShown[c] >= kScreenRows) std::abort();
    if (cells->boxFirstColumn + cells->boxColumns > kScreenColumns) std::abort();
    // Adopting it indexes the screen's tables with what it holds.
    auto video = std::make_unique<cVideoControl>();
    video->setup(2);
    video->adoptInterfaceCells(*cells);
    return 0;
}
