// Joining a session (the map or saved game check, the download, admission),
// the co-op start, closing, and the ready exchange between battles.
#include "frontend/join.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/app_state.h"
#include "base/byte_codec.h"
#include "base/random.h"
#include "frontend/connections.h"
#include "map_writer.h"
#include "net/file_transfer.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "world/map/map_info_reader.h"
#include "save_header_writer.h"
#include "test_support.h"

namespace {

using namespace joinwire;

// --- a session of machines in this process, safe for the join thread -----------

struct tWireMessage {
    // The id of the sending end, or TRANSPORT_SYSTEM_SENDER for a notice that comes from the
    // transport itself.
    int32_t from;
    std::vector<uint8_t> bytes;
};

class cWire;

// One machine's place on the wire. It keeps no messages: sending posts into the other ends'
// inboxes and receiving takes from its own, so a test reaches any machine's traffic through the
// wire.
class cWireEnd final : public cProtocolTransport {
public:
    cWireEnd(cWire& wire, int32_t id) : wire_(wire), id_(id) {}
    // Plain and guaranteed sends are the same here, because the wire loses nothing and keeps the
    // order.
    int send(int32_t to, const void* data, int32_t length) override { return sendGuaranteed(to, data, length); }
    int sendGuaranteed(int32_t to, const void* data, int32_t length) override;
    int receive(int32_t& from, void* buffer, int32_t& length) override;
    int32_t maxMessage() const override { return 4096; }
    // Runs before every receive: the other machines' work in single-threaded tests.
    std::function<void()> beforeReceive;

private:
    cWire& wire_;
    int32_t id_;
};

// Joins the ends in memory with one first-in, first-out inbox per id. Posting and taking hold the
// lock, so a join thread and the test may exchange messages at the same time.
class cWire {
public:
    // Makes the end on first use and hands back the same one afterwards. That first use also makes
    // the id reachable, because post goes through the known ends and drops a message to an id
    // without one.
    cWireEnd& end(int32_t id) {
        auto& slot = ends_[id];
        if (!slot) slot = std::make_unique<cWireEnd>(*this, id);
        return *slot;
    }
    // An address of 0 means everyone but the sender. With ends 1, 2 and 3, a message from 1 to 0
    // lands in the inboxes of 2 and 3.
    void post(int32_t from, int32_t to, const void* data, int32_t length) {
        std::lock_guard<std::mutex> hold(lock_);
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (auto& [id, end] : ends_)
            if (id != from && (to == 0 || to == id)) inbox_[id].push_back({from, {bytes, bytes + length}});
    }
    // Returns false on an empty inbox without waiting; the oldest message comes out first.
    bool take(int32_t id, tWireMessage& out) {
        std::lock_guard<std::mutex> hold(lock_);
        auto& box = inbox_[id];
        if (box.empty()) return false;
        out = std::move(box.front());
        box.pop_front();
        return true;
    }
    // Every code `id` was sent so far (and takes them out of its inbox).
    std::vector<int32_t> drainCodes(int32_t id) {
        std::vector<int32_t> codes;
        tWireMessage m;
        while (take(id, m)) codes.push_back(ByteReader(m.bytes.data(), m.bytes.size()).i32(0));
        return codes;
    }
    // Plays a message from the transport itself: the kind of event at byte 0 and the player
    // concerned at byte 4. It queues behind earlier messages, so a notice posted after a reply is
    // also read after it.
    void notice(int32_t to, int32_t kind, int32_t player) {
        uint8_t bytes[kTransportNoticeBytes];
        ByteWriter w(bytes, sizeof bytes);
        w.i32(0, kind);
        w.i32(4, player);
        post(TRANSPORT_SYSTEM_SENDER, to, bytes, sizeof bytes);
    }

private:
    std::mutex lock_;
    // Owns the ends for as long as the wire lives, so the reference a session keeps to its end
    // stays good.
    std::map<int32_t, std::unique_ptr<cWireEnd>> ends_;
    std::map<int32_t, std::deque<tWireMessage>> inbox_;
};

int cWireEnd::sendGuaranteed(int32_t to, const void* data, int32_t length) {
    wire_.post(id_, to, data, length);
    return 1;
}

// The length works both ways: the caller's buffer size goes in and the message size comes out.
int cWireEnd::receive(int32_t& from, void* buffer, int32_t& length) {
    // Runs first, so an answer the hook posts can be returned by this same call. It also runs
    // outside the wire's lock, which the hook takes itself when it posts or takes; a std::mutex
    // cannot be locked twice by one thread.
    if (beforeReceive) beforeReceive();
    tWireMessage m;
    if (!wire_.take(id_, m)) return 0;
    // The message has already left the inbox, so one too long for the buffer is dropped and the
    // caller sees an empty inbox.
    if (int32_t(m.bytes.size()) > length) return 0;
    from = m.from;
    length = int32_t(m.bytes.size());
    std::memcpy(buffer, m.bytes.data(), m.bytes.size());
    return 1;
}

// A session whose answers the test sets through public fields: whether joining works, whether the
// password was refused, whether a request is still pending. Closing only counts, which lets a test
// tell one close from two.
class cTestSession final : public cRoomSession {
public:
    // Asking the wire for the end also registers the id, so messages to this machine are kept from
    // here on.
    cTestSession(cWire& wire, int32_t id) : end(wire.end(id)), id_(id) {}
    cProtocolTransport& transport() override { return end; }
    int joinSession(const char*, const char*, const uint8_t*) override { return joins; }
    int32_t localPlayerId() override { return id_; }
    int playerTable(tPlayerEntry out[kMaxPlayerEntries]) override {
        // The join code may read the table on its own thread while a test replaces it, so reading
        // and setting share this lock. The list must fit the caller's kMaxPlayerEntries.
        std::lock_guard<std::mutex> hold(lock);
        for (size_t k = 0; k < players.size(); ++k) out[k] = players[k];
        return int(players.size());
    }
    void closeSession() override { ++closes; }
    bool onlineRequestPending() override { return pending; }
    bool passwordRefused() override { return refusedPassword; }
    void setPlayers(std::vector<tPlayerEntry> list) {
        std::lock_guard<std::mutex> hold(lock);
        players = std::move(list);
    }

