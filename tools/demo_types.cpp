// The demo installation's object types: a small but complete set of our own
// for both sides (units, the buildings of a base, critters, resource sites,
// trees, decorations and the effects the rules create), one line per type.
//
// Sprite numbers are handed out in the order the types are added below; each
// record says where its pictures start (parts, base, building cells), so the
// demo sprite banks follow this file. Turning parts use 9 drawn headings per
// frame (headings 9..15 are mirrored), so their frame offsets step by 9.
#include <array>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>

#include "demo_abilities_types.h"
#include "demo_strike_types.h"
#include "demo_content.h"
#include "demo_types.h"
#include "demo_wilds.h"
#include "demo_market_battle.h"
#include "type_section_writer.h"

namespace {

constexpr uint8_t kHuman = 0;
constexpr uint8_t kRobot = 1;
constexpr uint8_t kGround = TARGET_GROUND;
constexpr uint8_t kAir = TARGET_AIR;
constexpr uint8_t kBuild = TARGET_BUILDING;
constexpr int kHeadings = 9;
// Frames 0 stand, 0..3 move, 4..5 fire (the animations of unitBody).
constexpr int kUnitFrames = 6;

// Effect types this file gives pictures to, by what they are.
constexpr uint16_t FX_BULLET_HIT = 64;      // instant hit
constexpr uint16_t FX_SMALL_BLAST = 65;
constexpr uint16_t FX_SHELL = 66;           // projectiles
constexpr uint16_t FX_CANNON = 68;
constexpr uint16_t FX_ROCKET = 70;
constexpr uint16_t FX_SEEKER = 74;          // homes on its target
constexpr uint16_t FX_TRAIL_PUFF = 101;     // left behind by trail rockets
constexpr uint16_t FX_TRAIL_ROCKET = 140;   // leaves a trail
constexpr uint16_t FX_RAPID_ROCKET = 148;   // the trail rocket of a squad on rapid fire
constexpr uint16_t FX_GUIDED = 168;         // turns toward its target, finds another
constexpr uint16_t FX_LASER_HIT = 76;       // instant hit
constexpr uint16_t FX_SIGHT = 84;           // sight marker, not drawn
constexpr uint16_t FX_UNIT_BLAST_H = 85;    // death effects
constexpr uint16_t FX_AIR_BLAST_H = 86;
constexpr uint16_t FX_BUILDING_BLAST_H = 87;
constexpr uint16_t FX_TREE_BLAST = 88;
constexpr uint16_t FX_MISSILE = 110;        // the long-range missile
constexpr uint16_t FX_CRITTER_DEATH = 113;
constexpr uint16_t FX_HOLOGRAM_FADE = 122;
constexpr uint16_t FX_UNIT_BLAST_R = 123;
constexpr uint16_t FX_AIR_BLAST_R = 124;
constexpr uint16_t FX_BUILDING_BLAST_R = 125;
// Robot projectiles: the damage research of these effect types is a robot one
// (131), so the robot lab can upgrade them.
constexpr uint16_t FX_PLASMA = 128;
constexpr uint16_t FX_BOLT = 132;
constexpr uint16_t FX_DEBRIS_BIG = 134;
constexpr uint16_t FX_DEBRIS_SMALL = 135;
constexpr uint16_t FX_SMOKE = 139;
constexpr uint16_t FX_TOWER_BLAST_H = 142;
constexpr uint16_t FX_TOWER_BLAST_R = 143;
constexpr uint16_t FX_KEEP_CLEAR = 187;     // start-cell marker, not drawn
constexpr uint16_t FX_FRAGMENT = 197;       // 197..200
// Effect types of the impact families the weapons use, added after the rest
// so that the sprite numbers of the types above stay where they are.
constexpr uint16_t FX_BUILDING_FIRE = 94;   // burns on a building's fire point, an attached effect
constexpr uint16_t FX_INCUBATOR = 91;       // homes on its target, incubates it
constexpr uint16_t FX_HEAVY_SHELL = 72;     // 3x3 blast, half outside the centre
constexpr uint16_t FX_FLAME = 112;          // short cone in front of the gun
constexpr uint16_t FX_CLUSTER = 151;        // scatters sub-munitions 153, 155, 157
constexpr uint16_t FX_SUB_MUNITION = 153;   // 153, 155, 157
constexpr uint16_t FX_INCENDIARY = 108;     // sets its 3x3 cells on fire
constexpr uint16_t FX_NAPALM = 160;         // leaves a burning area (162)
constexpr uint16_t FX_BURNING_AREA = 162;   // circle of the napalm's radius
constexpr uint16_t FX_CONE_BLAST = 169;     // cone masks turned to the shot's heading
constexpr uint16_t FX_SHIELDED_CONE = 170;  // the cone blast of a warden with its shield up
constexpr uint16_t FX_SHOCK_RING = 190;     // expanding rings
constexpr uint16_t FX_PULSE = 130;          // strikes its target, or the cell once the target is gone
constexpr uint16_t FX_SPORES = 93;          // a lingering cloud over the struck cell
constexpr uint16_t FX_MORTAR = 172;         // falls on the cell after a delay, a circle

// Combat sizes (375): what area damage scales with (buildings count 3000).
constexpr uint16_t kSizeInfantry = 1000;
constexpr uint16_t kSizeVehicle = 2000;
constexpr uint16_t kSizeHeavy = 3000;
// Turns an incubated unit carries its incubation before it hatches (384).
constexpr uint16_t kIncubationTurns = 600;
// A critter turns sooner.
constexpr uint16_t kCritterIncubationTurns = 150;

// Hands out sprite numbers in the order the types are built, and notes what
// each run of pictures shows so the sprite bank can draw them.
class cSpriteCounter {
public:
    uint16_t take(int count, uint8_t role, uint8_t headings = 1, uint8_t w = 1, uint8_t h = 1) {
        const uint16_t first = next_;
        next_ = uint16_t(next_ + count);
        spans_.push_back({first, uint16_t(count), -1, role, headings, w, h, false});
        return first;
    }
    // The runs taken since the last call belong to this type.
    void claim(int32_t type, bool twoLevel) {
        for (DemoSpriteSpan& s : spans_)
            if (s.type < 0) s.type = type, s.twoLevel = twoLevel;
    }
    const std::vector<DemoSpriteSpan>& spans() const { return spans_; }

private:
    uint16_t next_ = kDemoTypeSpriteFirst;
    std::vector<DemoSpriteSpan> spans_;
};

cSpriteCounter sprites;

// A type under construction, with the setters the table below reads well with.
class cType {
public:
    cType(const char* name, uint8_t kind) : t_(makeTypeRecord()) {
        std::strncpy(t_.name, name, sizeof t_.name - 1);
        t_.kind = kind;
        t_.shadeLevels = kind == TYPEKIND_OTHER ? 2 : 0;
        t_.overlaySprite = kNoneWord;  // no demo type draws an overlay
    }
    const tTypeInfo& record() const { return t_; }
    const std::vector<uint8_t>& shape() const { return shape_; }

