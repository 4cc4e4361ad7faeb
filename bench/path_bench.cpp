// The goal-directed seek of moving units on 1,000 fixed queries over three
// 256 x 256 maps (open, 30% random blocks, a maze of long corridors) and a
// crowd standing in the middle of a 128 x 128 map, beside a
// plain binary-heap A* (8-connected, octile heuristic) on the same queries.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <queue>
#include <vector>

#include "base/random.h"
#include "move_sandbox.h"
#include "objects/object.h"
#include "world/movement/move_grid.h"

namespace {

constexpr int kQueries = 1000;
constexpr uint16_t kSeeker = 1;

enum MapKind { MAP_OPEN = 0, MAP_RANDOM = 1, MAP_MAZE = 2, MAP_CROWD = 3 };

struct Query {
    int sx, sy, gx, gy;
};

// A battle's crowd: 1,500 units standing in a disc around the middle of an
// open 128 x 128 map, with a few free cells left inside it.
constexpr int kCrowdSide = 128;
void buildCrowd(MoveSandbox& box, cRandom& r) {
    const int mid = kCrowdSide / 2;
    uint16_t id = 2;
    for (int x = mid - 24; x <= mid + 24; ++x)
        for (int y = mid - 24; y <= mid + 24; ++y) {
            const int dx = x - mid, dy = y - mid;
            if (dx * dx + dy * dy > 24 * 24 || r.nextInt(100) < 8) continue;
            box.place(id++, SANDBOX_GROUND, x, y);
        }
}

// Walls of width 1 every fourth column, open at alternate ends, so that the
// way between columns runs the full height of the map.
void buildMap(MoveSandbox& box, int kind) {
    cRandom r;
    r.setSeed(777);
    if (kind == MAP_CROWD) {
        buildCrowd(box, r);
        return;
    }
    for (int x = 1; x < 255; ++x)
        for (int y = 1; y < 255; ++y) {
            bool wall = false;
            if (kind == MAP_RANDOM) wall = r.nextInt(100) < 30;
            if (kind == MAP_MAZE && x % 4 == 0) wall = (x / 4) % 2 ? y > 2 : y < 253;
            if (wall) box.wall(x, y);
        }
}

// Crowd queries start outside the crowd; every other one heads for a free
// cell inside it, which no path reaches.
std::vector<Query> makeQueries(MoveSandbox& box, int kind) {
    cRandom r;
    r.setSeed(4242);
    std::vector<Query> out;
    const int side = kind == MAP_CROWD ? kCrowdSide : 256;
    auto freeCell = [&](int& x, int& y) {
        do {
            x = 1 + r.nextInt(side - 2);
            y = 1 + r.nextInt(side - 2);
        } while (!box.cells().freeForGroundUnit(x, y) ||
                 (kind == MAP_CROWD && std::abs(x - side / 2) + std::abs(y - side / 2) < 36));
    };
    auto crowdCell = [&](int& x, int& y) {
        do {
            x = side / 2 - 20 + r.nextInt(41);
            y = side / 2 - 20 + r.nextInt(41);
        } while (!box.cells().freeForGroundUnit(x, y));
    };
    while (int(out.size()) < kQueries) {
        Query q{};
        freeCell(q.sx, q.sy);
        if (kind == MAP_CROWD && out.size() % 2 == 0) crowdCell(q.gx, q.gy);
        else freeCell(q.gx, q.gy);
        out.push_back(q);
    }
    return out;
}

// Our own reference: A* with a binary heap, step costs 10 straight and 14
// diagonal, the octile distance as heuristic, and the same passability as the
// seek (the cell test around the start, the blocked-direction masks after).
class AStar {
public:
    bool find(const cMoveGrid& grid, const Query& q) {
        std::fill(g_.begin(), g_.end(), UINT32_MAX);
        std::fill(closed_.begin(), closed_.end(), 0);
        Heap open;
        const int start = cCellGrid::index(q.sx, q.sy), goal = cCellGrid::index(q.gx, q.gy);
        g_[start] = 0;
        open.push({heuristic(q.sx, q.sy, q.gx, q.gy), start});
        while (!open.empty()) {
            const Node n = open.top();
            open.pop();
            if (closed_[n.cell]) continue;
            closed_[n.cell] = 1;
            ++expansions;
            if (n.cell == goal) return true;
            const int x = n.cell >> 8, y = n.cell & 255;
            for (int d = 0; d < 8; ++d) {
                if (n.cell == start ? !free(x + kDirX[d], y + kDirY[d]) : (grid.mask(LAYER_GROUND, x, y) >> d) & 1)
                    continue;
                const int nx = x + kDirX[d], ny = y + kDirY[d];
                const int m = cCellGrid::index(nx, ny);
                const uint32_t cost = g_[n.cell] + (d & 1 ? 14 : 10);
                if (cost >= g_[m]) continue;
                g_[m] = cost;
                open.push({cost + heuristic(nx, ny, q.gx, q.gy), m});
            }
        }
        return false;
    }
    long expansions = 0;

private:
    struct Node {
        uint32_t f;
        int cell;
        bool operator>(const Node& o) const { return f > o.f; }
    };
    using Heap = std::priority_queue<Node, std::vector<Node>, std::greater<Node>>;
    static uint32_t heuristic(int x, int y, int gx, int gy) {
        const int dx = std::abs(x - gx), dy = std::abs(y - gy);
        return uint32_t(10 * (dx + dy) - 6 * std::min(dx, dy));
    }
    static bool free(int x, int y) { return cellGrid->freeForGroundUnit(x, y); }
    std::vector<uint32_t> g_ = std::vector<uint32_t>(kGridCells);
    std::vector<uint8_t> closed_ = std::vector<uint8_t>(kGridCells);
};

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_PathSeek(benchmark::State& state) {
    const int kind = int(state.range(0));
    const int side = kind == MAP_CROWD ? kCrowdSide : 256;
    MoveSandbox box(side, side);
    box.record = false;
    buildMap(box, kind);
    const std::vector<Query> queries = makeQueries(box, kind);
    cMoveGrid& grid = box.grid();
    box.place(kSeeker, SANDBOX_GROUND, queries[0].sx, queries[0].sy);
    tObject& seeker = objectPool[kSeeker];
    AStar astar;
    double ours = 0, theirs = 0, resets = 0;
    long expansions = 0, found = 0, astarFound = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (const Query& q : queries) {
            seeker.xNext = uint8_t(q.sx);
            seeker.yNext = uint8_t(q.sy);
            grid.expansions = 0;
            found += grid.seek(kSeeker, q.gx, q.gy);
            expansions += grid.expansions;
        }
        ours += seconds(t0);
        state.PauseTiming();
        t0 = std::chrono::steady_clock::now();
        for (const Query& q : queries) grid.resetQueue(q.sx, q.sy);
        resets += seconds(t0);
        t0 = std::chrono::steady_clock::now();
        for (const Query& q : queries) astarFound += astar.find(grid, q);
        theirs += seconds(t0);
        state.ResumeTiming();
    }
    const double runs = double(state.iterations()) * kQueries;
    state.counters["us_per_query"] = 1e6 * ours / runs;
    state.counters["ns_per_expansion"] = expansions > 0 ? 1e9 * ours / double(expansions) : 0;
    state.counters["expansions_per_query"] = double(expansions) / runs;
    state.counters["reset_share"] = resets / ours;
    state.counters["found_share"] = double(found) / runs;
    state.counters["astar_us_per_query"] = 1e6 * theirs / runs;
    state.counters["astar_expansions_per_query"] = double(astar.expansions) / runs;
    state.counters["astar_found_share"] = double(astarFound) / runs;
    state.counters["ours_over_astar"] = ours / theirs;
}
BENCHMARK(BM_PathSeek)->Arg(MAP_OPEN)->Arg(MAP_RANDOM)->Arg(MAP_MAZE)->Arg(MAP_CROWD)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
