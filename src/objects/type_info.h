// The type records: one 907-byte tTypeInfo per object type id (units of both
// sides, buildings, critters, boxes and the flag, trees, decorations, resource
// sites, effects), read from the data file's "[INFOTIPO]" section together with
// the click shapes of the pictures and the frame table of the building cells.
//
// The record is kept in memory exactly as the file holds it (little-endian,
// packed), so every offset below is both a file offset and a memory offset.
// Fields that held 32-bit addresses in the file format stay 4-byte ids or
// offsets here; the runtime pointers derived from them live beside the table
// (click shapes in the shape blob, sub-palette sets handed in by their loader).
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/byte_codec.h"

static_assert(std::endian::native == std::endian::little,
              "type records are kept in memory as the data file holds them, little-endian");

constexpr int32_t kTypeCount = 384;          // type ids 0..383
constexpr int32_t kTypeRecordSize = 907;
constexpr int32_t kTypeParts = 5;            // sprite parts per type
constexpr int32_t kTypeAnimBytes = 256;      // animation sequences, record bytes 92..347
constexpr int32_t kTypeCellPieces = 10;
constexpr int32_t kFootprintColumns = 6;     // mask [k][i] covers cell (x + k - 3, y + i - 4)
constexpr int32_t kFootprintRows = 8;
constexpr int32_t kTypeFrameRowSize = 48;    // a typeFrameTable row: 6 rows of 8 frame offsets
constexpr uint16_t kNoneWord = 0xFFFF;       // "none" in sprite, sound and piece words
constexpr uint8_t kNoPart = 255;             // "none" in part-index bytes
constexpr uint8_t kNoAnim = 15;              // "none" in idle and fire animation bytes

// Object kinds (record byte 352).
constexpr uint8_t TYPEKIND_UNIT = 0;
constexpr uint8_t TYPEKIND_BUILDING = 1;
constexpr uint8_t TYPEKIND_OTHER = 2;        // trees, decorations, effects

// Layer classes of the weapon target masks (record bytes 493, 494).
constexpr uint8_t TARGET_GROUND = 1;
constexpr uint8_t TARGET_AIR = 2;
constexpr uint8_t TARGET_BUILDING = 4;

// Bits of a part description's flag word.
constexpr uint16_t PARTF_TURNS = 0x0001;          // turns with the heading
constexpr int PARTF_LEVEL_SHIFT = 1;              // bits 1..4: default draw level
constexpr int PARTF_TURN_DELAY_SHIFT = 5;         // bits 5..9: turn delay
constexpr uint16_t PARTF_VISIBLE = 0x0400;        // visible when created

// Control bytes of an animation sequence (the byte after a step).
constexpr uint8_t ANIM_END = 255;
constexpr uint8_t ANIM_LOOP = 254;
constexpr uint8_t ANIM_HOLD = 253;
constexpr uint8_t ANIM_HIDE_FRAME = 252;

#pragma pack(push, 1)

// One sprite part of a type (14 bytes).
struct tTypePart {
    uint32_t subpalette;        // +0  sub-palette set id; 0 in the file (runtime pointer: typeSubpalette)
    int16_t x;                  // +4  offset of the part from the origin
    int16_t y;                  // +6
    uint8_t width;              // +8  picture box in pixels (the screen marks the cells under it)
    uint8_t height;             // +9
    uint16_t firstSprite;       // +10
    uint16_t flags;             // +12 PARTF_*
};

// A building cell piece or cell shadow: first sprite and typeFrameTable row.
struct tCellPiece {
    uint16_t sprite;            // kNoneWord: no piece
    uint16_t frameRow;          // kNoneWord: no piece
};

