// The dump's sections for the tables beside the map and the objects: research,
// market, espionage, sight grants, maintenance, power, routes, the order
// queue, the guard lists and the computer player.
#include <cstdio>

#include "ai/ia.h"
#include "battle/commands/multi.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/order_queue.h"
#include "save/sync_dump.h"
#include "world/economy/maintenance.h"
#include "world/works/market.h"
#include "world/economy/power_grid.h"
#include "world/economy/research_tree.h"
#include "world/intel/intelligence.h"
#include "world/movement/route_table.h"
#include "world/player_table.h"
#include "world/sight/lista.h"
#include "world/sight/sight_spy.h"

// Defined in sync_dump_ia.cpp. The signature is repeated here by hand, so both must change
// together.
void writeDumpIaModules(cSyncText& t, const tDataIA& d);

namespace {

// Zero without a player table, so the loops over players below run empty instead of reading a null
// pointer.
int32_t tablePlayers() { return players ? players->count() : 0; }

// The units in list order, walked by links so the list's own cursors stay put;
// a damaged link cannot loop the walk.
template <class F>
void forEachListedUnit(F&& f) {
    if (!objectLists) return;
    int n = 0;
    // The next link is read after `f` has returned, so `f` must leave the object's link alone. The
    // callers below merely read and print.
    for (uint16_t id = objectLists->topoAllocUnit(); id && n < kObjectPoolSize; id = objectLists->link(id), ++n) f(id);
}

// One line for each player with the completed value of each research in index order. Note the
// argument order of isCompleted: research first, then player.
void putResearch(cSyncText& t) {
    if (!researchTree) return;
    t.put("Pesquisas - campo completed\n");
    for (int p = 0; p < tablePlayers(); ++p) {
        t.put("pl[%d]:", p);
        for (int r = 0; r < researchTree->researchCount(); ++r) t.put(" %d", researchTree->isCompleted(r, p));
        t.put("\n");
    }
    t.put("\n");
}

// Prints one line of values through a pointer to a cMarket getter, so the five rows of the market
// share one loop. It reads the global `market` without a test; putMarket has made that test before
// calling.
void putMarketRow(cSyncText& t, const char* name, int32_t (cMarket::*value)(int32_t) const, int count) {
    t.put("%s", name);
    for (int i = 0; i < count; ++i) t.put(" %4d", (market->*value)(i));
    t.put("\n");
}

void putMarket(cSyncText& t) {
    if (!market) return;
    const cMarket& m = *market;
    t.put("Mercado\ntickSubst:        %d\ncontReposicao:    %d\ncontNormalizacao: %d\nquantVenda:       %d\nsubstTipo:",
          m.tickSubst(), m.restockCount(), m.normaliseCount(), m.offersOnSale());
    for (int i = 0; i < m.poolCount(); ++i) t.put(" %d", m.poolEntry(i));
    t.put("\n");
    // This row runs over the sale slots, the four below over the goods. A column here therefore
    // does not belong to the column under it.
    putMarketRow(t, "tipoVenda:  ", &cMarket::offer, kMarketSlots);
    putMarketRow(t, "desvVenda:  ", &cMarket::deviation, kMarketGoods);
    putMarketRow(t, "precoVenda: ", &cMarket::salePrice, kMarketGoods);
    putMarketRow(t, "estoque:    ", &cMarket::stock, kMarketGoods);
    putMarketRow(t, "estoqueTemp:", &cMarket::pending, kMarketGoods);
    t.put("\n\n");
}

void putIntelligence(cSyncText& t) {
    if (!intelligence) return;
    const cIntelligence& g = *intelligence;
    t.put("Inteligencia - Pesquisas Roubadas\n");
    for (int p = 0; p < tablePlayers(); ++p) {
        t.put("pl[%d]:", p);
        // The entries of side 0 and side 1 follow each other on one line with nothing between
        // them: 5 and 7 on side 0 and 2 on side 1 read as "5 7 2".
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < g.stealCount(p, side); ++i) t.put(" %d", g.stealEntry(p, side, i));
        t.put("\n");
    }
    t.put("\nInteligencia - Estatisticas\n             success        fail      enemySucess  enemyFail\n");
    for (int p = 0; p < tablePlayers(); ++p) {
        const cIntelligence::tStats& s = g.stats(p);
        t.put("pl[%d]:           %2d           %2d           %2d           %2d\n", p, s.success, s.fail, s.enemySuccess,
              s.enemyFail);
    }
    t.put("\nrndSeed da espionagem\n");
    for (int p = 0; p < tablePlayers(); ++p) {
        // The card before the player's place; the deck is a ring.
        const int32_t pos = g.deckPos(p);
        // Place 1 gives card 0, and place kDeckSize gives the last card. Place 0 has no card
        // before it in the array, so it wraps to the last one; a place outside the deck is sent
        // there too, which keeps the index in range.
        const int card = pos > 0 && pos <= kDeckSize ? pos - 1 : kDeckSize - 1;
        t.put("pl[%d]: %d\n", p, g.deckCard(card));
    }
    t.put("\n");
}

