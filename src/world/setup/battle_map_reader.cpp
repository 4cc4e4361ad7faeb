// The map body reader: its checks at the boundary, then the terrain, heroes,
// objects by type, markers, locations, triggers and scenery.
#include "world/setup/battle_map_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/app_state.h"
#include "base/byte_codec.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "platform/files.h"
#include "world/combat/ability_energy.h"
#include "world/economy/base_regions.h"
#include "world/works/market.h"
#include "world/economy/research_tree.h"
#include "world/intel/reconnaissance.h"
#include "world/map/cell_grid.h"
#include "world/map/locations.h"
#include "world/map/map_header.h"
#include "world/map/map_size.h"
#include "world/life/object_creation.h"
#include "world/player_table.h"
#include "world/rules/trigger_data.h"
#include "world/rules/trigger_evaluation.h"
#include "world/setup/standard_start.h"
#include "world/sight/lista.h"

namespace {

// Types 1 and 31 are left out because they also take a cargo slot. createMapObject sends both
// sorts through createUnit, but writes a cargo amount only for isCarrierType.
bool isUnitType(int t) { return t == 0 || (t >= 2 && t <= 11) || (t >= 25 && t <= 30) || (t >= 32 && t <= 35) || t == 49 || t == 50; }
bool isCarrierType(int t) { return t == 1 || t == 31; }
bool isStoreType(int t) { return t == 12 || t == 15 || t == 36 || t == 39; }
bool isResourceType(int t) { return t == 16 || t == 17 || t == 40 || t == 41; }
// A type without table information answers false, so objectFault skips the footprint test for it.
bool isFixedType(int t) {
    const tTypeInfo* info = typeInfo(t);
    return info && info->kind != TYPEKIND_UNIT && !isEffectType(t);
}

// The object's own cell is column 3, row 4 of its footprint, hence the offsets. At (2, 10) a used
// cell in column 0 falls on x = 2 + 0 - 3 = -1, and the record is refused. Every nonzero footprint
// cell counts here, while canPlaceFootprint looks only at cells equal to 1.
bool footprintOnMap(int type, int x, int y, int w, int h) {
    const tTypeInfo* t = typeInfo(type);
    if (!t) return true;
    for (int k = 0; k < kFootprintColumns; ++k)
        for (int i = 0; i < kFootprintRows; ++i)
            if (t->footprint[k][i]) {
                const int cx = x + k - 3, cy = y + i - 4;
                if (cx < 0 || cy < 0 || cx >= w || cy >= h) return false;
            }
    return true;
}

// One object record against the map and the player count.
const char* objectFault(const tMapObject& r, int32_t playerCount, int w, int h) {
    // This test comes first so that the type lookups further down work with an id inside the
    // table.
    if (r.type >= kTypeCount) return "a type id beyond the type table";
    if (r.player >= playerCount && r.player != kNeutralPlayer) return "a player beyond the player count";
    if (r.x >= w || r.y >= h) return "a cell outside the map";
    // The byte holds two numbers: the trigger group in the low four bits and the hero record in
    // the high four. Each may be 0..7 or 15, so 0x2F means hero 2 with group value 15, while 0x08
    // is refused.
    if ((r.groups & 0xF) > 7 && (r.groups & 0xF) != 15) return "a trigger group beyond the groups";
    if ((r.groups >> 4) > 7 && (r.groups >> 4) != 15) return "a hero record beyond the records";
    // createMapObject uses the index to address one of three 32-bit amounts inside the object, at
    // 4 * index bytes. An index of 3 would write past them into other fields.
    if ((isCarrierType(r.type) || isStoreType(r.type)) && (r.index < 0 || r.index > 2))
        return "a cargo or store slot beyond its array";
    // A triggered decoration keeps its switch in a byte: a wider index would
    // quietly name another switch.
    if ((r.type == 340 || isDecorationType(r.type)) && uint8_t(r.value) != 0 && !tTriggerState::switchIndex(r.index))
        return "a decoration switch beyond the switch table";
    if (isFixedType(r.type) && !footprintOnMap(r.type, r.x, r.y, w, h)) return "a footprint leaving the map";
    return nullptr;
}

const char* markerFault(const tMapObject& r, int32_t playerCount, int w, int h) {
    if (r.type >= kTypeCount) return "a marker type beyond the type table";
    if (r.player >= playerCount && r.player != kNeutralPlayer) return "a marker player beyond the player count";
    if (r.x >= w || r.y >= h) return "a marker cell outside the map";
    // Only a marker of type 136 with a nonzero index is a reveal, where the value picks a radius.
    // With index 0 the value is an area byte instead, so it is not limited here.
    if (r.type == 136 && r.index != 0 && (r.value < 0 || r.value >= kMaskRadii)) return "a reveal radius beyond the shapes";
    return nullptr;
}

// The most objects the author's records can place in a battle of this game
// type: every object record of a scenario game (an absent player's only
// leaves some out), the sites and scenery that the built-in games keep, and
// the markers that are objects themselves.
bool recordMayPlace(const tMapObject& r, int gameType) {
    // The owner's presence is not tested, so the sum in checkBody is an upper bound:
    // createStandardObject still drops some of these records when their player is absent.
    return gameType == 0 || isResourceType(r.type) || r.type == 255 || r.type == 256 || r.type >= 63;
}
bool markerMayPlace(const tMapObject& r, int gameType) {
    // With another index the marker only reveals ground for a moment and takes no place in the
    // object pool. This must agree with what placeMarker creates, or the count in checkBody goes
    // wrong.
    if (r.type == 136) return r.index == 0;
    return gameType == 0 && (r.type == 79 || r.type == 205 || r.type == 187);
}

std::string overPool(int64_t objects) {
    return std::to_string(objects) + " objects, more than the " + std::to_string(cObjectLists::kCapacity) +
           " the object pool holds";
}

// False without a player table. The neutral player is not treated specially here, so callers that
// accept it test for it themselves.
bool playerPresent(int32_t p) { return players && players->hasRow(p) && players->kind(p) != PLKIND_NONE; }

}  // namespace

