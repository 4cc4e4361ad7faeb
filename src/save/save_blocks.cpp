// The body's block table, and the blocks of the players, the cells with the
// battle state, the objects, the command queue, the battle map and the
// computer player.
#include "save/save_blocks.h"
#include "save/save_header.h"
#include "save/save_blocks_interface.h"
#include "save/save_blocks_state.h"

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ai/ia.h"
#include "base/app_state.h"
#include "base/random.h"
#include "battle/commands/bat_info.h"
#include "battle/screen/battle_screen.h"
#include "battle/commands/multi.h"
#include "battle/screen/screen_composition.h"
#include "objects/object_lists.h"
#include "objects/order.h"
#include "objects/order_queue.h"
#include "objects/type_info.h"
#include "world/combat/wind_fire.h"
#include "world/map/battle_map.h"
#include "world/map/cell_grid.h"
#include "world/movement/move_grid.h"
#include "world/life/object_actions.h"
#include "world/life/object_creation.h"
#include "world/player_table.h"

namespace {

bool append(cSaveBody& out, const ByteBuffer& block) {
    if (!out.reserve(block.size())) return false;
    out.bytes.bytes(block.data());
    return true;
}

// --- block 1: players ----------------------------------------------------------------

constexpr size_t kNodeBytes = sizeof(tBaseNode) * kBaseNodes;
constexpr size_t kPlayerBytes = sizeof(tPlayerInfo) + sizeof(tPlayerState);

// The stored table, copied out of the body so its records are aligned.
struct tStoredPlayers {
    std::vector<tBaseNode> nodes = std::vector<tBaseNode>(kBaseNodes);
    std::vector<tPlayerInfo> info;
    std::vector<tPlayerState> state;
    tSavedPlayers saved;
};

// The table's copy, kept for the thread: made afresh for every block, its
// 56 KB a player cost the allocator new pages on each check and each load.
tStoredPlayers& storedPlayersScratch() {
    static thread_local const std::unique_ptr<tStoredPlayers> s = std::make_unique<tStoredPlayers>();
    return *s;
}

// Fills `s`, which may still hold an earlier block: the saved fields start
// over, the records are sized to this block's count and each is written
// whole from its bytes (the sizes were checked first) before it is read, so
// an accepted block holds nothing of the blocks before it. Records are not
// cleared first: zeroing 56 KB a player only to overwrite it would be a
// share of every check.
bool readPlayers(tSaveCursor& in, tStoredPlayers& s) {
    s.saved = tSavedPlayers{};
    s.saved.count = in.i32();
    if (!in.ok()) return in.refuse("its player count is cut short");
    if (s.saved.count < 1 || s.saved.count > kMaxPlayers)
        return in.refuse("its player count " + std::to_string(s.saved.count) + " lies outside 1 .. 8");
    const size_t n = size_t(s.saved.count);
    if (!in.fits(kNodeBytes + 2 + 8 + n * kPlayerBytes)) return in.refuse("its player records are cut short");
    in.bytes(s.nodes.data(), kNodeBytes);
    s.saved.nodeFreeHead = in.u16();
    s.saved.localPlayer = in.i32();
    s.saved.localController = in.i32();
    s.info.resize(n);
    s.state.resize(n);
    for (size_t p = 0; p < n; ++p) {
        uint8_t bytes[sizeof(tPlayerInfo)];
        in.bytes(bytes, sizeof bytes);
        if (!decodePlayerInfo(bytes, s.info[p])) {
            tPlayerInfo record;
            ByteReader(bytes, sizeof bytes).record(0, record);
            const char* fault = playerRecordFault(record);
            return in.refuse("player record " + std::to_string(p) + ": its " + (fault ? fault : "fields are refused"));
        }
    }
    for (tPlayerState& state : s.state) in.bytes(&state, sizeof state);
    s.saved.nodes = s.nodes.data();
    s.saved.info = s.info.data();
    s.saved.state = s.state.data();
    return in.ok();
}

// At battle start the set-up and the map have made the players; the save
// gives back only what the battle changed in their records.
void keepStartRecords(tStoredPlayers& s) {
    s.saved.localPlayer = players->localPlayer();
    s.saved.localController = players->localController();
    for (int32_t p = 0; p < s.saved.count; ++p) {
        const tPlayerInfo* now = players->info(p);
        if (!now) continue;
        tPlayerInfo merged = *now;
        const tPlayerInfo& stored = s.info[size_t(p)];
        merged.colour = stored.colour;
        merged.score = stored.score;
        merged.credits = stored.credits;
        // The standard start shuffles the start cells with the generator,
        // which set-up seeds from the save's state: the stored cells stand.
        merged.startX = stored.startX;
        merged.startY = stored.startY;
        std::memcpy(merged.tribute, stored.tribute, sizeof merged.tribute);
        std::memcpy(merged.stance, stored.stance, sizeof merged.stance);
        s.info[size_t(p)] = merged;
    }
}

// --- block 2: cells and battle state -------------------------------------------------

// The application state as the block holds it: the fields a load takes back,
// field by field, then the generator's draw count, then zeros to the block's
// 8,804 bytes (the online account value is never written).
constexpr size_t kAppStateBytes = 8804;
constexpr size_t kViewInts = 13;
constexpr int32_t kNoView = -1;

void viewOnLocalStart() {
    forgetSavedView();
    const tPlayerInfo* local = players ? players->info(PLAYER_LOCAL) : nullptr;
    if (videoControl && local) videoControl->scrollTo(local->startX - videoControl->cols / 2, local->startY - videoControl->rows / 2);
}

void writeAppState(ByteBuffer& b) {
    const size_t start = b.size();
    b.i32(appState.startScreen);
    b.i32(appState.battleResult[0]);
    b.i32(appState.carrySwitches);
    b.u16(appState.carriedSwitches);
    b.bytes(appState.battleTimeText, sizeof appState.battleTimeText);
    b.bytes(appState.nextMapName, sizeof appState.nextMapName);
    b.bytes(appState.afterBattleText, sizeof appState.afterBattleText);
    b.record(appState.gameSetup);
    b.record(appState.mapInfo);
    b.i32(rnd ? rnd->draws() : 0);
    b.zeros(kAppStateBytes - (b.size() - start));
}

void readAppState(tSaveCursor& in) {
    const size_t start = in.at;
    tAppState& a = appState;
    // A battle started from a save opens the menu on the screen the front
    // end chose for it; the stored one may be no screen the menu leaves.
    const int32_t startScreen = in.i32();
    if (!in.atBattleStart) a.startScreen = startScreen;
    a.battleResult[0] = in.i32();
    a.carrySwitches = in.i32();
    a.carriedSwitches = in.u16();
    in.bytes(a.battleTimeText, sizeof a.battleTimeText);
    in.bytes(a.nextMapName, sizeof a.nextMapName);
    in.bytes(a.afterBattleText, sizeof a.afterBattleText);
    a.battleTimeText[sizeof a.battleTimeText - 1] = 0;
    a.nextMapName[sizeof a.nextMapName - 1] = 0;
    a.afterBattleText[sizeof a.afterBattleText - 1] = 0;
    tGameSetup setup;
    tMapInfo map;
    in.bytes(&setup, sizeof setup);
    in.bytes(&map, sizeof map);
    const int32_t draws = in.i32();
    if (!in.atBattleStart) {
        // The set-up's texts are the stored ones, cut to their fields.
        setup.mapFile[sizeof setup.mapFile - 1] = 0;
        setup.saveName[sizeof setup.saveName - 1] = 0;
        a.gameSetup = setup;
        a.mapInfo = map;
        a.isHost = 1;
    }
    if (rnd) rnd->setDraws(draws);
    in.at = start + kAppStateBytes;
}

// The set-up and the map summary an in-battle load copies into the
// application state pass the header's own check: their texts end inside
// their fields and the slots index inside their tables. They are also the
// header's own: the header chose how the save loads (in place or as another
// battle), so a body of another set-up would play rules its header hid.
bool checkAppState(tSaveCursor& in) {
    constexpr size_t kFieldsBeforeSetup = 3 * 4 + 2 + sizeof appState.battleTimeText + sizeof appState.nextMapName +
                                          sizeof appState.afterBattleText;
    static_assert(kFieldsBeforeSetup + sizeof(tGameSetup) + sizeof(tMapInfo) + 4 <= kAppStateBytes);
    const size_t start = in.at;
    if (!in.fits(kAppStateBytes)) return in.refuse("its application state is cut short");
    tGameSetup setup;
    tMapInfo map;
    in.at = start + kFieldsBeforeSetup;
    in.bytes(&setup, sizeof setup);
    in.bytes(&map, sizeof map);
    in.at = start + kAppStateBytes;
    if (std::string why = setupAndMapRefusal(setup, map); !why.empty()) return in.refuse(std::move(why));
    if (in.header)
        if (std::string why = setupDiffersFromHeader(setup, map, *in.header); !why.empty())
            return in.refuse(std::move(why));
    return in.ok();
}

// The battle information carries the wind and the pass phases, which the
// world keeps in its own records.
void fillSyncedBatInfo(tBatInfo& info) {
    info.windDir = wind.windDir;
    info.windForce = wind.windStrength;
    info.windDirTarget = wind.windDirGoal;
    info.windForceTarget = wind.windStrengthGoal;
    info.windDirDelay = wind.windDirDelay;
    info.windForceDelay = wind.windStrengthDelay;
    info.stepPhase = passPhases.stepPhase;
    info.phaseSlow = passPhases.movePhase;
    info.phaseAnim = passPhases.animPhase;
    info.phaseFast = passPhases.bobPhase;
    info.targetQuarter = passPhases.targetPhase;
    info.countTo32 = passPhases.moveCount;
    info.countTo2 = passPhases.bobCount;
    info.countTo4 = passPhases.animCount;
    const tMissileList& missiles = battleMissiles();
    info.missileCount = missiles.count;
    for (int i = 0; i < kMaxMissiles; ++i) {
        info.missileIds[i] = missiles.ids[i];
        info.missileMarks[i] = missiles.values[i];
    }
}

void takeSyncedBatInfo(const tBatInfo& info) {
    wind.windDir = info.windDir;
    wind.windStrength = info.windForce;
    wind.windDirGoal = info.windDirTarget;
    wind.windStrengthGoal = info.windForceTarget;
    wind.windDirDelay = info.windDirDelay;
    wind.windStrengthDelay = info.windForceDelay;
    passPhases.stepPhase = info.stepPhase;
    passPhases.movePhase = info.phaseSlow;
    passPhases.animPhase = info.phaseAnim;
    passPhases.bobPhase = info.phaseFast;
    passPhases.targetPhase = info.targetQuarter;
    passPhases.moveCount = info.countTo32;
    passPhases.bobCount = info.countTo2;
    passPhases.animCount = info.countTo4;
    tMissileList& missiles = battleMissiles();
    missiles = {};
    missiles.count = info.missileCount;
    for (int i = 0; i < info.missileCount; ++i) {
        missiles.ids[i] = info.missileIds[i];
        missiles.values[i] = info.missileMarks[i];
    }
}

void writeSelection(ByteBuffer& b, const tInterf& v) {
    b.i32(v.selectionKind);
    b.u16(v.selectionSingle);
    b.i32(v.selectionCount);
    b.bytes(v.selectionIds, sizeof v.selectionIds);
    b.i32(v.partnerCount);
    b.bytes(v.partnerIds, sizeof v.partnerIds);
    b.bytes(v.selectVoiceCursor, sizeof v.selectVoiceCursor);
    b.bytes(v.orderVoiceCursor, sizeof v.orderVoiceCursor);
    b.bytes(v.attackVoiceCursor, sizeof v.attackVoiceCursor);
    for (int32_t flag : {v.fogOfWar, v.objectDebugEnabled, v.ownUnitsInvulnerable, v.revealMap, v.debugOverlayMode,
                         v.fastOwnWork})
        b.i32(flag);
}

constexpr size_t kSelectionBytes = 4 + 2 + 4 + 2 * kMaxSelection + 4 + 2 * kMaxSelection + 3 * 52 + 6 * 4;

bool checkSelection(tSaveCursor& in) {
    if (!in.fits(kSelectionBytes)) return in.refuse("its selection is cut short");
    const size_t start = in.at;
    in.at = start + 6;
    const int32_t count = in.i32();
    in.at = start + 10 + 2 * kMaxSelection;
    const int32_t partners = in.i32();
    in.at = start + kSelectionBytes;
    if (count < 0 || count > kMaxSelection)
        return in.refuse("its selection count " + std::to_string(count) + " lies outside 0 .. " + std::to_string(kMaxSelection));
    if (partners < 0 || partners > kMaxSelection)
        return in.refuse("its partner count " + std::to_string(partners) + " lies outside 0 .. " + std::to_string(kMaxSelection));
    return true;
}

void readSelection(tSaveCursor& in, tInterf& v) {
    v.selectionKind = in.i32();
    v.selectionSingle = in.u16();
    v.selectionCount = in.i32();
    in.bytes(v.selectionIds, sizeof v.selectionIds);
    v.partnerCount = in.i32();
    in.bytes(v.partnerIds, sizeof v.partnerIds);
    in.bytes(v.selectVoiceCursor, sizeof v.selectVoiceCursor);
    in.bytes(v.orderVoiceCursor, sizeof v.orderVoiceCursor);
    in.bytes(v.attackVoiceCursor, sizeof v.attackVoiceCursor);
    for (int32_t* flag : {&v.fogOfWar, &v.objectDebugEnabled, &v.ownUnitsInvulnerable, &v.revealMap,
                          &v.debugOverlayMode, &v.fastOwnWork})
        *flag = in.i32();
}

// The stored map must be the running one: its sides within 1..256 and equal
// to the battle map's (a save of another map starts its own battle).
bool mapSidesFit(const tSaveCursor& in, int32_t w, int32_t h) {
    if (w < 1 || h < 1 || w > kSaveMaxMapSide || h > kSaveMaxMapSide) return false;
    return !battleMap || in.otherBattle || (w == battleMap->width && h == battleMap->height);
}

// Why mapSidesFit refused the sides.
std::string mapSidesRefusal(int32_t w, int32_t h) {
    return "its map sides " + std::to_string(w) + " x " + std::to_string(h) +
           " lie outside 1 .. 256 or are not the running map's";
}

// The map a check bounds the block by: the running battle's, unless there is
// none or the save is of another battle.
const cBattleMap* checkedMap(const tSaveCursor& in) { return in.otherBattle ? nullptr : battleMap; }

// --- block 19: objects ---------------------------------------------------------------

constexpr uint8_t kNoHeading = 0xFF;

bool isBuilding(const tObject& o) { return typeInfoOrEmpty(o.tipo).kind == TYPEKIND_BUILDING; }

void writeObject(ByteBuffer& b, uint16_t id, bool unit) {
    const tObject& o = objectPool[id];
    b.u16(id);
    uint8_t record[kObjectRecordBytes];
    writeObjectRecord(o, record);
    b.bytes(record, sizeof record);
    if (!unit || isBuilding(o)) return;
    int entry = kNoHeading, exit = kNoHeading;
    if (!moveGrid || !moveGrid->findMoveTableIndex(o.get<uint32_t>(OFS_MOVE_ENTRY), typeInfoOrEmpty(o.tipo).speedClass,
                                                   entry, exit))
        entry = exit = kNoHeading;
    b.u8(uint8_t(entry));
    b.u8(uint8_t(exit));
}

// One list's records: each id the one the stored links name next, each
// record's fixed fields in range.
bool checkObjectChain(tSaveCursor& in, const cObjectLists& lists, uint16_t head, int32_t count, bool unit) {
    uint16_t expected = head;
    for (int32_t i = 0; i < count; ++i) {
        const std::string what = std::string(unit ? "unit" : "effect") + " record " + std::to_string(i);
        const uint16_t id = in.u16();
        if (!in.ok()) return in.refuse(what + " is cut short");
        if (id != expected || !isObjectIdInRange(id))
            return in.refuse(what + ": its id " + std::to_string(id) + " is not the " + std::to_string(expected) +
                             " its list links next");
        uint8_t record[kObjectRecordBytes];
        if (!in.bytes(record, sizeof record)) return in.refuse(what + " is cut short");
        auto o = std::make_unique<tObject>();
        readObjectRecord(record, *o);
        // An effect's bytes 81..84 hold its source and target, or, by its
        // kind, a cell, a radius or a damage: the effect's own code reads them.
        if (!unit) o->set<uint32_t>(OFS_FX_SOURCE, 0);
        if (const char* field = fixedFieldFault(*o, !unit))
            return in.refuse(what + " (object " + std::to_string(id) + "): " + field + " lies outside its range");
        if (unit) in.savedUnits[id] = 1;
        if (unit && !isBuilding(*o)) {
            const uint8_t entry = in.u8(), exit = in.u8();
            const bool none = entry == kNoHeading && exit == kNoHeading;
            if (!in.ok()) return in.refuse(what + " is cut short");
            if (!none && (entry > 7 || exit > 7))
                return in.refuse(what + " (object " + std::to_string(id) + "): its move headings lie outside 0 .. 7");
        }
        expected = lists.link(id);
    }
    if (expected != 0) return in.refuse(std::string("its list of ") + (unit ? "units" : "effects") +
                                        " links on past its count of " + std::to_string(count));
    return in.ok();
}

void loadObjectChain(tSaveCursor& in, int32_t count, bool unit) {
    for (int32_t i = 0; i < count; ++i) {
        const uint16_t id = in.u16();
        uint8_t record[kObjectRecordBytes];
        in.bytes(record, sizeof record);
        readObjectRecord(record, objectPool[id]);
        // The record carries its move-table entry; the two headings only
        // confirm it, so they are read past.
        if (unit && !isBuilding(objectPool[id])) in.skip(2);
    }
}

// --- block 22: command queue ---------------------------------------------------------

constexpr size_t kQueuedOrderBytes = 10;

}  // namespace