    cWireEnd& end;
    std::mutex lock;
    std::vector<tPlayerEntry> players;
    int joins = 1;
    bool refusedPassword = false;
    // Atomic, like the pending flag below, because the close runs on its own thread while the test
    // reads or sets them.
    std::atomic<int> closes{0};
    std::atomic<bool> pending{false};

private:
    int32_t id_;
};

tPlayerEntry player(const char* name, int32_t id) {
    tPlayerEntry e{};
    std::snprintf(e.name, sizeof e.name, "%s", name);
    e.id = id;
    return e;
}

// The clock the joins are given through readTicks. It moves only when a test moves it, so long
// waits pass at once and a wait with a still clock can end only through a message.
std::atomic<int32_t> fakeTicks{0};
int32_t readTicks() { return fakeTicks.load(); }

constexpr int32_t kHost = 1, kGuest = 2;

std::vector<uint8_t> codeOnly(int32_t code) {
    std::vector<uint8_t> bytes(4);
    ByteWriter(bytes.data(), bytes.size()).i32(0, code);
    return bytes;
}

// Builds a room table: the code at byte 0, the game type at 4 and the records from byte 6 on, one
// after the other.
std::vector<uint8_t> table(int32_t code, uint8_t gameType, std::vector<tRoomRecord> records) {
    std::vector<uint8_t> bytes(kTableBytes);
    ByteWriter w(bytes.data(), bytes.size());
    w.i32(0, code);
    w.u8(4, gameType);
    w.u8(5, 2);
    // A test names only the records it cares about; the rest are filled up to the fixed count with
    // both places closed.
    records.resize(kRoomRecords, tRoomRecord{0, {{0, ROOMPOS_CLOSED, 0}, {0, ROOMPOS_CLOSED, 0}}});
    for (size_t k = 0; k < records.size(); ++k) w.record(6 + k * sizeof(tRoomRecord), records[k]);
    return bytes;
}

// An id of 0 leaves that place open: takenBy(1, 0) gives a first place held by player 1 and an
// open second one.
tRoomRecord takenBy(int32_t a, int32_t b) {
    tRoomRecord r{};
    r.pos[0] = {a, uint8_t(a ? ROOMPOS_TAKEN : ROOMPOS_OPEN), 0};
    r.pos[1] = {b, uint8_t(b ? ROOMPOS_TAKEN : ROOMPOS_OPEN), 0};
    return r;
}

// The least a sound reply needs: a map name, the map's id and a difficulty. The difficulty of 1
// lets a test see that it reached the guest's set-up.
tJoinReply reply(const char* map, const uint8_t id[16]) {
    tJoinReply r;
    std::snprintf(r.mapName, sizeof r.mapName, "%s", map);
    std::memcpy(r.mapId, id, 16);
    r.aiDifficulty = 1;
    return r;
}

std::vector<uint8_t> encoded(const tJoinReply& r) {
    std::vector<uint8_t> bytes(kJoinReplyBytes);
    encodeJoinReply(r, bytes.data());
    return bytes;
}

const uint8_t kArenaId[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
// Only the first bytes are given and the others are zero, which is enough to differ from kArenaId.
const uint8_t kOtherId[16] = {9, 9, 9};

// Writes a small map with two human players under the given id, making its folder first. A false
// result means that the folder or the file could not be written.
bool writeMap(const std::string& path, const uint8_t id[16]) {
    MapFileParts map{makeMapHeader(32, 32), {}, {}, {}};
    std::memcpy(map.header.mapId, id, 16);
    map.players.push_back(makeMapPlayer(0, PLKIND_HUMAN, 0, 4, 4));
    map.players.push_back(makeMapPlayer(1, PLKIND_HUMAN, 1, 20, 20));
    return plat::createDirectories(plat::parentPath(path)) && writeMapFile(path, map);
}

// Puts a guest and a host on one wire, each with its own session, room, set-up and map record,
// over temporary folders. Most tests run in one thread: the guest polls, and each poll gives the
// host its turn through beforeReceive.
class Joining : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock is shared by all tests in the process, so each one starts it again from zero.
        fakeTicks = 0;
        maps = plat::joinPath(dir.path(), "Maps");
        players = plat::joinPath(dir.path(), "Players/Ana");
        hostFiles = plat::joinPath(dir.path(), "HostMaps");
        ASSERT_TRUE(plat::createDirectories(maps) && plat::createDirectories(players));
        ASSERT_TRUE(plat::createDirectories(hostFiles));
        guestSession.setPlayers({player("Host", kHost), player("Ana", kGuest)});
        hostSession.setPlayers({player("Host", kHost), player("Ana", kGuest)});
        guest.playerName = "Ana";
        host.playerName = "Host";
        host.localId = host.hostId = kHost;
        host.isHost = 1;
        // Accepts any title, so no map in these tests is turned down for it. The hook is global,
        // hence the reset in TearDown.
        mapReaderHooks.titleFits = [](const char*) { return true; };
    }
    void TearDown() override {
        // The hook holds pointers into this fixture, so it is dropped before the members go away.
        guestSession.end.beforeReceive = nullptr;
        mapReaderHooks.titleFits = nullptr;
    }

    // The host's side while the guest waits: answers a join request with the
    // table, a table request with `onTableRequest`, and serves the map file.
    void hostAnswers(std::vector<std::vector<uint8_t>> onJoinRequest) {
        // The answers are captured by value because the hook outlives this call; references to the
        // parameter would dangle on the first poll.
        guestSession.end.beforeReceive = [this, onJoinRequest] {
            tWireMessage m;
            while (wire.take(kHost, m)) {
                // The file transfer sees each message first. What it handles goes no further, so
                // hostSaw lists only the codes that it passed on.
                if (hostTransfer.handleFileMessage(m.from, m.bytes.data(), int32_t(m.bytes.size()))) continue;
                const int32_t code = ByteReader(m.bytes.data(), m.bytes.size()).i32(0);
                hostSaw.push_back(code);
                if (code == JOIN_REQUEST)
                    for (const auto& bytes : onJoinRequest) hostEnd().sendGuaranteed(kGuest, bytes.data(), int32_t(bytes.size()));
                if (code == TABLE_REQUEST && onTableRequest) onTableRequest();
            }
            // Moves a running download forward once for each poll by the guest; without this the
            // file would stop after the request.
            hostTransfer.pumpFileTransfer();
        };
    }
    cWireEnd& hostEnd() { return wire.end(kHost); }
    void fromHost(const std::vector<uint8_t>& bytes) { hostEnd().sendGuaranteed(kGuest, bytes.data(), int32_t(bytes.size())); }
    bool sawCode(int32_t code) const { return std::find(hostSaw.begin(), hostSaw.end(), code) != hostSaw.end(); }

