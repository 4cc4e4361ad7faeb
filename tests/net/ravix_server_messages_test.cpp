// What the online client does with the server's replies, answers and list
// messages, and what each request puts on the wire.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "base/byte_codec.h"
#include "ravix_rig.h"

namespace {

// Checks the client's handling of pending requests by scripting the server's next answer, posting
// a request, settling, and comparing the events raised with the request type still pending. Tables
// give the expected outcome for each pairing of answer and pending type, so a change in the
// client's rules shows up as one named case. Other tests push messages with chosen sequence
// numbers and count the acknowledgements, or compare the bytes the server opened with those of the
// request. Cases often share one logged-in session, so each has to end with nothing pending and
// outside a game before the next one posts.
struct ReplyRow {
    uint16_t code;
    std::set<int32_t> accepts;
    int32_t event;
};

// The replies and the pending types each answers, with the event it raises.
const ReplyRow kReplyTable[] = {
    {0x4000, {6, 8, 9, 10, 11, 12, 14, 15, 18, 19, 23}, 17},
    {0x4003, {7}, 20},
    {0x4004, {13}, 25},
    {0x4005, {16, 17}, 28},
    {0x4006, {22}, 34},
    {0x4007, {8}, 35},
    {0x6000, {8, 9, 10, 11, 12, 18, 23}, 2},
    {0x6001, {6}, 16},
    {0x6002, {6, 7, 8, 9, 23}, 5},
    {0x6003, {6, 7}, 7},
    {0x6004, {8, 9, 10, 12, 14}, 21},
    {0x6005, {14}, 24},
    {0x6006, {15}, 22},
    {0x6007, {15}, 23},
    {0x6008, {14, 17, 23}, 9},
    {0x6009, {17}, 26},
    {0x600A, {17, 18, 19}, 27},
    {0x600B, {23}, 6},
    {0x600C, {9}, 36},
    {0x600D, {14, 19}, 37},
};

// From the request type the client posts to the session code the server sees, which is also the
// key for scripting its answer: type 12 goes out as code 8, so its answer is scripted under 8.
const std::map<int32_t, uint16_t> kSessionCode = {
    {6, 16}, {7, 3}, {8, 4}, {9, 5}, {10, 6}, {11, 7}, {12, 8}, {13, 9}, {14, 10},
    {15, 11}, {16, 12}, {17, 13}, {18, 14}, {19, 15}, {22, 17}, {23, 18},
};

// A reply each pending type accepts.
const std::map<int32_t, uint16_t> kFinishing = {
    {6, 0x4000}, {7, 0x4003}, {8, 0x4000}, {9, 0x6000}, {10, 0x4000}, {11, 0x4000}, {12, 0x4000}, {13, 0x4004},
    {14, 0x4000}, {15, 0x4000}, {16, 0x4005}, {17, 0x4005}, {18, 0x4000}, {19, 0x4000}, {22, 0x4006}, {23, 0x4000},
};

// The smallest body used with each reply code; codes not named here get an empty one. For 0x4005
// the four bytes are 42 in little-endian order, a value that is not zero.
std::vector<uint8_t> replyPayload(uint16_t code) {
    std::vector<uint8_t> payload;
    if (code == 0x4003) payload.assign(100, 'a');
    if (code == 0x4004 || code == 0x4006) payload.assign(4, 0);  // n = 0
    if (code == 0x4005) payload = {0x2A, 0, 0, 0};
    return payload;
}

// Runs 20 replies against 16 pending types, 320 cases, on a single session. An accepted reply must
// raise exactly its one event and clear the request; a refused one must raise nothing and leave
// the request pending. Reply 0x4003, for example, finishes type 7 with event 20 and leaves type 8
// waiting.
TEST(RavixServerMessages, EveryReplyAgainstEveryPendingType) {
    cRavixTestServer server(kRavixAccounts);
    RavixClientRig rig(server.addressText());
    ASSERT_TRUE(rig.login(server, "Alice", "wonderland"));
    for (const ReplyRow& row : kReplyTable) {
        for (const auto& [type, code] : kSessionCode) {
            // Drops what the previous case left queued, such as the event of its finishing answer
            // or of leaving a game, so that the codes read below belong to this reply alone.
            rig.events();
            tScriptAnswer answer;
            answer.kind = tScriptAnswer::Code;
            answer.code = row.code;
            answer.payload = replyPayload(row.code);
            server.script(code, answer);
            ASSERT_TRUE(rig.client.postRequest(RavixClientRig::request(type, "Bob", "pw")));
            // One round is enough: the first pass sends the request, the pump answers it, and the
            // closing pass handles the reply. The test's clock stands still meanwhile, so no
            // resend falls due and a refused reply is not hidden by a second answer.
            rig.settle(server, 1);
            const std::vector<int32_t> codes = rig.codes();
            if (row.accepts.count(type)) {
                EXPECT_EQ(codes, std::vector<int32_t>{row.event}) << std::hex << row.code << " type " << std::dec << type;
                EXPECT_EQ(rig.client.pendingType(), 0);
            } else {
                EXPECT_TRUE(codes.empty()) << std::hex << row.code << " type " << std::dec << type;
                EXPECT_EQ(rig.client.pendingType(), type);  // still waiting
            }
            // A refused reply leaves the request open, and the next case needs the client free to
            // post.
            if (rig.client.pendingType() != 0) {
                // The resend gets an answer this type takes.
                tScriptAnswer finish;
                finish.kind = tScriptAnswer::Code;
                finish.code = kFinishing.at(type);
                finish.payload = replyPayload(finish.code);
                server.script(code, finish);
                // The clock moves only here, by more than the second after which the client
                // resends; without it the settle below would bring no new datagram to answer.
                rig.advance(1.1);
                rig.settle(server, 1);
                ASSERT_EQ(rig.client.pendingType(), 0);
            }
            // Some accepted replies put the client in a game. It leaves at once, so that the next
            // case starts from the same state; 15 is the session code of type 19.
            if (rig.client.gameId() != 0) {
                server.script(15, tScriptAnswer{});
                ASSERT_TRUE(rig.client.postRequest(RavixClientRig::request(RAVIXREQ_LEAVE_GAME)));
                rig.settle(server, 1);
            }
        }
    }
}

// Pairs 11 answer kinds with 4 pending types, 44 cases. Kind -258, for example, ends type 2 with
// event 4 but leaves type 3 pending with no event. An answer that does not belong to the pending
// type must change nothing.
TEST(RavixServerMessages, LoginPhaseAnswersAgainstPendingTypes) {
    // kind -> (types that forget the login or clear the request, event)
    const std::map<int32_t, std::pair<std::set<int32_t>, int32_t>> table = {
        {-256, {{5}, 2}},    {-257, {{1, 2}, 3}},    {-258, {{1, 2}, 4}},  {-259, {{1, 5}, 5}},
        {-260, {{1}, 6}},    {-261, {{5}, 7}},       {-262, {{1, 2, 3}, 8}}, {-263, {{1}, 9}},
        {-264, {{1, 3}, 10}}, {-265, {{1, 3}, 11}}, {-266, {{3}, 12}},
    };
    cRavixTestServer server(kRavixAccounts);
    for (int32_t type : {1, 2, 3, 5}) {
        for (const auto& [kind, rule] : table) {
            // The server is shared by all cases, but each gets a new client, since an answer may
            // end its login or leave its request pending.
            RavixClientRig rig(server.addressText());
            tScriptAnswer answer;
            answer.kind = tScriptAnswer::LoginKind;
            answer.loginKind = kind;
            // Type 5 needs a session, so the client logs in first and the events of that login are
            // dropped before the answer under test is scripted.
            if (type == 5) {
                ASSERT_TRUE(rig.login(server, "Bob", "builder"));
                rig.events();
                server.script(-5, answer);
                ASSERT_TRUE(rig.client.postRequest(RavixClientRig::request(5)));
            } else {
                // Login-phase answers are scripted under the negated type, which keeps them apart
                // from the positive session codes. Type 3 is not posted: the client reaches it by
                // itself after the server has answered a posted type 2, so only that second step
                // is scripted.
                server.script(type == 3 ? -3 : -type, answer);
                const int32_t posted = type == 3 ? 2 : type;
                ASSERT_TRUE(rig.client.postRequest(RavixClientRig::request(posted, "Bob", "builder")));
            }
            // Type 3 takes two exchanges, one to answer type 2 and one for the scripted answer,
            // hence the extra rounds.
            rig.settle(server, type == 3 ? 3 : 1);
            const std::vector<int32_t> codes = rig.codes();
            if (rule.first.count(type)) {
                EXPECT_EQ(codes, std::vector<int32_t>{rule.second}) << kind << " type " << type;
                EXPECT_EQ(rig.client.pendingType(), 0);
            } else {
                EXPECT_TRUE(codes.empty()) << kind << " type " << type;
                EXPECT_EQ(rig.client.pendingType(), type) << kind;
            }
            // What stays scripted for this kind must not reach the next case.
            rig.client.stop();
            server.pump(30);
        }
    }
}

// A reply with a wrong length, a wrong sequence or from another port must not finish the request,
// raise an event or stop the later resend from succeeding.
TEST(RavixServerMessages, DisturbedRepliesAreIgnoredAndTheRequestWaits) {
    cRavixTestServer server(kRavixAccounts);
    RavixClientRig rig(server.addressText());
    ASSERT_TRUE(rig.login(server, "Alice", "wonderland"));
    for (auto kind : {tScriptAnswer::WrongLength, tScriptAnswer::WrongSequence, tScriptAnswer::OtherPort}) {
        rig.events();
        tScriptAnswer answer;
        answer.kind = kind;
        server.script(8, answer);
        ASSERT_TRUE(rig.client.postRequest(RavixClientRig::request(12, "Bob")));
        rig.settle(server, 1);
        EXPECT_TRUE(rig.codes().empty()) << kind;
        EXPECT_EQ(rig.client.pendingType(), 12);
        // The resend a second later gets the plain answer.
        rig.advance(1.1);
        // The disturbed answer was used up by the first datagram, so the resend is answered
        // normally and raises the one event expected.
        rig.settle(server, 1);
        EXPECT_EQ(rig.codes(), std::vector<int32_t>{RAVIXEV_REQUEST_DONE}) << kind;
    }
    // A repeated answer finishes the request once.
    tScriptAnswer twice;
    // Both copies arrive for one request. The first clears it, so the second finds nothing to
    // finish and must not raise a second event.
    twice.kind = tScriptAnswer::Repeat;
    server.script(8, twice);
    ASSERT_TRUE(rig.client.postRequest(RavixClientRig::request(12, "Bob")));
    rig.settle(server, 1);
    EXPECT_EQ(rig.codes(), std::vector<int32_t>{RAVIXEV_REQUEST_DONE});
}

// The server repeats a message whose acknowledgement was lost, so the client has to acknowledge a
// repeat again while showing the text once.
TEST(RavixServerMessages, RepeatedTextIsAcknowledgedTwiceButRaisedOnce) {
    cRavixTestServer server(kRavixAccounts);
    RavixClientRig rig(server.addressText());
    ASSERT_TRUE(rig.login(server, "Alice", "wonderland"));
    rig.events();
    // One past the last sequence sent is what the client expects next. The cast keeps the sum in
    // 16 bits, so 65535 is followed by 0.
    const uint16_t next = uint16_t(server.messageSequence("Alice") + 1);
    // A 32-byte sender name, then the text; the 6 bytes are "hello" with its terminator, which the
    // string comparison below relies on.
    std::vector<uint8_t> text(32 + 6, 0);
    std::memcpy(text.data(), "Admin", 5);
    std::memcpy(text.data() + 32, "hello", 6);
    server.pushRaw("Alice", 0x2000, next, text);
    server.pushRaw("Alice", 0x2000, next, text);
    // Two ahead of the list sequence: neither handled nor acknowledged.
    const uint16_t ahead = uint16_t(server.listSequence("Alice") + 2);
    // A list message is a 4-byte count followed by that many entries; this one is well formed, so
    // only its sequence can be the reason it is passed over.
    std::vector<uint8_t> list(4, 0);
    storeLe<int32_t>(list.data(), 1);
    const auto entry = cRavixTestServer::userEntry("Zed", 9, 0, 0x7F000001, 0, 1, 0, 1);
    list.insert(list.end(), entry.begin(), entry.end());
    server.pushRaw("Alice", 0x2003, ahead, list);
    rig.client.waitForTraffic(100);
    rig.settle(server, 2);
    const std::vector<tRavixEvent> events = rig.events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, RAVIXEV_SERVER_TEXT);
    EXPECT_EQ(eventName(events[0]), "Admin");
    EXPECT_STREQ(reinterpret_cast<const char*>(events[0].body + 32), "hello");
    EXPECT_EQ(server.acknowledgements(0x2000, next), 2);
    EXPECT_EQ(server.acknowledgements(0x2003, ahead), 0);
    std::vector<tRavixUser> users;
    rig.client.userList(users);
    // Only Alice herself is listed: Zed's entry was not applied.
    EXPECT_EQ(users.size(), 1u);
}

