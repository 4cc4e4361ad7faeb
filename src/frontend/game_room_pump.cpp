// The room's message pumps: the session's notices and the room messages of
// the other machines, each checked (length, sender, ranges) before it
// changes anything.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/app_state.h"
#include "base/byte_codec.h"
#include "base/random.h"
#include "frontend/game_room.h"

namespace {

// The whole length each fixed-size message must have; 0 for texts, -1 for
// codes the room does not know.
int32_t roomMessageLength(int32_t code) {
    // Lengths include the four-byte code at the front: a bare request is 4, one flag byte makes 5,
    // two make 6, and a player id makes 8.
    switch (code) {
    case ROOMMSG_SETTINGS: return kRoomSettingsBytes;
    case ROOMMSG_JOIN_REPLY: return kRoomJoinReplyBytes;
    case ROOMMSG_TABLE_JOINED:
    case ROOMMSG_TABLE: return kRoomTableBytes;
    case ROOMMSG_REMOVED:
    case ROOMMSG_ADMITTED: return 8;
    case ROOMMSG_SET_SIDE:
    case ROOMMSG_SET_POSITION: return 6;
    case ROOMMSG_SET_READY: return 5;
    case ROOMMSG_COOP_START: return kRoomCoopStartBytes;
    case ROOMMSG_JOIN_REQUEST:
    case ROOMMSG_TABLE_REQUEST:
    case ROOMMSG_ROOM_FULL:
    case ROOMMSG_READY:
    case ROOMMSG_GO:
    case ROOMMSG_COOP_REQUEST:
    case ROOMMSG_NAME_TAKEN: return 4;
    case ROOMMSG_CHAT:
    case ROOMMSG_PRIVATE: return 0;
    default: return -1;
    }
}

// Messages that only the host sends.
bool fromHostOnly(int32_t code) {
    // roomMessage takes a code listed here only from hostId, and not at all on the host's own
    // machine. What is left over goes to requestMessage on the host.
    switch (code) {
    case ROOMMSG_SETTINGS: case ROOMMSG_JOIN_REPLY: case ROOMMSG_TABLE_JOINED: case ROOMMSG_TABLE:
    case ROOMMSG_REMOVED: case ROOMMSG_ADMITTED: case ROOMMSG_GO: case ROOMMSG_COOP_START:
    case ROOMMSG_NAME_TAKEN: case ROOMMSG_ROOM_FULL:
        return true;
    default:
        return false;
    }
}

// A text message's text when it is terminated inside the message, else null.
const char* terminatedText(const uint8_t* data, int32_t length) {
    // Five bytes are the code and a lone terminator, so an empty text passes. The search ends with
    // the message, so a text without its zero is refused instead of being read past the end.
    if (length < 5) return nullptr;
    const char* text = reinterpret_cast<const char*>(data + 4);
    return std::memchr(text, 0, size_t(length - 4)) ? text : nullptr;
}

// Works on the raw bytes because takeTable copies them straight over the records, so the offsets
// must follow tRoomRecord's layout. Records start at byte 6; within one, each position takes six
// bytes after the first, with its state and ready flag last. Position 1 thus has its state at 1 +
// 6 + 4 = 11 and its flag at 12.
bool validTable(const uint8_t* data) {
    if (data[4] > 4 || data[5] > 4) return false;
    for (int r = 0; r < kRoomRecords; ++r) {
        const uint8_t* rec = data + 6 + r * int(sizeof(tRoomRecord));
        if (rec[0] > 1) return false;
        for (int p = 0; p < 2; ++p)
            if (rec[1 + 6 * p + 4] > ROOMPOS_COMPUTER || rec[1 + 6 * p + 5] > 1) return false;
    }
    return true;
}

bool validSetup(const tGameSetup& s) {
    if (s.fromSave > 1 || s.singlePlayer > 1 || s.campaignTrack > 3 || s.packedMapFlag > 1) return false;
    if (s.gameType > 4 || s.pauseRule > 4 || s.aiDifficulty > 2) return false;
    const int32_t seed = s.randomSeed;
    if (!cRandom::isValidSeed(seed)) return false;
    // slotCount is bounded here because the loop below indexes slots by it.
    if (s.peerCount < 0 || s.peerCount > 16 || s.slotCount > kPlayerSlots) return false;
    for (int i = 0; i < s.slotCount; ++i) {
        const tPlayerSlot& slot = s.slots[i];
        if (slot.mapPlayer >= kMapInfoSlots || slot.side > 1 || slot.kind > PLKIND_COMPUTER) return false;
    }
    return true;
}

}  // namespace

