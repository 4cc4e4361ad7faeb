// The online client's traffic with other users: game set-up and handshakes,
// game data, texts, pings and the give-up counts, on clocks the tests move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "base/byte_codec.h"
#include "base/log_file.h"
#include "net/communication_lib.h"
#include "platform/crypto.h"
#include "platform/files.h"
#include "platform/tcp_socket.h"
#include "platform/udp_socket.h"
#include "log_capture.h"
#include "ravix_rig.h"
#include "test_support.h"

namespace {

constexpr uint32_t kPeerLoopback = 0x7F000001;

// Alice and Bob logged in to one server; each keeps its own clock.
struct TwoPlayers {
    cRavixTestServer server{kRavixAccounts};
    RavixClientRig alice{server.addressText()};
    RavixClientRig bob{server.addressText()};

    void settleBoth(int rounds = 3) {
        for (int i = 0; i < rounds; ++i) {
            alice.pass();
            bob.pass();
            server.pump(i == 0 ? 100 : 5);
            alice.client.waitForTraffic(5);
            alice.pass();
            bob.pass();
        }
    }
    bool inOneGame() {
        if (!alice.login(server, "Alice", "wonderland") || !bob.login(server, "Bob", "builder")) return false;
        settleBoth();
        if (!alice.client.postRequest(RavixClientRig::request(RAVIXREQ_CREATE_GAME, "game", "")))
            return false;
        settleBoth();
        tRavixRequest join = RavixClientRig::request(RAVIXREQ_JOIN_GAME);
        if (!bob.client.postRequest(join)) return false;
        settleBoth(5);
        return alice.client.gameId() != 0 && alice.client.gameId() == bob.client.gameId();
    }
};

std::vector<tRavixEvent> ofCode(const std::vector<tRavixEvent>& events, int32_t code) {
    std::vector<tRavixEvent> out;
    std::copy_if(events.begin(), events.end(), std::back_inserter(out), [code](const tRavixEvent& e) { return e.code == code; });
    return out;
}

std::string dataOf(const tRavixEvent& e) {
    return std::string(reinterpret_cast<const char*>(e.body + 32), size_t(loadLe<int32_t>(e.body + kRavixDataLengthAt - 4)));
}

TEST(RavixPeerTraffic, TwoPlayersMeetHandshakeAndCarryGameDataOnce) {
    TwoPlayers rig;
    ASSERT_TRUE(rig.inOneGame());
    const std::vector<tRavixEvent> aliceEvents = rig.alice.events();
    const auto joined = ofCode(aliceEvents, RAVIXEV_GAME_PLAYER_JOINED);
    ASSERT_FALSE(joined.empty());
    EXPECT_EQ(eventName(joined.back()), "Bob");
    rig.bob.events();
    // Both list both players of the game, and each has answered the other.
    std::vector<tRavixUser> rows;
    ASSERT_EQ(rig.alice.client.gamePlayerRows(rows), 2);
    for (const tRavixUser& row : rows)
        if (std::string(row.name) == "Bob") {
            EXPECT_EQ(row.peerState, 1);
            EXPECT_EQ(row.gamePort, rig.bob.client.gameSocketPort());
        }

    ASSERT_EQ(rig.alice.client.sendGameData("plain", 5, "Bob"), 1);
    ASSERT_EQ(rig.alice.client.sendGameDataReliable("first", 5, nullptr), 1);
    ASSERT_EQ(rig.alice.client.sendGameDataReliable("second", 6, nullptr), 1);
    for (int i = 0; i < 6; ++i) rig.settleBoth(1);
    const std::vector<tRavixEvent> got = rig.bob.events();
    const auto plain = ofCode(got, RAVIXEV_PEER_DATA);
    const auto reliable = ofCode(got, RAVIXEV_PEER_DATA_RELIABLE);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(dataOf(plain[0]), "plain");
    ASSERT_EQ(reliable.size(), 2u);
    EXPECT_EQ(dataOf(reliable[0]), "first");
    EXPECT_EQ(dataOf(reliable[1]), "second");
    EXPECT_EQ(eventName(reliable[0]), "Alice");

    // A repeat of the first reliable datagram is acknowledged again but not
    // delivered; data longer than a datagram holds is refused.
    std::vector<tRavixUser> users;
    rig.bob.client.userList(users);
    const auto alice = std::find_if(users.begin(), users.end(), [](const tRavixUser& u) { return std::string(u.name) == "Alice"; });
    ASSERT_NE(alice, users.end());
    const uint8_t repeat[] = {1, 0, 'f', 'i', 'r', 's', 't'};
    rig.bob.client.dispatchGameDatagram(repeat, sizeof repeat, alice->gameAddress, alice->gamePort);
    EXPECT_TRUE(rig.bob.events().empty());
    std::vector<uint8_t> big(kRavixMaxGameData + 1, 7);
    EXPECT_EQ(rig.alice.client.sendGameData(big.data(), int32_t(big.size()), nullptr), 0);
    EXPECT_EQ(rig.alice.client.sendGameDataReliable(big.data(), int32_t(big.size()), nullptr), 0);
    EXPECT_EQ(rig.alice.client.sendGameDataReliable(big.data(), kRavixMaxGameData, "Nobody"), 0);
}

// Game datagrams that are too short or come from no player of the game are
// dropped, and each sender is named in the log once, however often it sends.
TEST(RavixPeerTraffic, StrayGameDatagramsAreDroppedAndEachSenderLoggedOnce) {
    tLogCapture capture;
    TwoPlayers rig;
    ASSERT_TRUE(rig.inOneGame());
    rig.bob.events();
    const uint8_t shortOne[1] = {0};
    const uint8_t plain[] = {0, 0, 'x'};
    for (int i = 0; i < 50; ++i) {
        rig.bob.client.dispatchGameDatagram(shortOne, sizeof shortOne, 0x7F000009, 5000);
        rig.bob.client.dispatchGameDatagram(plain, sizeof plain, 0x7F000009, uint16_t(5001 + i % 3));
    }
    EXPECT_TRUE(ofCode(rig.bob.events(), RAVIXEV_PEER_DATA).empty());
    EXPECT_EQ(capture.lines("Online client: dropped a malformed game datagram from 127.0.0.9:5000").size(), 1u);
    for (int port = 5001; port <= 5003; ++port)
        EXPECT_EQ(capture.lines("Online client: dropped a game datagram from no player of the game from 127.0.0.9:" +
                                std::to_string(port)).size(), 1u) << port;
    EXPECT_EQ(capture.lines("127.0.0.9").size(), 4u);
}

TEST(RavixPeerTraffic, HandshakeFromAnotherAddressDoesNotRedirectTheGame) {
    TwoPlayers rig;
    ASSERT_TRUE(rig.inOneGame());
    std::vector<tRavixUser> before;
    rig.alice.client.gamePlayerRows(before);
    const int stranger = plat::udpCreate();
    ASSERT_GE(stranger, 0);
    ASSERT_TRUE(plat::udpBindAt(stranger, 0x7F000002, 0));
    uint8_t hello[36] = {};
    storeLe<int32_t>(hello, -514);
    std::memcpy(hello + 4, "Bob", 4);
    plat::udpSendTo(stranger, kPeerLoopback, rig.alice.client.serverSocketPort(), hello, sizeof hello);
    rig.alice.client.waitForTraffic(100);
    rig.alice.pass();
    std::vector<tRavixUser> after;
    rig.alice.client.gamePlayerRows(after);
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].gameAddress, before[i].gameAddress);
        EXPECT_EQ(after[i].gamePort, before[i].gamePort);
    }
    plat::udpClose(stranger);
}

