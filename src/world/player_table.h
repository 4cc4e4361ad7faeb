// The player table: everything the battle knows about its sides. One set-up
// record (tPlayerInfo, also the map file's player record) and one battle-state
// record (tPlayerState, stored byte for byte in saved games) per player, the
// stances between players, statistics, objectives and the node pool of the base
// regions.
//
// Players are 0..count-1 (at most 8); PLAYER_NEUTRAL (8) owns scenery, sites and
// critters and has no row. Wherever an operation takes a player, -1 stands for
// the local player. Players that come from outside (map files, messages) are
// checked here: an index without a row is refused, never used to index.
#pragma once
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/game_setup.h"

static_assert(std::endian::native == std::endian::little,
              "player records are kept in memory as the files hold them, little-endian");

constexpr int32_t kMaxPlayers = 8;
constexpr int32_t PLAYER_NEUTRAL = 8;
constexpr int32_t PLAYER_LOCAL = -1;

// One-way stances and the relation of two players.
constexpr uint8_t STATUS_ENEMY = 0;
constexpr uint8_t STATUS_NEUTRAL = 1;
constexpr uint8_t STATUS_ALLY = 2;

// PLKIND_HUMAN and PLKIND_COMPUTER are shared with the game set-up's slots.
constexpr int32_t PLKIND_NONE = 2;

constexpr int32_t PLSTATUS_PLAYING = 0;
constexpr int32_t PLSTATUS_LOST = 1;
constexpr int32_t PLSTATUS_WON = 2;

// Statistic selectors (counters of a tStatRow).
constexpr int32_t STAT_BUY = 0;
constexpr int32_t STAT_MAKE = 1;
constexpr int32_t STAT_DEATH = 2;
constexpr int32_t STAT_KILL = 3;
constexpr int32_t STAT_SELL = 4;
constexpr int32_t STAT_TOTAL = 5;

// Statistic events of cPlayerTable::countEvent.
constexpr int32_t STATEV_BUY = 0;
constexpr int32_t STATEV_MAKE = 1;
constexpr int32_t STATEV_DEATH = 2;
constexpr int32_t STATEV_KILL = 3;
constexpr int32_t STATEV_SELL = 4;
constexpr int32_t STATEV_NOTHING = 5;
constexpr int32_t STATEV_REMOVE = 6;
// An object the map or the start of the battle gave the side: it stands (its
// rows' totals count it), but the side neither made nor paid for it, so it
// adds nothing to the score or to what was made.
constexpr int32_t STATEV_GIVEN = 7;

// Credits kinds: the index into tPlayerState::creditStats (CRED_NONE books nothing).
constexpr int32_t CRED_NONE = -1;
constexpr int32_t CRED_UNIT = 0;
constexpr int32_t CRED_BUILD = 1;
constexpr int32_t CRED_MAINT = 2;
constexpr int32_t CRED_INTEL = 3;
constexpr int32_t CRED_RESEARCH = 4;
constexpr int32_t CRED_TOTAL = 5;
constexpr int32_t CRED_INCOME = 6;
constexpr int32_t kCreditKinds = 7;

constexpr int32_t kObjectives = 6;
// Objective statuses with a meaning of their own here; scenario triggers may
// store others.
constexpr uint8_t OBJECTIVE_OPEN = 1;
constexpr uint8_t OBJECTIVE_FAILED = 3;
constexpr int32_t kObjectiveTextSize = 96;
constexpr int32_t kStatRows = 84;
constexpr int32_t kStatTypeRows = 52;       // rows 0..51, one per object type id
constexpr int32_t STATROW_GROUND = 52;
constexpr int32_t STATROW_AIR = 53;
constexpr int32_t STATROW_BUILDINGS = 54;
constexpr int32_t STATROW_ALL = 55;
constexpr int32_t STATROW_TRIGGER_GROUP = 56;  // + group 0..7
constexpr int32_t STATROW_HERO = 64;           // + hero record 0..7
constexpr int32_t kSectorsPerSide = 32;
constexpr int32_t kOreSites = 48;
constexpr int32_t kBases = 100;
constexpr int32_t kBaseNodes = 1024;
constexpr int32_t kResearchIds = 256;
constexpr int32_t kKeyBuildings = 6;        // types 12, 19, 21, 36, 44, 46
constexpr int32_t kStartCredits = 5000;
constexpr int32_t kDefaultPauseTicks = 600;

