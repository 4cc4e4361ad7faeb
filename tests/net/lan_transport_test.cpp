// The LAN transport on loopback: listing sessions, admission (password,
// closed and full sessions), messages with the sender taken from the link,
// refusal of malformed and forged frames with the session intact, and the
// host's keep-alive, departures and migration.
#include "net/lan_transport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "base/byte_codec.h"
#include "net/protocol_transport.h"
#include "platform/tcp_socket.h"
#include "platform/udp_socket.h"
#include "log_capture.h"

namespace {

constexpr uint32_t kLanLoopback = 0x7F000001;
constexpr uint8_t kLanApp[kLanIdBytes] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

uint32_t lanNow = 1000;
uint32_t lanClock() { return lanNow; }
// An enumeration that lists nothing is asked again this often (about 150 ms each).
constexpr int kEnumerateTries = 100;

struct tReceived {
    int32_t from;
    std::vector<uint8_t> bytes;
    int32_t kind() const { return ByteReader(bytes.data(), bytes.size()).i32(0); }
    int32_t id() const { return ByteReader(bytes.data(), bytes.size()).i32(4); }
    std::string name() const { return bytes.size() >= 40 ? std::string(reinterpret_cast<const char*>(&bytes[8])) : ""; }
};

struct LanTest : ::testing::Test {
    std::vector<std::unique_ptr<cLanTransport>> machines;
    std::vector<std::vector<tReceived>> got;
    uint16_t hostPort = 0;
    uint32_t keepAliveMs = 15000;  // every machine's

    void SetUp() override { lanNow = 1000; }