// Another program on Bob's machine (same address, another port) says it is
// Bob once Bob has answered: Bob's game address stays, the game's data still
// go to Bob alone, and what the stranger sends as game data is not Bob's.
TEST(RavixPeerTraffic, AHandshakeFromBobsMachineButAnotherPortDoesNotTakeBobsGameOver) {
    TwoPlayers rig;
    ASSERT_TRUE(rig.inOneGame());
    rig.alice.events();
    rig.bob.events();
    std::vector<tRavixUser> before;
    rig.alice.client.gamePlayerRows(before);
    const int stranger = plat::udpOpenOn(kPeerLoopback, 0);
    ASSERT_GE(stranger, 0);
    for (const bool answer : {false, true}) {
        uint8_t hello[36] = {};
        storeLe<int32_t>(hello, answer ? -515 : -514);
        std::memcpy(hello + 4, "Bob", 4);
        plat::udpSendTo(stranger, kPeerLoopback, rig.alice.client.serverSocketPort(), hello, sizeof hello);
    }
    const uint8_t forged[] = {0, 0, 'f', 'a', 'k', 'e'};
    plat::udpSendTo(stranger, kPeerLoopback, rig.alice.client.gameSocketPort(), forged, sizeof forged);
    rig.alice.client.waitForTraffic(100);
    rig.alice.pass();
    std::vector<tRavixUser> after;
    rig.alice.client.gamePlayerRows(after);
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].gameAddress, before[i].gameAddress) << after[i].name;
        EXPECT_EQ(after[i].gamePort, before[i].gamePort) << after[i].name;
    }
    EXPECT_TRUE(ofCode(rig.alice.events(), RAVIXEV_PEER_DATA).empty());

    ASSERT_EQ(rig.alice.client.sendGameData("for Bob", 7, "Bob"), 1);
    for (int i = 0; i < 3; ++i) rig.settleBoth(1);
    const auto plain = ofCode(rig.bob.events(), RAVIXEV_PEER_DATA);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(dataOf(plain[0]), "for Bob");
    uint8_t buffer[64];
    int length = sizeof buffer;
    uint32_t from = 0;
    uint16_t port = 0;
    int strayed = 0;
    while (plat::udpReceiveFrom(stranger, &from, &port, buffer, length)) {
        strayed += length > 2 && loadLe<int32_t>(buffer) != -515;  // an answer to its hello is fine
        length = sizeof buffer;
    }
    EXPECT_EQ(strayed, 0) << "no game data reached the stranger";
    plat::udpClose(stranger);
}

