// Joining a session, the co-op campaign start, closing a session and the
// ready exchange between continued battles.
#include "frontend/join.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "base/app_state.h"
#include "base/byte_codec.h"
#include "base/empty_hook.h"
#include "base/error_reporter.h"
#include "base/random.h"
#include "base/string_table.h"
#include "base/timer_lib.h"
#include "frontend/menu.h"
#include "net/communication_lib.h"
#include "net/file_transfer.h"
#include "net/lan_frames.h"
#include "net/lan_transport.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/text.h"
#include "save/save_control.h"
#include "world/map/map_info_reader.h"

// Both ends of starting a network game run here. On the joining side startJoin launches
// joinThread, whose handshake takes the host's reply, compares the local map or save with it and
// then asks for admission or for the campaign start. On the hosting side pumpCoopWait answers
// newcomers and takes in the partner. Between battles resetReadyTable has to fill the ready table
// before declareReady and pumpReady can work on it. Received messages share one buffer_, so a
// message must be used before the next is fetched.
cRoomJoin* roomJoin = nullptr;
tJoinHooks joinHooks;


// --- the join reply ------------------------------------------------------------------

namespace joinwire {

namespace {

// Byte offsets of the fields, laid end to end after the 4-byte code: 4 + 256 name bytes gives 260,
// 260 + 96 gives 356, and 364 + 16 id bytes gives 380. The encoder and the decoder both use them,
// so a changed field size shifts every offset after it.
constexpr size_t kMapNameAt = 4, kSaveNameAt = 260, kWord4At = 356, kWord8At = 360, kMapIdAt = 364;
constexpr size_t kSavedTickAt = 380, kFromSaveAt = 384, kTrackAt = 385, kDifficultyAt = 386;

// strnlen returns size itself when it meets no zero byte, so a text that fills its whole field
// counts as unterminated.
bool terminated(const char* text, size_t size) { return strnlen(text, size) < size; }

constexpr char kSaveSuffix[] = ".SAV";

// A host names its save as the player chose it or by its file's own name.
bool endsWithSaveSuffix(const std::string& name) {
    // sizeof counts the closing zero, hence 5 - 1 = 4. A name must be longer than that, so ".SAV"
    // alone has no stem and is not taken as suffixed.
    const size_t n = sizeof kSaveSuffix - 1;
    return name.size() > n && plat::equalsIgnoringCase(name.substr(name.size() - n).c_str(), kSaveSuffix);
}

// The suffix comes off first because only the stem is put to isValidSaveName; a name with or
// without it is judged alike.
bool validReplySaveName(const char* name) {
    std::string stem = name;
    if (endsWithSaveSuffix(stem)) stem.resize(stem.size() - (sizeof kSaveSuffix - 1));
    return isValidSaveName(stem.c_str());
}

// Returns null when the reply passes, else the reason. The termination test has to come first,
// since the later tests read both names as C strings.
const char* checkReply(const tJoinReply& r) {
    if (!terminated(r.mapName, sizeof r.mapName) || !terminated(r.saveName, sizeof r.saveName))
        return "a name does not end within its field";
    // The name becomes a file of the download folder: one plain name only.
    if (!plat::isPlainName(r.mapName) || !isValidMapName(r.mapName, nullptr))
        return "the map name is not a plain map name";
    // An empty save name passes here; takeSavedGame turns it down later if the reply speaks of a
    // saved game.
    if (r.saveName[0] && !validReplySaveName(r.saveName)) return "the save name is not a plain name";
    if (r.fromSave > 1) return "the saved-game flag is out of range";
    if (r.campaignTrack > 3) return "the campaign track is out of range";
    if (r.aiDifficulty > 2) return "the difficulty is out of range";
    return nullptr;
}

}  // namespace

// "battle" becomes "battle.SAV", while "battle.sav" is returned as it is because the suffix is
// compared without regard to case. A null name is treated as an empty one.
std::string saveFileName(const char* saveName) {
    const std::string name = saveName ? saveName : "";
    return endsWithSaveSuffix(name) ? name : name + kSaveSuffix;
}

// Fields are read into a local reply and copied to out only after checkReply passes, so a refused
// message leaves out untouched. The code word at offset 0 is not looked at: joinHandshake has
// already matched it.
int decodeJoinReply(const uint8_t* data, int32_t length, tJoinReply& out, const char** why) {
    if (!data || length != kJoinReplyBytes) {
        if (why) *why = "the reply has the wrong length";
        return 0;
    }
    ByteReader in(data, size_t(length));
    tJoinReply r;
    in.bytes(kMapNameAt, r.mapName, sizeof r.mapName);
    in.bytes(kSaveNameAt, r.saveName, sizeof r.saveName);
    r.headerWord4 = in.i32(kWord4At);
    r.headerWord8 = in.i32(kWord8At);
    in.bytes(kMapIdAt, r.mapId, sizeof r.mapId);
    r.savedTick = in.i32(kSavedTickAt);
    r.fromSave = in.u8(kFromSaveAt);
    r.campaignTrack = in.u8(kTrackAt);
    r.aiDifficulty = in.u8(kDifficultyAt);
    if (const char* failed = checkReply(r)) {
        if (why) *why = failed;
        return 0;
    }
    out = r;
    return 1;
}

// Writes the code and the fields without checking them. Bytes that no field covers keep what the
// caller's array held, so answerNewPlayer passes a zeroed one.
void encodeJoinReply(const tJoinReply& r, uint8_t out[kJoinReplyBytes]) {
    ByteWriter w(out, kJoinReplyBytes);
    w.i32(0, JOIN_REPLY);
    w.bytes(kMapNameAt, r.mapName, sizeof r.mapName);
    w.bytes(kSaveNameAt, r.saveName, sizeof r.saveName);
    w.i32(kWord4At, r.headerWord4);
    w.i32(kWord8At, r.headerWord8);
    w.bytes(kMapIdAt, r.mapId, sizeof r.mapId);
    w.i32(kSavedTickAt, r.savedTick);
    w.u8(kFromSaveAt, r.fromSave);
    w.u8(kTrackAt, r.campaignTrack);
    w.u8(kDifficultyAt, r.aiDifficulty);
}

}  // namespace joinwire

