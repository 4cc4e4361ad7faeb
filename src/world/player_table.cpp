// The player table: players' records and states, stances and relations, statistics and results.
#include "world/player_table.h"

#include <cstring>
#include <string>
#include <utility>

#include "base/app_state.h"
#include "base/byte_codec.h"
#include "base/empty_hook.h"
#include "base/log_file.h"
#include "base/memory_heap.h"
#include "base/random.h"
#include "base/saturate.h"
#include "base/string_table.h"
#include "objects/object.h"
#include "objects/type_info.h"

// Holds one record and one running state per player in two parallel heap arrays of the same
// length, and fills them from the map file and the game set-up. A battle load allocates the rows,
// checks the set-up, reads the records, then settles kinds, names, seats, shared sight and pause
// allowance in that order, since later steps read what earlier ones wrote. A refusal at any point
// logs its reason and leaves the table empty. Afterwards the battle reads and changes rows through
// accessors that resolve a player number first and ignore one without a row. Object events end up
// as score changes and clamped 16-bit counters, which the unit limit reads back.
cPlayerTable* players = nullptr;
tPlayerTableHooks playerTableHooks;

namespace {

// Pause allowance in object ticks per pause rule 0..4.
constexpr int32_t kPauseAllowance[5] = {0, 7200, 14400, 36000, INT_MAX};
constexpr int32_t kPauseRuleUnlimited = 4;
// String-table text that names generated computer players ("%s %d").
constexpr int32_t kComputerNameText = 360;
constexpr int32_t kSetupSlots = 16;
constexpr int32_t kMaxGameType = 4;
// Key buildings whose redraw shows a changed research level.
constexpr int32_t kKeyResearchCentre0 = 1;  // type 19
constexpr int32_t kKeyResearchCentre1 = 4;  // type 44
// Word of a tStatRow for each STAT_* selector (word 4 is unused).
constexpr int32_t kSelectorWord[6] = {0, 1, 2, 3, 5, 6};
enum : int32_t { W_BUY = 0, W_MAKE = 1, W_DEATH = 2, W_KILL = 3, W_SELL = 5, W_TOTAL = 6 };
constexpr int32_t kCountedTypes = 52;
constexpr int32_t kCritterDisguise = 51;
constexpr int32_t kCritterCountedAs = 26;

template <size_t N>
void terminate(char (&text)[N]) {
    text[N - 1] = 0;
}

// A null source gives an empty string and a long one is cut to N - 1 characters. The explicit
// final zero is needed because strncpy writes no terminator when the source fills the count.
template <size_t N>
void copyText(char (&to)[N], const char* from) {
    std::strncpy(to, from ? from : "", N - 1);
    to[N - 1] = 0;
}

const tGameSetup& setup() { return appState.gameSetup; }

}  // namespace

// --- record coding ---

void terminatePlayerTexts(tPlayerInfo& r) {
    terminate(r.briefingText);
    terminate(r.briefingSummary);
    terminate(r.briefingVoice);
    terminate(r.name);
    terminate(r.secondName);
}

// Covers only the fields that must be valid whatever the game set-up says. Side and start are left
// to playerSeatUsable(), because a slot may still replace the side and because an absent player
// may have neither. The result is null for a usable record, otherwise a fixed text that needs no
// freeing.
const char* playerRecordFault(const tPlayerInfo& r) {
    if (r.kind < PLKIND_HUMAN || r.kind > PLKIND_NONE) return "kind outside 0..2";
    if (r.colour < 0 || r.colour >= kMaxPlayers) return "colour outside 0..7";
    for (uint8_t s : r.stance)
        if (s > STATUS_ALLY) return "a stance outside 0..2";
    return nullptr;
}

bool playerRecordUsable(const tPlayerInfo& r) { return playerRecordFault(r) == nullptr; }

bool playerSeatUsable(const tPlayerInfo& r) {
    if (r.kind == PLKIND_NONE) return true;
    return r.side >= 0 && r.side <= 1 && r.startX >= 0 && r.startX <= 255 && r.startY >= 0 && r.startY <= 255;
}