#pragma pack(push, 1)

// The player record of a map file and the set-up of a player in the battle.
struct tPlayerInfo {
    int32_t kind;              // PLKIND_*
    int32_t side;              // 0 or 1
    int32_t colour;            // colour index 0..7
    int32_t score;
    int32_t credits;
    int32_t startX;
    int32_t startY;
    int32_t shared;            // 1 when a second human shares the player
    int32_t hidden;            // 1 when not presented as a participant
    int32_t tribute[8];        // credits given to each player
    uint8_t stance[8];         // one-way stance toward each player
    uint8_t research[kResearchIds];  // 0 allowed, 1 completed at the start, 255 forbidden
    char briefingText[1536];
    char briefingSummary[192];
    char briefingVoice[64];
    char name[32];
    char secondName[32];
};

struct tObjective {
    uint8_t status;            // 0 none; other values set by the scenario
    char text[kObjectiveTextSize];
};

// Seven counters: buy, make, death, kill, (unused), sell, total alive.
struct tStatRow {
    uint16_t words[7];
};

// What a player remembers of one 8 x 8-cell sector.
struct tReconSector {
    int32_t lastSurvey;        // tickObjAtual of the last survey
    int32_t aiValue;           // kept across surveys, written by the computer player
    int16_t hostileGround;
    int16_t hostileAir;
    int16_t hostileDefenceHp;
    int16_t hostileFireGround;
    int16_t hostileFireAir;
    int16_t hostileDefenceFireGround;
    int16_t hostileDefenceFireAir;
    int16_t hostilePower;
    int16_t friendlyGround;
    int16_t friendlyAir;
    int16_t friendlyDefenceHp;
    int16_t friendlyFireGround;
    int16_t friendlyFireAir;
    int16_t friendlyDefenceFireGround;
    int16_t friendlyDefenceFireAir;
    int16_t scrap;
    uint8_t hostileBuildings;
    uint8_t hostileDefences;
    uint8_t hostileUnits;
    uint8_t ownBuildings;
    uint8_t friendlyBuildings;
    uint8_t friendlyDefences;
    uint8_t friendlyUnits;
    uint8_t flags;             // bit 0 explored, bit 1 surveyed this pass, bit 2 in sight
    uint8_t ownersMet;         // bit mask of owners 0..7 met in the survey
};

struct tOreSite {
    int32_t lastSeen;
    int32_t zero;
    uint16_t type;
    uint8_t owner;
    uint8_t x;
    uint8_t y;
    uint8_t siteA;
    uint8_t siteB;
};

struct tBase {
    uint16_t ptConstr;         // first node of the region's building list
    uint16_t numConstr;
    int32_t xSum;
    int32_t ySum;
    uint8_t xMed;
    uint8_t yMed;
};

// A node of the base regions' building lists; index 0 means none.
struct tBaseNode {
    uint16_t id;
    uint16_t type;
    uint8_t x;
    uint8_t y;
    uint16_t next;
};

struct tPlayerState {
    tObjective objectives[kObjectives];
    tStatRow stats[kStatRows];
    tReconSector sectors[kSectorsPerSide][kSectorsPerSide];
    tOreSite oreList[kOreSites];
    tBase baseList[kBases];
    uint8_t baseRegion[kSectorsPerSide][kSectorsPerSide];
    uint8_t minesPerSector[kSectorsPerSide][kSectorsPerSide];
    uint8_t met[8];
    char resultText[384];
    int32_t resultCode;
    int32_t mines;
    int32_t creditStats[kCreditKinds];
    int32_t objectiveCount;
    int32_t battleStatus;      // PLSTATUS_*
    int32_t outcome;
    int32_t quit[2];           // per controller
    int32_t diplomacyLocked;
    int32_t finished;
    int32_t controlMode;       // 0 full, 1 restricted orders, 2 only watches
    int32_t noScrap;
    int32_t boxesMuted;
    int32_t maint;
    int32_t res;
    uint8_t unused[24];
    int32_t pauseTicks;
    int32_t treatedUnits;
    uint16_t keyBuildings[kKeyBuildings];
    uint16_t flagObject;
    uint16_t numRecon;
    uint8_t numOreList;
    uint8_t xRecon;
    uint8_t yRecon;
    uint8_t numBases;
    uint8_t lastBuildingKiller;
};

