// cSymbolLib: the symbols of command buttons, queue slots and portraits, read
// from the side's and display mode's "[SIMBOLO_*]" section, and which button
// stands for the order the selection carries out (shown pressed).
//
// The symbol table is outside input: load() checks every record's unit type
// and hotspot and the section's length before anything is indexed.
// Code: symbol_lib.cpp.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class cDataSection;

// The 19-byte record of a symbol section (packed, little-endian).
struct tSymbolRecord {
    uint8_t ownPalette = 0;     // nonzero: the sprite keeps its own palette
    int32_t unitSprite = -1;    // portrait, -1 none
    uint16_t unitType = 0;
    int32_t buttonSprite = -1;  // command button symbol, -1 none
    int32_t hotspot = 0;
    int32_t smallSprite = -1;   // queue slots and lists, -1 none
};
constexpr int32_t kSymbolRecordSize = 19;
constexpr int32_t kSymbolTypes = 384;
constexpr int32_t kSymbolHotspots = 512;
constexpr int32_t kNoHighlight = 0xFFFF;
// Sprite constants of the generic portrait, the first hero cell and the
// generic small symbol.
constexpr int32_t kConstGenericPortrait = 224;
constexpr int32_t kConstFirstHeroCell = 225;
constexpr int32_t kConstGenericSmallSymbol = 226;

// "[SIMBOLO_HUM_640]" and the like; null for a side or mode out of range.
const char* symbolSectionTag(int side, int displayMode);
// Reads a symbol section's bytes into records: false (with `why`) for a
// short section, a count past the end or a record out of range.
bool parseSymbolRecords(const uint8_t* bytes, size_t size, std::vector<tSymbolRecord>& out, std::string& why);

// The type's colour remap for a player colour (a building with a separate
// colour block uses that block's); null when the type has none.
const uint16_t* typeColourRemap(int32_t type, int32_t colour);

// What a symbol draw comes to: the sprite (-1 nothing), its palette (null
// draws nothing) and the offset of both coordinates.
struct tSymbolDraw {
    int32_t sprite = -1;
    const uint16_t* palette = nullptr;
    int offset = 0;
};

class cSymbolLib {
public:
    cSymbolLib() = default;
    ~cSymbolLib() { release(); }
    cSymbolLib(const cSymbolLib&) = delete;
    cSymbolLib& operator=(const cSymbolLib&) = delete;

    // 1 when the section is read, 0 when it is missing or refused (the
    // battle's set-up makes that fatal).
    int load(const std::string& dataFile, const char* tag);
    // From bytes already read (tests, fuzzing): 0 on refusal, nothing kept.
    int loadFromBytes(const uint8_t* bytes, size_t size);
    void release();
    bool loaded() const { return !records_.empty(); }

    int32_t recordCount() const { return static_cast<int32_t>(records_.size()); }
    const tSymbolRecord& record(int32_t index) const;
    // Record indices; 0 when unlisted or out of range.
    int32_t recordForType(int32_t type) const;
    int32_t recordForHotspot(int32_t hotspot) const;
    int32_t typeForHotspot(int32_t hotspot) const;

    // Draws at (x, y) on the battle's graphics library.
    void drawUnitSymbol(int32_t type, int x, int y, int32_t player) const;
    void drawSmallUnitSymbol(int32_t type, int x, int y, int32_t player) const;
    void drawObjectSymbol(uint16_t object, int x, int y) const;
    void drawSmallObjectSymbol(uint16_t object, int x, int y) const;
    void drawHotspotSymbol(int32_t hotspot, int x, int y, int32_t frameOffset) const;
    void drawTypeSymbol(int32_t hotspot, int32_t type, int x, int y) const;
    void drawRecordSmallSymbol(int32_t record, int32_t hotspot, int x, int y) const;

    // The button of the selection's common order; marks old and new dirty.
    void updateHighlight();
    int32_t highlighted() const { return highlighted_; }
    static int32_t commandHotspotForObject(uint16_t object);

    // The draws worked out (the draw functions above draw them).
    tSymbolDraw planUnitSymbol(int32_t type, int32_t colour, bool small) const;
    tSymbolDraw planObjectSymbol(uint16_t object, bool small) const;
    tSymbolDraw planHotspotSymbol(int32_t hotspot, int32_t frameOffset) const;
    // The colour table of a button's symbol in its state.
    const uint16_t* hotspotColours(int32_t hotspot) const;

private:
    void take(std::vector<tSymbolRecord> records);
    const uint16_t* recordPalette(const tSymbolRecord& r, int32_t sprite, int32_t type, int32_t colour) const;

    std::vector<tSymbolRecord> records_;
    std::vector<int32_t> byType_;
    std::vector<int32_t> byHotspot_;
    int32_t highlighted_ = kNoHighlight;
};

extern cSymbolLib* symbols;
