// Fuzz target: a typed line as a private-message command. A request that
// leaves keeps the user name within 31 characters and the text within 511,
// both ended, and carries the private-text code.
#include "chat_fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ChatFuzzWorld& w = ChatFuzzWorld::get();
    w.clearHistory();
    w.posted.clear();
    const std::string line = fuzzLine(data, size);
    const int handled = sendOnlineMessage(line.c_str());
    FUZZ_CHECK(handled == 0 || handled == 1);
    FUZZ_CHECK(w.posted.size() <= size_t(handled));
    for (const std::vector<uint8_t>& r : w.posted) {
        int32_t code;
        std::memcpy(&code, r.data(), sizeof code);
        FUZZ_CHECK(code == ONLINE_REQUEST_PRIVATE_TEXT);
        FUZZ_CHECK(r[kOnlineNameAt + kOnlineNameChars] == 0 && r[kOnlineNameAt] != 0);
        FUZZ_CHECK(r[kOnlineTextAt + kOnlineTextChars] == 0 && r[kOnlineTextAt] != 0);
    }
    w.checkHistory("");
    return 0;
}