// Decodes into a local record and copies it out only once it has passed, so a refused record
// leaves the caller's row as it was.
int decodePlayerInfo(const uint8_t* bytes, tPlayerInfo& out) {
    tPlayerInfo r;
    ByteReader(bytes, kPlayerInfoSize).record(0, r);
    if (!playerRecordUsable(r)) return 0;
    terminatePlayerTexts(r);
    out = r;
    return 1;
}

void encodePlayerInfo(const tPlayerInfo& info, uint8_t* bytes) {
    ByteWriter(bytes, kPlayerInfoSize).record(0, info);
}

// --- lifecycle ---

cPlayerTable::cPlayerTable() {
    std::memset(nodes_, 0, sizeof(nodes_));
}

// Frees the previous table before looking at the count, so a refused count leaves no old rows
// behind. For a valid count both arrays must be obtained before count_ is raised, and only then
// are the rows given their defaults.
int cPlayerTable::allocate(int32_t playerCount) {
    release();
    if (playerCount < 1 || playerCount > kMaxPlayers) {
        return refuse("the map header's player count " + std::to_string(playerCount) + " lies outside 1 .. " +
                      std::to_string(kMaxPlayers));
    }
    info_ = static_cast<tPlayerInfo*>(memoryHeap.alloc(int32_t(sizeof(tPlayerInfo)) * playerCount));
    state_ = static_cast<tPlayerState*>(memoryHeap.alloc(int32_t(sizeof(tPlayerState)) * playerCount));
    if (!info_ || !state_) {
        // Nothing half-made stays in use: the map read fails on an empty table.
        release();
        return 0;
    }
    count_ = playerCount;
    for (int32_t p = 0; p < count_; ++p) resetPlayer(p);
    chainNodes();
    localPlayer_ = 0;
    localController_ = 0;
    return 1;
}

// Can be called repeatedly, and on a table that got only one of its two arrays. With count_ at 0,
// the loops over players do nothing. The refusal text is kept, so a caller can still read why a
// map was turned down.
void cPlayerTable::release() {
    if (info_) memoryHeap.free(info_);
    if (state_) memoryHeap.free(state_);
    info_ = nullptr;
    state_ = nullptr;
    count_ = 0;
    localPlayer_ = 0;
    localController_ = 0;
}

// Links the nodes into one free list by index, with 0 meaning the end, so node 0 is never handed
// out from it. With five nodes the chain would run 1, 2, 3, 4, 0.
void cPlayerTable::chainNodes() {
    std::memset(nodes_, 0, sizeof(nodes_));
    for (int32_t i = 1; i < kBaseNodes; ++i)
        nodes_[i].next = uint16_t(i + 1 < kBaseNodes ? i + 1 : 0);
    nodeFree_ = 1;
}

void cPlayerTable::resetPlayer(int32_t p) {
    p = resolve(p);
    if (p < 0) return;
    tPlayerInfo& i = info_[p];
    tPlayerState& s = state_[p];
    // The two wholesale clears have to come first, since the lines below set the fields whose
    // default is not zero.
    std::memset(&i, 0, sizeof(i));
    std::memset(&s, 0, sizeof(s));
    i.colour = p;
    i.startX = 1;
    i.startY = 1;
    i.stance[p] = STATUS_NEUTRAL;
    i.score = 0;
    clearObjectives(p);
    resetReconnaissance(p);
    std::memset(s.baseRegion, 255, sizeof(s.baseRegion));
    std::memset(s.baseList, 0, sizeof(s.baseList));
    s.numBases = 0;
    s.maint = 100;
    s.res = 100;
    s.pauseTicks = kDefaultPauseTicks;
    s.outcome = 2;
}

void cPlayerTable::resetReconnaissance(int32_t p) {
    p = resolve(p);
    if (p < 0) return;
    tPlayerState& s = state_[p];
    std::memset(s.sectors, 0, sizeof(s.sectors));
    std::memset(s.oreList, 0, sizeof(s.oreList));
    s.numRecon = 0;
    s.numOreList = 0;
    s.xRecon = kSectorsPerSide;
    s.yRecon = kSectorsPerSide;
}

int cPlayerTable::setLocal(int32_t player, int32_t controller) {
    // The unsigned comparison rejects negative numbers too: -1 becomes 4294967295, which is above
    // any count. Player and controller change together or not at all.
    if (uint32_t(player) >= uint32_t(count_) || (controller != 0 && controller != 1)) return 0;
    localPlayer_ = player;
    localController_ = controller;
    return 1;
}

