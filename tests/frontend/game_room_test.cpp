// The game room: hosting, admission, both position tables, the game-type
// switch, the start rule, the start itself, and messages that must change
// nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/app_state.h"
#include "base/byte_codec.h"
#include "base/random.h"
#include "frontend/game_room.h"
#include "frontend/game_setup_fill.h"
#include "room_session.h"

namespace {

// Drives cGameRoom against a scripted session instead of a network and checks its seats, its
// events and the bytes it sends. A test puts players, notices or messages into the RoomSession,
// lets pump() make the room read them, then looks at the records, the sent messages, the chat and
// the questions. The room also works on the global appState and rnd, which SetUp prepares;
// table-driven tests call SetUp again for each case. roomText supplies numbered formats, so an
// expected line such as "#48 Bea" shows which text was used.
const char* roomText(int n) {
    switch (n) {
    case 68: return "Computer";
    // This one takes two arguments, unlike the numbered default texts with their single %s.
    case 73: return "#73 %s %s";
    case 242: return "[%s] %s";
    default: break;
    }
    // Static, because the caller gets a pointer that must outlive the call. The longest entry,
    // "#299 %s", needs 8 of the 12 bytes.
    static char texts[300][12];
    if (n < 0 || n >= 300) return "";
    std::snprintf(texts[n], sizeof texts[n], "#%d %%s", n);
    return texts[n];
}

// A map whose human records are players 0..humans-1 on alternating sides;
// the first `ruleSet` of them are open in the rule-set game types.
tMapInfo roomMap(int humans, int ruleSet, int computers = 0) {
    tMapInfo m{};
    std::snprintf(m.title, sizeof m.title, "Isles");
    std::snprintf(m.fileName, sizeof m.fileName, "ISLES.MAP");
    // Marker values that the join reply must carry; the admission test finds them again at bytes
    // 356, 360 and 364.
    m.mapId[0] = 0xAB, m.spare4 = 44, m.spare8 = 88;
    m.humanCount = uint8_t(humans), m.playableCount = uint8_t(ruleSet), m.otherCount = uint8_t(computers);
    // Three humans get sides 0, 1, 0.
    for (int i = 0; i < humans; ++i) m.humanSlots[i] = {uint8_t(i), uint8_t(i % 2)};
    // `ruleSet` must not exceed `humans`, or the surplus entries would be copied from zeroed
    // slots.
    for (int i = 0; i < ruleSet; ++i) m.playableSlots[i] = m.humanSlots[i];
    return m;
}

// Used as the middle value of the {id, state, ready} positions in the tables below.
constexpr uint8_t T = ROOMPOS_TAKEN, O = ROOMPOS_OPEN, C = ROOMPOS_CLOSED, X = ROOMPOS_COMPUTER;

class GameRoom : public ::testing::Test {
protected:
    // Must put back whatever a test case can change, since the table-driven tests call it in
    // mid-test to start each case afresh.
    void SetUp() override {
        session = RoomSession{};
        chat.clear(), questions.clear();
        answer = true;
        appState.gameSetup = tGameSetup{};
        appState.isHost = 0, appState.lobbyLaunched = 0;
        std::snprintf(appState.playerName, sizeof appState.playerName, "Host");
        // The host is player 1, and the ids in the tests below count on from there.
        session.add("Host", 1);
        room = std::make_unique<cGameRoom>(std::make_unique<ScriptedLink>(session));
        room->text = roomText;
        // The start takes its random seed from this tick. The top digit is set on purpose: the
        // start tests expect 0x02345678, a positive number, where the raw value would be negative
        // as an int32_t.
        room->tickMs = [] { return 0xF2345678u; };
        room->chatLine = [this](const char* line, uint16_t colour) { chat.emplace_back(line, colour); };
        // `answer` is read when the question comes, so a test can change it at any time after
        // SetUp.
        room->askYesNo = [this](const char* q) {
            questions.push_back(q);
            return answer;
        };
        rnd = &random;
    }
    // The generator is a member of the fixture and goes with it, so the global pointer must not
    // outlast the test.
    void TearDown() override { rnd = nullptr; }

    // Allows two players for each human record, so three records give 6. What hosting itself sent
    // is cleared, so that tests see later messages only. A failed ASSERT in here leaves this
    // helper but not the test that called it.
    void hostNew(const tMapInfo& map) {
        appState.sessionMaxPlayers = 2 * map.humanCount;
        ASSERT_EQ(room->host("Game", "", map, 0), 1);
        session.sent.clear();
    }
    // Picks the pump as the set-up says, new game or save. The 0 takes the event away; a 1 would
    // only peek at it.
    uint32_t pump() { return appState.gameSetup.fromSave ? room->pumpSavedRoom(0) : room->pumpNewRoom(0); }
    // Plays a whole arrival: the player appears in the session, asks to join, and the room handles
    // the request at once.
    void join(const char* name, int32_t id) {
        session.add(name, id);
        session.arriveCode(id, ROOMMSG_JOIN_REQUEST);
        pump();
    }
    // Writes the seats directly, past the room's rules and without any message, to reach a
    // starting position in one step.
    void seat(int r, tRoomPosition p0, tRoomPosition p1) { room->records[r].pos[0] = p0, room->records[r].pos[1] = p1; }
    // Collects, in sending order, the player ids that follow the four-byte code of each removal.
    std::vector<int32_t> removedIds() const {
        std::vector<int32_t> ids;
        for (const SentMessage& m : session.sent)
            if (m.code() == ROOMMSG_REMOVED) ids.push_back(loadLe<int32_t>(m.bytes.data() + 4));
        return ids;
    }