    testsupport::TempDir dir;
    std::string maps, players, hostFiles;
    // The order of these members matters: the sessions take their ends from the wire, and the
    // joins keep references to the sessions, rooms, set-ups and maps, so each must be built before
    // whatever refers to it.
    cWire wire;
    cTestSession guestSession{wire, kGuest};
    cTestSession hostSession{wire, kHost};
    tGameSetup guestSetup{}, hostSetup{};
    tMapInfo guestMap{}, hostMap{};
    cGameRoom guestRoom, hostRoom;
    int32_t guestHosts = 0, hostHosts = 0;
    // Starts with empty file settings, because the folder names are made only in SetUp. Tests that
    // need files hand them over with setFiles.
    cRoomJoin guest{guestSession, tJoinFiles{}, guestRoom, guestSetup, guestMap, guestHosts, readTicks};
    cRoomJoin host{hostSession, tJoinFiles{}, hostRoom, hostSetup, hostMap, hostHosts, readTicks};
    cFileTransfer hostTransfer{wire.end(kHost)};
    std::vector<int32_t> hostSaw;
    std::function<void()> onTableRequest;

    // Call this after SetUp has filled in the folder names. It returns a copy, so a test can add
    // hooks of its own.
    tJoinFiles guestFiles() const {
        tJoinFiles f;
        f.mapsFolder = maps;
        f.playerFolder = players;
        return f;
    }
};

// --- the join reply -------------------------------------------------------------

TEST(JoinReply, HostileRepliesAreRefusedBeforeTheyNameAFile) {
    struct Case {
        const char* what;
        std::function<void(tJoinReply&)> spoil;
    };
    const Case cases[] = {
        {"a folder in the map name", [](tJoinReply& r) { std::strcpy(r.mapName, "../Players/x.MAP"); }},
        {"an absolute map name", [](tJoinReply& r) { std::strcpy(r.mapName, "/etc/passwd"); }},
        {"a backslash", [](tJoinReply& r) { std::strcpy(r.mapName, "a\\b.MAP"); }},
        {"an empty map name", [](tJoinReply& r) { r.mapName[0] = 0; }},
        {"an unterminated map name", [](tJoinReply& r) { std::memset(r.mapName, 'A', sizeof r.mapName); }},
        {"a save name with a folder", [](tJoinReply& r) { std::strcpy(r.saveName, "../Evening"); }},
        {"an unterminated save name", [](tJoinReply& r) { std::memset(r.saveName, 'A', sizeof r.saveName); }},
        {"campaign track 4", [](tJoinReply& r) { r.campaignTrack = 4; }},
        {"a saved-game flag of 2", [](tJoinReply& r) { r.fromSave = 2; }},
        {"difficulty 3", [](tJoinReply& r) { r.aiDifficulty = 3; }},
    };
    tJoinReply good = reply("ARENA.MAP", kArenaId);
    std::strcpy(good.saveName, "Evening");
    // Track 3 and flag 1 sit right below the refused 4 and 2, so the sound reply also shows where
    // the accepted range ends.
    good.campaignTrack = 3, good.fromSave = 1, good.savedTick = 77;
    tJoinReply out;
    ASSERT_EQ(decodeJoinReply(encoded(good).data(), kJoinReplyBytes, out), 1);
    EXPECT_STREQ(out.mapName, "ARENA.MAP");
    EXPECT_STREQ(out.saveName, "Evening");
    EXPECT_EQ(out.savedTick, 77);
    EXPECT_EQ(out.campaignTrack, 3);
    EXPECT_EQ(std::memcmp(out.mapId, kArenaId, 16), 0);
    for (const Case& c : cases) {
        // Each case starts from the sound reply and spoils one field, so a refusal can have only
        // that cause.
        tJoinReply bad = good;
        c.spoil(bad);
        tJoinReply kept;
        // A marker: a refused reply must leave the caller's record as it was, not half filled.
        std::strcpy(kept.mapName, "KEPT");
        EXPECT_EQ(decodeJoinReply(encoded(bad).data(), kJoinReplyBytes, kept), 0) << c.what;
        EXPECT_STREQ(kept.mapName, "KEPT") << c.what;
    }
    const auto bytes = encoded(good);
    EXPECT_EQ(decodeJoinReply(bytes.data(), kJoinReplyBytes - 1, out), 0) << "short";
    EXPECT_EQ(decodeJoinReply(nullptr, kJoinReplyBytes, out), 0);
}

// --- joining a new game -------------------------------------------------------------

TEST_F(Joining, AMapHeldUnderAnotherNameIsFoundByItsIdAndNothingIsDownloaded) {
    ASSERT_TRUE(writeMap(plat::joinPath(maps, "Mine/MYCOPY.MAP"), kArenaId));
    // A decoy: going by file name would pick this map, while going by id has to pass it over and
    // find the copy in the subfolder.
    ASSERT_TRUE(writeMap(plat::joinPath(maps, "ARENA.MAP"), kOtherId)) << "the same name, another map";
    guest.setFiles(guestFiles());
    hostAnswers({table(TABLE_JOINED, 1, {takenBy(kHost, kGuest)})});
    // The reply is already in the inbox when the handshake starts, so its first wait ends at once
    // and the request for admission comes next.
    fromHost(encoded(reply("ARENA.MAP", kArenaId)));
    EXPECT_EQ(guest.joinHandshake(), JOIN_OK);
    // The path is relative to the maps folder, subfolder included.
    EXPECT_STREQ(guestSetup.mapFile, "Mine/MYCOPY.MAP");
    EXPECT_EQ(std::memcmp(guest.mapSummary.mapId, kArenaId, 16), 0);
    EXPECT_EQ(guest.hostId, kHost);
    EXPECT_EQ(guest.gameType, 1);
    EXPECT_EQ(guestSetup.aiDifficulty, 1);
    EXPECT_FALSE(sawCode(FILEMSG_REQUEST)) << "no download";
    EXPECT_FALSE(plat::directoryExists(plat::joinPath(maps, "Download")));
}

TEST_F(Joining, AMissingMapIsDownloadedIntoTheDownloadFolderAndPlayedFromThere) {
    ASSERT_TRUE(writeMap(plat::joinPath(hostFiles, "ARENA.MAP"), kArenaId));
    // Offers the file before the guest asks. The guest's own polls then carry the download,
    // through the pump in hostAnswers.
    ASSERT_EQ(hostTransfer.startFileTransfer(0, hostFiles, "ARENA.MAP"), 1);
    guest.setFiles(guestFiles());
    hostAnswers({table(TABLE_JOINED, 0, {takenBy(kHost, kGuest)})});
    fromHost(encoded(reply("ARENA.MAP", kArenaId)));
    EXPECT_EQ(guest.joinHandshake(), JOIN_OK);
    EXPECT_STREQ(guestSetup.mapFile, "Download/ARENA.MAP");
    EXPECT_EQ(guest.downloadPercent.load(), 100);
    EXPECT_TRUE(plat::fileExists(plat::joinPath(maps, "Download/ARENA.MAP")));
    EXPECT_EQ(std::memcmp(guest.mapSummary.mapId, kArenaId, 16), 0);
}

