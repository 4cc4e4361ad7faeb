// Fuzz target: a macro line of any bytes and length. It changes at most the
// one macro its number names, keeps 159 characters, and leaves every
// macro ended within its 160 bytes.
#include "chat_fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ChatFuzzWorld& w = ChatFuzzWorld::get();
    // The settings file's bytes need not be ended: start from any of them.
    for (size_t i = 0; i < sizeof w.settings.reserved; ++i) w.settings.reserved[i] = 'r';
    const tPlayerSettings before = w.settings;
    const std::string line = fuzzLine(data, size);
    storeChatMacro(line.c_str());
    int changed = 0;
    for (int n = 1; n <= kChatMacros; ++n) {
        const size_t at = size_t(n - 1) * kChatMacroBytes;
        if (std::memcmp(before.reserved + at, w.settings.reserved + at, kChatMacroBytes) != 0) ++changed;
        char text[kChatMacroBytes];
        chatMacro(w.settings, n, text);
        FUZZ_CHECK(std::strlen(text) <= 159);
    }
    FUZZ_CHECK(changed <= 1);
    return 0;
}