    // Declared before the room so that it is destroyed after it, as the room's link works on this
    // session.
    RoomSession session;
    std::unique_ptr<cGameRoom> room;
    std::vector<std::pair<std::string, uint16_t>> chat;
    std::vector<std::string> questions;
    bool answer = true;
    cRandom random;
};

TEST_F(GameRoom, HostingPacksTheSessionNameAndSeatsTheHostFirst) {
    hostNew(roomMap(3, 2));
    // The first three characters fit the lengths of the three parts plus 32: '$' is 36 for Game
    // and Host, '%' is 37 for the five letters of Isles.
    EXPECT_EQ(session.hosted.sessionName, std::string("$$%GameHostIsles"));
    EXPECT_EQ(session.hosted.maxPlayers, 6);
    EXPECT_EQ(room->hostId, 1);
    EXPECT_EQ(room->localId, 1);
    EXPECT_EQ(room->records[0].pos[0].state, T);
    EXPECT_EQ(room->records[0].pos[0].id, 1);
    EXPECT_EQ(room->records[0].pos[1].state, O);
    EXPECT_EQ(room->records[2].pos[0].state, O);
    // roomMap puts player 1 on side 1, and the record takes its side from the map.
    EXPECT_EQ(room->records[1].side, 1);
    EXPECT_EQ(room->pauseRule, 2);
    ASSERT_EQ(appState.gameSetup.peerCount, 1);
    EXPECT_EQ(appState.gameSetup.peerIds[0], 1);

    session.kind = CONN_ONLINE;
    ASSERT_EQ(room->host("Game", "pw", roomMap(3, 2), 0), 1);
    EXPECT_EQ(session.hosted.sessionName, "Game") << "the online service takes the name as it is";
    // When the session cannot be opened, the room passes the failure on as 0.
    session.hostResult = 0;
    EXPECT_EQ(room->host("Game", "", roomMap(3, 2), 0), 0);

    // A co-op campaign's room has no table: the session keeps its two places.
    session.hostResult = 1;
    appState.gameSetup.campaignTrack = 1, appState.sessionMaxPlayers = 2;
    ASSERT_EQ(room->host("Coop", "", roomMap(3, 2), 0), 1);
    EXPECT_EQ(session.hosted.maxPlayers, 2);
    EXPECT_EQ(room->records[0].pos[0].state, C);
    pump();
    // In other rooms the pump sets the session's limit to the number of places in the table. Here
    // all places are closed, and such a count would shut the partner out.
    EXPECT_EQ(session.maxPlayers, -1);
}

// Two records give four places. With the host in record 0, Bea gets record 1's first position, Cid
// record 0's second and Dan record 1's second, so Eve finds no place.
TEST_F(GameRoom, AdmissionFillsEveryFirstPositionBeforeAnySecondOneThenTheRoomIsFull) {
    hostNew(roomMap(2, 2));
    join("Bea", 2);
    EXPECT_EQ(room->records[1].pos[0].id, 2);
    // Player 0 stands for everyone: admission and new table go to the whole room, while a refusal
    // goes to the one who asked.
    EXPECT_EQ(session.codesTo(0), (std::vector<int32_t>{ROOMMSG_ADMITTED, ROOMMSG_TABLE_JOINED}));
    ASSERT_FALSE(chat.empty());
    EXPECT_EQ(chat.back().first, "#48 Bea");
    join("Cid", 3);
    EXPECT_EQ(room->records[0].pos[1].id, 3);
    join("Dan", 4);
    EXPECT_EQ(room->records[1].pos[1].id, 4);
    session.sent.clear();
    join("Eve", 5);
    EXPECT_EQ(session.codesTo(5), std::vector<int32_t>{ROOMMSG_ROOM_FULL});
    EXPECT_TRUE(session.codesTo(0).empty());
    EXPECT_EQ(appState.gameSetup.peerCount, 4);
    // Closing Dan's place removes Dan, after the question that the fixture answers with yes. One
    // place of four is gone, so the next pump lowers the limit to 3.
    room->requestPosition(1, 1, C);
    EXPECT_EQ(removedIds(), std::vector<int32_t>{4});
    pump();
    EXPECT_EQ(session.maxPlayers, 3) << "the session admits as many as the table has places";
}

TEST_F(GameRoom, ANewPlayerWithATakenNameGetsNameTakenAndNoReply) {
    hostNew(roomMap(2, 2));
    // Differs from the host's name in case only, which still counts as taken.
    session.add("hOST", 7);
    session.notice(TRANSPORT_PLAYER_CREATED, 7, "hOST");
    session.add("Bea", 2);
    session.notice(TRANSPORT_PLAYER_CREATED, 2, "Bea");
    pump();
    EXPECT_EQ(session.codesTo(7), std::vector<int32_t>{ROOMMSG_NAME_TAKEN});
    ASSERT_EQ(session.codesTo(2), std::vector<int32_t>{ROOMMSG_JOIN_REPLY});
    // Bea's notice was handled last, so the last message sent is her reply.
    const std::vector<uint8_t>& reply = session.sent.back().bytes;
    // Of these bytes the tests check the code at 0, the map file name at 4, the map's values from
    // 356, the saved tick at 380 and the saved-game flag at 384.
    ASSERT_EQ(reply.size(), 387u);
    EXPECT_STREQ(reinterpret_cast<const char*>(reply.data() + 4), "ISLES.MAP");
    EXPECT_EQ(loadLe<int32_t>(reply.data() + 356), 44);
    EXPECT_EQ(loadLe<int32_t>(reply.data() + 360), 88);
    EXPECT_EQ(reply[364], 0xAB);
    EXPECT_EQ(reply[384], 0) << "a new game";
}

TEST_F(GameRoom, APlayerTheTableLearnsWithItsArrivalNoticeGetsTheReply) {
    hostNew(roomMap(2, 2));
    tPlayerEntry bea{};
    std::snprintf(bea.name, sizeof bea.name, "Bea");
    bea.id = 2;
    // Unlike add(), this keeps Bea out of the player table until her notice is read. The room must
    // not take her own fresh entry for another player of the same name.
    session.arriving.push_back(bea);
    session.notice(TRANSPORT_PLAYER_CREATED, 2, "Bea");
    pump();
    EXPECT_EQ(session.codesTo(2), std::vector<int32_t>{ROOMMSG_JOIN_REPLY}) << "its name is not taken";
}

TEST_F(GameRoom, ASavedRoomAdmitsOnlyTheSavedNamesIntoTheirOwnPositions) {
    tGameSetup& s = appState.gameSetup;
    s.fromSave = 1, s.savedTick = 900, s.gameType = 0, s.pauseRule = 3;
    // The saved network ids, 11 to 13, differ from those of the new session on purpose: players
    // must be matched by name.
    auto slot = [&](int i, int32_t id, const char* name, int mp, int side, int kind) {
        s.slots[i] = tPlayerSlot{};
        s.slots[i].netId = id;
        std::snprintf(s.slots[i].name, 32, "%s", name);
        s.slots[i].mapPlayer = uint8_t(mp), s.slots[i].side = uint8_t(side), s.slots[i].kind = uint8_t(kind);
    };
    // Host and Bea share map player 0, Cid has map player 1 alone, and the computer has map player
    // 2. So record 0 has two places for humans and record 1 has one.
    slot(0, 11, "Host", 0, 0, PLKIND_HUMAN);
    slot(1, 12, "Bea", 0, 0, PLKIND_HUMAN);
    slot(2, 13, "Cid", 1, 1, PLKIND_HUMAN);
    slot(3, 0, "Computer", 2, 1, PLKIND_COMPUTER);
    s.slotCount = 4;
    appState.sessionMaxPlayers = 3;
    ASSERT_EQ(room->host("Game", "", roomMap(3, 3), 1), 1);
    EXPECT_EQ(room->pauseRule, 3);
    EXPECT_EQ(room->records[0].pos[0].id, 1) << "the host sits where its name was saved";
    EXPECT_EQ(room->records[0].pos[1].state, O);
    EXPECT_EQ(room->records[1].pos[0].state, O);
    // Only Cid was saved for this record, so there is no one its second position could wait for.
    EXPECT_EQ(room->records[1].pos[1].state, C);
    EXPECT_EQ(room->records[2].pos[0].state, X);
    EXPECT_TRUE(room->isPositionLocked(2, 0)) << "a computer of the save stays";
    EXPECT_TRUE(room->isPositionLocked(0, 0));
    EXPECT_FALSE(room->isPositionLocked(1, 0));

    // Places are still open, but Dan is not among the saved names, so for him the room is full.
    join("Dan", 4);
    EXPECT_EQ(session.codesTo(4), std::vector<int32_t>{ROOMMSG_ROOM_FULL});
    // Saved names match without regard to case, as with "BEA" below.
    join("cid", 3);
    EXPECT_EQ(room->records[1].pos[0].id, 3);
    join("BEA", 2);
    EXPECT_EQ(room->records[0].pos[1].id, 2) << "the second slot of a shared record is its second position";

    session.add("Eve", 5);
    session.notice(TRANSPORT_PLAYER_CREATED, 5, "Eve");
    pump();
    ASSERT_EQ(session.sent.back().code(), ROOMMSG_JOIN_REPLY);
    EXPECT_EQ(session.sent.back().bytes[384], 1);
    // The reply carries the tick at which the game was saved, 900 here.
    EXPECT_EQ(loadLe<int32_t>(session.sent.back().bytes.data() + 380), 900);
}

// One request and its outcome. r1p0 and r1p1 are the two positions of record 1 beforehand,
// `wanted` is the state asked for, and `answer` is the reply to a question if one comes. The want
// fields give record 1 and the host's first place afterwards, followed by the number of questions
// and the players removed.
struct PositionCase {
    const char* name;
    int record, position;
    tRoomPosition r1p0, r1p1;
    int wanted;
    bool answer;
    tRoomPosition wantR1p0, wantR1p1, wantR0p0;
    size_t questions;
    std::vector<int32_t> removed;
};

// The host (id 1, record 0 position 0) asks; Bea is 2, Cid 3.
TEST_F(GameRoom, TheNewGamePositionTable) {
    // Bea is marked ready and the others are not, so a mark that is lost or lands on the wrong
    // player shows up in the comparison.
    const tRoomPosition host{1, T, 0}, bea{2, T, 1}, cid{3, T, 0}, open{0, O, 0}, closed{0, C, 0}, cpu{0, X, 0};
    // A computer takes a whole record: asking for it at one position turns both, after a single
    // question even when two players go. Leaving the computer state opens the partner position as
    // well. In "swap" Cid moves to record 0 as the host takes his place, while in "move in" nobody
    // is displaced and the host's old position opens.
    const std::vector<PositionCase> cases = {
        {"swap", 1, 1, bea, cid, T, true, bea, host, cid, 0, {}},
        {"remove to open", 1, 1, bea, cid, O, true, bea, open, host, 1, {3}},
        {"remove to closed", 1, 0, bea, cid, C, true, closed, cid, host, 1, {2}},
        {"remove declined", 1, 0, bea, cid, O, false, bea, cid, host, 1, {}},
        {"computer over two", 1, 1, bea, cid, X, true, cpu, cpu, host, 1, {2, 3}},
        {"computer declined", 1, 1, bea, cid, X, false, bea, cid, host, 1, {}},
        {"computer over one", 1, 1, bea, open, X, true, cpu, cpu, host, 1, {2}},
        {"move in", 1, 1, bea, open, T, true, bea, host, open, 0, {}},
        {"move into closed", 1, 1, bea, closed, T, true, bea, host, open, 0, {}},
        {"set closed", 1, 1, bea, open, C, true, bea, closed, host, 0, {}},
        {"set open", 1, 1, bea, closed, O, true, bea, open, host, 0, {}},
        {"from computer take", 1, 1, cpu, cpu, T, true, open, host, open, 0, {}},
        {"from computer closed", 1, 0, cpu, cpu, C, true, closed, open, host, 0, {}},
        {"computer again", 1, 0, cpu, cpu, X, true, cpu, cpu, host, 0, {}},
    };
    for (const PositionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new room, since the one before it has moved seats and sent
        // messages.
        SetUp();
        hostNew(roomMap(2, 2));
        session.add("Bea", 2), session.add("Cid", 3);
        room->addPeer(2), room->addPeer(3);
        room->playerCount();
        seat(1, c.r1p0, c.r1p1);
        answer = c.answer;
        room->requestPosition(c.record, c.position, c.wanted);
        const tRoomPosition got[3] = {room->records[1].pos[0], room->records[1].pos[1], room->records[0].pos[0]};
        const tRoomPosition want[3] = {c.wantR1p0, c.wantR1p1, c.wantR0p0};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(got[i].state, want[i].state) << "position " << i;
            // The id is compared for taken positions only; elsewhere it has no meaning here.
            if (want[i].state == T) {
                EXPECT_EQ(got[i].id, want[i].id) << "position " << i;
            }
            EXPECT_EQ(got[i].ready, want[i].ready) << "position " << i;
        }
        EXPECT_EQ(questions.size(), c.questions);
        EXPECT_EQ(removedIds(), c.removed);
        // This holds for declined requests too, where the table has not changed.
        EXPECT_EQ(session.sent.back().code(), ROOMMSG_TABLE) << "the table goes to everyone";
    }
}

