// Fuzz target: a whole saved game as the load's check pass reads it.
// Input: the file's bytes (header, then the body).
// The check pass walks every block with a bounded cursor and changes nothing:
// it must never read outside the input, whatever the counts say.
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "save/save_control.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tSaveHeader header;
    if (!decodeSaveHeader(data, size, header)) return 0;
    const size_t body = size - size_t(kSaveHeaderSize);
    // The load refuses a body whose length is not the header's.
    if (header.bodySize < 0 || size_t(header.bodySize) != body) return 0;
    static cSaveControl control;
    std::string error;
    const bool ok = control.checkBody(data + kSaveHeaderSize, body, 0, error);
    FUZZ_CHECK(ok == error.empty());
    return 0;
}