// Reliable game data to a player who stops answering go 20 times, 0.75 s
// apart; the player is reported lost when the 20th goes unanswered.
TEST(RavixPeerTraffic, ReliableGameDataIsGivenUpAfterTwentySends) {
    TwoPlayers rig;
    ASSERT_TRUE(rig.inOneGame());
    rig.alice.events();
    ASSERT_EQ(rig.alice.client.sendGameDataReliable("hello", 5, "Bob"), 1);
    rig.alice.pass();  // the first send; Bob never runs again
    int lostAt = 0;
    for (int i = 1; i <= 22; ++i) {
        rig.alice.advance(0.76);
        rig.alice.pass();
        for (const tRavixEvent& e : rig.alice.events())
            if (e.code == RAVIXEV_PEER_LOST) {
                EXPECT_EQ(lostAt, 0);
                EXPECT_EQ(eventName(e), "Bob");
                lostAt = i;
            }
    }
    EXPECT_EQ(lostAt, 20);
    int sends = 0;
    rig.bob.client.waitForTraffic(50);
    for (int i = 0; i < 3; ++i) rig.bob.pass();
    for (const tRavixEvent& e : rig.bob.events()) sends += e.code == RAVIXEV_PEER_DATA_RELIABLE;
    EXPECT_EQ(sends, 1) << "delivered once however often it came";
    EXPECT_EQ(rig.alice.client.sendGameDataReliable("again", 5, "Bob"), 0) << "a lost player is no recipient";
}

// Alice alone with a user the server lists but who never answers.
struct AliceAndGhost {
    cRavixTestServer server{kRavixAccounts};
    RavixClientRig alice{server.addressText()};
    int dead = plat::udpCreate();  // bound, never read: nothing answers from it
    uint16_t deadPort = 0;

    AliceAndGhost() {
        plat::udpBind(dead, 0);
        deadPort = plat::udpLocalPort(dead);
    }
    ~AliceAndGhost() { plat::udpClose(dead); }
    void ghost(uint16_t status, int32_t game) {
        server.pushUserEntries("Alice", {cRavixTestServer::userEntry("Ghost", 66, game, kPeerLoopback, kPeerLoopback, deadPort,
                                                                     deadPort, status)});
        alice.settle(server, 1);
    }
};

TEST(RavixPeerTraffic, UserEventsFollowAUserIntoAndOutOfThisGame) {
    AliceAndGhost rig;
    ASSERT_TRUE(rig.alice.login(rig.server, "Alice", "wonderland"));
    ASSERT_TRUE(rig.alice.client.postRequest(RavixClientRig::request(RAVIXREQ_CREATE_GAME, "g")));
    rig.alice.settle(rig.server, 2);
    const int32_t game = rig.alice.client.gameId();
    ASSERT_NE(game, 0);
    rig.alice.events();
    rig.ghost(2, game);      // enters the room straight into this game
    rig.ghost(1, 0);         // back to the room
    rig.ghost(2, game + 1);  // into another game: no event for this game
    rig.ghost(2, game);      // back into this game
    rig.ghost(3, game);      // gone
    const std::vector<int32_t> expected = {32, 42, 43, 42, 43, 33};
    EXPECT_EQ(rig.alice.codes(), expected);
}