#pragma pack(pop)

static_assert(sizeof(tPlayerInfo) == 2188);
static_assert(offsetof(tPlayerInfo, side) == 4);
static_assert(offsetof(tPlayerInfo, colour) == 8);
static_assert(offsetof(tPlayerInfo, score) == 12);
static_assert(offsetof(tPlayerInfo, credits) == 16);
static_assert(offsetof(tPlayerInfo, startX) == 20);
static_assert(offsetof(tPlayerInfo, startY) == 24);
static_assert(offsetof(tPlayerInfo, shared) == 28);
static_assert(offsetof(tPlayerInfo, hidden) == 32);
static_assert(offsetof(tPlayerInfo, tribute) == 36);
static_assert(offsetof(tPlayerInfo, stance) == 68);
static_assert(offsetof(tPlayerInfo, research) == 76);
static_assert(offsetof(tPlayerInfo, briefingText) == 332);
static_assert(offsetof(tPlayerInfo, briefingSummary) == 1868);
static_assert(offsetof(tPlayerInfo, briefingVoice) == 2060);
static_assert(offsetof(tPlayerInfo, name) == 2124);
static_assert(offsetof(tPlayerInfo, secondName) == 2156);
static_assert(sizeof(tObjective) == 97);
static_assert(sizeof(tStatRow) == 14);
static_assert(sizeof(tReconSector) == 49);
static_assert(sizeof(tOreSite) == 15);
static_assert(sizeof(tBase) == 14);
static_assert(sizeof(tBaseNode) == 8);
static_assert(sizeof(tPlayerState) == 56631);
static_assert(offsetof(tPlayerState, stats) == 582);
static_assert(offsetof(tPlayerState, sectors) == 1758);
static_assert(offsetof(tPlayerState, oreList) == 51934);
static_assert(offsetof(tPlayerState, baseList) == 52654);
static_assert(offsetof(tPlayerState, baseRegion) == 54054);
static_assert(offsetof(tPlayerState, minesPerSector) == 55078);
static_assert(offsetof(tPlayerState, met) == 56102);
static_assert(offsetof(tPlayerState, resultText) == 56110);
static_assert(offsetof(tPlayerState, resultCode) == 56494);
static_assert(offsetof(tPlayerState, mines) == 56498);
static_assert(offsetof(tPlayerState, creditStats) == 56502);
static_assert(offsetof(tPlayerState, objectiveCount) == 56530);
static_assert(offsetof(tPlayerState, battleStatus) == 56534);
static_assert(offsetof(tPlayerState, outcome) == 56538);
static_assert(offsetof(tPlayerState, quit) == 56542);
static_assert(offsetof(tPlayerState, diplomacyLocked) == 56550);
static_assert(offsetof(tPlayerState, finished) == 56554);
static_assert(offsetof(tPlayerState, controlMode) == 56558);
static_assert(offsetof(tPlayerState, noScrap) == 56562);
static_assert(offsetof(tPlayerState, boxesMuted) == 56566);
static_assert(offsetof(tPlayerState, maint) == 56570);
static_assert(offsetof(tPlayerState, res) == 56574);
static_assert(offsetof(tPlayerState, unused) == 56578);
static_assert(offsetof(tPlayerState, pauseTicks) == 56602);
static_assert(offsetof(tPlayerState, treatedUnits) == 56606);
static_assert(offsetof(tPlayerState, keyBuildings) == 56610);
static_assert(offsetof(tPlayerState, flagObject) == 56622);
static_assert(offsetof(tPlayerState, numRecon) == 56624);
static_assert(offsetof(tPlayerState, numOreList) == 56626);
static_assert(offsetof(tPlayerState, xRecon) == 56627);
static_assert(offsetof(tPlayerState, yRecon) == 56628);
static_assert(offsetof(tPlayerState, numBases) == 56629);
static_assert(offsetof(tPlayerState, lastBuildingKiller) == 56630);

