// The symbol table of the battle interface: reading and checking it, and the
// portraits, small symbols and button symbols it gives.
#include "battle/panels/symbol_lib.h"

#include <algorithm>

#include "base/byte_codec.h"
#include "base/const_table.h"
#include "base/data_section.h"
#include "base/log_file.h"
#include "battle/commands/bat_info.h"
#include "battle/frame/battle_interface.h"
#include "battle/panels/lab_panel.h"
#include "battle/panels/side_panel.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "engine/subpalette_table.h"
#include "objects/object.h"
#include "objects/type_info.h"
#include "world/player_table.h"
#include "world/map/hero_records.h"

// A table of symbol records, read from a tagged data section or from bytes, decides which sprite
// and palette stand for a unit type, an object or a command button. Parsing checks the records
// before take stores them and builds the lookups by type and by hotspot. The plan methods only
// choose sprite, palette and offset; the draw methods pass that choice on, and a negative sprite
// draws nothing. Separately, updateHighlight finds the button that matches the selection's common
// order, and hotspotColours then shows it pressed. Both lookups and the highlight are reset
// whenever the table is replaced or released.
cSymbolLib* symbols = nullptr;

namespace {

// More records than any table needs; keeps a damaged count from sizing memory.
constexpr int32_t kMaxSymbolRecords = 65536;
// Also the highest colour index: playerColour clamps to it and returns it when there is no player
// table.
constexpr int32_t kNeutralPlayer = 8;
// An object with this variant has no hero record to look up.
constexpr int32_t kNoVariant = 15;
constexpr int32_t kHeroTypeFirst = 54, kHeroTypeLast = 62;
constexpr int32_t kSiteType = 255;
// Hero symbol bytes: 0 the generic portrait, 1..51 a type's symbol (g - 1),
// 52 on an interface cell or (small) a record past the type records.
constexpr int32_t kHeroCellBase = 52, kHeroSmallRecordShift = 18;

// Stands in for an index outside the table; its sprites are all -1, so nothing is drawn for it.
const tSymbolRecord kNoSymbol{0, -1, 0, -1, 0, -1};

// symbolSectionTag indexes this as side * 3 + display mode, so the order of the entries matters.
const char* const kSymbolTags[6] = {"[SIMBOLO_HUM_640]", "[SIMBOLO_HUM_800]", "[SIMBOLO_HUM_1024]",
                                    "[SIMBOLO_ROB_640]", "[SIMBOLO_ROB_800]", "[SIMBOLO_ROB_1024]"};

// The fields are packed without padding, 19 bytes in all, so each is read at its own offset and
// not through a struct.
tSymbolRecord readRecord(ByteReader& in, size_t at) {
    tSymbolRecord r;
    r.ownPalette = in.u8(at);
    r.unitSprite = in.i32(at + 1);
    r.unitType = in.u16(at + 5);
    r.buttonSprite = in.i32(at + 7);
    r.hotspot = in.i32(at + 11);
    r.smallSprite = in.i32(at + 15);
    return r;
}

// Palettes a remap may be stepped through: those of the loaded subpalette
// record it is, or of the sprite palette group it is (a type's first picture
// lends its palettes to types without a record), else only itself.
int32_t palettesBehind(const uint16_t* remap, int32_t type, bool cells) {
    if (!remap) return 0;
    if (const cSubpaletteTable* table = battleSubpalettes()) {
        // Type 51 has its palettes looked up under type 50.
        const int found = table->find(type == 51 ? 50 : type);
        // Comparing the pointers tells whether the remap really is this record's first palette;
        // only then do the record's counts say how far it may be stepped.
        if (found >= 0 && table->record(found).colours == remap) {
            const tSubpalette& r = table->record(found);
            return std::max(1, r.countA * r.countB);
        }
    }
    const tTypeInfo& t = typeInfoOrEmpty(type);
    const int32_t first = cells ? t.cellPieces[0].sprite : t.parts[0].firstSprite;
    if (graphicsLib && first < graphicsLib->spriteCount() && graphicsLib->sprite(first).palette == remap)
        return std::max(1, graphicsLib->sprite(first).paletteCount);
    // A remap of unknown origin counts as a single palette, which keeps typeColourRemap from
    // stepping past it.
    return 1;
}

const uint16_t* interfaceRemap(int32_t colour) {
    const cSubpaletteTable* table = battleSubpalettes();
    const int found = table ? table->find(kInterfaceSubpaletteKey) : -1;
    if (found < 0) return nullptr;
    const tSubpalette& r = table->record(found);
    // A colour outside the record falls back to its first palette.
    return colour >= 0 && colour < r.countA * r.countB ? table->palette(found, colour) : table->palette(found, 0);
}

// The fallback of -1 is what callers treat as no sprite.
int32_t constant(int32_t index) { return constant32(index, -1); }

bool alliedToLocal(int32_t owner) {
    // The neutral owner is ruled out before the relation is asked for, so neutral objects do not
    // count as allied.
    return players && owner < kNeutralPlayer && players->relation(owner, players->localPlayer()) == STATUS_ALLY;
}

const tHeroInfo* heroOf(const tObject& o) { return heroRecord(o.variant); }

int32_t playerColour(int32_t player) {
    return players ? std::clamp<int32_t>(players->colour(player), 0, kNeutralPlayer) : kNeutralPlayer;
}

// What an object's symbol comes down to once heroes and critters are resolved.
struct tObjectLook {
    int32_t type = 0;
    int32_t colour = 0;
    int32_t heroSymbol = -1;  // the hero byte when it picks no type
};

// Settles in order the owner's colour, the hero's colour, the hero's symbol, and last the special
// cases of types 50 and 51, which may override what came before.
tObjectLook lookOf(const tObject& o) {
    tObjectLook look{o.tipo, playerColour(o.player), -1};
    const tHeroInfo* hero = o.variant != kNoVariant ? heroOf(o) : nullptr;
    if (hero) look.colour = std::clamp<int32_t>(hero->colour, 0, kNeutralPlayer);
    // Objects of types 54 to 62 keep their own type's symbol even with a hero record; only the
    // colour comes from the hero.
    const bool heroSymbol = hero && (o.tipo < kHeroTypeFirst || o.tipo > kHeroTypeLast);
    // These bytes name no unit type, so the byte itself is handed on and planObjectSymbol resolves
    // it. The type rules below are skipped.
    if (heroSymbol && (hero->picture == 0 || hero->picture >= kHeroCellBase)) {
        look.heroSymbol = hero->picture;
        return look;
    }
    // The byte is one above the type: 27 gives type 26.
    if (heroSymbol) look.type = hero->picture - 1;
    const bool allied = alliedToLocal(o.player);
    if (o.tipo == 50 && !allied) look.colour = playerColour(kNeutralPlayer);
    // To an ally, type 51 shows as type 26 unless a hero byte chose the type. To others it shows
    // as type 50 in the neutral colour, even over a type taken from the hero byte.
    if (o.tipo == 51) {
        if (allied && !heroSymbol) look.type = 26;
        else if (!allied) look.type = 50, look.colour = playerColour(kNeutralPlayer);
    }
    return look;
}

int32_t siteRaise(const tObject& o) {
    if (o.tipo != kSiteType) return 0;
    // The result, 0 to 3, is added to the sprite number: richness 30 with kind 1 gives 1 + 2 = 3.
    // The four site pictures must therefore follow one another.
    return (o.get<uint8_t>(OFS_SITE_RICHNESS) > 25 ? 1 : 0) + (o.get<uint8_t>(OFS_SITE_KIND) == 1 ? 2 : 0);
}

const uint16_t* stateColours(int32_t state) {
    if (!interf) return nullptr;
    switch (state) {
        case HOT_LIT: return interf->symbolColoursHighlighted[0];
        case HOT_DOWN: return interf->symbolColoursPressed[0];
        case HOT_UNAVAILABLE: return interf->symbolColoursDisabled;
        // States without a case of their own use the normal colours.
        default: return interf->symbolColoursNormal;
    }
}

const tHotspot* hotspotAt(int32_t n) {
    // Null for a number outside the library; hotspotColours then treats the button as normal.
    return hotspotLib && n >= 0 && n < hotspotLib->count() ? &hotspotLib->hotspot(n) : nullptr;
}

// The "off" buttons of the on/off pairs always look pressed.
bool secondOfPair(int32_t hotspot) {
    static const int32_t kPairs[] = {51, 58, 63, 92, 97, 98, 107, 110, 127, 138, 492, 494};
    return std::find(std::begin(kPairs), std::end(kPairs), hotspot) != std::end(kPairs);
}

void draw(int32_t sprite, int x, int y, const uint16_t* palette) {
    // Every symbol drawn here passes this test, so a plan without a picture can carry a negative
    // sprite and needs no check of its own.
    if (sprite < 0 || !graphicsLib) return;
    graphicsLib->drawSpriteClipped(sprite, x, y, palette);
}

const uint16_t* ownPalette(int32_t sprite) {
    return graphicsLib && sprite >= 0 && sprite < graphicsLib->spriteCount() ? graphicsLib->sprite(sprite).palette
                                                                             : nullptr;
}

// --- the order table ---

int32_t guardHotspot(const tObject& o) {
    // On the target cell and not moving, the object shows button 18. On its way, the guard flag
    // chooses between 20 and 17.
    const bool onTarget = o.xCel == o.order.x && o.yCel == o.order.y && o.stMoveGuard != ST_MOVE;
    if (onTarget) return 18;
    return (o.flags & OBJF_GUARD) ? 20 : 17;
}

int32_t buildPageHotspot(int32_t type) {
    // Shorter lists are filled up to eight with -1.
    static const struct {
        int32_t hotspot;
        int32_t types[8];
    } kPages[] = {{31, {12, 13, 14, 18, 19, 20, 21, -1}},
                  {32, {15, 16, 17, 22, 23, 24, -1, -1}},
                  {77, {36, 37, 38, 42, 43, 44, 45, 46}},
                  {78, {39, 40, 41, 47, 48, -1, -1, -1}}};
    for (const auto& p : kPages)
        if (std::find(std::begin(p.types), std::end(p.types), type) != std::end(p.types)) return p.hotspot;
    return kNoHighlight;
}

int32_t buildButtonHotspot(int32_t type) {
    // Each pair is the button first and the type second, the reverse of the table in
    // plainOrderHotspot.
    static const int16_t kButtons[][2] = {{34, 12}, {35, 15}, {36, 16}, {37, 17}, {38, 13}, {39, 14}, {40, 18},
                                          {41, 20}, {42, 19}, {43, 21}, {44, 22}, {45, 23}, {46, 24}, {79, 36},
                                          {80, 39}, {81, 40}, {82, 41}, {83, 37}, {84, 38}, {85, 42}, {86, 45},
                                          {87, 44}, {88, 46}, {89, 47}, {90, 48}, {96, 43}};
    for (const auto& b : kButtons)
        if (b[1] == type) return b[0];
    return kNoHighlight;
}

int32_t buildHotspot(const tObject& o) {
    const int32_t type = o.order.obj;
    // On pages 2 and 3 the type's own button is highlighted, on other pages the button of its
    // group: type 16 gives 36 or 32.
    const bool menuOpen = sidePanel && (sidePanel->page() == 2 || sidePanel->page() == 3);
    if (menuOpen) return buildButtonHotspot(type);
    return buildPageHotspot(type);
}

int32_t plainOrderHotspot(int32_t code) {
    // Several order codes may share a button: 21, 38, 66, 70 and 71 all give 17.
    static const int16_t kTable[][2] = {
        {3, 20},  {7, 19},  {11, 29}, {12, 30}, {16, 23}, {18, 24}, {19, 21}, {20, 59},  {21, 17}, {38, 17},
        {66, 17}, {70, 17}, {71, 17}, {22, 60}, {23, 26}, {24, 22}, {25, 25}, {27, 61},  {29, 49}, {30, 33},
        {39, 52}, {86, 52}, {41, 53}, {87, 53}, {58, 55}, {85, 55}, {59, 137}, {65, 103}, {67, 104}, {79, 99},
        {88, 99}, {81, 94}, {82, 100}, {89, 100}, {92, 156},
    };
    for (const auto& row : kTable)
        if (row[0] == code) return row[1];
    return kNoHighlight;
}

// The upgrade buttons show which page (432..439) and which unit-kind list
// (440..490) of the laboratory's panel the player has chosen.
bool chosenUpgradeButton(int32_t hotspot) {
    if (!labPanel) return false;
    // The eight buttons repeat the same four pages: 433 and 437 both stand for page 10.
    if (hotspot >= 432 && hotspot <= 439) return labPanel->upgradePage() == 9 + (hotspot - 432) % 4;
    if (hotspot >= 440 && hotspot <= 490) return labPanel->listUnitType() == cLabPanel::commandUnitKind(hotspot);
    return false;
}

}  // namespace