    cType& side(uint8_t s) { t_.side = s; return *this; }
    cType& hp(uint16_t v) { t_.maxHp = v; return *this; }
    cType& cost(uint16_t price, uint16_t turns) { t_.price = price; t_.buildTime = turns; return *this; }
    cType& sight(uint8_t v) { t_.sight = v; return *this; }
    cType& armour(uint8_t v) { t_.armour = v; return *this; }
    cType& u8(size_t offset, uint8_t v) { t_.setU8At(offset, v); return *this; }
    cType& u16(size_t offset, uint16_t v) { t_.setU16At(offset, v); return *this; }
    cType& u32(size_t offset, uint32_t v) { t_.setU32At(offset, v); return *this; }
    cType& minimap(uint8_t mode, uint16_t colour) { t_.minimapMode = mode; t_.minimapValue = colour; return *this; }

    // Animations 0..7: each sequence ends in its ANIM_* control byte. A
    // table the game cannot play as written is refused.
    cType& anims(std::initializer_list<std::initializer_list<uint8_t>> list) {
        if (list.size() > sizeof t_.animStart) throw std::invalid_argument(std::string(t_.name) + ": more than 8 animations");
        std::memset(t_.animStart, 0, sizeof t_.animStart);
        std::memset(t_.animSteps, 0, sizeof t_.animSteps);
        size_t at = 0;
        size_t n = 0;
        for (const auto& seq : list) {
            if (at + seq.size() > sizeof t_.animSteps)
                throw std::invalid_argument(std::string(t_.name) + ": animations longer than the sequence bytes");
            t_.animStart[n++] = uint8_t(at);
            for (uint8_t b : seq) t_.animSteps[at++] = b;
        }
        const std::string error = animationTableError(t_, int(n));
        if (!error.empty()) throw std::invalid_argument(std::string(t_.name) + ": " + error);
        return *this;
    }

    // A unit picture of w x h pixels standing on its cell, drawn as a turning
    // body and optionally a turning turret that aims the weapons.
    cType& unitBody(uint8_t w, uint8_t h, bool turret, uint8_t speedLevel, uint8_t speedClass, bool air = false) {
        t_.ground = air ? 0 : 1;
        t_.speedLevel = speedLevel;
        t_.speedClass = speedClass;
        t_.picWidth = w;
        t_.picHeight = h;
        t_.originX = int16_t((48 - w) / 2);
        t_.originY = int16_t(24 - h);
        t_.partCount = turret ? 2 : 1;
        t_.mainPart = 0;
        // The body turns a heading a step; a turret turns slower, so a tank
        // turning toward a target shows the delay.
        // The body has one row of headings more: a guard pose reads one row on.
        for (int p = 0; p < t_.partCount; ++p) {
            const int delay = p == 0 ? 1 : 3, frames = p == 0 ? kUnitFrames + 1 : kUnitFrames;
            t_.parts[p] = {0, 0, 0, w, h, sprites.take(kHeadings * frames, uint8_t(p == 0 ? SPRITE_UNIT_BODY : SPRITE_UNIT_TURRET), kHeadings, w, h),
                           uint16_t(PARTF_TURNS | PARTF_VISIBLE | delay << PARTF_TURN_DELAY_SHIFT)};
            t_.idleAnim[p] = 0;
            t_.setU8At(465 + size_t(p), 1);  // walks with animation 1
        }
        t_.hasBase = 1;
        // The shadow follows the body's frame: one per frame and heading.
        t_.baseSprite = sprites.take(kHeadings * kUnitFrames, SPRITE_UNIT_BASE, kHeadings, w, h);
        t_.baseFlags = 1;
        t_.createFlags = 4;
        t_.baseY = int16_t(h - 8);
        t_.barClass = 0;
        t_.barX = int16_t(w / 2 - 12);
        t_.barY = -4;
        t_.firePointX = t_.aimPointX = uint16_t(w / 2);
        t_.firePointY = t_.aimPointY = uint16_t(h / 2);
        t_.minimapMode = 1;
        voices();
        shape_ = rectClickShape(w, h);
        // Stand (held), walk (looped), fire (ends back at the stand frame),
        // and hide: the part is not drawn while the last step holds.
        return anims({{0, ANIM_HOLD}, {0, 9, 18, 27, ANIM_LOOP}, {36, 45, ANIM_END}, {36, ANIM_HIDE_FRAME, ANIM_HOLD}});
    }