TEST_F(Joining, ADownloadedMapOfAnotherIdIsDeletedAndGives11) {
    // The file has the right name but holds another id, so only a check of the content after the
    // download can tell.
    ASSERT_TRUE(writeMap(plat::joinPath(hostFiles, "ARENA.MAP"), kOtherId));
    ASSERT_EQ(hostTransfer.startFileTransfer(0, hostFiles, "ARENA.MAP"), 1);
    guest.setFiles(guestFiles());
    hostAnswers({table(TABLE_JOINED, 0, {takenBy(kHost, kGuest)})});
    fromHost(encoded(reply("ARENA.MAP", kArenaId)));
    // The id is checked between the download and the request for admission, which is why the host
    // sees no JOIN_REQUEST and the file is gone again.
    EXPECT_EQ(guest.joinHandshake(), JOIN_NO_MAP);
    EXPECT_FALSE(plat::fileExists(plat::joinPath(maps, "Download/ARENA.MAP")));
    EXPECT_FALSE(sawCode(JOIN_REQUEST)) << "no admission asked for a map it cannot play";
}

TEST_F(Joining, TablesBeforeTheJoinedTableDoNotAdmitAndUnknownPlayersAreAskedFor) {
    ASSERT_TRUE(writeMap(plat::joinPath(maps, "ARENA.MAP"), kArenaId));
    guest.setFiles(guestFiles());
    // A plain table first, then the joined table naming player 3, whom this
    // machine does not know yet; asked for the table, the host sends it again
    // once 3 is in the session.
    hostAnswers({table(TABLE, 4, {takenBy(kHost, kGuest)}), table(TABLE_JOINED, 2, {takenBy(kHost, 3)})});
    onTableRequest = [this] {
        // Player 3 must be in the session before the table is sent again, or the guest would still
        // find an unknown name in it.
        guestSession.setPlayers({player("Host", kHost), player("Ana", kGuest), player("Bo", 3)});
        fromHost(table(TABLE_JOINED, 3, {takenBy(kHost, 3), takenBy(kGuest, 0)}));
    };
    fromHost(encoded(reply("ARENA.MAP", kArenaId)));
    EXPECT_EQ(guest.joinHandshake(), JOIN_OK);
    EXPECT_TRUE(sawCode(TABLE_REQUEST));
    // Three game types pass by: 4 in the plain table, 2 in the one naming a stranger and 3 in the
    // repeat. Ending with 3 shows that the first two did not settle the join.
    EXPECT_EQ(guest.gameType, 3) << "the table of the last joined-table message";
    // The join fills the game room's own table: the room screen shows it.
    EXPECT_EQ(guestRoom.records[1].pos[0].id, kGuest);
    EXPECT_EQ(guestRoom.gameType, 3);
}

TEST_F(Joining, TheHostsAnswersEndTheJoinWithTheirCodes) {
    ASSERT_TRUE(writeMap(plat::joinPath(maps, "ARENA.MAP"), kArenaId));
    guest.setFiles(guestFiles());
    struct Case {
        const char* what;
        // Messages queued ahead of the reply are met while the guest waits for it; those in the
        // next list are sent only once the guest has asked to be admitted.
        std::vector<std::vector<uint8_t>> beforeReply;
        std::vector<std::vector<uint8_t>> onJoinRequest;
        int32_t want;
    };
    std::vector<uint8_t> settings(kSettingsBytes);
    ByteWriter(settings.data(), settings.size()).i32(0, SETTINGS);
    const Case cases[] = {
        {"name taken", {codeOnly(NAME_TAKEN)}, {}, JOIN_NAME_TAKEN},
        {"already started", {settings}, {}, JOIN_STARTED},
        {"room full", {}, {codeOnly(ROOM_FULL)}, JOIN_ROOM_FULL},
        {"started while admitting", {}, {settings}, JOIN_STARTED},
        {"a short name-taken is no answer", {{0xED, 0xFE, 0xFF, 0xFF, 0}}, {codeOnly(ROOM_FULL)}, JOIN_ROOM_FULL},
    };
    for (const Case& c : cases) {
        // An early answer ends the handshake with the reply still unread, so leftovers are cleared
        // or the next case would start on them.
        wire.drainCodes(kGuest);
        hostAnswers(c.onJoinRequest);
        for (const auto& m : c.beforeReply) fromHost(m);
        fromHost(encoded(reply("ARENA.MAP", kArenaId)));
        EXPECT_EQ(guest.joinHandshake(), c.want) << c.what;
    }
}

TEST_F(Joining, SilenceAndDepartureEndTheWaitsWithoutHangingTheMenu) {
    ASSERT_TRUE(writeMap(plat::joinPath(maps, "ARENA.MAP"), kArenaId));
    guest.setFiles(guestFiles());
    // No reply at all: the clock runs out.
    guestSession.end.beforeReceive = [] { fakeTicks += 500; };
    EXPECT_EQ(guest.joinHandshake(), JOIN_NO_REPLY);
    // A reply but no admission: 2.
    fromHost(encoded(reply("ARENA.MAP", kArenaId)));
    // The same silence gives another code here, because the reply was read and only the answer to
    // the request for admission is missing.
    EXPECT_EQ(guest.joinHandshake(), JOIN_NO_ADMISSION);
    // The host leaves while admitting: 3.
    guestSession.end.beforeReceive = nullptr;
    fromHost(encoded(reply("ARENA.MAP", kArenaId)));
    wire.notice(kGuest, TRANSPORT_PLAYER_DESTROYED, kHost);
    EXPECT_EQ(guest.joinHandshake(), JOIN_NO_REPLY);
    wire.notice(kGuest, TRANSPORT_SESSION_LOST, 0);
    EXPECT_EQ(guest.joinHandshake(), JOIN_NO_REPLY);
}

TEST_F(Joining, CancellingDuringADownloadCancelsTheTransferAndReports1) {
    // The host never offers the file: the download waits until cancelled.
    guest.setFiles(guestFiles());
    fromHost(encoded(reply("ARENA.MAP", kArenaId)));
    // Runs the join on its own thread. The fake clock does not move, so the download cannot run
    // out of time and goes on until it is cancelled.
    guest.startJoin(kArenaId, "pw");
    // Waits for the thread in real time, at most about five seconds, so a join that never reaches
    // the download fails the test instead of hanging it.
    for (int k = 0; k < 5000 && guest.joinStatus.load() != JOIN_DOWNLOADING; ++k) plat::sleepMs(1);
    ASSERT_EQ(guest.joinStatus.load(), JOIN_DOWNLOADING);
    // The status and the handle are checked right after this without another wait, so the call may
    // return only when the thread is finished.
    guest.cancelJoin(1);
    EXPECT_EQ(guest.joinStatus.load(), JOIN_CANCELLED);
    EXPECT_EQ(guest.joinThreadHandle.load(), 0);
    const auto codes = wire.drainCodes(kHost);
    EXPECT_NE(std::find(codes.begin(), codes.end(), FILEMSG_REQUEST), codes.end());
    EXPECT_NE(std::find(codes.begin(), codes.end(), FILEMSG_CANCEL), codes.end()) << "the host is told";
    EXPECT_EQ(guest.joinPassword[0], 0) << "the password is forgotten";
}