// Reads the link until it is empty, letting each message set bits in events, and then answers
// through takeEvent.
uint32_t cGameRoom::pump(int peek, bool saved) {
    playerCount();
    // A co-op room has no table: its session keeps the two places it was given.
    if (isHost() && appState.gameSetup.campaignTrack == 0) countSessionMax();
    int32_t sender = 0, length = 0;
    while (const uint8_t* data = link().receive(sender, length)) {
        // Worked out before fileMessage() handles the bytes; the notice below needs it afterwards.
        const bool fileReady = sender != 0 && length == 4 && loadLe<int32_t>(data) == kFileReadyCode;
        // The transfer sees each message first, and what it takes goes no further. A transport
        // notice is the exception: the room must hear of a lost session or a leaving player even
        // when the transfer has used the notice too.
        if (link().fileMessage(sender, data, length) && sender != TRANSPORT_SYSTEM_SENDER) {
            if (fileReady && !saved) notice(71, playerName(sender));
            continue;
        }
        // When roomMessage ends the pump, takeEvent is not called, so the events gathered so far
        // stay set.
        if (sender == TRANSPORT_SYSTEM_SENDER) systemMessage(data, length, saved);
        else if (!roomMessage(sender, data, length, saved)) return 0;
        // Tested after each message, so whatever follows a loss or a removal is not applied to the
        // room by this pump.
        if (events & (ROOMEV_LOST | ROOMEV_REMOVED)) return takeEvent(4, peek);
    }
    return takeEvent(ROOMEV_CHANGED, peek);
}

// The host gives the session as many places as the table has open or taken.
void cGameRoom::countSessionMax() {
    int32_t places = 0;
    for (int32_t r = 0; r < usedRecords(); ++r)
        for (const tRoomPosition& p : records[r].pos)
            if (p.state == ROOMPOS_TAKEN || p.state == ROOMPOS_OPEN) ++places;
    // The pump comes here on each call, so the session and the status report are told only of a
    // change. Two used records with three places open or taken and one computer give 3.
    if (places == sessionMax) return;
    sessionMax = places;
    link().setMaxPlayers(places);
    if (reportGameStatus) reportGameStatus(places);
}

void cGameRoom::systemMessage(const uint8_t* data, int32_t length, bool saved) {
    if (length < 4) return;
    const int32_t kind = loadLe<int32_t>(data);
    if (kind == TRANSPORT_SESSION_LOST) {
        events |= ROOMEV_LOST;
        return;
    }
    // A lost session needs only the four-byte kind; the other notices carry an id at offset 4,
    // hence the second length test.
    if (length < kTransportNoticeBytes) return;
    const int32_t id = loadLe<int32_t>(data + 4);
    if (kind == TRANSPORT_PLAYER_CREATED) playerCreated(id, saved);
    else if (kind == TRANSPORT_PLAYER_DESTROYED) playerDestroyed(id, data, length);
}

// Only the host answers a newcomer, with a join reply or a refusal of its name. The player becomes
// a peer later, when its join request reaches requestMessage.
void cGameRoom::playerCreated(int32_t id, bool saved) {
    if (!isHost() || id == localId) {
        events |= ROOMEV_CHANGED;
        return;
    }
    // The notice may come before the table of the pump's start knew the
    // player: its name is looked up in the session's table as it is now.
    playerCount();
    if (!isNameUnique(id)) sendCode(id, ROOMMSG_NAME_TAKEN);
    else sendJoinReply(id, saved);
}

