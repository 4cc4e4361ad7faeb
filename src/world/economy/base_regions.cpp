// Base regions of a player: adding and removing buildings, merging regions
// that grow together, and splitting one whose connecting sector emptied.
#include "world/economy/base_regions.h"

#include <cstring>

#include "base/log_file.h"
#include "world/player_table.h"

namespace {

constexpr int32_t kNeighbours = 8;
// Offsets of the eight neighbour sectors in the order the regions visit them.
constexpr int kNeighbourDx[kNeighbours] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kNeighbourDy[kNeighbours] = {-1, -1, 0, 1, 1, 1, 0, -1};
constexpr int32_t kFloodQueue = 512;

// Each refusal kind is logged once per battle; the refusal itself is the same
// on every machine.
void logOnce(bool& logged, const char* text) {
    if (logged) return;
    logged = true;
    if (logFile) logFile->write(text);
}
bool loggedRegions = false;
bool loggedNodes = false;

bool insideGrid(int sx, int sy) { return sx >= 0 && sy >= 0 && sx < kSectorsPerSide && sy < kSectorsPerSide; }

void recomputeMeans(tBase& b) {
    if (b.numConstr == 0) return;
    b.xMed = uint8_t(b.xSum / b.numConstr);
    b.yMed = uint8_t(b.ySum / b.numConstr);
}

// The last slots of the list shrink away while they are empty.
void trimBases(tPlayerState& s) {
    while (s.numBases > 0 && s.baseList[s.numBases - 1].numConstr == 0) --s.numBases;
}

// A free region slot: the first empty one below numBases, else a new one; -1
// when all 100 are taken. `skip` is never handed out.
int freeRegion(tPlayerState& s, int skip) {
    for (int r = 0; r < s.numBases; ++r)
        if (r != skip && s.baseList[r].numConstr == 0) return r;
    if (s.numBases >= kBases) return -1;
    return s.numBases++;
}

// Puts region `from`'s list in front of `into`'s and renumbers its sectors.
void mergeRegion(tPlayerState& s, int into, int from) {
    tBaseNode* nodes = players->nodes();
    tBase& a = s.baseList[into];
    tBase& b = s.baseList[from];
    if (b.ptConstr) {
        uint16_t last = b.ptConstr;
        while (nodes[last].next) last = nodes[last].next;
        nodes[last].next = a.ptConstr;
        a.ptConstr = b.ptConstr;
    }
    a.numConstr = uint16_t(a.numConstr + b.numConstr);
    a.xSum += b.xSum;
    a.ySum += b.ySum;
    std::memset(&b, 0, sizeof b);
    for (int sx = 0; sx < kSectorsPerSide; ++sx)
        for (int sy = 0; sy < kSectorsPerSide; ++sy)
            if (s.baseRegion[sx][sy] == from) s.baseRegion[sx][sy] = uint8_t(into);
}

// The region the building at sector (sx, sy) joins, merging the regions
// around it; -1 when a new region is needed but none is free.
int regionFor(tPlayerState& s, int sx, int sy) {
    if (s.baseRegion[sx][sy] != REGION_NONE) return s.baseRegion[sx][sy];
    int found[kNeighbours];
    int count = 0;
    for (int k = 0; k < kNeighbours; ++k) {
        const int nx = sx + kNeighbourDx[k], ny = sy + kNeighbourDy[k];
        if (!insideGrid(nx, ny)) continue;
        const int r = s.baseRegion[nx][ny];
        if (r >= kBases) continue;
        bool seen = false;
        for (int i = 0; i < count; ++i) seen = seen || found[i] == r;
        if (!seen) found[count++] = r;
    }
    if (count == 0) return freeRegion(s, -1);
    int keep = found[0];
    for (int i = 1; i < count; ++i) keep = found[i] < keep ? found[i] : keep;
    for (int i = 0; i < count; ++i)
        if (found[i] != keep) mergeRegion(s, keep, found[i]);
    trimBases(s);
    return keep;
}

}  // namespace

void addBaseBuilding(uint16_t id, int32_t type, int x, int y, int32_t player) {
    tPlayerState* s = players ? players->state(player) : nullptr;
    if (!s || x < 0 || y < 0 || x > 255 || y > 255) return;
    const int sx = x / 8, sy = y / 8;
    const uint16_t node = players->nodeFreeHead();
    if (node == 0) return logOnce(loggedNodes, "The base regions' node pool is full: a building is left out\n");
    const int r = regionFor(*s, sx, sy);
    if (r < 0) return logOnce(loggedRegions, "A player has 100 base regions: a building is left out\n");
    tBaseNode* nodes = players->nodes();
    players->setNodeFreeHead(nodes[node].next);
    tBase& b = s->baseList[r];
    nodes[node] = tBaseNode{id, uint16_t(type), uint8_t(x), uint8_t(y), b.ptConstr};
    b.ptConstr = node;
    b.xSum += x;
    b.ySum += y;
    b.numConstr = uint16_t(b.numConstr + 1);
    s->baseRegion[sx][sy] = uint8_t(r);
    recomputeMeans(b);
}

