// The game room: hosting, the table and its position rules, admission,
// the game type, the start, and the helpers the room's messages share.
#include "frontend/game_room.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "base/app_state.h"
#include "base/byte_codec.h"
#include "base/random.h"
#include "frontend/game_setup_fill.h"
#include "frontend/menu.h"
#include "platform/clock.h"

// Keeps the table of a multiplayer room, where each side record has two positions, and turns it
// into the player slots of the game. host() opens the session and lays out the table, admit()
// seats arriving players, the request methods change the table, and start() writes
// appState.gameSetup and sends it. On the host a request alters the table and broadcasts it whole;
// on a joined machine it sends the host a short message. Messages are built in the one sendBuffer,
// so each must be sent before the next is begun. Names come from the players list, which is only
// as fresh as the last playerCount().
cGameRoom* gameRoom = nullptr;

cGameRoom::cGameRoom() : cGameRoom(communicationRoomLink()) {}

// The positions are closed at once because a zeroed one would read as taken: ROOMPOS_TAKEN is 0.
cGameRoom::cGameRoom(std::unique_ptr<cRoomLink> link) : text(menuText), tickMs(plat::tickCount), link_(std::move(link)) {
    closeAllPositions();
}

// No position is anyone's until a room is hosted or its table arrives.
void cGameRoom::closeAllPositions() {
    for (tRoomRecord& r : records) r = {0, {{0, ROOMPOS_CLOSED, 0}, {0, ROOMPOS_CLOSED, 0}}};
}

bool cGameRoom::isHost() const { return appState.isHost != 0; }

// Depends on both gameType and map, so these must be set before any loop over the records. The
// clamp keeps such loops inside the array whatever the map says.
int32_t cGameRoom::usedRecords() const {
    const int32_t n = gameType == 0 ? map.humanCount : map.playableCount;
    return std::clamp<int32_t>(n, 0, kRoomRecords);
}

const char* cGameRoom::label(int n) const { return text ? text(n) : ""; }

void cGameRoom::say(const char* line, uint16_t colour) {
    if (chatLine) chatLine(line, colour);
}

// A room notice: menu string n with a name.
void cGameRoom::notice(int n, const char* name) {
    // The menu string is itself the format, with the name as its argument; a long result is cut to
    // textBuffer.
    std::snprintf(textBuffer, sizeof textBuffer, label(n), name);
    say(textBuffer, kRoomNotice);
}

// Without a handler the answer is no, so a question that cannot be shown changes nothing.
bool cGameRoom::ask(const char* question) { return askYesNo ? askYesNo(question) : false; }

void cGameRoom::refresh() {
    if (refreshRows) refreshRows();
}

// --- hosting ---

namespace {

// The session name that browsing players see: three lengths (each + 32),
// then the game's name, the host's name and the map title.
std::string packedSessionName(const char* name, const char* player, const char* title) {
    // Each part is cut to 31 characters, so a length byte stays between 32 and 63, which is
    // printable. "Duel", "Ann" and "Isle" give the bytes 36, 35, 36 and then "DuelAnnIsle".
    const size_t n = strnlen(name, 31), p = strnlen(player, 31), t = strnlen(title, 31);
    std::string packed;
    packed += char(32 + n), packed += char(32 + p), packed += char(32 + t);
    packed.append(name, n).append(player, p).append(title, t);
    return packed;
}

}  // namespace

// Returns 1 with the room laid out, or 0 when the link does not open the session. map and localId
// are set before the records, because both record layouts read them.
int cGameRoom::host(const char* sessionName, const char* password, const tMapInfo& summary, int savedGame) {
    std::snprintf(this->password, sizeof this->password, "%s", password ? password : "");
    appState.isHost = 1;
    events = 0;
    tGameSetup& s = appState.gameSetup;
    if (!appState.lobbyLaunched) {
        tHostSessionParams p;
        p.playerName = appState.playerName;
        char title[33] = {};
        // The title is taken as 32 bytes that may lack a NUL; the 33rd byte of the buffer supplies
        // it.
        std::memcpy(title, summary.title, 32);
        p.sessionName = link_->connectionKind() == CONN_ONLINE ? std::string(sessionName)
                                                               : packedSessionName(sessionName, appState.playerName, title);
        p.password = this->password;
        p.maxPlayers = appState.sessionMaxPlayers;
        // The campaign track sits above the low byte: track 3 gives 0x300.
        p.status = int32_t(uint32_t(s.campaignTrack) << 8);
        if (!link_->hostSession(p)) return 0;
    } else if (!link_->hostLobbySession(appState.playerName, appState.sessionMaxPlayers)) {
        return 0;
    }
    sessionMax = appState.sessionMaxPlayers;
    map = summary;
    hostId = localId = link_->localPlayerId();
    // The peer list is emptied before the host is added, so the host is its first entry.
    s.peerCount = 0;
    std::memset(s.peerIds, 0, sizeof s.peerIds);
    addPeer(hostId);
    // The session's table names the host's own row from the first frame.
    playerCount();
    closeAllPositions();
    // A campaign room stays with all positions closed; the table is not laid out for it.
    if (s.campaignTrack != 0) return 1;
    if (savedGame) hostSavedRecords();
    else hostNewRecords();
    return 1;
}