    cType& weapon(int w, uint16_t fx, uint16_t damage, uint8_t targets, uint8_t range, uint8_t reload) {
        t_.weaponFx[w] = fx;
        t_.weaponDamage[w] = damage;
        t_.weaponMask[w] = targets;
        t_.reloadDelay[w] = reload;
        t_.aimPart[w] = uint8_t(t_.partCount - 1);
        t_.fireAnim[w][t_.partCount - 1] = 2;  // animation 2 of units and turrets fires
        if (range > t_.range) t_.range = range;
        return *this;
    }
    cType& minRange(uint8_t v) { t_.minRange = v; return *this; }
    // A stealth unit's shade channel plays 1..4 (stealthed and seen by a
    // friend: translucent; by an enemy: not drawn; not stealthed: solid; each
    // a one-step loop, so no held mark makes the look restart it), so its
    // body stands (0), moves (5) and fires (6) on the others.
    cType& stealthShades() {
        for (int p = 0; p < t_.partCount; ++p) {
            t_.setU8At(465 + size_t(p), 5);
            for (auto& weapon : t_.fireAnim)
                if (weapon[p] != kNoAnim) weapon[p] = 6;
        }
        return anims({{0, ANIM_HOLD}, {5, ANIM_LOOP}, {8, ANIM_LOOP}, {0, ANIM_LOOP}, {0, ANIM_LOOP},
                      {0, 9, 18, 27, ANIM_LOOP}, {36, 45, ANIM_END}});
    }
    // A unit that unfolds in place (the freeze installer): a hidden second
    // part on the body's pictures plays the deploy (2), the wait (3) and the
    // folding (4) that the installer waits for.
    cType& unfolds() {
        t_.partCount = 2;
        t_.parts[1] = t_.parts[0];
        t_.parts[1].flags = uint16_t(t_.parts[0].flags & ~PARTF_VISIBLE);
        t_.idleAnim[1] = 0;
        return anims({{0, ANIM_HOLD}, {0, 9, 18, 27, ANIM_LOOP}, {36, 45, ANIM_END}, {36, ANIM_HIDE_FRAME, ANIM_HOLD}, {45, 36, ANIM_END}});
    }
    // A mine or freeze-trap layer: the cost, the turns a device takes and the
    // value each device is given (613, 615, 617).
    cType& mineLayer(uint16_t cost, uint16_t turns, uint16_t value) { return u16(613, cost).u16(615, turns).u16(617, value); }
    // The airstrike of type 8: the bomb value is the 16-bit word at 616 and the
    // charge refill the 32-bit word at 618, both overlapping the carrying
    // capacity at 617. Only the bytes the capacity leaves free are written:
    // the bomb value's low byte, and the refill from byte 619 up (its low byte
    // is the capacity's high byte).
    cType& airstrike(uint8_t bombLow, uint32_t refill) {
        if ((refill & 0xFF) != t_.u8At(618)) throw std::invalid_argument(std::string(t_.name) + ": refill overlaps the capacity");
        return u8(616, bombLow).u8(619, uint8_t(refill >> 8)).u8(620, uint8_t(refill >> 16)).u8(621, uint8_t(refill >> 24));
    }
    // Type 32 carries and teleports: its 32-bit teleport cost at 616 holds the
    // 16-bit carrying capacity at 617 in its middle bytes, so the cost is
    // capacity x 256 + its low byte. The turns of a teleport are at 620.
    cType& teleportCarrier(uint16_t capacity, uint8_t costLow, uint8_t teleportTurns) {
        return u8(616, costLow).u16(617, capacity).u8(619, 0).u8(620, teleportTurns);
    }
    // Combat size and the turns an incubation takes on this type.
    cType& combat(uint16_t size) { return u16(375, size).u16(384, kIncubationTurns); }
    // A weapon type's fire values: area damage, fire damage, fire strength.
    cType& fire(uint16_t area, uint16_t damage, uint16_t strength) { return u16(378, area).u16(380, damage).u16(382, strength); }
    // Sub-munitions (at most 31) over the full disc of a radius index (0..7).
    cType& cluster(uint8_t radiusIndex, uint8_t count) { return u8(377, uint8_t(radiusIndex << 5 | count)); }
    // Where a building burns: up to four points, 7 bytes each, the first
    // ones burning even while the building is sound.
    cType& firePoints(std::initializer_list<std::array<int16_t, 2>> points, uint8_t always, uint16_t fx) {
        if (points.size() > 4) throw std::invalid_argument(std::string(t_.name) + ": more than 4 fire points");
        u8(390, uint8_t(points.size()));
        size_t at = 391;
        uint8_t n = 0;
        for (const auto& p : points) {
            u16(at, uint16_t(p[0])).u16(at + 2, uint16_t(p[1])).u8(at + 4, n++ < always ? 1 : 0).u16(at + 5, fx);
            at += 7;
        }
        return *this;
    }

    // A building of cols x rows cells (at most 3 x 4) anchored on its
    // top-left-middle cell; dropOff marks the cell below the middle column as
    // the entrance for gatherers.
    cType& building(int cols, int rows, bool dropOff, uint16_t production, uint16_t demand,
                    bool cellPictures = true) {
        t_.kind = TYPEKIND_BUILDING;
        t_.ground = 1;
        t_.powerProduction = production;
        t_.powerDemand = demand;
        const int k0 = 3 - (cols - 1) / 2;
        const int i0 = 4 - (rows - 1) / 2;
        for (int k = k0; k < k0 + cols; ++k)
            for (int i = i0; i < i0 + rows; ++i) t_.footprint[k][i] = 1;
        if (dropOff && i0 + rows <= 7) t_.footprint[3][i0 + rows] = 3;
        t_.exitX = 0;
        t_.exitY = int16_t(i0 + rows - 4 + 1);
        t_.picWidth = uint8_t(cols * 48);
        t_.picHeight = uint8_t(rows * 24 + 24);
        t_.originX = int16_t((k0 - 3) * 48);
        t_.originY = int16_t((i0 - 4) * 24 - 24);
        // Ten visual stages (construction, finished = 7, damage), one picture
        // per covered cell each, with shadows of the same shape.
        const int cells = cols * rows;
        for (int p = 0; cellPictures && p < kTypeCellPieces; ++p) t_.cellPieces[p].sprite = sprites.take(cells, SPRITE_CELL);
        for (int p = 0; cellPictures && p < kTypeCellPieces; ++p) t_.cellShadows[p].sprite = sprites.take(cells, SPRITE_CELL_SHADOW);
        // The whole building with an animated light on its roof.
        t_.partCount = 1;
        t_.mainPart = kNoPart;
        t_.parts[0] = {0, 0, 0, t_.picWidth, t_.picHeight,
                       sprites.take(4, SPRITE_BUILDING, 1, t_.picWidth, t_.picHeight), PARTF_VISIBLE};
        t_.idleAnim[0] = 0;
        t_.barClass = 1;
        t_.barX = int16_t(cols * 24 - 18);
        t_.barY = 0;
        t_.aimPointX = uint16_t(cols * 24);
        t_.aimPointY = uint16_t(rows * 12 + 24);
        t_.smokeFx = FX_SMOKE;
        t_.smokeTimer = 10;
        t_.minimapMode = 2;
        shape_ = rectClickShape(t_.picWidth, t_.picHeight);
        // The roof light runs fast, medium, slow and slower (0..3: a stock
        // full, half or low, or the wind's strength) and stands still (4).
        // Only towers fire; turret() gives them their firing animation.
        return anims({{0, 1, 2, 3, ANIM_LOOP}, {0, 0, 1, 1, 2, 2, 3, 3, ANIM_LOOP},
                      {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, ANIM_LOOP},
                      {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, ANIM_LOOP}, {0, ANIM_HOLD}});
    }

    // Gatherers reach a site or extractor from the four cells beside it
    // (footprint entry 3, the gatherers' access cells).
    cType& accessAround() {
        t_.footprint[2][4] = t_.footprint[4][4] = t_.footprint[3][3] = t_.footprint[3][5] = 3;
        return *this;
    }
    // Builders, repairers and visitors stand on the free cells beside the
    // footprint (entry 2); a building without them can never be reached, and
    // the player's placement preview refuses it on every site.
    cType& entrances() {
        uint8_t ring[kFootprintColumns][kFootprintRows] = {};
        for (int k = 0; k < kFootprintColumns; ++k)
            for (int i = 0; i < kFootprintRows; ++i) {
                if (t_.footprint[k][i] != 1) continue;
                if (k > 0) ring[k - 1][i] = 1;
                if (k + 1 < kFootprintColumns) ring[k + 1][i] = 1;
                if (i > 0) ring[k][i - 1] = 1;
                if (i + 1 < kFootprintRows) ring[k][i + 1] = 1;
            }
        for (int k = 0; k < kFootprintColumns; ++k)
            for (int i = 0; i < kFootprintRows; ++i)
                if (ring[k][i] && t_.footprint[k][i] == 0) t_.footprint[k][i] = 2;
        return *this;
    }
    // Economy values: work rate (432), stock capacity (444), units per
    // richness step (423).
    cType& economy(uint32_t rate, uint32_t stock, uint32_t perLevel = 0) { return u32(432, rate).u32(444, stock).u32(423, perLevel); }
    // A drop-off's weight in the gatherers' search for the nearest (452).
    cType& dropOffWeight(uint32_t w) { return u32(452, w); }
    // A gatherer's load capacity (436), units handed over per turn (440) and
    // the animation it plays while it works (448).
    cType& gatherer(uint32_t capacity, uint32_t unloadRate) { return u32(436, capacity).u32(440, unloadRate).u8(448, 1); }

