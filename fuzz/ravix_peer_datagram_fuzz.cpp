// Fuzz target: the online client's peer traffic. Input: byte 0 picks the
// road (even: the game socket; odd: the server socket, where texts and
// their acknowledgements are first enciphered with the room key as a user
// would), the rest is the datagram from the one other player's address.
// Events carry known codes and data no longer than the datagram.
#include "fuzz_support.h"
#include "ravix_fuzz_client.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ravixfuzz::Rig rig;
    if (size < 1 || size > size_t(kRavixMaxDatagram) + 1) return 0;
    rig.reset(true);
    std::vector<uint8_t> datagram(data + 1, data + size);
    const int32_t length = int32_t(datagram.size());
    if ((data[0] & 1) == 0) {
        rig.client.dispatchGameDatagram(datagram.data(), length, ravixfuzz::kPeer, ravixfuzz::kPeerPort);
    } else {
        const int32_t kind = length >= 4 ? loadLe<int32_t>(datagram.data()) : 0;
        if (kind >= 1 && kind <= 3) rig.crypto.encrypt(datagram.data() + 4, length - 4, rig.roomKey);
        rig.client.dispatchServerDatagram(datagram.data(), length, ravixfuzz::kPeer, ravixfuzz::kPeerPort);
    }
    tRavixEvent event;
    while (rig.client.takeEvent(event)) {
        FUZZ_CHECK(event.code >= 1 && event.code <= 43);
        if (event.code == RAVIXEV_PEER_DATA || event.code == RAVIXEV_PEER_DATA_RELIABLE)
            FUZZ_CHECK(loadLe<int32_t>(event.body + kRavixDataLengthAt - 4) == length - 2);
    }
    return 0;
}