struct tTypeInfo {
    tTypePart parts[kTypeParts];            // 0
    uint8_t reserved70[4];                  // 70
    int16_t baseX;                          // 74  base (shadow) sprite offset
    int16_t baseY;                          // 76
    uint8_t hasBase;                        // 78
    uint8_t reserved79;                     // 79
    uint16_t baseSprite;                    // 80
    uint8_t baseFlags;                      // 82  bit 0: the base turns with the heading
    uint8_t createFlags;                    // 83  bit 2: new objects draw their base sprite
    uint8_t animStart[8];                   // 84  start of animation 0..7 in animSteps
    uint8_t animSteps[kTypeAnimBytes];      // 92  sequences, ANIM_* control bytes
    int16_t originX;                        // 348 sprite origin from the cell's corner
    int16_t originY;                        // 350
    uint8_t kind;                           // 352 TYPEKIND_*
    uint8_t partCount;                      // 353 1..5
    uint8_t mainPart;                       // 354 kNoPart: none
    uint8_t picWidth;                       // 355 picture box in pixels
    uint8_t picHeight;                      // 356 also the rows of the click shape
    uint8_t colourMode;                     // 357 0..4, 0 = the owner's colours
    uint16_t colourValue;                   // 358 passed with colour modes 2 and 4
    uint8_t fxLayer;                        // 360 draw layer of an effect's parts
    uint8_t fxDuration;                     // 361 duration or count value of effects
    uint16_t fxSound;                       // 362 first creation sound, kNoneWord none
    uint8_t fxSoundCount;                   // 364
    uint8_t fxValue365;                     // 365 low byte of the word at 365 (fxWord365)
    uint8_t fxSpeed;                        // 366 speed byte of an effect type
    uint8_t fxFlightTime;                   // 367 flight time of projectiles
    uint16_t fxFollowUp[2];                 // 368, 370 follow-up effect values
    uint8_t fxTimer;                        // 372 timer of effects 114, 172, 189, 208
    // Our placement of two values the movement code reads without a fixed offset.
    uint8_t speedLevel;                     // 373 base speed level 0..15
    uint8_t speedClass;                     // 374 speed class 0..3
    uint8_t reserved375[85];                // 375..459
    uint8_t idleAnim[kTypeParts];           // 460 per part, kNoAnim none
    uint8_t reserved465[7];                 // 465
    uint8_t fireAnim[2][6];                 // 472 [weapon][part], kNoAnim none
    uint8_t shadeLevels;                    // 484 2 = two-level sub-palette layout
    uint8_t reloadDelay[2];                 // 485
    uint8_t aimPart[2];                     // 487 kNoPart none
    uint16_t weaponFx[2];                   // 489 effect type fired
    uint8_t weaponMask[2];                  // 493, 494 TARGET_* bits
    uint16_t weaponDamage[2];               // 495
    char name[28];                          // 499 NUL-terminated
    uint16_t overlaySprite;                 // 527
    int16_t overlayX;                       // 529 also the power icon offset
    int16_t overlayY;                       // 531
    uint32_t clickShapeOffset;              // 533 offset in the shape blob (typeClickShape)
    int16_t barX;                           // 537 health-bar offset from the origin
    int16_t barY;                           // 539
    uint8_t barClass;                       // 541 255: no bars
    uint16_t maxHp;                         // 542
    uint16_t abilityCost;                   // 544 whole sp points, kNoneWord: no ability
    uint8_t armour;                         // 546 read by damage handling
    uint8_t range;                          // 547 weapon range in cells
    uint8_t minRange;                       // 548
    uint8_t sight;                          // 549 also the power link radius of buildings
    uint8_t ground;                         // 550 1 ground object, 0 air object
    uint16_t firePointX;                    // 551 where shots start, from the origin
    uint16_t firePointY;                    // 553
    uint16_t aimPointX;                     // 555 where shots at this type aim
    uint16_t aimPointY;                     // 557
    uint8_t lineSpeed;                      // 559 first step of an effect's flight line
    uint16_t price;                         // 560
    uint16_t buildTime;                     // 562
    int32_t energyPerTurn;                  // 564 ability energy, 16.16
    uint8_t side;                           // 568 0 human, 1 robot
    uint8_t shieldTurns;                    // 569
    uint8_t minimapMode;                    // 570 255: per-cell values
    uint16_t minimapValue;                  // 571
    uint8_t reserved573[2];                 // 573
    uint16_t makeSound;                     // 575 kNoneWord none
    uint8_t reserved577[27];                // 577..603
    // Buildings: six rows of eight 565 colours. Units and others: type values
    // whose width depends on the type (see the accessors; they overlap).
    uint8_t kindValues[96];                 // 604..699
    uint8_t footprint[kFootprintColumns][kFootprintRows];  // 700
    tCellPiece cellPieces[kTypeCellPieces];  // 748
    tCellPiece cellShadows[kTypeCellPieces]; // 788
    uint8_t impactValues[4];                // 828..831 read by impacts
    uint8_t reserved832[16];                // 832..847
    uint8_t impactValue848;                 // 848
    uint32_t buildingSubpalette;            // 849 id; runtime pointer: typeSubpalette
    uint16_t powerIcon;                     // 853
    uint8_t cellColourMode;                 // 855 not 0: cells without the owner's colours
    int16_t exitX;                          // 856 where produced units appear, from the anchor
    int16_t exitY;                          // 858
    uint8_t turnValues[4];                  // 860 read by the per-turn pass
    uint16_t powerProduction;               // 864
    uint16_t powerDemand;                   // 866
    uint16_t smokeDamage;                   // 868
    uint16_t smokeTimer;                    // 870
    uint8_t smokeArea;                      // 872
    uint16_t smokeThreshold;                // 873
    uint16_t smokeFx;                       // 875 damage smoke effect type, 0 none
    uint8_t decorationKind;                 // 877 0, 4 static; 1 exploding; 2 smoking; 3 infrastructure
    uint8_t infraFx;                        // 878
    // Trees, decorations and the deposit share these bytes (accessors below).
    uint8_t kindBytes879[14];               // 879..892
    int32_t abilityValue;                   // 893
    uint16_t missileDamage;                 // 897
    uint16_t missileTime;                   // 899
    uint8_t missileArea;                    // 901
    uint8_t abilityValue902;                // 902
    uint8_t reserved903[4];                 // 903..906