// Five batches of 26 offer 130 users, user0 to user129. With Alice already listed, user126 is the
// 128th entry, and user127 to user129 find no room.
TEST(RavixServerMessages, UserListHoldsAtMost128AndIgnoresWrongLengths) {
    cRavixTestServer server(kRavixAccounts);
    RavixClientRig rig(server.addressText());
    ASSERT_TRUE(rig.login(server, "Alice", "wonderland"));
    for (int batch = 0; batch < 5; ++batch) {
        std::vector<std::vector<uint8_t>> entries;
        for (int i = 0; i < 26; ++i) {
            const int n = batch * 26 + i;
            entries.push_back(cRavixTestServer::userEntry("user" + std::to_string(n), n + 1, 0, 0x7F000001,
                                                          0, uint16_t(2000 + n), 0, 1));
        }
        server.pushUserEntries("Alice", entries);
        rig.settle(server, 1);
        // Taken after every batch, because a client whose events are left untaken stops receiving.
        rig.events();
    }
    std::vector<tRavixUser> users;
    EXPECT_EQ(rig.client.userList(users), kRavixMaxUsers);  // Alice and 127 others; the rest refused
    EXPECT_EQ(users.back().name, std::string("user126"));
    // A list message one byte short changes nothing and is not acknowledged.
    const uint16_t next = uint16_t(server.listSequence("Alice") + 1);
    std::vector<uint8_t> list(4, 0);
    storeLe<int32_t>(list.data(), 1);
    // The entry carries the values user3 was added with, 4 and 2003, so it names a listed user;
    // the missing last byte alone must make the client refuse it.
    auto gone = cRavixTestServer::userEntry("user3", 4, 0, 0x7F000001, 0, 2003, 0, 3);
    gone.pop_back();
    list.insert(list.end(), gone.begin(), gone.end());
    server.pushRaw("Alice", 0x2003, next, list);
    rig.settle(server, 1);
    EXPECT_EQ(rig.client.userList(users), kRavixMaxUsers);
    EXPECT_EQ(server.acknowledgements(0x2003, next), 0);
}