void cGameRoom::hostNewRecords() {
    // The game type comes first because usedRecords() below counts by it.
    gameType = 0, pauseRule = 2;
    for (int32_t i = 0; i < usedRecords(); ++i) {
        records[i].side = map.humanSlots[i].side & 1;
        for (tRoomPosition& p : records[i].pos) p = {0, ROOMPOS_OPEN, 0};
    }
    // The host gets the first position of the first record. A map without human slots leaves the
    // host unseated.
    if (usedRecords() > 0) records[0].pos[0] = {localId, ROOMPOS_TAKEN, 0};
}

// Rebuilds the table from the slots of the save. All positions start closed, and only those that a
// slot claims change, so a place the save never used stays shut.
void cGameRoom::hostSavedRecords() {
    const tGameSetup& s = appState.gameSetup;
    gameType = std::min<int32_t>(s.gameType, 4), pauseRule = std::min<int32_t>(s.pauseRule, 4);
    const tMapSlot* list = gameType == 0 ? map.humanSlots : map.playableSlots;
    for (int32_t i = 0; i < usedRecords(); ++i) {
        records[i].side = list[i].side & 1;
        for (tRoomPosition& p : records[i].pos) p = {0, ROOMPOS_CLOSED, 0};
    }
    for (int i = 0; i < std::min<int>(s.slotCount, kPlayerSlots); ++i) {
        const tPlayerSlot& slot = s.slots[i];
        const int32_t r = recordOfMapPlayer(slot.mapPlayer);
        // A slot whose map player is on none of the shown records is passed over.
        if (r < 0) continue;
        tRoomRecord& rec = records[r];
        if (slot.kind == PLKIND_COMPUTER) {
            rec.pos[0] = rec.pos[1] = {0, ROOMPOS_COMPUTER, 0};
            rec.side = slot.side & 1;
            continue;
        }
        // Closed here means not yet claimed. The first human slot of a record takes position 0 and
        // sets the side, the second takes position 1.
        const bool first = rec.pos[0].state == ROOMPOS_CLOSED;
        if (first) rec.side = slot.side & 1;
        tRoomPosition& at = rec.pos[first ? 0 : 1];
        char name[33] = {};
        std::memcpy(name, slot.name, 32);
        // The host is recognised by name, ignoring case. Other humans' places open and wait for
        // admitSaved().
        if (strcasecmp(name, appState.playerName) == 0) at = {localId, ROOMPOS_TAKEN, 0};
        else at = {0, ROOMPOS_OPEN, 0};
    }
}

int32_t cGameRoom::recordOfMapPlayer(int32_t mapPlayer) const {
    const tMapSlot* list = gameType == 0 ? map.humanSlots : map.playableSlots;
    for (int32_t i = 0; i < usedRecords(); ++i)
        if (list[i].player == mapPlayer) return i;
    return -1;
}

// --- admission ---

int cGameRoom::admitNew(int32_t id) {
    // First positions are tried in all records before any second one, so newcomers get a side of
    // their own while one is free. With two open records and the host in record 0, the next player
    // gets record 1 and the one after shares record 0.
    for (int p = 0; p < 2; ++p)
        for (int32_t r = 0; r < usedRecords(); ++r)
            if (records[r].pos[p].state == ROOMPOS_OPEN) {
                records[r].pos[p] = {id, ROOMPOS_TAKEN, 0};
                addPeer(id);
                return 1;
            }
    return 0;
}