// --- map reading ---

int cPlayerTable::refuse(std::string why) {
    logLine("Player table: %s\n", why.c_str());
    refusal_ = std::move(why);
    return 0;
}

namespace {

// Builds the common range message; for example, a side of 3 in slot 2 reads "slot 2 of the game
// set-up: its side 3 lies outside 0 .. 1".
std::string outside(const std::string& what, int32_t value, int32_t last) {
    return what + " " + std::to_string(value) + " lies outside 0 .. " + std::to_string(last);
}

}  // namespace

// Needs count_ from allocate(), against which the map players are compared. The later steps use
// these values as indexes without checking again: the pause rule into kPauseAllowance, the slot
// number into the slot array and the map player into info_.
int cPlayerTable::checkGameSetup() {
    const tGameSetup& g = setup();
    if (g.gameType > kMaxGameType) return refuse(outside("the game set-up's game type", g.gameType, kMaxGameType));
    if (g.pauseRule > kPauseRuleUnlimited)
        return refuse(outside("the game set-up's pause rule", g.pauseRule, kPauseRuleUnlimited));
    if (g.slotCount > kSetupSlots) return refuse(outside("the game set-up's slot count", g.slotCount, kSetupSlots));
    for (int32_t k = 0; k < g.slotCount; ++k) {
        const tPlayerSlot& slot = g.slots[k];
        const std::string of = "slot " + std::to_string(k) + " of the game set-up: its ";
        if (slot.mapPlayer >= count_)
            return refuse(outside(of + "map player", slot.mapPlayer, count_ - 1) + ", the map's players");
        if (slot.kind > PLKIND_COMPUTER) return refuse(outside(of + "kind", slot.kind, PLKIND_COMPUTER));
        if (slot.side > 1) return refuse(outside(of + "side", slot.side, 1));
    }
    return 1;
}

int cPlayerTable::readRecords(std::FILE* file) {
    uint8_t bytes[sizeof(tPlayerInfo)];
    for (int32_t p = 0; p < count_; ++p) {
        if (std::fread(bytes, 1, sizeof(bytes), file) != sizeof(bytes))
            return refuse("the map file ends inside player record " + std::to_string(p));
        if (!decodePlayerInfo(bytes, info_[p])) {
            // The failed decode gives no reason and leaves the row untouched, so the same bytes
            // are decoded once more into a scratch record just to name the fault.
            tPlayerInfo record;
            ByteReader(bytes, kPlayerInfoSize).record(0, record);
            const char* fault = playerRecordFault(record);
            return refuse("player record " + std::to_string(p) + " is refused: " + (fault ? fault : "unreadable"));
        }
    }
    return 1;
}

// Clears first and then lets the slots decide. In game type 0 the map's computer players stay,
// while human rows remain only if a slot claims them: rows human, computer, human with one human
// slot on row 0 become human, computer, none. In other game types a row without a slot is absent.
// If two slots name the same row, the later kind stands.
void cPlayerTable::applyKinds() {
    const tGameSetup& g = setup();
    for (int32_t p = 0; p < count_; ++p) {
        info_[p].score = 0;
        if (info_[p].kind == PLKIND_HUMAN || g.gameType != 0) info_[p].kind = PLKIND_NONE;
    }
    for (int32_t k = 0; k < g.slotCount; ++k) info_[g.slots[k].mapPlayer].kind = g.slots[k].kind;
}

// Must run between applyKinds(), whose kinds it reads, and seatSlots(), which takes an empty name
// to mean that a human row has no occupant yet. Hence the map's names for human rows are wiped
// here.
void cPlayerTable::nameComputerPlayers() {
    const tGameSetup& g = setup();
    const char* base = strings ? (*strings)[kComputerNameText] : "";
    int32_t generated = 0;
    for (int32_t p = 0; p < count_; ++p) {
        tPlayerInfo& i = info_[p];
        tPlayerState& s = state_[p];
        if (i.kind == PLKIND_HUMAN) {
            i.name[0] = 0;
        } else if (i.kind == PLKIND_COMPUTER) {
            // In game type 0 a name from the map is kept. The counter rises only when a name is
            // generated, so a named computer player followed by an unnamed one gives the latter
            // number 1.
            if (i.name[0] == 0 || g.gameType != 0)
                std::snprintf(i.name, sizeof(i.name), "%s %d", base, ++generated);
        } else {
            // An absent row is marked as lost, so it is skipped by the checks that look only at
            // players still in the battle.
            s.battleStatus = PLSTATUS_LOST;
            i.name[0] = 0;
        }
        i.secondName[0] = 0;
        i.shared = 0;
        s.quit[0] = s.quit[1] = 0;
        s.maint = 100;
        s.res = 100;
    }
}

