// Fuzz target: online events (1,576-byte records) through the login's poll,
// the menu's pump and the waiting boxes' polls. The room list's count stays
// within its 24 entries, each room name ends inside its field, and what the
// login's poll keeps never grows past its ring.
#include <algorithm>
#include <cstring>
#include <deque>

#include "frontend/connections.h"
#include "frontend/menu.h"
#include "base/app_state.h"
#include "fuzz_support.h"

namespace {

class FuzzNetwork : public cMenuNetwork {
public:
    int nextOnlineEvent(tRavixEvent& e) override { return take(e); }
    int takeEvent(tRavixEvent& e) override { return take(e); }
    int32_t playerIdByName(const char*) override { return 0; }
    int isLoggedIn() override { return 1; }
    int take(tRavixEvent& e) {
        if (events.empty()) return 0;
        e = events.front();
        events.pop_front();
        return 1;
    }
    std::deque<tRavixEvent> events;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzNetwork network;
    static cMenu fuzzMenu;
    menuNetwork = &network;
    menu = &fuzzMenu;
    appState.onlineAvailable = 1;
    if (size < 2) return 0;
    fuzzMenu.pendingRequest = data[0] % 32;
    fuzzMenu.currentScreen = data[1] % 32;
    data += 2, size -= 2;
    network.events.clear();
    for (size_t at = 0; at < size && network.events.size() < 64; at += sizeof(tRavixEvent)) {
        tRavixEvent e = {};
        std::memcpy(&e, data + at, std::min(sizeof e, size - at));
        network.events.push_back(e);
    }
    int round = 0;
    while (!network.events.empty() || keptOnlineEvents() > 0) {
        switch (round++ % 5) {
            case 0: loginPollCallback(); break;
            case 1: pumpOnlineEvents(fuzzMenu); break;
            case 2: onlinePollCallback(); break;
            case 3: joinGamePollCallback(); break;
            default: createGamePollCallback(); break;
        }
        FUZZ_CHECK(menuOnline.roomCount >= 0 && menuOnline.roomCount <= kMaxRoomEntries);
        FUZZ_CHECK(keptOnlineEvents() <= kKeptEvents);
        FUZZ_CHECK(round < 1000);
    }
    for (int i = 0; i < kMaxRoomEntries; ++i)
        FUZZ_CHECK(strnlen(reinterpret_cast<const char*>(menuOnline.rooms + i * kRoomEntryBytes), 32) < 32);
    return 0;
}