// Each machine shows the notice for a seated player, but only the host changes the table, and its
// broadcast brings the others into line.
void cGameRoom::playerDestroyed(int32_t id, const uint8_t* data, int32_t length) {
    if (id == hostId) {
        events |= ROOMEV_LOST;
        return;
    }
    // The player has left the table already: its name comes with the notice.
    char name[kTransportNameBytes + 1] = {};
    // The buffer is zeroed and one byte longer than the copy, so a name filling its whole field is
    // still terminated. A shorter notice leaves the name empty.
    if (length >= kTransportNamedNoticeBytes) std::memcpy(name, data + kTransportNoticeBytes, kTransportNameBytes);
    int32_t r = 0, p = 0;
    const bool seated = findPlayer(id, &r, &p);
    if (seated) notice(69, name);
    if (!isHost()) return;
    // Comes before the seat test, because a peer without a seat must be forgotten too.
    removePeer(id);
    if (!seated) return;
    // An open place counts like a taken one in countSessionMax, so the session's limit does not
    // shrink when a player leaves.
    records[r].pos[p] = {0, ROOMPOS_OPEN, 0};
    broadcastTable(0);
}

void cGameRoom::sendJoinReply(int32_t to, bool saved) {
    const tGameSetup& s = appState.gameSetup;
    // The names are copied without their terminators, which this clearing supplies. It also keeps
    // bytes of an earlier message in the shared buffer from going out.
    std::memset(sendBuffer, 0, size_t(kRoomJoinReplyBytes));
    storeLe<int32_t>(sendBuffer, ROOMMSG_JOIN_REPLY);
    std::memcpy(sendBuffer + 4, map.fileName, strnlen(map.fileName, sizeof map.fileName - 1));
    std::memcpy(sendBuffer + 260, s.saveName, strnlen(s.saveName, sizeof s.saveName - 1));
    storeLe<int32_t>(sendBuffer + 356, map.spare4);
    storeLe<int32_t>(sendBuffer + 360, map.spare8);
    std::memcpy(sendBuffer + 364, map.mapId, 16);
    storeLe<int32_t>(sendBuffer + 380, saved ? s.savedTick : 0);
    // A saved room sends 1 whatever fromSave says, together with the tick above; otherwise the
    // tick is 0.
    sendBuffer[384] = saved ? 1 : s.fromSave;
    sendBuffer[385] = s.campaignTrack;
    sendBuffer[386] = s.aiDifficulty;
    send(to, kRoomJoinReplyBytes);
}

// False ends the pump (a private text from a sender the session does not know).
bool cGameRoom::roomMessage(int32_t sender, const uint8_t* data, int32_t length, bool saved) {
    if (length < 4) return true;
    const int32_t code = loadLe<int32_t>(data);
    const int32_t expected = roomMessageLength(code);
    // True means that the pump goes on, not that the message was accepted: unknown codes and wrong
    // lengths are dropped this way.
    if (expected < 0 || (expected > 0 && length != expected)) return true;
    if (code == ROOMMSG_CHAT) {
        if (const char* line = terminatedText(data, length)) chatReceived(sender, line);
        return true;
    }
    if (code == ROOMMSG_PRIVATE) {
        const char* line = terminatedText(data, length);
        // An unterminated text is merely ignored; a terminated one gets the sender check.
        return !line || privateReceived(sender, line);
    }
    if (fromHostOnly(code)) {
        if (!isHost() && sender == hostId) hostMessage(sender, code, data, length);
        return true;
    }
    if (isHost()) requestMessage(sender, code, data, length, saved);
    return true;
}

bool cGameRoom::hostMessage(int32_t, int32_t code, const uint8_t* data, int32_t) {
    switch (code) {
    case ROOMMSG_SETTINGS: return takeSettings(data);
    case ROOMMSG_TABLE_JOINED:
    case ROOMMSG_TABLE: return takeTable(data);
    case ROOMMSG_REMOVED: {
        const int32_t id = loadLe<int32_t>(data + 4);
        // The player's own removal ends the pump; another's only shows a notice, and the table is
        // left as it is.
        if (id == localId) events |= ROOMEV_REMOVED;
        else notice(70, playerName(id));
        return true;
    }
    case ROOMMSG_ADMITTED: {
        const int32_t id = loadLe<int32_t>(data + 4);
        if (id != localId) notice(48, playerName(id));
        return true;
    }
    default: return false;  // the join and the ready exchange take the others
    }
}