// Walks the file in its stored order and changes nothing in the running battle. readBody and its
// helpers decode the same bytes later without testing lengths again, so a new field read there
// needs its check here.
bool cBattleMapReader::checkBody(const uint8_t* bytes, size_t size, std::string& error) const {
    tMapHeader header;
    const char* reason = nullptr;
    // The comma expression stores the message and then yields false, so one statement both reports
    // and refuses. The same form is used throughout the reader.
    if (!decodeMapHeader(bytes, size, header, &reason)) return error = std::string("map header: ") + reason, false;
    const int32_t w = header.width, hh = header.height, pc = header.playerCount;
    const int32_t objects = header.objectCount, markers = header.markerCount;
    if (players && players->count() != pc) return error = "player count differs from the player table", false;
    if (!mapVoiceTableInside(header, int64_t(size))) return error = "voice table offset outside the file", false;
    tMapCursor c{ByteReader(bytes, size), size_t(mapHeroBlockOffset(header))};
    // The cursor already stands at the hero block. This asks that the file reaches that far, which
    // covers the player records and the terrain before it.
    if (!c.reader.fits(0, c.pos)) return error = "player records or terrain cut short", false;
    if (!c.skip(kHeroBlockBytes)) return error = "hero block cut short", false;
    // Dividing the remaining bytes avoids multiplying counts taken from the file, which could
    // overflow. With room for 10 records, 7 objects and 4 markers make 11 and are refused.
    if (size_t(objects) + size_t(markers) > c.remaining() / kMapObjectBytes)
        return error = "object and marker counts beyond the file", false;
    // Objects and markers lie in one run of equal records, objects first, and the message numbers
    // them through from 0. With 5 objects, "map object 6" is therefore the second marker.
    for (int32_t k = 0; k < objects + markers; ++k) {
        const tMapObject r = decodeMapObject(bytes + c.pos + size_t(k) * kMapObjectBytes);
        const char* fault = k < objects ? objectFault(r, pc, w, hh) : markerFault(r, pc, w, hh);
        if (fault) return error = std::string("map object ") + std::to_string(k) + ": " + fault, false;
    }
    // A map whose records cannot all be placed would start its battle with
    // the first that fit and without a word about the rest.
    if (!map_.fromSave) {
        // A saved game is exempt because readBody does not create objects from the records for it.
        int64_t placed = 0;
        for (int32_t k = 0; k < objects + markers; ++k) {
            const tMapObject r = decodeMapObject(bytes + c.pos + size_t(k) * kMapObjectBytes);
            placed += k < objects ? recordMayPlace(r, map_.gameType) : markerMayPlace(r, map_.gameType);
        }
        if (placed > cObjectLists::kCapacity)
            return error = "its object and marker records place " + overPool(placed), false;
    }
    c.pos += size_t(objects + markers) * kMapObjectBytes;
    // The two blocks are loaded into local stores, which tests them in full without touching the
    // live ones. Locations must go first, since they leave the cursor at the trigger block. Other
    // game types never read these blocks.
    if (map_.gameType == 0) {
        cLocations probe;
        cTriggers probeTriggers;
        if (!probe.load(c, w, hh, error) || !probeTriggers.load(c, error)) return false;
    }
    return true;
}

