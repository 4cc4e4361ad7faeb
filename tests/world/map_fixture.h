// A battle world for the map reader and creation tests: the spatial fixture
// plus the generator, trigger data, locations, battle map and a few more types.
#pragma once
#include "spatial_fixture.h"

#include "base/random.h"
#include "battle_world.h"
#include "map_writer.h"
#include "world/map/battle_map.h"
#include "world/setup/battle_map_reader.h"
#include "world/map/locations.h"
#include "world/life/object_creation.h"
#include "world/rules/trigger_data.h"

// Sets up a complete small battle world for tests that read maps or create objects. SetUp points
// the world's globals at the fixture's own members and fills in the types named here; a test then
// describes a map with rec and mapParts, turns it into bytes and passes those to load. The objects
// created end up in the same globals the production code uses, so TearDown has to detach them
// again before the members go away.
enum : uint16_t {
    T_BUILDER = 0, T_REFINERY = 12, T_EXTRACTOR = 16, T_BOX = 54, T_MINE = 79, T_MARK = 136,
    T_KEEP = 187, T_SCENERY = 201, T_TREE = 230, T_SITE = 255,
};

class MapFixture : public SpatialFixture {
protected:
    void SetUp() override {
        // The base fixture comes first, because the type table and the player table used below
        // belong to it.
        SpatialFixture::SetUp();
        savedRnd_ = rnd;
        rnd = &random_;
        triggers = &triggers_;
        locations = &locations_;
        battleMap = &map_;
        battleMissiles() = {};
        // Returns the hooks that were in place, which TearDown needs to restore them.
        savedCreationHooks_ = installCreationStandIns();
        types_[T_BUILDER].kind = TYPEKIND_UNIT;
        types_[T_BUILDER].ground = 1;
        types_[T_BUILDER].maxHp = 100;
        types_[T_BOX].kind = TYPEKIND_UNIT;
        types_[T_BOX].ground = 1;
        for (uint16_t id : {T_REFINERY, T_EXTRACTOR, T_SITE, T_TREE}) {
            types_[id].kind = id == T_TREE ? TYPEKIND_OTHER : TYPEKIND_BUILDING;
            types_[id].ground = 1;
            types_[id].maxHp = 500;
            // Marks the cell the object stands on. The first index runs along x, so [1][4] below
            // lies 3 - 1 = 2 cells to its left.
            types_[id].footprint[3][4] = 1;
        }
        types_[T_REFINERY].footprint[1][4] = 1;  // reaches two cells to the left
        for (uint16_t id : {T_MINE, T_MARK, T_KEEP, T_SCENERY}) {
            types_[id].kind = TYPEKIND_OTHER;
            types_[id].fxSound = 0xFFFF;
            types_[id].fxDuration = 5;
        }
        for (int p = 0; p < 3; ++p) table_->info(p)->kind = PLKIND_COMPUTER;
    }
    // Undoes SetUp in reverse, with the base last. The generator and the creation hooks get their
    // former values back, while the other globals become null.
    void TearDown() override {
        rnd = savedRnd_;
        triggers = nullptr;
        locations = nullptr;
        battleMap = nullptr;
        creationHooks = savedCreationHooks_;
        SpatialFixture::TearDown();
    }
    // A 3-player map of the fixture's size; the terrain is all open.
    MapFileParts mapParts(const MapBody& body, int w = kMapSide, int h = kMapSide) {
        MapFileParts m;
        m.header = makeMapHeader(w, h);
        for (int p = 0; p < 3; ++p) m.players.push_back(makeMapPlayer(p, PLKIND_COMPUTER, 0, 5 + p, 5));
        m.header.playerCount = 3;
        // Works on a copy, since the caller's body is const and the scenario flag has to be set
        // before setMapBody writes it into the parts.
        MapBody scenario = body;
        scenario.scenario = true;  // the tests load as scenario games
        setMapBody(m, scenario);
        return m;
    }
    // Builds one object record for a map body. By default all eight group bits are set.
    static tMapObject rec(uint8_t player, uint16_t type, uint8_t x, uint8_t y, int32_t value = 0, int32_t index = 0,
                          uint8_t groups = 0xFF) {
        tMapObject r;
        r.player = player;
        r.type = type;
        r.x = x;
        r.y = y;
        r.value = value;
        r.index = index;
        r.groups = groups;
        return r;
    }
    bool load(const std::vector<uint8_t>& bytes, int gameType = 0) {
        // Set before the read, as the reader works on map_ and is given no game type of its own.
        map_.gameType = gameType;
        // Cleared so that error_ speaks of the latest load when a test loads more than once.
        error_.clear();
        return cBattleMapReader(map_).readBody(bytes.data(), bytes.size(), error_);
    }

    cRandom random_;
    tCreationHooks savedCreationHooks_;
    cRandom* savedRnd_ = nullptr;
    cTriggers triggers_;
    cLocations locations_;
    cBattleMap map_;
    std::string error_;
};
