// Helpers shared by the menu's widgets.
#include "frontend/widget_support.h"

#include <cstring>

#include "base/timer_lib.h"
#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "engine/input_lib.h"
#include "frontend/menu.h"

// Gives the widgets one guarded way to the menu's dirty tiles, the hotspots and the sprites: a
// missing library or a number out of range makes a call do nothing or return a neutral answer.
// Changes to a hotspot go through hot(), which checks the number, and mark its rectangle for
// repainting. Hotspots are hidden together while a widget needs the input to itself, and a cursor
// clip is released before its hotspot goes.
int areaDirty(int x, int y, int w, int h) { return menu ? menu->isAreaDirty(x, y, w, h) : 1; }

void markArea(int x, int y, int w, int h) {
    if (menu) menu->tiles.markArea(x, y, w, h);
}

tHotspot* hot(int32_t n) {
    if (!hotspotLib || n < 0 || n >= hotspotLib->count()) return nullptr;
    return &hotspotLib->hotspot(n);
}

void markHot(int32_t n) {
    if (tHotspot* h = hot(n)) markArea(h->x, h->y, h->w, h->h);
}

void setHotState(int32_t n, uint8_t state) {
    if (tHotspot* h = hot(n)) {
        h->state = state;
        markArea(h->x, h->y, h->w, h->h);
    }
}

namespace {

void freeClip(int32_t n) {
    if (!hotspotLib || !inputLib || !hotspotLib->dragClip() || hotspotLib->current() != n) return;
    // The saved corners are inclusive: 0, 0, 639, 479 becomes a size of 640 by 480.
    const int32_t* c = hotspotLib->savedClip();
    inputLib->setClipRect(c[0], c[1], c[2] - c[0] + 1, c[3] - c[1] + 1);
}

}  // namespace

void blockAllHotspots() {
    if (!hotspotLib) return;
    for (int n = 0; n < hotspotLib->count(); ++n) {
        freeClip(n);
        hotspotLib->hotspot(n).hidden = 1;
    }
}

void unblockAllHotspots() {
    if (!hotspotLib) return;
    // No earlier state is remembered, so hotspots that were hidden before the block become visible
    // too.
    for (int n = 0; n < hotspotLib->count(); ++n) hotspotLib->hotspot(n).hidden = 0;
}

void switchOffHotspot(int32_t n) {
    if (tHotspot* h = hot(n)) {
        freeClip(n);
        h->disabled = 1;
        markHot(n);
    }
}

int32_t widgetNow() { return timerLib ? timerLib->getTicks() : 0; }

void cutToWidth(char* text, int font, int width) {
    if (!fontLib) return;
    size_t n = std::strlen(text);
    while (n > 0 && fontLib->textWidth(font, text, n) >= width) --n;
    // The loop stops at the longest start of the text that is narrower than the width; a width of
    // 0 leaves an empty string.
    text[n] = 0;
}

void drawOwn(int32_t n, int x, int y) {
    // The number must be checked before sprite(n) is asked for the size that the dirty test needs.
    if (!graphicsLib || n < 0 || n >= graphicsLib->spriteCount()) return;
    if (!areaDirty(x, y, graphicsLib->sprite(n).width, graphicsLib->sprite(n).height)) return;
    graphicsLib->drawSpriteClipped(n, x, y, graphicsLib->sprite(n).palette);
}

void drawTranslucent(int32_t n, int x, int y, int level) {
    if (!graphicsLib || n < 0 || n >= graphicsLib->spriteCount()) return;
    if (!areaDirty(x, y, graphicsLib->sprite(n).width, graphicsLib->sprite(n).height)) return;
    graphicsLib->drawSpriteTranslucentClipped(n, x, y, graphicsLib->sprite(n).palette, level);
}
