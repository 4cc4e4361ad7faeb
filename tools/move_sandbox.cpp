// The movement sandbox: a small battle with recording service stand-ins.
#include "move_sandbox.h"

#include <algorithm>
#include <cstring>

#include "move_section_writer.h"
#include "objects/object.h"
#include "objects/order.h"
#include "objects/type_info.h"
#include "world/movement/move_unit.h"

namespace {

// The hooks capture nothing, so they reach the sandbox's answers and call log through this
// pointer. While it is null they log nothing and give fixed answers.
MoveSandbox* active = nullptr;

void note(const std::string& text) {
    if (active && active->record) active->calls.push_back(text);
}
std::string at(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

// The disc of a radius: every offset within it, as the sight shapes hold them.
int disc(int radius, const tCellOffset** cells) {
    // The buffer is shared by all calls, so the pointer handed out holds only until the next one.
    // The extra `+ radius` in the test rounds the disc out: radius 1 has limit 2 and keeps its
    // corners (9 cells), radius 2 has limit 6 and drops (2,2) but keeps (2,1).
    static std::vector<tCellOffset> shape;
    shape.clear();
    for (int dx = -radius; dx <= radius; ++dx)
        for (int dy = -radius; dy <= radius; ++dy)
            if (dx * dx + dy * dy <= radius * radius + radius) shape.push_back({int8_t(dx), int8_t(dy)});
    *cells = shape.data();
    return int(shape.size());
}

tMoveGridHooks recordingHooks() {
    tMoveGridHooks h;
    h.onCellLeave = [](uint16_t u, int x, int y) { note("leave " + std::to_string(u) + " " + at(x, y)); };
    h.onCellEnter = [](uint16_t u, int x, int y) { note("enter " + std::to_string(u) + " " + at(x, y)); };
    h.visionShareCount = [](int) { return active ? active->visionShares : 0; };
    h.removeSight = [](int x, int y, int r, int d, int) {
        note("unsee " + at(x, y) + " r" + std::to_string(r) + " d" + std::to_string(d));
    };
    h.addSight = [](int x, int y, int r, int d, int) {
        note("see " + at(x, y) + " r" + std::to_string(r) + " d" + std::to_string(d));
    };
    h.discShape = disc;
    h.searchTargetAround = [](uint16_t, int, int) -> uint16_t { return 0; };
    h.inRangeRing = [](uint16_t, int, int, int, int) { return false; };
    h.weaponRange = [](uint16_t) { return 4; };
    h.orderWaits = [](uint16_t) { return active && active->orderWaitsAnswer; };
    // runUntilHalt() rewrites stepOrderAnswer before each step, so a value set by a test counts
    // only when the test steps the grid itself.
    h.stepOrder = [](uint16_t) { return active ? active->stepOrderAnswer : 0; };
    h.updateSector = [](int sx, int sy, int owner) {
        note("survey " + at(sx, sy) + " p" + std::to_string(owner));
    };
    h.isResearchCompleted = [](int research, int) {
        return active && std::find(active->completedResearch.begin(), active->completedResearch.end(), research) !=
                             active->completedResearch.end();
    };
    h.researchEffect = [](int) { return active ? active->researchEffect : 0; };
    h.totalOfType = [](int, int) { return 1; };
    h.sectorThreat = [](int, int, int) { return 0; };
    // Leaves the caller's coordinates as they were.
    h.findFreeGroundCell = [](int*, int*) {};
    h.dropOffWeight = [](int) -> uint32_t { return 32; };
    return h;
}

void describeTypes(std::vector<tTypeInfo>& types) {
    auto unit = [&](uint16_t id, uint8_t ground, uint8_t speedClass) {
        tTypeInfo& t = types[id];
        t.kind = TYPEKIND_UNIT;
        t.ground = ground;
        t.partCount = 1;
        t.idleAnim[0] = 0;
        t.speedLevel = 4;
        t.speedClass = speedClass;
        t.sight = 5;
        t.range = 4;
    };
    unit(SANDBOX_GROUND, 1, 0);
    unit(SANDBOX_AIR, 0, 1);
    unit(SANDBOX_TRANSPORT, 1, 0);
    types[SANDBOX_TRANSPORT].setU16At(617, 40);
    for (uint16_t id : {SANDBOX_REFINERY, SANDBOX_SILO}) {
        tTypeInfo& t = types[id];
        t.kind = TYPEKIND_BUILDING;
        t.ground = 1;
        // Columns 2..4 and rows 3..5 surround entry [3][4], which place() maps to the object's own
        // cell, so the building covers 3 x 3 cells centred on it.
        for (int j = 2; j <= 4; ++j)
            for (int i = 3; i <= 5; ++i) t.footprint[j][i] = 1;
    }
    types[SANDBOX_TREE].kind = TYPEKIND_OTHER;
    types[SANDBOX_TREE].ground = 1;
}

}  // namespace

MoveSandbox* activeMoveSandbox() { return active; }

// The initialiser list saves the global pointers and hooks before the body replaces them, so that
// the destructor can put them back.
MoveSandbox::MoveSandbox(int width, int height)
    : cells_(std::make_unique<cCellGrid>()), grid_(std::make_unique<cMoveGrid>()), types_(kTypeCount),
      savedCells_(cellGrid), savedGrid_(moveGrid), savedTypes_(typeInfoTable), savedRandom_(rnd),
      savedHooks_(moveGridHooks) {
    // Must come before describeTypes(), which sets only some fields and relies on the rest being
    // 0.
    std::memset(types_.data(), 0, types_.size() * sizeof(tTypeInfo));
    describeTypes(types_);
    cellGrid = cells_.get();
    moveGrid = grid_.get();
    typeInfoTable = types_.data();
    rnd = &random_;
    moveGridHooks = recordingHooks();
    active = this;
    clearObjectPool();
    cells_->clear();
    cells_->markBorder(width, height);
    grid_->setTables(generateMoveTables());
    grid_->rebuildBlockMasks(width, height);
}

MoveSandbox::~MoveSandbox() {
    // The pool is emptied while the sandbox's grids and types are still installed. The globals are
    // restored here, before the members they point to are freed.
    clearObjectPool();
    cellGrid = savedCells_;
    moveGrid = savedGrid_;
    typeInfoTable = savedTypes_;
    rnd = savedRandom_;
    moveGridHooks = savedHooks_;
    active = nullptr;
}

// Refers to the installed table itself, so a change takes effect at once, also for objects already
// placed.
tTypeInfo& MoveSandbox::type(uint16_t id) { return types_[id]; }

void MoveSandbox::wall(int x, int y) {
    cells_->setTerrainClass(x, y, 1);
    grid_->blockCell(x, y, LAYER_GROUND);
}

// The caller picks the pool slot, and whatever record it held is reset. Coordinates are stored in
// bytes, so they must stay below 256.
uint16_t MoveSandbox::place(uint16_t id, uint16_t typeId, int x, int y, uint8_t owner) {
    tObject& o = objectPool[id];
    resetObjectRecord(o);
    o.setType(typeId);
    o.player = owner;
    o.techOwner = owner;
    o.variant = kNoHero;
    // Current and next cell are the same: the object stands still, between no two cells.
    o.xCel = o.xNext = uint8_t(x);
    o.yCel = o.yNext = uint8_t(y);
    o.order = {ORDEM_GUARD, uint8_t(x), uint8_t(y), 0, 0};
    o.xPix = int16_t(x * kCellPixelsX);
    o.yPix = int16_t(y * kCellPixelsY);
    const int layer = objectLayer(o);
    const tTypeInfo& t = types_[typeId];
    auto hold = [&](int cx, int cy) {
        cells_->setObject(layer, cx, cy, id);
        cells_->set(cx, cy, cCellGrid::reservBit(layer));
    };
    if (t.kind == TYPEKIND_BUILDING) {
        // Footprint entry [3][4] is the object's cell, hence the -3 and -4. A refinery at (10, 10)
        // holds x 9..11 and y 9..11, each cell with its id and reservation bit.
        for (int j = 0; j < kFootprintColumns; ++j)
            for (int i = 0; i < kFootprintRows; ++i)
                if (t.footprint[j][i] == 1) hold(x + j - 3, y + i - 4);
    } else {
        hold(x, y);
    }
    // Only the object's own cell gets the anchor bit, even when a building holds nine.
    cells_->set(x, y, cCellGrid::anchorBit(layer));
    grid_->blockFootprint(id);
    return id;
}

// Only sets the target and detaches the unit; it moves when the grid is stepped, as runUntilHalt()
// does.
void MoveSandbox::order(uint16_t id, int x, int y) {
    tObject& o = objectPool[id];
    o.order = {ORDEM_MOVE, uint8_t(x), uint8_t(y), 0, 0};
    grid_->detachUnit(id);
}

// Passing from cell to cell (STEP_ENTERED) does not end the run; any result other than that or
// STEP_ON_WAY does. With maxSteps 0 nothing runs and STEP_ON_WAY is returned.
int MoveSandbox::runUntilHalt(uint16_t id, int maxSteps) {
    int result = STEP_ON_WAY;
    for (int i = 0; i < maxSteps; ++i) {
        const tObject& o = objectPool[id];
        // The sprite code turns a unit one facing per step.
        tObject& u = objectPool[id];
        const int f = moveunit::facing(o), w = moveunit::wantedFacing(o);
        if (f != w) {
            // Takes the shorter way round the 16 facings. From 14 to 2 the difference is 4, so the
            // unit turns up through 15, 0 and 1; an exact half turn (8) goes down.
            const int way = ((w - f + 16) & 15) < 8 ? 1 : -1;
            u.parts[0].pose = uint16_t((u.parts[0].pose & ~POSE_HEADING) | ((f + way) & 15));
        }
        // Stands in for the order code: 0 once the unit is on its ordered cell, 2 while it still
        // has to travel.
        stepOrderAnswer = (o.xCel == o.order.x && o.yCel == o.order.y) ? 0 : 2;
        result = grid_->step(id);
        if (result != STEP_ON_WAY && result != STEP_ENTERED) return result;
    }
    return result;
}
