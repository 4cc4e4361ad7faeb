// The communication library: each message is returned once; the online
// branch turns the client's events into the same notices as the LAN
// transport's, addresses players by name and sends to all for target 0.
#include "net/communication_lib.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <string>
#include <thread>

#include "base/byte_codec.h"

namespace {

// Every library in these tests starts with these same 16 bytes, the LAN host and joiner included.
constexpr uint8_t kCommApp[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};

// The online client as the library sees it: scripted events and players,
// and a record of what was sent to whom.
struct FakeOnlineClient final : cOnlineGameClient {
    // Scripted events go in at the back and takeEvent takes them from the front, so they reach the
    // library in script order. What is left here shows how far the library has read.
    std::deque<tRavixEvent> events;
    // Scripted events do not change this list: Ann stays in it after she is lost and Bob is never
    // added. The library's answers after such events therefore cannot come from rereading it.
    std::vector<tOnlinePlayer> game;
    struct tSent {
        std::string to;  // "" for all
        bool reliable;
        std::vector<uint8_t> bytes;
    };
    std::vector<tSent> sent;

    // With nothing queued, the caller's event is left as it was.
    int takeEvent(tRavixEvent& event) override {
        if (events.empty()) return 0;
        event = events.front();
        events.pop_front();
        return 1;
    }
    int gamePlayers(std::vector<tOnlinePlayer>& out) override {
        out = game;
        return int(out.size());
    }
    int sendGameData(const void* data, int32_t length, const char* user) override {
        return record(data, length, user, false);
    }
    int sendGameDataReliable(const void* data, int32_t length, const char* user) override {
        return record(data, length, user, true);
    }
    // Both sends end here and differ only in the flag. A null user is stored as "", and the bytes
    // are copied so that a test can inspect them after the caller's buffer is gone.
    int record(const void* data, int32_t length, const char* user, bool reliable) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        sent.push_back({user ? user : "", reliable, std::vector<uint8_t>(p, p + length)});
        return 1;
    }
    void player(const char* name, int32_t id) {
        tOnlinePlayer p = {};
        std::strncpy(p.name, name, sizeof p.name - 1);
        p.id = id;
        game.push_back(p);
    }
    // An event carries either an id or data: with data given, the id argument is ignored, so
    // callers pass 0. The name constants' offsets are four more than the index into body, hence
    // each - 4.
    void event(int32_t code, const char* name, int32_t id, const std::string& data = "") {
        tRavixEvent e;
        std::memset(&e, 0, sizeof e);
        e.code = code;
        // The copy stops one byte short of the field, and the memset above leaves that byte zero,
        // so even a name that is too long stays terminated.
        std::strncpy(reinterpret_cast<char*>(e.body), name, kRavixNameBytes - 1);
        if (data.empty()) {
            storeLe<int32_t>(e.body + kRavixIdAt - 4, id);
        } else {
            std::memcpy(e.body + kRavixDataAt - 4, data.data(), data.size());
            storeLe<int32_t>(e.body + kRavixDataLengthAt - 4, int32_t(data.size()));
        }
        events.push_back(e);
    }
};

struct OnlineCommTest : ::testing::Test {
    // Declared before comm, which is given a pointer to it: members are destroyed in reverse
    // order, so the client outlives the library.
    FakeOnlineClient client;
    cCommunicationLib comm;

    void SetUp() override {
        // The players must be scripted before hostSession, which fails online when the local name
        // is not among them.
        client.player("Me", 11);
        client.player("Ann", 12);
        ASSERT_EQ(comm.init(kCommApp, &client, 0, 16), 1);
        ASSERT_EQ(comm.openConnection(CONN_ONLINE, nullptr), 1);
        tHostSessionParams host;
        host.playerName = "me";  // names compare without regard to case
        ASSERT_EQ(comm.hostSession(host), 1);
    }
};

TEST_F(OnlineCommTest, PlayersLeavingAndJoiningArriveAsTheTransportsNotices) {
    // Two different codes mean a departure, a lost peer and a player who left; both must come out
    // as TRANSPORT_PLAYER_DESTROYED.
    client.event(RAVIXEV_PEER_LOST, "Ann", 12);
    client.event(RAVIXEV_GAME_PLAYER_JOINED, "Bob", 13);
    client.event(RAVIXEV_GAME_PLAYER_LEFT, "Bob", 13);
    const struct {
        int32_t kind, id;
        const char* name;
    } expected[] = {{TRANSPORT_PLAYER_DESTROYED, 12, "Ann"},
                    {TRANSPORT_PLAYER_CREATED, 13, "Bob"},
                    {TRANSPORT_PLAYER_DESTROYED, 13, "Bob"}};
    for (const auto& e : expected) {
        int32_t from = -1, length = 0;
        const uint8_t* m = comm.receive(from, length);
        ASSERT_NE(m, nullptr) << e.name;
        EXPECT_EQ(from, TRANSPORT_SYSTEM_SENDER);
        ASSERT_EQ(length, kTransportNamedNoticeBytes);
        // A named notice holds the kind at byte 0, the id at byte 4 and the terminated name from
        // byte 8.
        EXPECT_EQ(loadLe<int32_t>(m), e.kind);
        EXPECT_EQ(loadLe<int32_t>(m + 4), e.id);
        EXPECT_STREQ(reinterpret_cast<const char*>(m + 8), e.name);
    }
    int32_t from = 0, length = 0;
    EXPECT_EQ(comm.receive(from, length), nullptr);
    // Ann's row went with her; Bob came and went.
    EXPECT_EQ(comm.playerIdByName("Ann"), 0);
    EXPECT_EQ(comm.playerIdByName("Bob"), 0);
}