const char* symbolSectionTag(int side, int displayMode) {
    // Null for a side or mode outside the table; side 1 with mode 2 gives the last entry.
    if (side < 0 || side > 1 || displayMode < 0 || displayMode > 2) return nullptr;
    return kSymbolTags[side * 3 + displayMode];
}

bool parseSymbolRecords(const uint8_t* bytes, size_t size, std::vector<tSymbolRecord>& out, std::string& why) {
    // `out` is emptied at once and filled only by the final swap, so a failed parse leaves it
    // empty and never half filled.
    out.clear();
    ByteReader in(bytes, size);
    const int32_t count = in.i32(0);
    if (!in.ok()) return why = "has no record count", false;
    // The count is bounded before it is multiplied or used to reserve memory.
    if (count < 0 || count > kMaxSymbolRecords)
        return why = "counts " + std::to_string(count) + " records", false;
    // Only a shortage is refused; bytes after the last record are ignored.
    if (!in.fits(4, size_t(count) * kSymbolRecordSize))
        return why = "is shorter than its " + std::to_string(count) + " records", false;
    std::vector<tSymbolRecord> records;
    records.reserve(size_t(count));
    for (int32_t j = 0; j < count; ++j) {
        const tSymbolRecord r = readRecord(in, 4 + size_t(j) * kSymbolRecordSize);
        // Both index the lookup tables below.
        if (r.unitType >= kSymbolTypes)
            return why = "record " + std::to_string(j) + " names unit type " + std::to_string(r.unitType), false;
        // The hotspot is read as a signed number, so it needs the lower bound that the unsigned
        // unit type does without.
        if (r.hotspot < 0 || r.hotspot >= kSymbolHotspots)
            return why = "record " + std::to_string(j) + " names hotspot " + std::to_string(r.hotspot), false;
        records.push_back(r);
    }
    out.swap(records);
    return true;
}

