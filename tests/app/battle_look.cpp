// Reads the local player's own forces and credits off the battle's frame.
#include "battle_look.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/app_state.h"
#include "battle/screen/battle_screen.h"
#include "battle/screen/minimap.h"
#include "battle/screen/screen_composition.h"
#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "engine/surface.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "world/economy/economy.h"
#include "world/map/map_header.h"
#include "world/player_table.h"
#include "world/works/upkeep_production.h"

namespace apptest {

namespace {

// Whether the screen shows object `id` in the map view: most pixels of its
// picture inside the view are lit, not the black of fog.
bool drawnInView(uint16_t id) {
    // Samples every second pixel of the picture in both directions, which is enough for a majority
    // and costs a quarter of the reads.
    const tObject& o = objectPool[id];
    const cVideoControl& v = *battleScreen();
    const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
    const cSurface& screen = graphicsLib->screen();
    int points = 0, lit = 0;
    for (int dy = 0; dy < t.picHeight; dy += 2)
        for (int dx = 0; dx < t.picWidth; dx += 2) {
            const int px = o.xPix + dx, py = o.yPix + o.altitude + dy;
            // From map pixels to view pixels: the scroll position counts in cells, so it is scaled
            // by the cell size first.
            const int sx = px - v.scrollCellX * kScreenCellWidth, sy = py - v.scrollCellY * kScreenCellHeight;
            // Points outside the view are left out of both counts, so an object cut by the edge is
            // judged by the part that can be seen.
            if (sx < 0 || sy < 0 || sx >= v.viewWidth || sy >= v.viewHeight) continue;
            if (!typeClickHit(o.tipo, o.xPix, o.yPix + o.altitude, px, py)) continue;
            ++points;
            // The view has an offset on the screen in x alone; its rows start at the top of the
            // screen.
            lit += screen.pixel(sx + v.viewX, sy) != 0;
        }
    // More than half must be lit: 5 of 10 points fail, 6 pass. An object without a single point in
    // view counts as not drawn.
    return points > 0 && lit * 2 > points;
}

// Whether the minimap on the screen shows the owner's dot at the object's cell.
bool dotOnMinimap(uint16_t id) {
    const cMinimap* m = battleMinimap();
    const tObject& o = objectPool[id];
    if (!m || m->width() == 0 || typeInfoOrEmpty(o.tipo).minimapValue) return false;
    // The clamp keeps the index within 0 to 7, whatever colour number the player table holds.
    const uint16_t colour = m->playerColours[std::clamp<int>(players->colour(o.player), 0, 7)];
    const cSurface& screen = graphicsLib->screen();
    const int cx = m->originX() + m->cellToPixelX(o.xCel), cy = m->originY() + m->cellToPixelY(o.yCel);
    // One matching pixel in the 6 by 6 square around the cell's position is enough, so the dot may
    // lie a few pixels off. Pixels beyond the screen's edges are skipped.
    for (int y = cy - 2; y <= cy + 3; ++y)
        for (int x = cx - 2; x <= cx + 3; ++x)
            if (x >= 0 && y >= 0 && x < screen.width() && y < screen.height() && screen.pixel(x, y) == colour)
                return true;
    return false;
}

}  // namespace

std::string tBattleLook::detail() const {
    return "map " + std::string(map) + ", game type " + std::to_string(gameType) + ", local player " +
           std::to_string(local) + ", side " + std::to_string(side) + ", credits " + std::to_string(credits) + " (upkeep paid " + std::to_string(upkeep) + ")" + ", view at " + std::to_string(viewX) +
           "," + std::to_string(viewY) + ", own objects " + std::to_string(own) + " (in view " +
           std::to_string(ownInView) + ", drawn " + std::to_string(ownDrawn) + ", on the minimap " +
           std::to_string(ownOnMinimap) + ", without hit points or name " + std::to_string(ownEmpty) + ")";
}

// Needs a battle that is up: the battle screen, the player table and the object lists are used
// without a check. A missing economy is allowed and leaves the credits at -1.
tBattleLook lookAtTheBattle() {
    tBattleLook look;
    look.battle = true;
    // Cuts a longer name to 255 characters and always ends it with a zero byte, so the look stays
    // plain bytes.
    std::snprintf(look.map, sizeof look.map, "%s", appState.gameSetup.mapFile);
    look.gameType = appState.gameSetup.gameType;
    look.local = players->localPlayer();
    if (const tPlayerInfo* info = players->info(look.local)) look.side = info->side;
    look.credits = economy ? economy->available(look.local) : -1;
    if (const tPlayerState* state = players->state(look.local)) look.upkeep = state->creditStats[CRED_MAINT];
    const cVideoControl& v = *battleScreen();
    look.viewX = v.scrollCellX, look.viewY = v.scrollCellY;
    // Object id 0 ends the chain.
    for (uint16_t id = objectLists->topoAllocUnit(); id != 0; id = objectLists->link(id)) {
        const tObject& o = objectPool[id];
        const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
        if (o.player != look.local || (t.kind != TYPEKIND_UNIT && t.kind != TYPEKIND_BUILDING)) continue;
        ++look.own;
        // An object lacking both hit points and a name still counts once.
        look.ownEmpty += o.hp == 0 || displayName(id)[0] == '\0';
        // Judged by the object's own cell, with the far edges excluded: scrolled to column 10 with
        // 20 columns, cells 10 to 29 are in view.
        const bool inView = o.xCel >= v.scrollCellX && o.yCel >= v.scrollCellY && o.xCel < v.scrollCellX + v.cols &&
                            o.yCel < v.scrollCellY + v.rows;
        look.ownInView += inView;
        // The pixels are read just for objects in view, so ownDrawn never exceeds ownInView. The
        // minimap is checked for the others as well.
        look.ownDrawn += inView && drawnInView(id);
        look.ownOnMinimap += dotOnMinimap(id);
    }
    return look;
}

int32_t recordCredits(const std::vector<uint8_t>& map, int32_t player) {
    // Player records follow the header back to back, so player 2 starts two records after it. A
    // negative player gives a meaningless offset here, but the check below refuses it before the
    // offset is used.
    const size_t at = size_t(kMapHeaderSize) + size_t(player) * size_t(kMapPlayerRecordSize);
    tPlayerInfo info{};
    if (player < 0 || map.size() < at + size_t(kMapPlayerRecordSize) || !decodePlayerInfo(map.data() + at, info))
        return -1;
    return info.credits;
}

void expectOwnForcesShown(const tBattleLook& look, int32_t credits) {
    // Stops at once without a battle, since the other fields would hold just their defaults. The
    // checks after it all run, so one failure does not hide the next.
    ASSERT_TRUE(look.battle) << "the battle never showed";
    EXPECT_GT(look.own, 0) << "the local player has nothing of its own: " << look.detail();
    EXPECT_GT(look.ownDrawn, 0) << "the map view shows nothing of the player's own: " << look.detail();
    EXPECT_GT(look.ownOnMinimap, 0) << "the minimap shows nothing of the player's own: " << look.detail();
    EXPECT_EQ(look.ownEmpty, 0) << "own objects without hit points or a name: " << look.detail();
    // Upkeep is added back before comparing: a player who began with 1000 and paid 30 has 970 left
    // and still passes.
    EXPECT_GE(look.credits + look.upkeep, credits) << look.detail();
}

namespace {

// The screen's pixels around a text at (x, y) in `font`, kept to be given
// back after the text was drawn there for a look.
class ScreenPatch {
public:
    // Remembers the current target before switching to the screen, as the text must be drawn where
    // the pixels are read. The box leaves a margin around the text and is cut to the screen's
    // edges.
    ScreenPatch(int font, int x, int y, const std::string& text)
        : screen_(graphicsLib->screen()), onBackground_(graphicsLib->targetIsBackground()) {
        graphicsLib->selectScreenTarget();
        left_ = std::max(0, x - 2), top_ = std::max(0, y - 2);
        right_ = std::min(screen_.width(), x + fontLib->textWidth(font, text.c_str()) + 2);
        bottom_ = std::min(screen_.height(), y + fontLib->lineHeight(font) + 4);
        for (int py = top_; py < bottom_; ++py) kept_.insert(kept_.end(), screen_.row(py) + left_, screen_.row(py) + right_);
    }
    // Puts back both things the constructor changed, the pixels and the drawing target, on every
    // way out of the caller.
    ~ScreenPatch() {
        giveBack();
        if (onBackground_) graphicsLib->selectBackgroundTarget();
    }
    ScreenPatch(const ScreenPatch&) = delete;
    ScreenPatch& operator=(const ScreenPatch&) = delete;