using namespace joinwire;

// --- the communication library's session --------------------------------------------

cProtocolTransport& cCommunicationSession::transport() { return *communicationLib; }

// A lobby launch takes precedence: the lobby already settles which session to enter, so id and
// password are not used then. Otherwise the connection kind must lie between CONN_SERIAL and
// CONN_ONLINE, or the join fails before any parameters are built.
int cCommunicationSession::joinSession(const char* playerName, const char* password, const uint8_t id[16]) {
    if (!communicationLib) return 0;
    char lobbyName[40] = {};
    int32_t lobbyHost = 0;
    if (communicationLib->lobbyLaunchInfo(lobbyName, &lobbyHost)) return communicationLib->joinLobbySession(playerName);
    const int32_t kind = communicationLib->connectionKind();
    if (kind < CONN_SERIAL || kind > CONN_ONLINE) return 0;
    tJoinSessionParams params;
    params.playerName = playerName;
    params.password = password ? password : "";
    std::memcpy(params.instance, id, sizeof params.instance);
    return communicationLib->joinSession(params);
}

// Only the LAN transport records why it was refused, so over other connections a failed join is
// never reported as a wrong password.
bool cCommunicationSession::passwordRefused() {
    const cLanTransport* lan = communicationLib ? communicationLib->lanTransport() : nullptr;
    return communicationLib && communicationLib->connectionKind() == CONN_LAN && lan &&
           lan->lastRefusal() == LANREF_PASSWORD;
}

int32_t cCommunicationSession::localPlayerId() { return communicationLib ? communicationLib->localPlayerId() : 0; }

int cCommunicationSession::playerTable(tPlayerEntry out[kMaxPlayerEntries]) {
    return communicationLib ? communicationLib->updatePlayerList(out) : 0;
}

// Online, the close is passed on without asking whether a session is open. Otherwise the order
// matters: waiting sends are dropped first, then the local player is removed while the session
// still exists, and the session closes last.
void cCommunicationSession::closeSession() {
    if (!communicationLib) return;
    if (communicationLib->connectionKind() == CONN_ONLINE) {
        communicationLib->closeSession();
        return;
    }
    if (!communicationLib->sessionOpen()) return;
    communicationLib->cancelSends();
    communicationLib->destroyLocalPlayer();
    communicationLib->closeSession();
}

bool cCommunicationSession::onlineRequestPending() {
    return menuHooks.onlineRequestPending && menuHooks.onlineRequestPending();
}

// Without the timer library the system's milliseconds are scaled to the same 120 ticks a second:
// 500 ms gives 60 ticks.
int32_t joinTimerTicks() { return timerLib ? timerLib->getTicks() : int32_t(plat::tickCount() * 120 / 1000); }

// --- the room's side of it ----------------------------------------------------------

cRoomJoin::cRoomJoin(cRoomSession& session, tJoinFiles files, cGameRoom& gameRoom, tGameSetup& setup, tMapInfo& mapInfo,
                     int32_t& hostFlag, tJoinClock clock)
    : room(gameRoom),
      joinThreadHandle(gameRoom.joinThread),
      closeThreadHandle(gameRoom.closeThread),
      joinStatus(gameRoom.joinStatus),
      closeStatus(gameRoom.closeStatus),
      joinStop(gameRoom.joinStop),
      downloadPercent(gameRoom.downloadPercent),
      joinPassword(gameRoom.joinPassword),
      sessionId(gameRoom.sessionId),
      localId(gameRoom.localId),
      hostId(gameRoom.hostId),
      isHost(hostFlag),
      gameType(gameRoom.gameType),
      pauseRule(gameRoom.pauseRule),
      playIntro(gameRoom.playIntro),
      lastReadySend(gameRoom.lastReadySend),
      records(gameRoom.records),
      mapSummary(gameRoom.map),
      players(gameRoom.players),
      playerCount(gameRoom.playerCount_),
      readyTable(gameRoom.readyTable),
      readyCount(gameRoom.readyCount),
      session_(session),
      files_(std::move(files)),
      setup_(setup),
      mapInfo_(mapInfo),
      clock_(clock) {}

