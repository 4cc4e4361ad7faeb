// The draw items of an object's parts, base and overlay for the local
// player's screen: frame, heading and mirroring from the part's pose, level
// from its level channel, and the sub-palette block by the type's colour mode.
#include <algorithm>

#include "objects/object.h"
#include "objects/type_info.h"
#include "world/player_table.h"
#include "world/looks/sprite_parts.h"

namespace {

// Builds the records the screen draws from, reading the object and its type without changing
// either. Each builder refuses what is not to be seen, clears the item and fills it in;
// baseDrawItem can still refuse after clearing, so an item counts only when the result is true.
// The level is settled first, because it can hide a part and also picks the palette block.
// Ownership and alliance with the local player enter into colour and level, so the same object can
// give different items on two machines.
constexpr uint16_t kPartVisible = 1u << 13;
constexpr uint32_t kHologram = 1u << 31;
constexpr uint8_t kNoAnimation = 15;
constexpr uint8_t kNeutralColour = 8;

// Without a player table nobody counts as allied.
bool allied(const tObject& o) { return players && players->relation(o.player, PLAYER_LOCAL) == STATUS_ALLY; }

int ownerColour(const tObject& o) {
    if (!players || o.player >= 8) return kNeutralColour;
    // The clamp keeps a player's colour from reaching 8, the neutral one.
    return std::clamp(int(players->colour(o.player)), 0, 7);
}

// The sequence byte a channel stands on; -1 when it runs no animation.
int channelByte(const tTypeInfo& t, uint16_t channel) {
    const int anim = channel & 0x0F;
    if (anim == kNoAnimation) return -1;
    // Masking with 7 drops the held bit: the word 0x5A is animation 10, read as 2, at step 5. A
    // step past the sequence bytes answers -1, like no animation.
    const int at = t.animStart[anim & 7] + ((channel >> 4) & 0x7F);
    return at < kTypeAnimBytes ? t.animSteps[at] : -1;
}

int partLevel(const tObject& o, const tTypeInfo& t, int n) {
    const uint16_t flags = t.parts[n].flags;
    // For allies this flag overrides the level channel; a stored value of 2 gives level 6. Other
    // viewers get the ordinary level, so the flag does not show.
    if ((o.flags & kHologram) && allied(o)) return ((flags >> 2) & 7) + 4;
    const int b = channelByte(t, o.parts[n].anim2);
    // The type's default level serves only while the level channel runs no animation.
    return b < 0 ? (flags >> PARTF_LEVEL_SHIFT) & 0x0F : b;
}

bool twoLevelLayout(const tTypeInfo& t) { return t.kind == TYPEKIND_OTHER || t.shadeLevels == 2; }

int32_t modeZeroIndex(const tObject& o, const tTypeInfo& t, int level) {
    const bool critter = o.tipo == 50 || o.tipo == 51 || o.tipo == 113;
    const bool frozen = o.freeze != 0;
    if (twoLevelLayout(t)) {
        if (frozen) return critter ? 18 : 16;
        int colour = ownerColour(o);
        if (critter && !allied(o)) colour = kNeutralColour;
        else if (o.tipo == 51) colour += 10;
        // Two blocks per colour, split at level 4: colour 3 at level 5 gives 7, and an allied type
        // 51 gives 13 * 2 + 1 = 27.
        return colour * 2 + (level >= 4 ? 1 : 0);
    }
    if (frozen) return 64 + level;
    // Eight blocks per colour: colour 3 at level 5 gives 29. Neutral colour 8 starts at 64, the
    // same row a frozen object uses.
    return ownerColour(o) * 8 + level;
}

// Unlike twoLevelLayout, TYPEKIND_OTHER keeps its full level here even with two shade levels.
int32_t modeOneIndex(const tTypeInfo& t, int level) {
    if (t.kind != TYPEKIND_OTHER && t.shadeLevels == 2) return level >= 4 ? 1 : 0;
    return level;
}

}  // namespace

int32_t partPaletteIndex(const tObject& object, int n, int level) {
    const tTypeInfo& t = typeInfoOrEmpty(object.tipo);
    switch (t.colourMode) {
    case 0: return modeZeroIndex(object, t, level);
    case 1: return modeOneIndex(t, level);
    case 2:
    // Part 0 is drawn as a shadow or distortion in these modes, so only the other parts need a
    // palette block.
    case 3: return n == 0 ? -1 : modeOneIndex(t, level);
    case 4: return -1;
    default: return modeOneIndex(t, level);
    }
}