    // The resource site's four pictures, none shown until creation picks one.
    cType& sitePictures() {
        t_.partCount = 4;
        t_.barClass = 255;
        t_.smokeFx = 0;
        for (int p = 0; p < 4; ++p) t_.parts[p] = {0, 0, 0, 48, 24, sprites.take(1, SPRITE_SITE, 1, 48, 24), 0};
        return *this;
    }

    // A defence building drawn as its turning gun, in place of the roof
    // light: five frames of nine headings in three looks, intact first, then
    // damaged (45 on) and wrecked (90 on), as the tower types pick them by
    // their hit points. It turns a heading every two steps.
    cType& turret() {
        t_.partCount = 1;
        t_.parts[0] = {0, 8, -8, 32, 32, sprites.take(kHeadings * 5 * 3, SPRITE_TOWER_GUN, kHeadings, 32, 32),
                       uint16_t(PARTF_TURNS | PARTF_VISIBLE | 2 << PARTF_TURN_DELAY_SHIFT)};
        t_.idleAnim[0] = 0;
        t_.firePointX = 24;
        t_.firePointY = 8;
        return anims({{0, ANIM_HOLD}, {0, ANIM_HOLD}, {9, 18, 27, 36, ANIM_END}});
    }

    // Trees, decorations and effects: one part of `frames` pictures.
    cType& picture(uint8_t w, uint8_t h, int frames, bool turns, bool visible) {
        t_.picWidth = w;
        t_.picHeight = h;
        t_.originX = int16_t((48 - w) / 2);
        t_.originY = int16_t((24 - h) / 2);
        t_.partCount = 1;
        uint16_t flags = uint16_t((turns ? PARTF_TURNS : 0) | (visible ? PARTF_VISIBLE : 8 << PARTF_LEVEL_SHIFT));
        t_.parts[0] = {0, 0, 0, w, h, sprites.take(frames * (turns ? kHeadings : 1), SPRITE_PICTURE, turns ? kHeadings : 1, w, h), flags};
        t_.idleAnim[0] = 0;
        return *this;
    }
    // Trees and decorations cover their own cell.
    cType& standsOnCell() { t_.footprint[3][4] = 1; return *this; }
    cType& decoration(uint8_t kind) { t_.decorationKind = kind; return *this; }
    cType& fx(uint8_t layer, uint8_t duration) { t_.fxLayer = layer; t_.fxDuration = duration; return *this; }
    // One creation sound: with a count of 0 the game draws no chance for it,
    // so sounds leave the battles' checksums as they were.
    cType& sound(uint16_t id) { t_.fxSound = id; t_.fxSoundCount = 0; return *this; }
    // The side's voice block: three selection lines, four order lines and
    // two attack lines, line 6 in both of the last (an order and the attack
    // after it skip the repeat).
    cType& voices() {
        const uint8_t lines[3][8] = {{0, 1, 2}, {3, 4, 5, 6}, {6, 7}};
        const uint8_t counts[3] = {3, 4, 2};
        t_.setU16At(tTypeInfo::kVoiceBaseAt, kDemoVoiceBase[t_.side & 1]);
        for (int list = 0; list < 3; ++list) {
            for (int i = 0; i < 8; ++i) t_.setU8At(tTypeInfo::kVoiceLinesAt + 8 * size_t(list) + size_t(i), lines[list][i]);
            t_.setU8At(tTypeInfo::kVoiceCountsAt + size_t(list), counts[list]);
        }
        return *this;
    }
    cType& flight(uint8_t speed, uint8_t time) {
        t_.fxSpeed = speed;
        t_.lineSpeed = speed;
        t_.fxFlightTime = time;
        return *this;
    }
    // The explosion an arriving projectile leaves (368), and the trail effect
    // (370) left every `distance` half-steps (365).
    cType& followUp(uint16_t fx) { t_.fxFollowUp[0] = fx; return *this; }
    cType& trail(uint16_t fx, uint8_t distance) { t_.fxFollowUp[1] = fx; t_.fxValue365 = distance; return *this; }
    // A flying sprite is centred on its line.
    cType& centred() {
        t_.originX = int16_t(-t_.picWidth / 2);
        t_.originY = int16_t(-t_.picHeight / 2);
        return *this;
    }
private:
    tTypeInfo t_;
    std::vector<uint8_t> shape_;
};

// Adds types to the section, with one frame-table row per building shape.
class cDemoTypes {
public:
    explicit cDemoTypes(TypeSectionWriter& writer) : w_(writer) {}

    void add(int32_t id, const cType& type) {
        tTypeInfo t = type.record();
        if (t.kind == TYPEKIND_BUILDING && t.cellPieces[0].sprite != kNoneWord) {
            const int32_t row = frameRowFor(t);
            for (int p = 0; p < kTypeCellPieces; ++p) {
                if (t.cellPieces[p].sprite != kNoneWord) t.cellPieces[p].frameRow = uint16_t(row);
                if (t.cellShadows[p].sprite != kNoneWord) t.cellShadows[p].frameRow = uint16_t(row);
            }
        }
        sprites.claim(id, t.kind == TYPEKIND_OTHER);
        const bool clickable = t.kind == TYPEKIND_UNIT || t.kind == TYPEKIND_BUILDING;
        w_.add(id, t, clickable ? type.shape() : std::vector<uint8_t>{});
    }

private:
    // The frame offsets of a footprint: covered cells numbered column by
    // column, 255 (not drawn) elsewhere. Buildings of one shape share a row.
    int32_t frameRowFor(const tTypeInfo& t) {
        tTypeFrameRow row;
        row.fill(255);
        uint8_t n = 0;
        for (int k = 0; k < kFootprintColumns; ++k)
            for (int i = 0; i < kFootprintRows; ++i)
                if (t.footprint[k][i] == 1) row[size_t(k * kFootprintRows + i)] = n++;
        auto found = rows_.find(row);
        if (found != rows_.end()) return found->second;
        const int32_t index = w_.addFrameRow(row);
        rows_.emplace(row, index);
        return index;
    }