TEST_F(OnlineCommTest, TargetZeroGoesToEveryoneAndAnIdGoesByItsName) {
    const uint8_t bytes[3] = {1, 2, 3};
    EXPECT_EQ(comm.sendGuaranteed(0, bytes, 3), 1);
    EXPECT_EQ(comm.send(12, bytes, 3), 1);
    EXPECT_EQ(comm.send(99, bytes, 3), 0);  // nobody has that id
    // Three sends but two records: the one to id 99 was refused before it reached the client.
    ASSERT_EQ(client.sent.size(), 2u);
    EXPECT_EQ(client.sent[0].to, "");
    EXPECT_TRUE(client.sent[0].reliable);
    EXPECT_EQ(client.sent[1].to, "Ann");
    EXPECT_FALSE(client.sent[1].reliable);
}

TEST_F(OnlineCommTest, GameDataComesFromTheSendersIdAndOtherEventsWaitForTheFrontEnd) {
    // The event's id is not filled in here, so the 12 expected below can only come from looking up
    // the name Ann.
    client.event(RAVIXEV_PEER_DATA, "Ann", 0, "hello");
    client.event(RAVIXEV_PEER_DATA_RELIABLE, "Stranger", 0, "ignored");
    client.event(25, "room list", 0);
    int32_t from = 0, length = 0;
    const uint8_t* m = comm.receive(from, length);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(from, 12);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m), size_t(length)), "hello");
    // This call gets past the stranger's data, which is dropped, and event 25, which is no message
    // but must still be there for nextOnlineEvent.
    EXPECT_EQ(comm.receive(from, length), nullptr);
    tRavixEvent e;
    ASSERT_EQ(comm.nextOnlineEvent(e), 1);
    EXPECT_EQ(e.code, 25);
    EXPECT_EQ(comm.nextOnlineEvent(e), 0);
    // The fake leaves the event alone when its queue is empty, so it is nextOnlineEvent that
    // clears the old 25.
    EXPECT_EQ(e.code, 0);
}

// More game data and departures wait in the client than the ring holds:
// every one arrives, in order, and the rest stay with the client meanwhile.
TEST_F(OnlineCommTest, EventsBeyondAFullRingWaitInTheClientAndNoneIsLost) {
    for (int i = 0; i < 24; ++i)
        client.event(i % 2 ? RAVIXEV_PEER_DATA_RELIABLE : RAVIXEV_PEER_DATA, "Ann", 0, "m" + std::to_string(i));
    // The departure is queued last and must stay last: if it overtook the data, Ann's row would be
    // gone and her remaining messages would have no known sender.
    client.event(RAVIXEV_GAME_PLAYER_LEFT, "Ann", 12);
    std::vector<std::string> got;
    int32_t from = 0, length = 0;
    while (const uint8_t* m = comm.receive(from, length)) {
        // Checked on the first message only, when the library has filled its ring once; later the
        // client's queue rightly runs empty.
        if (got.empty()) {
            EXPECT_FALSE(client.events.empty()) << "the client still holds what the ring cannot";
        }
        // The sender tells a notice from game data. The departure becomes "left 12", from the id
        // at byte 4.
        got.push_back(from == TRANSPORT_SYSTEM_SENDER ? "left " + std::to_string(loadLe<int32_t>(m + 4))
                                                      : std::string(reinterpret_cast<const char*>(m), size_t(length)));
    }
    ASSERT_EQ(got.size(), 25u);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(got[size_t(i)], "m" + std::to_string(i));
    EXPECT_EQ(got.back(), "left 12");
}

TEST(OnlineComm, TheServicesEventsReachTheMenuBeforeAnyConnectionOpens) {
    // Logged in on the connection screen, the player chats and lists rooms
    // with no connection open yet; an open local network keeps them out.
    FakeOnlineClient client;
    cCommunicationLib comm;
    ASSERT_EQ(comm.init(kCommApp, &client, 0, 16), 1);
    // Ann is not among the fake's players here; this event is passed on without a roster.
    client.event(31, "Ann", 0, "hello room");
    tRavixEvent e;
    ASSERT_EQ(comm.nextOnlineEvent(e), 1);
    EXPECT_EQ(e.code, 31);
    ASSERT_EQ(comm.openConnection(CONN_LAN, nullptr), 1);
    client.event(25, "room list", 0);
    EXPECT_EQ(comm.nextOnlineEvent(e), 0);
    comm.close();
}