// Until a user has answered, a handshake counts only from the machine the
// server saw it on, from any port of it (a router in between); the port it
// answered from then stays, even when the server lists the user again.
TEST(RavixPeerTraffic, AHandshakeCountsOnlyFromTheListedMachineAndTheAnsweredPortStays) {
    tLogCapture capture;
    AliceAndGhost rig;
    ASSERT_TRUE(rig.alice.login(rig.server, "Alice", "wonderland"));
    ASSERT_TRUE(rig.alice.client.postRequest(RavixClientRig::request(RAVIXREQ_CREATE_GAME, "g")));
    rig.alice.settle(rig.server, 2);
    const int32_t game = rig.alice.client.gameId();
    ASSERT_NE(game, 0);
    rig.ghost(2, game);
    const auto answer = [&](uint32_t address, uint16_t port) {
        uint8_t hello[36] = {};
        storeLe<int32_t>(hello, -515);
        std::memcpy(hello + 4, "Ghost", 5);
        rig.alice.client.dispatchServerDatagram(hello, sizeof hello, address, port);
    };
    const auto ghostRow = [&] {
        std::vector<tRavixUser> rows;
        rig.alice.client.gamePlayerRows(rows);
        for (const tRavixUser& row : rows)
            if (std::string(row.name) == "Ghost") return row;
        ADD_FAILURE() << "Ghost is not listed";
        return tRavixUser{};
    };
    answer(0x7F000002, 4000);
    EXPECT_EQ(ghostRow().peerState, 0) << "another machine cannot answer for Ghost";
    EXPECT_EQ(ghostRow().gameAddress, kPeerLoopback);
    EXPECT_EQ(ghostRow().gamePort, rig.deadPort);
    answer(kPeerLoopback, 4001);
    EXPECT_EQ(ghostRow().peerState, 1);
    EXPECT_EQ(ghostRow().gamePort, 4001);
    rig.ghost(2, game);  // listed again, as it was
    answer(kPeerLoopback, 4002);
    EXPECT_EQ(ghostRow().peerState, 1);
    EXPECT_EQ(ghostRow().gamePort, 4001) << "the port Ghost answered from stays";
    // Each sender in another's name is logged once.
    answer(0x7F000002, 4000);
    EXPECT_EQ(capture.lines("Online client: dropped a message in another user's name from 127.0.0.2:4000").size(), 1u);
    EXPECT_EQ(capture.lines("Online client: dropped a message in another user's name from 127.0.0.1:4002").size(), 1u);
}

// A user's first text is believed only from the machine the server saw it
// on, from any port of it; the port it came from then stays.
TEST(RavixPeerTraffic, AFirstTextCountsOnlyFromTheListedMachineAndItsPortThenStays) {
    AliceAndGhost rig;
    ASSERT_TRUE(rig.alice.login(rig.server, "Alice", "wonderland"));
    rig.ghost(1, 0);  // in the room; its pings go unanswered
    rig.alice.events();
    cCryptographyLib crypto;
    tCryptKey room;
    const std::vector<uint8_t> seed = rig.server.roomSeed();
    crypto.deriveKey(seed.data(), 16, room);
    int64_t stamp = int64_t(1) << 60;
    const auto text = [&](uint32_t address, uint16_t port) {
        std::vector<uint8_t> d(49 + 2, 0);
        storeLe<int32_t>(d.data(), 1);
        ++stamp;
        std::memcpy(d.data() + 4, &stamp, 8);
        storeLe<int32_t>(d.data() + 12, cRavixTestServer::kRoomId);
        std::memcpy(d.data() + 16, "Ghost", 5);
        d[48] = 'h', d[49] = 'i';
        crypto.encrypt(d.data() + 4, int32_t(d.size() - 4), room);
        rig.alice.client.dispatchServerDatagram(d.data(), int32_t(d.size()), address, port);
        return ofCode(rig.alice.events(), RAVIXEV_TEXT_FROM_USER).size();
    };
    EXPECT_EQ(text(0x7F000002, rig.deadPort), 0u) << "another machine in Ghost's name";
    EXPECT_EQ(text(kPeerLoopback, uint16_t(rig.deadPort + 1)), 1u) << "Ghost's machine, another port";
    EXPECT_EQ(text(kPeerLoopback, rig.deadPort), 0u) << "the first contact's port stays";
    EXPECT_EQ(text(kPeerLoopback, uint16_t(rig.deadPort + 1)), 1u);
}

TEST(RavixPeerTraffic, SilentPeerIsLostAfterTwentyHandshakes) {
    AliceAndGhost rig;
    ASSERT_TRUE(rig.alice.login(rig.server, "Alice", "wonderland"));
    ASSERT_TRUE(rig.alice.client.postRequest(RavixClientRig::request(RAVIXREQ_CREATE_GAME, "g")));
    rig.alice.settle(rig.server, 2);
    rig.ghost(2, rig.alice.client.gameId());  // its pass sends the first handshake
    rig.alice.events();
    int lost = 0;
    for (int i = 0; i < 21; ++i) {
        rig.alice.advance(0.76);
        rig.alice.pass();
        for (const tRavixEvent& e : rig.alice.events()) lost += e.code == RAVIXEV_PEER_LOST;
        if (i < 19) {
            ASSERT_EQ(lost, 0) << i;
        }
    }
    EXPECT_EQ(lost, 1);
    std::vector<tOnlinePlayer> players;
    EXPECT_EQ(rig.alice.client.gamePlayers(players), 1);  // Alice alone
    EXPECT_EQ(rig.alice.client.sendGameData("x", 1, "Ghost"), 0);
}