// Game type 4 has no computer players: asking for one changes nothing.
TEST_F(GameRoom, InGameTypeFourAPositionNeverBecomesAComputer) {
    const tRoomPosition bea{2, T, 1}, open{0, O, 0};
    // Type 0 is the counter-check: the same request there turns the whole record, Bea's position
    // included, into a computer.
    for (const int32_t type : {0, 4}) {
        SCOPED_TRACE(type);
        SetUp();
        hostNew(roomMap(2, 2));
        session.add("Bea", 2), room->addPeer(2), room->playerCount();
        seat(1, bea, open);
        room->gameType = type;
        answer = true;
        room->requestPosition(1, 1, X);
        EXPECT_EQ(room->records[1].pos[1].state, type == 4 ? O : X);
        EXPECT_EQ(room->records[1].pos[0].state, type == 4 ? T : X);
    }
}

TEST_F(GameRoom, TheHostsRecordNeverBecomesAComputerAndAJoinersTakeIsASwap) {
    hostNew(roomMap(2, 2));
    join("Bea", 2);
    room->requestPosition(0, 1, X);
    EXPECT_EQ(room->records[0].pos[0].id, 1);
    EXPECT_EQ(room->records[0].pos[1].state, O);
    // The request is turned down before any question, although the position asked for was open.
    EXPECT_TRUE(questions.empty());
    // Bea asks for the host's place: they change places.
    session.arriveCode(2, ROOMMSG_SET_POSITION, {0, 0});
    pump();
    EXPECT_EQ(room->records[0].pos[0].id, 2);
    EXPECT_EQ(room->records[1].pos[0].id, 1);
}