TEST_F(Joining, ASessionThatCannotBeJoinedGives6AndARefusedPasswordSaysSo) {
    for (const bool refused : {false, true}) {
        guestSession.joins = 0;
        guestSession.refusedPassword = refused;
        guest.startJoin(kArenaId, "guess");
        // Waits for the handle, not the status: once the handle is clear the result is final.
        for (int k = 0; k < 5000 && guest.joinThreadHandle.load(); ++k) plat::sleepMs(1);
        EXPECT_EQ(guest.joinStatus.load(), refused ? JOIN_WRONG_PASSWORD : JOIN_FAILED);
    }
}

// --- joining a saved game -----------------------------------------------------------

class JoiningSaved : public Joining {
protected:
    // Writes a save called Evening with Ana in its second slot. Each call replaces the file, so a
    // test can go from a wrong tick to a wrong map to a match.
    void writeSave(int32_t tick, const uint8_t id[16]) {
        tMapInfo map{};
        std::memcpy(map.mapId, id, 16);
        std::strcpy(map.fileName, "ARENA.MAP");
        tGameSetup setup{};
        setup.slotCount = 2;
        std::strcpy(setup.slots[1].name, "Ana");
        tSaveHeader header = makeSaveHeader("Evening", setup, map);
        // The tick is set after the header is made, since it is not among the values given to
        // makeSaveHeader.
        header.tick = tick;
        ASSERT_TRUE(writeSaveFile(plat::joinPath(players, "Evening.SAV"), header));
    }
    tJoinReply savedReply(int32_t tick) {
        tJoinReply r = reply("ARENA.MAP", kArenaId);
        std::strcpy(r.saveName, "Evening");
        r.fromSave = 1, r.savedTick = tick;
        return r;
    }
};

TEST_F(JoiningSaved, TheSaveMustBeHeldAtTheHostsTickOnTheHostsMap) {
    ASSERT_TRUE(writeMap(plat::joinPath(maps, "ARENA.MAP"), kArenaId));
    guest.setFiles(guestFiles());
    hostAnswers({table(TABLE_JOINED, 0, {takenBy(kHost, kGuest)})});
    fromHost(encoded(savedReply(600)));
    // The three failures come in turn: no file, then tick 500 against the host's 600, then tick
    // 600 on another map. Only when both the tick and the map id agree is the host asked for
    // admission.
    EXPECT_EQ(guest.joinHandshake(), JOIN_NO_SAVE) << "no such save";

    writeSave(500, kArenaId);
    fromHost(encoded(savedReply(600)));
    EXPECT_EQ(guest.joinHandshake(), JOIN_DIFFERS) << "saved at another tick";

    writeSave(600, kOtherId);
    fromHost(encoded(savedReply(600)));
    EXPECT_EQ(guest.joinHandshake(), JOIN_DIFFERS) << "saved on another map";

    writeSave(600, kArenaId);
    fromHost(encoded(savedReply(600)));
    EXPECT_EQ(guest.joinHandshake(), JOIN_OK);
    EXPECT_EQ(guestSetup.fromSave, 1);
    // Both slots come from the save's own set-up: the host's reply carries no slots.
    EXPECT_EQ(guestSetup.slotCount, 2);
    EXPECT_STREQ(guestSetup.slots[1].name, "Ana");
    EXPECT_STREQ(guestMap.fileName, "ARENA.MAP") << "the save's map summary";

    // A host that loaded its save from the list names it by the file's own name.
    for (const char* name : {"Evening.SAV", "Evening.sav"}) {
        tJoinReply byFile = savedReply(600);
        std::strcpy(byFile.saveName, name);
        fromHost(encoded(byFile));
        EXPECT_EQ(guest.joinHandshake(), JOIN_OK) << name;
    }
    tJoinReply twice = savedReply(600);
    // One .SAV is accepted as part of the name, in capitals or small letters. A second one is
    // refused while the reply is decoded, before any file is looked for.
    std::strcpy(twice.saveName, "Evening.SAV.SAV");
    tJoinReply out;
    EXPECT_EQ(decodeJoinReply(encoded(twice).data(), kJoinReplyBytes, out), 0) << "one suffix only";
}

TEST_F(JoiningSaved, ASavedGameWhoseMapIsMissingIsNotDownloaded) {
    guest.setFiles(guestFiles());
    writeSave(600, kArenaId);
    fromHost(encoded(savedReply(600)));
    EXPECT_EQ(guest.joinHandshake(), JOIN_DIFFERS);
    // An empty inbox shows that neither a file nor admission was asked for: the save matches, but
    // without its map the join ends first.
    EXPECT_TRUE(wire.drainCodes(kHost).empty());
}

// --- the co-op start ------------------------------------------------------------------

tMapInfo campaignMap() {
    tMapInfo m{};
    std::strcpy(m.fileName, "CAMP02.MAP");
    std::memcpy(m.mapId, kArenaId, 16);
    m.humanCount = 1;
    // The only human record is player 3 on side 1. Both partners are given it, so they command the
    // same army.
    m.humanSlots[0] = {3, 1};
    return m;
}

struct tCampaignCall {
    int32_t track = 0;
    std::string name;
    uint16_t switches = 0;
};
// Kept outside the test so that a hook without captures can write to it.
tCampaignCall lastCampaignCall;