    // Little-endian reads and writes at a record offset, for the values whose
    // width depends on the type (the overlapping areas at 365, 604..699 and
    // 879..892, and bytes that only their users name). Out-of-record offsets
    // read 0 and write nothing.
    // Inline: movement reads the animation bytes of every moving unit.
    uint8_t u8At(size_t offset) const { return fieldAt<uint8_t>(offset); }
    uint16_t u16At(size_t offset) const { return fieldAt<uint16_t>(offset); }
    int16_t i16At(size_t offset) const { return int16_t(u16At(offset)); }
    uint32_t u32At(size_t offset) const { return fieldAt<uint32_t>(offset); }
    int32_t i32At(size_t offset) const { return int32_t(u32At(offset)); }
    void setU8At(size_t offset, uint8_t v);
    void setU16At(size_t offset, uint16_t v);
    void setU32At(size_t offset, uint32_t v);
    template <class T>
    T fieldAt(size_t offset) const {
        if (offset > sizeof(tTypeInfo) || sizeof(T) > sizeof(tTypeInfo) - offset) return 0;
        return loadLe<T>(reinterpret_cast<const uint8_t*>(this) + offset);
    }

    // Named views of the shared areas.
    uint16_t fxWord365() const { return u16At(365); }
    uint16_t buildingColour(int i) const { return u16At(604 + 2 * size_t(i)); }
    void setBuildingColour(int i, uint16_t c) { setU16At(604 + 2 * size_t(i), c); }
    uint16_t carriedWeight() const { return u16At(607); }
    uint16_t carryCapacity() const { return u16At(617); }
    uint16_t deadTreeHp() const { return u16At(879); }           // trees
    uint16_t deadTreeType(int i) const { return u16At(881 + 2 * size_t(i)); }
    uint8_t deadTreeCount() const { return u8At(889); }
    uint16_t decoDeathFx() const { return u16At(880); }          // decorations 257..383
    uint16_t decoDebrisFx() const { return u16At(882); }
    uint16_t decoDeathDamage() const { return u16At(884); }
    uint8_t decoDeathArea() const { return u8At(886); }
    uint32_t depositPerHp() const { return u32At(885); }         // the deposit (256)
    // Combat values (our placement in the free bytes after 375).
    uint16_t size() const { return u16At(375); }                 // counts against transport room
    uint8_t clusterByte() const { return u8At(377); }            // bits 5..7 radius index, 0..4 count
    uint16_t areaDamage() const { return u16At(378); }           // a weapon type's three fire values
    uint16_t fireDamage() const { return u16At(380); }
    uint16_t fireStrength() const { return u16At(382); }
    uint16_t incubationTime() const { return u16At(384); }
    int16_t spriteFireX() const { return i16At(386); }           // where a unit burns, from its origin
    int16_t spriteFireY() const { return i16At(388); }
    uint8_t firePointCount() const { return u8At(390); }         // building fire points, at most 4
    int16_t firePointDx(int p) const { return i16At(391 + 7 * size_t(p)); }
    int16_t firePointDy(int p) const { return i16At(393 + 7 * size_t(p)); }
    uint8_t firePointAlways(int p) const { return u8At(395 + 7 * size_t(p)); }
    uint16_t firePointFx(int p) const { return u16At(396 + 7 * size_t(p)); }
    uint32_t resourcePerDamage() const { return u32At(419); }    // types 255, 256
    uint32_t resourcePerLevel() const { return u32At(423); }
    // Type 12's last fields: the large blast's fire damage and fire strength.
    uint16_t blastFireDamage() const { return u16At(902); }
    uint16_t blastFireStrength() const { return u16At(904); }
    // The record's last byte: the large blast's outer radius, which is also the
    // sight a landed missile adds and its blast takes away again.
    uint8_t blastOuterRadius() const { return u8At(906); }
    // Values the order rules read, kept in the reserved bytes 577..603 that no
    // other reader uses (the data kit writes them at these offsets).
    uint16_t passengerLimit() const { return u16At(577); }       // transports 8, 32
    uint16_t dominationCost() const { return u16At(579); }       // type 3, whole sp points
    uint16_t incubationCost() const { return u16At(581); }       // type 3
    uint16_t novaCost() const { return u16At(583); }             // type 27
    uint16_t mineCost() const { return u16At(585); }             // types 0, 25: work to install
    uint16_t devicePrice() const { return u16At(587); }          // types 0, 25: mine or device price
    uint8_t virusLimit() const { return u8At(589); }             // intelligence centre 46
    // Economy values, our placement in the free bytes 432..455 after the combat
    // values (the data kit writes them there).
    uint32_t workRate() const { return u32At(432); }       // resource units per turn: sites, drop-offs, recycler
    uint32_t gatherCapacity() const { return u32At(436); } // gatherers 1, 31: the three loads together
    uint32_t unloadRate() const { return u32At(440); }     // gatherers: units handed over per turn
    uint32_t stockCapacity() const { return u32At(444); }  // drop-offs and the recycler
    uint8_t gatherAnim() const { return u8At(448); }       // gatherers: animation while they work
    uint32_t dropOffWeight() const { return u32At(452); }  // drop-offs: path weight in the drop-off search
    uint16_t chargeCountdown() const { return u16At(596); }      // type 2: the charge's fuse, turns
    uint16_t chargeDamage() const { return u16At(598); }         // type 2: the charge's blast
    // The animation a part plays while the unit moves (our placement in the
    // free bytes after the idle animations; the movement code reads the same).
    uint8_t moveAnim(int part) const { return u8At(465 + size_t(part)); }
    // The voice block of a unit type (our placement in the units' type values
    // after 626; a building holds its colours there and has no voice block):
    // a base sound, then the selection, order and attack lists of eight
    // offsets from it, then the three counts. See hasVoiceBlock().
    uint16_t voiceBase() const { return u16At(kVoiceBaseAt); }
    const uint8_t* voiceLines(int list) const {
        return reinterpret_cast<const uint8_t*>(this) + kVoiceLinesAt + 8 * size_t(list);
    }
    uint8_t voiceCount(int list) const { return u8At(kVoiceCountsAt + size_t(list)); }
    static constexpr size_t kVoiceBaseAt = 640;
    static constexpr size_t kVoiceLinesAt = 642;   // 3 x 8 bytes
    static constexpr size_t kVoiceCountsAt = 666;  // 3 bytes
};

