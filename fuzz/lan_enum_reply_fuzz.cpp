// Fuzz target: a session's answer to an enumeration, as a datagram. An
// accepted reply names a session whose name ends inside its field, and
// encoding it again gives a reply that decodes to the same session.
#include <cstring>

#include "fuzz_support.h"
#include "net/lan_frames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int32_t length = int32_t(size > 1 << 20 ? 1 << 20 : size);
    tLanFrame frame;
    if (!decodeDatagram(data, length, frame)) return 0;
    tLanSessionInfo info;
    if (!decodeEnumReply(frame, info)) return 0;
    FUZZ_CHECK(info.name.size() < size_t(kLanSessionNameBytes) && info.tcpPort != 0);
    FUZZ_CHECK(info.name.find('\0') == std::string::npos);
    const std::vector<uint8_t> again = encodeEnumReply(info);
    tLanFrame frame2;
    tLanSessionInfo back;
    FUZZ_CHECK(decodeDatagram(again.data(), int32_t(again.size()), frame2) && decodeEnumReply(frame2, back));
    FUZZ_CHECK(back.name == info.name && back.players == info.players && back.maxPlayers == info.maxPlayers &&
               std::memcmp(back.instance, info.instance, sizeof info.instance) == 0);
    return 0;
}