// Seats a player only in the place of the human slot that bears the same name, ignoring case. An
// id missing from the player list has an empty name and is refused.
int cGameRoom::admitSaved(int32_t id) {
    const tGameSetup& s = appState.gameSetup;
    const char* name = playerName(id);
    if (!*name) return 0;
    for (int i = 0; i < std::min<int>(s.slotCount, kPlayerSlots); ++i) {
        char slotName[33] = {};
        std::memcpy(slotName, s.slots[i].name, 32);
        if (s.slots[i].kind != PLKIND_HUMAN || strcasecmp(slotName, name) != 0) continue;
        const int32_t r = recordOfMapPlayer(s.slots[i].mapPlayer);
        if (r < 0) return 0;
        // A slot is the second of its record when the slot before it has the same map player. This
        // relies on start() writing the two humans of a record next to each other.
        const int p = i > 0 && s.slots[i - 1].mapPlayer == s.slots[i].mapPlayer ? 1 : 0;
        if (records[r].pos[p].state != ROOMPOS_OPEN) return 0;
        records[r].pos[p] = {id, ROOMPOS_TAKEN, 0};
        addPeer(id);
        return 1;
    }
    return 0;
}

// A refused player gets only the "room full" code and the table stays as it was. An admitted one
// is announced first, and then the changed table goes out.
void cGameRoom::admit(int32_t id, bool saved) {
    if (!(saved ? admitSaved(id) : admitNew(id))) {
        sendCode(id, ROOMMSG_ROOM_FULL);
        return;
    }
    sendCodeId(0, ROOMMSG_ADMITTED, id);
    notice(48, playerName(id));
    broadcastTable(1);
}

// --- position requests ---

int cGameRoom::findPlayer(int32_t id, int32_t* record, int32_t* position) {
    // Id 0 marks a position without a player, so it is never found. The two outputs may be null
    // and are written only on success.
    if (id == 0) return 0;
    for (int32_t r = 0; r < usedRecords(); ++r)
        for (int32_t p = 0; p < 2; ++p)
            if (records[r].pos[p].state == ROOMPOS_TAKEN && records[r].pos[p].id == id) {
                if (record) *record = r;
                if (position) *position = p;
                return 1;
            }
    return 0;
}

// The target takes the requester's {id, state, ready}; its old place opens.
void cGameRoom::moveIn(tRoomPosition& target, int32_t requester) {
    int32_t r = 0, p = 0;
    if (!findPlayer(requester, &r, &p)) return;
    tRoomPosition& from = records[r].pos[p];
    // Without this test a player who picks the place already held would lose it, since the last
    // line opens `from`.
    if (&from == &target) return;
    target = from;
    from = {0, ROOMPOS_OPEN, 0};
}

bool cGameRoom::askRemove(const tRoomPosition& at) {
    char question[256];
    std::snprintf(question, sizeof question, label(72), playerName(at.id));
    return ask(question);
}

// The occupant is told and its position takes `state`.
void cGameRoom::removeOccupant(tRoomPosition& at, uint8_t state, bool clearReady) {
    const int32_t id = at.id;
    notice(70, playerName(id));
    sendCodeId(0, ROOMMSG_REMOVED, id);
    at.state = state, at.id = 0;
    if (clearReady) at.ready = 0;
}

// Gives the whole record to a computer, after a question if anyone sits there. A no leaves the
// record unchanged.
void cGameRoom::makeComputer(int32_t record) {
    tRoomRecord& rec = records[record];
    const bool taken0 = rec.pos[0].state == ROOMPOS_TAKEN, taken1 = rec.pos[1].state == ROOMPOS_TAKEN;
    // The host's record is never handed to a computer.
    if ((taken0 && rec.pos[0].id == localId) || (taken1 && rec.pos[1].id == localId)) return;
    if (taken0 || taken1) {
        char question[256];
        if (taken0 && taken1) {
            std::string a = playerName(rec.pos[0].id);
            std::snprintf(question, sizeof question, label(73), a.c_str(), playerName(rec.pos[1].id));
        } else {
            std::snprintf(question, sizeof question, label(72), playerName(rec.pos[taken0 ? 0 : 1].id));
        }
        const bool yes = ask(question);
        refresh();
        if (!yes) return;
    }
    // Both positions turn together, and a player still seated is told before the place is
    // overwritten.
    for (tRoomPosition& p : rec.pos) {
        if (p.state == ROOMPOS_TAKEN) removeOccupant(p, ROOMPOS_COMPUTER, true);
        p = {0, ROOMPOS_COMPUTER, 0};
    }
}