#pragma pack(pop)

static_assert(sizeof(tTypePart) == 14);
static_assert(sizeof(tCellPiece) == 4);
static_assert(sizeof(tTypeInfo) == kTypeRecordSize);
static_assert(offsetof(tTypeInfo, baseX) == 74);
static_assert(offsetof(tTypeInfo, hasBase) == 78);
static_assert(offsetof(tTypeInfo, baseSprite) == 80);
static_assert(offsetof(tTypeInfo, baseFlags) == 82);
static_assert(offsetof(tTypeInfo, createFlags) == 83);
static_assert(offsetof(tTypeInfo, animStart) == 84);
static_assert(offsetof(tTypeInfo, animSteps) == 92);
static_assert(offsetof(tTypeInfo, originX) == 348);
static_assert(offsetof(tTypeInfo, originY) == 350);
static_assert(offsetof(tTypeInfo, kind) == 352);
static_assert(offsetof(tTypeInfo, partCount) == 353);
static_assert(offsetof(tTypeInfo, mainPart) == 354);
static_assert(offsetof(tTypeInfo, picWidth) == 355);
static_assert(offsetof(tTypeInfo, picHeight) == 356);
static_assert(offsetof(tTypeInfo, colourMode) == 357);
static_assert(offsetof(tTypeInfo, colourValue) == 358);
static_assert(offsetof(tTypeInfo, fxLayer) == 360);
static_assert(offsetof(tTypeInfo, fxDuration) == 361);
static_assert(offsetof(tTypeInfo, fxSound) == 362);
static_assert(offsetof(tTypeInfo, fxSoundCount) == 364);
static_assert(offsetof(tTypeInfo, fxSpeed) == 366);
static_assert(offsetof(tTypeInfo, fxFlightTime) == 367);
static_assert(offsetof(tTypeInfo, fxFollowUp) == 368);
static_assert(offsetof(tTypeInfo, fxTimer) == 372);
static_assert(offsetof(tTypeInfo, idleAnim) == 460);
static_assert(offsetof(tTypeInfo, fireAnim) == 472);
static_assert(offsetof(tTypeInfo, shadeLevels) == 484);
static_assert(offsetof(tTypeInfo, reloadDelay) == 485);
static_assert(offsetof(tTypeInfo, aimPart) == 487);
static_assert(offsetof(tTypeInfo, weaponFx) == 489);
static_assert(offsetof(tTypeInfo, weaponMask) == 493);
static_assert(offsetof(tTypeInfo, weaponDamage) == 495);
static_assert(offsetof(tTypeInfo, name) == 499);
static_assert(offsetof(tTypeInfo, overlaySprite) == 527);
static_assert(offsetof(tTypeInfo, overlayX) == 529);
static_assert(offsetof(tTypeInfo, clickShapeOffset) == 533);
static_assert(offsetof(tTypeInfo, barX) == 537);
static_assert(offsetof(tTypeInfo, barClass) == 541);
static_assert(offsetof(tTypeInfo, maxHp) == 542);
static_assert(offsetof(tTypeInfo, abilityCost) == 544);
static_assert(offsetof(tTypeInfo, armour) == 546);
static_assert(offsetof(tTypeInfo, range) == 547);
static_assert(offsetof(tTypeInfo, minRange) == 548);
static_assert(offsetof(tTypeInfo, sight) == 549);
static_assert(offsetof(tTypeInfo, ground) == 550);
static_assert(offsetof(tTypeInfo, firePointX) == 551);
static_assert(offsetof(tTypeInfo, firePointY) == 553);
static_assert(offsetof(tTypeInfo, aimPointX) == 555);
static_assert(offsetof(tTypeInfo, aimPointY) == 557);
static_assert(offsetof(tTypeInfo, lineSpeed) == 559);
static_assert(offsetof(tTypeInfo, price) == 560);
static_assert(offsetof(tTypeInfo, buildTime) == 562);
static_assert(offsetof(tTypeInfo, energyPerTurn) == 564);
static_assert(offsetof(tTypeInfo, side) == 568);
static_assert(offsetof(tTypeInfo, shieldTurns) == 569);
static_assert(offsetof(tTypeInfo, minimapMode) == 570);
static_assert(offsetof(tTypeInfo, minimapValue) == 571);
static_assert(offsetof(tTypeInfo, makeSound) == 575);
static_assert(offsetof(tTypeInfo, kindValues) == 604);
static_assert(offsetof(tTypeInfo, footprint) == 700);
static_assert(offsetof(tTypeInfo, cellPieces) == 748);
static_assert(offsetof(tTypeInfo, cellShadows) == 788);
static_assert(offsetof(tTypeInfo, impactValues) == 828);
static_assert(offsetof(tTypeInfo, impactValue848) == 848);
static_assert(offsetof(tTypeInfo, buildingSubpalette) == 849);
static_assert(offsetof(tTypeInfo, powerIcon) == 853);
static_assert(offsetof(tTypeInfo, cellColourMode) == 855);
static_assert(offsetof(tTypeInfo, exitX) == 856);
static_assert(offsetof(tTypeInfo, exitY) == 858);
static_assert(offsetof(tTypeInfo, turnValues) == 860);
static_assert(offsetof(tTypeInfo, powerProduction) == 864);
static_assert(offsetof(tTypeInfo, powerDemand) == 866);
static_assert(offsetof(tTypeInfo, smokeDamage) == 868);
static_assert(offsetof(tTypeInfo, smokeTimer) == 870);
static_assert(offsetof(tTypeInfo, smokeArea) == 872);
static_assert(offsetof(tTypeInfo, smokeThreshold) == 873);
static_assert(offsetof(tTypeInfo, smokeFx) == 875);
static_assert(offsetof(tTypeInfo, decorationKind) == 877);
static_assert(offsetof(tTypeInfo, infraFx) == 878);
static_assert(offsetof(tTypeInfo, kindBytes879) == 879);
static_assert(offsetof(tTypeInfo, abilityValue) == 893);
static_assert(offsetof(tTypeInfo, missileDamage) == 897);
static_assert(offsetof(tTypeInfo, missileTime) == 899);
static_assert(offsetof(tTypeInfo, missileArea) == 901);
static_assert(offsetof(tTypeInfo, abilityValue902) == 902);
// The voice block lies in the units' type values, past the last one read (626).
static_assert(tTypeInfo::kVoiceBaseAt > 626 && tTypeInfo::kVoiceLinesAt == tTypeInfo::kVoiceBaseAt + 2);
static_assert(tTypeInfo::kVoiceCountsAt == tTypeInfo::kVoiceLinesAt + 24);
static_assert(tTypeInfo::kVoiceCountsAt + 3 <= offsetof(tTypeInfo, footprint));