// Both threads use this object, and destroying a std::thread that is still joinable ends the
// program, so they are waited for here. joinStop makes the join loops return early; the close
// thread has no such flag and runs to its own end. The global is cleared only if it still points
// at this object.
cRoomJoin::~cRoomJoin() {
    joinStop = 1;
    if (joinWorker_.joinable()) joinWorker_.join();
    if (closeWorker_.joinable()) closeWorker_.join();
    if (roomJoin == this) roomJoin = nullptr;
}

// The threads wait on the network and on files; they sleep between looks
// instead of spinning.
void cRoomJoin::idle() const { plat::sleepMs(2); }

// Takes one message off the queue without waiting; false means there was none. length goes in as
// the buffer's capacity and comes back as the message's size. The body stays in buffer_ until the
// next call overwrites it. For a system notice the second word is the id of the player it
// concerns.
bool cRoomJoin::nextMessage(tMessage& m) {
    int32_t length = int32_t(sizeof buffer_);
    if (!session_.transport().receive(m.from, buffer_, length)) return false;
    m.length = length;
    ByteReader in(buffer_, size_t(length));
    m.code = in.i32(0);
    m.noticeId = m.from == TRANSPORT_SYSTEM_SENDER ? in.i32(4) : 0;
    if (!in.ok()) m.code = 0;  // too short to name anything: ignored by every reader
    return true;
}

// Losing the session always counts, but a departed player counts only if it was hostId, so the
// answer depends on hostId having been set.
bool cRoomJoin::hostGone(const tMessage& m) const {
    if (m.from != TRANSPORT_SYSTEM_SENDER) return false;
    return m.code == TRANSPORT_SESSION_LOST || (m.code == TRANSPORT_PLAYER_DESTROYED && m.noticeId == hostId);
}

// The count is clamped because the searches below loop up to it over players; a negative result
// becomes an empty table.
int cRoomJoin::refreshPlayers() {
    playerCount = session_.playerTable(players);
    if (playerCount < 0) playerCount = 0;
    if (playerCount > kMaxPlayerEntries) playerCount = kMaxPlayerEntries;
    return playerCount;
}

// Looks in the table as last refreshed, so callers run refreshPlayers first when players may have
// come or gone.
bool cRoomJoin::inSession(int32_t id) {
    for (int k = 0; k < playerCount; ++k)
        if (players[k].id == id) return true;
    return false;
}

// The pointer leads into players and holds only until the next refresh. An unknown id gives an
// empty name, never null.
const char* cRoomJoin::nameOf(int32_t id) {
    for (int k = 0; k < playerCount; ++k)
        if (players[k].id == id) return players[k].name;
    return "";
}

// The message is just the code, exactly kCodeBytes long, which is the length the receiving loops
// insist on.
void cRoomJoin::sendCode(int32_t to, int32_t code) {
    uint8_t bytes[kCodeBytes];
    ByteWriter(bytes, sizeof bytes).i32(0, code);
    session_.transport().sendGuaranteed(to, bytes, sizeof bytes);
}

// --- joining ----------------------------------------------------------------------------

int cRoomJoin::startJoin(const uint8_t id[16], const char* password) {
    // An earlier thread, even one that has finished, must be joined before joinWorker_ can take a
    // new one, as assigning over a joinable std::thread ends the program. It also guarantees that
    // nobody reads the id and password being replaced below.
    if (joinWorker_.joinable()) {
        joinStop = 1;
        joinWorker_.join();
    }
    std::memcpy(sessionId, id, sizeof sessionId);
    // The field holds 16 characters and a zero; a longer password is cut. A null one is stored as
    // empty, which joinThread turns back into null.
    std::snprintf(joinPassword, sizeof joinPassword, "%s", password ? password : "");
    // Status, stop flag and handle are set before the thread exists. Set afterwards, they could
    // overwrite the result of a join that ended at once.
    joinStatus = JOIN_RUNNING;
    joinStop = 0;
    room.events = 0;
    setup_.peerCount = 0;
    std::memset(setup_.peerIds, 0, sizeof setup_.peerIds);
    joinThreadHandle = 1;
    try {
        joinWorker_ = std::thread([this] { joinThread(); });
    } catch (...) {
        // The caller still gets 1 when no thread could be made; the failure shows in joinStatus.
        joinThreadHandle = 0;
        joinStatus = JOIN_FAILED;
    }
    return 1;
}

// Without wait the stop flag stays up and the thread itself stores its outcome. With wait the flag
// is lowered once the thread has ended, and the status becomes JOIN_CANCELLED even if the join had
// just finished some other way.
void cRoomJoin::cancelJoin(int wait) {
    joinStop = 1;
    if (!wait) return;
    while (joinThreadHandle.load()) idle();
    if (joinWorker_.joinable()) joinWorker_.join();
    joinStop = 0;
    joinStatus = JOIN_CANCELLED;
}

void cRoomJoin::joinThread() {
    const char* password = joinPassword[0] ? joinPassword : nullptr;
    if (!session_.joinSession(playerName.c_str(), password, sessionId)) {
        // A cancel is tested first, so a join broken off by the player is not shown as a failure
        // or a wrong password.
        joinStatus = joinStop.load()               ? JOIN_CANCELLED
                     : session_.passwordRefused() ? JOIN_WRONG_PASSWORD
                                                  : JOIN_FAILED;
    } else {
        joinStatus = joinHandshake();
    }
    // The password served its turn.
    std::memset(joinPassword, 0, sizeof joinPassword);
    // The handle is cleared last: whoever sees it at 0 finds the final status in place and the
    // password wiped.
    joinThreadHandle = 0;
}