// Slot order decides who is first on a shared row. The first human slot fills the name and is
// controller 0; the next one on the same row finds a name there, goes into secondName and becomes
// controller 1. The slot whose netId matches the set-up's local id also fixes localPlayer_ and
// localController_.
void cPlayerTable::seatSlots() {
    const tGameSetup& g = setup();
    for (int32_t k = 0; k < g.slotCount; ++k) {
        const tPlayerSlot& slot = g.slots[k];
        const int32_t e = slot.mapPlayer;
        tPlayerInfo& i = info_[e];
        const bool local = slot.netId == g.localId;
        if (i.kind == PLKIND_HUMAN) {
            if (i.name[0] != 0) {
                copyText(i.secondName, slot.name);
                i.shared = 1;
                state_[e].quit[0] = state_[e].quit[1] = 0;
                if (local) {
                    localController_ = 1;
                    localPlayer_ = e;
                }
            } else {
                copyText(i.name, slot.name);
                if (local) {
                    localController_ = 0;
                    localPlayer_ = e;
                }
            }
        }
        // Outside game type 0 the slot replaces the side from the map and the credits are set to
        // the standard start amount, for computer players as well as humans.
        if (g.gameType != 0) {
            i.side = slot.side;
            i.credits = kStartCredits;
        }
    }
}

// Runs after the slots are seated, because kind and side are only final then. A present player
// with a bad seat refuses the whole map, whereas an absent one is corrected in place.
int cPlayerTable::checkSeats() {
    for (int32_t p = 0; p < count_; ++p) {
        tPlayerInfo& i = info_[p];
        if (!playerSeatUsable(i)) {
            const std::string record = "player record " + std::to_string(p) + " is refused: its ";
            if (i.side < 0 || i.side > 1) return refuse(outside(record + "side", i.side, 1));
            return refuse(record + "start " + std::to_string(i.startX) + "," + std::to_string(i.startY) +
                          " lies outside 0 .. 255");
        }
        if (i.kind != PLKIND_NONE) continue;
        // An absent player's side and start are never read, so a map may leave
        // them unset; they are brought into range so that every row is usable.
        if (i.side < 0 || i.side > 1) i.side = 0;
        // Both coordinates are replaced together: a start of 300,40 becomes 1,1, not 1,40.
        if (i.startX < 0 || i.startX > 255 || i.startY < 0 || i.startY > 255) i.startX = i.startY = 1;
    }
    return 1;
}

// Reads the local player's row, so localPlayer_ must be settled first. The hook is told about each
// player, with 0 as well as 1, so sharing left from an earlier call is switched off too.
void cPlayerTable::applySharedVision(bool onlyLocal) {
    if (!hookInstalled(playerTableHooks.setVisionShared, "playerTable.setVisionShared")) return;
    for (int32_t k = 0; k < count_; ++k) {
        // The local player's own sight always counts, whatever stance the
        // map's author gave the player toward itself.
        const bool shared = k == localPlayer_ || (!onlyLocal && info_[localPlayer_].stance[k] == STATUS_ALLY);
        playerTableHooks.setVisionShared(k, shared ? 1 : 0);
    }
}

// A null file returns before allocate() and leaves the current table alone; a failure after that
// point ends with an empty one. The file must stand at the first player record.
int cPlayerTable::readPlayerRecords(std::FILE* file, int32_t headerCount) {
    refusal_.clear();
    // A header without players would leave nothing to read into; refuse it
    // rather than reading another battle's count of records.
    if (!file || !allocate(headerCount)) return 0;
    if (!checkGameSetup() || !readRecords(file)) {
        release();
        return 0;
    }
    applyKinds();
    nameComputerPlayers();
    seatSlots();
    if (!checkSeats()) {
        release();
        return 0;
    }
    applySharedVision(false);
    // Replaces the default that resetPlayer() gave each row. Rule 2, for instance, allows 14400
    // ticks. The index is in range because checkGameSetup() has already refused rules above 4.
    const int32_t allowance = kPauseAllowance[setup().pauseRule];
    for (int32_t p = 0; p < count_; ++p) state_[p].pauseTicks = allowance;
    return 1;
}

