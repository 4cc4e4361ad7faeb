// The online client's core against the tests' server: logins, the request
// gate, the event ring, time-outs and the lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string_view>

#include "base/byte_codec.h"
#include "ravix_rig.h"

namespace {

// Each test posts a request to a client, lets client and server take turns, then compares the
// raised events, the waiting request and the datagrams the server recorded. Without a worker
// thread the tests drive both sides themselves: pass runs the client, pump the server, settle
// both, and advance moves the client's clock, so time-outs need no real waiting. Two tests start
// the client's worker instead and watch real time. Taking events empties the ring, so a later
// exact comparison sees just what was raised since the last take.
TEST(RavixClient, LoginRoadLogsInJoinsTheRoomAndListsThePlayer) {
    cRavixTestServer server(kRavixAccounts);
    ASSERT_TRUE(server.ok());
    RavixClientRig rig(server.addressText());
    ASSERT_TRUE(rig.ok);
    // The name goes in capitals although other tests log in as Alice. The key comes from the
    // lower-cased name, so the login succeeds, while the user event below still shows the name as
    // typed.
    ASSERT_TRUE(rig.login(server, "ALICE", "wonderland"));
    const std::vector<tRavixEvent> events = rig.events();
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[0].code, RAVIXEV_LOGGED_IN);
    EXPECT_EQ(loadLe<int32_t>(events[0].body), 10);  // the account data
    EXPECT_EQ(loadLe<int32_t>(events[0].body + 16), 14);
    EXPECT_EQ(events[1].code, RAVIXEV_ROOM_JOINED);
    EXPECT_EQ(eventName(events[1]), "Lobby");
    EXPECT_EQ(loadLe<int32_t>(events[1].body + 64), 3);
    EXPECT_EQ(events[1].body[80], 9);
    EXPECT_EQ(events[2].code, RAVIXEV_USER_ENTERED);
    EXPECT_EQ(eventName(events[2]), "ALICE");
    std::vector<tRavixUser> users;
    ASSERT_EQ(rig.client.userList(users), 1);
    EXPECT_EQ(users[0].latency, 0);  // the local user is never measured

    // The login datagram: the server opened bytes 42..71 with its own key of
    // the lower-cased name and found the password, then the confirmation.
    const std::vector<tServerSeen> seen = server.seen();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, -1);
    ASSERT_EQ(seen[0].bytes.size(), 72u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(seen[0].bytes.data() + 42)), "wonderland");
    EXPECT_EQ(loadLe<uint16_t>(seen[0].bytes.data() + 36), 1);
    EXPECT_EQ(seen[1].code, 1);
    ASSERT_EQ(seen[1].bytes.size(), 75u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(seen[1].bytes.data() + 40)), "wonderland");
    // The confirmation's sequence is one past the random one of the login.
    EXPECT_EQ(loadLe<uint16_t>(seen[1].bytes.data() + 6), uint16_t(loadLe<uint16_t>(seen[0].bytes.data() + 70) + 1));
    // The room and list messages were acknowledged.
    EXPECT_EQ(server.acknowledgements(0x2002, 101), 1);
    // The room and list messages share one sequence, so the user list after room message 101
    // carries 102. A count of 1 also rules out a repeated acknowledgement.
    EXPECT_EQ(server.acknowledgements(0x2003, 102), 1);
}

TEST(RavixClient, RegistrationSendsThePasswordUnderTheServersKeyAndLogsIn) {
    cRavixTestServer server(kRavixAccounts);
    RavixClientRig rig(server.addressText());
    ASSERT_TRUE(rig.client.postRequest(RavixClientRig::request(RAVIXREQ_REGISTER, "Carol", "newpass")));
    rig.settle(server, 5);
    ASSERT_EQ(rig.client.isLoggedIn(), 1);
    // Stays false if no datagram of kind -3 arrives; if several do, the last one decides.
    bool opened = false;
    for (const tServerSeen& s : server.seen())
        if (s.kind == -3) opened = std::string(reinterpret_cast<const char*>(s.bytes.data() + 58)) == "newpass";
    EXPECT_TRUE(opened);
}

TEST(RavixClient, RegistrationIgnoresAPublicKeyWithAnotherTimeStamp) {
    cRavixTestServer server(kRavixAccounts);
    RavixClientRig rig(server.addressText());
    tScriptAnswer stale;
    stale.kind = tScriptAnswer::WrongSequence;
    server.script(-2, stale);
    ASSERT_TRUE(rig.client.postRequest(RavixClientRig::request(RAVIXREQ_REGISTER, "Carol", "newpass")));
    rig.settle(server, 3);
    // The request must still be waiting: a mismatched answer is neither taken as the key nor
    // treated as a failure, which would have cleared the pending type to 0.
    EXPECT_EQ(rig.client.pendingType(), RAVIXREQ_REGISTER);
    EXPECT_EQ(rig.client.isLoggedIn(), 0);
}