// --- block 1 ---------------------------------------------------------------------------

bool savePlayersBlock(cSaveBody& out) {
    if (!players || players->count() < 1) return false;
    const int32_t n = players->count();
    ByteBuffer b;
    b.i32(n);
    b.bytes(players->nodes(), kNodeBytes);
    b.u16(players->nodeFreeHead());
    b.i32(players->localPlayer());
    b.i32(players->localController());
    for (int32_t p = 0; p < n; ++p) {
        uint8_t bytes[sizeof(tPlayerInfo)];
        encodePlayerInfo(*players->info(p), bytes);
        b.bytes(bytes, sizeof bytes);
    }
    for (int32_t p = 0; p < n; ++p) b.record(*players->state(p));
    return append(out, b);
}

bool checkPlayersBlock(tSaveCursor& in) {
    tStoredPlayers& s = storedPlayersScratch();
    if (!readPlayers(in, s)) return false;
    const char* fault = savedPlayersFault(s.saved);
    return *fault == 0 || in.refuse(fault);
}

bool loadPlayersBlock(tSaveCursor& in) {
    tStoredPlayers& s = storedPlayersScratch();
    if (!readPlayers(in, s) || !players) return false;
    if (in.atBattleStart) keepStartRecords(s);
    return players->restore(s.saved) == 1;
}

