// The sections of the whole-world synchronisation dump, in their fixed order.
// Labels are the field names of what they print, so two machines' dumps can
// be compared line by line.
#include <cstdio>

#include "base/random.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "save/sync_dump.h"
#include "world/map/battle_map.h"
#include "world/map/cell_grid.h"
#include "world/map/locations.h"
#include "world/player_table.h"
#include "world/rules/trigger_data.h"
#include "battle/commands/local_player.h"

namespace {

// Zero without a player table, which keeps the loops below from touching `players` when it is
// null.
int32_t dumpPlayers() { return players ? players->count() : 0; }

// A cell value right-aligned in four characters, 0 as blanks.
void putCellValue(cSyncText& t, unsigned v) {
    // Blanks take the same four places as a number, so the columns stay in line while empty cells
    // stand out less.
    if (v) t.put("%4u", v);
    else t.put("    ");
}

// Prints two grids with x running down the page and y across, so the map appears turned against
// its usual view. The caller must have checked `cellGrid`, which is read here without a test.
void putCellGrids(cSyncText& t, int w, int h) {
    t.put("Mapa Geral (objTer-ObjAer):\n");
    // Ten characters a column, as wide as a cell below: a space, four places, the dash and four
    // places. Since the rows begin with a three-digit x, the middle digit of each y stands over
    // the dash.
    for (int y = 0; y < h; ++y) t.put("       %03d", y);
    t.put("\n");
    for (int x = 0; x < w; ++x) {
        t.put("%03d", x);
        for (int y = 0; y < h; ++y) {
            t.put(" ");
            putCellValue(t, cellGrid->objTer(x, y));
            t.put("-");
            putCellValue(t, cellGrid->objAer(x, y));
        }
        t.put("\n");
    }
    t.put("\n");
    t.put("Mapa Geral (reservTer-reservAer-hasMine-explodeMine):\n  ");
    for (int y = 0; y < h; ++y) t.put("  %03d", y);
    t.put("\n");
    for (int x = 0; x < w; ++x) {
        t.put("%03d", x);
        for (int y = 0; y < h; ++y) {
            const uint32_t c = cellGrid->word(x, y);
            // One digit for each flag, in the order of the heading. A cell with the ground
            // reservation and a mine but neither of the other two reads 1010. Comparing with 0
            // turns a bit at any position into 0 or 1.
            t.put(" %d%d%d%d", (c & CELL_RESERV_TER) != 0, (c & CELL_RESERV_AER) != 0, (c & CELL_HAS_MINE) != 0,
                  (c & CELL_EXPLODE_MINE) != 0);
        }
        t.put("\n");
    }
    t.put("\n");
}

// The seed is written in the same form as in the short state text, with 0.0 when there is no
// generator. The grids need both globals, because the cells come from `cellGrid` and the size from
// `battleMap`; if either is missing, their headings are left out too.
void putRandomAndCells(cSyncText& t) {
    t.put("rndSeed: %.1f\n\n", rnd ? double(rnd->seed()) : 0.0);
    if (cellGrid && battleMap) putCellGrids(t, battleMap->width, battleMap->height);
}

// Sums of one counter over the statistic rows of a kind.
int statSum(const tPlayerState& s, bool vehicles, int counter) {
    int sum = 0;
    for (int row = 0; row < kStatRows; ++row) {
        // The two kinds do not overlap: rows 0 to 11, 25 to 35, 49 and 50 are vehicles, rows 12 to
        // 24 and 36 to 48 are buildings. Row 24 thus counts as a building and row 25 as a vehicle.
        // A row above 50 would be added to neither sum.
        const bool vehicleRow = row <= 11 || (row >= 25 && row <= 35) || row == 49 || row == 50;
        const bool buildingRow = (row >= 12 && row <= 24) || (row >= 36 && row <= 48);
        if (vehicles ? vehicleRow : buildingRow) sum += s.stats[row].words[counter];
    }
    return sum;
}

// Prints a square table, one line for each player p with a value for each player q. `cell` is used
// as a printf format at run time and must take exactly one int. `value` is a plain function
// pointer, so the lambdas passed to it cannot capture and read the globals instead.
void putPlayerGrid(cSyncText& t, const char* title, const char* cell, int (*value)(int p, int q)) {
    t.put("%s\n", title);
    for (int p = 0; p < dumpPlayers(); ++p) {
        t.put("pl[%d]:", p);
        for (int q = 0; q < dumpPlayers(); ++q) t.put(cell, value(p, q));
        t.put("\n");
    }
    t.put("\n");
}

// The stance is used as an index into the three names, which are padded to equal length to keep
// the columns straight. A value of 3 or more prints nothing, so the names after it on that line
// move left.
void putStances(cSyncText& t) {
    static const char* const kStance[] = {" STATUS_ENEMY  ", " STATUS_NEUTRAL", " STATUS_ALLY   "};
    t.put("Vetor Ally\n");
    for (int p = 0; p < dumpPlayers(); ++p) {
        t.put("pl[%d]: ", p);
        for (int q = 0; q < dumpPlayers(); ++q) {
            const uint8_t s = players->info(p)->stance[q];
            if (s < 3) t.put("%s", kStance[s]);
        }
        t.put("\n");
    }
    t.put("\n");
}

void putStatistics(cSyncText& t) {
    // Counters of a row: buy 0, make 1, death 2, kill 3, sell 5, total 6.
    t.put("Estatisticas dos Veiculos\n       sell   buy  make  death kill  total\n");
    // The columns follow the heading, not the counters' numbers: sell is counter 5 and comes
    // first, then 0 to 3, then the total in 6.
    for (int p = 0; p < dumpPlayers(); ++p) {
        const tPlayerState& s = *players->state(p);
        t.put("pl[%d]%6d%6d%6d%6d%6d%6d\n", p, statSum(s, true, 5), statSum(s, true, 0), statSum(s, true, 1),
              statSum(s, true, 2), statSum(s, true, 3), statSum(s, true, 6));
    }
    t.put("\nEstatisticas das Construcoes\n        minas build death kill  total\n");
    for (int p = 0; p < dumpPlayers(); ++p) {
        const tPlayerState& s = *players->state(p);
        // The first column is the player's own `mines` field rather than a sum over the rows.
        // Buildings have no buy or sell column, so the sums start at counter 1.
        t.put("pl[%d]%6d%6d%6d%6d%6d\n", p, s.mines, statSum(s, false, 1), statSum(s, false, 2),
              statSum(s, false, 3), statSum(s, false, 6));
    }
    t.put("\n");
}

// Prints the recon values, then the base lists, then the starting places. The first two come from
// the player's state, the last from the player's info record.
void putBases(cSyncText& t) {
    t.put("Reconhecimento\n        numRecon  xRecon   yRecon  numOreList\n");
    for (int p = 0; p < dumpPlayers(); ++p) {
        const tPlayerState& s = *players->state(p);
        t.put("pl[%d]%9d%9d%9d%9d\n", p, s.numRecon, s.xRecon, s.yRecon, s.numOreList);
    }
    t.put("\nbaseList\n");
    for (int p = 0; p < dumpPlayers(); ++p) {
        const tPlayerState& s = *players->state(p);
        t.put("pl: %d numBases: %d\nbaseRoot\n", p, s.numBases);
        // numBases is shown as stored in the line above, while this loop also stops at the kBases
        // records of the list.
        for (int b = 0; b < s.numBases && b < kBases; ++b) {
            const tBase& base = s.baseList[b];
            t.put("base: %2d ptConstr: %4d numConstr: %3d xSum: %6d ySum: %6d xMed: %3d yMed: %d\n", b, base.ptConstr,
                  base.numConstr, base.xSum, base.ySum, base.xMed, base.yMed);
        }
    }
    t.put("\npl startX startY\n");
    for (int p = 0; p < dumpPlayers(); ++p)
        t.put("pl: %2d startX: %3d startY: %3d\n", p, players->info(p)->startX, players->info(p)->startY);
    t.put("\n");
}

// Without the table the whole section is dropped, headings included; the loops alone would be
// empty but would still leave the headings.
void putPlayers(cSyncText& t) {
    if (!players) return;
    t.put("Player Credits\n");
    for (int p = 0; p < dumpPlayers(); ++p) t.put("pl[%d]: %d\n", p, players->info(p)->credits);
    t.put("\n");
    putPlayerGrid(t, "Transfer Credits", " %6d", [](int p, int q) { return int(players->info(p)->tribute[q]); });
    putStances(t);
    putPlayerGrid(t, "Players Found", " %d", [](int p, int q) { return int(players->state(p)->met[q]); });
    t.put("Nivel de manutencao e research\n");
    for (int p = 0; p < dumpPlayers(); ++p)
        t.put("pl[%d]: maint=%3d%% res=%3d%%\n", p, players->state(p)->maint, players->state(p)->res);
    t.put("\nTempo de Pausa\n");
    for (int p = 0; p < dumpPlayers(); ++p) {
        const int32_t ticks = players->state(p)->pauseTicks;
        // The seconds are counted at five ticks each and rounded down: 12 ticks give 2s, and 4
        // ticks give 0s.
        t.put("pl[%d]: %d ticksObj (%ds)\n", p, ticks, ticks / 5);
    }
    t.put("\n");
    putStatistics(t);
    putBases(t);
}

void putBattleMap(cSyncText& t) {
    if (!battleMap) return;
    const cBattleMap& m = *battleMap;
    t.put("Abominaveis\nmaxAbo:     %d\nnumAbo:     %d\nperAbo:     %d\nrevoltAbo:  %d\nxAbo, yAbo: %3d, %3d\n"
          "wAbo, hAbo: %3d, %3d\n\n",
          m.maxAbo, m.numAbo, m.perAbo, m.revoltAbo, m.xAbo, m.yAbo, m.wAbo, m.hAbo);
}

// Values of a table, `perLine` to a line, then an empty line.
void putRows(cSyncText& t, const char* format, const int32_t* values, int count, int perLine) {
    // `format` must take two ints, the index and the value, and `perLine` must not be 0. With 10
    // values at 4 to a line, the breaks come after indexes 3, 7 and 9. A full last line meets both
    // conditions at once and still gets one break.
    for (int i = 0; i < count; ++i) {
        t.put(format, i, values[i]);
        if (i % perLine == perLine - 1 || i == count - 1) t.put("\n");
    }
    t.put("\n");
}

// Prints the results, heroes, groups, timers, counters, switches and the execution marks of the
// trigger list, in that order. Fixed tables are limited by their own size, so the text has the
// same layout whatever the scenario fills in.
void putTriggers(cSyncText& t) {
    if (!triggers) return;
    const cTriggers& g = *triggers;
    static const char* const kResult[] = {"BAT_VITORIA", "BAT_DERROTA", "BAT_CONTINUE"};
    t.put("Result Player\n");
    // The result is an index into the three names; a player with a value of 3 or more gets no line
    // at all.
    for (int p = 0; p < dumpPlayers() && p < kTriggerPlayers; ++p)
        if (g.result[p] < 3) t.put("pl[%d]: %s\n", p, kResult[g.result[p]]);
    t.put("\n");
    for (int h = 0; h < 8 && h < kHeroRecords; ++h) {
        // An empty hero place still gets its line, without a number, so the later heroes stay on
        // the same lines in both dumps.
        if (g.heroes[h].unitId) t.put("Heroi %d: %4d\n", h, g.heroes[h].unitId);
        else t.put("Heroi %d:\n", h);
    }
    t.put("\n");
    for (int n = 0; n < 8 && n < kTriggerGroups; ++n) {
        t.put("Group %d:", n);
        for (int i = 0; i < g.groups[n].count && i < kGroupUnits; ++i) t.put(" %4d", g.groups[n].ids[i]);
        t.put("\n");
    }
    t.put("\n");
    putRows(t, "cdTimer[%2d]: %-5d   ", g.cdTimer, kTriggerTimers, 4);
    putRows(t, "counter[%2d]: %-5d   ", g.counter, kTriggerCounters, 4);
    // putRows reads int32_t values, so the switches are first copied into an array of that type.
    int32_t switches[kTriggerSwitchCount];
    for (int i = 0; i < kTriggerSwitchCount; ++i) switches[i] = g.sw[i];
    putRows(t, "sw[%3d]: %d   ", switches, kTriggerSwitchCount, 8);
    t.put("isExec dos Triggers\n");
    // `n` is the place in the chain, and it is also the number printed in the brackets, not the
    // trigger's id. Id 0 ends the chain, so record 0 of the pool is not visited.
    int n = 0;
    // A damaged link cannot loop the walk: at most one visit per pool record.
    for (uint16_t id = g.firstTrigger; id && id < g.triggerPool.size() && n < int(g.triggerPool.size());
         id = g.triggerPool[id].next, ++n) {
        t.put("isExec[%3d]: %3d   ", n, g.triggerPool[id].isExec);
        if (n % 8 == 7) t.put("\n");
    }
    t.put("\n\n");
}

void putLocations(cSyncText& t) {
    if (!locations) return;
    t.put("Locations (left, right, top, bottom)\n");
    // The id walk uses a cursor kept inside `locations`. The rewind makes the list start at its
    // beginning wherever an earlier walk stopped, and the dump leaves the cursor moved, so it must
    // not run in the middle of another such walk.
    locations->rewindLocationIds();
    int n = 0;
    // Ends at the first id that is zero or negative. The count `n` limits the walk to kLocationIds
    // steps and also breaks the line after every third location.
    for (int32_t id = locations->nextLocationId(); id > 0 && n < kLocationIds; id = locations->nextLocationId(), ++n) {
        const tLocationRect& r = locations->loc[id];
        t.put("loc[%3d]: %3d %3d %3d %3d   ", id, r.left, r.right, r.top, r.bottom);
        if (n % 3 == 2) t.put("\n");
    }
    t.put("\n\n");
}

// Prints one object on one line. The `id` must be a valid index of the object pool; putObjects
// takes it from the unit list.
void putUnit(cSyncText& t, uint16_t id) {
    const tObject& o = objectPool[id];
    t.put("obj: %4d   type: %3d   xCel,yCel: (%3d, %3d)   hp: %5d   sp: %8d   refCont: %3d   player: %d   ", id,
          o.tipo, o.xCel, o.yCel, o.hp, o.sp, o.refCont, int(o.player));
    t.put("order: %3d %4d (%3d,%3d)   state: %3d   stMoveGuard: %d   ", o.order.order, o.order.obj, o.order.x,
          o.order.y, o.state, int(o.stMoveGuard));
    // The maintenance byte is read by its offset, and just for types of the unit kind; other kinds
    // leave this part of the line out.
    if (typeInfoOrEmpty(o.tipo).kind == TYPEKIND_UNIT) t.put("maint: %3d%%", o.get<uint8_t>(OFS_MAINT));
    t.put("\n");
    // An extra line for an object that fails infoConsistent(). The player it names is the local
    // one of the machine writing the dump, not the object's owner.
    if (!o.infoConsistent())
        t.put("Erro: nao aponta corretamente para infoPtr! Player: %d!\n", localPlayerIndex());
}

// `units` is the total; the other four split it without overlap, so together they add up to it.
struct tObjectCounts {
    int units = 0, air = 0, ground = 0, buildings = 0, neutrals = 0;
};

// The owner is tested before the type: a neutral building counts as a neutral and not as a
// building. What is left is sorted by kind, and then by the type's `ground` mark.
void countUnit(tObjectCounts& n, const tObject& o) {
    ++n.units;
    const tTypeInfo& type = typeInfoOrEmpty(o.tipo);
    if (o.player == PLAYER_NEUTRAL) ++n.neutrals;
    else if (type.kind != TYPEKIND_UNIT) ++n.buildings;
    else if (type.ground) ++n.ground;
    else ++n.air;
}

void putObjects(cSyncText& t) {
    const cObjectLists* l = objectLists;
    if (!l) return;
    tObjectCounts n;
    t.put("Objects\n");
    int guard = 0;
    // Id 0 ends the list, and `guard` stops a list whose links run in a circle after
    // kObjectPoolSize objects. The totals are gathered in the same walk, so they agree with the
    // lines printed.
    for (uint16_t id = l->topoAllocUnit(); id && guard < kObjectPoolSize; id = l->link(id), ++guard) {
        putUnit(t, id);
        countUnit(n, objectPool[id]);
    }
    t.put("\nFXs\n");
    int fxs = 0;
    // `fxs` is both the limit of this walk and the number printed as the count of FXs.
    for (uint16_t id = l->topoAllocFx(); id && fxs < kObjectPoolSize; id = l->link(id), ++fxs) {
        const tObject& o = objectPool[id];
        t.put("obj: %4d   type: %3d   x,y: (%5d, %5d)   player: %d   state: %3d\n", id, o.tipo, o.xPix, o.yPix,
              int(o.player), o.state);
    }
    t.put("\nNumber of FXs:      %d\nNumber of units:    %d\nNumber of veicAer:  %d\nNumber of veicTer:  %d\n"
          "Number of constr:   %d\nNumber of neutrals: %d\n\n",
          fxs, n.units, n.air, n.ground, n.buildings, n.neutrals);
    t.put("topoAllocUnit:  %d\ntopoAllocFx:    %d\ntopoFree:       %d\nlastFree:       %d\nunitAtual:      %d\n"
          "fxAtual:        %d\nallocFree\n",
          l->topoAllocUnit(), l->topoAllocFx(), l->topoFree(), l->lastFree(), l->unitAtual(), l->fxAtual());
    int freeCount = 0;
    // The free ids are printed in link order. Two machines with the same free objects in a
    // different order therefore get different texts.
    for (uint16_t id = l->topoFree(); id && freeCount < kObjectPoolSize; id = l->link(id), ++freeCount) t.put("%d ", id);
    t.put("\n\n");
}

}  // namespace

// Defined in sync_dump_tables.cpp, which chooses the table by the section number.
void writeDumpTables(cSyncText& t, int section);

// Called by writeSyncDumpText after it has set the C locale, on which the decimal points depend.
// The order is fixed because dumps are compared as text, and it also decides what is lost when the
// buffer fills: the sections at the end go first.
void writeDumpWorld(cSyncText& t) {
    putRandomAndCells(t);
    putPlayers(t);
    putBattleMap(t);
    putTriggers(t);
    putLocations(t);
    // Numbers 6 to 13 are tables. The objects take the place of 14, for which writeDumpTables has
    // no case, and the guard lists and the computer player follow as 15 and 16.
    for (int section = 6; section <= 13; ++section) writeDumpTables(t, section);
    putObjects(t);
    writeDumpTables(t, 15);
    writeDumpTables(t, 16);
}