TEST(RavixClient, WrongPasswordAndUnknownHostForgetTheLogin) {
    cRavixTestServer server(kRavixAccounts);
    RavixClientRig rig(server.addressText());
    ASSERT_TRUE(rig.client.postRequest(RavixClientRig::request(RAVIXREQ_LOGIN, "Alice", "guess")));
    rig.settle(server, 2);
    // The whole list is compared, so the refusal must raise this one event and nothing else.
    EXPECT_EQ(rig.codes(), std::vector<int32_t>{4});
    EXPECT_EQ(rig.client.isLoggedIn(), 0);
    EXPECT_EQ(rig.client.pendingType(), 0);

    // 999 is above 255, the largest part of an IPv4 address. One client pass, with no server turn,
    // is enough to report the failure and drop the request.
    RavixClientRig lost("999.1.2.3");
    ASSERT_TRUE(lost.client.postRequest(RavixClientRig::request(RAVIXREQ_LOGIN, "Alice", "x")));
    lost.pass();
    EXPECT_EQ(lost.codes(), std::vector<int32_t>{RAVIXEV_NO_SERVER});
    EXPECT_EQ(lost.client.pendingType(), 0);
}

TEST(RavixClient, PostRequestGate) {
    cRavixTestServer server(kRavixAccounts);
    RavixClientRig out(server.addressText());
    // The expected return of postRequest for one request type, first on a client without a login,
    // then on one with it.
    struct Case {
        int32_t type;
        int loggedOut;
        int loggedIn;
    };
    // Types 1 and 2 pass only without a login, 5, 6, 19 and 23 only with one, and 3 and 4 in
    // neither state. The values 0, -1 and 24 check that numbers outside the accepted ones are
    // refused.
    const Case cases[] = {{1, 1, 0}, {2, 1, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 1}, {6, 0, 1},
                          {19, 0, 1}, {23, 0, 1}, {24, 0, 0}, {0, 0, 0}, {-1, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(out.client.postRequest(RavixClientRig::request(c.type)), c.loggedOut) << c.type;
        // Drops the request just accepted; otherwise the next case would be refused because one is
        // waiting, whatever its type.
        out.client.resetSession();
    }
    RavixClientRig in(server.addressText());
    ASSERT_TRUE(in.login(server, "Bob", "builder"));
    for (const Case& c : cases) {
        const int accepted = in.client.postRequest(RavixClientRig::request(c.type));
        EXPECT_EQ(accepted, c.loggedIn) << c.type;
        // A refused request leaves nothing waiting and the login intact, so the next case can
        // start without a reset.
        if (!accepted) continue;
        // A second request while one waits is refused and changes nothing.
        EXPECT_EQ(in.client.postRequest(RavixClientRig::request(7)), 0);
        EXPECT_EQ(in.client.pendingType(), c.type);
        // The reset ends the login along with the waiting request, so Bob has to log in again
        // before the next case.
        in.client.resetSession();
        ASSERT_TRUE(in.login(server, "Bob", "builder"));
    }
}

TEST(RavixClient, SilentServerTimesOutAfterThirtyLoginSendsOrFifteenOthers) {
    // Either step of the login: the server goes silent at the login itself or
    // at its confirmation; each is sent 30 times, a second apart.
    const struct {
        int32_t script;  // the server's script for the step: the login's kind, or the session request's code
        int32_t type;    // the request waiting meanwhile
    } steps[] = {{-1, RAVIXREQ_LOGIN}, {1, RAVIXREQ_LOGIN_CONFIRM}};
    tScriptAnswer silence;
    silence.kind = tScriptAnswer::Silence;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.type);
        cRavixTestServer quiet(kRavixAccounts);
        RavixClientRig rig(quiet.addressText());
        // One scripted silence for each of the 30 expected sends.
        for (int i = 0; i < 30; ++i) quiet.script(step.script, silence);
        ASSERT_TRUE(rig.client.postRequest(RavixClientRig::request(RAVIXREQ_LOGIN, "Alice", "wonderland")));
        // The first pass sends the login itself. To reach the confirmation the server must first
        // answer the login, hence the full rounds in the other case.
        if (step.type == RAVIXREQ_LOGIN) rig.pass();
        else rig.settle(quiet, 2);
        ASSERT_EQ(rig.client.pendingType(), step.type);
        // The first send is already out, so these 29 passes make sends 2 to 30, the last at 29 s.
        for (int i = 1; i < 30; ++i) {
            rig.advance(1.0);
            rig.pass();
            ASSERT_EQ(rig.client.pendingType(), step.type) << i;
        }
        // The server reads the repeats only now; until then they wait in its socket.
        quiet.pump(100);
        int sends = 0;
        // Negative script values name a datagram kind and are matched against it. Positive ones
        // name a session request's code, which counts only in datagrams of a positive kind.
        for (const tServerSeen& s : quiet.seen())
            sends += step.script < 0 ? s.kind == step.script : s.kind > 0 && s.code == step.script;
        EXPECT_EQ(sends, 30);
        // Besides checking that 29 s is too early, this takes the earlier events, so the exact
        // comparison after the 30th second sees the time-out alone.
        for (const tRavixEvent& e : rig.events()) EXPECT_NE(e.code, RAVIXEV_TIMED_OUT);
        rig.advance(1.0);
        rig.pass();
        EXPECT_EQ(rig.codes(), std::vector<int32_t>{RAVIXEV_TIMED_OUT});
        EXPECT_EQ(rig.client.pendingType(), 0);
    }

    cRavixTestServer server(kRavixAccounts);
    RavixClientRig other(server.addressText());
    ASSERT_TRUE(other.login(server, "Bob", "builder"));
    other.events();
    // More silences than the 15 sends need, so no send of this request gets an answer. Request
    // type 12 travels under code 8.
    for (int i = 0; i < 20; ++i) server.script(8, silence);
    ASSERT_TRUE(other.client.postRequest(RavixClientRig::request(12, "x")));
    other.pass();
    // With the send before the loop this makes 15, the last at 14 s. The request still waits then
    // and is given up one second later.
    for (int i = 1; i < 15; ++i) {
        other.advance(1.0);
        other.pass();
    }
    EXPECT_EQ(other.client.pendingType(), 12);
    other.advance(1.0);
    other.pass();
    EXPECT_EQ(other.codes(), std::vector<int32_t>{RAVIXEV_TIMED_OUT});
    // The time-out ends the login too, not just the request.
    EXPECT_EQ(other.client.isLoggedIn(), 0);
}