// --- block 2 ---------------------------------------------------------------------------

bool saveCellsBlock(cSaveBody& out) {
    if (!battleMap || !cellGrid || !batInfo || !interf) return false;
    const int32_t w = battleMap->width, h = battleMap->height;
    ByteBuffer b;
    b.i32(w);
    b.i32(h);
    for (int32_t x = 0; x < w; ++x)
        for (int32_t y = 0; y < h; ++y) b.u32(cellGrid->word(x, y));
    tBatInfo info = *batInfo;
    fillSyncedBatInfo(info);
    uint8_t bytes[kBatInfoBytes];
    writeBatInfo(info, bytes);
    b.bytes(bytes, sizeof bytes);
    writeAppState(b);
    // The view: the scroll origin in cells and pixels, no lock, eight words.
    // A battle without a screen has no view: its save says so with -1.
    const int32_t sx = videoControl ? videoControl->scrollCellX : kNoView;
    const int32_t sy = videoControl ? videoControl->scrollCellY : kNoView;
    for (int32_t value : {sx, sy, sx * 48, sy * 24}) b.i32(value);
    for (size_t i = 4; i < kViewInts; ++i) b.i32(0);
    writeSelection(b, *interf);
    return append(out, b);
}

bool checkCellsBlock(tSaveCursor& in) {
    const int32_t w = in.i32(), h = in.i32();
    if (!in.ok()) return in.refuse("its map sides are cut short");
    if (!mapSidesFit(in, w, h)) return in.refuse(mapSidesRefusal(w, h));
    if (!in.skip(size_t(w) * size_t(h) * 4)) return in.refuse("its cells are cut short");
    tBatInfo info;
    const uint8_t* bytes = in.in.at(in.at, kBatInfoBytes);
    if (!bytes) return in.refuse("its battle information is cut short");
    if (!readBatInfo(bytes, kBatInfoBytes, info)) return in.refuse("its battle information record is refused");
    in.at += kBatInfoBytes;
    if (!checkAppState(in)) return false;
    if (!in.skip(kViewInts * 4)) return in.refuse("its view is cut short");
    return checkSelection(in);
}