    TypeSectionWriter& w_;
    std::map<tTypeFrameRow, int32_t> rows_;
};

void addUnits(cDemoTypes& d) {
    // Human side.                                       w   h turret spd cls
    d.add(0, cType("Engineer", TYPEKIND_UNIT).side(kHuman).hp(150).cost(250, 100).sight(5).combat(kSizeInfantry).unitBody(32, 32, false, 5, 0).u16(607, 5).mineLayer(40, 8, 80));
    d.add(1, cType("Harvester", TYPEKIND_UNIT).side(kHuman).hp(400).cost(500, 150).sight(4).armour(2).combat(kSizeHeavy).unitBody(48, 36, false, 6, 1).u16(607, 10).u16(617, 100).gatherer(1000, 100));
    d.add(2, cType("Trooper", TYPEKIND_UNIT).side(kHuman).hp(120).cost(150, 75).sight(6).combat(kSizeInfantry).unitBody(32, 32, false, 5, 0).weapon(0, FX_BULLET_HIT, 8, kGround | kBuild, 4, 10).u16(607, 5));
    d.add(4, cType("Rocket Squad", TYPEKIND_UNIT).side(kHuman).hp(140).cost(300, 110).sight(7).combat(kSizeInfantry).unitBody(32, 32, false, 4, 0).weapon(0, FX_TRAIL_ROCKET, 30, kGround | kAir | kBuild, 6, 30).u16(607, 5));
    d.add(5, cType("Flamer", TYPEKIND_UNIT).side(kHuman).hp(160).cost(300, 100).sight(5).combat(kSizeInfantry).unitBody(32, 32, false, 4, 0).weapon(0, FX_NAPALM, 45, kGround | kBuild, 5, 26).fire(20, 2, 40).u16(607, 5));
    d.add(6, cType("Battle Tank", TYPEKIND_UNIT).side(kHuman).hp(600).cost(800, 200).sight(6).armour(4).combat(kSizeHeavy).unitBody(48, 36, true, 7, 1).weapon(0, FX_SHELL, 50, kGround | kBuild, 5, 25).u16(607, 10));
    // Transports (8, 32) take at most six passengers (577): the record holds six.
    d.add(8, cType("Airlift", TYPEKIND_UNIT).side(kHuman).hp(400).cost(700, 180).sight(6).armour(2).combat(kSizeHeavy).unitBody(64, 48, false, 9, 2, true).u16(613, 40).u16(617, 40).u16(577, 6).airstrike(60, 1u << 16));
    d.add(10, cType("Gunship", TYPEKIND_UNIT).side(kHuman).hp(350).cost(900, 220).sight(7).armour(3).combat(kSizeVehicle).unitBody(64, 48, false, 10, 2, true).weapon(0, FX_SEEKER, 35, kGround | kBuild, 5, 18).weapon(1, FX_INCENDIARY, 30, kGround | kBuild, 5, 30).fire(0, 25, 25).stealthShades());
    d.add(50, cType("Hound", TYPEKIND_UNIT).side(kHuman).hp(160).cost(200, 90).sight(6).combat(kSizeInfantry).unitBody(32, 24, false, 8, 0).weapon(0, FX_FLAME, 12, kGround, 1, 12).u8(613, 4).fire(0, 20, 30).u16(607, 5).u16(384, kCritterIncubationTurns));

    // Robot side.
    d.add(25, cType("Constructor", TYPEKIND_UNIT).side(kRobot).hp(200).cost(300, 100).sight(5).combat(kSizeVehicle).unitBody(40, 32, false, 5, 0).weapon(0, FX_INCUBATOR, 5, kGround, 5, 40).u16(607, 5).u32(609, 1 << 14).mineLayer(60, 10, 40).u8(619, 20).unfolds());
    d.add(26, cType("Stalker", TYPEKIND_UNIT).side(kRobot).hp(250).cost(350, 110).sight(6).combat(kSizeVehicle).unitBody(40, 32, false, 6, 0).weapon(0, FX_MORTAR, 18, kGround | kBuild, 5, 14).u16(607, 5).u32(609, 1 << 14));
    d.add(29, cType("Crusher", TYPEKIND_UNIT).side(kRobot).hp(700).cost(900, 220).sight(6).armour(4).combat(kSizeHeavy).unitBody(48, 40, true, 6, 1).weapon(0, FX_PLASMA, 55, kGround | kBuild, 5, 28).u16(607, 10).u32(609, 1 << 14).u16(544, 150).u32(564, 2u << 16).u16(615, 60));
    d.add(30, cType("Drone", TYPEKIND_UNIT).side(kRobot).hp(300).cost(800, 200).sight(7).armour(2).combat(kSizeVehicle).unitBody(48, 40, false, 11, 2, true).weapon(0, FX_BOLT, 30, kGround | kAir | kBuild, 5, 16).u32(609, 1 << 14).u16(544, 120).u32(564, 2u << 16).u16(617, 50));
    d.add(31, cType("Collector", TYPEKIND_UNIT).side(kRobot).hp(350).cost(400, 140).sight(4).armour(2).combat(kSizeHeavy).unitBody(48, 36, false, 6, 1).u16(607, 10).u16(617, 100).u32(609, 1 << 14).gatherer(1000, 100));
    d.add(32, cType("Teleporter", TYPEKIND_UNIT).side(kRobot).hp(400).cost(600, 170).sight(5).armour(2).combat(kSizeHeavy).unitBody(48, 40, false, 6, 1).weapon(0, FX_SHOCK_RING, 6, kGround | kBuild, 3, 30).u16(607, 10).u16(613, 40).u16(577, 6).u32(609, 1 << 14).teleportCarrier(40, 16, 6).u16(544, 12000).u32(564, 40u << 16));
    d.add(33, cType("Guardian", TYPEKIND_UNIT).side(kRobot).hp(450).cost(650, 170).sight(7).armour(3).combat(kSizeVehicle).unitBody(40, 36, false, 5, 0).weapon(0, FX_LASER_HIT, 18, kGround | kBuild, 5, 14).weapon(1, FX_CLUSTER, 30, kGround | kBuild, 6, 30).u16(607, 10).u32(609, 1 << 14));
    d.add(51, cType("Abomination", TYPEKIND_UNIT).side(kRobot).hp(500).cost(0, 0).sight(6).armour(3).combat(kSizeVehicle).unitBody(48, 40, false, 6, 1).weapon(0, FX_HEAVY_SHELL, 25, kGround | kBuild, 2, 20).weapon(1, FX_SPORES, 15, kGround, 2, 40));
    // Shield bearers: ability cost in points (544), energy per turn in 16.16
    // (564) and the turns an automatic shield lasts after the last hit (569).
    d.add(34, cType("Warden", TYPEKIND_UNIT).side(kRobot).hp(500).cost(700, 180).sight(6).armour(4).combat(kSizeVehicle).unitBody(40, 36, false, 5, 0).weapon(0, FX_CONE_BLAST, 30, kGround | kBuild, 5, 18).u16(607, 10).u32(609, 1 << 14).u16(544, 100).u32(564, 4u << 16).u8(569, 6));
    d.add(35, cType("Bastion", TYPEKIND_UNIT).side(kRobot).hp(650).cost(850, 200).sight(6).armour(5).combat(kSizeHeavy).unitBody(48, 40, true, 6, 1).weapon(0, FX_GUIDED, 45, kGround | kAir | kBuild, 6, 26).u16(607, 10).u32(609, 1 << 14).u16(544, 120).u32(564, 3u << 16).u8(569, 8).u16(617, 60).u32(613, 2u << 16));
}

// Fire points from a building's position: three over a big roof, two over a
// small one.
constexpr std::initializer_list<std::array<int16_t, 2>> kBigFire = {{24, 30}, {-24, 42}, {60, 54}};
constexpr std::initializer_list<std::array<int16_t, 2>> kSmallFire = {{12, 24}, {36, 36}};

void addBuildings(cDemoTypes& d) {
    // Human side.                                                                      cols rows drop prod dem
    d.add(12, cType("Headquarters", TYPEKIND_BUILDING).side(kHuman).hp(3000).cost(2000, 500).sight(8).armour(6).building(3, 3, true, 20, 0).u16(873, 900).u16(897, 400).u16(899, 150).u8(901, 3)
           .u16(902, 300).u16(904, 60).u8(906, 4).firePoints(kBigFire, 1, FX_BUILDING_FIRE).economy(300, 3000).dropOffWeight(32));
    d.add(13, cType("Factory", TYPEKIND_BUILDING).side(kHuman).hp(1800).cost(1200, 400).sight(5).armour(5).building(3, 3, false, 0, 30).entrances().u16(873, 500).firePoints(kBigFire, 1, FX_BUILDING_FIRE));
    d.add(14, cType("Air Factory", TYPEKIND_BUILDING).side(kHuman).hp(1600).cost(1500, 450).sight(5).armour(5).building(3, 3, false, 0, 40).entrances().u16(873, 450).firePoints(kBigFire, 1, FX_BUILDING_FIRE));
    d.add(15, cType("Depot", TYPEKIND_BUILDING).side(kHuman).hp(1200).cost(600, 250).sight(5).armour(4).building(2, 2, true, 0, 10).u16(873, 350).firePoints(kSmallFire, 0, FX_BUILDING_FIRE).economy(300, 2000).dropOffWeight(32));
    d.add(16, cType("Extractor", TYPEKIND_BUILDING).side(kHuman).hp(1000).cost(800, 300).sight(4).armour(4).building(1, 1, false, 0, 20).u16(873, 300).accessAround().economy(200, 0, 5000));
    d.add(17, cType("Processor", TYPEKIND_BUILDING).side(kHuman).hp(1000).cost(900, 300).sight(4).armour(4).building(1, 1, false, 0, 20).entrances().u16(873, 300).economy(200, 0, 50000));
    d.add(18, cType("Defence Tower", TYPEKIND_BUILDING).side(kHuman).hp(1000).cost(700, 250).sight(8).armour(6).building(1, 2, false, 0, 15).entrances().turret().weapon(0, FX_ROCKET, 40, kGround | kAir | kBuild, 7, 25).u16(873, 300));
    d.add(19, cType("Laboratory", TYPEKIND_BUILDING).side(kHuman).hp(1200).cost(1000, 350).sight(5).armour(4).building(2, 3, false, 0, 25).entrances().u16(873, 350).firePoints(kSmallFire, 0, FX_BUILDING_FIRE));
    d.add(22, cType("Wind Generator", TYPEKIND_BUILDING).side(kHuman).hp(800).cost(400, 200).sight(6).armour(3).building(2, 2, false, 60, 0).entrances().u16(873, 250).firePoints(kSmallFire, 0, FX_BUILDING_FIRE));
    d.add(24, cType("Power Relay", TYPEKIND_BUILDING).side(kHuman).hp(400).cost(150, 100).sight(10).armour(2).building(1, 1, false, 0, 0).entrances().u16(873, 120).u16(853, 0));

    // Robot side: buildings stay out of power networks and build themselves.
    d.add(36, cType("Core", TYPEKIND_BUILDING).side(kRobot).hp(3000).cost(2000, 500).sight(8).armour(6).building(3, 3, true, 20, 0).u16(873, 900).firePoints(kBigFire, 1, FX_BUILDING_FIRE).economy(300, 3000).dropOffWeight(32).u32(893, 2u << 16).u32(897, 2u << 16).u8(901, 1).u8(902, 1));
    d.add(37, cType("Assembly", TYPEKIND_BUILDING).side(kRobot).hp(1800).cost(1200, 400).sight(5).armour(5).building(3, 3, false, 0, 30).entrances().u16(873, 500).firePoints(kBigFire, 1, FX_BUILDING_FIRE));
    d.add(38, cType("Heavy Assembly", TYPEKIND_BUILDING).side(kRobot).hp(1800).cost(1500, 450).sight(5).armour(5).building(3, 3, false, 0, 40).entrances().u16(873, 500).firePoints(kBigFire, 1, FX_BUILDING_FIRE));
    d.add(39, cType("Silo", TYPEKIND_BUILDING).side(kRobot).hp(1200).cost(600, 250).sight(5).armour(4).building(2, 2, true, 0, 10).u16(873, 350).firePoints(kSmallFire, 0, FX_BUILDING_FIRE).economy(300, 2000).dropOffWeight(32));
    d.add(40, cType("Drill", TYPEKIND_BUILDING).side(kRobot).hp(1000).cost(800, 300).sight(4).armour(4).building(1, 1, false, 0, 20).u16(873, 300).accessAround().economy(200, 0, 5000));
    d.add(41, cType("Smelter", TYPEKIND_BUILDING).side(kRobot).hp(1000).cost(900, 300).sight(4).armour(4).building(1, 1, false, 0, 20).entrances().u16(873, 300).economy(200, 0, 50000));
    d.add(42, cType("Turret", TYPEKIND_BUILDING).side(kRobot).hp(1000).cost(700, 250).sight(8).armour(6).building(1, 2, false, 0, 15).entrances().turret().weapon(0, FX_PULSE, 40, kGround | kAir | kBuild, 7, 25).u16(873, 300));
    d.add(44, cType("Research Node", TYPEKIND_BUILDING).side(kRobot).hp(1200).cost(1000, 350).sight(5).armour(4).building(2, 3, false, 0, 25).entrances().u16(873, 350).firePoints(kSmallFire, 0, FX_BUILDING_FIRE));
    d.add(45, cType("Recycler", TYPEKIND_BUILDING).side(kRobot).hp(1400).cost(900, 350).sight(5).armour(4).building(3, 2, false, 0, 20).entrances().u16(873, 400).firePoints(kSmallFire, 0, FX_BUILDING_FIRE).economy(400, 200000));
    d.add(47, cType("Reactor", TYPEKIND_BUILDING).side(kRobot).hp(800).cost(400, 200).sight(6).armour(3).building(2, 2, false, 60, 0).entrances().u16(873, 250).firePoints(kSmallFire, 0, FX_BUILDING_FIRE));
}

void addScenery(cDemoTypes& d) {
    const uint16_t green = 0x03E0, darkGreen = 0x0220, grey = 0x8410, gold = 0xFEA0;
    // Living trees burn down into one of the two dead trees.
    const char* trees[] = {"Pine", "Oak", "Birch", "Bush"};
    for (int i = 0; i < 4; ++i)
        d.add(224 + i, cType(trees[i], TYPEKIND_OTHER).hp(200).picture(48, 64, 3, false, true).standsOnCell().anims({{0, 1, 2, 1, ANIM_LOOP}}).minimap(3, i < 2 ? darkGreen : green).u16(879, 60).u16(881, 244).u16(883, 245).u8(889, 2));
    d.add(244, cType("Dead Tree", TYPEKIND_OTHER).hp(60).picture(48, 64, 1, false, true).standsOnCell().anims({{0, ANIM_HOLD}}).minimap(3, grey).u16(879, 60));
    d.add(245, cType("Stump", TYPEKIND_OTHER).hp(60).picture(48, 32, 1, false, true).standsOnCell().anims({{0, ANIM_HOLD}}).minimap(3, grey).u16(879, 60));

    // Resources: the bare site shows one of its four pictures by its richness;
    // the scrap heap holds 10 units of resource per hit point.
    d.add(255, cType("Resource Site", TYPEKIND_BUILDING).hp(1).building(1, 1, false, 0, 0, false).sitePictures().minimap(4, gold));
    d.add(256, cType("Scrap Heap", TYPEKIND_BUILDING).hp(2000).building(1, 1, false, 0, 0).minimap(4, grey).u32(885, 10).accessAround().economy(20, 0));

    // Decorations: a rock, and fuel barrels that explode into a fire blast.
    d.add(257, cType("Rock", TYPEKIND_OTHER).hp(5000).picture(48, 32, 1, false, true).standsOnCell().anims({{0, ANIM_HOLD}}).decoration(0).minimap(3, grey));
    d.add(258, cType("Fuel Barrels", TYPEKIND_OTHER).hp(80).picture(32, 32, 1, false, true).standsOnCell().anims({{0, ANIM_HOLD}}).decoration(1).u16(880, FX_TREE_BLAST).u16(882, FX_DEBRIS_SMALL).u16(884, 60).u8(886, 2));
}

// A projectile that turns with its heading and leaves a small blast.
cType shot(const char* name, uint8_t speed, uint8_t flight) {
    cType t(name, TYPEKIND_OTHER);
    t.picture(16, 16, 1, true, true).fx(8, 0).flight(speed, flight).anims({{0, ANIM_HOLD}}).centred();
    t.followUp(FX_SMALL_BLAST).sound(kDemoShotSound);
    return t;
}

void addEffects(cDemoTypes& d) {
    auto blast = [](const char* name, uint8_t size, int frames) {
        cType t(name, TYPEKIND_OTHER);
        t.picture(size, size, frames, false, true).fx(2, uint8_t(frames)).sound(kDemoBlastSound);
        return t;
    };
    auto hidden = [](const char* name, uint8_t duration) {
        cType t(name, TYPEKIND_OTHER);
        t.picture(1, 1, 1, false, false).fx(2, duration).anims({{0, ANIM_HOLD}});
        return t;
    };
    const std::initializer_list<uint8_t> burst6 = {0, 1, 2, 3, 4, 5, ANIM_END};
    const std::initializer_list<uint8_t> burst8 = {0, 1, 2, 3, 4, 5, 6, 7, ANIM_END};
    // Animation 1 runs on the level channel of effects: full strength, then
    // fading, holding the faintest level.
    const std::initializer_list<uint8_t> fade = {0, 0, 0, 4, 5, 6, ANIM_HOLD};

    d.add(FX_BULLET_HIT, hidden("Bullet Hit", 1));
    d.add(FX_LASER_HIT, hidden("Laser Hit", 1));
    d.add(FX_SIGHT, hidden("Sight Marker", 15));
    d.add(FX_SMALL_BLAST, blast("Small Blast", 32, 6).anims({burst6, fade}));
    d.add(FX_SHELL, shot("Shell", 12, 12));
    d.add(FX_CANNON, shot("Cannon Round", 14, 10));
    d.add(FX_ROCKET, shot("Rocket", 10, 16));
    d.add(FX_SEEKER, shot("Seeker", 12, 16));
    d.add(FX_TRAIL_ROCKET, shot("Trail Rocket", 12, 16).trail(FX_TRAIL_PUFF, 24));
    d.add(FX_RAPID_ROCKET, shot("Rapid Rocket", 14, 16).trail(FX_TRAIL_PUFF, 24));
    // Period (361): the guided missile turns one of 32 headings every 2 steps.
    d.add(FX_GUIDED, shot("Guided Missile", 12, 24).fx(8, 2));
    // Shields of the Bastion (146) and the Warden (147): bound to their bearer.
    for (uint16_t shield : {146, 147}) d.add(shield, blast("Shield", 48, 4).anims({{0, 1, 2, 3, ANIM_LOOP}}));
    d.add(FX_TRAIL_PUFF, blast("Trail Puff", 16, 4).anims({{0, 1, 2, 3, ANIM_END}}));
    d.add(FX_PLASMA, shot("Plasma Ball", 10, 14));
    d.add(FX_BOLT, shot("Bolt", 14, 10));
    d.add(FX_UNIT_BLAST_H, blast("Vehicle Blast", 48, 8).anims({burst8, fade}));
    d.add(FX_AIR_BLAST_H, blast("Air Blast", 64, 8).anims({burst8, fade}).fx(8, 8));
    d.add(FX_BUILDING_BLAST_H, blast("Building Blast", 96, 8).anims({burst8, fade}));
    d.add(FX_TREE_BLAST, blast("Fire Blast", 64, 8).anims({burst8, fade}));
    d.add(FX_CRITTER_DEATH, blast("Critter Death", 48, 6).anims({burst6, fade}));
    d.add(FX_HOLOGRAM_FADE, blast("Hologram Fade", 48, 6).anims({burst6, fade}));
    d.add(FX_UNIT_BLAST_R, blast("Robot Blast", 48, 8).anims({burst8, fade}));
    d.add(FX_AIR_BLAST_R, blast("Robot Air Blast", 64, 8).anims({burst8, fade}).fx(8, 8));
    d.add(FX_BUILDING_BLAST_R, blast("Robot Building Blast", 96, 8).anims({burst8, fade}));
    d.add(FX_TOWER_BLAST_H, blast("Tower Blast", 64, 8).anims({burst8, fade}));
    d.add(FX_TOWER_BLAST_R, blast("Turret Blast", 64, 8).anims({burst8, fade}));
    d.add(FX_DEBRIS_BIG, blast("Debris", 64, 6).anims({burst6, fade}).fx(2, 12));
    d.add(FX_DEBRIS_SMALL, blast("Small Debris", 32, 6).anims({burst6, fade}).fx(2, 8));
    d.add(FX_SMOKE, blast("Smoke", 32, 6).anims({{0, 1, 2, 3, 4, 5, ANIM_LOOP}, fade}).fx(8, 30));
    for (int i = 0; i < 4; ++i)
        d.add(FX_FRAGMENT + i, blast("Fragment", 16, 4).anims({{0, 1, 2, 3, ANIM_END}, fade}).fx(2, 6));
    // Created by the rules themselves: the launcher's (and the triggers')
    // missile, which must fly to land, and the marker of the standard start.
    d.add(FX_MISSILE, shot("Missile", 8, 20).followUp(FX_BUILDING_BLAST_H));
    d.add(FX_KEEP_CLEAR, hidden("Keep Clear", 0));
}

// The effects of the impact families the demo weapons fire.
void addCombatFamilies(cDemoTypes& d) {
    const std::initializer_list<uint8_t> burst6 = {0, 1, 2, 3, 4, 5, ANIM_END};
    d.add(FX_HEAVY_SHELL, shot("Heavy Shell", 12, 12));
    d.add(FX_CLUSTER, shot("Cluster Bomb", 10, 16).cluster(1, 4));
    for (int i = 0; i < 3; ++i) d.add(FX_SUB_MUNITION + 2 * i, shot("Bomblet", 8, 6));
    d.add(FX_NAPALM, shot("Napalm Shell", 10, 14));
    d.add(FX_INCENDIARY, shot("Incendiary Bomb", 10, 14));
    d.add(FX_INCUBATOR, shot("Incubator Dart", 12, 16));
    d.add(FX_CONE_BLAST, shot("Cone Blast", 16, 8));
    d.add(FX_SHIELDED_CONE, shot("Shielded Cone Blast", 16, 8));
    d.add(FX_SHOCK_RING, shot("Shock Ring", 16, 8));
    d.add(FX_PULSE, shot("Pulse", 12, 12));
    cType spores("Spore Cloud", TYPEKIND_OTHER);
    d.add(FX_SPORES, spores.picture(48, 24, 6, false, true).fx(2, 30).anims({{0, 1, 2, 3, 4, 5, ANIM_LOOP}}));
    // Falls for 6 steps (372), then strikes the cell's circle and plays its blast.
    cType mortar = shot("Mortar Shell", 12, 12);
    mortar.u8(372, 6).anims({{0, ANIM_END}});
    d.add(FX_MORTAR, mortar);
    cType flame("Flame", TYPEKIND_OTHER);
    // A mounted flame ends when its animation does: it plays once a shot.
    d.add(FX_FLAME, flame.picture(32, 32, 6, true, true).fx(8, 6).anims({{0, 1, 2, 3, 4, 5, ANIM_END}}));
    cType area("Burning Area", TYPEKIND_OTHER);
    d.add(FX_BURNING_AREA, area.picture(48, 24, 6, false, true).fx(2, 30).anims({{0, 1, 2, 3, 4, 5, ANIM_LOOP}}));
    cType fire("Building Fire", TYPEKIND_OTHER);
    d.add(FX_BUILDING_FIRE, fire.picture(32, 32, 6, false, true).fx(8, 0).anims({burst6}));
}

// The intelligence centres of both sides (added last, so the sprites of the
// types before them keep their numbers); the robot one holds 5 viruses.
void addIntelligenceCentres(cDemoTypes& d) {
    d.add(21, cType("Intelligence Centre", TYPEKIND_BUILDING).side(kHuman).hp(1200).cost(1200, 400).sight(6).armour(4).building(2, 2, false, 0, 20).entrances().u16(873, 350).firePoints(kSmallFire, 0, FX_BUILDING_FIRE));
    d.add(46, cType("Spy Node", TYPEKIND_BUILDING).side(kRobot).hp(1200).cost(1200, 400).sight(6).armour(4).building(2, 2, false, 0, 20).entrances().u16(873, 350).firePoints(kSmallFire, 0, FX_BUILDING_FIRE).u8(589, 5));
}

// Mines (79) and freeze fields (205): hidden on their cell; a mine that goes
// off plays a blast (370), one defused by its own side a smaller one (368).
void addHazards(cDemoTypes& d) {
    cType mine("Mine", TYPEKIND_OTHER);
    d.add(79, mine.picture(16, 16, 1, false, true).fx(2, 0).anims({{0, ANIM_HOLD}}).followUp(FX_SMALL_BLAST).trail(FX_UNIT_BLAST_H, 0));
    cType freeze("Freeze Field", TYPEKIND_OTHER);
    d.add(205, freeze.picture(48, 24, 1, false, true).fx(2, 0).anims({{0, ANIM_HOLD}}).followUp(FX_SMALL_BLAST).trail(FX_SMALL_BLAST, 0));
}

}  // namespace

void addDemoTypeRecords(TypeSectionWriter& writer) {
    sprites = cSpriteCounter();
    cDemoTypes demo(writer);
    addUnits(demo);
    addBuildings(demo);
    addScenery(demo);
    addEffects(demo);
    addCombatFamilies(demo);
    addIntelligenceCentres(demo);
    addHazards(demo);
    addPickupTypes(writer);
    addMarketBuildingType(writer);
    addSwarmerType(writer);
    addAbilityTypes(writer);
    addStrikeTypes(writer);
}

std::vector<DemoSpriteSpan> demoSpriteSpans() {
    TypeSectionWriter writer;
    addDemoTypeRecords(writer);
    return sprites.spans();
}

void addDemoTypes(DataFileWriter& data) {
    TypeSectionWriter writer;
    addDemoTypeRecords(writer);
    data.addSection("[INFOTIPO]", writer.build());
}
