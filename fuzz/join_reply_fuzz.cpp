// Fuzz target: the host's answer to a joining machine. An accepted reply
// names its map and save with plain names that end inside their fields and
// keeps its track and difficulty in range; encoding it again gives the same
// reply.
#include <cstring>

#include "frontend/join.h"
#include "fuzz_support.h"
#include "platform/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int32_t length = int32_t(size > 1 << 20 ? 1 << 20 : size);
    joinwire::tJoinReply reply;
    if (!joinwire::decodeJoinReply(data, length, reply)) return 0;
    FUZZ_CHECK(strnlen(reply.mapName, sizeof reply.mapName) < sizeof reply.mapName);
    FUZZ_CHECK(strnlen(reply.saveName, sizeof reply.saveName) < sizeof reply.saveName);
    FUZZ_CHECK(plat::isPlainName(reply.mapName));
    FUZZ_CHECK(!reply.saveName[0] || plat::isPlainName(reply.saveName));
    FUZZ_CHECK(reply.campaignTrack <= 3 && reply.fromSave <= 1 && reply.aiDifficulty <= 2);
    uint8_t again[joinwire::kJoinReplyBytes] = {};
    joinwire::encodeJoinReply(reply, again);
    joinwire::tJoinReply back;
    FUZZ_CHECK(joinwire::decodeJoinReply(again, joinwire::kJoinReplyBytes, back) == 1);
    FUZZ_CHECK(std::strcmp(back.mapName, reply.mapName) == 0 && std::strcmp(back.saveName, reply.saveName) == 0);
    FUZZ_CHECK(back.savedTick == reply.savedTick && std::memcmp(back.mapId, reply.mapId, 16) == 0);
    return 0;
}