bool loadCellsBlock(tSaveCursor& in) {
    if (!battleMap || !cellGrid || !batInfo || !interf) return false;
    if (in.header) {
        appState.gameSetup.randomSeed = in.header->seed;
        if (rnd) rnd->setSeed(in.header->seed);
    }
    appState.gameSetup.fromSave = 1;
    const int32_t w = in.i32(), h = in.i32();
    for (int32_t x = 0; x < w; ++x)
        for (int32_t y = 0; y < h; ++y) cellGrid->setWord(x, y, in.u32());
    tBatInfo info;
    readBatInfo(in.in.at(in.at, kBatInfoBytes), kBatInfoBytes, info);
    in.at += kBatInfoBytes;
    // This machine's own fields stay: its statistics, its frame counts and
    // whether it is leaving.
    info.netStats = batInfo->netStats;
    info.quit = batInfo->quit;
    *batInfo = info;
    takeSyncedBatInfo(info);
    // The world's list is the one the battle plays with; the block's copy
    // is only the file's.
    batInfo->missileCount = 0;
    std::memset(batInfo->missileIds, 0, sizeof batInfo->missileIds);
    std::memset(batInfo->missileMarks, 0, sizeof batInfo->missileMarks);
    readAppState(in);
    const int32_t sx = in.i32(), sy = in.i32();
    in.skip((kViewInts - 2) * 4);
    // A load from the menu reads the view before the battle's screen opens;
    // a save without a view opens where a new battle does, on the player's start.
    if (sx < 0 || sy < 0) viewOnLocalStart();
    else if (videoControl) videoControl->scrollTo(sx, sy);
    else keepSavedView(sx, sy);
    readSelection(in, *interf);
    return in.ok();
}