TEST(RavixClient, FullEventRingStopsReceptionUntilEventsAreTaken) {
    cRavixTestServer server(kRavixAccounts);
    RavixClientRig rig(server.addressText());
    ASSERT_TRUE(rig.login(server, "Alice", "wonderland"));
    // The login's events have not been taken, so they occupy slots beside these notices; that is
    // why the texts are picked out by code further down.
    for (int i = 0; i < 40; ++i) server.pushServerText("Alice", "Admin", "notice " + std::to_string(i));
    rig.client.waitForTraffic(100);
    // The server gets no turn here, and passes beyond the one that fills the ring must neither
    // overwrite nor lose an event.
    for (int i = 0; i < 5; ++i) rig.pass();
    std::vector<tRavixEvent> first = rig.events();
    EXPECT_EQ(first.size(), size_t(kRavixEventSlots - 1));  // one slot stays empty
    rig.settle(server, 3);
    std::vector<tRavixEvent> rest = rig.events();
    first.insert(first.end(), rest.begin(), rest.end());
    // Every text came, once, in order, though the ring filled up on the way.
    std::vector<std::string> texts;
    for (const tRavixEvent& e : first)
        if (e.code == RAVIXEV_SERVER_TEXT) texts.push_back(reinterpret_cast<const char*>(e.body + 32));
    ASSERT_EQ(texts.size(), 40u);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(texts[size_t(i)], "notice " + std::to_string(i));
}

// The worker's wait is 15 s; a stop that did not wake it would take about
// that long. The bound leaves a loaded machine room and still tells the two apart.
TEST(RavixClient, StopEndsTheWorkerLongBeforeItsLongWaitEnds) {
    cRavixTestServer server(kRavixAccounts);
    RavixClientRig rig(server.addressText(), true);
    ASSERT_TRUE(rig.client.workerRunning());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // now in its 15 s wait
    const auto before = std::chrono::steady_clock::now();
    rig.client.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(8));
    // When stop returns the worker has already ended, so no further wait is needed.
    EXPECT_FALSE(rig.client.workerRunning());
}

