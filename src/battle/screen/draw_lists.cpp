// Collecting the frame's draw items by layer, and the bar values.
#include "battle/screen/draw_lists.h"

#include <algorithm>

#include "objects/object.h"
#include "objects/type_info.h"
#include "world/player_table.h"

bool cDrawLists::add(int layer, const tDrawItem& item) {
    if (layer < 0 || layer >= kDrawLayers || counts_[layer] >= kDrawLayerItems) return false;
    items_[layer][counts_[layer]++] = item;
    return true;
}

void cDrawLists::clear() { std::fill(std::begin(counts_), std::end(counts_), 0); }

void barValues(const tObject& object, int& health, int& second) {
    const tTypeInfo& t = typeInfoOrEmpty(object.tipo);
    second = 255;
    const int steps = kBarSizes[std::min<int>(t.barClass, 2)].steps;
    // A type without hit points, or hit points above it, shows a full bar.
    const int maxHp = t.maxHp;
    if (maxHp == 0 || object.hp >= maxHp) {
        health = steps;
        return;
    }
    health = object.hp * (steps - 1) / maxHp + 1;
    if (object.tipo == 51 && players && players->relation(object.player, PLAYER_LOCAL) != STATUS_ALLY) health = steps;
}