// `wanted` is a ROOMPOS_* state and `requester` matters only when that state is taken. Requests
// out of range are ignored. The caller broadcasts the result.
void cGameRoom::applyPositionRequest(int32_t record, int32_t position, int32_t wanted, int32_t requester) {
    if (record < 0 || record >= usedRecords() || position < 0 || position > 1 || wanted < 0 || wanted > 3) return;
    tRoomRecord& rec = records[record];
    tRoomPosition& target = rec.pos[position];
    tRoomPosition& other = rec.pos[1 - position];
    // A computer fills both positions, so asking for one converts the record. In game type 4 the
    // request is ignored.
    if (wanted == ROOMPOS_COMPUTER) {
        if (gameType != 4) makeComputer(record);
        return;
    }
    switch (target.state) {
    case ROOMPOS_TAKEN:
        if (wanted == ROOMPOS_TAKEN) {
            int32_t r = 0, p = 0;
            // Two seated players trade places, ready marks included. A requester without a place
            // changes nothing.
            if (target.id != requester && findPlayer(requester, &r, &p)) std::swap(target, records[r].pos[p]);
        } else if (target.id != localId || !isHost()) {
            // Nobody removes the host, not even the host's own request.
            const int32_t id = target.id;
            // The room goes on pumping messages while the question is open, so the place may
            // change hands. The id kept above makes sure that only the player named in the
            // question is removed.
            const bool yes = askRemove(target);
            if (yes && target.state == ROOMPOS_TAKEN && target.id == id) removeOccupant(target, uint8_t(wanted), true);
            refresh();
        }
        break;
    case ROOMPOS_OPEN:
    case ROOMPOS_CLOSED:
        if (wanted == ROOMPOS_TAKEN) moveIn(target, requester);
        else target.state = uint8_t(wanted);
        break;
    default:  // computer
        if (wanted == ROOMPOS_TAKEN) {
            // Checked before anything changes: otherwise an unseated requester would open one half
            // of a computer's record and leave the other half to the computer.
            if (!findPlayer(requester, nullptr, nullptr)) break;
            moveIn(target, requester);
            // The computer held both halves, so when a player takes one, the other opens.
            other = {0, ROOMPOS_OPEN, 0};
        } else {
            target = {0, uint8_t(wanted), 0};
            other = {0, ROOMPOS_OPEN, 0};
        }
        break;
    }
}

// Every human slot of the save on this record reopens its place.
void cGameRoom::reopenSaved(int32_t record) {
    tRoomRecord& rec = records[record];
    rec.pos[0] = rec.pos[1] = {0, ROOMPOS_CLOSED, 0};
    const tGameSetup& s = appState.gameSetup;
    for (int i = 0; i < std::min<int>(s.slotCount, kPlayerSlots); ++i) {
        if (s.slots[i].kind != PLKIND_HUMAN || recordOfMapPlayer(s.slots[i].mapPlayer) != record) continue;
        // The first human slot finds position 0 closed and opens it, the second then opens
        // position 1. With only one human slot position 1 stays closed.
        tRoomPosition& at = rec.pos[0].state == ROOMPOS_CLOSED ? rec.pos[0] : rec.pos[1];
        at = {0, ROOMPOS_OPEN, 0};
    }
}

// The table of a save allows fewer changes than a new one: a taken place can be opened or given to
// a computer, an open one given to a computer, and a computer's record reopened. Locked positions
// ignore the request.
void cGameRoom::applySavedPositionRequest(int32_t record, int32_t position, int32_t wanted) {
    if (record < 0 || record >= usedRecords() || position < 0 || position > 1 || wanted < 0 || wanted > 3) return;
    tRoomPosition& target = records[record].pos[position];
    if (isPositionLocked(record, position)) return;
    switch (target.state) {
    case ROOMPOS_TAKEN:
        if (wanted == ROOMPOS_OPEN && target.id != localId) {
            const int32_t id = target.id;
            const bool yes = askRemove(target);
            if (yes && target.state == ROOMPOS_TAKEN && target.id == id) removeOccupant(target, ROOMPOS_OPEN, false);
            refresh();
        } else if (wanted == ROOMPOS_COMPUTER) {
            makeComputer(record);
        }
        break;
    case ROOMPOS_OPEN:
        if (wanted == ROOMPOS_COMPUTER) makeComputer(record);
        break;
    case ROOMPOS_COMPUTER:
        if (wanted == ROOMPOS_OPEN) reopenSaved(record);
        break;
    default: break;
    }
}