    // Calls f(now, kept) for each pixel of the patch: what it holds now, and
    // what it held before.
    template <typename F>
    void each(F f) const {
        // k runs through kept_ in the order the constructor filled it, row by row from the left,
        // and must do so to pair each pixel with its old value.
        size_t k = 0;
        for (int py = top_; py < bottom_; ++py)
            for (int px = left_; px < right_; ++px) f(screen_.pixel(px, py), kept_[k++]);
    }
    void giveBack() {
        size_t k = 0;
        for (int py = top_; py < bottom_; ++py)
            for (int px = left_; px < right_; ++px) screen_.row(py)[px] = kept_[k++];
    }
    void fill(uint16_t colour) {
        const tRect box{left_, top_, right_, bottom_};
        fillSurface(screen_, colour, &box);
    }

private:
    cSurface& screen_;
    bool onBackground_;
    int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
    std::vector<uint16_t> kept_;
};

}  // namespace

// Two draws answer two questions. Over the present screen, no pixel may change, which shows that
// the text already stands there. That alone would also hold for a text that draws nothing, so the
// second draw, over a plain fill, must leave enough pixels that differ from the fill.
bool textShownAt(int font, int x, int y, const std::string& text, const uint16_t* palette) {
    ScreenPatch patch(font, x, y, text);
    const auto draw = [&] { fontLib->drawText(font, x, y, text.c_str(), palette, palette); };
    draw();
    int changed = 0;
    patch.each([&](uint16_t now, uint16_t kept) { changed += now != kept; });
    patch.giveBack();
    constexpr uint16_t kFill = 0xF81F;
    patch.fill(kFill);
    draw();
    int lit = 0;
    patch.each([&](uint16_t now, uint16_t) { lit += now != kFill; });
    // Asks for one lit pixel per character on average: a text of 4 characters needs at least 4.
    return changed == 0 && lit >= int(text.size());
}

bool textShownAt(int font, int x, int y, const std::string& text, uint16_t colour) {
    // The glyphs' edges blend into what lies under them: only the pixels a
    // glyph covers whole take the colour itself, whatever the ground.
    ScreenPatch patch(font, x, y, text);
    // The fill must differ from the text's colour, or untouched ground would count as glyph
    // pixels.
    const uint16_t fill = colour == 0 ? 0xFFFF : 0;
    patch.fill(fill);
    fontLib->drawTextInColour(font, x, y, text.c_str(), colour, colour);
    int whole = 0, kept = 0;
    // Pixels that took the exact colour over the fill mark the glyphs' solid parts; each of them
    // must have held that colour before. If 40 are solid and 39 held it, the text does not count
    // as shown.
    patch.each([&](uint16_t now, uint16_t before) {
        if (now != colour) return;
        ++whole;
        kept += before == colour;
    });
    return whole >= int(text.size()) && kept == whole;
}

}  // namespace apptest