// --- block 19 --------------------------------------------------------------------------

bool saveObjectsBlock(cSaveBody& out) {
    if (!objectLists) return false;
    ByteBuffer b;
    uint8_t lists[cObjectLists::kSavedBytes];
    objectLists->save(lists);
    b.bytes(lists, sizeof lists);
    // Along the links: the walks' own cursors stay where they are.
    for (uint16_t id = objectLists->topoAllocUnit(); id != 0; id = objectLists->link(id)) writeObject(b, id, true);
    for (uint16_t id = objectLists->topoAllocFx(); id != 0; id = objectLists->link(id)) writeObject(b, id, false);
    return append(out, b);
}

bool checkObjectsBlock(tSaveCursor& in) {
    const uint8_t* bytes = in.in.at(in.at, cObjectLists::kSavedBytes);
    if (!bytes) return in.refuse("its object lists are cut short");
    auto lists = std::make_unique<cObjectLists>();
    if (!lists->load(bytes, cObjectLists::kSavedBytes))
        return in.refuse("its object lists are refused: a link, a head or a count lies outside the pool");
    if (lists->units() + lists->effects() > kSaveMaxObjects)
        return in.refuse("its " + std::to_string(lists->units()) + " units and " + std::to_string(lists->effects()) +
                         " effects pass the pool's 4094 objects");
    in.at += cObjectLists::kSavedBytes;
    in.savedUnits.assign(kObjectPoolSize, 0);
    return checkObjectChain(in, *lists, lists->topoAllocUnit(), lists->units(), true) &&
           checkObjectChain(in, *lists, lists->topoAllocFx(), lists->effects(), false);
}