// Waits for the first usable answer after entering the session. The host's id is not known yet, so
// system notices other than a lost session are passed over, and the sender of the first valid
// reply becomes the host. The limit of 7200 ticks, 60 seconds, covers the whole loop and is not
// restarted by messages.
int32_t cRoomJoin::joinHandshake() {
    localId = session_.localPlayerId();
    const int32_t start = clock_();
    tMessage m;
    while (!joinStop.load() && elapsed(start) <= kJoinWaitTicks) {
        if (!nextMessage(m)) {
            idle();
            continue;
        }
        if (m.from == TRANSPORT_SYSTEM_SENDER) {
            if (m.code == TRANSPORT_SESSION_LOST) return JOIN_NO_REPLY;
            continue;
        }
        if (m.code == NAME_TAKEN && m.length == kCodeBytes) return JOIN_NAME_TAKEN;
        if (m.code == SETTINGS && m.length == kSettingsBytes) return JOIN_STARTED;
        if (m.code != JOIN_REPLY) continue;
        tJoinReply reply;
        const char* why = nullptr;
        if (!decodeJoinReply(buffer_, m.length, reply, &why)) {
            // A malformed reply does not end the join; the loop goes on waiting for a good one
            // until the time is up.
            std::fprintf(stderr, "Join reply of player %d refused: %s\n", int(m.from), why);
            continue;
        }
        return takeReply(reply, m.from);
    }
    // The loop ends by cancel or by timeout, and the stop flag tells which.
    return joinStop.load() ? JOIN_CANCELLED : JOIN_NO_REPLY;
}

// Copies the reply into the set-up before acting on it, because the steps that follow read the
// track, save name and tick from there. hostId must be set before them too: the download and both
// requests are addressed to it. A non-zero campaign track leads to the co-op start, zero to
// ordinary admission.
int32_t cRoomJoin::takeReply(const tJoinReply& reply, int32_t from) {
    setup_.fromSave = reply.fromSave;
    setup_.campaignTrack = reply.campaignTrack;
    setup_.savedTick = reply.savedTick;
    setup_.aiDifficulty = reply.aiDifficulty;
    setup_.packedMapFlag = 0;
    std::snprintf(setup_.mapFile, sizeof setup_.mapFile, "%s", reply.mapName);
    std::snprintf(setup_.saveName, sizeof setup_.saveName, "%s", reply.saveName);
    hostId = from;
    const int32_t result = reply.fromSave ? takeSavedGame(reply) : takeNewGame(reply);
    if (result != JOIN_OK) return result;
    return setup_.campaignTrack ? requestCoopStart() : requestAdmission();
}

// A path that does not fit with its closing zero is refused rather than cut, since a shortened
// path would name another file.
bool cRoomJoin::setMapFile(const std::string& relative) {
    if (relative.size() >= sizeof setup_.mapFile) return false;
    std::snprintf(setup_.mapFile, sizeof setup_.mapFile, "%s", relative.c_str());
    return true;
}

// The map of that id under the maps folder: 1 with mapFile its path there
// and the room's summary read, 0 when none, -1 when found but unreadable.
int32_t cRoomJoin::findMapFile(const uint8_t id[16]) {
    std::string path;
    if (!findMapById(path, files_.mapsFolder, id)) return 0;
    std::string relative = path;
    const std::string prefix = files_.mapsFolder + "/";
    // The set-up keeps paths relative to the maps folder: with the folder "Maps",
    // "Maps/Download/a" becomes "Download/a". A path that lacks the prefix is kept whole.
    if (relative.compare(0, prefix.size(), prefix) == 0) relative.erase(0, prefix.size());
    if (!readMapInfo(path.c_str(), &mapSummary, 0) || !setMapFile(relative)) return -1;
    return 1;
}

// The host's game can continue only from the same save, so the local file must match in tick and
// map id: 5000 at the host against 4800 here gives JOIN_DIFFERS. The map itself must be present as
// well. Map info and slots then come from the local header, and they are changed only after every
// check has passed.
int32_t cRoomJoin::takeSavedGame(const tJoinReply& reply) {
    tSaveHeader header;
    if (!setup_.saveName[0] || files_.playerFolder.empty() ||
        !readSaveHeader(plat::joinPath(files_.playerFolder, saveFileName(setup_.saveName)), header))
        return JOIN_NO_SAVE;
    if (header.tick != reply.savedTick || std::memcmp(header.mapInfo.mapId, reply.mapId, 16) != 0)
        return JOIN_DIFFERS;
    if (setup_.campaignTrack) {
        char name[64] = {};
        if (!files_.openMapById || !files_.openMapById(reply.mapId, name, &mapSummary)) return JOIN_DIFFERS;
    } else if (findMapFile(reply.mapId) != 1) {
        return JOIN_DIFFERS;
    }
    // The summary just read is compared again, so that the map actually opened is the one the
    // reply names.
    if (std::memcmp(mapSummary.mapId, reply.mapId, 16) != 0) return JOIN_DIFFERS;
    isHost = 0;
    mapInfo_ = header.mapInfo;
    setup_.slotCount = header.gameSetup.slotCount;
    std::memcpy(setup_.slots, header.gameSetup.slots, sizeof setup_.slots);
    return JOIN_OK;
}