bool cBattleMapReader::load(const std::string& path, std::string& error) {
    std::FILE* f = plat::openFile(path, "rb");
    if (!f) return error = "cannot open the map " + path, false;
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    // fread returns 0 both at the end of the file and on a failure, so only ferror tells them
    // apart. It has to be asked before fclose ends the stream.
    const bool readFailed = std::ferror(f) != 0;
    std::fclose(f);
    if (readFailed) return error = "cannot read the map " + path, false;
    if (!readBody(bytes.data(), bytes.size(), error)) return error = path + ": " + error, false;
    return true;
}

// Nothing of the old battle changes until the body check has passed. After that the steps build on
// each other: map size and terrain, then objects, rules or scenario data, and scenery last. A
// refusal by the pool test at the end comes when the old battle is already gone, so a caller
// cannot carry on with it after false.
bool cBattleMapReader::readBody(const uint8_t* bytes, size_t size, std::string& error) {
    if (!checkBody(bytes, size, error) || !cellGrid || !objectLists) {
        // checkBody gives its own reason. An error that is still empty means the bytes were
        // accepted but the cell grid or the object lists are missing.
        if (error.empty()) error = "no battle world to load into";
        return false;
    }
    tMapHeader header;
    // The result is not tested because checkBody has already decoded this header from the same
    // bytes.
    decodeMapHeader(bytes, size, header);
    // A new battle: what the last one logged once is logged again.
    resetSiteLogs();
    resetBaseRegionLogs();
    map_.loadReveals.clear();
    cellGrid->clear();
    map_.width = header.width;
    map_.height = header.height;
    map_.terrainSet = header.terrainSet;
    map_.voiceTableOffset = header.voiceTableOffset;
    static_assert(sizeof map_.mapId == sizeof header.mapId);
    std::memcpy(map_.mapId, header.mapId, sizeof map_.mapId);
    // Set before any object is created, because placement tests such as canPlaceFootprint ask this
    // size whether a cell is on the map.
    battleMapSize.set(map_.width, map_.height);
    const size_t objectStart = readTerrainAndHeroes(bytes, header);
    objectLists->reset();
    const size_t markerStart = objectStart + size_t(header.objectCount) * kMapObjectBytes;
    const size_t end = markerStart + size_t(header.markerCount) * kMapObjectBytes;
    if (!map_.fromSave) createOpeningObjects(bytes, header, objectStart, markerStart);
    // Game types 1..4 play by the built-in rules of their type.
    if (map_.gameType >= 1 && map_.gameType <= 4 && triggers) triggers->buildStandardRules(map_.gameType);
    if (map_.gameType == 0) readScenario(ByteReader(bytes, size), end, header, error);
    else useStandardSpawns();
    placeScenery();
    // The records fit, but with the standard start and the scenery the
    // battle's opening objects did not: refused as well, not played short.
    if (const int32_t refused = objectLists->refusedAllocations(); refused > 0) {
        // Objects placed plus objects refused give the number the map asked for: 900 units, 100
        // effects and 5 refusals are reported as 1005.
        error = "its objects, standard start and scenery come to " +
                overPool(int64_t(objectLists->units()) + objectLists->effects() + refused);
        return false;
    }
    map_.numAbo = 0;
    // The area starts at (1, 1) and is two cells smaller than the map each way, which leaves out a
    // one-cell border. A map 128 wide gives 126.
    map_.xAbo = map_.yAbo = 1;
    map_.wAbo = map_.width - 2;
    map_.hAbo = map_.height - 2;
    return true;
}