    tLanSettings settings() {
        tLanSettings s;
        s.bindAddress = kLanLoopback;
        s.hostPort = 0;
        s.discovery = {{kLanLoopback, hostPort}};
        s.keepAliveMs = keepAliveMs;
        s.enumWaitMs = 150;
        s.joinWaitMs = 30000;  // a bound: the host's answer ends the wait
        s.clock = lanClock;
        return s;
    }
    cLanTransport& add() {
        machines.push_back(std::make_unique<cLanTransport>(kLanApp, settings()));
        got.emplace_back();
        return *machines.back();
    }
    cLanTransport& hostOne(const std::string& password = "", int32_t max = 8) {
        cLanTransport& h = add();
        EXPECT_EQ(h.host("Host", "Game of Host", password, max, 0x0102), 1);
        hostPort = h.enumerationPort();
        return h;
    }
    // The others keep answering while `m` enumerates (each machine is
    // serviced by its own process in a game). One enumeration listens for a
    // short while of real time, which a loaded machine may spend elsewhere:
    // it is asked again until the sessions come, within a generous bound.
    int enumerate(cLanTransport& m, std::vector<tLanSessionInfo>& found) {
        size_t self = 0;
        while (self < machines.size() && machines[self].get() != &m) ++self;
        std::atomic<bool> done{false};
        std::thread others([&] { pumpWhile(done, int(self)); });
        int n = 0;
        for (int tries = 0; tries < kEnumerateTries && n == 0; ++tries) n = m.enumerate(found);
        done = true;
        others.join();
        return n;
    }
    // Enumerates and joins the one session listed; the new machine's index.
    // The host is serviced until the join has its answer, however long that takes.
    int joinOne(const std::string& name, const std::string& password = "", int expect = 1) {
        cLanTransport& m = add();
        std::vector<tLanSessionInfo> found;
        EXPECT_EQ(enumerate(m, found), 1);
        if (found.size() != 1) return -1;
        std::atomic<bool> done{false};
        std::thread hostSide([&] { pumpWhile(done, int(machines.size()) - 1); });
        const int joined = m.join(found[0].instance, password, name);
        done = true;
        hostSide.join();
        EXPECT_EQ(joined, expect) << name;
        return int(machines.size()) - 1;
    }
    // Every machine but `skip` services its sockets until `done`.
    void pumpWhile(const std::atomic<bool>& done, int skip) {
        while (!done) {
            pumpOnce(skip);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Every machine but `skip` services its sockets for `ms` of real time.
    void pumpFor(int ms, int skip = -1) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            pumpOnce(skip);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    void pumpOnce(int skip = -1) {
        for (size_t i = 0; i < machines.size(); ++i) {
            if (int(i) == skip || !machines[i]) continue;
            tReceived r;
            while (machines[i]->receive(r.from, r.bytes)) got[i].push_back(r);
        }
    }
    // The bound only ends a test that would never pass; an event ends the wait.
    bool pumpUntil(const std::function<bool()>& done, int ms = 30000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            pumpOnce();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // Machines that have every other player linked.
    bool allLinked() {
        for (auto& m : machines)
            if (m && m->inSession() && m->linkedPeers() != int(m->players().size()) - 1) return false;
        return true;
    }
    std::vector<tReceived> notices(size_t machine, int32_t kind) {
        std::vector<tReceived> out;
        for (const tReceived& r : got[machine])
            if (r.from == TRANSPORT_SYSTEM_SENDER && r.kind() == kind) out.push_back(r);
        return out;
    }
    std::vector<tReceived> data(size_t machine) {
        std::vector<tReceived> out;
        for (const tReceived& r : got[machine])
            if (r.from != TRANSPORT_SYSTEM_SENDER) out.push_back(r);
        return out;
    }
};

std::vector<uint8_t> asBytes(const char* s) { return std::vector<uint8_t>(s, s + std::strlen(s)); }

TEST_F(LanTest, AJoinerListsTheSessionAndTheHostAdmitsItWithANewId) {
    cLanTransport& h = hostOne("", 4);
    cLanTransport& probe = add();
    std::vector<tLanSessionInfo> found;
    ASSERT_EQ(enumerate(probe, found), 1);
    EXPECT_EQ(found[0].name, "Game of Host");
    EXPECT_EQ(found[0].players, 1);
    EXPECT_EQ(found[0].maxPlayers, 4);
    EXPECT_EQ(found[0].passwordRequired, 0);
    EXPECT_EQ(found[0].userOpen, 1);
    EXPECT_EQ(found[0].userStatus, 0x0102);

    const int a = joinOne("Ann");
    const int b = joinOne("Bob");
    ASSERT_TRUE(pumpUntil([&] { return allLinked(); }));
    EXPECT_EQ(machines[size_t(a)]->localId(), 2);
    EXPECT_EQ(machines[size_t(b)]->localId(), 3);
    EXPECT_EQ(machines[size_t(b)]->hostId(), h.localId());
    // The host and the older player both hear of each newcomer by name.
    ASSERT_EQ(notices(0, TRANSPORT_PLAYER_CREATED).size(), 2u);
    EXPECT_EQ(notices(0, TRANSPORT_PLAYER_CREATED)[1].id(), 3);
    EXPECT_EQ(notices(0, TRANSPORT_PLAYER_CREATED)[1].name(), "Bob");
    ASSERT_EQ(notices(size_t(a), TRANSPORT_PLAYER_CREATED).size(), 1u);
    EXPECT_EQ(notices(size_t(a), TRANSPORT_PLAYER_CREATED)[0].name(), "Bob");
    ASSERT_EQ(machines[size_t(b)]->players().size(), 3u);
    EXPECT_EQ(machines[size_t(b)]->players()[1].name, "Ann");
    std::vector<tLanSessionInfo> again;
    ASSERT_EQ(enumerate(probe, again), 1);
    EXPECT_EQ(again[0].players, 3);
}

TEST_F(LanTest, PasswordsClosedAndFullSessionsRefuseTheJoiner) {
    hostOne("secret", 3);
    joinOne("Wrong", "guess", 0);
    EXPECT_EQ(machines.back()->lastRefusal(), LANREF_PASSWORD);
    EXPECT_FALSE(machines.back()->inSession());
    joinOne("Right", "secret", 1);
    joinOne("Third", "secret", 1);
    joinOne("Fourth", "secret", 0);
    EXPECT_EQ(machines.back()->lastRefusal(), LANREF_FULL);
    machines[0]->setMaxPlayers(8);
    machines[0]->closeToJoin();
    joinOne("Late", "secret", 0);
    EXPECT_EQ(machines.back()->lastRefusal(), LANREF_CLOSED);
    // The refused ones were never announced.
    EXPECT_EQ(notices(0, TRANSPORT_PLAYER_CREATED).size(), 2u);
}

TEST_F(LanTest, TheEnumerationShowsAPasswordOnlyWhenOneIsSet) {
    hostOne("pw");
    cLanTransport& probe = add();
    std::vector<tLanSessionInfo> found;
    ASSERT_EQ(enumerate(probe, found), 1);
    EXPECT_EQ(found[0].passwordRequired, 1);
}

TEST_F(LanTest, MessagesReachTheirTargetsWithTheSenderOfTheLink) {
    hostOne();
    const int a = joinOne("Ann");
    const int b = joinOne("Bob");
    ASSERT_TRUE(pumpUntil([&] { return allLinked(); }));
    got.assign(machines.size(), {});
    const std::vector<uint8_t> hello = asBytes("guaranteed to all");
    const std::vector<uint8_t> quick = asBytes("unreliable to host");
    const std::vector<uint8_t> direct = asBytes("peer to peer");
    ASSERT_EQ(machines[size_t(a)]->send(0, hello.data(), int32_t(hello.size()), true), 1);
    ASSERT_EQ(machines[size_t(b)]->send(1, quick.data(), int32_t(quick.size()), false), 1);
    ASSERT_EQ(machines[size_t(b)]->send(2, direct.data(), int32_t(direct.size()), true), 1);
    ASSERT_TRUE(pumpUntil(
        [&] { return data(0).size() == 2 && data(size_t(a)).size() == 1 && data(size_t(b)).size() == 1; }));
    pumpFor(50);
    EXPECT_EQ(data(0).size(), 2u);
    EXPECT_EQ(data(size_t(a)).size(), 1u);  // never looped back to its sender
    ASSERT_EQ(data(size_t(b)).size(), 1u);
    EXPECT_EQ(data(size_t(b))[0].from, 2);
    EXPECT_EQ(data(size_t(b))[0].bytes, hello);
    EXPECT_EQ(data(size_t(a))[0].from, 3);
    EXPECT_EQ(data(size_t(a))[0].bytes, direct);
    bool quickSeen = false;
    for (const tReceived& r : data(0)) quickSeen |= r.from == 3 && r.bytes == quick;
    EXPECT_TRUE(quickSeen);
    const std::vector<uint8_t> tooLong(kLanMaxMessage + 1, 7);
    EXPECT_EQ(machines[0]->send(0, tooLong.data(), int32_t(tooLong.size()), true), 0);
    EXPECT_EQ(machines[0]->send(9, hello.data(), int32_t(hello.size()), true), 0);  // no such player
}

// A machine stops answering: the host destroys it for everyone alike after
// the keep-alive time, and the machine, when it runs again, finds itself
// cut off. A machine that leaves is destroyed at once.
TEST_F(LanTest, TheHostDestroysASilentPlayerForAllAndTheSilentOneIsCutOff) {
    keepAliveMs = 1000;
    hostOne();
    const int a = joinOne("Ann");
    const int b = joinOne("Bob");
    ASSERT_TRUE(pumpUntil([&] { return allLinked(); }));
    for (int step = 0; step < 15; ++step) {
        lanNow += 100;
        for (int i = 0; i < 3; ++i) {
            pumpOnce(b);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    ASSERT_EQ(notices(0, TRANSPORT_PLAYER_DESTROYED).size(), 1u);
    EXPECT_EQ(notices(0, TRANSPORT_PLAYER_DESTROYED)[0].id(), 3);
    ASSERT_TRUE(pumpUntil([&] { return notices(size_t(a), TRANSPORT_PLAYER_DESTROYED).size() == 1; }));
    EXPECT_EQ(notices(size_t(a), TRANSPORT_PLAYER_DESTROYED)[0].id(), 3);
    EXPECT_EQ(notices(size_t(a), TRANSPORT_PLAYER_DESTROYED)[0].name(), "Bob");
    EXPECT_TRUE(machines[size_t(a)]->inSession());
    ASSERT_TRUE(pumpUntil([&] { return notices(size_t(b), TRANSPORT_SESSION_LOST).size() == 1; }));
    EXPECT_FALSE(machines[size_t(b)]->inSession());
    EXPECT_TRUE(notices(size_t(b), TRANSPORT_PLAYER_DESTROYED).empty());

    machines[size_t(a)]->leave();
    ASSERT_TRUE(pumpUntil([&] { return notices(0, TRANSPORT_PLAYER_DESTROYED).size() == 2; }));
    EXPECT_EQ(notices(0, TRANSPORT_PLAYER_DESTROYED)[1].id(), 2);
    EXPECT_EQ(machines[0]->players().size(), 1u);
}

TEST_F(LanTest, AHostThatGoesPassesItsRoleToTheOldestRemainingPlayer) {
    hostOne();
    const int a = joinOne("Ann");
    const int b = joinOne("Bob");
    const int c = joinOne("Cid");
    ASSERT_TRUE(pumpUntil([&] { return allLinked(); }));
    got.assign(machines.size(), {});
    machines[0]->leave();
    machines[0].reset();
    ASSERT_TRUE(pumpUntil([&] {
        return notices(size_t(a), TRANSPORT_PLAYER_DESTROYED).size() == 1 &&
               notices(size_t(b), TRANSPORT_PLAYER_DESTROYED).size() == 1 &&
               notices(size_t(c), TRANSPORT_PLAYER_DESTROYED).size() == 1;
    }));
    for (int m : {a, b, c}) {
        EXPECT_EQ(notices(size_t(m), TRANSPORT_PLAYER_DESTROYED)[0].id(), 1) << m;
        EXPECT_EQ(machines[size_t(m)]->hostId(), 2) << m;
    }
    EXPECT_EQ(notices(size_t(a), TRANSPORT_BECAME_HOST).size(), 1u);
    EXPECT_TRUE(notices(size_t(b), TRANSPORT_BECAME_HOST).empty());
    // The new host speaks for the session: a leaving player is destroyed for all.
    machines[size_t(c)]->leave();
    ASSERT_TRUE(pumpUntil([&] { return notices(size_t(b), TRANSPORT_PLAYER_DESTROYED).size() == 2; }));
    EXPECT_EQ(notices(size_t(b), TRANSPORT_PLAYER_DESTROYED)[1].id(), 4);
    EXPECT_EQ(notices(size_t(a), TRANSPORT_PLAYER_DESTROYED).back().id(), 4);
}

// Datagrams that lie: a length past their end, or a sender id that is not
// the player the datagram came from. Both are dropped; the session goes on.
// The log names the machine that sent them once, however many it sends.
TEST_F(LanTest, DatagramsWithALengthPastTheirEndOrAForgedSenderAreDroppedAndTheSenderLoggedOnce) {
    tLogCapture capture;
    hostOne();
    const int a = joinOne("Ann");
    ASSERT_TRUE(pumpUntil([&] { return allLinked(); }));
    got.assign(machines.size(), {});
    const int raw = plat::udpOpenOn(kLanLoopback, 0);
    ASSERT_GE(raw, 0);
    const uint8_t body[4] = {9, 9, 9, 9};
    std::vector<uint8_t> forged = encodeUnreliable(2, body, 4);
    std::vector<uint8_t> longer = encodeUnreliable(2, body, 4);
    storeLe<uint16_t>(longer.data() + 6, uint16_t(longer.size()));  // claims 8 bytes more than came
    for (int i = 0; i < 50; ++i) {
        plat::udpSendTo(raw, kLanLoopback, hostPort, forged.data(), int(forged.size()));
        plat::udpSendTo(raw, kLanLoopback, hostPort, longer.data(), int(longer.size()));
    }
    const uint8_t fine[2] = {1, 2};
    ASSERT_EQ(machines[size_t(a)]->send(1, fine, 2, false), 1);
    ASSERT_TRUE(pumpUntil([&] { return !data(0).empty() && machines[0]->offences() >= 2; }));
    pumpFor(30);
    ASSERT_EQ(data(0).size(), 1u);
    EXPECT_EQ(data(0)[0].from, 2);
    EXPECT_EQ(data(0)[0].bytes, std::vector<uint8_t>(fine, fine + 2));
    const std::string rawAddress = "127.0.0.1:" + std::to_string(plat::udpLocalPort(raw));
    const std::vector<std::string> logged = capture.lines("LAN transport: dropped");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find(rawAddress), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find("another player's name"), std::string::npos) << logged[0];
    plat::udpClose(raw);
}

// The log names an offending machine once a session: a new session names
// it again, the first time it offends there.
TEST_F(LanTest, AMachineLoggedInOneSessionIsNamedAgainInTheNext) {
    tLogCapture capture;
    cLanTransport& h = hostOne();
    const int raw = plat::udpOpenOn(kLanLoopback, 0);
    ASSERT_GE(raw, 0);
    const uint8_t body[4] = {9, 9, 9, 9};
    const std::vector<uint8_t> stranger = encodeUnreliable(7, body, 4);  // no player 7
    const auto offend = [&](uint64_t until) {
        for (int i = 0; i < 5; ++i)
            plat::udpSendTo(raw, kLanLoopback, h.enumerationPort(), stranger.data(), int(stranger.size()));
        return pumpUntil([&] { return h.offences() >= until; });
    };
    ASSERT_TRUE(offend(5));
    const std::string rawAddress = "127.0.0.1:" + std::to_string(plat::udpLocalPort(raw));
    ASSERT_EQ(capture.lines("LAN transport: dropped").size(), 1u);
    ASSERT_TRUE(offend(10)) << "the same session: counted, not logged";
    EXPECT_EQ(capture.lines("LAN transport: dropped").size(), 1u);
    ASSERT_EQ(h.host("Host", "Second game", "", 8, 0), 1);
    ASSERT_TRUE(offend(15));
    const std::vector<std::string> logged = capture.lines("LAN transport: dropped");
    ASSERT_EQ(logged.size(), 2u) << "a new session names the machine again";
    EXPECT_NE(logged[1].find(rawAddress), std::string::npos) << logged[1];
    plat::udpClose(raw);
}

// A machine floods the host with enumeration requests, before and while the
// host runs one pass: the pass answers at most 256 of them and ends, however
// fast they keep coming.
TEST_F(LanTest, OnePassReadsAtMost256DatagramsWhileAFloodGoesOn) {
    cLanTransport& h = hostOne();
    const int raw = plat::udpOpenOn(kLanLoopback, 0);
    ASSERT_GE(raw, 0);
    const std::vector<uint8_t> request = encodeFrame(LANF_ENUM_REQUEST, kLanApp, kLanIdBytes);
    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    std::atomic<int> answers{0};
    const auto drain = [&] {
        uint8_t reply[512];
        int length = sizeof reply;
        uint32_t from = 0;
        uint16_t port = 0;
        int n = 0;
        while (plat::udpReceiveFrom(raw, &from, &port, reply, length)) ++n, length = sizeof reply;
        return n;
    };
    std::thread flood([&] {
        while (!stop && sent < 200000) {
            plat::udpSendTo(raw, kLanLoopback, hostPort, request.data(), int(request.size()));
            ++sent;
            answers += drain();
        }
    });
    while (sent < 2000) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    h.poll();
    stop = true;
    flood.join();
    // The answers of that one pass, all in by the time a second pass ran.
    for (int quiet = 0; quiet < 50; ++quiet) {
        const int n = drain();
        answers += n;
        if (n > 0) quiet = 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GT(answers.load(), 0);
    EXPECT_LE(answers.load(), 256) << "one pass answered more than its share";
    plat::udpClose(raw);
}

// A joiner whose name does not end inside its field is refused; the players
// already in the session keep talking.
TEST_F(LanTest, AJoinWithAnOverlongNameIsRefusedAndTheSessionGoesOn) {
    hostOne();
    const int a = joinOne("Ann");
    cLanTransport& probe = add();
    std::vector<tLanSessionInfo> found;
    ASSERT_EQ(enumerate(probe, found), 1);
    tLanJoin join;
    std::memcpy(join.appId, kLanApp, kLanIdBytes);
    std::memcpy(join.instance, found[0].instance, kLanIdBytes);
    join.tcpPort = 1;
    join.udpPort = 1;
    std::vector<uint8_t> frame = encodeJoin(join);
    frame.pop_back();  // the name's terminator
    const std::string overlong(60, 'x');
    frame.insert(frame.end(), overlong.begin(), overlong.end());
    frame.push_back(0);
    storeLe<uint16_t>(frame.data() + 6, uint16_t(frame.size() - kLanHeaderBytes));
    const int link = plat::tcpConnect(kLanLoopback, found[0].tcpPort);
    ASSERT_GE(link, 0);
    ASSERT_TRUE(pumpUntil([&] { return plat::tcpConnected(link) == 1; }));
    ASSERT_EQ(plat::tcpSend(link, frame.data(), int(frame.size())), int(frame.size()));
    std::vector<uint8_t> answer;
    ASSERT_TRUE(pumpUntil([&] {
        uint8_t chunk[64];
        const int n = plat::tcpReceive(link, chunk, sizeof chunk);
        if (n > 0) answer.insert(answer.end(), chunk, chunk + n);
        return answer.size() >= 12;
    }));
    tLanFrame refusal;
    ASSERT_EQ(decodeStreamFrame(answer.data(), int32_t(answer.size()), refusal), 1);
    int32_t reason = 0;
    EXPECT_EQ(refusal.kind, LANF_REFUSE);
    EXPECT_TRUE(decodeInts(refusal, reason));
    EXPECT_EQ(reason, LANREF_MALFORMED);
    plat::tcpClose(link);
    EXPECT_EQ(notices(0, TRANSPORT_PLAYER_CREATED).size(), 1u);
    const uint8_t fine[1] = {5};
    ASSERT_EQ(machines[0]->send(2, fine, 1, true), 1);
    ASSERT_TRUE(pumpUntil([&] { return data(size_t(a)).size() == 1; }));
}

// One machine opens sixteen links to the host and never says a word: it
// keeps a few of the host's waiting places, the others are pushed out as its
// newer links come, and a joiner's link pushes out the oldest idle one.
TEST_F(LanTest, SixteenIdleLinksFromOneAddressDoNotKeepAJoinerOut) {
    cLanTransport& h = hostOne();
    std::vector<tLanSessionInfo> found;
    ASSERT_EQ(enumerate(add(), found), 1);
    std::vector<int> idle;
    for (int i = 0; i < 16; ++i) {
        idle.push_back(plat::tcpConnect(kLanLoopback, found[0].tcpPort));
        ASSERT_GE(idle.back(), 0);
        ASSERT_TRUE(pumpUntil([&] { return plat::tcpConnected(idle.back()) == 1; }));
    }
    const int a = joinOne("Ann");
    ASSERT_GE(a, 0);
    ASSERT_TRUE(machines[size_t(a)]->inSession());
    const auto closedByHost = [&] {
        int closed = 0;
        uint8_t byte = 0;
        for (int fd : idle) closed += plat::tcpReceive(fd, &byte, 1) < 0;
        return closed;
    };
    EXPECT_TRUE(pumpUntil([&] { return closedByHost() >= 13; })) << "one machine keeps a few waiting links";
    ASSERT_TRUE(pumpUntil([&] { return allLinked(); }));
    EXPECT_EQ(h.players().size(), 2u);
    const uint8_t fine[1] = {5};
    ASSERT_EQ(h.send(2, fine, 1, true), 1);
    ASSERT_TRUE(pumpUntil([&] { return data(size_t(a)).size() == 1; }));
    for (int fd : idle) plat::tcpClose(fd);
}

// A link opened from the loopback address 127.0.0.`from` to `port` that
// says one hello for a player nobody admitted; -1 when it cannot be opened.
int helloFromStranger(uint8_t from, uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(0x7F000000u | from);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(kLanLoopback);
    target.sin_port = htons(port);
    const std::vector<uint8_t> hello = encodeInts(LANF_HELLO, 99, 1);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0 ||
        ::send(fd, hello.data(), hello.size(), 0) != ssize_t(hello.size())) {
        ::close(fd);
        return -1;
    }
    // Read as the game's own sockets are: without waiting.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

// Links that each say one hello for a player nobody admitted, to the host
// or to a player, from one address or from several: the host refuses them
// at once, a player counts them as idle, and a joiner is admitted and
// linked to everyone.
TEST_F(LanTest, HellosFromStrangersDoNotKeepAJoinerOut) {
    struct Case {
        const char* what;
        bool atHost;
        int links;
        int addresses;  // 127.0.0.1 and up; the joiner comes from 127.0.0.1
    };
    const Case cases[] = {
        {"four at the host", true, 4, 1},
        {"sixteen from four addresses at the host", true, 16, 4},
        {"four at a player", false, 4, 1},
        {"sixteen from four addresses at a player", false, 16, 4},
    };
    const size_t helloBytes = encodeInts(LANF_HELLO, 99, 1).size();
    for (const Case& c : cases) {
        machines.clear();
        got.clear();
        cLanTransport& h = hostOne();
        const int a = joinOne("Ann");
        ASSERT_GE(a, 0) << c.what;
        ASSERT_TRUE(pumpUntil([&] { return allLinked(); })) << c.what;
        cLanTransport& target = c.atHost ? h : *machines[size_t(a)];
        std::vector<int> strangers;
        for (int i = 0; i < c.links; ++i) {
            strangers.push_back(helloFromStranger(uint8_t(1 + i % c.addresses), target.linkPort()));
            ASSERT_GE(strangers.back(), 0) << c.what;
        }
        const auto closedByTarget = [&] {
            int closed = 0;
            uint8_t byte = 0;
            for (int fd : strangers) closed += plat::tcpReceive(fd, &byte, 1) < 0;
            return closed;
        };
        // Every hello has been taken in before the joiner comes.
        if (c.atHost) {
            EXPECT_TRUE(pumpUntil([&] { return closedByTarget() == c.links; })) << c.what << ": refused at once";
        } else {
            ASSERT_TRUE(pumpUntil([&] { return target.bufferedBytes() >= size_t(c.links) * helloBytes; })) << c.what;
        }
        const int b = joinOne("Bob");
        ASSERT_GE(b, 0) << c.what;
        EXPECT_TRUE(machines[size_t(b)]->inSession()) << c.what;
        EXPECT_TRUE(pumpUntil([&] { return allLinked(); })) << c.what;
        EXPECT_EQ(target.players().size(), 3u) << c.what;
        for (int fd : strangers) ::close(fd);
    }
}

// Idle links from several machines (addresses of the loopback network): a
// machine at its share of four pushes out its own oldest idle link, never
// another machine's; with sixteen links waiting, a newcomer pushes out the
// oldest idle link of anyone.
TEST_F(LanTest, IdleLinksMakeWayForTheirOwnMachineFirstAndForAnyoneWhenSixteenWait) {
    cLanTransport& h = hostOne();
    std::vector<tLanSessionInfo> found;
    ASSERT_EQ(enumerate(add(), found), 1);
    std::vector<int> links;
    // Each link is up and taken by a pass of the host before the next one comes.
    const auto open = [&](uint32_t from) {
        const int fd = plat::tcpConnectFrom(from, kLanLoopback, found[0].tcpPort);
        ASSERT_GE(fd, 0);
        links.push_back(fd);
        ASSERT_TRUE(pumpUntil([&] { return plat::tcpConnected(fd) == 1; }));
        h.poll();
    };
    const auto closedByHost = [&] {
        std::vector<size_t> out;
        uint8_t byte = 0;
        for (size_t k = 0; k < links.size(); ++k)
            if (plat::tcpReceive(links[k], &byte, 1) < 0) out.push_back(k);
        return out;
    };
    const uint32_t first = kLanLoopback + 1, second = kLanLoopback + 2;
    for (int i = 0; i < 4; ++i) open(first);   // links 0..3
    for (int i = 0; i < 4; ++i) open(second);  // links 4..7
    open(second);                              // link 8: the second machine is at its share
    ASSERT_TRUE(pumpUntil([&] { return !closedByHost().empty(); }));
    EXPECT_EQ(closedByHost(), std::vector<size_t>{4}) << "its own oldest link made way, not another machine's";
    for (uint32_t machine : {kLanLoopback + 3, kLanLoopback + 4})
        for (int i = 0; i < 4; ++i) open(machine);  // links 9..16: sixteen wait
    EXPECT_EQ(closedByHost(), std::vector<size_t>{4});
    open(kLanLoopback + 5);  // link 17
    open(kLanLoopback + 5);  // link 18
    ASSERT_TRUE(pumpUntil([&] { return closedByHost().size() >= 3; }));
    EXPECT_EQ(closedByHost(), (std::vector<size_t>{0, 1, 4})) << "the oldest idle links of anyone made way";
    for (int fd : links) plat::tcpClose(fd);
}

// A link that sends a broken first frame and hangs up at once is named in
// the log, once per machine however many such links it opens.
TEST_F(LanTest, ABrokenFirstFrameIsLoggedEvenWhenItsLinkClosedAtOnce) {
    tLogCapture capture;
    cLanTransport& h = hostOne();
    std::vector<uint8_t> broken = encodeInts(LANF_HELLO, 99, 1);
    broken[4] = 0xFF, broken[5] = 0xFF, broken[6] = 0xFF, broken[7] = 0x7F;  // a length past any frame
    tLanFrame probe;
    ASSERT_LT(decodeStreamFrame(broken.data(), int32_t(broken.size()), probe), 0);
    for (int i = 0; i < 20; ++i) {
        const int fd = plat::tcpConnect(kLanLoopback, h.linkPort());
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(pumpUntil([&] { return plat::tcpConnected(fd) == 1; }));
        ASSERT_EQ(plat::tcpSend(fd, broken.data(), int(broken.size())), int(broken.size()));
        plat::tcpClose(fd);
    }
    EXPECT_TRUE(pumpUntil([&] { return h.offences() >= 20; })) << h.offences();
    EXPECT_EQ(capture.lines("LAN transport: dropped a broken frame from 127.0.0.1").size(), 1u);
}

// A raw socket speaking the LAN frames by hand, as a hostile machine would.
struct tRawLink {
    int fd = -1;
    std::vector<uint8_t> in;
    ~tRawLink() { plat::tcpClose(fd); }
    // Every byte of `bytes`, or false when the link broke first. While the
    // socket is full, `whileFull` runs (the machines that read the other end
    // must be pumped, or a full socket never empties).
    bool sendAll(const std::vector<uint8_t>& bytes, const std::atomic<bool>& stop,
                 const std::function<void()>& whileFull = {}) {
        size_t at = 0;
        while (at < bytes.size() && !stop) {
            const int n = plat::tcpSend(fd, bytes.data() + at, int(bytes.size() - at));
            if (n < 0) return false;
            if (n == 0 && whileFull) whileFull();
            if (n == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
            at += size_t(std::max(n, 0));
        }
        return true;
    }
    // The next whole frame, if one is in.
    bool frame(tLanFrame& out, std::vector<uint8_t>& held) {
        uint8_t chunk[4096];
        for (int n; (n = plat::tcpReceive(fd, chunk, sizeof chunk)) > 0;) in.insert(in.end(), chunk, chunk + n);
        if (decodeStreamFrame(in.data(), int32_t(in.size()), out) != 1) return false;
        held.assign(in.begin(), in.begin() + kLanHeaderBytes + out.length);
        in.erase(in.begin(), in.begin() + kLanHeaderBytes + out.length);
        return decodeStreamFrame(held.data(), int32_t(held.size()), out) == 1;
    }
};

// A raw link to the host, connected, and the session as a joiner lists it.
bool rawLinkToHost(LanTest& t, tRawLink& raw, tLanSessionInfo& session) {
    std::vector<tLanSessionInfo> found;
    if (t.enumerate(t.add(), found) != 1) return false;
    session = found[0];
    raw.fd = plat::tcpConnect(kLanLoopback, session.tcpPort);
    return raw.fd >= 0 && t.pumpUntil([&] { return plat::tcpConnected(raw.fd) == 1; });
}

// Streams `frame` over and over into the link until stopped or broken;
// the bytes it got through.
size_t streamFrames(tRawLink& link, const std::vector<uint8_t>& frame, const std::atomic<bool>& stop, size_t most) {
    size_t sent = 0;
    while (!stop && sent < most && link.sendAll(frame, stop)) sent += frame.size();
    return sent;
}

// A link that connects and says something but never who it is may hold a
// few frames: one streaming far more is dropped, the host never holds more
// than that, and its players go on talking.
TEST_F(LanTest, AStreamIntoALinkNobodyVouchedForIsDroppedAtAFewFrames) {
    cLanTransport& h = hostOne();
    const int a = joinOne("Ann");
    ASSERT_TRUE(pumpUntil([&] { return allLinked(); }));
    tRawLink raw;
    tLanSessionInfo session;
    ASSERT_TRUE(rawLinkToHost(*this, raw, session));
    // A hello from a player the host has not heard of waits; what follows it piles up.
    std::vector<uint8_t> stream = encodeInts(LANF_HELLO, 77, 1);
    const std::vector<uint8_t> filler = encodeFrame(LANF_KEEPALIVE, nullptr, 0);
    for (int i = 0; i < 4096; ++i) stream.insert(stream.end(), filler.begin(), filler.end());
    std::atomic<bool> stop{false};
    std::atomic<size_t> sent{0};
    std::atomic<bool> ended{false};
    std::thread flood([&] {
        sent = streamFrames(raw, stream, stop, size_t(256) << 20);
        ended = true;
    });
    size_t most = 0;
    const bool dropped = pumpUntil([&] {
        most = std::max(most, h.bufferedBytes());
        return ended.load();
    });
    stop = true;
    flood.join();
    EXPECT_TRUE(dropped);
    EXPECT_LT(sent.load(), size_t(64) << 20) << "the link was cut long before the stream ended";
    EXPECT_LE(most, size_t(5 * (kLanHeaderBytes + kLanMaxPayload))) << "held for a link nobody vouched for";
    EXPECT_LE(h.mostBufferedBytes(), size_t(5 * (kLanHeaderBytes + kLanMaxPayload))) << "held inside a pass";
    const uint8_t fine[1] = {5};
    ASSERT_EQ(machines[size_t(a)]->send(1, fine, 1, true), 1);
    ASSERT_TRUE(pumpUntil([&] { return data(0).size() == 1; }));
    EXPECT_EQ(h.players().size(), 2u);
}

// Bytes already waiting on a link nobody vouched for: one pass takes a few
// frames' worth, not all that waits, and then drops the link.
TEST_F(LanTest, APassReadsAFewFramesFromALinkNobodyVouchedFor) {
    cLanTransport& h = hostOne();
    tRawLink raw;
    tLanSessionInfo session;
    ASSERT_TRUE(rawLinkToHost(*this, raw, session));
    std::vector<uint8_t> stream = encodeInts(LANF_HELLO, 77, 1);
    const std::vector<uint8_t> filler = encodeFrame(LANF_KEEPALIVE, nullptr, 0);
    while (stream.size() < size_t(12 * (kLanHeaderBytes + kLanMaxPayload)))
        stream.insert(stream.end(), filler.begin(), filler.end());
    size_t at = 0;
    for (int n; at < stream.size() && (n = plat::tcpSend(raw.fd, stream.data() + at, int(stream.size() - at))) > 0;)
        at += size_t(n);
    ASSERT_GT(at, size_t(6 * (kLanHeaderBytes + kLanMaxPayload)));
    h.poll();
    EXPECT_LE(h.mostBufferedBytes(), size_t(5 * (kLanHeaderBytes + kLanMaxPayload)));
}

// A joiner's link waits with its join while links from the same machine
// come after it, all taken in one pass: the join is read before anything is
// pushed out, so an idle link makes way and the joiner is admitted.
TEST_F(LanTest, AJoinWaitingOnItsLinkIsNotPushedOutByLinksAfterIt) {
    cLanTransport& h = hostOne();
    std::vector<tLanSessionInfo> found;
    ASSERT_EQ(enumerate(add(), found), 1);
    // Connected by the system alone: the host runs no pass meanwhile.
    const auto connectQuietly = [&] {
        const int fd = plat::tcpConnect(kLanLoopback, found[0].tcpPort);
        for (int i = 0; i < 30000 && plat::tcpConnected(fd) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return fd;
    };
    tRawLink joiner;
    joiner.fd = connectQuietly();
    ASSERT_EQ(plat::tcpConnected(joiner.fd), 1);
    tLanJoin join;
    std::memcpy(join.appId, kLanApp, kLanIdBytes);
    std::memcpy(join.instance, found[0].instance, kLanIdBytes);
    join.tcpPort = join.udpPort = 1;
    join.name = "Raw";
    std::atomic<bool> stop{false};
    ASSERT_TRUE(joiner.sendAll(encodeJoin(join), stop));
    std::vector<tRawLink> idle(4);
    for (tRawLink& link : idle) {
        link.fd = connectQuietly();
        ASSERT_EQ(plat::tcpConnected(link.fd), 1);
    }
    h.poll();
    tLanFrame frame;
    std::vector<uint8_t> held;
    ASSERT_TRUE(pumpUntil([&] { return joiner.frame(frame, held); }));
    EXPECT_EQ(frame.kind, LANF_ACCEPT);
    EXPECT_EQ(h.players().size(), 2u);
}

// A machine admitted as a player streams guaranteed messages as fast as it
// can. Each pass of the host takes a bounded share of it and ends; the
// other player's messages still arrive. It then claims, as if it were the
// host, that the other player and the host were removed: only the host
// speaks for the session, so nothing changes.
TEST_F(LanTest, APlayerStreamingAtTheHostIsReadABoundedShareAPassAndCannotSpeakForTheHost) {
    cLanTransport& h = hostOne();
    const int a = joinOne("Ann");
    ASSERT_TRUE(pumpUntil([&] { return allLinked(); }));
    tRawLink raw;
    tLanSessionInfo session;
    ASSERT_TRUE(rawLinkToHost(*this, raw, session));
    tLanJoin join;
    std::memcpy(join.appId, kLanApp, kLanIdBytes);
    std::memcpy(join.instance, session.instance, kLanIdBytes);
    join.tcpPort = 1;
    join.udpPort = 1;
    join.name = "Raw";
    std::atomic<bool> stop{false};
    ASSERT_TRUE(raw.sendAll(encodeJoin(join), stop));
    tLanFrame frame;
    std::vector<uint8_t> held;
    tLanAccept accept;
    ASSERT_TRUE(pumpUntil([&] { return raw.frame(frame, held); }));
    ASSERT_EQ(frame.kind, LANF_ACCEPT);
    ASSERT_TRUE(decodeAccept(frame, accept));
    ASSERT_TRUE(pumpUntil([&] { return machines[size_t(a)]->players().size() == 3; }));
    got.assign(machines.size(), {});

    const std::vector<uint8_t> payload(size_t(kLanMaxMessage), 0xAB);
    const std::vector<uint8_t> big = encodeFrame(LANF_DATA, payload.data(), kLanMaxMessage);
    std::atomic<size_t> sent{0};
    std::thread flood([&] { sent = streamFrames(raw, big, stop, size_t(64) << 20); });
    size_t most = 0, mostInAPass = 0, rawTaken = 0;
    const uint8_t fine[1] = {5};
    ASSERT_EQ(machines[size_t(a)]->send(1, fine, 1, true), 1);
    bool annHeard = false;
    for (int pass = 0; pass < 20000 && !(annHeard && rawTaken > 64); ++pass) {
        size_t inPass = 0;
        tReceived r;
        while (h.receive(r.from, r.bytes)) {
            most = std::max(most, h.bufferedBytes());
            inPass += 1;
            rawTaken += r.from == accept.yourId;
            annHeard |= r.from == 2 && r.bytes == std::vector<uint8_t>(fine, fine + 1);
        }
        mostInAPass = std::max(mostInAPass, inPass);
        machines[size_t(a)]->poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stop = true;
    flood.join();
    EXPECT_TRUE(annHeard);
    EXPECT_GT(rawTaken, 64u) << "the streaming player is still heard";
    EXPECT_LE(mostInAPass, 12u) << "a pass takes a bounded share of the stream";
    EXPECT_LE(most, size_t(10 * (kLanHeaderBytes + kLanMaxPayload)));
    EXPECT_LE(h.mostBufferedBytes(), size_t(20 * (kLanHeaderBytes + kLanMaxPayload))) << "held inside a pass";

    // To the other player, directly, as a newcomer does.
    const tLanPlayerRecord* ann = nullptr;
    for (const tLanPlayerRecord& p : accept.players) ann = p.id == 2 ? &p : ann;
    ASSERT_NE(ann, nullptr);
    tRawLink toAnn;
    toAnn.fd = plat::tcpConnect(kLanLoopback, ann->tcpPort);
    ASSERT_GE(toAnn.fd, 0);
    ASSERT_TRUE(pumpUntil([&] { return plat::tcpConnected(toAnn.fd) == 1; }));
    stop = false;
    std::vector<uint8_t> lies = encodeInts(LANF_HELLO, accept.yourId, int32_t(accept.yourToken));
    for (int32_t gone : {1, 2}) {
        const std::vector<uint8_t> removed = encodeInts(LANF_REMOVED, gone);
        lies.insert(lies.end(), removed.begin(), removed.end());
    }
    // The flood may have left the raw link's socket full: the host reads its
    // rest a bounded share a pass, so the lie goes out as the host is pumped.
    ASSERT_TRUE(toAnn.sendAll(lies, stop, [&] { pumpOnce(); }));
    ASSERT_TRUE(raw.sendAll(encodeInts(LANF_REMOVED, 2), stop, [&] { pumpOnce(); }));
    pumpFor(100);
    EXPECT_TRUE(machines[size_t(a)]->inSession());
    EXPECT_EQ(machines[size_t(a)]->hostId(), 1);
    EXPECT_EQ(machines[size_t(a)]->players().size(), 3u);
    EXPECT_EQ(h.players().size(), 3u);
    EXPECT_TRUE(notices(size_t(a), TRANSPORT_PLAYER_DESTROYED).empty());
    EXPECT_TRUE(notices(size_t(a), TRANSPORT_SESSION_LOST).empty());
    const uint8_t later[1] = {6};
    ASSERT_EQ(h.send(2, later, 1, true), 1);
    ASSERT_TRUE(pumpUntil([&] { return data(size_t(a)).size() == 1; }));
}

// An enumeration reply whose session name has no end is not listed; a good
// one from the same place is.
TEST_F(LanTest, AReplyWithAnUnterminatedSessionNameIsNotListed) {
    const int fakeHost = plat::udpOpenOn(kLanLoopback, 0);
    ASSERT_GE(fakeHost, 0);
    hostPort = plat::udpLocalPort(fakeHost);
    cLanTransport& probe = add();
    std::vector<tLanSessionInfo> found;
    std::atomic<bool> done{false};
    std::thread ask([&] {
        for (int tries = 0; tries < kEnumerateTries && found.empty(); ++tries) probe.enumerate(found);
        done = true;
    });
    tLanSessionInfo info;
    std::memcpy(info.appId, kLanApp, kLanIdBytes);
    info.tcpPort = 5;
    info.name = "Good";
    info.instance[0] = 1;
    const std::vector<uint8_t> good = encodeEnumReply(info);
    info.instance[0] = 2;
    std::vector<uint8_t> bad = encodeEnumReply(info);
    bad.back() = 'x';  // the terminator
    // Every request is answered, the bad reply first.
    int answered = 0;
    while (!done) {
        uint8_t request[64];
        int length = sizeof request;
        uint32_t from = 0;
        uint16_t port = 0;
        if (!plat::udpReceiveFrom(fakeHost, &from, &port, request, length)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        plat::udpSendTo(fakeHost, from, port, bad.data(), int(bad.size()));
        plat::udpSendTo(fakeHost, from, port, good.data(), int(good.size()));
        ++answered;
    }
    ask.join();
    EXPECT_GT(answered, 0);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "Good");
    plat::udpClose(fakeHost);
}

// The decoders' length rules, one row per fault.
TEST(LanFrames, DecodersRefuseLengthsAndTextsThatDoNotFit) {
    const uint8_t body[3] = {1, 2, 3};
    const std::vector<uint8_t> good = encodeFrame(LANF_DATA, body, 3);
    tLanFrame frame;
    EXPECT_TRUE(decodeDatagram(good.data(), int32_t(good.size()), frame));
    EXPECT_EQ(frame.length, 3);
    struct tCase {
        const char* what;
        size_t at;
        uint8_t value;
        int32_t size;
    };
    const tCase cases[] = {
        {"length past the datagram", 6, 4, int32_t(good.size())},
        {"length short of the datagram", 6, 2, int32_t(good.size())},
        {"bad magic", 0, 0, int32_t(good.size())},
        {"unknown kind", 4, LANF_LAST + 1, int32_t(good.size())},
        {"header cut", 0, 0x56, 7},
    };
    for (const tCase& c : cases) {
        std::vector<uint8_t> bytes = good;
        bytes[c.at] = c.value;
        EXPECT_FALSE(decodeDatagram(bytes.data(), c.size, frame)) << c.what;
    }
    std::vector<uint8_t> stream = good;
    EXPECT_EQ(decodeStreamFrame(stream.data(), int32_t(stream.size()) - 1, frame), 0);
    storeLe<uint16_t>(stream.data() + 6, uint16_t(kLanMaxPayload + 1));
    EXPECT_EQ(decodeStreamFrame(stream.data(), int32_t(stream.size()), frame), -1);

    tLanJoin join;
    join.tcpPort = join.udpPort = 1;
    join.name = std::string(39, 'n');
    std::vector<uint8_t> joined = encodeJoin(join);
    tLanJoin back;
    ASSERT_TRUE(decodeDatagram(joined.data(), int32_t(joined.size()), frame));
    ASSERT_TRUE(decodeJoin(frame, back));
    EXPECT_EQ(back.name, join.name);
    joined.back() = 'n';  // 40 characters and no end
    ASSERT_TRUE(decodeDatagram(joined.data(), int32_t(joined.size()), frame));
    EXPECT_FALSE(decodeJoin(frame, back));
}

// An accept lists every other player once, the host among them: a list that
// names a player twice, the joiner itself, or not the host is refused whole.
TEST(LanFrames, AnAcceptListsEachOtherPlayerOnceWithTheHost) {
    auto record = [](int32_t id) {
        tLanPlayerRecord r;
        r.id = id, r.tcpPort = r.udpPort = 1, r.name = "p";
        return r;
    };
    struct tCase {
        const char* what;
        std::vector<int32_t> ids;
        bool accepted;
    };
    const tCase cases[] = {
        {"host and one other", {1, 2}, true},
        {"a player twice", {1, 2, 2}, false},
        {"the joiner itself", {1, 3}, false},
        {"no host", {2}, false},
    };
    for (const tCase& c : cases) {
        tLanAccept accept;
        accept.yourId = 3, accept.hostId = 1, accept.nextId = 4;
        for (int32_t id : c.ids) accept.players.push_back(record(id));
        const std::vector<uint8_t> bytes = encodeAccept(accept);
        tLanFrame frame;
        ASSERT_TRUE(decodeDatagram(bytes.data(), int32_t(bytes.size()), frame)) << c.what;
        tLanAccept back;
        EXPECT_EQ(decodeAccept(frame, back), c.accepted) << c.what;
    }
}

// The discovery setting: addresses with optional ports; one bad item
// refuses the whole value (the caller keeps its broadcast).
TEST(LanFrames, TheDiscoverySettingListsAddressesWithTheirPorts) {
    std::vector<tLanAddress> got;
    ASSERT_TRUE(parseLanAddresses("127.0.0.1:4000,10.0.0.255,255.255.255.255:9", got));
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].address, kLanLoopback);
    EXPECT_EQ(got[0].port, 4000);
    EXPECT_EQ(got[1].address, 0x0A0000FFu);
    EXPECT_EQ(got[1].port, kLanDefaultPort);
    EXPECT_EQ(got[2].address, 0xFFFFFFFFu);
    EXPECT_EQ(got[2].port, 9);
    for (const char* bad : {"", "127.0.0.1:", "127.0.0.1:0", "127.0.0.1:70000", "host.name", "1.2.3.4,", "1.2.3.4:9x"})
        EXPECT_FALSE(parseLanAddresses(bad, got)) << bad;
    EXPECT_EQ(got.size(), 3u) << "a refused value leaves the list as it was";
}

}  // namespace