// Loads the records as the map holds them: no set-up is consulted, so kinds, names and sides stay
// unchanged and seats are not checked.
int cPlayerTable::readMapRecords(std::FILE* file, int32_t headerCount) {
    refusal_.clear();
    if (!file || !allocate(headerCount)) return 0;
    if (!readRecords(file)) {
        release();
        return 0;
    }
    return 1;
}

// Steps over as many records as the table currently has rows, so the count comes from the last
// allocation and an empty table moves the file position by nothing.
int cPlayerTable::skipPlayerRecords(std::FILE* file) {
    if (!file) return 0;
    return std::fseek(file, long(count_) * kPlayerInfoSize, SEEK_CUR) == 0 ? 1 : 0;
}

// --- standard set-up ---

void cPlayerTable::setupMultiplayer() {
    // Colour 6 is parked in the last place, which the seven-entry shuffle below never touches. A
    // game with fewer than eight players takes at most the first seven entries, so four players
    // draw from 0 to 5 and 7.
    int32_t list[kMaxPlayers] = {0, 1, 2, 3, 4, 5, 7, 6};
    if (count_ == kMaxPlayers) {
        for (int32_t p = 0; p < kMaxPlayers; ++p) list[p] = p;
        for (int32_t p = 0; p < kMaxPlayers; ++p) std::swap(list[p], list[rnd->nextInt(8)]);
    } else {
        // Colour 6 stays last, so it appears only in 8-player games.
        for (int32_t p = 0; p < 7; ++p) std::swap(list[p], list[rnd->nextInt(7)]);
    }
    for (int32_t i = 0; i < count_; ++i) {
        tPlayerInfo& r = info_[i];
        r.colour = list[i];
        r.credits = kStartCredits;
        r.score = 0;
        for (int32_t k = 0; k < count_; ++k) r.stance[k] = STATUS_ENEMY;
        r.stance[i] = STATUS_ALLY;
    }
    applySharedVision(true);
}

void cPlayerTable::shuffleStarts() {
    for (int32_t i = 0; i < count_; ++i) {
        if (info_[i].kind == PLKIND_NONE) continue;
        // Player i itself is present, so the walk ends.
        int32_t k = rnd->nextInt(count_);
        while (info_[k].kind == PLKIND_NONE) k = k + 1 < count_ ? k + 1 : 0;
        // Only the coordinates change hands, so the set of start positions in use stays the same.
        // When the draw lands on an absent row, the walk takes the next present one, wrapping past
        // the end; if that is player i, the swap changes nothing.
        const int32_t x = info_[i].startX, y = info_[i].startY;
        info_[i].startX = info_[k].startX;
        info_[i].startY = info_[k].startY;
        info_[k].startX = x;
        info_[k].startY = y;
    }
}

// --- queries and updates ---

void cPlayerTable::setBattleStatus(int32_t value, int32_t p) {
    p = resolve(p);
    if (p < 0 || value < PLSTATUS_PLAYING || value > PLSTATUS_WON) return;
    state_[p].battleStatus = value;
    if (hookInstalled(playerTableHooks.disableComputerPlayer, "playerTable.disableComputerPlayer"))
        playerTableHooks.disableComputerPlayer(p);
}

int32_t cPlayerTable::kind(int32_t p) const {
    if (p == PLAYER_NEUTRAL) return PLKIND_COMPUTER;
    const tPlayerInfo* i = info(p);
    return i ? i->kind : PLKIND_NONE;
}

int32_t cPlayerTable::colour(int32_t p) const {
    const tPlayerInfo* i = p == PLAYER_NEUTRAL ? nullptr : info(p);
    return i ? i->colour : PLAYER_NEUTRAL;
}