const uint16_t* typeColourRemap(int32_t type, int32_t colour) {
    const tTypeInfo* t = typeInfo(type);
    if (!t) return nullptr;
    // A building uses its parts' remap if it has one; otherwise it is coloured like a unit, and
    // the colour mode below is chosen to match.
    const bool building = t->kind == TYPEKIND_BUILDING && typeSubpalette(type, kTypeParts);
    const uint16_t* remap = typeSubpalette(type, building ? kTypeParts : 0);
    const bool fixed = building ? t->cellColourMode != 0 : t->colourMode != 0;
    // A non-zero colour mode means that one remap serves every player, so the colour is not
    // applied.
    if (!remap || fixed) return remap;
    // Each colour owns a run of 2 or 8 palettes of 256 entries. Colour 3 with runs of 8 starts at
    // palette 24, which is 6144 entries in.
    const int32_t block = t->shadeLevels == 2 ? 2 : 8;
    const int32_t first = std::max(0, colour) * block;
    // A table too short for the colour keeps its first colours.
    return first < palettesBehind(remap, type, building) ? remap + size_t(first) * 256 : remap;
}

// --- cSymbolLib ---

int cSymbolLib::load(const std::string& dataFile, const char* tag) {
    return loadSection(
        dataFile, tag,
        [&](cDataSection& section) {
            const int64_t size = section.remaining();
            // The size is checked before the buffer is allocated: at least the 4-byte count, at
            // most that plus the largest allowed number of records.
            if (size < 4 || size > 4 + int64_t(kMaxSymbolRecords) * kSymbolRecordSize)
                return section.refuse("holds %lld bytes", static_cast<long long>(size));
            std::vector<uint8_t> bytes(static_cast<size_t>(size));
            if (!section.readBytes(bytes.data(), bytes.size())) return section.refuse("is cut short");
            std::vector<tSymbolRecord> records;
            std::string why;
            if (!parseSymbolRecords(bytes.data(), bytes.size(), records, why)) return section.refuse("%s", why.c_str());
            // Reached only after the whole section parsed, so a refused section does not get into
            // the table.
            take(std::move(records));
            return 1;
        },
        [this] { release(); });
}