TEST(RavixPeerTraffic, UnansweredTextIsUndeliveredAfterTenSendsAndAPingStillYieldsALatency) {
    AliceAndGhost rig;
    ASSERT_TRUE(rig.alice.login(rig.server, "Alice", "wonderland"));
    rig.ghost(1, 0);
    rig.alice.events();
    // The ping: 20 sends half a second apart, then the whole wait counts.
    for (int i = 0; i < 22; ++i) {
        rig.alice.pass();
        rig.alice.advance(0.51);
    }
    std::vector<tRavixUser> users;
    rig.alice.client.userList(users);
    const auto ghost = std::find_if(users.begin(), users.end(), [](const tRavixUser& u) { return std::string(u.name) == "Ghost"; });
    ASSERT_NE(ghost, users.end());
    EXPECT_GE(ghost->latency, 95'000'000);   // about 20 x 0.5 s
    EXPECT_LE(ghost->latency, 110'000'000);

    tRavixRequest text = RavixClientRig::request(RAVIXREQ_TEXT_TO_USER, "Ghost");
    std::strcpy(reinterpret_cast<char*>(text.bytes + kReqTextAt), "anyone there?");
    ASSERT_TRUE(rig.alice.client.postRequest(text));
    rig.alice.pass();
    EXPECT_EQ(rig.alice.client.pendingType(), 0);  // queued as a text at once
    int undelivered = 0;
    for (int i = 0; i < 11; ++i) {
        rig.alice.advance(1.51);
        rig.alice.pass();
        for (const tRavixEvent& e : rig.alice.events()) {
            undelivered += e.code == RAVIXEV_TEXT_UNDELIVERED;
            if (e.code == RAVIXEV_TEXT_UNDELIVERED) {
                EXPECT_EQ(eventName(e), "Ghost");
            }
        }
        if (i < 9) {
            ASSERT_EQ(undelivered, 0) << i;
        }
    }
    EXPECT_EQ(undelivered, 1);
}

TEST(RavixPeerTraffic, TextsBetweenUsersAreCheckedForRoomLengthAndSender) {
    TwoPlayers rig;
    ASSERT_TRUE(rig.alice.login(rig.server, "Alice", "wonderland"));
    ASSERT_TRUE(rig.bob.login(rig.server, "Bob", "builder"));
    rig.settleBoth();
    rig.alice.events();
    rig.bob.events();
    tRavixRequest text = RavixClientRig::request(RAVIXREQ_TEXT_TO_ROOM);
    std::strcpy(reinterpret_cast<char*>(text.bytes + kReqTextAt), "hi all");
    ASSERT_TRUE(rig.alice.client.postRequest(text));
    rig.settleBoth();
    const auto heard = ofCode(rig.bob.events(), RAVIXEV_TEXT_TO_ROOM);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(eventName(heard[0]), "Alice");
    EXPECT_STREQ(reinterpret_cast<const char*>(heard[0].body + 32), "hi all");

    // Forged texts in Alice's name from her address: of another room, of 600
    // characters, and one from another port after first contact.
    cCryptographyLib crypto;
    tCryptKey room;
    const std::vector<uint8_t> seed = rig.server.roomSeed();
    crypto.deriveKey(seed.data(), 16, room);
    std::vector<tRavixUser> users;
    rig.bob.client.userList(users);
    const auto alice = std::find_if(users.begin(), users.end(), [](const tRavixUser& u) { return std::string(u.name) == "Alice"; });
    ASSERT_NE(alice, users.end());
    auto forge = [&](int32_t roomId, size_t length, int64_t stamp) {
        std::vector<uint8_t> d(49 + length, 0);
        storeLe<int32_t>(d.data(), 1);
        std::memcpy(d.data() + 4, &stamp, 8);
        storeLe<int32_t>(d.data() + 12, roomId);
        std::memcpy(d.data() + 16, "Alice", 5);
        std::fill(d.begin() + 48, d.begin() + 48 + long(length), 'x');
        crypto.encrypt(d.data() + 4, int32_t(d.size() - 4), room);
        return d;
    };
    const int64_t future = int64_t(1) << 60;
    auto other = forge(cRavixTestServer::kRoomId + 1, 5, future);
    rig.bob.client.dispatchServerDatagram(other.data(), int32_t(other.size()), alice->address, alice->port);
    auto longText = forge(cRavixTestServer::kRoomId, 600, future);
    rig.bob.client.dispatchServerDatagram(longText.data(), int32_t(longText.size()), alice->address, alice->port);
    auto elsewhere = forge(cRavixTestServer::kRoomId, 5, future);
    rig.bob.client.dispatchServerDatagram(elsewhere.data(), int32_t(elsewhere.size()), alice->address,
                                          uint16_t(alice->port + 1));
    EXPECT_TRUE(rig.bob.events().empty());
    auto fine = forge(cRavixTestServer::kRoomId, 511, future);
    rig.bob.client.dispatchServerDatagram(fine.data(), int32_t(fine.size()), alice->address, alice->port);
    const auto events = rig.bob.events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(events[0].body + 32)), 511u);
}