namespace {

// Marks every sector of region r with `mark`; the count of them.
void markSectors(tPlayerState& s, int r, uint8_t mark) {
    for (int sx = 0; sx < kSectorsPerSide; ++sx)
        for (int sy = 0; sy < kSectorsPerSide; ++sy)
            if (s.baseRegion[sx][sy] == r) s.baseRegion[sx][sy] = mark;
}

// Flood-fills the marked part that holds (sx, sy) with region r.
void floodPart(tPlayerState& s, int sx, int sy, int r) {
    uint16_t ring[kFloodQueue];
    int head = 0, tail = 0;
    s.baseRegion[sx][sy] = uint8_t(r);
    ring[tail++ % kFloodQueue] = uint16_t(sx * kSectorsPerSide + sy);
    while (head != tail) {
        const int at = ring[head++ % kFloodQueue];
        const int cx = at / kSectorsPerSide, cy = at % kSectorsPerSide;
        for (int k = 0; k < kNeighbours; ++k) {
            const int nx = cx + kNeighbourDx[k], ny = cy + kNeighbourDy[k];
            if (!insideGrid(nx, ny) || s.baseRegion[nx][ny] != REGION_MARK) continue;
            s.baseRegion[nx][ny] = uint8_t(r);
            ring[tail++ % kFloodQueue] = uint16_t(nx * kSectorsPerSide + ny);
        }
    }
}

// Deals the nodes of one list out to the regions of their sectors.
void dealOut(tPlayerState& s, uint16_t list) {
    tBaseNode* nodes = players->nodes();
    while (list) {
        const uint16_t next = nodes[list].next;
        const int r = s.baseRegion[nodes[list].x / 8][nodes[list].y / 8];
        tBase& b = s.baseList[r];
        nodes[list].next = b.ptConstr;
        b.ptConstr = list;
        b.numConstr = uint16_t(b.numConstr + 1);
        b.xSum += nodes[list].x;
        b.ySum += nodes[list].y;
        list = next;
    }
}

// The region lost its last building in one sector: it may fall apart.
void regroup(tPlayerState& s, int r) {
    markSectors(s, r, REGION_MARK);
    int parts = 0;
    for (int sy = 0; sy < kSectorsPerSide; ++sy)
        for (int sx = 0; sx < kSectorsPerSide; ++sx) {
            if (s.baseRegion[sx][sy] != REGION_MARK) continue;
            int number = r;
            // A part that finds no free slot stays with the kept region.
            if (parts > 0 && (number = freeRegion(s, r)) < 0) {
                logOnce(loggedRegions, "A player has 100 base regions: a split region stays whole\n");
                number = r;
            }
            floodPart(s, sx, sy, number);
            ++parts;
        }
    if (parts <= 1) return recomputeMeans(s.baseList[r]);
    const uint16_t list = s.baseList[r].ptConstr;
    std::memset(&s.baseList[r], 0, sizeof(tBase));
    dealOut(s, list);
    for (int k = 0; k < s.numBases; ++k) recomputeMeans(s.baseList[k]);
}

}  // namespace

void removeBaseBuilding(int x, int y, int32_t player) {
    tPlayerState* s = players ? players->state(player) : nullptr;
    if (!s || x < 0 || y < 0 || x > 255 || y > 255) return;
    const int sx = x / 8, sy = y / 8;
    const int r = s->baseRegion[sx][sy];
    if (r >= kBases) return;
    tBaseNode* nodes = players->nodes();
    tBase& b = s->baseList[r];
    uint16_t prev = 0, at = b.ptConstr;
    while (at && !(nodes[at].x == x && nodes[at].y == y)) prev = at, at = nodes[at].next;
    if (!at) return;
    (prev ? nodes[prev].next : b.ptConstr) = nodes[at].next;
    b.xSum -= x;
    b.ySum -= y;
    b.numConstr = uint16_t(b.numConstr - 1);
    nodes[at] = tBaseNode{0, 0, 0, 0, players->nodeFreeHead()};
    players->setNodeFreeHead(at);
    int sameSector = 0;
    for (uint16_t n = b.ptConstr; n; n = nodes[n].next) sameSector += nodes[n].x / 8 == sx && nodes[n].y / 8 == sy;
    if (b.numConstr == 0) {
        std::memset(&b, 0, sizeof b);
        s->baseRegion[sx][sy] = REGION_NONE;
        if (r == s->numBases - 1) --s->numBases;
    } else if (sameSector) {
        recomputeMeans(b);
    } else {
        s->baseRegion[sx][sy] = REGION_NONE;
        regroup(*s, r);
    }
}

void resetBaseRegionLogs() {
    loggedRegions = false;
    loggedNodes = false;
}