TEST_F(GameRoom, TheSavedGamePositionTable) {
    tGameSetup& s = appState.gameSetup;
    s.fromSave = 1;
    const char* names[4] = {"Host", "Bea", "Cid", "Dan"};
    // Map player 1 occurs twice, so record 1 had two humans in the save, while records 0 and 2 had
    // one each.
    const int mps[4] = {0, 1, 1, 2};
    for (int i = 0; i < 4; ++i) {
        std::snprintf(s.slots[i].name, 32, "%s", names[i]);
        s.slots[i].mapPlayer = uint8_t(mps[i]);
    }
    s.slotCount = 4;
    ASSERT_EQ(room->host("Game", "", roomMap(3, 3), 1), 1);
    session.add("Bea", 2), room->addPeer(2), room->playerCount();
    // Seated directly with the ready mark set, so that the next steps can show what becomes of the
    // mark.
    room->records[1].pos[0] = {2, T, 1};
    // Taken: only open (the ready mark stays) and computer do something.
    room->requestSavedPosition(1, 0, C);
    EXPECT_EQ(room->records[1].pos[0].id, 2);
    room->requestSavedPosition(1, 0, O);
    EXPECT_EQ(room->records[1].pos[0].state, O);
    EXPECT_EQ(room->records[1].pos[0].ready, 1);
    EXPECT_EQ(removedIds(), std::vector<int32_t>{2});
    // Open to computer; a computer reopens the places its saved humans had.
    room->requestSavedPosition(1, 1, X);
    // As in a new game, a computer takes the whole record, though only the second position was
    // asked for.
    EXPECT_EQ(room->records[1].pos[0].state, X);
    room->requestSavedPosition(1, 0, T);
    EXPECT_EQ(room->records[1].pos[0].state, X) << "a computer cannot be taken";
    room->requestSavedPosition(1, 0, O);
    EXPECT_EQ(room->records[1].pos[0].state, O);
    EXPECT_EQ(room->records[1].pos[1].state, O) << "two saved humans played this record";
    // Dan was the only human saved for record 2, so its second position began closed, and asking
    // for open does not change that.
    room->requestSavedPosition(2, 1, O);
    EXPECT_EQ(room->records[2].pos[1].state, C) << "a closed position stays closed";
    room->requestSavedPosition(0, 0, O);
    EXPECT_EQ(room->records[0].pos[0].id, 1) << "the host's own position is locked";
}

TEST_F(GameRoom, FiveHumansSwitchedToATwoRecordTypeKeepTheHostAndRemoveTheFifth) {
    hostNew(roomMap(4, 2));
    // The first positions of records 1 to 3 go to P2, P3 and P4; P5 then gets the second place
    // beside the host.
    for (int id = 2; id <= 5; ++id) join(("P" + std::to_string(id)).c_str(), id);
    // P2 r1p0, P3 r2p0, P4 r3p0, P5 r0p1.
    ASSERT_EQ(room->records[3].pos[0].id, 4);
    session.sent.clear(), chat.clear();
    // Five humans do not fit the four places of two records. The check only reports this:
    // setGameType goes ahead and removes whoever is left over.
    ASSERT_EQ(room->ruleSetFits(1), 0);
    ASSERT_EQ(room->setGameType(1), 1);
    // Records 2 and 3 are dropped. P3 comes first and takes the one free place, record 1's second,
    // so nothing is left for P4.
    EXPECT_EQ(room->records[1].pos[1].id, 3) << "the first free kept position";
    EXPECT_EQ(room->records[0].pos[0].id, 1);
    EXPECT_EQ(room->records[0].pos[1].id, 5);
    EXPECT_EQ(room->records[1].pos[0].id, 2);
    EXPECT_EQ(removedIds(), std::vector<int32_t>{4});
    ASSERT_FALSE(chat.empty());
    EXPECT_EQ(chat.back().first, "#70 P4");
    EXPECT_EQ(room->usedRecords(), 2);
    // Back to the scenario: the dropped records come back open.
    ASSERT_EQ(room->setGameType(0), 1);
    EXPECT_EQ(room->records[2].pos[0].state, O);
    EXPECT_EQ(room->records[3].pos[1].state, O);
    // The side comes from the map again: player 3 is on side 1.
    EXPECT_EQ(room->records[3].side, 1);
}