// Campaign maps come from the packed index and are never downloaded. Other maps are looked up by
// id, not by name, so a renamed copy still serves. Only "none found" starts a download; a map that
// was found but cannot be read ends the join.
int32_t cRoomJoin::takeNewGame(const tJoinReply& reply) {
    if (setup_.campaignTrack) {
        char name[64] = {};
        if (!files_.openMapById || !files_.openMapById(reply.mapId, name, &mapSummary)) return JOIN_NO_MAP;
        return std::memcmp(mapSummary.mapId, reply.mapId, 16) == 0 ? JOIN_OK : JOIN_NO_MAP;
    }
    const int32_t found = findMapFile(reply.mapId);
    if (found == 1) return JOIN_OK;
    if (found < 0) return JOIN_NO_MAP;
    const int32_t got = downloadMap(reply.mapName);
    if (got != JOIN_OK) return got;
    // A peer may offer another map than the one it named: it is not kept.
    const std::string path = plat::joinPath(files_.mapsFolder, setup_.mapFile);
    // downloadMap has set mapFile to the "Download/" path, so this reads the file just received.
    if (!readMapInfo(path.c_str(), &mapSummary, 0) || std::memcmp(mapSummary.mapId, reply.mapId, 16) != 0) {
        plat::removeFile(path);
        return JOIN_NO_MAP;
    }
    return JOIN_OK;
}

// Fetches the host's map into the "Download" folder, reporting progress through downloadPercent.
// The join thread's receive loop here has no time limit of its own: it ends when the transfer
// finishes or fails, the host goes or the join is cancelled.
int32_t cRoomJoin::downloadMap(const char* name) {
    const std::string folder = plat::joinPath(files_.mapsFolder, "Download");
    if (!plat::directoryExists(folder) && !plat::createDirectories(folder)) return JOIN_NO_MAP;
    if (!setMapFile(std::string("Download/") + name)) return JOIN_NO_MAP;
    joinStatus = JOIN_DOWNLOADING;
    downloadPercent = 0;
    cFileTransfer transfer(session_.transport());
    if (!transfer.startFileTransfer(hostId, folder, name)) return JOIN_NO_ADMISSION;
    // -1 means undecided; every JOIN_ result used here is 0 or more, so the sign alone ends the
    // loop.
    int32_t result = -1;
    tMessage m;
    while (result < 0 && !joinStop.load()) {
        transfer.pumpFileTransfer();
        int32_t percent = 0;
        const int32_t state = transfer.fileTransferState(&percent);
        if (state == FILESTATE_RECEIVING) downloadPercent = percent;
        if (state == FILESTATE_DONE) result = JOIN_OK;
        // A transfer that has started and then reads as idle has stopped without finishing, so it
        // is treated like a failed one.
        if (state == FILESTATE_FAILED || state == FILESTATE_IDLE) result = JOIN_NO_ADMISSION;
        if (result >= 0) break;
        if (!nextMessage(m)) {
            idle();
            continue;
        }
        // The transfer gets first look at each message. What it does not take is dropped, apart
        // from the news that the host has gone.
        if (transfer.handleFileMessage(m.from, buffer_, m.length)) continue;
        if (hostGone(m)) result = JOIN_NO_REPLY;
    }
    transfer.cancelFileTransfer();
    // Still undecided after the loop means that the stop flag ended it.
    if (result < 0) return JOIN_CANCELLED;
    if (result == JOIN_OK) downloadPercent = 100;
    return result;
}

// Records past the map's count come zeroed: no player has id 0.
bool cRoomJoin::tableIsKnown() {
    refreshPlayers();
    for (const tRoomRecord& r : records)
        for (const tRoomPosition& p : r.pos)
            if (p.state == ROOMPOS_TAKEN && p.id != 0 && !inSession(p.id)) return false;
    return true;
}

// Messages from other players are dropped. start belongs to the caller, so repeated calls share
// one deadline instead of each waiting the full time. The timeout has its own value because
// requestAdmission and requestCoopStart report it differently.
int32_t cRoomJoin::nextFromHost(int32_t start, tMessage& m) {
    while (elapsed(start) <= kJoinWaitTicks) {
        if (joinStop.load()) return JOIN_CANCELLED;
        if (!nextMessage(m)) {
            idle();
            continue;
        }
        if (hostGone(m)) return JOIN_NO_REPLY;
        // Only the host decides about this machine's admission.
        if (m.from == hostId) return JOIN_OK;
    }
    return kWaitOver;
}

int32_t cRoomJoin::requestAdmission() {
    sendCode(hostId, JOIN_REQUEST);
    const int32_t start = clock_();
    tMessage m;
    for (;;) {
        const int32_t got = nextFromHost(start, m);
        if (got == kWaitOver) return JOIN_NO_ADMISSION;
        if (got != JOIN_OK) return got;
        if (m.code == ROOM_FULL && m.length == kCodeBytes) return JOIN_ROOM_FULL;
        if (m.code == SETTINGS && m.length == kSettingsBytes) return JOIN_STARTED;
        if (m.code != TABLE_JOINED || m.length != kTableBytes) continue;
        // After the 4-byte code come the game type and the pause rule, one byte each, and the
        // position records from byte 6.
        gameType = buffer_[4];
        pauseRule = buffer_[5];
        std::memcpy(records, buffer_ + 6, sizeof records);
        if (tableIsKnown()) return JOIN_OK;
        // The table may name a player whose arrival has not reached this machine yet. It is then
        // asked for again, within the same deadline, and admission waits for one whose players are
        // all known.
        sendCode(m.from, TABLE_REQUEST);
    }
}