bool cGameRoom::isPositionLocked(int32_t record, int32_t position) const {
    // An index outside the table counts as locked, so callers need no range test of their own.
    if (record < 0 || record >= kRoomRecords || position < 0 || position > 1) return true;
    const tRoomPosition& at = records[record].pos[position];
    if (at.state == ROOMPOS_TAKEN) return at.id == localId;
    if (at.state == ROOMPOS_CLOSED) return true;
    if (at.state != ROOMPOS_COMPUTER) return false;
    // A computer that the save itself seated stays one.
    const tGameSetup& s = appState.gameSetup;
    // Both kinds of computer look alike in the table, so the save's slots are searched. One that
    // was set in the room has no computer slot there and can be undone.
    for (int i = 0; i < std::min<int>(s.slotCount, kPlayerSlots); ++i)
        if (s.slots[i].kind == PLKIND_COMPUTER && recordOfMapPlayer(s.slots[i].mapPlayer) == record) return true;
    return false;
}

// --- game type ---

void cGameRoom::relocatePlayer(int32_t record, int32_t position, bool& overflow) {
    tRoomPosition& from = records[record].pos[position];
    const int32_t kept = std::clamp<int32_t>(map.playableCount, 0, kRoomRecords);
    // Looks for a place in the kept records, first positions before second. Once the search fails,
    // `overflow` spares later calls from repeating it, because the kept records stay full.
    if (!overflow) {
        for (int p = 0; p < 2; ++p)
            for (int32_t r = 0; r < kept; ++r) {
                tRoomPosition& to = records[r].pos[p];
                if (to.state == ROOMPOS_TAKEN) continue;
                tRoomPosition& partner = records[r].pos[1 - p];
                // A computer's record is split: the player takes one half and the other half opens
                // for somebody else.
                if (to.state == ROOMPOS_COMPUTER && partner.state == ROOMPOS_COMPUTER) partner = {0, ROOMPOS_OPEN, 0};
                to = from;
                from = {0, ROOMPOS_OPEN, 0};
                return;
            }
        overflow = true;
    }
    // A player for whom no place is left is removed from the room, unless it is the host.
    if (from.id != localId || !isHost()) {
        removeOccupant(from, ROOMPOS_OPEN, true);
        return;
    }
    // The host stays: the second player of the last kept record gives way.
    if (kept == 0) return;
    tRoomPosition& last = records[kept - 1].pos[1];
    if (last.state == ROOMPOS_TAKEN) removeOccupant(last, ROOMPOS_OPEN, true);
    last = from;
    from = {0, ROOMPOS_OPEN, 0};
}

// Returns 0 and changes nothing for an unknown type, or for a type other than 0 on a map without
// playable records. Only a switch between type 0 and the others rearranges the table, because only
// then does the number of records change.
int cGameRoom::setGameType(int32_t type) {
    if (type < 0 || type > 4 || (type != 0 && map.playableCount == 0)) return 0;
    const int32_t kept = std::clamp<int32_t>(map.playableCount, 0, kRoomRecords);
    const int32_t all = std::clamp<int32_t>(map.humanCount, 0, kRoomRecords);
    if (type == 0 && gameType != 0) {
        for (int32_t r = 0; r < all; ++r) {
            records[r].side = map.humanSlots[r].side & 1;
            // Records beyond the playable ones were not shown under the old type, so they come
            // back open instead of with old contents.
            if (r >= kept) records[r].pos[0] = records[r].pos[1] = {0, ROOMPOS_OPEN, 0};
        }
    } else if (type != 0 && gameType == 0) {
        // With 6 human and 4 playable records, the players in records 4 and 5 move into 0 to 3.
        // One flag serves the whole pass.
        bool overflow = false;
        for (int32_t r = kept; r < all; ++r)
            for (int p = 0; p < 2; ++p)
                if (records[r].pos[p].state == ROOMPOS_TAKEN) relocatePlayer(r, p, overflow);
        // Runs after the moves, so a computer's record that a player has just entered is left
        // alone.
        if (type == 4)
            for (int32_t r = 0; r < kept; ++r)
                if (records[r].pos[0].state == ROOMPOS_COMPUTER)
                    records[r].pos[0] = records[r].pos[1] = {0, ROOMPOS_OPEN, 0};
    }
    gameType = type;
    broadcastTable(0);
    return 1;
}

void cGameRoom::setPauseRule(int32_t rule) {
    if (rule < 0 || rule > 4) return;
    pauseRule = rule;
    if (isHost()) broadcastTable(0);
}