TEST_F(GameRoom, AHostInADroppedRecordTakesTheLastKeptSecondPlace) {
    hostNew(roomMap(4, 2));
    for (int id = 2; id <= 5; ++id) session.add(("P" + std::to_string(id)).c_str(), id), room->addPeer(id);
    room->playerCount();
    seat(0, {2, T, 0}, {3, T, 0});
    // Together with record 0 this fills all four places that will be kept, so the host in record 3
    // can stay only at someone's cost.
    seat(1, {4, T, 1}, {5, T, 0});
    seat(2, {0, O, 0}, {0, O, 0});
    seat(3, {1, T, 1}, {0, O, 0});
    ASSERT_EQ(room->setGameType(2), 1);
    EXPECT_EQ(room->records[1].pos[1].id, 1);
    EXPECT_EQ(room->records[1].pos[1].ready, 1) << "the host's mark comes along";
    // Player 5 held the last second place and has to go; the host itself must not be dropped.
    EXPECT_EQ(removedIds(), std::vector<int32_t>{5});

    // A map without rule-set records offers no rule-set type.
    SetUp();
    hostNew(roomMap(2, 0));
    // The refusal comes before any change, so type and seats stay as they were.
    EXPECT_EQ(room->setGameType(1), 0);
    EXPECT_EQ(room->gameType, 0);
    EXPECT_EQ(room->records[0].pos[0].id, 1);
}

TEST_F(GameRoom, AComputerPartnerOpensForAPlayerMovedIntoItsRecord) {
    hostNew(roomMap(3, 2));
    session.add("Bea", 2), room->addPeer(2), room->playerCount();
    // Record 1 is all computer and will be kept, while Bea sits in record 2, which the two-record
    // type drops.
    seat(1, {0, X, 0}, {0, X, 0});
    seat(2, {2, T, 1}, {0, O, 0});
    ASSERT_EQ(room->setGameType(1), 1);
    EXPECT_EQ(room->records[1].pos[0].id, 2);
    EXPECT_EQ(room->records[1].pos[0].ready, 1);
    // A computer holds both positions of a record or none, so with Bea in the first the second
    // cannot remain one.
    EXPECT_EQ(room->records[1].pos[1].state, O);
}

// The four positions of two records, the number of computers the map itself brings, and the
// expected answer of canStart.
struct StartRuleCase {
    const char* name;
    tRoomPosition r0p0, r0p1, r1p0, r1p1;
    int computers;
    int expected;
};

TEST_F(GameRoom, TheStartRule) {
    const tRoomPosition a{1, T, 1}, b{2, T, 1}, bWaiting{2, T, 0}, open{0, O, 0}, cpu{0, X, 0};
    // Read together, the cases ask for at least two humans, all of them ready, and more than one
    // party. Two humans sharing a record are one party, so they need a computer record or a map
    // computer as opponent; a lone human cannot start even with one.
    const std::vector<StartRuleCase> cases = {
        {"a lone human against map computers", a, open, open, open, 1, 0},
        {"a lone human against a computer record", a, open, cpu, cpu, 0, 0},
        {"two humans on two records", a, open, b, open, 0, 1},
        {"one of them not ready", a, open, bWaiting, open, 0, 0},
        {"two humans sharing a record", a, b, open, open, 0, 0},
        {"two humans sharing against a computer record", a, b, cpu, cpu, 0, 1},
        {"two humans sharing against map computers", a, b, open, open, 2, 1},
        {"nobody", open, open, cpu, cpu, 1, 0},
    };
    for (const StartRuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        tMapInfo map = roomMap(2, 2, c.computers);
        // The room is not hosted here: map, game type and seats are set directly for each case.
        room->map = map;
        room->gameType = 0;
        seat(0, c.r0p0, c.r0p1);
        seat(1, c.r1p0, c.r1p1);
        EXPECT_EQ(room->canStart(), c.expected);
    }
}

TEST_F(GameRoom, TheStartSeatsComputersAndSharedRecordsAndSendsTheWholeSetUp) {
    hostNew(roomMap(3, 3));
    session.add("Bea", 2), session.add("Cid", 3);
    room->addPeer(2), room->addPeer(3), room->playerCount();
    seat(0, {1, T, 1}, {2, T, 1});
    seat(1, {0, X, 0}, {0, X, 0});
    // Cid sits in the second position with the first one open, and must still get a slot.
    seat(2, {0, O, 0}, {3, T, 1});
    room->start(0);
    const tGameSetup& s = appState.gameSetup;
    // The seed comes from the tick 0xF2345678 without its top digit, and the generator is set to
    // the same value.
    EXPECT_EQ(s.randomSeed, 0x02345678);
    EXPECT_EQ(random.seed(), 0x02345678);
    // Host and Bea get a slot each, the computer record gets one for its two positions, and Cid
    // gets the last: 2 + 1 + 1.
    ASSERT_EQ(s.slotCount, 4);
    EXPECT_STREQ(s.slots[0].name, "Host");
    EXPECT_STREQ(s.slots[1].name, "Bea");
    EXPECT_EQ(s.slots[0].mapPlayer, s.slots[1].mapPlayer) << "the two humans of one record share it";
    EXPECT_EQ(s.slots[1].netId, 2);
    EXPECT_STREQ(s.slots[2].name, "Computer");
    // No machine stands behind a computer player, so its network id is 0.
    EXPECT_EQ(s.slots[2].netId, 0);
    EXPECT_EQ(s.slots[2].kind, PLKIND_COMPUTER);
    EXPECT_EQ(s.slots[2].mapPlayer, 1);
    EXPECT_EQ(s.slots[2].side, 1);
    EXPECT_EQ(s.slots[3].netId, 3);
    EXPECT_EQ(s.slots[3].mapPlayer, 2);
    EXPECT_EQ(session.closedToJoin, 1);
    ASSERT_EQ(session.sent.back().code(), ROOMMSG_SETTINGS);
    ASSERT_EQ(session.sent.back().bytes.size(), 1072u);
    EXPECT_EQ(session.sent.back().to, 0);
    // The set-up goes out as it lies in memory, behind the four-byte code, so sender and receiver
    // must share its layout.
    EXPECT_EQ(std::memcmp(session.sent.back().bytes.data() + 4, &s, sizeof s), 0);
    EXPECT_EQ(room->takeEvent(ROOMEV_CHANGED, 0), ROOMEV_START);
}