TEST(RavixClient, ThreadedSessionLogsInAndItsLogoutReachesTheServerAtStop) {
    cRavixTestServer server(kRavixAccounts);
    server.startThread();
    RavixClientRig rig(server.addressText(), true);
    ASSERT_TRUE(rig.client.postRequest(RavixClientRig::request(RAVIXREQ_LOGIN, "Bob", "builder")));
    // Bounds only: the login and the logout end the waits (a loaded machine may be slow).
    for (int i = 0; i < 3000 && !rig.client.isLoggedIn(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(rig.client.isLoggedIn(), 1);
    // The stop follows at once, so the worker must still send the waiting logout before it ends.
    rig.client.postLogout();
    rig.client.stop();
    // Polls for up to 3000 x 10 ms, about 30 s, and leaves as soon as the server has seen the
    // logout.
    for (int i = 0; i < 3000 && !server.loggedOut("Bob"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(server.loggedOut("Bob"));
    server.stopThread();
    // Neither the password nor the login block stays in the client's events.
    static constexpr std::string_view kPassword = "builder";
    tRavixEvent e;
    // The search returns the end of the range when it finds nothing, so equality means the
    // password is absent. It covers the whole body, including bytes behind a text's terminating
    // zero.
    while (rig.client.takeEvent(e))
        EXPECT_EQ(std::search(e.body, e.body + sizeof e.body, kPassword.begin(), kPassword.end()), e.body + sizeof e.body);
}

}  // namespace

namespace {

// Builds one 128-byte list entry: id at 0, operation at 4, name at 6, host at 38, description from
// 82. In these tests operation 1 adds or updates a game and 2 removes it. The copies leave out the
// terminating zero and rely on the zero fill, so a name may have at most 31 characters (38 - 6 =
// 32 bytes).
std::vector<uint8_t> gameEntry(int32_t id, uint16_t operation, const char* name, const char* host) {
    std::vector<uint8_t> entry(128, 0);
    storeLe<int32_t>(entry.data(), id);
    storeLe<uint16_t>(entry.data() + 4, operation);
    std::memcpy(entry.data() + 6, name, std::strlen(name));
    std::memcpy(entry.data() + 38, host, std::strlen(host));
    entry[82] = 0xD5;  // the description's first byte
    return entry;
}

TEST(RavixClient, GameListAddsUpdatesRemovesAndTakesTheHostsLatency) {
    cRavixTestServer server(kRavixAccounts);
    RavixClientRig rig(server.addressText());
    ASSERT_TRUE(rig.login(server, "Alice", "wonderland"));
    // The payload is a 4-byte count followed by the entries, so two games make 4 + 2 x 128 = 260
    // bytes.
    auto push = [&](std::vector<std::vector<uint8_t>> entries) {
        std::vector<uint8_t> payload(4, 0);
        storeLe<int32_t>(payload.data(), int32_t(entries.size()));
        for (const auto& e : entries) payload.insert(payload.end(), e.begin(), e.end());
        server.pushNext("Alice", 0x2004, payload);
        rig.settle(server, 1);
    };
    push({gameEntry(1, 1, "mine", "Alice"), gameEntry(2, 1, "theirs", "Nobody")});
    std::vector<tRavixGame> games;
    ASSERT_EQ(rig.client.gameList(games), 2);
    EXPECT_EQ(std::string(games[0].name), "mine");
    EXPECT_EQ(games[0].hostLatency, 0);   // the local user's own
    EXPECT_EQ(games[1].hostLatency, -1);  // no such user
    EXPECT_EQ(games[1].description[0], 0xD5);
    // Id 2 is already listed, so its entry replaces the name instead of adding a row. The removal
    // of game 1 works by id alone, its name and host being empty.
    push({gameEntry(2, 1, "renamed", "Nobody"), gameEntry(1, 2, "", "")});
    ASSERT_EQ(rig.client.gameList(games), 1);
    EXPECT_EQ(games[0].gameId, 2);
    EXPECT_EQ(std::string(games[0].name), "renamed");
    rig.client.resetSession();
    EXPECT_EQ(rig.client.gameList(games), 0);
}

TEST(RavixClient, FailedGameSocketRaisesOneEventAndEndsTheRequest) {
    cRavixTestServer server(kRavixAccounts);
    RavixClientRig rig(server.addressText());
    ASSERT_TRUE(rig.login(server, "Alice", "wonderland"));
    rig.events();
    plat::WakeDescriptor wake;
    std::vector<int32_t> filler;
    // Opens sockets at rising numbers until one is refused, and remembers them so they can be
    // closed again.
    for (int32_t s = 0; rig.sockets.open(s, 0, &wake) == 0;) filler.push_back(s);  // the table is full
    ASSERT_TRUE(rig.client.postRequest(RavixClientRig::request(RAVIXREQ_CREATE_GAME, "g")));
    // Further passes, a second apart, show that the failed request is not tried again and raises
    // no second event.
    for (int i = 0; i < 3; ++i) {
        rig.pass();
        rig.advance(1.0);
    }
    EXPECT_EQ(rig.codes(), std::vector<int32_t>{RAVIXEV_GAME_SOCKET_FAILED});
    EXPECT_EQ(rig.client.pendingType(), 0);
    EXPECT_EQ(rig.client.isLoggedIn(), 1);
    // These sockets were opened with the address of wake, which is destroyed before rig, so they
    // are closed while it still exists.
    for (int32_t s : filler) rig.sockets.close(s);
}

}  // namespace
