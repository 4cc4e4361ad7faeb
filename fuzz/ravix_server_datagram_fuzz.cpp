// Fuzz target: the online client's server-socket dispatcher, after
// decryption. Input: byte 0 picks the request that waits (0..23; types the
// gate refuses leave none), the rest is a datagram in its plain form; a
// server message (kind 0) is enciphered with the session's key first, as the
// server would. Every event raised carries a known code; nothing reads or
// writes outside the datagram.
#include "fuzz_support.h"
#include "ravix_fuzz_client.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ravixfuzz::Rig rig;
    if (size < 1 || size > size_t(kRavixMaxDatagram) + 1) return 0;
    rig.reset(data[0] & 0x80);
    const int32_t type = data[0] & 0x1F;
    if (type != 0) rig.client.postRequest(makeRavixRequest(type));
    std::vector<uint8_t> datagram(data + 1, data + size);
    if (datagram.size() >= 4 && loadLe<int32_t>(datagram.data()) == 0) {
        rig.server(datagram);
    } else {
        rig.client.dispatchServerDatagram(datagram.data(), int32_t(datagram.size()), ravixfuzz::kServer,
                                          kRavixServerPort);
    }
    rig.drain();
    std::vector<tRavixUser> users;
    FUZZ_CHECK(rig.client.userList(users) <= kRavixMaxUsers);
    for (const tRavixUser& u : users) FUZZ_CHECK(std::memchr(u.name, 0, sizeof u.name) != nullptr);
    return 0;
}