// Stances are directional: the holder's record is indexed by the player it looks at, so swapping
// the arguments can give another answer. setStance() likewise writes one direction only, and a
// mutual change takes two calls.
uint8_t cPlayerTable::stance(int32_t toward, int32_t holder) const {
    toward = resolve(toward);
    holder = resolve(holder);
    if (toward < 0 || holder < 0) return STATUS_NEUTRAL;
    return info_[holder].stance[toward];
}

int cPlayerTable::setStance(int32_t value, int32_t toward, int32_t holder) {
    toward = resolve(toward);
    holder = resolve(holder);
    if (toward < 0 || holder < 0 || value < STATUS_ENEMY || value > STATUS_ALLY) return 0;
    info_[holder].stance[toward] = uint8_t(value);
    return 1;
}

// Compares each pair of players still in the battle once, lower number first. With one or none
// left there is no pair, and the answer is true.
bool cPlayerTable::onlyAlliesLeft() const {
    for (int32_t a = 0; a < count_; ++a) {
        if (state_[a].battleStatus != PLSTATUS_PLAYING) continue;
        for (int32_t b = a + 1; b < count_; ++b)
            if (state_[b].battleStatus == PLSTATUS_PLAYING && relation(a, b) != STATUS_ALLY) return false;
    }
    return true;
}

bool cPlayerTable::hasQuit(int32_t p) const {
    p = resolve(p);
    if (p < 0) return false;
    const tPlayerState& s = state_[p];
    // A shared row counts as quit only when both controllers have left; otherwise the first flag
    // alone decides.
    return info_[p].shared ? (s.quit[0] && s.quit[1]) : s.quit[0] != 0;
}

bool cPlayerTable::hasFinished(int32_t p) const {
    const tPlayerState* s = state(p);
    return s && s->finished != 0;
}

void cPlayerTable::setResearchLevel(int32_t value, int32_t p) {
    tPlayerState* s = state(p);
    if (!s) return;
    s->res = value;
    for (int32_t k : {kKeyResearchCentre0, kKeyResearchCentre1}) {
        const uint16_t id = s->keyBuildings[k];
        if (isObjectIdInRange(id)) objectPool[id].flags |= OBJF_REDRAW;
    }
}

void cPlayerTable::noteMet(int32_t other, int32_t p) {
    tPlayerState* s = state(p);
    other = resolve(other);
    if (s && other >= 0) s->met[other] = 1;
}

void cPlayerTable::setFlagObject(uint16_t id, int32_t p) {
    if (tPlayerState* s = state(p)) s->flagObject = id;
}

int32_t cPlayerTable::pauseTicksLeft(int32_t p) const {
    // Under the unlimited rule the stored ticks are neither read here nor written by the setter,
    // so counting down has no effect.
    if (setup().pauseRule == kPauseRuleUnlimited) return INT_MAX;
    const tPlayerState* s = state(p);
    return s ? s->pauseTicks : 0;
}

void cPlayerTable::setPauseTicksLeft(int32_t value, int32_t p) {
    if (setup().pauseRule == kPauseRuleUnlimited) return;
    if (tPlayerState* s = state(p)) s->pauseTicks = value;
}

void cPlayerTable::bookCreditStat(int64_t delta, int32_t creditKind, int32_t p) {
    tPlayerState* s = state(p);
    if (!s || creditKind < 0 || creditKind >= kCreditKinds) return;  // CRED_NONE books nothing
    // The sum is formed in 64 bits, so it cannot overflow before it is brought back to 32.
    s->creditStats[creditKind] = saturateToInt32(int64_t(s->creditStats[creditKind]) + delta);
}

void cPlayerTable::addCreditStat(int32_t amount, int32_t creditKind, int32_t p) {
    bookCreditStat(amount, creditKind, p);
}

void cPlayerTable::subCreditStat(int32_t amount, int32_t creditKind, int32_t p) {
    // Widening comes before the negation, because the negative of the smallest 32-bit value does
    // not fit in 32 bits.
    bookCreditStat(-int64_t(amount), creditKind, p);
}

uint16_t cPlayerTable::statistic(int32_t selector, int32_t row, int32_t p) const {
    const tPlayerState* s = state(p);
    if (!s || selector < STAT_BUY || selector > STAT_TOTAL || row < 0 || row >= kStatRows) return 0;
    return s->stats[row].words[kSelectorWord[selector]];
}