TEST(RavixPeerTraffic, ReliableSequencesWrapFrom7FFFToOne) {
    TwoPlayers rig;
    ASSERT_TRUE(rig.inOneGame());
    rig.bob.events();
    std::vector<tRavixUser> users;
    rig.bob.client.userList(users);
    const auto alice = std::find_if(users.begin(), users.end(), [](const tRavixUser& u) { return std::string(u.name) == "Alice"; });
    ASSERT_NE(alice, users.end());
    int delivered = 0;
    uint8_t datagram[3] = {0, 0, 'z'};
    auto deliver = [&](uint16_t header) {
        storeLe<uint16_t>(datagram, header);
        rig.bob.client.dispatchGameDatagram(datagram, sizeof datagram, alice->gameAddress, alice->gamePort);
        tRavixEvent e;
        while (rig.bob.client.takeEvent(e)) delivered += e.code == RAVIXEV_PEER_DATA_RELIABLE;
    };
    for (uint32_t header = 1; header <= 0x7FFF; ++header) deliver(uint16_t(header));
    EXPECT_EQ(delivered, 0x7FFF);
    deliver(0x7FFF);  // a repeat of the last
    EXPECT_EQ(delivered, 0x7FFF);
    deliver(1);  // the one after 0x7FFF
    EXPECT_EQ(delivered, 0x8000);
}

// The sending side across the wrap: after 0x7FFF the next reliable datagram
// goes as 1 (never 0, which is unreliable, nor 0x8000, an acknowledgement),
// and the peer, expecting it, delivers both in order.
TEST(RavixPeerTraffic, ReliableSendsWrapFrom7FFFToOneAndArriveInOrder) {
    TwoPlayers rig;
    ASSERT_TRUE(rig.inOneGame());
    rig.alice.events();
    rig.bob.events();
    std::vector<tRavixUser> rows;
    rig.alice.client.gamePlayerRows(rows);
    const auto bob = std::find_if(rows.begin(), rows.end(), [](const tRavixUser& u) { return std::string(u.name) == "Bob"; });
    ASSERT_NE(bob, rows.end());
    rig.bob.client.userList(rows);
    const auto alice = std::find_if(rows.begin(), rows.end(), [](const tRavixUser& u) { return std::string(u.name) == "Alice"; });
    ASSERT_NE(alice, rows.end());
    // Sequences 1..0x7FFE: queued and acknowledged at once on Alice's side,
    // delivered straight to Bob's, so both stand just before the wrap.
    uint8_t ack[2];
    uint8_t datagram[3] = {0, 0, 'z'};
    tRavixEvent e;
    for (uint32_t sequence = 1; sequence < 0x7FFF; ++sequence) {
        ASSERT_EQ(rig.alice.client.sendGameDataReliable("z", 1, "Bob"), 1);
        storeLe<uint16_t>(ack, uint16_t(0x8000 + sequence));
        rig.alice.client.dispatchGameDatagram(ack, sizeof ack, bob->gameAddress, bob->gamePort);
        storeLe<uint16_t>(datagram, uint16_t(sequence));
        rig.bob.client.dispatchGameDatagram(datagram, sizeof datagram, alice->gameAddress, alice->gamePort);
        while (rig.bob.client.takeEvent(e)) {
        }
    }
    // Bob's send queue kept the acknowledgements of the first few of those:
    // they land while nothing of Alice's waits for one.
    rig.settleBoth(2);
    ASSERT_EQ(rig.alice.client.sendGameDataReliable("last", 4, "Bob"), 1);
    ASSERT_EQ(rig.alice.client.sendGameDataReliable("wrapped", 7, "Bob"), 1);
    std::vector<std::string> delivered;
    for (int i = 0; i < 8 && delivered.size() < 2; ++i) {
        rig.settleBoth(1);
        for (const tRavixEvent& got : ofCode(rig.bob.events(), RAVIXEV_PEER_DATA_RELIABLE)) delivered.push_back(dataOf(got));
    }
    EXPECT_EQ(delivered, (std::vector<std::string>{"last", "wrapped"}));
}