bool loadObjectsBlock(tSaveCursor& in) {
    if (!objectLists || !objectLists->load(in.in.at(in.at, cObjectLists::kSavedBytes), cObjectLists::kSavedBytes))
        return false;
    in.at += cObjectLists::kSavedBytes;
    loadObjectChain(in, objectLists->units(), true);
    loadObjectChain(in, objectLists->effects(), false);
    return in.ok();
}

// --- block 22 --------------------------------------------------------------------------

bool saveCommandQueueBlock(cSaveBody& out) {
    if (!orderQueue || !multi) return false;
    ByteBuffer b;
    b.i32(orderQueue->count());
    for (uint16_t unit = 1; unit < kObjectPoolSize; ++unit)
        orderQueue->forEach(unit, [&](const tOrder& order, bool holdsRef) {
            b.record(order);
            b.u16(unit);
            // The game rebuilds the links itself; the word keeps whether the
            // order holds its target's reference, which the object records count.
            b.u16(holdsRef ? 1 : 0);
        });
    b.i32(multi->tickSyncAtual);
    b.i32(multi->tickObjAtual);
    return append(out, b);
}

namespace {

// A unit of the saved objects block (any id in range when the block was not
// checked before).
bool isSavedUnit(const tSaveCursor& in, uint16_t id) {
    if (!isObjectIdInRange(id)) return false;
    return in.savedUnits.size() != size_t(kObjectPoolSize) || in.savedUnits[id] != 0;
}

// A waiting order is checked as the command layer checks one received from
// another machine: a code of the order table for a unit of the battle. Its
// target, cell and route are checked as a received order's are, when it
// starts. Only the file says whether it holds its target's reference: an
// order that holds one names a unit, as the queue itself takes one only then.
const char* queuedOrderFault(const tSaveCursor& in, const tOrder& order, uint16_t unit, uint16_t holdsRef) {
    if (!isSavedUnit(in, unit)) return "a waiting order belongs to no unit";
    if (orderCode(order.order) >= kOrderCodeCount) return "a waiting order has no code of the order table";
    if (holdsRef > 1) return "a waiting order's reference word is neither 0 nor 1";
    if (holdsRef == 1 && (!orderHoldsReference(orderCode(order.order)) || order.obj == 0 || !isSavedUnit(in, order.obj)))
        return "a waiting order holds a reference to no unit";
    return nullptr;
}

}  // namespace