constexpr int32_t kPlayerInfoSize = int32_t(sizeof(tPlayerInfo));

// A map file's player record from its 2,188 bytes. 0 (out untouched) when a
// field that every row needs lies outside what the game can use: kind not
// 0..2, colour not 0..7, a stance not 0..2 (playerRecordUsable). Texts are cut
// to their field so each ends in a NUL. Side and start are checked once the
// game set-up has said who plays (playerSeatUsable).
int decodePlayerInfo(const uint8_t* bytes, tPlayerInfo& out);
bool playerRecordUsable(const tPlayerInfo& info);
// The field of a player record that playerRecordUsable refuses, said as a
// map reader shows it ("colour outside 0..7"); null when usable.
const char* playerRecordFault(const tPlayerInfo& info);
// A player in the game (kind not PLKIND_NONE) needs side 0..1 and a start on
// the 256 x 256 grid; an absent player's side and start are never read.
bool playerSeatUsable(const tPlayerInfo& info);
// Cuts each text of the record to its field so that it ends in a NUL.
void terminatePlayerTexts(tPlayerInfo& info);

// A saved game's player table: the node pool and its free-list head, the local
// seat, and `count` records of each kind, as the saved game holds them.
struct tSavedPlayers {
    int32_t count = 0;
    const tBaseNode* nodes = nullptr;      // kBaseNodes nodes
    uint16_t nodeFreeHead = 0;
    int32_t localPlayer = 0;
    int32_t localController = 0;
    const tPlayerInfo* info = nullptr;     // count records
    const tPlayerState* state = nullptr;   // count records
};
// Why a saved player table cannot be taken over, or "" when it can. Every
// count must fit its array (ore list, bases, and the base regions naming a
// base), the sector scan cursor the sector grid, key-building and flag ids the
// object pool; the free list and every base's building list must stay inside
// the node pool, end, share no node, and each base list hold as many buildings
// as its base counts. The records pass the map's checks for a player in the
// game (playerRecordUsable, playerSeatUsable).
const char* savedPlayersFault(const tSavedPlayers& saved);
// The 2,188 bytes of the record, as the map file holds them.
void encodePlayerInfo(const tPlayerInfo& info, uint8_t* bytes);

// Calls into work that lies above the table: the computer players and the
// guard map's sight. Each may be null; the table then only keeps its own state, and reports the empty hook
// (reportEmptyHook, "playerTable.<field>").
struct tPlayerTableHooks {
    // A player's result is decided: its computer player stops
    // (event IAEVENT_SET_LEVEL with level IALEVEL_DISABLED).
    void (*disableComputerPlayer)(int32_t player) = nullptr;
    // The shared-vision flag of `player` in the guard map's sight bookkeeping.
    void (*setVisionShared)(int32_t player, int32_t shared) = nullptr;
};
extern tPlayerTableHooks playerTableHooks;

class cPlayerTable {
public:
    cPlayerTable();
    ~cPlayerTable() { release(); }
    cPlayerTable(const cPlayerTable&) = delete;
    cPlayerTable& operator=(const cPlayerTable&) = delete;

    // --- lifecycle ---
    // Allocates `playerCount` (1..8) records of each kind and resets every
    // player; 1 on success, 0 when the count is refused or the heap is full (the
    // table is then empty).
    int allocate(int32_t playerCount);
    void release();
    void resetPlayer(int32_t p);
    void resetReconnaissance(int32_t p);
    // The player records of an open map file, right after its header. 1 on
    // success; 0 when the count, a record or the game set-up is refused or the
    // file is short (the table is then empty).
    int readPlayerRecords(std::FILE* file, int32_t headerCount);
    // The records alone, as the map holds them (a headless run whose set-up
    // has no slots plays the map's own players). 1, or 0 as above.
    int readMapRecords(std::FILE* file, int32_t headerCount);
    // Why the last read refused the map's players or the game set-up, naming
    // the record or the slot and the field; empty after a read that passed.
    const std::string& refusal() const { return refusal_; }
    int skipPlayerRecords(std::FILE* file);
    // The standard set-up of game types 1..4 (colours, credits, stances).
    void setupMultiplayer();
    // Swaps the start cells of the present players at random (game types 1..4).
    void shuffleStarts();