// Returns the offset of the first object record. Terrain takes two bytes per cell, so a 64 by 64
// map moves pos on by 8192 bytes to the hero block, which follows directly.
size_t cBattleMapReader::readTerrainAndHeroes(const uint8_t* bytes, const tMapHeader& header) {
    size_t pos = size_t(mapTerrainOffset(header));
    // Rows of the file (y outer, x inner) go to the x-major plane.
    for (int y = 0; y < map_.height; ++y)
        for (int x = 0; x < map_.width; ++x, pos += 2) cellGrid->setTerrain(x, y, loadLe<uint16_t>(bytes + pos));
    // loadHeroes clears the trigger groups and the heroes' unit ids, so it must run before
    // createMapObject enters units in them.
    if (triggers) triggers->loadHeroes(bytes + pos);
    return pos + kHeroBlockBytes;
}

void cBattleMapReader::createOpeningObjects(const uint8_t* bytes, const tMapHeader& header, size_t objectStart,
                                            size_t markerStart) {
    // Research states come first: objects start charged by what is done.
    if (researchTree) researchTree->resetForBattle(map_.gameType == 0 ? 0 : 1);
    // Only a scenario game takes the market from the map header. The other types pass null.
    if (market) market->resetForBattle(map_.gameType == 0 ? header.market : nullptr);
    // Built-in rules start every seated player alike, whatever the map's
    // author gave its records; a headless run without slots keeps them.
    if (map_.gameType != 0 && players && appState.gameSetup.slotCount > 0) players->setupMultiplayer();
    for (int32_t k = 0; k < header.objectCount; ++k) {
        const tMapObject r = decodeMapObject(bytes + objectStart + size_t(k) * kMapObjectBytes);
        if (map_.gameType == 0) createMapObject(r);
        else createStandardObject(r);
    }
    // Pass 0 creates the marker objects and adds the revealed sight, and pass 1 takes that sight
    // away again. Every reveal is thus in place before the first one is withdrawn.
    for (int pass = 0; pass < 2; ++pass)
        for (int32_t k = 0; k < header.markerCount; ++k)
            placeMarker(decodeMapObject(bytes + markerStart + size_t(k) * kMapObjectBytes), pass);
    // Comes after the marker passes because markers of type 137 write the players' start cells.
    if (map_.gameType != 0 && players) {
        players->shuffleStarts();
        cStandardStart(map_).run();
    }
    learnInitialSites();
}

void cBattleMapReader::readScenario(const ByteReader& in, size_t at, const tMapHeader& header, std::string& error) {
    // A cap below zero spawns nothing, as zero does; kept at zero so a saved battle's check accepts it.
    map_.maxAbo = std::max(0, header.maxAbo);
    map_.perAbo = kSpawnRates[header.spawnRate];
    map_.revoltAbo = kRevoltRates[header.revoltRate];
    std::memcpy(map_.introVideo, header.introVideo, sizeof map_.introVideo);
    std::memcpy(map_.outroVideo, header.outroVideo, sizeof map_.outroVideo);
    // Starts right behind the last marker record. A missing live store still has its block read
    // into a local one, because the triggers begin where the locations leave the cursor.
    tMapCursor c{in, at};
    cLocations scratchLocations;
    cTriggers scratchTriggers;
    // Checked with the body; these loads cannot fail now.
    (locations ? *locations : scratchLocations).load(c, map_.width, map_.height, error);
    (triggers ? *triggers : scratchTriggers).load(c, error);
    // allocate clears all switches, so the carried ones, 240..255, are set only once the triggers
    // are loaded.
    if (triggers) presetCarriedSwitches(*triggers, appState.gameSetup.campaignTrack, appState.mapInfo.fileName);
}

void cBattleMapReader::useStandardSpawns() {
    map_.maxAbo = 5;
    map_.perAbo = 3333;
    map_.revoltAbo = 0;
    // Empties both names so that no video of an earlier scenario stays set.
    map_.introVideo[0] = map_.outroVideo[0] = 0;
}