bool cGameRoom::takeSettings(const uint8_t* data) {
    // Checked and completed in a copy, so a refused set-up leaves appState untouched.
    tGameSetup s;
    std::memcpy(&s, data + 4, sizeof s);
    if (!validSetup(s)) return false;
    // validSetup does not look at the texts, so each gets a terminator here, including those of
    // slots beyond slotCount.
    s.saveName[sizeof s.saveName - 1] = 0;
    for (tPlayerSlot& slot : s.slots) slot.name[sizeof slot.name - 1] = 0;
    // The map keeps this machine's own path.
    std::memcpy(s.mapFile, appState.gameSetup.mapFile, sizeof s.mapFile);
    // localId differs on each machine, so the received value is replaced.
    s.localId = link().localPlayerId();
    appState.gameSetup = s;
    events |= ROOMEV_START;
    return true;
}

bool cGameRoom::takeTable(const uint8_t* data) {
    // Nothing is written before the whole table has passed, so it is taken entirely or not at all.
    if (!validTable(data)) return false;
    gameType = data[4], pauseRule = data[5];
    std::memcpy(records, data + 6, sizeof records);
    events |= ROOMEV_CHANGED;
    return true;
}

void cGameRoom::requestMessage(int32_t sender, int32_t code, const uint8_t* data, int32_t, bool saved) {
    if (code == ROOMMSG_JOIN_REQUEST) {
        // Once per player of the session.
        if (playerIndexById(sender) >= 0 && !isPeer(sender)) admit(sender, saved);
        return;
    }
    // Joining is the one request open to a player not yet admitted.
    if (!isPeer(sender)) return;
    int32_t r = 0, p = 0;
    switch (code) {
    case ROOMMSG_TABLE_REQUEST: broadcastTable(1); break;
    case ROOMMSG_SET_SIDE:
        // Only in a rule-set game, and only the record's own players.
        if (saved || gameType == 0 || data[5] > 1 || !findPlayer(sender, &r, nullptr) || r != data[4]) break;
        // r was found by the sender's id and equals data[4], so it is a real record and needs no
        // range test.
        records[r].side = data[5];
        broadcastTable(0);
        break;
    case ROOMMSG_SET_POSITION:
        if (saved || data[4] >= usedRecords() || data[5] > 1) break;
        // The table goes out afterwards whatever came of the request, as the result is not looked
        // at.
        applyPositionRequest(data[4], data[5], ROOMPOS_TAKEN, sender);
        broadcastTable(0);
        break;
    case ROOMMSG_SET_READY:
        if (data[4] > 1 || !findPlayer(sender, &r, &p)) break;
        // The place is found by the sender's id, so a player can change only its own flag.
        records[r].pos[p].ready = data[4];
        broadcastTable(0);
        break;
    default: break;
    }
}

// The line shows the sender's session name, whatever name it claims.
void cGameRoom::chatReceived(int32_t sender, const char* line) {
    const char* body = line;
    // A claimed name is cut off up to the first "> ": "<A> hi" from player B is shown as "<B> hi".
    // A line with '<' but no such ending stays whole.
    if (body[0] == '<')
        if (const char* close = std::strstr(body, "> ")) body = close + 2;
    std::snprintf(textBuffer, sizeof textBuffer, "<%s> %s", playerName(sender), body);
    say(textBuffer, kRoomPeerChat);
}

bool cGameRoom::privateReceived(int32_t sender, const char* line) {
    if (playerIndexById(sender) < 0) return false;
    // Label 242 is the format, so its text must take two strings: the name, then the line.
    std::snprintf(textBuffer, sizeof textBuffer, label(242), playerName(sender), line);
    say(textBuffer, kRoomPrivate);
    return true;
}