void putSightSpy(cSyncText& t) {
    if (!sightSpy) return;
    t.put("Sight Spy\n");
    // The heading is repeated for each entry, so an entry takes two lines. The loop stops at the
    // size of the table even if the stored count is larger.
    for (int i = 0; i < sightSpy->count() && i < kSightSpyEntries; ++i) {
        const tSpyGrant& g = sightSpy->entry(i);
        t.put("               src    alvo   cont\nvetSpy[%2d]%8d%8d%8d\n", i, g.src, g.alvo, g.cont);
    }
    t.put("\n");
}

void putMaintenance(cSyncText& t) {
    if (!maintenance) return;
    // The timers are taken from the saved form of the object, for which the array must have room
    // for kWords values. Words 40 to 43 are picked by position below, so a change to the order in
    // which saveWords writes must be carried over here.
    int32_t w[cMaintenance::kWords];
    maintenance->saveWords(w);
    // The last four saved words: the two step timers and their flags.
    t.put("Manutencao\ntickManutencaoMelhor:     %d\ntickManutencaoPior:       %d\nflagTickManutencaoMelhor: %d\n"
          "flagTickManutencaoPior:   %d\naccManutencao:",
          w[40], w[41], w[42], w[43]);
    for (int p = 0; p < tablePlayers(); ++p) t.put(" %d", maintenance->accumulated(p));
    t.put("\nmanutencaoReal:");
    for (int p = 0; p < tablePlayers(); ++p) t.put(" %3d", maintenance->paidLevel(p));
    t.put("\ncontVeic:      ");
    // Two counts for each player, side by side, so with three players this line has six numbers.
    for (int p = 0; p < tablePlayers(); ++p) t.put(" %3d %3d", maintenance->counted(p, 0), maintenance->counted(p, 1));
    t.put("\n\n\n");
}

// Prints the networks' production and demand, then the network of each object that has one, and
// last the neighbours of the listed units.
void putPowerGrid(cSyncText& t) {
    if (!powerGrid) return;
    const cPowerGrid& g = *powerGrid;
    t.put("Energia\ngroupGen: ");
    for (int n = 0; n < kPowerNetworkIds; ++n) t.put(" %d", g.networkProduction(n));
    t.put("\ngroupNeed:");
    for (int n = 0; n < kPowerNetworkIds; ++n) t.put(" %d", g.networkDemand(n));
    t.put("\n");
    // Counts the objects printed, not the ids passed, so a line holds six entries however many ids
    // without a group lie between them.
    int shown = 0;
    for (int id = 0; id < kPowerObjects; ++id) {
        if (!g.group(uint16_t(id))) continue;
        t.put("group[%4d]: %3d   ", id, g.group(uint16_t(id)));
        if (++shown % 6 == 0) t.put("\n");
    }
    t.put("\n\n");
    forEachListedUnit([&](uint16_t id) {
        // The array has room for kPowerObjects neighbours, and that size is passed as the limit.
        // It lies on the stack and is filled anew for each unit; a unit without neighbours gets no
        // line.
        uint16_t near[kPowerObjects];
        const int32_t n = g.neighbours(id, near, kPowerObjects);
        if (n <= 0) return;
        t.put("adj[%4d]:", id);
        for (int32_t i = 0; i < n; ++i) t.put(" %4d", near[i]);
        t.put("\n");
    });
    t.put("\n");
}

void putRoutes(cSyncText& t) {
    t.put("Paths\n");
    for (int p = 0; p < tablePlayers() && p < kRoutePlayers; ++p) {
        t.put("paths do pl[%d]\n", p);
        for (int r = 0; r < kRoutesPerPlayer; ++r) {
            const tRoute& route = routeTable.at(p, r);
            // A route without steps is an unused place and is skipped. The number printed is the
            // place `r` in the player's table, so gaps in the numbers are normal.
            if (!route.passos) continue;
            t.put("path: %2d   tipo: %d   passos:", r, route.tipo);
            // Limited by the points a route can store as well as by its own step count.
            for (int i = 0; i < route.passos && i < kRoutePoints; ++i)
                t.put(" (%3d, %3d)", route.points[i].x, route.points[i].y);
            t.put("\n");
        }
    }
    t.put("\n");
}

