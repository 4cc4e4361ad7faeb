// The game room over a real LAN session on this machine: a joiner is
// answered, admitted, seated, heard in the chat and sent the start.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/app_state.h"
#include "base/byte_codec.h"
#include "frontend/game_room.h"
#include "net/communication_lib.h"

namespace {

// Plays a host room and a joiner in one process over the loopback address and takes the joiner
// through enumeration, join, admission, chat and start. The host side is a real cGameRoom, while
// the joiner's requests are built by hand from a code and a body. exchange() pumps the room and
// gathers the joiner's mail in one growing list, which find() searches by code. The stages build
// on each other: the port is read after hosting, and the seat follows the join request.
const uint8_t kRoomApp[16] = {'r', 'o', 'o', 'm', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
constexpr uint32_t kLoopback = 0x7F000001;

struct Received {
    int32_t from;
    std::vector<uint8_t> bytes;
    // A message shorter than four bytes counts as code 0 instead of being read past its end.
    int32_t code() const { return bytes.size() >= 4 ? loadLe<int32_t>(bytes.data()) : 0; }
};

// Pumps the host's room and collects what reaches the joiner until `done`
// holds or two seconds pass.
template <class Done>
void exchange(cGameRoom& room, cCommunicationLib& joiner, std::vector<Received>& got, Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!done() && std::chrono::steady_clock::now() < end) {
        room.pumpNewRoom(0);
        int32_t sender = 0, length = 0;
        // Empties the joiner's queue in each round and keeps a copy of the bytes. Notices of the
        // transport itself are dropped, so the list holds players' messages only.
        while (const uint8_t* m = joiner.receive(sender, length))
            if (sender != TRANSPORT_SYSTEM_SENDER) got.push_back({sender, std::vector<uint8_t>(m, m + length)});
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Returns the first match, or null. The pointer leads into `got`, so it holds only until a later
// exchange() appends to the list; the test reads each result before that.
const Received* find(const std::vector<Received>& got, int32_t code) {
    for (const Received& r : got)
        if (r.code() == code) return &r;
    return nullptr;
}

TEST(GameRoomOverTheLan, AJoinerIsAnsweredAdmittedSeatedHeardAndSentTheStart) {
    tLanSettings s;
    // With port 0 the system picks a free port, so the joiner's discovery address is filled in
    // from enumerationPort() once the host is up.
    s.bindAddress = kLoopback, s.hostPort = 0, s.enumWaitMs = 150;
    cCommunicationLib hostLib, joinerLib;
    ASSERT_EQ(hostLib.init(kRoomApp, nullptr, 0, 16), 1);
    ASSERT_EQ(joinerLib.init(kRoomApp, nullptr, 0, 16), 1);
    hostLib.setLanSettings(s);
    ASSERT_EQ(hostLib.openConnection(CONN_LAN, nullptr), 1);

    appState.gameSetup = tGameSetup{};
    appState.isHost = 0, appState.lobbyLaunched = 0, appState.sessionMaxPlayers = 4;
    std::snprintf(appState.playerName, sizeof appState.playerName, "Host");
    cGameRoom room(communicationRoomLink(&hostLib));
    room.text = [](int) { return "%s"; };
    std::vector<std::string> chat;
    room.chatLine = [&](const char* line, uint16_t) { chat.emplace_back(line); };
    tMapInfo map{};
    std::snprintf(map.fileName, sizeof map.fileName, "DUEL.MAP");
    std::snprintf(map.title, sizeof map.title, "Duel");
    map.humanCount = 2, map.playableCount = 2;
    // Slot 0 keeps its zeros, so the map has player 0 on side 0 and player 1 on side 1.
    map.humanSlots[1] = map.playableSlots[1] = {1, 1};
    ASSERT_EQ(room.host("Game", "", map, 0), 1);

    s.discovery = {{kLoopback, hostLib.lanTransport()->enumerationPort()}};
    joinerLib.setLanSettings(s);
    ASSERT_EQ(joinerLib.openConnection(CONN_LAN, nullptr), 1);
    bool joining = true;
    // enumSessions and joinSession run on the test's thread, so a second thread keeps polling the
    // host's transport and the host can answer them.
    std::thread hostSide([&] {
        while (joining) {
            hostLib.lanTransport()->poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    tSessionEntry sessions[kMaxSessionEntries];
    const int found = joinerLib.enumSessions(sessions);
    tJoinSessionParams join;
    join.playerName = "Guest";
    if (found == 1) std::memcpy(join.instance, sessions[0].instance, 16);
    const int joined = found == 1 ? joinerLib.joinSession(join) : 0;
    joining = false;
    // The thread is joined before the first ASSERT on the results: a failed ASSERT returns from
    // the test, and destroying a thread still joinable ends the process.
    hostSide.join();
    ASSERT_EQ(found, 1);
    // The three leading characters fit the lengths of the parts plus 32: '$' is 36, for the four
    // letters each of Game, Host and Duel.
    EXPECT_EQ(std::string(sessions[0].name), "$$$GameHostDuel");
    ASSERT_EQ(joined, 1);
    const int32_t guest = joinerLib.localPlayerId();

    std::vector<Received> got;
    exchange(room, joinerLib, got, [&] { return find(got, ROOMMSG_JOIN_REPLY) != nullptr; });
    const Received* reply = find(got, ROOMMSG_JOIN_REPLY);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->from, 1);
    ASSERT_EQ(reply->bytes.size(), 387u);
    EXPECT_STREQ(reinterpret_cast<const char*>(reply->bytes.data() + 4), "DUEL.MAP");

    uint8_t request[4];
    storeLe<int32_t>(request, ROOMMSG_JOIN_REQUEST);
    ASSERT_EQ(joinerLib.sendGuaranteed(1, request, 4), 1);
    // The room sends the admission before the table, so once the table is here the admission is in
    // the list too.
    exchange(room, joinerLib, got, [&] { return find(got, ROOMMSG_TABLE_JOINED) != nullptr; });
    const Received* admitted = find(got, ROOMMSG_ADMITTED);
    ASSERT_NE(admitted, nullptr);
    EXPECT_EQ(loadLe<int32_t>(admitted->bytes.data() + 4), guest);
    const Received* table = find(got, ROOMMSG_TABLE_JOINED);
    ASSERT_NE(table, nullptr);
    // 4 bytes of code, 2 for game type and pause rule, and 104 for the records, which therefore
    // start at byte 6.
    ASSERT_EQ(table->bytes.size(), 110u);
    tRoomRecord records[kRoomRecords];
    std::memcpy(records, table->bytes.data() + 6, sizeof records);
    EXPECT_EQ(records[0].pos[0].id, 1);
    EXPECT_EQ(records[1].pos[0].state, ROOMPOS_TAKEN);
    EXPECT_EQ(records[1].pos[0].id, guest);

    // The line claims the host's name; the room must show it under the name the session knows for
    // the sender.
    const char line[] = "<Host> hello";
    std::vector<uint8_t> message(4);
    storeLe<int32_t>(message.data(), ROOMMSG_CHAT);
    // sizeof takes the closing zero along, without which the room ignores a chat line.
    message.insert(message.end(), line, line + sizeof line);
    ASSERT_EQ(joinerLib.sendGuaranteed(1, message.data(), int32_t(message.size())), 1);
    exchange(room, joinerLib, got, [&] { return !chat.empty() && chat.back() == "<Guest> hello"; });
    ASSERT_FALSE(chat.empty());
    EXPECT_EQ(chat.back(), "<Guest> hello");

    // Both ready: the host starts and the joiner gets the whole set-up.
    room.records[0].pos[0].ready = room.records[1].pos[0].ready = 1;
    EXPECT_EQ(room.canStart(), 1);
    room.start(0);
    exchange(room, joinerLib, got, [&] { return find(got, ROOMMSG_SETTINGS) != nullptr; });
    const Received* settings = find(got, ROOMMSG_SETTINGS);
    ASSERT_NE(settings, nullptr);
    // 4 bytes of code and the 1068 bytes of the set-up.
    ASSERT_EQ(settings->bytes.size(), 1072u);
    tGameSetup sent;
    std::memcpy(&sent, settings->bytes.data() + 4, sizeof sent);
    ASSERT_EQ(sent.slotCount, 2);
    EXPECT_STREQ(sent.slots[1].name, "Guest");
    EXPECT_EQ(sent.slots[1].netId, guest);
    EXPECT_EQ(sent.slots[1].mapPlayer, 1);
    EXPECT_EQ(sent.peerCount, 2);
}

}  // namespace
