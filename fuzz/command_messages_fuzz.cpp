// Fuzz target: the command message decoders and the saved battle information
// block. An accepted order message encodes back to the same bytes; an accepted
// system command is exactly as long as its code says with a sender below 8; a
// refused saved block leaves the block untouched, an accepted one writes back
// the same bytes.
#include <cstring>

#include "battle/commands/bat_info.h"
#include "battle/commands/command_messages.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int32_t length = int32_t(size > 4096 ? 4096 : size);
    tOrderMsg order;
    if (decodeOrderMsg(data, length, order)) {
        uint8_t back[kCommandBufferBytes];
        const bool same = order.count == kSameUnits;
        const int32_t n = encodeOrderMsg(order.order, order.senderByte, order.ids, same ? 0 : order.count, same, back);
        FUZZ_CHECK(n == length && std::memcmp(back, data, size_t(n)) == 0);
    }
    if (checkSystemMsg(data, length)) {
        FUZZ_CHECK(systemMsgLength(data, length) == length && length <= kSystemMsgBytes);
        const int32_t at = systemMsgSenderOffset(data[0]);
        FUZZ_CHECK(at < 0 || senderPlayer(data[at]) < 8);
    }
    tBatInfo info;
    resetBatInfo(info);
    tBatInfo kept = info;
    if (readBatInfo(data, length, info)) {
        uint8_t back[kBatInfoBytes];
        writeBatInfo(info, back);
        FUZZ_CHECK(std::memcmp(back, data, kBatInfoBytes) == 0);
    } else {
        FUZZ_CHECK(std::memcmp(&info, &kept, sizeof info) == 0);
    }
    return 0;
}