void putMulti(cSyncText& t) {
    if (!multi) return;
    t.put("Multi\ntickSyncAtual: %d\ntickObjAtual:  %d\nqueueOrders\n", multi->tickSyncAtual, multi->tickObjAtual);
    // The ticks above do not need the queue, so they are printed even when it is missing. Units
    // come in list order, the orders of a unit in the order forEach gives them, and a unit without
    // orders adds no line.
    if (orderQueue)
        forEachListedUnit([&](uint16_t id) {
            orderQueue->forEach(id, [&](const tOrder& o, bool) {
                t.put("obj: %4d order: %3d   obj: %4d   x: %3d   y: %3d   path: %2d\n", id, o.order, o.obj, o.x, o.y,
                      o.path);
            });
        });
    t.put("\n");
}

// First the list of each unit that has one, then the list of each map square. Both tables hold the
// head of a list, and forEachId walks it.
void putGuardLists(cSyncText& t) {
    if (!lista) return;
    const cLista& l = *lista;
    t.put("cLista\n");
    forEachListedUnit([&](uint16_t id) {
        // A head of 0 means an empty list. Such a unit is left out entirely, its guardBest
        // included.
        if (!l.listaGuard[id]) return;
        t.put("obj[%4d]:   guardBest: %4d   listaGuard:", id, l.guardBest[id]);
        l.forEachId(l.listaGuard[id], [&](uint16_t listed) { t.put(" %4d", listed); });
        t.put("\n");
    });
    t.put("\nMapa Guard\n");
    for (int s = 0; s < kGuardSquares; ++s) {
        // The square's number is split into two places of a 16-wide map: square 35 shows as ( 2,
        // 3). Squares with an empty list are printed too, so the lines stay at the same places in
        // both dumps.
        t.put("(%2d, %2d):", s / 16, s % 16);
        l.forEachId(l.mapaGuard[s], [&](uint16_t listed) { t.put(" %4d", listed); });
        t.put("\n");
    }
    t.put("\n");
}

// Prints the common part of a request or work step and ends the line. The callers write their own
// leading columns first, and their headings name both parts, so a new field here needs a change in
// three headings.
void putStep(cSyncText& t, const tIaStep& s) {
    t.put("%4d %4d %4d %7d %7d %4d %7d %6d %5d %4d %3d %3d %4d %9d ", s.num, s.obj, s.tipo, s.credits, s.timeOut,
          s.next, s.request, s.status, s.state, s.nMod, s.x, s.y, s.flag, s.numTransp);
    for (int i = 0; i < s.numTransp && i < IA_MAX_TRANSP; ++i) t.put("%4d ", s.transp[i]);
    t.put("\n");
}

// The requests of all players live in one shared reqList; each module holds the index of its first
// one in ptReq, and the records are chained by `next`.
void putRequests(cSyncText& t, const cIA& a) {
    t.put("reqList\n");
    for (int p = 0; p < IA_PLAYERS; ++p) {
        if (!a.dataIA[p].agLev) continue;
        t.put("pl: %d\nnReq modulo num  obj  tipo credits timeOut next request status state nMod x   y   flag "
              "numTransp transp[]\n",
              p);
        for (int m = 0; m < IA_MODULES; ++m) {
            int n = 0;
            // Index 0 ends the chain and an index outside the list stops it. The count `n` ends a
            // chain that runs in a circle after IA_REQUESTS records.
            for (uint16_t r = a.dataIA[p].mod[m].ptReq; r && r < IA_REQUESTS && n < IA_REQUESTS;
                 r = a.reqList[r].next, ++n) {
                t.put("%4d %6d ", r, m);
                putStep(t, a.reqList[r]);
            }
        }
    }
}

void putWorks(cSyncText& t, const tDataIA& d) {
    t.put("reqWork[]:\nreqWork dep num  obj  tipo credits timeOut next request status state nMod x   y   flag "
          "numTransp transp[]\n");
    for (int w = 0; w < IA_WORKS; ++w) {
        if (!d.reqWork[w].step[0].next) continue;
        // A `next` of 0 ends the printing of a work before that step: with the values 2, 3 and 0
        // in steps 0 to 2, steps 0 and 1 are printed.
        for (int i = 0; i < IA_STEPS && d.reqWork[w].step[i].next; ++i) {
            t.put("%7d %3d ", w, i);
            putStep(t, d.reqWork[w].step[i]);
        }
    }
    t.put("reqOrf[]:\nreqOrf dep num obj  tipo credits timeOut next request status state nMod x   y   flag "
          "numTransp transp[]\n");
    for (int w = 0; w < IA_WORKS; ++w) {
        // The same rule for the reqOrf works, which have their own number of steps. The heading is
        // printed even when no work follows.
        for (int i = 0; i < IA_SECONDARY_STEPS && d.reqOrf[w].step[i].next; ++i) {
            t.put("%6d %3d ", w, i);
            putStep(t, d.reqOrf[w].step[i]);
        }
    }
}

