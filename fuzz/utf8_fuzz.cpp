// Fuzz target: UTF-8 to Latin-1 and back. Input: any bytes.
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // One Latin-1 character per decoded character; each step takes 1..4 bytes.
    const std::string latin1 = plat::utf8ToLatin1(bytes);
    size_t pos = 0;
    size_t characters = 0;
    bool onlyLatin1 = true;
    while (pos < size) {
        const size_t before = pos;
        const uint32_t cp = plat::decodeUtf8(bytes, pos);
        FUZZ_CHECK(pos > before && pos - before <= 4 && pos <= size);
        FUZZ_CHECK(cp == plat::INVALID_CODE_POINT || (cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)));
        // A valid character takes exactly as many bytes as its shortest form.
        if (cp != plat::INVALID_CODE_POINT) {
            const size_t length = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
            FUZZ_CHECK(pos - before == length);
        }
        FUZZ_CHECK(latin1[characters] == (cp <= 0xFF ? char(cp) : '?'));
        if (cp > 0xFF) onlyLatin1 = false;
        ++characters;
    }
    FUZZ_CHECK(latin1.size() == characters);
    // Text that holds only Latin-1 characters survives the round trip;
    // Latin-1 always does.
    if (onlyLatin1) FUZZ_CHECK(plat::latin1ToUtf8(latin1) == bytes);
    FUZZ_CHECK(plat::utf8ToLatin1(plat::latin1ToUtf8(bytes)) == bytes);
    return 0;
}