// Each playable record seats two: 3 records hold 6 players, so a seventh makes the type unfit.
// playerCount() also refreshes the player list.
int cGameRoom::ruleSetFits(int32_t type) { return type == 0 || 2 * map.playableCount >= playerCount(); }

// Everyone seated must be ready. Two occupied records are enough to start; a single one needs two
// humans in it and a computer to play against, so one human alone with computers cannot start.
int cGameRoom::canStart() {
    int32_t computers = map.otherCount, occupied = 0, humans = 0, ready = 0, lone = 0;
    for (int32_t r = 0; r < usedRecords(); ++r) {
        const tRoomRecord& rec = records[r];
        int32_t here = 0;
        for (const tRoomPosition& p : rec.pos)
            if (p.state == ROOMPOS_TAKEN) ++here, ready += p.ready ? 1 : 0;
        if (here == 0 && rec.pos[0].state == ROOMPOS_COMPUTER) ++computers;
        // `lone` holds the count of the last occupied record and has a meaning only when
        // `occupied` ends as 1.
        if (here > 0) ++occupied, lone = here;
        humans += here;
    }
    if (ready != humans || occupied == 0) return 0;
    if (occupied == 1) return lone > 1 && computers > 0 ? 1 : 0;
    return 1;
}

// --- requests of the screens ---

void cGameRoom::tableChanged() { broadcastTable(0); }

// A joined machine leaves its own table unchanged and only asks the host. The range test also
// makes both values fit their message bytes.
void cGameRoom::requestSide(int32_t record, int32_t side) {
    if (record < 0 || record >= usedRecords() || side < 0 || side > 1) return;
    if (!isHost()) {
        sendBuffer[4] = uint8_t(record), sendBuffer[5] = uint8_t(side);
        storeLe<int32_t>(sendBuffer, ROOMMSG_SET_SIDE);
        send(hostId, 6);
        return;
    }
    records[record].side = uint8_t(side);
    tableChanged();
}

// A joined machine can only ask to take a place, so `wanted` is ignored there. It moves in its own
// copy at once and then tells the host.
void cGameRoom::requestPosition(int32_t record, int32_t position, int32_t wanted) {
    if (!isHost()) {
        applyPositionRequest(record, position, ROOMPOS_TAKEN, localId);
        storeLe<int32_t>(sendBuffer, ROOMMSG_SET_POSITION);
        sendBuffer[4] = uint8_t(record), sendBuffer[5] = uint8_t(position);
        send(hostId, 6);
        return;
    }
    applyPositionRequest(record, position, wanted, localId);
    tableChanged();
}

void cGameRoom::requestSavedPosition(int32_t record, int32_t position, int32_t wanted) {
    if (!isHost()) return;
    applySavedPositionRequest(record, position, wanted);
    tableChanged();
}

// The message carries only the mark, without record or position. The indexes are used on the host
// alone and are tested there.
void cGameRoom::requestReady(int32_t record, int32_t position, int32_t mark) {
    if (!isHost()) {
        storeLe<int32_t>(sendBuffer, ROOMMSG_SET_READY);
        sendBuffer[4] = mark ? 1 : 0;
        send(hostId, 5);
        return;
    }
    if (record < 0 || record >= usedRecords() || position < 0 || position > 1) return;
    records[record].pos[position].ready = mark ? 1 : 0;
    tableChanged();
}

// --- chat ---

int cGameRoom::sendChat(const char* line) {
    // Eight bytes less than sendBuffer, which leaves room for the 4-byte code ahead of the text
    // and its NUL.
    char formatted[kRoomSendBytes - 8];
    std::snprintf(formatted, sizeof formatted, "<%s> %s", appState.playerName, line ? line : "");
    say(formatted, kRoomOwnChat);
    const size_t n = std::strlen(formatted);
    storeLe<int32_t>(sendBuffer, ROOMMSG_CHAT);
    std::memcpy(sendBuffer + 4, formatted, n + 1);
    return send(0, int32_t(4 + n + 1));
}

// Returns 0 when nobody in the list has that name. The line is cut to 4088 bytes, so code, text
// and NUL fit sendBuffer.
int cGameRoom::sendPrivate(const char* name, const char* line) {
    const int32_t i = playerIndexByName(name);
    if (i < 0) return 0;
    const size_t n = strnlen(line ? line : "", kRoomSendBytes - 8);
    storeLe<int32_t>(sendBuffer, ROOMMSG_PRIVATE);
    if (n) std::memcpy(sendBuffer + 4, line, n);
    sendBuffer[4 + n] = 0;
    return send(players[i].id, int32_t(4 + n + 1)) ? 1 : 0;
}