// Type id ranges of the object kinds.
constexpr bool isTypeId(int32_t id) { return id >= 0 && id < kTypeCount; }
// Types 0..51 keep voice cursors; of them the units carry a voice block.
constexpr int32_t kVoiceTypes = 52;
constexpr bool isVoiceTypeId(int32_t id) { return id >= 0 && id < kVoiceTypes; }
constexpr bool isLivingTreeType(int32_t id) { return id >= 224 && id <= 243; }
constexpr bool isDecorationType(int32_t id) { return id >= 257 && id <= 383; }
constexpr bool isEffectType(int32_t id) { return id >= 64 && id <= 208; }

// The loaded table: kTypeCount records indexed by type id, null before a
// successful load and after release. Code that indexes it with an id from
// outside (maps, messages, saved games) checks the id first (typeInfo()).
extern tTypeInfo* typeInfoTable;
// The building-cell frame table: typeFrameCount rows of kTypeFrameRowSize bytes.
extern const uint8_t* typeFrameTable;
extern int32_t typeFrameCount;

// Reads the type section of the data file. `screenGreenBits` is the width of
// the screen's green field: 6 (565, ours) leaves the building colours as read,
// 5 converts them to 555. Returns 1 on success; 0 when the section is missing,
// short, or names a count, type id, offset, part, frame row or type it cannot
// hold (the reason is logged). On failure the table loaded before stays as it
// was; on success it is replaced. Type ids the section leaves out read as all
// zeros. Battle set-up writes the step's log line; this logs only a refusal.
int readTypeInfo(const std::string& dataFile, const char* tag, int screenGreenBits = 6);
// Frees the table, the shape blob and the frame table (battle close).
void releaseTypeInfo();