// The server's message and list sequences run over 0xFFFF to 0: the messages
// past the wrap are taken and acknowledged like any other.
TEST(RavixPeerTraffic, ServerSequencesWrapFromFFFFToZero) {
    cRavixTestServer server{kRavixAccounts};
    server.setFirstSequences(0xFFFE, 0xFFFF);
    RavixClientRig alice{server.addressText()};
    ASSERT_TRUE(alice.login(server, "Alice", "wonderland"));
    server.pushServerText("Alice", "Admin", "past the wrap");
    alice.settle(server, 2);
    const std::vector<int32_t> codes = alice.codes();
    EXPECT_NE(std::find(codes.begin(), codes.end(), RAVIXEV_ROOM_JOINED), codes.end());    // list 0xFFFF
    EXPECT_NE(std::find(codes.begin(), codes.end(), RAVIXEV_USER_ENTERED), codes.end());   // list 0
    EXPECT_NE(std::find(codes.begin(), codes.end(), RAVIXEV_SERVER_TEXT), codes.end());    // message 0
    EXPECT_EQ(server.acknowledgements(0x2002, 0xFFFF), 1);
    EXPECT_EQ(server.acknowledgements(0x2003, 0), 1);
    EXPECT_EQ(server.acknowledgements(0x2000, 0), 1);
}

// Every file under a folder, its path and contents, sub-folders included.
void readTree(const std::string& folder, std::vector<std::pair<std::string, std::string>>& out) {
    for (const plat::DirEntry& entry : plat::listDirectory(folder)) {
        const std::string path = plat::joinPath(folder, entry.name);
        if (entry.isDirectory) readTree(path, out);
        else out.emplace_back(path, testsupport::readFile(path));
    }
}

bool holds(const std::string& hay, const std::vector<uint8_t>& needle) {
    return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
}

