// The demo installation's object types, for tests that walk the table.
#pragma once
#include <cstdint>
#include <vector>

#include "type_section_writer.h"

// The demo types' pictures start at this number of the battle sprite bank.
constexpr uint16_t kDemoTypeSpriteFirst = 1;

// What a run of type pictures shows.
enum DemoSpriteRole : uint8_t {
    SPRITE_UNIT_BODY, SPRITE_UNIT_TURRET, SPRITE_UNIT_BASE, SPRITE_CELL,
    SPRITE_BUILDING, SPRITE_TOWER_GUN, SPRITE_PICTURE, SPRITE_SITE, SPRITE_CELL_SHADOW
};

// A run of pictures of one type: frames of `headings` headings each, of
// width x height pixels; two-level types pick their palettes in pairs.
struct DemoSpriteSpan {
    uint16_t first, count;
    int32_t type;
    uint8_t role, headings, width, height;
    bool twoLevel;
};

// Every run of pictures the demo types take, in sprite number order.
std::vector<DemoSpriteSpan> demoSpriteSpans();

// Adds every demo type record to the writer, as the demo data file has them.
void addDemoTypeRecords(TypeSectionWriter& writer);