int cSymbolLib::loadFromBytes(const uint8_t* bytes, size_t size) {
    // The old table goes first, so a failed parse leaves the library empty and not with its former
    // records.
    release();
    std::vector<tSymbolRecord> records;
    std::string why;
    if (!parseSymbolRecords(bytes, size, records, why)) return 0;
    take(std::move(records));
    return 1;
}

void cSymbolLib::take(std::vector<tSymbolRecord> records) {
    records_ = std::move(records);
    // Zero is also the answer for types and hotspots that no record names, so they share record 0.
    byType_.assign(kSymbolTypes, 0);
    byHotspot_.assign(kSymbolHotspots, 0);
    for (int32_t j = 0; j < int32_t(records_.size()); ++j) {
        const tSymbolRecord& r = records_[size_t(j)];
        // A record without the sprite does not claim the entry, and of several records for one
        // type the last wins.
        if (r.unitSprite != -1) byType_[r.unitType] = j;
        if (r.buttonSprite != -1) byHotspot_[size_t(r.hotspot)] = j;
    }
    highlighted_ = kNoHighlight;
}

void cSymbolLib::release() {
    records_.clear();
    byType_.clear();
    byHotspot_.clear();
    highlighted_ = kNoHighlight;
}

const tSymbolRecord& cSymbolLib::record(int32_t index) const {
    // The reference points into the table and must not be kept across a load or release.
    return index >= 0 && index < recordCount() ? records_[size_t(index)] : kNoSymbol;
}