// --- statistics ---

void cPlayerTable::bumpRows(tPlayerState& s, const int32_t* rows, int32_t rowCount, int32_t word,
                            int32_t delta) {
    // The counters are 16 bits wide: they stop at 0 and 65535 instead of
    // wrapping, so a long battle never shows 65535 units alive or 0 kills.
    for (int32_t k = 0; k < rowCount; ++k) {
        // Working in 32 bits makes both ends visible: 0 with -1 gives -1 and is stored as 0, while
        // 65535 with 1 gives 65536 and is stored as 65535.
        const int32_t v = int32_t(s.stats[rows[k]].words[word]) + delta;
        s.stats[rows[k]].words[word] = uint16_t(v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v);
    }
}

// Books one event under player p, who for a kill is the killer and not the object's owner. One
// object counts in up to five rows: a ground unit of type 3 with trigger group 2 and no hero uses
// row 3, the all row, the ground row and the third trigger-group row.
void cPlayerTable::applyEvent(int32_t event, const tEventObject& object, int32_t p) {
    p = resolve(p);
    if (p < 0 || event < STATEV_BUY || event > STATEV_GIVEN || event == STATEV_NOTHING) return;
    if (object.type < 0 || object.type >= kCountedTypes) return;
    tPlayerInfo& info = info_[p];
    tPlayerState& s = state_[p];

    // Buying, making and killing add the price to the score, and the other events except giving
    // subtract it. A unit priced 500 thus brings 500 when made and costs 500 when it dies.
    const bool gain = event == STATEV_BUY || event == STATEV_MAKE || event == STATEV_KILL;
    if (event != STATEV_GIVEN)
        info.score = saturateToInt32(int64_t(info.score) + (gain ? object.price : -int64_t(object.price)));

    // The score above still moves after a player has won or lost; only the counters below stop.
    if (s.battleStatus != PLSTATUS_PLAYING) return;
    int32_t rows[5];
    int32_t n = 0;
    rows[n++] = object.type;
    rows[n++] = STATROW_ALL;
    rows[n++] = object.building ? STATROW_BUILDINGS : object.ground ? STATROW_GROUND : STATROW_AIR;
    const int32_t shared = n;  // T, A, C; buying does not count in G and H
    if (!object.building) {
        // Every byte but "none" names its row; a byte past the table names none.
        auto addRow = [&](int32_t first, uint8_t byte, uint8_t none) {
            if (byte != none && first + byte < kStatRows) rows[n++] = first + byte;
        };
        addRow(STATROW_TRIGGER_GROUP, object.trigGroup, kNoTrigGroup);
        addRow(STATROW_HERO, object.hero, kNoHero);
    }
    switch (event) {
    case STATEV_BUY:
        bumpRows(s, rows, shared, W_BUY, 1);
        bumpRows(s, rows, shared, W_MAKE, 1);
        bumpRows(s, rows, shared, W_TOTAL, 1);
        break;
    case STATEV_MAKE:
        bumpRows(s, rows, n, W_MAKE, 1);
        bumpRows(s, rows, n, W_TOTAL, 1);
        break;
    case STATEV_GIVEN:
        bumpRows(s, rows, n, W_TOTAL, 1);
        break;
    case STATEV_DEATH:
        bumpRows(s, rows, n, W_DEATH, 1);
        bumpRows(s, rows, n, W_TOTAL, -1);
        break;
    case STATEV_KILL:
        bumpRows(s, rows, n, W_KILL, 1);
        break;
    case STATEV_SELL:
        bumpRows(s, rows, n, W_SELL, 1);
        bumpRows(s, rows, n, W_MAKE, -1);
        bumpRows(s, rows, n, W_TOTAL, -1);
        break;
    case STATEV_REMOVE:
        bumpRows(s, rows, n, W_MAKE, -1);
        bumpRows(s, rows, n, W_TOTAL, -1);
        break;
    default:
        break;
    }
}