TEST_F(GameRoom, ARuleSetStartShufflesTheRecordsWithTheNewSeed) {
    tMapInfo map = roomMap(4, 4);
    // Players 10 to 13 cannot be mistaken for the scenario's 0 to 3, so the result shows that the
    // rule-set list was used.
    for (int i = 0; i < 4; ++i) map.playableSlots[i] = {uint8_t(10 + i), uint8_t(i % 2)};
    hostNew(map);
    for (int id = 2; id <= 4; ++id) join(("P" + std::to_string(id)).c_str(), id);
    ASSERT_EQ(room->setGameType(3), 1);
    random.setSeed(7);  // a stale seed must not decide the order
    room->start(0);
    int32_t order[4];
    cRandom expected;
    expected.setSeed(0x02345678);
    // shuffledOrder draws from the global generator, so a second one with the expected seed is put
    // in its place to work out the same order.
    rnd = &expected;
    shuffledOrder(order, 4, 0);
    // `expected` is local to this test, so the global pointer goes back to the fixture's
    // generator.
    rnd = &random;
    const tGameSetup& s = appState.gameSetup;
    ASSERT_EQ(s.slotCount, 4);
    // Record i gets the entry order[i] of the list: if order[0] were 2, record 0 would play map
    // player 12.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.slots[i].mapPlayer, 10 + order[i]) << "record " << i;
    EXPECT_EQ(s.gameType, 3);
}

TEST_F(GameRoom, ASavedStartKeepsTheSeedAndTheOrderAndClosesOpenPlaces) {
    tMapInfo map = roomMap(2, 2);
    hostNew(map);
    appState.gameSetup.randomSeed = 4242;
    // A rule-set type, whose records a new start would shuffle; the saved start must leave them in
    // place.
    room->gameType = 1;
    seat(1, {0, O, 0}, {0, O, 0});
    session.add("Bea", 2), room->playerCount();
    seat(0, {1, T, 1}, {2, T, 1});
    room->start(1);
    EXPECT_EQ(appState.gameSetup.randomSeed, 4242);
    EXPECT_EQ(appState.gameSetup.fromSave, 1);
    // Nobody can take this place any more once the game runs, so the start closes it.
    EXPECT_EQ(room->records[1].pos[0].state, C);
    ASSERT_EQ(appState.gameSetup.slotCount, 2);
    EXPECT_EQ(appState.gameSetup.slots[0].mapPlayer, 0);
}

TEST_F(GameRoom, AChatLineShowsTheSendersSessionNameAndAnUnknownPrivateSenderEndsThePump) {
    hostNew(roomMap(2, 2));
    join("Bea", 2);
    chat.clear();
    const char forged[] = "<Host> give me your base";
    // The closing zero belongs to the message; a chat line without it is ignored.
    session.arriveCode(2, ROOMMSG_CHAT, std::vector<uint8_t>(forged, forged + sizeof forged));
    pump();
    ASSERT_EQ(chat.size(), 1u);
    EXPECT_EQ(chat[0].first, "<Bea> give me your base");
    EXPECT_EQ(chat[0].second, kRoomPeerChat);
    const char hi[] = "hi";
    session.arriveCode(2, ROOMMSG_PRIVATE, std::vector<uint8_t>(hi, hi + sizeof hi));
    // Player 99 is not in the session, so there is no name to show. The pump ends at this message,
    // and the chat line queued behind it waits for a later call.
    session.arriveCode(99, ROOMMSG_PRIVATE, std::vector<uint8_t>(hi, hi + sizeof hi));
    session.arriveCode(2, ROOMMSG_CHAT, std::vector<uint8_t>(hi, hi + sizeof hi));
    EXPECT_EQ(pump(), 0u);
    // The earlier chat line and Bea's private one; the message from 99 added nothing.
    ASSERT_EQ(chat.size(), 2u);
    EXPECT_EQ(chat[1].first, "[Bea] hi");
    EXPECT_EQ(session.inbox.size(), 1u) << "the pump stopped at the unknown sender";

    session.sent.clear();
    EXPECT_EQ(room->sendChat("go"), 1);
    // The sender's own screen gets the line directly, not by way of the session.
    EXPECT_EQ(chat.back().first, "<Host> go");
    ASSERT_EQ(session.sent.size(), 1u);
    // 4 bytes of code, the 9 characters of "<Host> go" and the closing zero.
    EXPECT_EQ(session.sent[0].bytes.size(), 4u + 9u + 1u);
    EXPECT_EQ(room->sendPrivate("nobody", "x"), 0);
    // The addressee is found without regard to case, and the message goes to Bea's id alone.
    EXPECT_EQ(room->sendPrivate("bea", "x"), 1);
    EXPECT_EQ(session.sent.back().to, 2);
}