int32_t cSymbolLib::recordForType(int32_t type) const {
    // With no table loaded this is still 0, and record(0) then gives the empty symbol.
    return type >= 0 && type < int32_t(byType_.size()) ? byType_[size_t(type)] : 0;
}

int32_t cSymbolLib::recordForHotspot(int32_t hotspot) const {
    return hotspot >= 0 && hotspot < int32_t(byHotspot_.size()) ? byHotspot_[size_t(hotspot)] : 0;
}

int32_t cSymbolLib::typeForHotspot(int32_t hotspot) const { return record(recordForHotspot(hotspot)).unitType; }

const uint16_t* cSymbolLib::recordPalette(const tSymbolRecord& r, int32_t sprite, int32_t type, int32_t colour) const {
    // A record with its own palette ignores the player's colour.
    return r.ownPalette ? ownPalette(sprite) : typeColourRemap(type, colour);
}

tSymbolDraw cSymbolLib::planUnitSymbol(int32_t type, int32_t colour, bool small) const {
    const tSymbolRecord& r = record(recordForType(type));
    const int32_t sprite = small ? r.smallSprite : r.unitSprite;
    return {sprite, recordPalette(r, sprite, type, colour)};
}

void cSymbolLib::drawUnitSymbol(int32_t type, int x, int y, int32_t player) const {
    const tSymbolDraw d = planUnitSymbol(type, playerColour(player), false);
    draw(d.sprite, x, y, d.palette);
}

void cSymbolLib::drawSmallUnitSymbol(int32_t type, int x, int y, int32_t player) const {
    const tSymbolDraw d = planUnitSymbol(type, playerColour(player), true);
    draw(d.sprite, x, y, d.palette);
}

tSymbolDraw cSymbolLib::planObjectSymbol(uint16_t object, bool small) const {
    if (object >= kObjectPoolSize) return {};
    const tObject& o = objectPool[object];
    const tObjectLook look = lookOf(o);
    // The generic portrait is recoloured with the hero's colour; its small form keeps its own
    // palette and is drawn one pixel right and down.
    if (look.heroSymbol == 0) {
        const int32_t sprite = constant(small ? kConstGenericSmallSymbol : kConstGenericPortrait);
        return {sprite, small ? ownPalette(sprite) : interfaceRemap(look.colour), small ? 1 : 0};
    }
    if (look.heroSymbol >= kHeroCellBase) {
        // The byte comes from map data: past the table it picks nothing.
        const int32_t g = look.heroSymbol - kHeroCellBase;
        if (small) {
            // Byte 52 leads to record 52 + 18 = 70.
            const int32_t index = look.heroSymbol + kHeroSmallRecordShift;
            if (index >= recordCount()) return {};
            const int32_t sprite = record(index).smallSprite;
            return {sprite, ownPalette(sprite)};
        }
        const int32_t first = constant(kConstFirstHeroCell);
        // The large picture counts from the first hero cell: byte 54 is that cell plus 2.
        const int32_t sprite = first < 0 ? -1 : first + g;
        if (sprite < 0 || !graphicsLib || sprite >= graphicsLib->spriteCount()) return {};
        return {sprite, ownPalette(sprite)};
    }
    tSymbolDraw d = planUnitSymbol(look.type, look.colour, small);
    // A missing sprite must stay -1; raised by one it would become sprite 0 and be drawn.
    if (d.sprite != -1) d.sprite += siteRaise(o);
    return d;
}

void cSymbolLib::drawObjectSymbol(uint16_t object, int x, int y) const {
    const tSymbolDraw d = planObjectSymbol(object, false);
    draw(d.sprite, x + d.offset, y + d.offset, d.palette);
}