bool checkCommandQueueBlock(tSaveCursor& in) {
    const int32_t q = in.i32();
    if (!in.ok()) return in.refuse("its order count is cut short");
    if (q < 0 || q > kMaxQueuedOrders)
        return in.refuse("its order count " + std::to_string(q) + " lies outside 0 .. " + std::to_string(kMaxQueuedOrders));
    if (!in.fits(size_t(q) * kQueuedOrderBytes + 8)) return in.refuse("its waiting orders are cut short");
    int32_t perUnit[kObjectPoolSize] = {};
    for (int32_t i = 0; i < q; ++i) {
        tOrder order;
        in.bytes(&order, sizeof order);
        const uint16_t unit = in.u16();
        const uint16_t ref = in.u16();
        if (const char* fault = queuedOrderFault(in, order, unit, ref)) return in.refuse(fault);
        if (++perUnit[unit] > kMaxContOrders) return in.refuse("a unit waits on more orders than it may");
    }
    const int32_t turn = in.i32(), tick = in.i32();
    if (turn < 1) return in.refuse("its turn " + std::to_string(turn) + " is below 1");
    if (tick < 1) return in.refuse("its tick " + std::to_string(tick) + " is below 1");
    return in.ok();
}

bool loadCommandQueueBlock(tSaveCursor& in) {
    if (!orderQueue || !multi) return false;
    orderQueue->reset();
    const int32_t q = in.i32();
    for (int32_t i = 0; i < q; ++i) {
        tOrder order;
        in.bytes(&order, sizeof order);
        const uint16_t unit = in.u16();
        const bool holdsRef = in.u16() != 0;
        if (!orderQueue->restoreOrder(unit, order, holdsRef)) return false;
    }
    multi->tickSyncAtual = in.i32();
    multi->tickObjAtual = in.i32();
    return in.ok();
}

// --- block 23 --------------------------------------------------------------------------

namespace {
// The minimap's layout, blinking dots, markers, pings and the last event
// belong to this machine's screen: zeros in the file, rebuilt by the screen.
constexpr size_t kMinimapLayoutBytes = 4 * 4;
constexpr size_t kLocalAlertBytes = 4096 + 48 + 120;
constexpr size_t kBattleMapTailBytes = 3 * 4;
}  // namespace

bool saveBattleMapBlock(cSaveBody& out) {
    if (!battleMap) return false;
    const cBattleMap& m = *battleMap;
    ByteBuffer b;
    for (int32_t value : {m.terrainSet, m.width, m.height}) b.i32(value);
    b.zeros(kMinimapLayoutBytes + kLocalAlertBytes);
    for (int32_t value : {m.maxAbo, m.numAbo, m.perAbo, m.revoltAbo, m.xAbo, m.yAbo, m.wAbo, m.hAbo}) b.i32(value);
    b.zeros(kBattleMapTailBytes);
    return append(out, b);
}

namespace {

// The critters' cap, count and rates are never below zero in a battle; the
// area they spawn in lies inside the map (a location or the map less its
// border), so adding a draw of its width to its corner stays a cell.
bool checkCritterFields(tSaveCursor& in, int32_t mapWidth, int32_t mapHeight) {
    int32_t v[8];
    for (int32_t& value : v) value = in.i32();
    if (!in.ok()) return in.refuse("its critters' fields are cut short");
    static const char* const kWhy[8] = {
        "its field maxAbo is out of range", "its field numAbo is out of range",   "its field perAbo is out of range",
        "its field revoltAbo is out of range", "its field xAbo is out of range", "its field yAbo is out of range",
        "its field wAbo is out of range", "its field hAbo is out of range"};
    for (int k = 0; k < 8; ++k)
        if (v[k] < 0) return in.refuse(kWhy[k]);
    // 64-bit sums: each side may be near 2^31 in a damaged file.
    if (v[4] > mapWidth) return in.refuse(kWhy[4]);
    if (v[5] > mapHeight) return in.refuse(kWhy[5]);
    if (int64_t(v[4]) + v[6] > mapWidth) return in.refuse(kWhy[6]);
    if (int64_t(v[5]) + v[7] > mapHeight) return in.refuse(kWhy[7]);
    return true;
}

}  // namespace