// Picks the creating call by type, then applies what the record adds: amounts, hit points, energy,
// trigger group and hero number. An id of 0 means that nothing was created, and the record is then
// dropped.
void cBattleMapReader::createMapObject(const tMapObject& r) {
    const int t = r.type;
    // The neutral player owns the author's scenery and sites; it is always there.
    const bool present = playerPresent(r.player) || r.player == kNeutralPlayer;
    if (!present) {
        // Absent players' resource buildings leave bare neutral sites.
        if (isResourceType(t))
            createSite(255, kNeutralPlayer, r.x, r.y, 0, uint8_t(r.index), uint8_t(r.value), false);
        return;
    }
    uint16_t id = 0;
    const int hero = r.groups >> 4;
    if (isUnitType(t) || isCarrierType(t) || (t >= 54 && t <= 62)) {
        // Types 54..61 go to the neutral player whatever owner the record names. Type 62, the
        // flag, keeps its owner, which checkFlagAreas needs to tell whose flag was taken.
        tUnitSpawn s{t, (t >= 54 && t <= 61) ? kNeutralPlayer : r.player, r.x, r.y, hero};
        id = createUnit(s);
        if (id && isCarrierType(t)) objectPool[id].set<int32_t>(OFS_UNIT_KIND + 4 * size_t(r.index), r.value);
    } else if (isStoreType(t) || (t >= 13 && t <= 24 && !isResourceType(t)) || t == 37 || t == 38 ||
               (t >= 42 && t <= 48 && t != 45)) {
        id = createBuilding(t, r.player, r.x, r.y, true);
        if (id && isStoreType(t)) {
            objectPool[id].set<int32_t>(OFS_STORED + 4 * size_t(r.index), r.value);
            objectPool[id].set<uint8_t>(OFS_REFINE_KIND, uint8_t(r.index));
        }
    } else if (isResourceType(t)) {
        id = createSite(t, r.player, r.x, r.y, 0, uint8_t(r.index), uint8_t(r.value), true);
    } else if (t == 45) {
        id = createSite(45, r.player, r.x, r.y, 0, 2, 100, true);
    } else if (t == 255) {
        id = createSite(255, r.player, r.x, r.y, 0, uint8_t(r.index), uint8_t(r.value), false);
    } else if (t == 256) {
        id = createSite(256, r.player, r.x, r.y, r.value, 2, uint8_t(r.index), false);
    } else {
        // For type 340 the value holds two things: the upper 16 bits go to createDoodad and the
        // low byte becomes the triggered mark below. A value of 0x00030001 gives 3 and 1.
        id = createDoodad(t, r.player, r.x, r.y, t == 340 ? (r.value >> 16) : 0);
        if (id && (t == 340 || isDecorationType(t))) {
            objectPool[id].set<uint8_t>(OFS_DD_TRIGGERED, uint8_t(r.value));
            objectPool[id].set<uint8_t>(OFS_DD_SWITCH, uint8_t(r.index));
        }
    }
    if (id == 0) return;
    tObject& o = objectPool[id];
    // The record can only lower the hit points, and 0 leaves them alone. A record of 500 on an
    // object created with 300 keeps 300.
    if (r.hp && o.hp > r.hp) o.hp = r.hp;
    const tTypeInfo& info = *o.info();
    // Energy is kept in the upper 16 bits of sp, so 50 is stored as 3276800. The shift is done
    // unsigned so that a large value does not overflow a signed one. The research states must
    // already be reset, as createOpeningObjects does first.
    if (info.abilityCost != 0xFFFF && abilityResearched(o)) o.sp = int32_t(uint32_t(r.energy) << 16);
    const bool critterOrFlag = t >= 54 && t <= 62;
    if (!critterOrFlag && t < 52) bookCreatedObject(id, o.player);
    if (triggers) {
        triggers->addGroupUnit(r.groups & 0xF, id);
        triggers->setHeroUnit(hero, id);
    }
}