TEST_F(Joining, TheCoopPartnerAndHostStartTheSameMissionWithOneSeed) {
    tJoinFiles files = guestFiles();
    // Stands in for the search by id. It returns 1 and fills the name and the map record for the
    // known id, and 0 for any other.
    files.openMapById = [](const uint8_t id[16], char name[64], tMapInfo* info) {
        if (std::memcmp(id, kArenaId, 16) != 0) return 0;
        *info = campaignMap();
        std::strcpy(name, "CAMP02.MAP");
        return 1;
    };
    files.setCampaignEntry = [](int32_t track, const char* name, uint16_t switches) {
        lastCampaignCall = {track, name, switches};
    };
    guest.setFiles(files);
    // The co-op host on screen 25.
    tJoinFiles coopFiles;
    // Gives the switches only for the right track and name, so finding 0xA5C3 on the guest shows
    // that all three values made the trip.
    coopFiles.campaignSwitches = [](int32_t track, const char* name) {
        return uint16_t(track == 2 && std::strcmp(name, "CAMP02.MAP") == 0 ? 0xA5C3 : 0);
    };
    host.setFiles(coopFiles);
    host.playIntro = 1;
    hostMap = campaignMap();
    std::strcpy(hostSetup.mapFile, "CAMP02.MAP");
    hostSetup.campaignTrack = 2;
    hostSetup.peerCount = 1;
    hostSetup.peerIds[0] = kHost;
    int32_t coop = -1;
    // Each poll by the guest lets the host work once, so both sides of the exchange run in one
    // thread. The last result other than "nothing" is kept, because later polls may have nothing
    // to report.
    guestSession.end.beforeReceive = [&] {
        const int32_t got = host.pumpCoopWait();
        if (got != COOP_NOTHING) coop = got;
    };
    // No reply is queued by hand in this test: the notice that the guest has arrived is what makes
    // the host send one.
    wire.notice(kHost, TRANSPORT_PLAYER_CREATED, kGuest);
    wire.notice(kHost, TRANSPORT_PLAYER_CREATED, kHost);  // itself: no answer
    EXPECT_EQ(guest.joinHandshake(), JOIN_OK);
    EXPECT_EQ(coop, COOP_PARTNER);
    EXPECT_EQ(guestSetup.randomSeed, hostSetup.randomSeed);
    // The seed keeps within 28 bits, as in the skirmish defaults.
    EXPECT_LE(guestSetup.randomSeed, 0x0FFFFFFF);
    EXPECT_EQ(guest.playIntro, 1);
    EXPECT_EQ(guestSetup.packedMapFlag, 1);
    EXPECT_EQ(guestSetup.pauseRule, 4);
    ASSERT_EQ(guestSetup.slotCount, 2);
    EXPECT_EQ(guestSetup.slots[0].netId, kHost);
    EXPECT_STREQ(guestSetup.slots[0].name, "Host");
    EXPECT_EQ(guestSetup.slots[1].netId, kGuest);
    EXPECT_STREQ(guestSetup.slots[1].name, "Ana");
    for (int k = 0; k < 2; ++k) EXPECT_EQ(guestSetup.slots[k].mapPlayer, 3) << k;
    EXPECT_EQ(guestSetup.slots[1].side, 1);
    EXPECT_EQ(guestSetup.peerCount, 2);
    EXPECT_EQ(lastCampaignCall.track, 2);
    EXPECT_EQ(lastCampaignCall.name, "CAMP02.MAP");
    EXPECT_EQ(lastCampaignCall.switches, 0xA5C3);
    EXPECT_STREQ(guestMap.fileName, "CAMP02.MAP");
    // The host listed only itself before the exchange; the partner is added as the second peer
    // when the start is agreed.
    EXPECT_EQ(hostSetup.peerCount, 2);
    EXPECT_EQ(hostSetup.peerIds[1], kGuest);
    EXPECT_EQ(hostSetup.slots[1].netId, kGuest);
    EXPECT_STREQ(hostSetup.slots[1].name, "Ana");
}

// A co-op start whose seed the generator cannot run from is no start: the
// partner waits on, and the next start with a sound seed is the one taken.
TEST_F(Joining, ACoopStartWithASeedOutsideTheGeneratorsRangeIsPassedOver) {
    tJoinFiles files = guestFiles();
    files.openMapById = [](const uint8_t id[16], char name[64], tMapInfo* info) {
        if (std::memcmp(id, kArenaId, 16) != 0) return 0;
        *info = campaignMap();
        std::strcpy(name, "CAMP02.MAP");
        return 1;
    };
    guest.setFiles(files);
    // Builds a start message with only its code and the seed at byte 8 filled in; everything else
    // stays zero.
    auto start = [](int32_t seed) {
        std::vector<uint8_t> bytes(kCoopStartBytes);
        ByteWriter w(bytes.data(), bytes.size());
        w.i32(0, COOP_START);
        w.i32(8, seed);
        return bytes;
    };
    // Zero, two negative numbers and the largest 32-bit value must all be passed over. They arrive
    // ahead of 4321, so taking the first start would give a wrong seed.
    const std::vector<int32_t> seeds = {0, -5, 2147483647, INT32_MIN, 4321};
    guestSession.end.beforeReceive = [&] {
        tWireMessage m;
        while (wire.take(kHost, m))
            if (ByteReader(m.bytes.data(), m.bytes.size()).i32(0) == COOP_REQUEST)
                for (int32_t seed : seeds) fromHost(start(seed));
    };
    tJoinReply r = reply("CAMP02.MAP", kArenaId);
    // A campaign track other than 0 sends the guest down the co-op road, where it sends
    // COOP_REQUEST and waits for a start.
    r.campaignTrack = 2;
    fromHost(encoded(r));
    ASSERT_EQ(guest.joinHandshake(), JOIN_OK);
    EXPECT_EQ(guestSetup.randomSeed, 4321);
    // There may be no generator in this test; when there is one, it must have been seeded with the
    // accepted number.
    EXPECT_EQ(rnd ? rnd->seed() : 4321, 4321);
    // Only refused seeds: no start, the wait runs out.
    guestSession.end.beforeReceive = [&] {
        tWireMessage m;
        while (wire.take(kHost, m))
            if (ByteReader(m.bytes.data(), m.bytes.size()).i32(0) == COOP_REQUEST)
                for (int32_t seed : {0, -1}) fromHost(start(seed));
        // Moves the clock on each poll, because no acceptable start will come and only the time
        // limit can end this wait.
        fakeTicks += 50;
    };
    // A marker: a join that fails must not write a refused seed into the set-up.
    guestSetup.randomSeed = 77;
    fromHost(encoded(r));
    EXPECT_EQ(guest.joinHandshake(), JOIN_NO_REPLY);
    EXPECT_EQ(guestSetup.randomSeed, 77);
}