// --- the start ---

void cGameRoom::start(int savedGame) {
    // Joining ends before the table is read, so that nobody arrives while the slots are written.
    link_->closeSessionToJoin();
    tGameSetup& s = appState.gameSetup;
    s.fromSave = savedGame ? 1 : 0;
    s.gameType = uint8_t(gameType), s.pauseRule = uint8_t(pauseRule);
    s.hostId = hostId, s.localId = localId;
    // A saved game goes on with its stored seed, a new one draws it from the clock. It is placed
    // in gameSetup before the settings go out.
    if (!savedGame) s.randomSeed = cRandom::seedFromClock(tickMs ? tickMs() : 0u);
    if (rnd) rnd->setSeed(s.randomSeed);
    const int32_t used = usedRecords();
    // Nobody can join any more, so places of the save that are still open are closed.
    if (savedGame)
        for (int32_t r = 0; r < used; ++r)
            for (tRoomPosition& p : records[r].pos)
                if (p.state == ROOMPOS_OPEN) p.state = ROOMPOS_CLOSED;
    int32_t order[kRoomRecords] = {};
    if (gameType != 0) {
        shuffledOrder(order, used, savedGame);
        // Each drawn index is replaced by the map player it stands for. If place 0 drew index 2,
        // record 0 plays playableSlots[2].player.
        for (int32_t i = 0; i < used; ++i) order[i] = map.playableSlots[order[i]].player;
    } else {
        for (int32_t i = 0; i < used; ++i) order[i] = map.humanSlots[i].player;
    }
    int k = 0;
    // Appends one slot, cleared first so that nothing of an earlier game remains in it. order[r]
    // must already hold map players, not indexes.
    auto seat = [&](int32_t id, const char* name, int32_t r, int32_t kind) {
        tPlayerSlot& slot = s.slots[k++];
        std::memset(&slot, 0, sizeof slot);
        slot.netId = id;
        std::snprintf(slot.name, sizeof slot.name, "%s", name);
        slot.mapPlayer = uint8_t(order[r]), slot.side = records[r].side & 1, slot.kind = uint8_t(kind);
    };
    for (int32_t r = 0; r < used; ++r) {
        const tRoomRecord& rec = records[r];
        // A computer's record gives one slot although it fills both positions. Two humans give two
        // neighbouring slots with the same map player, the order that admitSaved() depends on.
        if (rec.pos[0].state == ROOMPOS_COMPUTER) seat(0, label(68), r, PLKIND_COMPUTER);
        else if (rec.pos[0].state == ROOMPOS_TAKEN) seat(rec.pos[0].id, playerName(rec.pos[0].id), r, PLKIND_HUMAN);
        if (rec.pos[1].state == ROOMPOS_TAKEN) seat(rec.pos[1].id, playerName(rec.pos[1].id), r, PLKIND_HUMAN);
    }
    s.slotCount = uint8_t(k);
    // The settings are copied whole, so every field must be set before this point, slotCount
    // included.
    storeLe<int32_t>(sendBuffer, ROOMMSG_SETTINGS);
    std::memcpy(sendBuffer + 4, &s, sizeof s);
    send(0, kRoomSettingsBytes);
    // Raised here as well as sent, so that takeEvent() reports the start on this machine too.
    events |= ROOMEV_START;
}

// --- players and peers ---

int32_t cGameRoom::playerCount() {
    // Single player counts as one without asking the link, and the list stays untouched.
    if (appState.gameSetup.singlePlayer) return 1;
    tPlayerEntry all[kMaxPlayerEntries];
    const int n = std::clamp(link_->updatePlayerList(all), 0, kRoomPlayers);
    std::memset(players, 0, sizeof players);
    std::copy(all, all + n, players);
    // Each name is given an end, since the look-ups and messages treat it as a C string.
    for (tPlayerEntry& p : players) p.name[sizeof p.name - 1] = 0;
    playerCount_ = n;
    return playerCount_;
}

// Searches the list as playerCount() last filled it; the link is not asked.
int32_t cGameRoom::playerIndexById(int32_t id) {
    for (int32_t i = 0; i < playerCount_; ++i)
        if (players[i].id == id) return i;
    return -1;
}

int32_t cGameRoom::playerIndexByName(const char* name) {
    if (!name) return -1;
    for (int32_t i = 0; i < playerCount_; ++i)
        if (strcasecmp(players[i].name, name) == 0) return i;
    return -1;
}