// Works like requestAdmission, but the answer carries the seed and the campaign switches in place
// of a table. Messages of another code or length are skipped.
int32_t cRoomJoin::requestCoopStart() {
    sendCode(hostId, COOP_REQUEST);
    const int32_t start = clock_();
    tMessage m;
    for (;;) {
        const int32_t got = nextFromHost(start, m);
        if (got == kWaitOver) return JOIN_NO_REPLY;
        if (got != JOIN_OK) return got;
        if (m.code == NAME_TAKEN && m.length == kCodeBytes) return JOIN_NAME_TAKEN;
        if (m.code == ROOM_FULL && m.length == kCodeBytes) return JOIN_ROOM_FULL;
        if (m.code != COOP_START || m.length != kCoopStartBytes) continue;
        // A seed the generator cannot run from is no start at all.
        if (!cRandom::isValidSeed(ByteReader(buffer_, kCoopStartBytes).i32(8))) continue;
        takeCoopStart(buffer_);
        return JOIN_OK;
    }
}

// Reads the layout that answerCoopRequest writes: switches at 4, seed at 8, intro flag at 12. It
// relies on mapSummary having been filled by takeSavedGame or takeNewGame.
void cRoomJoin::takeCoopStart(const uint8_t* data) {
    ByteReader in(data, kCoopStartBytes);
    const int32_t switches = in.i32(4);
    const int32_t seed = in.i32(8);
    mapInfo_ = mapSummary;
    if (files_.setCampaignEntry)
        files_.setCampaignEntry(setup_.campaignTrack, setup_.mapFile, uint16_t(uint32_t(switches) & 0xFFFF));
    playIntro = in.u8(12);
    setup_.gameType = 0;
    setup_.pauseRule = 4;
    setup_.randomSeed = seed;
    // The host seeds its generator with the same number, so both machines start from the same
    // random sequence.
    if (rnd) rnd->setSeed(seed);
    setup_.hostId = hostId;
    setup_.localId = localId;
    setup_.packedMapFlag = 1;
    // The seats below look up the host's name, which needs a current player table.
    refreshPlayers();
    // Both partners get the map's first human slot, so they share one map player and one side.
    const tMapSlot first = mapSummary.humanSlots[0];
    auto seat = [&](int k, int32_t id, const char* name) {
        tPlayerSlot& slot = setup_.slots[k];
        std::memset(&slot, 0, sizeof slot);
        slot.netId = id;
        std::snprintf(slot.name, sizeof slot.name, "%s", name);
        slot.mapPlayer = first.player;
        slot.side = first.side;
        slot.kind = uint8_t(PLKIND_HUMAN);
    };
    // The host takes seat 0 and this machine seat 1, the order the host itself uses in
    // answerCoopRequest, so slot numbers agree on both machines.
    seat(0, hostId, nameOf(hostId));
    seat(1, localId, playerName.c_str());
    setup_.slotCount = 2;
    setup_.peerCount = 2;
    // The host also comes first among the peers, because electHost picks the first one still
    // present.
    setup_.peerIds[0] = hostId;
    setup_.peerIds[1] = localId;
}

// --- the co-op host's wait ----------------------------------------------------------

void cRoomJoin::answerNewPlayer(int32_t id) {
    const char* name = nameOf(id);
    int same = 0;
    // The newcomer is in the table too and matches itself once, so only a count above 1 means that
    // the name is taken. "Anna" and "ANNA" count as the same name.
    for (int k = 0; k < playerCount; ++k) same += plat::equalsIgnoringCase(players[k].name, name) ? 1 : 0;
    if (same > 1) {
        sendCode(id, NAME_TAKEN);
        return;
    }
    tJoinReply reply;
    std::snprintf(reply.mapName, sizeof reply.mapName, "%s", setup_.mapFile);
    std::memcpy(reply.mapId, mapInfo_.mapId, sizeof reply.mapId);
    reply.headerWord4 = mapInfo_.spare4;
    reply.headerWord8 = mapInfo_.spare8;
    reply.savedTick = setup_.savedTick;
    reply.fromSave = setup_.fromSave;
    reply.campaignTrack = setup_.campaignTrack;
    reply.aiDifficulty = setup_.aiDifficulty;
    // Zeroed first, so that bytes no field covers go out as 0.
    uint8_t bytes[kJoinReplyBytes] = {};
    encodeJoinReply(reply, bytes);
    session_.transport().sendGuaranteed(id, bytes, sizeof bytes);
}