void putModules(cSyncText& t, const tDataIA& d) {
    t.put("Modulos da IA\n");
    for (int m = 0; m < IA_MODULES; ++m) {
        const tIaModule& k = d.mod[m];
        // Modules with state 0 are left out. The number in brackets is the module's index, so
        // those that remain can still be told apart.
        if (!k.st) continue;
        t.put("mod[%2d] st: %2d prior: %4d hist: %8.4f numReq: %2d ptReq: %4d period: %d\n", m, k.st, k.prior,
              double(k.hist), k.numReq, k.ptReq, k.period);
        t.put("pesqMod  => prior: %4d pesq: %d\n", k.pesqMod.prior, k.pesqMod.pesq);
        t.put("intelMod => prior: %4d st: %d: tipo: %2d x: %3d y: %3d plAlvo: %d\n", k.intelMod.prior, k.intelMod.st,
              k.intelMod.tipo, k.intelMod.x, k.intelMod.y, k.intelMod.plAlvo);
    }
}

// Prints all the data of one computer player. `dangerRefusals` and `wait` are passed separately
// because cIA keeps them in arrays of their own, outside the player's tDataIA block.
void putPlayerBlock(cSyncText& t, int p, const tDataIA& d, int dangerRefusals, const tIaClaimWait& wait) {
    t.put("dataIA[%d]\nagLev: %d mainX: %d mainY: %d mainBase: %d contPer: %d commitCred:%d dangerRefusals: %d "
          "siteWait: %d/%d\nnumObj: %d objType[]: ",
          p, d.agLev, d.mainX, d.mainY, d.mainBase, d.contPer, d.commitCred, dangerRefusals, wait.since, wait.owned,
          d.numObj);
    for (int k = 0; k < IA_UNIT_TYPES; ++k) t.put("%4d ", d.objType[k]);
    t.put("\nnumReqWork: %d sortReqWork[]: ", d.numReqWork);
    // The whole order table is printed, not just its first numReqWork places, so a difference
    // behind the part in use shows up as well.
    for (int k = 0; k < IA_WORKS; ++k) t.put("%2d ", d.sortReqWork[k]);
    t.put("\n");
    putWorks(t, d);
    putModules(t, d);
    // Continues with the modules' own working data, so a player's block stays together in the text
    // before the next player begins.
    writeDumpIaModules(t, d);
    t.put("\n");
}

void putComputerPlayer(cSyncText& t) {
    if (!ia) return;
    const cIA& a = *ia;
    t.put("cIA\ntotalReq: %d curReq: %d curIa: %d numIa: %d difficulty: %d\n\n", a.totalReq, a.curReq, a.curIa, a.numIa,
          a.difficulty);
    // With no computer player the section ends after its line of totals, which spares the long
    // object list and the empty requests.
    if (!a.numIa) return;
    t.put("objList\nobj  next make alloc lastUp\n");
    // The object list is printed in full, one line for each index from 0, including the entries
    // not in use.
    for (int id = 0; id < IA_OBJECTS; ++id) {
        const tIaObjEntry& e = a.objList[id];
        t.put("%4d %4d %4d %5d %d\n", id, e.next, e.make, e.alloc, e.lastUp);
    }
    putRequests(t, a);
    // An agLev of 0 marks a place without a computer player, here as in putRequests. The test is
    // made for each place because the players in use need not be the first ones.
    for (int p = 0; p < IA_PLAYERS; ++p)
        if (a.dataIA[p].agLev) putPlayerBlock(t, p, a.dataIA[p], a.dangerRefusals[p], a.claimWait[p]);
}

}  // namespace

// The numbers are those writeDumpWorld passes, in the order of the dump. A number without a case,
// such as 14, prints nothing, and a table whose global is null likewise leaves no heading.
void writeDumpTables(cSyncText& t, int section) {
    switch (section) {
    case 6: putResearch(t); break;
    case 7: putMarket(t); break;
    case 8: putIntelligence(t); break;
    case 9: putSightSpy(t); break;
    case 10: putMaintenance(t); break;
    case 11: putPowerGrid(t); break;
    case 12: putRoutes(t); break;
    case 13: putMulti(t); break;
    case 15: putGuardLists(t); break;
    case 16: putComputerPlayer(t); break;
    default: break;
    }
}
