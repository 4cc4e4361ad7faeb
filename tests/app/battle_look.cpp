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
    const tObject& o = objectPool[id];
    const cVideoControl& v = *battleScreen();
    const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
    const cSurface& screen = graphicsLib->screen();
    int points = 0, lit = 0;
    for (int dy = 0; dy < t.picHeight; dy += 2)
        for (int dx = 0; dx < t.picWidth; dx += 2) {
            const int px = o.xPix + dx, py = o.yPix + o.altitude + dy;
            const int sx = px - v.scrollCellX * kScreenCellWidth, sy = py - v.scrollCellY * kScreenCellHeight;
            if (sx < 0 || sy < 0 || sx >= v.viewWidth || sy >= v.viewHeight) continue;
            if (!typeClickHit(o.tipo, o.xPix, o.yPix + o.altitude, px, py)) continue;
            ++points;
            lit += screen.pixel(sx + v.viewX, sy) != 0;
        }
    return points > 0 && lit * 2 > points;
}

// Whether the minimap on the screen shows the owner's dot at the object's cell.
bool dotOnMinimap(uint16_t id) {
    const cMinimap* m = battleMinimap();
    const tObject& o = objectPool[id];
    if (!m || m->width() == 0 || typeInfoOrEmpty(o.tipo).minimapValue) return false;
    const uint16_t colour = m->playerColours[std::clamp<int>(players->colour(o.player), 0, 7)];
    const cSurface& screen = graphicsLib->screen();
    const int cx = m->originX() + m->cellToPixelX(o.xCel), cy = m->originY() + m->cellToPixelY(o.yCel);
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

tBattleLook lookAtTheBattle() {
    tBattleLook look;
    look.battle = true;
    std::snprintf(look.map, sizeof look.map, "%s", appState.gameSetup.mapFile);
    look.gameType = appState.gameSetup.gameType;
    look.local = players->localPlayer();
    if (const tPlayerInfo* info = players->info(look.local)) look.side = info->side;
    look.credits = economy ? economy->available(look.local) : -1;
    if (const tPlayerState* state = players->state(look.local)) look.upkeep = state->creditStats[CRED_MAINT];
    const cVideoControl& v = *battleScreen();
    look.viewX = v.scrollCellX, look.viewY = v.scrollCellY;
    for (uint16_t id = objectLists->topoAllocUnit(); id != 0; id = objectLists->link(id)) {
        const tObject& o = objectPool[id];
        const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
        if (o.player != look.local || (t.kind != TYPEKIND_UNIT && t.kind != TYPEKIND_BUILDING)) continue;
        ++look.own;
        look.ownEmpty += o.hp == 0 || displayName(id)[0] == '\0';
        const bool inView = o.xCel >= v.scrollCellX && o.yCel >= v.scrollCellY && o.xCel < v.scrollCellX + v.cols &&
                            o.yCel < v.scrollCellY + v.rows;
        look.ownInView += inView;
        look.ownDrawn += inView && drawnInView(id);
        look.ownOnMinimap += dotOnMinimap(id);
    }
    return look;
}

int32_t recordCredits(const std::vector<uint8_t>& map, int32_t player) {
    const size_t at = size_t(kMapHeaderSize) + size_t(player) * size_t(kMapPlayerRecordSize);
    tPlayerInfo info{};
    if (player < 0 || map.size() < at + size_t(kMapPlayerRecordSize) || !decodePlayerInfo(map.data() + at, info))
        return -1;
    return info.credits;
}

void expectOwnForcesShown(const tBattleLook& look, int32_t credits) {
    ASSERT_TRUE(look.battle) << "the battle never showed";
    EXPECT_GT(look.own, 0) << "the local player has nothing of its own: " << look.detail();
    EXPECT_GT(look.ownDrawn, 0) << "the map view shows nothing of the player's own: " << look.detail();
    EXPECT_GT(look.ownOnMinimap, 0) << "the minimap shows nothing of the player's own: " << look.detail();
    EXPECT_EQ(look.ownEmpty, 0) << "own objects without hit points or a name: " << look.detail();
    EXPECT_GE(look.credits + look.upkeep, credits) << look.detail();
}

bool textShownAt(int font, int x, int y, const std::string& text, const uint16_t* palette) {
    cSurface& screen = graphicsLib->screen();
    const bool onBackground = graphicsLib->targetIsBackground();
    graphicsLib->selectScreenTarget();
    const int left = std::max(0, x - 2), top = std::max(0, y - 2);
    const int right = std::min(screen.width(), x + fontLib->textWidth(font, text.c_str()) + 2);
    const int bottom = std::min(screen.height(), y + fontLib->lineHeight(font) + 4);
    std::vector<uint16_t> kept;
    for (int py = top; py < bottom; ++py) kept.insert(kept.end(), screen.row(py) + left, screen.row(py) + right);
    const auto differing = [&](uint16_t fill, bool filled) {
        int n = 0, k = 0;
        for (int py = top; py < bottom; ++py)
            for (int px = left; px < right; ++px, ++k) n += screen.pixel(px, py) != (filled ? fill : kept[size_t(k)]);
        return n;
    };
    const auto giveBack = [&] {
        size_t k = 0;
        for (int py = top; py < bottom; ++py)
            for (int px = left; px < right; ++px) screen.row(py)[px] = kept[k++];
    };
    fontLib->drawText(font, x, y, text.c_str(), palette, palette);
    const int changed = differing(0, false);
    giveBack();
    constexpr uint16_t kFill = 0xF81F;
    const tRect box{left, top, right, bottom};
    fillSurface(screen, kFill, &box);
    fontLib->drawText(font, x, y, text.c_str(), palette, palette);
    const int lit = differing(kFill, true);
    giveBack();
    if (onBackground) graphicsLib->selectBackgroundTarget();
    return changed == 0 && lit >= int(text.size());
}

}  // namespace apptest