TEST_F(Joining, TheCoopHostAnswersADuplicateNameAndNoticesItsOwnLoss) {
    host.isHost = 1;
    // The two names differ only in case, which counts as the same name. The host answers with
    // NAME_TAKEN alone and sends no reply after it.
    hostSession.setPlayers({player("Host", kHost), player("host", kGuest)});
    wire.notice(kHost, TRANSPORT_PLAYER_CREATED, kGuest);
    EXPECT_EQ(host.pumpCoopWait(), COOP_NOTHING);
    EXPECT_EQ(wire.drainCodes(kGuest), std::vector<int32_t>{NAME_TAKEN});
    // A request from outside the session starts nothing.
    wire.end(9).sendGuaranteed(kHost, codeOnly(COOP_REQUEST).data(), 4);
    EXPECT_EQ(host.pumpCoopWait(), COOP_NOTHING);
    // The loss concerns the host's own session, so its wait ends with COOP_HOST_GONE even though
    // it is the host.
    wire.notice(kHost, TRANSPORT_SESSION_LOST, 0);
    EXPECT_EQ(host.pumpCoopWait(), COOP_HOST_GONE);
}

// --- closing ------------------------------------------------------------------------

TEST_F(Joining, TheCloseThreadEndsEvenWhenTheOnlineClientNeverAnswers) {
    // The request stays pending for the whole test, so the close can finish only through its time
    // limit.
    guestSession.pending = true;
    guestSession.end.beforeReceive = nullptr;
    // The poll callbacks take no arguments and find the join through this global. It points into
    // the fixture, so it is cleared at the end of the test.
    roomJoin = &guest;
    std::atomic<bool> stop{false};
    // The close measures its limit on the fake clock, so a second thread has to move it, 10 ticks
    // for about each millisecond.
    std::thread clock([&] {
        while (!stop) {
            fakeTicks += 10;
            plat::sleepMs(1);
        }
    });
    guest.startClose();
    guest.startClose();  // one close at a time
    EXPECT_EQ(closePollCallback(), -1);
    for (int k = 0; k < 20000 && guest.closeStatus.load() != CLOSE_DONE; ++k) plat::sleepMs(1);
    stop = true;
    // The clock thread has to be joined on every way out, since destroying a running std::thread
    // ends the program. That is why the checks above are EXPECT, which do not leave the test.
    clock.join();
    EXPECT_EQ(guest.closeStatus.load(), CLOSE_DONE);
    EXPECT_EQ(closePollCallback(), 3);
    // One close for two calls of startClose: the second found the first still at work.
    EXPECT_EQ(guestSession.closes.load(), 1);
    EXPECT_GE(fakeTicks.load(), kCloseClientWaitTicks);
    guest.closeStatus = CLOSE_NOT_STARTED;
    // The callback gives -1 while the close runs, 3 when it is done and 10 when none was started.
    EXPECT_EQ(closePollCallback(), 10);
    EXPECT_EQ(roomPollCallback(), -1);
    roomJoin = nullptr;
}

// --- the ready exchange -------------------------------------------------------------

class ReadyExchange : public Joining {
protected:
    void SetUp() override {
        Joining::SetUp();
        for (tGameSetup* s : {&guestSetup, &hostSetup}) {
            // Three peers, in the order in which they were admitted. That order later decides who
            // becomes host.
            s->peerCount = 3;
            s->peerIds[0] = kHost, s->peerIds[1] = kGuest, s->peerIds[2] = 3;
        }
        const std::vector<tPlayerEntry> all{player("Host", kHost), player("Ana", kGuest), player("Bo", 3)};
        guestSession.setPlayers(all);
        hostSession.setPlayers(all);
        guest.localId = kGuest;
        host.localId = kHost;
        // Reset after the peers and ids are in place, so that the exchange starts from these three
        // machines.
        guest.resetReadyTable();
        host.resetReadyTable();
    }
};

TEST_F(ReadyExchange, AJoinedMachineRepeatsItsReadyEvery600TicksUntilGo) {
    fakeTicks = 1000;
    // The first poll already settles the host: kHost stands first in the peers and is still in the
    // session.
    EXPECT_EQ(guest.pumpReady(), READY_WAIT);
    EXPECT_EQ(guest.hostId, kHost);
    EXPECT_EQ(guest.isHost, 0);
    EXPECT_EQ(guest.declareReady(), READY_WAIT);
    EXPECT_EQ(wire.drainCodes(kHost), std::vector<int32_t>{READY});
    // Counted from the last send at 1000, this is exactly 600 ticks, and the limit has to be
    // passed, not reached. 1601 is therefore the first tick that repeats the message.
    fakeTicks = 1600;
    EXPECT_EQ(guest.pumpReady(), READY_WAIT);
    EXPECT_TRUE(wire.drainCodes(kHost).empty()) << "600 ticks are not more than 600";
    fakeTicks = 1601;
    EXPECT_EQ(guest.pumpReady(), READY_WAIT);
    EXPECT_EQ(wire.drainCodes(kHost), std::vector<int32_t>{READY});
    // Counted from the repeat at 1601, only 99 ticks have gone by. Counting from the first send
    // would give 700 and wrongly send again.
    fakeTicks = 1700;
    EXPECT_EQ(guest.pumpReady(), READY_WAIT);
    EXPECT_TRUE(wire.drainCodes(kHost).empty());
    wire.end(3).sendGuaranteed(kGuest, codeOnly(GO).data(), 4);
    EXPECT_EQ(guest.pumpReady(), READY_WAIT) << "only the host says go";
    fromHost(codeOnly(GO));
    EXPECT_EQ(guest.pumpReady(), READY_GO);
}

TEST_F(ReadyExchange, TheHostGoesWhenEveryoneIsReadyAndResendsNothing) {
    host.electHost();
    ASSERT_EQ(host.isHost, 1);
    EXPECT_EQ(host.declareReady(), READY_WAIT);
    // Well past the 600 ticks after which a joined machine would repeat itself, yet the host sends
    // nothing.
    fakeTicks = 5000;
    EXPECT_EQ(host.pumpReady(), READY_WAIT);
    for (int32_t id : {kGuest, 3}) EXPECT_TRUE(wire.drainCodes(id).empty()) << id;
    wire.end(kGuest).sendGuaranteed(kHost, codeOnly(READY).data(), 4);
    EXPECT_EQ(host.pumpReady(), READY_WAIT);
    EXPECT_TRUE(host.isReady(kGuest));
    EXPECT_FALSE(host.isReady(3));
    wire.end(3).sendGuaranteed(kHost, codeOnly(READY).data(), 4);
    EXPECT_EQ(host.pumpReady(), READY_GO);
    // Exactly one GO for each of the two, and nothing else since the exchange began.
    for (int32_t id : {kGuest, 3}) EXPECT_EQ(wire.drainCodes(id), std::vector<int32_t>{GO}) << id;
}