TEST_F(GameRoom, PlayersLeavingOpenTheirPlacesAndTheHostLeavingEndsTheRoom) {
    hostNew(roomMap(2, 2));
    join("Bea", 2);
    chat.clear(), session.sent.clear();
    // Bea was added last, so this takes her out of the session's player table before her notice is
    // read.
    session.players.pop_back();
    session.notice(TRANSPORT_PLAYER_DESTROYED, 2, "Bea");
    EXPECT_EQ(pump(), ROOMEV_CHANGED);
    EXPECT_EQ(room->records[1].pos[0].state, O);
    ASSERT_EQ(chat.size(), 1u);
    EXPECT_EQ(chat[0].first, "#69 Bea");
    EXPECT_EQ(appState.gameSetup.peerCount, 1);
    EXPECT_EQ(session.sent.back().code(), ROOMMSG_TABLE);

    // A joined machine: the host's departure ends it, and so does a removal.
    appState.isHost = 0;
    // Turns the hosted room into the joiner's view of it: this machine is now player 2 and the
    // host is player 1.
    room->localId = 2, room->hostId = 1;
    session.notice(TRANSPORT_PLAYER_DESTROYED, 1, "Host");
    // A body of 106 zeros is a valid table, so it gives a change event of its own once it is read.
    session.arriveCode(1, ROOMMSG_TABLE, std::vector<uint8_t>(106));
    EXPECT_EQ(room->pumpNewRoom(1), ROOMEV_LOST) << "a peeking pump leaves the event";
    // The pump stopped at the loss, so the table is still queued and comes with the next call.
    EXPECT_EQ(room->pumpNewRoom(0), ROOMEV_LOST);
    EXPECT_EQ(room->pumpNewRoom(0), ROOMEV_CHANGED) << "the table waited behind the loss";
    // The body is this machine's own id, 2, as a little-endian number.
    session.arriveCode(1, ROOMMSG_REMOVED, {2, 0, 0, 0});
    EXPECT_EQ(room->pumpNewRoom(0), ROOMEV_REMOVED);
}

TEST_F(GameRoom, AJoinedMachineAsksTheHostAndTakesItsTablesAndSettings) {
    appState.isHost = 0;
    room->map = roomMap(2, 2);
    room->localId = 2, room->hostId = 1;
    session.localId = 2;
    session.add("Bea", 2);
    // The seats are written by hand, since a joined machine normally gets them from the host's
    // table.
    room->records[0].pos[0] = {1, T, 0}, room->records[0].pos[1] = {0, O, 0};
    room->records[1].pos[0] = {2, T, 0}, room->records[1].pos[1] = {0, O, 0};
    room->requestPosition(0, 1, T);
    EXPECT_EQ(room->records[0].pos[1].id, 2) << "its own copy moves at once";
    ASSERT_EQ(session.sent.size(), 1u);
    EXPECT_EQ(session.sent[0].to, 1);
    // The first four bytes are the code -268 in little-endian order, then record 0 and position 1.
    EXPECT_EQ(session.sent[0].bytes, (std::vector<uint8_t>{0xF4, 0xFE, 0xFF, 0xFF, 0, 1}));
    room->requestReady(0, 1, 1);
    // Code -269 and the mark alone. Record and position are not sent, as the host knows where the
    // sender sits.
    EXPECT_EQ(session.sent[1].bytes, (std::vector<uint8_t>{0xF3, 0xFE, 0xFF, 0xFF, 1}));

    // Byte 0 is the game type, byte 1 the pause rule, and from byte 2 on come records of 13 bytes:
    // the side, then two positions of id, state and ready mark.
    std::vector<uint8_t> table(106, 0);
    table[0] = 2, table[1] = 4;
    table[2 + 13] = 1;  // record 1 on side 1
    session.arriveCode(1, ROOMMSG_TABLE, table);
    EXPECT_EQ(room->pumpNewRoom(0), ROOMEV_CHANGED);
    EXPECT_EQ(room->gameType, 2);
    EXPECT_EQ(room->pauseRule, 4);
    EXPECT_EQ(room->records[1].side, 1);

    std::snprintf(appState.gameSetup.mapFile, 256, "Maps/Download/ISLES.MAP");
    tGameSetup sent{};
    std::snprintf(sent.mapFile, 256, "C:\\host\\path.map");
    // localId 1 is the host's own and must not be taken over; the seed 99 must be.
    sent.slotCount = 2, sent.randomSeed = 99, sent.localId = 1;
    std::vector<uint8_t> body(sizeof sent);
    std::memcpy(body.data(), &sent, sizeof sent);
    session.arriveCode(1, ROOMMSG_SETTINGS, body);
    EXPECT_EQ(room->pumpNewRoom(0), ROOMEV_START);
    EXPECT_STREQ(appState.gameSetup.mapFile, "Maps/Download/ISLES.MAP") << "this machine's own path stays";
    EXPECT_EQ(appState.gameSetup.localId, 2);
    EXPECT_EQ(appState.gameSetup.randomSeed, 99);
}

// What each machine keeps, to see that a message changed nothing.
struct RoomState {
    std::vector<uint8_t> records, setup;
    int32_t gameType, pauseRule;
    size_t chat, sent;
    // Compares member by member, the two byte copies by content.
    bool operator==(const RoomState&) const = default;
};

// Puts the code in front of the body in little-endian order, as the room reads it.
std::vector<uint8_t> message(int32_t code, std::vector<uint8_t> body) {
    std::vector<uint8_t> m(4);
    storeLe<int32_t>(m.data(), code);
    m.insert(m.end(), body.begin(), body.end());
    return m;
}

// Starts from settings the room would accept, with one slot and a positive seed, and applies one
// change, so a refusal can be put down to that change. Sent unchanged, they test the sender
// instead.
std::vector<uint8_t> settingsWith(void (*change)(tGameSetup&)) {
    tGameSetup s{};
    s.slotCount = 1, s.randomSeed = 99;
    change(s);
    std::vector<uint8_t> body(sizeof s);
    std::memcpy(body.data(), &s, sizeof s);
    return message(ROOMMSG_SETTINGS, body);
}

// A table of zeros is valid, so the one byte set at `at`, counted without the code, or an odd
// `size` is what the room has to notice.
std::vector<uint8_t> tableWith(size_t at, uint8_t value, size_t size = 106) {
    std::vector<uint8_t> body(size, 0);
    if (at < size) body[at] = value;
    return message(ROOMMSG_TABLE, body);
}

