// Fuzz target: the server's public-key blob. Input: the blob, as the public-key
// message carries it. An accepted blob names a key whose session-key blob has
// exactly the size its header promises and never writes past the room given.
#include <cstring>
#include <vector>

#include "base/byte_codec.h"
#include "fuzz_support.h"
#include "net/cryptography_lib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static cCryptographyLib crypto;
    const int32_t length = int32_t(size);
    const int imported = crypto.importKey(data, length);
    FUZZ_CHECK(imported == (crypto.hasImportedKey() ? 1 : 0));
    if (!imported) return 0;

    const uint32_t bits = ByteReader(data, size).u32(12);
    FUZZ_CHECK(bits % 8 == 0 && size >= kPublicKeyBlobHeader + bits / 8);
    constexpr int32_t kMessage = 30;
    constexpr int32_t kRoom = 256;  // what the login request leaves for the blob
    constexpr uint8_t kGuard = 0x5A;
    std::vector<uint8_t> buffer(kMessage + kRoom + 1, kGuard);
    int32_t blobLength = kRoom;
    const int made = crypto.makeSessionKey(buffer.data(), kMessage, blobLength);
    FUZZ_CHECK(blobLength == kSimpleBlobHeader + int32_t(bits / 8));
    if (made) FUZZ_CHECK(blobLength <= kRoom && buffer[kMessage] == 1 && buffer[kMessage + 4] == 0x01);
    FUZZ_CHECK(buffer[kMessage + kRoom] == kGuard);
    return 0;
}