// Checked lookups for ids from outside: null when the id is out of range or no
// table is loaded.
// Inline: every pass asks them for almost every object.
inline const tTypeInfo* typeInfo(int32_t id) {
    return (typeInfoTable && isTypeId(id)) ? &typeInfoTable[id] : nullptr;
}
// The same, but an all-zero record in place of null, for code that needs a
// record to read and must not branch.
extern const tTypeInfo emptyTypeRecord;
inline const tTypeInfo& typeInfoOrEmpty(int32_t id) {
    const tTypeInfo* t = typeInfo(id);
    return t ? *t : emptyTypeRecord;
}
// The click shape of a unit or building type: picHeight pairs {first x, last x};
// null for other kinds, ids out of range, or types with no picture rows.
const uint8_t* typeClickShape(int32_t id);
// The type's voice block, null when it has none (not a unit of types 0..51).
inline const tTypeInfo* typeVoiceBlock(int32_t id) {
    const tTypeInfo* t = isVoiceTypeId(id) ? typeInfo(id) : nullptr;
    return t && t->kind == TYPEKIND_UNIT ? t : nullptr;
}
// True when screen point (px, py) lies on the picture of a type drawn at
// (xPix, yPix), by the type's click shape.
bool typeClickHit(int32_t id, int32_t xPix, int32_t yPix, int32_t px, int32_t py);
// A row of typeFrameTable, null when the row does not exist.
const uint8_t* typeFrameRow(int32_t row);

// Runtime sub-palette sets, handed in by the sub-palette loader after the type
// section was read. Slot 0..4 are the parts, slot kTypeParts the building
// cells. Out-of-range ids or slots are ignored (set) or give null (get).
constexpr int32_t kTypeSubpaletteSlots = kTypeParts + 1;
void setTypeSubpalette(int32_t id, int32_t slot, const uint16_t* set);
const uint16_t* typeSubpalette(int32_t id, int32_t slot);

// Converts a 565 colour to 555 (green keeps its top five bits).
constexpr uint16_t colour565To555(uint16_t c) {
    return uint16_t(((c >> 11) & 0x1F) << 10 | ((c >> 6) & 0x1F) << 5 | (c & 0x1F));
}