// In a rule-set game a joiner chooses the side of the record it sits in;
// a request for any other record's side changes nothing.
TEST_F(GameRoom, AJoinerChoosesTheSideOfItsOwnRecordOnly) {
    hostNew(roomMap(2, 2));
    join("Bea", 2);
    // Set directly, as the scenario type refuses a change of side.
    room->gameType = 1;
    int32_t own = -1, hostRecord = -1;
    // Looks the records up instead of assuming the seating; the position is not needed here.
    ASSERT_TRUE(room->findPlayer(2, &own, nullptr));
    ASSERT_TRUE(room->findPlayer(room->localId, &hostRecord, nullptr));
    ASSERT_NE(own, hostRecord);
    for (const int32_t record : {hostRecord, own}) {
        SCOPED_TRACE(record == own ? "its own record" : "the host's record");
        const uint8_t hostSide = room->records[hostRecord].side, ownSide = room->records[own].side;
        // Asks for the opposite side, so that a wrongly granted request is bound to show.
        const uint8_t wanted = uint8_t(1 - room->records[record].side);
        session.arrive(2, message(ROOMMSG_SET_SIDE, {uint8_t(record), wanted}));
        pump();
        EXPECT_EQ(room->records[hostRecord].side, hostSide) << "the host's record keeps its side";
        EXPECT_EQ(room->records[own].side, record == own ? wanted : ownSide);
    }
}

// `atHost` chooses whether the message reaches the host or a joined machine, and `from` is the
// sender's id, with 0 for the transport itself.
struct HostileCase {
    const char* name;
    bool atHost;
    int32_t from;
    std::vector<uint8_t> bytes;
};

TEST_F(GameRoom, HostileMessagesChangeNothing) {
    // Offsets in the table cases count from the start of the body: 2 is the side of record 0, 2 +
    // 5 the state of its first position and 2 + 6 its ready mark. The map has two records, so
    // record 2 is the first one past the end.
    const std::vector<HostileCase> cases = {
        {"nothing at all", true, 2, {}},
        {"three bytes", true, 2, {0xEC, 0xFE, 0xFF}},
        {"an unknown code", true, 2, message(-999, {0, 0})},
        {"a short position request", true, 2, message(ROOMMSG_SET_POSITION, {0})},
        {"a long position request", true, 2, message(ROOMMSG_SET_POSITION, {0, 0, 0})},
        {"a record far out", true, 2, message(ROOMMSG_SET_POSITION, {200, 0})},
        {"a record past the used ones", true, 2, message(ROOMMSG_SET_POSITION, {2, 0})},
        {"a third position", true, 2, message(ROOMMSG_SET_POSITION, {0, 2})},
        {"a request of a player never admitted", true, 9, message(ROOMMSG_SET_POSITION, {0, 1})},
        {"a ready mark of 7", true, 2, message(ROOMMSG_SET_READY, {7})},
        {"a side in the scenario type", true, 2, message(ROOMMSG_SET_SIDE, {1, 0})},
        {"a table from a joiner", true, 2, tableWith(0, 1)},
        {"settings from a joiner", true, 2, settingsWith([](tGameSetup&) {})},
        {"the host removed by a joiner", true, 2, message(ROOMMSG_REMOVED, {1, 0, 0, 0})},
        {"a join request from outside the session", true, 42, message(ROOMMSG_JOIN_REQUEST, {})},
        {"a second join request", true, 2, message(ROOMMSG_JOIN_REQUEST, {})},
        {"a table request of a stranger", true, 9, message(ROOMMSG_TABLE_REQUEST, {})},
        {"a chat line without its end", true, 2, message(ROOMMSG_CHAT, {'h', 'i'})},
        {"a notice of three bytes", true, 0, {5, 0, 0}},
        {"a table from a joiner, seen by a joiner", false, 3, tableWith(0, 1)},
        {"a table with a state of 9", false, 1, tableWith(2 + 5, 9)},
        {"a table with side 2", false, 1, tableWith(2, 2)},
        {"a table with a ready mark of 2", false, 1, tableWith(2 + 6, 2)},
        {"a table with a game type of 5", false, 1, tableWith(0, 5)},
        {"a short table", false, 1, tableWith(0, 1, 105)},
        {"settings with 17 slots", false, 1, settingsWith([](tGameSetup& s) { s.slotCount = 17; })},
        {"settings with -1 peers", false, 1, settingsWith([](tGameSetup& s) { s.peerCount = -1; })},
        {"settings with 17 peers", false, 1, settingsWith([](tGameSetup& s) { s.peerCount = 17; })},
        {"settings seating map player 8", false, 1, settingsWith([](tGameSetup& s) { s.slots[0].mapPlayer = 8; })},
        {"settings of a third side", false, 1, settingsWith([](tGameSetup& s) { s.slots[0].side = 2; })},
        {"settings with seed 0", false, 1, settingsWith([](tGameSetup& s) { s.randomSeed = 0; })},
        {"settings with a negative seed", false, 1, settingsWith([](tGameSetup& s) { s.randomSeed = -3; })},
        {"settings from a joiner", false, 3, settingsWith([](tGameSetup&) {})},
        {"a removal from a joiner", false, 3, message(ROOMMSG_REMOVED, {2, 0, 0, 0})},
        {"a short removal", false, 1, message(ROOMMSG_REMOVED, {2, 0, 0})},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        hostNew(roomMap(2, 2));
        join("Bea", 2);
        // Both are in the session but were not admitted, so they have no seat; player 42 is not
        // even in the session.
        session.add("Cid", 3), session.add("Eve", 9);
        // Comes after join(), because admitting Bea takes a room that is still the host.
        if (!c.atHost) {
            appState.isHost = 0;
            room->localId = 2, room->hostId = 1;
            session.localId = 2;
        }
        room->playerCount();
        (void)room->takeEvent(ROOMEV_CHANGED, 0);
        // Cleared before the first snapshot, so any line shown or message sent from here on
        // changes the counts.
        chat.clear(), session.sent.clear();
        auto snapshot = [&] {
            // Raw bytes, so a change in any field is seen without naming the fields.
            const uint8_t* r = reinterpret_cast<const uint8_t*>(room->records);
            const uint8_t* s = reinterpret_cast<const uint8_t*>(&appState.gameSetup);
            return RoomState{std::vector<uint8_t>(r, r + sizeof room->records),
                             std::vector<uint8_t>(s, s + sizeof appState.gameSetup), room->gameType, room->pauseRule,
                             chat.size(), session.sent.size()};
        };
        const RoomState before = snapshot();
        session.arrive(c.from, c.bytes);
        // The event left over from Bea's joining has been taken above, so 0 means that this
        // message raised none.
        EXPECT_EQ(pump(), 0u);
        EXPECT_TRUE(snapshot() == before);
    }
}

}  // namespace
