// Fuzz target: a whole saved game as the load's check pass reads it.
// Input: the file's bytes (header, then the body).
// The check pass walks every block with a bounded cursor and changes nothing:
// it must never read outside the input, whatever the counts say. It runs
// over a running battle (save_body_world.h), so every block's check has the
// objects it checks against.
#include <string>

#include "app/save_hooks.h"
#include "fuzz_support.h"
#include "save/save_control.h"
#include "save_body_world.h"
#include "world/sync/world_checksum.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    saveBodyBattle();
    tSaveHeader header;
    if (!decodeSaveHeader(data, size, header)) return 0;
    const size_t body = size - size_t(kSaveHeaderSize);
    // The load refuses a body whose length is not the header's.
    if (header.bodySize < 0 || size_t(header.bodySize) != body) return 0;
    const cSaveControl& control = currentSaveControl();
    const uint64_t before = worldChecksum();
    std::string error;
    const bool ok = control.checkBody(data + kSaveHeaderSize, body, 0, error);
    FUZZ_CHECK(ok == error.empty());
    FUZZ_CHECK(worldChecksum() == before);
    return 0;
}