bool partDrawItem(const tObject& object, int n, tDrawItem& item) {
    if (n < 0 || n >= kTypeParts) return false;
    const tSpritePart part = object.parts[n];
    if (!(part.pose & kPartVisible) || (object.flags & OBJF_OFF_MAP)) return false;
    const tTypeInfo& t = typeInfoOrEmpty(object.tipo);
    const int level = partLevel(object, t, n);
    // This also lets a level animation hide a part, by standing on a byte of 8 or more.
    if (level >= kDrawLevelNone) return false;
    const int frameByte = channelByte(t, part.anim);
    if (frameByte == ANIM_HIDE_FRAME) return false;
    const int heading = part.pose & 0x0F;
    item = {};
    int h = 0;
    if (t.parts[n].flags & PARTF_TURNS) {
        // Headings 0 to 8 have sprites of their own; 9 to 15 reuse them mirrored, so 13 shows
        // sprite 3 flipped.
        h = heading > 8 ? 16 - heading : heading;
        item.mirrored = heading > 8;
    } else {
        item.mirrored = heading > 8;
    }
    // A channel without an animation answers -1, which must count as frame 0 and not step back one
    // sprite. First sprite 100, frame 17 and heading 13 give 120.
    item.sprite = partBaseSprite(object, n) + std::max(frameByte, 0) + h;
    item.level = uint8_t(level);
    item.palette = partPaletteIndex(object, n, level);
    const uint8_t mode = t.colourMode;
    if ((mode == 2 && n == 0) || (mode == 4 && n != 0)) {
        item.colourMode = DRAW_SHADOW;
        item.colourArg = t.colourValue;
    } else if ((mode == 3 || mode == 4) && n == 0) {
        item.colourMode = DRAW_DISTORTED;
    }
    // The -1 of the shadow and distortion modes must not reach the screen as an index.
    if (item.palette < 0) item.palette = 0;
    item.x = int16_t(t.parts[n].x + object.xPix);
    // Altitude moves the part but not the base sprite, which stays at the ground position.
    item.y = int16_t(t.parts[n].y + object.altitude + object.yPix);
    item.part = uint8_t(n);
    item.width = t.parts[n].width;
    item.height = t.parts[n].height;
    item.colour = uint8_t(ownerColour(object));
    return true;
}

bool baseDrawItem(const tObject& object, tDrawItem& item) {
    const tTypeInfo& t = typeInfoOrEmpty(object.tipo);
    if ((object.flags & OBJF_OFF_MAP) || !t.hasBase || (object.tipo == 25 && object.state == 86)) return false;
    item = {};
    const int heading = object.parts[0].pose & 0x0F;
    item.sprite = t.baseSprite;
    if (object.mainPart == kNoPart || object.mainPart >= kTypeParts) {
        item.level = (object.flags & kHologram) && allied(object) ? 6 : 4;
    } else {
        const int main = object.mainPart;
        const int level = partLevel(object, t, main);
        // A main part that is not drawn takes its base sprite with it.
        if (level >= kDrawLevelNone) return false;
        // Levels 0 to 7 are squeezed into 4 to 7, so level 5 gives 6.
        item.level = uint8_t(level / 2 + 4);
        // The base follows the main part's frame, while its heading comes from part 0.
        item.sprite += std::max(channelByte(t, object.parts[main].anim), 0);
    }
    if (t.baseFlags & 1) item.sprite += heading > 8 ? 16 - heading : heading;
    item.mirrored = heading > 8;
    item.x = int16_t(t.baseX + object.xPix);
    item.y = int16_t(t.baseY + object.yPix);
    item.layer = 5;
    item.part = kBasePart;
    item.width = t.picWidth;
    item.height = uint8_t(std::min(int(t.picHeight), 12));
    item.colour = uint8_t(ownerColour(object));
    return true;
}

bool overlayDrawItem(const tObject& object, tDrawItem& item) {
    const tTypeInfo& t = typeInfoOrEmpty(object.tipo);
    if ((object.flags & OBJF_OFF_MAP) || t.overlaySprite == kNoneWord) return false;
    item = {};
    item.sprite = t.overlaySprite;
    const bool critter = object.tipo == 50 || object.tipo == 51;
    // A critter that is not allied shows neutral, whoever owns it.
    item.colour = uint8_t(critter && !allied(object) ? kNeutralColour : ownerColour(object));
    item.palette = item.colour;
    item.x = int16_t(object.xPix + t.overlayX);
    item.y = int16_t(object.yPix + object.altitude + t.overlayY);
    item.width = t.picWidth;
    item.height = t.picHeight;
    item.part = kOverlayPart;
    return true;
}

bool cellDrawItem(const tTypeInfo& t, int column, int row, int piece, bool shadow, tDrawItem& item) {
    // The ranges are tested before the piece tables and the frame row are indexed.
    if (piece < 0 || piece >= kTypeCellPieces || column < 0 || column >= kFootprintColumns || row < 0 ||
        row >= kFootprintRows)
        return false;
    const tCellPiece p = shadow ? t.cellShadows[piece] : t.cellPieces[piece];
    if (p.sprite == kNoneWord || p.frameRow == kNoneWord) return false;
    const uint8_t* frames = typeFrameRow(p.frameRow);
    if (!frames) return false;
    // Frames are stored column by column, so the next row is the next byte; 255 marks a cell
    // without a picture.
    const uint8_t frame = frames[column * kFootprintRows + row];
    if (frame == 255) return false;
    item = {};
    item.sprite = p.sprite + frame;
    item.layer = t.shadeLevels;
    item.level = shadow ? 4 : 0;
    return true;
}
