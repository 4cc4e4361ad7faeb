// Fuzz target: the game room's messages and session notices through both
// room pumps, on the host and on a joined machine.
// Input: one byte (bit 0: this machine hosts, bit 1: a saved-game room), then
// messages, each {byte sender id, uint16 length, bytes}.
// Whatever arrives, the table keeps its states, marks and sides in range,
// nobody holds two positions, and the set-up keeps its counts.
#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "base/app_state.h"
#include "base/byte_codec.h"
#include "frontend/game_room.h"
#include "fuzz_support.h"

namespace {

// Messages wait here, outside the link, because the room takes ownership of the FuzzLink while the
// fuzz loop still has to fill the inbox and see when it is empty. The session is declared before
// the room, so it outlives the link's reference to it.
struct FuzzSession {
    std::deque<std::pair<int32_t, std::vector<uint8_t>>> inbox;
    // Owns the bytes last handed out by receive(), whose pointer holds only until the next message
    // replaces them.
    std::vector<uint8_t> current;
};

class FuzzLink final : public cRoomLink {
public:
    explicit FuzzLink(FuzzSession& s) : s_(s) {}
    int32_t localPlayerId() override { return 1; }
    int32_t connectionKind() override { return CONN_LAN; }
    int hostSession(const tHostSessionParams&) override { return 1; }
    int hostLobbySession(const char*, int32_t) override { return 0; }
    int updatePlayerList(tPlayerEntry* out) override {
        // The second and third names differ only in case. Sender bytes other than 1 to 3 belong to
        // nobody in this list.
        static const tPlayerEntry players[3] = {{"Host", 1}, {"Bea", 2}, {"bea", 3}};
        // A null `out` asks for the count alone; otherwise the caller needs room for three
        // entries.
        if (out) std::memcpy(out, players, sizeof players);
        return 3;
    }
    int sendGuaranteed(int32_t, const void*, int32_t length) override { return length >= 4 && length <= 4096; }
    const uint8_t* receive(int32_t& sender, int32_t& length) override {
        if (s_.inbox.empty()) return nullptr;
        sender = s_.inbox.front().first;
        s_.current = std::move(s_.inbox.front().second);
        s_.inbox.pop_front();
        length = int32_t(s_.current.size());
        // An empty vector may give a null data(), which would read as "no message"; reserving a
        // byte lets a zero-length message arrive as one.
        s_.current.reserve(1);
        return s_.current.data();
    }
    void setMaxPlayers(int32_t) override {}
    void closeSessionToJoin() override {}
    void setSessionStatus(int32_t) override {}
    int startFileTransfer(int32_t, const char*) override { return 0; }
    void cancelFileTransfer() override {}
    int32_t fileTransferState(int32_t*) override { return 0; }
    int fileMessage(int32_t, const uint8_t*, int32_t) override { return 0; }

private:
    FuzzSession& s_;
};

void checkRoom(cGameRoom& room) {
    FUZZ_CHECK(room.gameType >= 0 && room.gameType <= 4 && room.pauseRule >= 0 && room.pauseRule <= 4);
    std::vector<int32_t> seated;
    for (const tRoomRecord& r : room.records) {
        FUZZ_CHECK(r.side <= 1);
        for (const tRoomPosition& p : r.pos) {
            FUZZ_CHECK(p.state <= ROOMPOS_COMPUTER && p.ready <= 1);
            // Id 0 is left out, so several taken positions may carry it without counting as
            // duplicates.
            if (p.state == ROOMPOS_TAKEN && p.id != 0) seated.push_back(int32_t{p.id});
        }
    }
    // The host's own table never seats one player twice (a joined machine
    // shows the host's table as it comes).
    if (appState.isHost)
        for (size_t i = 0; i < seated.size(); ++i)
            for (size_t j = i + 1; j < seated.size(); ++j) FUZZ_CHECK(seated[i] != seated[j]);
    const tGameSetup& s = appState.gameSetup;
    // Checked before the loop below, which indexes the slots by slotCount.
    FUZZ_CHECK(s.slotCount <= kPlayerSlots && s.peerCount >= 0 && s.peerCount <= 16);
    for (int i = 0; i < s.slotCount; ++i) FUZZ_CHECK(std::memchr(s.slots[i].name, 0, sizeof s.slots[i].name));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool host = data[0] & 1, saved = data[0] & 2;
    FuzzSession session;
    cGameRoom room(std::make_unique<FuzzLink>(session));
    room.text = [](int) { return "%s %s"; };
    room.askYesNo = [](const char*) { return true; };
    tMapInfo map{};
    map.humanCount = 4, map.playableCount = 2, map.otherCount = 1;
    for (uint8_t i = 0; i < 4; ++i) map.humanSlots[i] = map.playableSlots[i] = {i, uint8_t(i & 1)};
    // appState outlives a run, so the set-up is rebuilt for each input.
    appState.gameSetup = tGameSetup{};
    appState.gameSetup.fromSave = saved;
    appState.gameSetup.slotCount = 2;
    std::strcpy(appState.gameSetup.slots[0].name, "Host");
    std::strcpy(appState.gameSetup.slots[1].name, "Bea");
    appState.gameSetup.slots[1].mapPlayer = 1;
    appState.lobbyLaunched = 0;
    std::strcpy(appState.playerName, "Host");
    FUZZ_CHECK(room.host("Game", "", map, saved) == 1);
    // Both cases start from a hosted room. The joined one is then switched over, with player 2 as
    // host and the link's own id 1 as local, so this must follow host().
    if (!host) appState.isHost = 0, room.hostId = 2, room.localId = 1;
    size_t at = 1;
    while (at + 3 <= size) {
        const int32_t sender = data[at];
        // A length beyond the input is cut to what is left: with size 10, at 1 and a stated 500,
        // it becomes 6 and `at` ends at 10. The loop's condition keeps the subtraction from
        // wrapping.
        const size_t length = std::min<size_t>(loadLe<uint16_t>(data + at + 1), size - at - 3);
        session.inbox.emplace_back(sender, std::vector<uint8_t>(data + at + 3, data + at + 3 + length));
        at += 3 + length;
    }
    // The bound ends the run even if a pump leaves messages waiting; the pump's argument
    // alternates between 0 and 1.
    for (int guard = 0; guard < 64 && !session.inbox.empty(); ++guard) {
        saved ? room.pumpSavedRoom(guard & 1) : room.pumpNewRoom(guard & 1);
        checkRoom(room);
    }
    // start() is called whatever canStart() answers, and the table must still pass the checks
    // afterwards.
    if (host) room.canStart(), room.start(saved), checkRoom(room);
    return 0;
}