// Units and buildings of the records are passed over, since cStandardStart provides the opening in
// these games. Resource buildings become bare neutral sites that keep both kind bytes, so their
// owner need not be present.
void cBattleMapReader::createStandardObject(const tMapObject& r) {
    const int t = r.type;
    if (isResourceType(t) || t == 255) {
        createSite(255, kNeutralPlayer, r.x, r.y, 0, uint8_t(r.index), uint8_t(r.value), false);
    } else if (t == 256) {
        if (playerPresent(r.player) || r.player == kNeutralPlayer)
            createSite(256, r.player, r.x, r.y, r.value, 2, uint8_t(r.index), false);
    } else if (t >= 63 && (playerPresent(r.player) || r.player == kNeutralPlayer)) {
        createDoodad(t, r.player, r.x, r.y, 0);
    }
}

void cBattleMapReader::placeMarker(const tMapObject& r, int pass) {
    if (!playerPresent(r.player) && r.player != kNeutralPlayer) return;
    const bool reveal = r.type == 136 && r.index != 0;
    // Sight is changed only for reveals whose owner is allied to the local player. Another
    // player's reveal matches no branch below and does nothing.
    const bool revealForUs = reveal && lista && players && players->relation(r.player, PLAYER_LOCAL) == STATUS_ALLY;
    if (pass == 1) {
        // The revealed area was seen once; it falls back to fog.
        if (revealForUs) lista->removeSight(r.x, r.y, r.value, kFullDisc);
        return;
    }
    if ((r.type == 79 || r.type == 205) && map_.gameType == 0) {
        tFxSpawn s;
        s.type = s.kind = r.type;
        s.x = r.x;
        s.y = r.y;
        // The middle of a cell 48 pixels wide and 24 high: cell (10, 10) gives (504, 252).
        s.xPix = int16_t(r.x * 48 + 24);
        s.yPix = int16_t(r.y * 24 + 12);
        s.player = r.player;
        // The counters rise only when the effect was really created, so they match what lies on
        // the map. The neutral player keeps no such count.
        if (createFx(s) && r.player != kNeutralPlayer) {
            tPlayerState* st = players->state(r.player);
            ++st->mines;
            // Sectors are 8 by 8 cells: cell (20, 9) counts in sector (2, 1).
            ++st->minesPerSector[r.x >> 3][r.y >> 3];
        }
    } else if (r.type == 136 && r.index == 0) {
        tFxSpawn s;
        s.type = s.kind = 136;
        s.paramC = r.x;
        s.paramD = r.y;
        s.area = uint16_t(r.value & 0xFF);
        s.player = r.player;
        createFx(s);
    } else if (revealForUs) {
        lista->addSight(r.x, r.y, r.value, kFullDisc);
        // readBody empties this list before loading, so it holds the reveals of the current map
        // only.
        map_.loadReveals.push_back({r.x, r.y, r.value});
    } else if (r.type == 137 && players->info(r.player)) {
        players->info(r.player)->startX = r.x;
        players->info(r.player)->startY = r.y;
    } else if (r.type == 187 && map_.gameType == 0 && pass == 0) {
        tFxSpawn s;
        s.type = s.kind = 187;
        s.paramC = r.x;
        s.paramD = r.y;
        s.player = r.player;
        createFx(s);
    }
}

// Places at most one effect of type 201 in each block of 16 by 16 cells, at the first 2 by 2 patch
// of terrain class 1 found row by row. A 64 by 64 map gets at most 16, and a block without such a
// patch gets none. The scan stops one cell before the map's far edges because it also reads x + 1
// and y + 1.
void cBattleMapReader::placeScenery() {
    for (int by = 0; by < map_.height; by += 16)
        for (int bx = 0; bx < map_.width; bx += 16) {
            bool placed = false;
            for (int y = by; y < by + 16 && y < map_.height - 1 && !placed; ++y)
                for (int x = bx; x < bx + 16 && x < map_.width - 1 && !placed; ++x)
                    if (cellGrid->terrainClass(x, y) == 1 && cellGrid->terrainClass(x + 1, y) == 1 &&
                        cellGrid->terrainClass(x, y + 1) == 1 && cellGrid->terrainClass(x + 1, y + 1) == 1) {
                        tFxSpawn s;
                        s.type = s.kind = 201;
                        s.paramC = uint8_t(x);
                        s.paramD = uint8_t(y);
                        createFx(s);
                        placed = true;
                    }
        }
}
