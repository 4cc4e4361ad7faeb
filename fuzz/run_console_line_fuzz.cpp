// Fuzz target: a typed line through the console, confirmed or not, in a
// single-player game, a multiplayer game of the first kind or another. What
// it leaves in the pending command is a well-formed system command, and the
// chat macros stay ended within their bytes.
#include "battle/commands/multi.h"
#include "chat_fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    ChatFuzzWorld& w = ChatFuzzWorld::get();
    static tGameSetup setup;
    static cMulti commands;
    setup = {};
    setup.singlePlayer = data[0] & 1;
    setup.gameType = (data[0] >> 1) & 1;
    commands.bind(&setup, nullptr, nullptr, w.view.get());
    multi = &commands;
    std::memset(w.view->pendingSystemCommand.bytes, 0, kSystemMsgBytes);
    const std::string line = fuzzLine(data + 1, size - 1);
    FUZZ_CHECK(runConsoleLine(line.c_str(), (data[0] >> 2) & 3) == 1);
    const uint8_t* m = w.view->pendingSystemCommand.bytes;
    if (m[0] != 0) FUZZ_CHECK(checkSystemMsg(m, systemMsgLength(m, kSystemMsgBytes)) == 1);
    for (int n = 1; n <= kChatMacros; ++n) {
        char text[kChatMacroBytes];
        chatMacro(w.settings, n, text);
        FUZZ_CHECK(std::strlen(text) < size_t(kChatMacroBytes));
    }
    w.posted.clear();
    multi = nullptr;
    return 0;
}