TEST(OnlineComm, HostingNeedsTheLocalNameAmongTheGamesPlayers) {
    FakeOnlineClient client;
    client.player("Ann", 12);
    cCommunicationLib comm;
    ASSERT_EQ(comm.init(kCommApp, &client, 0, 16), 1);
    ASSERT_EQ(comm.openConnection(CONN_ONLINE, nullptr), 1);
    tHostSessionParams host;
    host.playerName = "Me";
    EXPECT_EQ(comm.hostSession(host), 0);
    EXPECT_EQ(comm.openConnection(CONN_SERIAL, nullptr), 0);
}

// Over the LAN: each message comes back once, through either receive.
TEST(LanComm, ReceiveHandsOutEachMessageOnce) {
    tLanSettings s;
    s.bindAddress = 0x7F000001;
    // No port is fixed, so the joiner's discovery entry can be filled in only after the host is
    // up, from its enumerationPort.
    s.hostPort = 0;
    s.enumWaitMs = 150;
    s.joinWaitMs = 30000;  // a bound: the host's answer ends the wait
    cCommunicationLib host, joiner;
    ASSERT_EQ(host.init(kCommApp, nullptr, 0, 16), 1);
    ASSERT_EQ(joiner.init(kCommApp, nullptr, 0, 16), 1);
    host.setLanSettings(s);
    ASSERT_EQ(host.openConnection(CONN_LAN, nullptr), 1);
    tHostSessionParams params;
    params.playerName = "Host";
    params.sessionName = "Room";
    ASSERT_EQ(host.hostSession(params), 1);
    s.discovery = {{0x7F000001, host.lanTransport()->enumerationPort()}};
    joiner.setLanSettings(s);
    ASSERT_EQ(joiner.openConnection(CONN_LAN, nullptr), 1);
    bool done = false;
    // enumSessions and joinSession wait on the main thread, so the host needs a thread of its own
    // to poll and answer them.
    std::thread hostSide([&] {
        while (!done) {
            host.lanTransport()->poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    tSessionEntry sessions[kMaxSessionEntries];
    // One enumeration listens for 150 ms of real time, which a loaded machine
    // may spend elsewhere: it is asked again until the session comes.
    int found = 0;
    for (int tries = 0; tries < 100 && found == 0; ++tries) found = joiner.enumSessions(sessions);
    tJoinSessionParams join;
    join.playerName = "Guest";
    if (found == 1) std::memcpy(join.instance, sessions[0].instance, 16);
    const int joined = found == 1 ? joiner.joinSession(join) : 0;
    done = true;
    // The thread is joined before any result is asserted: a failing ASSERT returns at once, and
    // destroying a std::thread that is still joinable ends the program.
    hostSide.join();
    ASSERT_EQ(found, 1);
    EXPECT_STREQ(sessions[0].name, "Room");
    ASSERT_EQ(joined, 1);
    // The host has id 1 and the guest id 2; the sends and sender checks below rely on these
    // numbers.
    EXPECT_EQ(joiner.localPlayerId(), 2);
    EXPECT_EQ(joiner.updatePlayerList(nullptr), 2);
    EXPECT_EQ(joiner.playerIdByName("HOST"), 1);

    for (uint8_t b : {uint8_t(1), uint8_t(2)}) ASSERT_EQ(joiner.sendGuaranteed(1, &b, 1), 1);
    std::vector<uint8_t> seen;
    int32_t sender = 0, length = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (seen.size() < 3 && std::chrono::steady_clock::now() < end) {
        if (const uint8_t* m = host.receive(sender, length)) {
            // The joiner's arrival notice, then the two messages.
            if (sender == TRANSPORT_SYSTEM_SENDER) seen.push_back(uint8_t(loadLe<int32_t>(m)));
            else seen.push_back(m[0]);
        }
    }
    // A notice is recorded by its kind and a message by its first byte, so one list checks both
    // content and order.
    EXPECT_EQ(seen, (std::vector<uint8_t>{TRANSPORT_PLAYER_CREATED, 1, 2}));
    for (int i = 0; i < 20; ++i) EXPECT_EQ(host.receive(sender, length), nullptr);
    uint8_t b = 3;
    ASSERT_EQ(joiner.send(1, &b, 1), 1);
    uint8_t buffer[8];
    int32_t got = 0;
    for (int i = 0; i < 30000 && got == 0; ++i) {
        // The size is the buffer's capacity going in and the message's length coming out, so it is
        // set again for each try.
        int32_t size = sizeof buffer;
        if (host.receive(sender, buffer, size)) got = size;
        else std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(got, 1);
    EXPECT_EQ(sender, 2);
    EXPECT_EQ(buffer[0], 3);
    // The message taken through the buffer form must not come back on a second call.
    int32_t size = sizeof buffer;
    EXPECT_EQ(host.receive(sender, buffer, size), 0);
}

}  // namespace