int32_t cRoomJoin::answerCoopRequest(int32_t from) {
    // A new game draws a fresh seed; a saved one keeps the seed already in the set-up. The chosen
    // seed is used here and sent to the partner.
    if (!setup_.fromSave) setup_.randomSeed = cRandom::seedFromClock(uint32_t(plat::tickCount()));
    if (rnd) rnd->setSeed(setup_.randomSeed);
    const uint16_t switches =
        files_.campaignSwitches ? files_.campaignSwitches(setup_.campaignTrack, setup_.mapFile) : uint16_t(0);
    uint8_t bytes[kCoopStartBytes] = {};
    ByteWriter w(bytes, sizeof bytes);
    w.i32(0, COOP_START);
    w.i32(4, int32_t(switches));
    w.i32(8, setup_.randomSeed);
    w.u8(12, uint8_t(playIntro));
    session_.transport().sendGuaranteed(from, bytes, sizeof bytes);
    // With one peer listed, the partner goes to peerIds[1] and the count becomes 2. A full list of
    // 16 is left as it is.
    if (setup_.peerCount < 16) setup_.peerIds[setup_.peerCount++] = from;
    setup_.slots[0].netId = hostId;
    std::snprintf(setup_.slots[0].name, sizeof setup_.slots[0].name, "%s", playerName.c_str());
    setup_.slots[1].netId = from;
    std::snprintf(setup_.slots[1].name, sizeof setup_.slots[1].name, "%s", nameOf(from));
    return COOP_PARTNER;
}

// Never blocks: it empties the queue and returns, so it is meant to be called repeatedly. Once a
// partner has been answered it returns at once and leaves later messages in the queue.
int32_t cRoomJoin::pumpCoopWait() {
    refreshPlayers();
    tMessage m;
    while (nextMessage(m)) {
        if (m.from == TRANSPORT_SYSTEM_SENDER) {
            if (hostGone(m)) return COOP_HOST_GONE;
            if (m.code == TRANSPORT_PLAYER_CREATED && isHost && m.noticeId != localId) {
                // The table was built before this notice was read, and the newcomer's name must be
                // in it for the duplicate test.
                refreshPlayers();
                answerNewPlayer(m.noticeId);
            }
            continue;
        }
        // Only a player of the session who is not yet the partner may ask.
        if (m.code == COOP_REQUEST && m.length == kCodeBytes && isHost && m.from != localId) {
            refreshPlayers();
            if (inSession(m.from)) return answerCoopRequest(m.from);
        }
    }
    return COOP_NOTHING;
}

// --- closing ------------------------------------------------------------------------

void cRoomJoin::startClose() {
    // A second request during a running close is ignored. After a finished one, the old thread is
    // joined so that closeWorker_ can be used again.
    if (closeThreadHandle.load() || closeStatus.load() == CLOSE_RUNNING) return;
    if (closeWorker_.joinable()) closeWorker_.join();
    closeStatus = CLOSE_RUNNING;
    closeThreadHandle = 1;
    try {
        closeWorker_ = std::thread([this] { closeThread(); });
    } catch (...) {
        closeThreadHandle = 0;
        closeStatus = CLOSE_NOT_STARTED;
    }
}

void cRoomJoin::closeThread() {
    const int32_t start = clock_();
    // After this call the thread waits at most 1200 ticks, 10 seconds, for the online client, and
    // in any case lasts at least 130 ticks, a little over a second, counted from start.
    session_.closeSession();
    // A request of the online client that never gets its answer must not
    // keep the menu's box open.
    while (session_.onlineRequestPending() && elapsed(start) <= kCloseClientWaitTicks) idle();
    while (elapsed(start) < kCloseMinTicks) idle();
    // The status is set before the handle is cleared, so a handle of 0 always comes with a
    // finished status.
    closeStatus = CLOSE_DONE;
    closeThreadHandle = 0;
}

// --- the ready exchange -------------------------------------------------------------

void cRoomJoin::resetReadyTable() {
    // Everyone in the session is entered as not ready, up to 16 players. A single-player game
    // leaves the table empty.
    readyCount = 0;
    if (setup_.singlePlayer) return;
    refreshPlayers();
    for (int k = 0; k < playerCount && readyCount < kReadyEntries; ++k) readyTable[readyCount++] = {players[k].id, 0};
}

// Walks the peers in their stored order and takes the first still in the session: with 7, 9, 12
// and 7 gone, 9 becomes host. Machines that hold the same order reach the same choice without a
// message. If no peer is present, hostId stays as it was.
void cRoomJoin::electHost() {
    refreshPlayers();
    const int32_t n = setup_.peerCount < 0 ? 0 : setup_.peerCount > 16 ? 16 : setup_.peerCount;
    for (int k = 0; k < n; ++k) {
        if (!inSession(setup_.peerIds[k])) continue;
        hostId = setup_.peerIds[k];
        break;
    }
    isHost = hostId == localId ? 1 : 0;
}

bool cRoomJoin::isReady(int32_t id) const {
    for (int k = 0; k < readyCount; ++k)
        if (readyTable[k].id == id) return readyTable[k].ready != 0;
    return false;
}

// An id without an entry is ignored, so a READY from someone who came after resetReadyTable
// changes nothing.
void cRoomJoin::markReady(int32_t id) {
    for (int k = 0; k < readyCount; ++k)
        if (readyTable[k].id == id) readyTable[k].ready = 1;
}

