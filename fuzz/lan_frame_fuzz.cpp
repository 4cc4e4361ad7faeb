// Fuzz target: the LAN transport's frame decoder. Input: one datagram, or
// the front of a TCP stream. A frame the decoder accepts lies wholly inside
// the input, and every payload decoder either refuses it or hands out
// fields that fit their limits.
#include <cstring>

#include "fuzz_support.h"
#include "net/lan_frames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int32_t length = int32_t(size > 1 << 20 ? 1 << 20 : size);
    tLanFrame frame;
    if (decodeDatagram(data, length, frame))
        FUZZ_CHECK(frame.payload == data + kLanHeaderBytes && frame.length == length - kLanHeaderBytes);
    const int stream = decodeStreamFrame(data, length, frame);
    if (stream != 1) return 0;
    FUZZ_CHECK(frame.length <= kLanMaxPayload && kLanHeaderBytes + frame.length <= length);
    tLanJoin join;
    if (decodeJoin(frame, join)) FUZZ_CHECK(join.name.size() < size_t(kLanPlayerNameBytes) && join.udpPort != 0);
    tLanAccept accept;
    if (decodeAccept(frame, accept)) {
        FUZZ_CHECK(accept.yourId > 0 && accept.players.size() <= 255);
        for (const tLanPlayerRecord& p : accept.players)
            FUZZ_CHECK(p.id > 0 && p.name.size() < size_t(kLanPlayerNameBytes));
    }
    tLanPlayerRecord record;
    int32_t next = 0, a = 0, b = 0;
    if (decodeAdded(frame, record, next)) FUZZ_CHECK(record.name.size() < size_t(kLanPlayerNameBytes));
    decodeInts(frame, a);
    decodeInts(frame, a, b);
    int32_t sender = 0, messageLength = 0;
    const uint8_t* message = nullptr;
    if (decodeUnreliable(frame, sender, message, messageLength))
        FUZZ_CHECK(sender > 0 && message + messageLength == frame.payload + frame.length &&
                   messageLength <= kLanMaxMessage);
    return 0;
}