bool checkBattleMapBlock(tSaveCursor& in) {
    const int32_t terrain = in.i32(), w = in.i32(), h = in.i32();
    if (!in.ok()) return in.refuse("its terrain set and sides are cut short");
    if (terrain < 0 || terrain > 1)
        return in.refuse("its terrain set " + std::to_string(terrain) + " lies outside 0 .. 1");
    if (!mapSidesFit(in, w, h)) return in.refuse(mapSidesRefusal(w, h));
    const cBattleMap* map = checkedMap(in);
    if (map && terrain != map->terrainSet)
        return in.refuse("its terrain set " + std::to_string(terrain) + " is not the running map's");
    if (!in.skip(kMinimapLayoutBytes + kLocalAlertBytes)) return in.refuse("its minimap and alerts are cut short");
    // The running battle's map bounds the area; a check without one, the block's own sides.
    if (!checkCritterFields(in, map ? map->width : w, map ? map->height : h)) return false;
    return in.skip(kBattleMapTailBytes) || in.refuse("its tail is cut short");
}

bool loadBattleMapBlock(tSaveCursor& in) {
    if (!battleMap) return false;
    cBattleMap& m = *battleMap;
    in.skip(3 * 4 + kMinimapLayoutBytes + kLocalAlertBytes);
    for (int32_t* value : {&m.maxAbo, &m.numAbo, &m.perAbo, &m.revoltAbo, &m.xAbo, &m.yAbo, &m.wAbo, &m.hAbo})
        *value = in.i32();
    in.skip(kBattleMapTailBytes);
    rebuildMinimapAfterLoad();
    return in.ok();
}

// --- block 27 --------------------------------------------------------------------------

// The computer player's block is the body's last: it runs to the body's end.
bool saveComputerPlayerBlock(cSaveBody& out) {
    std::vector<uint8_t> bytes;
    if (ia) {
        ia->save(bytes);
    } else {
        ByteBuffer none;  // no computer player: an empty tail
        none.zeros(cIA::kSavedTailBytes);
        bytes = none.data();
    }
    if (!out.reserve(bytes.size())) return false;
    out.bytes.bytes(bytes);
    return true;
}

bool checkComputerPlayerBlock(tSaveCursor& in) {
    const size_t rest = in.at <= in.in.size() ? in.in.size() - in.at : 0;
    const uint8_t* bytes = in.in.at(in.at, rest);
    std::string why;
    if (!bytes) return in.refuse("the computer players' records are cut short");
    if (!cIA::checkSaved(bytes, rest, &why)) return in.refuse("the computer players' records: " + why);
    in.at += rest;
    return true;
}

bool loadComputerPlayerBlock(tSaveCursor& in) {
    const size_t rest = in.in.size() - in.at;
    const uint8_t* bytes = in.in.at(in.at, rest);
    in.at += rest;
    return !ia || ia->load(bytes, rest) == 1;
}

// --- the table -------------------------------------------------------------------------

const tSaveBlockEntry* saveBlockTable() {
    static const tSaveBlockEntry table[kSaveBlockCount] = {
        {1, "players", savePlayersBlock, checkPlayersBlock, loadPlayersBlock},
        {2, "cells and battle state", saveCellsBlock, checkCellsBlock, loadCellsBlock},
        kMarketSaveBlock,
        kIntelligenceSaveBlock,
        kResearchSaveBlock,
        kGhostBuildingsSaveBlock,
        kUnitGroupsSaveBlock,
        kBookmarkSaveBlock,
        kPowerGridSaveBlock,
        kEconomySaveBlock,
        kMessageBoxSaveBlock,
        kMaintenanceSaveBlock,
        kSightSpySaveBlock,
        kRouteSaveBlock,
        kRecipientSaveBlock,
        kMessageLineSaveBlock,
        kHistorySaveBlock,
        kClockSaveBlock,
        {19, "objects", saveObjectsBlock, checkObjectsBlock, loadObjectsBlock},
        kGuardSightSaveBlock,
        kMovementSaveBlock,
        {22, "command queue", saveCommandQueueBlock, checkCommandQueueBlock, loadCommandQueueBlock},
        {23, "battle map", saveBattleMapBlock, checkBattleMapBlock, loadBattleMapBlock},
        kTriggerSaveBlock,
        kLocationSaveBlock,
        kStatusBoxSaveBlock,
        {27, "computer player", saveComputerPlayerBlock, checkComputerPlayerBlock, loadComputerPlayerBlock},
    };
    return table;
}
