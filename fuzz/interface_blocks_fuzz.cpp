// Fuzz target: the interface blocks of a saved game (bookmarks, message boxes,
// recipients, message lines, history, clock, status box).
// Input: one byte choosing the block, then the block's bytes.
// The check reads only inside the input; a block it passes loads (into the
// empty objects a headless battle stands for) and ends where the check ended.
#include <cstdint>
#include <cstdlib>

#include "fuzz_support.h"
#include "save/save_blocks_interface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const tSaveBlockEntry* const blocks[] = {&kBookmarkSaveBlock, &kMessageBoxSaveBlock, &kRecipientSaveBlock,
                                                    &kMessageLineSaveBlock, &kHistorySaveBlock, &kClockSaveBlock,
                                                    &kStatusBoxSaveBlock};
    if (size < 1) return 0;
    const tSaveBlockEntry& block = *blocks[data[0] % (sizeof blocks / sizeof blocks[0])];
    tSaveCursor check{ByteReader(data + 1, size - 1)};
    if (!block.check(check)) return 0;
    FUZZ_CHECK(check.ok());
    tSaveCursor load{ByteReader(data + 1, size - 1)};
    FUZZ_CHECK(block.load(load));
    FUZZ_CHECK(load.at == check.at);
    return 0;
}