    // --- sizes and records ---
    int32_t count() const { return count_; }
    int32_t localPlayer() const { return localPlayer_; }
    int32_t localController() const { return localController_; }
    // Takes over a saved game's player table when savedPlayersFault finds
    // nothing (the reason is logged otherwise): 1 on success; 0 with the table
    // untouched when refused, or emptied when the heap cannot hold a different
    // player count. Players of kind PLKIND_NONE are set PLSTATUS_LOST.
    int restore(const tSavedPlayers& saved);
    // Saved-game load and tests place the local seat directly; refused (0) for a
    // player without a row or a controller other than 0 or 1.
    int setLocal(int32_t player, int32_t controller);
    // Whose sight counts for this machine's view: the local player's allies
    // (itself included), or the local player alone. The battle's set-up calls
    // it once the seats and stances are read, before any object adds sight.
    void applySharedVision(bool onlyLocal);
    // -1 becomes the local player; anything that has no row gives -1.
    int32_t resolve(int32_t p) const {
        if (p == PLAYER_LOCAL) p = localPlayer_;
        // count_ never exceeds kMaxPlayers; the second test lets the compiler see it.
        return uint32_t(p) < uint32_t(count_) && uint32_t(p) < uint32_t(kMaxPlayers) ? p : -1;
    }
    bool hasRow(int32_t p) const { return resolve(p) >= 0; }
    // The records of a player, null when it has no row.
    tPlayerInfo* info(int32_t p) { p = resolve(p); return p < 0 ? nullptr : &info_[p]; }
    const tPlayerInfo* info(int32_t p) const { p = resolve(p); return p < 0 ? nullptr : &info_[p]; }
    tPlayerState* state(int32_t p) { p = resolve(p); return p < 0 ? nullptr : &state_[p]; }
    const tPlayerState* state(int32_t p) const { p = resolve(p); return p < 0 ? nullptr : &state_[p]; }
    // The base regions' node pool and its free-list head (saved games store both).
    tBaseNode* nodes() { return nodes_; }
    const tBaseNode* nodes() const { return nodes_; }
    uint16_t nodeFreeHead() const { return nodeFree_; }
    void setNodeFreeHead(uint16_t head) { nodeFree_ = head < kBaseNodes ? head : 0; }