void cSymbolLib::drawSmallObjectSymbol(uint16_t object, int x, int y) const {
    const tSymbolDraw d = planObjectSymbol(object, true);
    draw(d.sprite, x + d.offset, y + d.offset, d.palette);
}

const uint16_t* cSymbolLib::hotspotColours(int32_t hotspot) const {
    const tHotspot* h = hotspotAt(hotspot);
    const int32_t state = h ? int32_t(h->state) : int32_t(HOT_NORMAL);
    // This comes before the state, so the second button of a pair looks pressed even while it is
    // unavailable.
    if (secondOfPair(hotspot)) return stateColours(HOT_DOWN);
    bool pressed = hotspot == highlighted_;
    if (chosenUpgradeButton(hotspot)) pressed = true;
    // A highlighted or chosen button shows pressed whatever its state; other buttons follow the
    // state.
    return stateColours(pressed ? HOT_DOWN : state);
}

tSymbolDraw cSymbolLib::planHotspotSymbol(int32_t hotspot, int32_t frameOffset) const {
    const tHotspot* h = hotspotAt(hotspot);
    // A disabled hotspot gets no picture at all, unlike one in the unavailable state, which is
    // drawn in the disabled colours.
    if (h && h->disabled) return {};
    const int32_t base = record(recordForHotspot(hotspot)).buttonSprite;
    const int32_t sprite = base + frameOffset;
    if (sprite == -1) return {};
    return {sprite, hotspotColours(hotspot)};
}

void cSymbolLib::drawHotspotSymbol(int32_t hotspot, int x, int y, int32_t frameOffset) const {
    const tSymbolDraw d = planHotspotSymbol(hotspot, frameOffset);
    draw(d.sprite, x, y, d.palette);
}

void cSymbolLib::drawTypeSymbol(int32_t hotspot, int32_t type, int x, int y) const {
    // The picture follows the type while the colours follow the button, so one button can show
    // changing types.
    draw(record(recordForType(type)).buttonSprite, x, y, hotspotColours(hotspot));
}

void cSymbolLib::drawRecordSmallSymbol(int32_t index, int32_t hotspot, int x, int y) const {
    const tHotspot* h = hotspotAt(hotspot);
    const bool disabled = h && h->state >= HOT_UNAVAILABLE;
    // There are just two looks here: the disabled colours from the unavailable state upwards,
    // otherwise the pressed ones.
    draw(record(index).smallSprite, x, y, stateColours(disabled ? HOT_UNAVAILABLE : HOT_DOWN));
}

void cSymbolLib::updateHighlight() {
    int32_t common = kNoHighlight;
    if (interf && interf->selectionCount > 0) {
        const int32_t n = std::min<int32_t>(interf->selectionCount, kMaxSelection);
        // The first object sets the candidate, and one object with a different button, or none,
        // ends the highlight for the whole selection.
        common = commandHotspotForObject(interf->selectionIds[0]);
        for (int32_t i = 1; i < n && common != kNoHighlight; ++i)
            if (commandHotspotForObject(interf->selectionIds[i]) != common) common = kNoHighlight;
    }
    // Stopping here avoids marking buttons for repainting when nothing changed.
    if (common == highlighted_) return;
    const int32_t before = highlighted_;
    highlighted_ = common;
    // The old button has to lose its pressed look and the new one gain it, so both are marked.
    // hotspotAt drops a value that is no hotspot.
    for (int32_t n : {before, common})
        if (hotspotAt(n)) hotspotLib->markDirty(n);
}

int32_t cSymbolLib::commandHotspotForObject(uint16_t object) {
    if (object >= kObjectPoolSize) return kNoHighlight;
    const tObject& o = objectPool[object];
    // The mask leaves only the order code; other bits of the word would match no case.
    const int32_t code = o.order.order & ORDER_CODE_MASK;
    switch (code) {
        case ORDEM_GUARD: case ORDEM_HELP: return guardHotspot(o);
        case ORDEM_BUILD: case ORDEM_MORPH: return buildHotspot(o);
        // Gathering and returning have separate buttons for each side: side 1 gets 101 and 102,
        // otherwise 47 and 48.
        case ORDEM_GATHER: return typeInfoOrEmpty(o.tipo).side == 1 ? 101 : 47;
        case ORDEM_RETURN: return typeInfoOrEmpty(o.tipo).side == 1 ? 102 : 48;
        default: return plainOrderHotspot(code);
    }
}