// Each request type's datagram as the server opens it.
TEST(RavixServerMessages, RequestDatagramsByteForByte) {
    // One session serves all the cases, which lets the sequence be followed from each request to
    // the next.
    cRavixTestServer server(kRavixAccounts);
    RavixClientRig rig(server.addressText());
    ASSERT_TRUE(rig.login(server, "Alice", "wonderland"));
    tRavixRequest base = RavixClientRig::request(0, "Target", "Secret");
    for (int i = 0; i < 511; ++i) base.bytes[kReqTextAt + i] = uint8_t(i < 20 ? 'a' + i : 0);
    base.bytes[kReqByteAt] = 0x5A;
    for (int i = 0; i < kGameDescriptionBytes; ++i) base.bytes[kReqDescriptionAt + i] = uint8_t(0x80 + i);
    storeLe<uint16_t>(base.bytes + kReqWordAt, 0xBEEF);
    // The whole datagram's length, and the pieces of it to compare.
    struct Case {
        int32_t type;
        size_t length;
        std::vector<std::pair<size_t, std::vector<uint8_t>>> fields;  // offset, bytes expected there
    };
    // Measured on the finished bytes and not taken as the 20 letters, because the fields written
    // after them can fall inside the text area.
    const size_t textLength = strnlen(reinterpret_cast<const char*>(base.bytes + kReqTextAt), 511);
    // Cuts the expected bytes out of the finished request, so they stay right where its fields
    // overlap.
    auto slice = [&](int from, int count) { return std::vector<uint8_t>(base.bytes + from, base.bytes + from + count); };
    // Type 11 sends the logged-in name in front, not the name in the request.
    const std::vector<uint8_t> alice = {'A', 'l', 'i', 'c', 'e', 0};
    // A request's fields start after its 4-byte type and a datagram's after an 8-byte header, so
    // request offset 4 lands at 8 and 36 at 40. Type 16 adds up as 8 + 32 + 16 + 46 + 2 = 104, and
    // type 6 as 8 + 32 + the text + its terminator.
    const std::vector<Case> cases = {
        {6, 41 + textLength, {{8, slice(4, 32)}, {40, slice(36, int(textLength) + 1)}}},
        {7, 40, {{8, slice(4, 32)}}},
        {8, 72, {{8, slice(4, 32)}, {40, slice(36, 32)}}},
        {9, 72, {{8, slice(4, 32)}, {40, slice(36, 32)}}},
        {10, 56, {{8, slice(4, 32)}, {40, slice(36, 16)}}},
        {11, 56, {{8, alice}, {40, slice(4, 16)}}},
        {12, 40, {{8, slice(4, 32)}}},
        {13, 9, {{8, slice(4, 1)}}},
        {14, 56, {{8, slice(4, 32)}, {40, slice(36, 16)}}},
        {15, 57, {{8, slice(4, 32)}, {40, slice(36, 16)}, {56, slice(52, 1)}}},
        {16, 104, {{8, slice(4, 32)}, {40, slice(36, 16)}, {56, slice(52, 46)}, {102, slice(98, 2)}}},
        {17, 28, {{8, slice(4, 20)}}},
        {18, 60, {{8, slice(4, 4)}, {12, slice(8, 2)}, {14, slice(10, 46)}}},
        {19, 12, {{8, slice(4, 4)}}},
        {22, 20, {{8, std::vector<uint8_t>(12, 0)}}},
        {23, 56, {{8, slice(4, 32)}, {40, slice(36, 16)}}},
    };
    uint16_t lastSequence = rig.client.requestSequence();
    for (const Case& c : cases) {
        // Forgets earlier datagrams, so the search by session code below finds this case's own.
        server.clearSeen();
        tScriptAnswer finish;
        finish.kind = tScriptAnswer::Code;
        finish.code = kFinishing.at(c.type);
        finish.payload = replyPayload(finish.code);
        server.script(kSessionCode.at(c.type), finish);
        tRavixRequest request = base;
        // Only the type changes between cases; every request carries the same field bytes.
        storeLe<int32_t>(request.bytes, c.type);
        ASSERT_TRUE(rig.client.postRequest(request)) << c.type;
        rig.settle(server, 1);
        // A local copy, because found points into it.
        const std::vector<tServerSeen> seen = server.seen();
        const tServerSeen* found = nullptr;
        for (const tServerSeen& s : seen)
            if (s.code == kSessionCode.at(c.type)) found = &s;
        ASSERT_NE(found, nullptr) << c.type;
        // Stops the test on a wrong size before the fields are read at their offsets.
        ASSERT_EQ(found->bytes.size(), c.length) << c.type;
        EXPECT_EQ(loadLe<int32_t>(found->bytes.data()), server.sessionIdOf("Alice"));
        // Each request's sequence is one past the last.
        EXPECT_EQ(loadLe<uint16_t>(found->bytes.data() + 6), uint16_t(lastSequence + 1)) << c.type;
        lastSequence = loadLe<uint16_t>(found->bytes.data() + 6);
        for (const auto& [offset, bytes] : c.fields)
            EXPECT_EQ(std::vector<uint8_t>(found->bytes.begin() + long(offset), found->bytes.begin() + long(offset + bytes.size())),
                      bytes)
                << c.type << " at " << offset;
        rig.events();
        if (c.type == RAVIXREQ_CHANGE_PASSWORD) {
            // The new password is the accepted one: the logout carries it.
            EXPECT_EQ(rig.client.pendingType(), 0);
        }
        // Leaving the game uses up a sequence number of its own, so the last one is read again
        // from the client; otherwise the next case would expect a number already spent.
        if (rig.client.gameId() != 0) {
            ASSERT_TRUE(rig.client.postRequest(RavixClientRig::request(RAVIXREQ_LEAVE_GAME)));
            rig.settle(server, 1);
            lastSequence = rig.client.requestSequence();
        }
    }
    // The logout carries the changed password, opened with the session's key.
    server.clearSeen();
    ASSERT_TRUE(rig.client.postRequest(RavixClientRig::request(RAVIXREQ_LOGOUT)));
    rig.settle(server, 1);
    EXPECT_TRUE(server.loggedOut("Alice"));
    const std::vector<tServerSeen> seen = server.seen();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().kind, -5);
    // These are the 16 bytes, beginning "Target", that type 11 sent as the new password; the
    // password Alice logged in with would fail here.
    EXPECT_EQ(std::vector<uint8_t>(seen.back().bytes.begin() + 38, seen.back().bytes.begin() + 54), slice(4, 16));
    EXPECT_EQ(rig.client.isLoggedIn(), 0);
}

}  // namespace