TEST_F(ReadyExchange, DeparturesEndTheExchange) {
    // The host leaves: a joined machine stops with 1.
    wire.notice(kGuest, TRANSPORT_PLAYER_DESTROYED, kHost);
    EXPECT_EQ(guest.pumpReady(), READY_HOST_GONE);
    wire.notice(kGuest, TRANSPORT_SESSION_LOST, 0);
    EXPECT_EQ(guest.pumpReady(), READY_HOST_GONE);
    // On the host, one leaver of three leaves two; the next leaves too few.
    wire.notice(kHost, TRANSPORT_PLAYER_DESTROYED, 3);
    EXPECT_EQ(host.pumpReady(), READY_WAIT);
    EXPECT_EQ(host.readyCount, 2);
    EXPECT_EQ(hostSetup.peerCount, 2);
    EXPECT_EQ(hostSetup.peerIds[1], kGuest);
    wire.notice(kHost, TRANSPORT_PLAYER_DESTROYED, kGuest);
    EXPECT_EQ(host.pumpReady(), READY_TOO_FEW);
}

// A joined machine forgets a leaver as the host does: the set-up it starts
// the battle from no longer names it, and the others keep their order.
TEST_F(ReadyExchange, AJoinedMachineDropsALeaverFromItsPeers) {
    wire.notice(kGuest, TRANSPORT_PLAYER_DESTROYED, 3);
    EXPECT_EQ(guest.pumpReady(), READY_WAIT);
    EXPECT_EQ(guest.readyCount, 2);
    EXPECT_FALSE(guest.isReady(3));
    ASSERT_EQ(guestSetup.peerCount, 2);
    EXPECT_EQ(guestSetup.peerIds[0], kHost);
    EXPECT_EQ(guestSetup.peerIds[1], kGuest);
    // The list closes up and the freed place at its end is set to 0, so no old id stays behind the
    // count.
    EXPECT_EQ(guestSetup.peerIds[2], 0);
    // A notice for an id it never had changes nothing.
    wire.notice(kGuest, TRANSPORT_PLAYER_DESTROYED, 77);
    EXPECT_EQ(guest.pumpReady(), READY_WAIT);
    EXPECT_EQ(guestSetup.peerCount, 2);
    EXPECT_EQ(guest.readyCount, 2);
}

TEST_F(ReadyExchange, TheFirstAdmittedPlayerStillInTheSessionBecomesHost) {
    struct Case {
        // The peers are in order of admission, while the session's own list may come in any order.
        // The third case lists 3 before the guest, and the guest still wins because it was
        // admitted earlier.
        std::vector<int32_t> peers;
        std::vector<int32_t> present;
        int32_t local, wantHost, wantIsHost;
    };
    const Case cases[] = {
        {{kHost, kGuest, 3}, {kHost, kGuest, 3}, kGuest, kHost, 0},
        {{kHost, kGuest, 3}, {kGuest, 3}, kGuest, kGuest, 1},
        {{kHost, kGuest, 3}, {3, kGuest}, 3, kGuest, 0},
        {{5, 3, kGuest}, {kGuest, 3}, 3, 3, 1},
    };
    for (const Case& c : cases) {
        guestSetup.peerCount = int32_t(c.peers.size());
        for (size_t k = 0; k < c.peers.size(); ++k) guestSetup.peerIds[k] = c.peers[k];
        std::vector<tPlayerEntry> list;
        // Only ids in this list count as present. In the last case 5 was admitted first but is
        // gone, so 3 follows it, although the guest has the lower id.
        for (int32_t id : c.present) list.push_back(player("P", id));
        guestSession.setPlayers(list);
        guest.localId = c.local;
        guest.electHost();
        EXPECT_EQ(guest.hostId, c.wantHost);
        EXPECT_EQ(guest.isHost, c.wantIsHost);
    }
}

TEST_F(ReadyExchange, SinglePlayerHasNoExchangeAndTheResultsScreenRestoresTheIds) {
    // In single player both calls still answer READY_WAIT, but nothing goes out on the wire.
    guestSetup.singlePlayer = 1;
    EXPECT_EQ(guest.declareReady(), READY_WAIT);
    EXPECT_EQ(guest.pumpReady(), READY_WAIT);
    EXPECT_TRUE(wire.drainCodes(kHost).empty());
    guestSetup.singlePlayer = 0;
    guestSetup.hostId = 3, guestSetup.localId = 4;
    // Copies the host's and the machine's own id back from the set-up, which kept them through the
    // battle.
    guest.restoreIds();
    EXPECT_EQ(guest.hostId, 3);
    EXPECT_EQ(guest.localId, 4);
}

// --- the session screens' road to the menu's room ------------------------------------

// What the session screens see of a join through roomLink: the thread's own
// result once it has ended, and no screen's write over it while it runs.
TEST(MenuRoomLink, TheScreensSeeTheThreadsOwnResultAndTheRoomsMap) {
    const tRoomLink link = joinRoomLink();
    // gameRoom is still null here, so the link must answer without a room.
    EXPECT_EQ(link.joinStatus(), JOIN_NONE) << "no menu, no room";
    EXPECT_EQ(link.startClose(), 1) << "without a room the session closes at once";
    EXPECT_EQ(link.closePollCallback(), 3);

    cGameRoom room;
    gameRoom = &room;
    // Any handle other than 0 means a thread at work; as long as it is set, the link ignores what
    // a screen writes to the status.
    room.joinThread = 1;  // a join thread at work
    room.joinStatus = JOIN_DOWNLOADING;
    link.setJoinStatus(JOIN_NONE);
    EXPECT_EQ(link.joinStatus(), JOIN_DOWNLOADING) << "the screen's reset waits for the thread";
    room.joinStatus = JOIN_CANCELLED;  // the thread's result, written just before its handle clears
    // The screens see JOIN_RUNNING in between, so they cannot start something new before the
    // thread has let go of the room.
    EXPECT_EQ(link.joinStatus(), JOIN_RUNNING) << "a result counts once the thread has ended";
    room.joinThread = 0;
    EXPECT_EQ(link.joinStatus(), JOIN_CANCELLED);
    link.setJoinStatus(JOIN_NONE);
    EXPECT_EQ(link.joinStatus(), JOIN_NONE);

    std::snprintf(room.map.title, sizeof room.map.title, "Isles");
    room.map.humanCount = 3;
    room.playIntro = 1;
    // Copies the room's map record into the global one that the menu shows.
    link.takeMapSummary();
    EXPECT_STREQ(appState.mapInfo.title, "Isles") << "the joined room's map is the menu's";
    EXPECT_EQ(appState.mapInfo.humanCount, 3);
    EXPECT_EQ(link.playIntro(), 1);
    // Released while the room still exists. The room is a local object, so the global pointer is
    // cleared before the test returns.
    releaseMenuRoomJoin();
    gameRoom = nullptr;
    appState.mapInfo = tMapInfo{};
}

}  // namespace