    // --- queries and updates ---
    // Inline: the passes ask it for the owner of almost every object.
    int32_t battleStatus(int32_t p) const {
        const tPlayerState* s = state(p);
        return s ? s->battleStatus : PLSTATUS_LOST;
    }
    // True once a player's result is a defeat. The neutral owner of scenery and
    // critters has no row and never loses.
    bool hasLost(int32_t p) const {
        const tPlayerState* s = state(p);
        return s && s->battleStatus == PLSTATUS_LOST;
    }
    void setBattleStatus(int32_t value, int32_t p);
    int32_t kind(int32_t p) const;
    int32_t colour(int32_t p) const;
    uint8_t stance(int32_t toward, int32_t holder) const;
    // 1 when stored; 0 when a player has no row or the value is not a stance.
    int setStance(int32_t value, int32_t toward, int32_t holder);
    // The lower of both one-way stances; STATUS_NEUTRAL with PLAYER_NEUTRAL.
    // Inline: the targeting rules ask it for almost every pair of objects.
    uint8_t relation(int32_t a, int32_t b) const {
        a = resolve(a);
        b = resolve(b);
        if (a < 0 || b < 0) return STATUS_NEUTRAL;
        const uint8_t ab = info_[a].stance[b];
        const uint8_t ba = info_[b].stance[a];
        return ab < ba ? ab : ba;
    }
    // relation(a, b) for every owner byte b below `owners`, the row of `a`
    // resolved once: searches keep them for the many objects they ask about.
    void relationsOf(int32_t a, uint8_t* out, int owners) const {
        a = resolve(a);
        // The owner bytes with a row come first (b resolves to itself below
        // the row count); every later one is neutral.
        int rows = a < 0 ? 0 : owners < count_ ? owners : count_;
        if (rows > kMaxPlayers) rows = kMaxPlayers;
        // The records' address in a local: a byte stored to `out` could
        // alias the member, which would then be read again for every owner.
        const tPlayerInfo* info = info_;
        int b = 0;
        for (; b < rows; ++b) {
            const uint8_t ab = info[a].stance[b];
            const uint8_t ba = info[b].stance[a];
            out[b] = ab < ba ? ab : ba;
        }
        for (; b < owners; ++b) out[b] = STATUS_NEUTRAL;
    }
    bool onlyAlliesLeft() const;
    bool hasQuit(int32_t p) const;
    bool hasFinished(int32_t p) const;
    void setResearchLevel(int32_t value, int32_t p);
    void noteMet(int32_t other, int32_t p);
    // The player's flag object (type 62, game type 4).
    void setFlagObject(uint16_t id, int32_t p);
    int32_t pauseTicksLeft(int32_t p) const;
    void setPauseTicksLeft(int32_t value, int32_t p);
    void addCreditStat(int32_t amount, int32_t creditKind, int32_t p);
    void subCreditStat(int32_t amount, int32_t creditKind, int32_t p);
    uint16_t statistic(int32_t selector, int32_t row, int32_t p) const;
    // Statistics and score for an event of object `id`; p -1 = the object's owner.
    void countEvent(int32_t event, uint16_t id, int32_t p);

    // --- objectives ---
    void clearObjectives(int32_t p);
    void setObjectiveText(const char* text, int32_t i, int32_t p);
    void setObjectiveStatus(uint8_t status, int32_t i, int32_t p);
    // The status (0 for none or a bad index); copies the text into `buffer`
    // (kObjectiveTextSize bytes, NUL-terminated) when one is given.
    uint8_t objective(char* buffer, int32_t i, int32_t p) const;
    // Battle close: when the local player has lost, its open objectives
    // (status 1) become failed (status 3).
    void failOpenObjectivesAfterDefeat();

    // What a counted event does to the score and the counters, for one player,
    // given what countEvent reads from the object (exposed for the object layer
    // and the tests; the table alone decides how rows change).
    struct tEventObject {
        int32_t type;          // counted type id (51 already folded into 26)
        int32_t price;         // type price, doubled for buildings
        bool building;
        bool ground;
        uint8_t trigGroup;     // 15 none
        uint8_t hero;          // 15 none
    };
    void applyEvent(int32_t event, const tEventObject& object, int32_t p);

private:
    void chainNodes();
    void recountObjectives(tPlayerState& s);
    void bookCreditStat(int64_t delta, int32_t creditKind, int32_t p);
    void bumpRows(tPlayerState& s, const int32_t* rows, int32_t rowCount, int32_t word, int32_t delta);
    int readRecords(std::FILE* file);
    int checkGameSetup();
    // Logs and keeps `why` for refusal(); always 0.
    int refuse(std::string why);
    void applyKinds();
    void nameComputerPlayers();
    void seatSlots();
    int checkSeats();

    tPlayerInfo* info_ = nullptr;
    tPlayerState* state_ = nullptr;
    tBaseNode nodes_[kBaseNodes];
    uint16_t nodeFree_ = 0;
    int32_t count_ = 0;
    std::string refusal_;
    int32_t localPlayer_ = 0;
    int32_t localController_ = 0;
};

extern cPlayerTable* players;

// Whether `player` (or an object's owner) is this machine's player; false
// without a player table. The one answer to that question on every layer.
// Only for what the local player is told or shown: never for a decision of
// the simulation.
bool isLocalPlayer(int32_t player);

// The owner's living units of a side are at the unit limit (150 human side,
// 100 robot side).
bool atUnitLimit(int32_t player, int side);
// The sites in the player's remembered site list that no player owns.
int32_t countNeutralSites(int32_t player);