// An empty table passes as all ready; declareReady and pumpReady turn single-player games away
// before it could. The test also sends GO, so it must be called only where this machine hosts.
bool cRoomJoin::allReady() {
    for (int k = 0; k < readyCount; ++k)
        if (!readyTable[k].ready) return false;
    sendCode(0, GO);
    return true;
}

void cRoomJoin::dropFromReady(int32_t id) {
    for (int k = 0; k < readyCount; ++k) {
        if (readyTable[k].id != id) continue;
        // The order of the ready table does not matter, so the last entry simply fills the gap.
        readyTable[k] = readyTable[--readyCount];
        break;
    }
    const int32_t n = setup_.peerCount < 0 ? 0 : setup_.peerCount > 16 ? 16 : setup_.peerCount;
    for (int k = 0; k < n; ++k) {
        if (setup_.peerIds[k] != id) continue;
        // Here the order must survive, because electHost depends on it. Dropping 9 from 7, 9, 12
        // moves 3 - 1 - 1 = 1 entry and leaves 7, 12, 0 with a count of 2.
        std::memmove(setup_.peerIds + k, setup_.peerIds + k + 1, size_t(n - k - 1) * sizeof(int32_t));
        setup_.peerIds[n - 1] = 0;
        setup_.peerCount = n - 1;
        break;
    }
}

// The host may get READY_GO at once if all others were ready before it. Another player always gets
// READY_WAIT and learns of the start through pumpReady.
int32_t cRoomJoin::declareReady() {
    if (setup_.singlePlayer) return READY_WAIT;
    if (isHost) {
        markReady(hostId);
        return allReady() ? READY_GO : READY_WAIT;
    }
    markReady(localId);
    sendCode(hostId, READY);
    lastReadySend = clock_();
    return READY_WAIT;
}

int32_t cRoomJoin::pumpReady() {
    if (setup_.singlePlayer) return READY_WAIT;
    // Done before any message is read, so that GO and READY are judged by who hosts now.
    electHost();
    tMessage m;
    while (nextMessage(m)) {
        if (m.from == TRANSPORT_SYSTEM_SENDER) {
            if (m.code == TRANSPORT_SESSION_LOST) return READY_HOST_GONE;
            if (m.code != TRANSPORT_PLAYER_DESTROYED) continue;
            if (m.noticeId == hostId) return READY_HOST_GONE;
            dropFromReady(m.noticeId);
            // A battle needs a second player, so the exchange ends when fewer than two entries
            // remain.
            if (readyCount < 2) return READY_TOO_FEW;
            continue;
        }
        if (m.length != kCodeBytes) continue;
        if (m.code == GO && m.from == hostId) return READY_GO;
        if (m.code == READY && isHost) markReady(m.from);
    }
    // READY is repeated after more than 600 ticks, 5 seconds. It goes to the current hostId, so a
    // host elected in the meantime hears of it too.
    if (!isHost && isReady(localId) && elapsed(lastReadySend) > kReadyResendTicks) {
        sendCode(hostId, READY);
        lastReadySend = clock_();
    }
    return isHost && allReady() ? READY_GO : READY_WAIT;
}

// Brings back the ids kept in the set-up, which the host election and the ready exchange compare
// against.
void cRoomJoin::restoreIds() {
    if (setup_.singlePlayer) return;
    hostId = setup_.hostId;
    localId = setup_.localId;
}

// --- the menu's room --------------------------------------------------------------------

namespace {

// Declared before menuJoin so that it is destroyed after it: the room work holds a reference to
// this session.
cCommunicationSession menuSession;
std::unique_ptr<cRoomJoin> menuJoin;

}  // namespace

cRoomJoin* menuRoomJoin() {
    if (!gameRoom) return nullptr;
    // The object's references are bound to one game room and cannot be moved to another, so a new
    // room needs a new object. The old one is reset first, which waits for its threads and clears
    // roomJoin before the replacement is made.
    if (!menuJoin || &menuJoin->room != gameRoom) {
        menuJoin.reset();
        menuJoin = std::make_unique<cRoomJoin>(menuSession, tJoinFiles{}, *gameRoom, appState.gameSetup,
                                               appState.mapInfo, appState.isHost);
        roomJoin = menuJoin.get();
    }
    cRoomJoin& room = *menuJoin;
    // A running join thread reads the name.
    if (!room.joinThreadHandle.load()) room.playerName = appState.playerName;
    return &room;
}

// The folders are replaced only while no join thread runs, because that thread reads them. Without
// an installed hook they stay as they were.
cRoomJoin* menuRoomJoinWithFiles() {
    cRoomJoin* room = menuRoomJoin();
    if (!room || room->joinThreadHandle.load()) return room;
    if (hookInstalled(joinHooks.files, "join.files")) room->setFiles(joinHooks.files());
    return room;
}

// The destructor also clears roomJoin, after which closePollCallback returns -1.
void releaseMenuRoomJoin() {
    // Its threads end (and are waited for) before the room goes.
    menuJoin.reset();
}

// --- the menu's poll callbacks --------------------------------------------------------

int32_t closePollCallback() {
    // -1 stands for no room, no close begun and a close still running alike; only the two finished
    // states give another value.
    if (!roomJoin) return -1;
    const int32_t status = roomJoin->closeStatus.load();
    if (status == CLOSE_NOT_STARTED) return 10;
    if (status == CLOSE_DONE) return 3;
    return -1;
}