// Points into `players`, so the next playerCount() can change the text behind it. An unknown id
// gives an empty string, never null.
const char* cGameRoom::playerName(int32_t id) {
    const int32_t i = playerIndexById(id);
    return i >= 0 ? players[i].name : "";
}

// Returns 0 also for an id that is not in the list. Case is ignored, so "Ann" and "ANN" clash.
int cGameRoom::isNameUnique(int32_t id) {
    const int32_t me = playerIndexById(id);
    if (me < 0) return 0;
    for (int32_t i = 0; i < playerCount_; ++i)
        if (i != me && strcasecmp(players[i].name, players[me].name) == 0) return 0;
    return 1;
}

bool cGameRoom::isPeer(int32_t id) const {
    const tGameSetup& s = appState.gameSetup;
    // The clamp keeps the search inside the 16 entries whatever count gameSetup holds.
    for (int i = 0; i < std::clamp(int32_t(s.peerCount), 0, 16); ++i)
        if (s.peerIds[i] == id) return true;
    return false;
}

// An id already listed is not added twice, and a full list of 16 drops the newcomer silently.
void cGameRoom::addPeer(int32_t id) {
    tGameSetup& s = appState.gameSetup;
    s.peerCount = std::clamp(int32_t(s.peerCount), 0, 16);
    if (isPeer(id) || s.peerCount >= 16) return;
    s.peerIds[s.peerCount++] = id;
}

// The order of the others is kept and the freed entry is zeroed: removing 7 from 5, 7, 9 leaves 5,
// 9, 0.
void cGameRoom::removePeer(int32_t id) {
    tGameSetup& s = appState.gameSetup;
    s.peerCount = std::clamp(int32_t(s.peerCount), 0, 16);
    for (int i = 0; i < s.peerCount; ++i)
        if (s.peerIds[i] == id) {
            // The packed record's ints may sit anywhere: moved as bytes.
            std::memmove(&s.peerIds[i], &s.peerIds[i + 1], size_t(s.peerCount - i - 1) * sizeof(int32_t));
            s.peerIds[--s.peerCount] = 0;
            return;
        }
}

// Copies back the ids that start() stored in gameSetup; in single player they stay as they are.
void cGameRoom::restoreIds() {
    if (appState.gameSetup.singlePlayer) return;
    hostId = appState.gameSetup.hostId;
    localId = appState.gameSetup.localId;
}

// --- sending ---

int cGameRoom::send(int32_t to, int32_t length) { return link_->sendGuaranteed(to, sendBuffer, length); }

int cGameRoom::sendCode(int32_t to, int32_t code) {
    storeLe<int32_t>(sendBuffer, code);
    return send(to, 4);
}

int cGameRoom::sendCodeId(int32_t to, int32_t code, int32_t id) {
    storeLe<int32_t>(sendBuffer, code);
    storeLe<int32_t>(sendBuffer + 4, id);
    return send(to, 8);
}

// Code, game type, pause rule and all eight records: 4 + 2 + 8 * 13 = 110 bytes. The whole table
// goes out each time, and the event reports the change on this machine as well.
void cGameRoom::broadcastTable(int joined) {
    storeLe<int32_t>(sendBuffer, joined ? ROOMMSG_TABLE_JOINED : ROOMMSG_TABLE);
    sendBuffer[4] = uint8_t(gameType), sendBuffer[5] = uint8_t(pauseRule);
    std::memcpy(sendBuffer + 6, records, sizeof records);
    send(0, kRoomTableBytes);
    events |= ROOMEV_CHANGED;
}

uint32_t cGameRoom::takeEvent(uint32_t limit, int peek) {
    // With events 8 and 32 pending, a limit of 8 returns 8 and leaves 32, while a limit of 1
    // returns 0. The test for 0 ends the loop when the bit is shifted out under a very high limit.
    for (uint32_t bit = 1; bit <= limit && bit != 0; bit <<= 1)
        if (events & bit) {
            if (!peek) events &= ~bit;
            return bit;
        }
    return 0;
}

int32_t roomPollCallback() {
    // The save flag picks the pump, so that arriving players are admitted by the right rules.
    // Without a room it does nothing, and the result is -1 either way.
    if (gameRoom) {
        if (appState.gameSetup.fromSave) gameRoom->pumpSavedRoom(1);
        else gameRoom->pumpNewRoom(1);
    }
    return -1;
}