std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// A whole session with the log on, run from the test's own folder: logins
// with passwords, the room and its texts, a password change, a game with
// data both ways, a full event ring (which the client logs) and the logouts.
// Neither a password nor any key or key seed may reach the log, the
// program's output, an event or a file.
TEST(RavixPeerTraffic, AWholeSessionLeavesNoPasswordOrKeyInLogOutputEventsOrFiles) {
    testsupport::TempDir dir;
    const std::string home = plat::currentDirectory();
    ASSERT_TRUE(plat::setCurrentDirectory(dir.path()));
    cLogFile log;
    log.open(dir.file("veskarn.log"));
    cLogFile* const previousLog = logFile;
    logFile = &log;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    std::vector<tRavixEvent> events;
    std::vector<std::vector<uint8_t>> secrets = {bytesOf("wonderland"), bytesOf("builder"), bytesOf("looking-glass")};
    bool loggedOut = false;
    {
        TwoPlayers rig;
        auto take = [&] {
            for (RavixClientRig* who : {&rig.alice, &rig.bob})
                for (const tRavixEvent& e : who->events()) events.push_back(e);
        };
        if (rig.alice.login(rig.server, "Alice", "wonderland") && rig.bob.login(rig.server, "Bob", "builder")) {
            rig.settleBoth();
            tRavixRequest text = RavixClientRig::request(RAVIXREQ_TEXT_TO_ROOM);
            std::strcpy(reinterpret_cast<char*>(text.bytes + kReqTextAt), "hello room");
            rig.alice.client.postRequest(text);
            rig.settleBoth();
            tRavixRequest change = makeRavixRequest(RAVIXREQ_CHANGE_PASSWORD);
            std::memcpy(change.bytes + 4, "looking-glass", 13);
            rig.alice.client.postRequest(change);
            rig.alice.settle(rig.server, 2);
            take();
            rig.alice.client.postRequest(RavixClientRig::request(RAVIXREQ_CREATE_GAME, "game"));
            rig.settleBoth();
            rig.bob.client.postRequest(RavixClientRig::request(RAVIXREQ_JOIN_GAME));
            rig.settleBoth(5);
            rig.alice.client.sendGameDataReliable("orders", 6, nullptr);
            rig.bob.client.sendGameData("chatter", 7, nullptr);
            rig.settleBoth(3);
            take();
            // Two lists of 25 newcomers: the second finds the ring full.
            for (int batch = 0; batch < 2; ++batch) {
                std::vector<std::vector<uint8_t>> entries;
                for (int i = 0; i < 25; ++i)
                    entries.push_back(cRavixTestServer::userEntry("Ghost" + std::to_string(batch * 25 + i), 900 + i, 0,
                                                                  kPeerLoopback, kPeerLoopback, 1, 1, 1));
                rig.server.pushUserEntries("Alice", entries);
            }
            rig.alice.settle(rig.server, 2);
            take();
            for (auto& s : rig.server.sessionSecrets("Alice")) secrets.push_back(s);
            for (auto& s : rig.server.sessionSecrets("Bob")) secrets.push_back(s);
            rig.alice.client.postLogout();
            rig.bob.client.postLogout();
            rig.settleBoth();
            take();
            loggedOut = rig.server.loggedOut("Alice") && rig.server.loggedOut("Bob");
            const std::vector<uint8_t> seed = rig.server.roomSeed();
            uint8_t digest[plat::kMd5Bytes];
            plat::md5(seed.data(), seed.size(), digest);
            secrets.push_back(seed);
            secrets.push_back(std::vector<uint8_t>(digest, digest + 5));  // the room key
        }
        rig.alice.client.stop();
        rig.bob.client.stop();
    }
    const std::string output = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    logFile = previousLog;
    log.close();
    ASSERT_TRUE(plat::setCurrentDirectory(home));
    ASSERT_TRUE(loggedOut);
    ASSERT_EQ(secrets.size(), 3u + 3u + 3u + 2u);  // passwords, each session's keys and seed, the room's

    // Keys and seeds also in the hexadecimal a log line would print.
    for (size_t i = 3, n = secrets.size(); i < n; ++i)
        for (const char* digits : {"%02x", "%02X"}) {
            std::string hex;
            for (uint8_t b : secrets[i]) {
                char two[3];
                std::snprintf(two, sizeof two, digits, b);
                hex += two;
            }
            secrets.push_back(bytesOf(hex));
        }

    std::vector<std::pair<std::string, std::string>> files;
    readTree(dir.path(), files);
    ASSERT_FALSE(files.empty());
    EXPECT_NE(testsupport::readFile(dir.file("veskarn.log")).find("event ring full"), std::string::npos);
    const std::string eventBytes(reinterpret_cast<const char*>(events.data()), events.size() * sizeof(tRavixEvent));
    EXPECT_GT(events.size(), 30u);
    for (size_t i = 0; i < secrets.size(); ++i) {
        SCOPED_TRACE("secret " + std::to_string(i));
        EXPECT_FALSE(holds(output, secrets[i]));
        EXPECT_FALSE(holds(eventBytes, secrets[i]));
        for (const auto& [path, contents] : files) EXPECT_FALSE(holds(contents, secrets[i])) << path;
    }
}

}  // namespace

namespace {

// The communication library's online branch over two real clients: the
// largest message that fits a datagram crosses, a larger one is refused.
TEST(RavixPeerTraffic, CommunicationLibrarySpeaksThroughTheClient) {
    TwoPlayers rig;
    ASSERT_TRUE(rig.inOneGame());
    rig.alice.events();
    rig.bob.events();
    const uint8_t app[16] = {1};
    cCommunicationLib host, joiner;
    ASSERT_EQ(host.init(app, &rig.alice.client, 0, 16), 1);
    ASSERT_EQ(joiner.init(app, &rig.bob.client, 0, 16), 1);
    ASSERT_EQ(host.openConnection(CONN_ONLINE, nullptr), 1);
    ASSERT_EQ(joiner.openConnection(CONN_ONLINE, nullptr), 1);
    EXPECT_EQ(host.maxMessage(), 1318);
    tHostSessionParams hosting;
    hosting.playerName = "Alice";
    ASSERT_EQ(host.hostSession(hosting), 1);
    tJoinSessionParams joining;
    joining.playerName = "Bob";
    ASSERT_EQ(joiner.joinSession(joining), 1);
    std::vector<uint8_t> message(1318);
    for (size_t i = 0; i < message.size(); ++i) message[i] = uint8_t(i * 7);
    EXPECT_EQ(host.sendGuaranteed(0, message.data(), int32_t(message.size())), 1);
    EXPECT_EQ(host.sendGuaranteed(0, message.data(), 1319), 0);
    const uint8_t* got = nullptr;
    int32_t from = 0, length = 0;
    for (int i = 0; i < 10 && !got; ++i) {
        rig.settleBoth(1);
        got = joiner.receive(from, length);
        while (got && from == TRANSPORT_SYSTEM_SENDER) got = joiner.receive(from, length);
    }
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(from, joiner.playerIdByName("Alice"));
    EXPECT_EQ(std::vector<uint8_t>(got, got + length), message);
}

}  // namespace
