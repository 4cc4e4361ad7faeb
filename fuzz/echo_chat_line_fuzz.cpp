// Fuzz target: a received chat text of any bytes from any player and
// controller, with a sender's name that need not end in its field. Every
// shown line starts with the sender's prefix and keeps within 119 characters.
#include "chat_fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 34) return 0;
    ChatFuzzWorld& w = ChatFuzzWorld::get();
    w.clearHistory();
    std::memcpy(w.table.info(2)->name, data + 2, 32);
    const int32_t player = int8_t(data[0]) % 5;  // -1 the local one, 3 and 4 no such player
    const int32_t controller = data[1] & 1;
    const std::string text = fuzzLine(data + 34, size - 34);
    echoChatLine(text.c_str(), player, controller);
    char name[kChatNameBytes];
    humanName(player, controller, name);
    FUZZ_CHECK(std::strlen(name) < size_t(kChatNameBytes));
    w.checkHistory(text.empty() ? "" : "<" + std::string(name) + "> ");
    return 0;
}