// Turns a pool object into the plain values applyEvent() needs, so the object must still hold its
// type, owner and group when this is called. Ids out of range, types without a row and types
// without type information are ignored.
void cPlayerTable::countEvent(int32_t event, uint16_t id, int32_t p) {
    if (!isObjectIdInRange(id)) return;
    const tObject& o = objectPool[id];
    int32_t type = o.tipo == kCritterDisguise ? kCritterCountedAs : o.tipo;
    if (type >= kCountedTypes) return;
    const int32_t owner = o.player;
    if (p == PLAYER_LOCAL) p = owner;  // here -1 names the object's owner
    // The owner has been filled in by now, so a kill booked with -1 is dropped just like one of a
    // player's own objects.
    if (event == STATEV_KILL && p == owner) return;
    const tTypeInfo* t = typeInfo(type);
    if (!t) return;
    tEventObject e;
    e.type = type;
    e.building = t->kind == TYPEKIND_BUILDING;
    e.ground = t->ground != 0;
    // Buildings weigh double in the score: a price of 300 counts as 600.
    e.price = e.building ? 2 * int32_t(t->price) : int32_t(t->price);
    e.trigGroup = o.trigGroup;
    e.hero = o.variant;
    applyEvent(event, e, p);
}

// --- objectives ---

void cPlayerTable::recountObjectives(tPlayerState& s) {
    int32_t n = 0;
    for (const tObjective& o : s.objectives) n += o.status != 0;
    s.objectiveCount = n;
}

void cPlayerTable::clearObjectives(int32_t p) {
    tPlayerState* s = state(p);
    if (!s) return;
    for (tObjective& o : s->objectives) {
        o.status = 0;
        o.text[0] = 0;
    }
    s->objectiveCount = 0;
}

void cPlayerTable::setObjectiveText(const char* text, int32_t i, int32_t p) {
    tPlayerState* s = state(p);
    if (!s || i < 0 || i >= kObjectives) return;
    copyText(s->objectives[i].text, text);
}

void cPlayerTable::setObjectiveStatus(uint8_t status, int32_t i, int32_t p) {
    tPlayerState* s = state(p);
    if (!s || i < 0 || i >= kObjectives) return;
    s->objectives[i].status = status;
    recountObjectives(*s);
}

// The buffer may be null when only the status is wanted; otherwise it must have room for
// kObjectiveTextSize bytes. A bad index or player gives an empty text and status 0.
uint8_t cPlayerTable::objective(char* buffer, int32_t i, int32_t p) const {
    const tPlayerState* s = state(p);
    if (!s || i < 0 || i >= kObjectives) {
        if (buffer) buffer[0] = 0;
        return 0;
    }
    const tObjective& o = s->objectives[i];
    if (buffer) {
        // A saved game may hold a text that fills its field without a NUL.
        const size_t n = strnlen(o.text, kObjectiveTextSize - 1);
        std::memcpy(buffer, o.text, n);
        buffer[n] = 0;
    }
    return o.status;
}

void cPlayerTable::failOpenObjectivesAfterDefeat() {
    tPlayerState* s = state(PLAYER_LOCAL);
    if (!s || s->battleStatus != PLSTATUS_LOST) return;
    for (tObjective& o : s->objectives)
        if (o.status == OBJECTIVE_OPEN) o.status = OBJECTIVE_FAILED;
}

bool isLocalPlayer(int32_t player) { return players && player == players->localPlayer(); }

// Sums the living units over the type rows of one side and compares them with its cap, so side 0
// is at the limit with 140 in types 0 to 11 plus 10 in types 49 and 50. For the other side type 32
// is left out of the sum and the cap is 100.
bool atUnitLimit(int32_t player, int side) {
    if (!players || !players->hasRow(player)) return false;
    auto alive = [&](int from, int to) {
        int32_t sum = 0;
        for (int type = from; type <= to; ++type) sum += players->statistic(STAT_TOTAL, type, player);
        return sum;
    };
    if (side == 0) return alive(0, 11) + alive(49, 50) >= 150;
    return alive(25, 31) + alive(33, 35) >= 100;
}

int32_t countNeutralSites(int32_t player) {
    const tPlayerState* s = players ? players->state(player) : nullptr;
    int32_t n = 0;
    // The walk is bounded by the array size as well as by the stored count, so a count that is too
    // large cannot lead past the list. Without a table or a row the result is 0.
    for (int k = 0; s && k < s->numOreList && k < kOreSites; ++k) n += s->oreList[k].owner == PLAYER_NEUTRAL;
    return n;
}
