// The menu frame's pass: input, screen dispatch, backgrounds and their
// videos, composing through the dirty tiles, and presenting them.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/app_state.h"
#include "base/const_table.h"
#include "base/error_reporter.h"
#include "base/log_file.h"
#include "base/string_table.h"
#include "base/timer_lib.h"
#include "engine/anim_sequencer.h"
#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "engine/paf_lib.h"
#include "engine/sound_manager.h"
#include "frontend/menu.h"
#include "frontend/game_setup_fill.h"
#include "frontend/screens.h"
#include "frontend/widget_support.h"
#include "platform/files.h"

// Carries out one pass of the menu and the switches between its screens. In a pass readInput fills
// inputState and hotspotEvent, runScreen hands them to the current screen's run routine, and
// drawFrame composes, presents and then forgets the dirty tiles. Drawing is limited to marked
// tiles, so whatever changes on the screen has to be marked before drawFrame. changeScreen
// replaces the screen and, through setBackground, its picture bank or videos, whose memory belongs
// to the menu.
cMenu* menu = nullptr;
tMenuHooks menuHooks;

namespace {
// Banks while the menu runs: the battle sprites, the menu's art, then the
// picture background.
constexpr int kPictureBank = 2;
}  // namespace

int32_t c32(int k) { return constant32(k); }
int32_t c16(int k) { return constant16(k); }
// A number outside the table gives the same empty string as a missing table, so callers can format
// the result without a test.
const char* menuText(int n) { return menuStrings && n >= 0 && n < menuStrings->count() ? (*menuStrings)[n] : ""; }
int32_t menuNow() { return timerLib ? timerLib->getTicks() : 0; }

void cMenu::markAll() { tiles.markAll(); }
void cMenu::markHotspot(int n) { markHot(n); }

void cMenu::readInput() {
    if (inputLib && inputLib->initialised()) inputLib->poll(inputState);
    polledKey = inputState.key;
    // The event is reset on each pass, so a click from the pass before is not acted on twice.
    hotspotEvent = tHotspotEvent{};
    if (hotspotLib) {
        hotspotLib->hitTest(inputState);
        hotspotLib->update(inputState, hotspotEvent);
        const tHotspot* h = hot(hotspotEvent.hotspot);
        if (h && h->type == HOT_RELEASE_BUTTON && soundManager) soundManager->playSound(c32(228), 100);
    }
    if (mouseAnim) {
        mouseAnim->select(0);
        mouseAnim->step();
    }
}

// The screen's own routine runs first. If it changes the screen, changeScreen resets hotspotEvent,
// and the tests below see the reset event instead of the old click.
void cMenu::runScreen() {
    const tScreenRoutines& r = screenRoutines(currentScreen);
    if (r.run) r.run(*this);
    if (hotspotEvent.hotspot == kMenuHotScreenshot) {
        markAll();
        // This only leaves a request: drawFrame saves the picture once compose has drawn all the
        // tiles marked here.
        screenshotRequested = 1;
    } else if (hotspotEvent.hotspot == kMenuHotQuit) {
        // Escape also skips the intro and the square carries no label, so a
        // late press or a stray click would end the game: it asks first, as
        // the main menu's quit button does.
        // The game room's join and close threads come with the multiplayer rooms.
        if (messageBox(menuText(15), 1, nullptr) != BOX_YES) return;
        changeScreen(SCREEN_LEAVE);
        // Set after the change, so the leave and enter routines that changeScreen runs cannot
        // overwrite it.
        appState.appMode = APP_MODE_EXIT;
    }
}

// The order matters: the old screen's leave routine runs while currentScreen still names it, and
// the new one's enter routine runs once background, number and title are in place. A number
// outside info.screens gets no background and an empty title.
void cMenu::changeScreen(int32_t n) {
    if (hotspotLib) hotspotLib->setFocus(FOCUS_DROP, NO_HOTSPOT, nullptr);
    if (const tScreenRoutines& old = screenRoutines(currentScreen); old.leave) old.leave(*this);
    // The input that caused the change is dropped, so the new screen does not take the same click
    // or key as its own.
    inputState = tInputState{};
    hotspotEvent = tHotspotEvent{};
    const bool known = n >= 0 && n < int32_t(info.screens.size());
    setBackground(known ? info.screens[size_t(n)].background : -1);
    currentScreen = n;
    std::snprintf(title, sizeof title, "%s", known ? info.screens[size_t(n)].title : "");
    if (const tScreenRoutines& now = screenRoutines(n); now.enter) now.enter(*this);
    markAll();
    if (inputLib && inputLib->initialised()) inputLib->readKeyboard(nullptr);
}

const tMenuBackground* cMenu::background() const {
    if (currentBackground < 0 || currentBackground >= int32_t(info.backgrounds.size())) return nullptr;
    return &info.backgrounds[size_t(currentBackground)];
}

// Does nothing when the number stays the same, so films play on without a restart between two
// screens that share a background. Otherwise the old picture bank and films are released before
// the new ones load.
void cMenu::setBackground(int32_t b) {
    if (b == currentBackground) return;
    if (currentBackground >= kFirstPictureBackground && graphicsLib) graphicsLib->releaseSpriteBanks(kPictureBank, 1);
    stopBackgroundVideos();
    currentBackground = b;
    // The next loading screen shows the set of the last video background
    // (a background's number is its set code).
    if (b < kFirstPictureBackground && menuHooks.setLoadingPictureSet) menuHooks.setLoadingPictureSet(b);
    if (b >= 0 && b < kFirstPictureBackground) startBackgroundVideos(b);
    if (b >= kFirstPictureBackground && graphicsLib) {
        // Sprite and cell numbers of the picture bank follow the menu bank.
        pictureBase = graphicsLib->cellCount();
        char tag[32];
        // The tag's number is the background's less 5: 8 would give [GRAPH_MENU_TELA_3].
        std::snprintf(tag, sizeof tag, "[GRAPH_MENU_TELA_%d]", b - 5);
        fatalUnlessBankAdded(graphicsLib->addSpriteBank(tag), tag);
    }
    markAll();
}

// Each video is read whole into memory, its block sized from the file's own
// length (never from a header that could claim more than the file holds).
void cMenu::startBackgroundVideos(int32_t b) {
    activeVideoCount = 0;
    if (b < 0 || b >= int32_t(info.backgrounds.size()) || !pafLib) return;
    const tMenuBackground& bg = info.backgrounds[size_t(b)];
    for (int v = 0; v < bg.videoCount; ++v) {
        const std::string path = plat::joinPath(plat::joinPath(pathApp, "Video"), bg.videos[v].fileName);
        std::FILE* file = plat::openFile(path, "rb");
        std::vector<uint8_t> block;
        if (file) {
            std::fseek(file, 0, SEEK_END);
            const long size = std::ftell(file);
            std::fseek(file, 0, SEEK_SET);
            // A failed ftell gives a negative size and so an empty block. A short read below
            // empties it too, which leaves one test for every way the reading can fail.
            block.resize(size > 0 ? size_t(size) : 0);
            if (block.empty() || std::fread(block.data(), 1, block.size(), file) != block.size()) block.clear();
            std::fclose(file);
        }
        if (block.empty()) {
            if (errorReporter) errorReporter->fatal(menuText(7), path);
            continue;
        }
        // The block moves into the member before it is opened, because the film library is given a
        // pointer to its bytes. stopBackgroundVideos frees it only after closing the slot.
        videos_[v].block = std::move(block);
        videos_[v].slot = pafLib->openMemory(videos_[v].block.data(), videos_[v].block.size(), -1, -1);
        if (videos_[v].slot <= 0) {
            videos_[v].block.clear();
            if (errorReporter) errorReporter->fatal(menuText(8), path);
            continue;
        }
        pafLib->start(videos_[v].slot, 0);
        // This is the last opened index plus one, not the number of films playing. If videos 0 and
        // 2 open and 1 does not, it is 3, and loops up to it must expect an entry without a usable
        // slot.
        activeVideoCount = v + 1;
    }
}

// Can be called with nothing playing. Each slot is closed before its block is freed, since the
// library was opened on that memory.
void cMenu::stopBackgroundVideos() {
    for (Video& v : videos_) {
        if (v.slot > 0 && pafLib) pafLib->closeMemory(v.slot);
        v.slot = -1;
        v.block.clear();
        // clear alone keeps the capacity, and a block holds a whole film.
        v.block.shrink_to_fit();
    }
    activeVideoCount = 0;
}

void cMenu::updateVideos() {
    const tMenuBackground* bg = background();
    if (!bg || !pafLib) return;
    for (int v = 0; v < activeVideoCount; ++v)
        if (videos_[v].slot > 0) pafLib->update(videos_[v].slot, bg->videos[v].x, bg->videos[v].y);
}

// With background -1 nothing is composed or presented, but the tiles are still cleared, so marks
// made in such a pass are lost.
void cMenu::drawFrame() {
    if (currentBackground != -1 && graphicsLib) {
        compose();
        // Comes before present, which selects the screen target again; here the target compose
        // drew on is still selected.
        takeScreenshotIfRequested();
        present();
    }
    clearTiles();
}

void cMenu::drawBackgroundTiles() {
    const tMenuBackground* bg = background();
    // Cells are numbered row by row from this base. With 20 columns, the tile in column 3, row 2
    // is base + 2 * 20 + 3 = base + 43.
    const int base = currentBackground >= kFirstPictureBackground ? pictureBase : (bg ? bg->firstCell : 0);
    for (int c = 0; c < kTileColumns; ++c)
        for (int r = 0; r < kTileRows; ++r)
            if (tiles.tile(c, r) && base + r * kTileColumns + c < graphicsLib->cellCount())
                graphicsLib->drawCell(base + r * kTileColumns + c, c * kTileSize, r * kTileSize);
    for (int v = 0; bg && v < activeVideoCount; ++v) drawVideoInDirtyTiles(v);
}

// Only the film's pixels inside tiles drawn again this frame: the rest of its
// place keeps what the screen drew over it (a crawl line, a caption, a frame),
// which is not drawn again in a frame where its tiles are clean.
void cMenu::drawVideoInDirtyTiles(int v) {
    const tMenuBackground* bg = background();
    const tPafHeader* h = pafLib && bg ? pafLib->header(videos_[v].slot) : nullptr;
    if (!h) return;
    const int x = bg->videos[v].x & ~1, y = bg->videos[v].y;
    // Range of tiles the film touches, cut to the grid. With 32-pixel tiles, a film at x 100 and
    // 320 wide ends at pixel 419 and covers columns 3 to 13.
    const int lastColumn = std::min((x + h->field[PAF_WIDTH] - 1) / kTileSize, kTileColumns - 1);
    const int lastRow = std::min((y + h->field[PAF_HEIGHT] - 1) / kTileSize, kTileRows - 1);
    for (int c = std::max(x / kTileSize, 0); c <= lastColumn; ++c)
        for (int r = std::max(y / kTileSize, 0); r <= lastRow; ++r)
            if (tiles.tile(c, r))
                pafLib->blit(videos_[v].slot, x, y, tRect{c * kTileSize, r * kTileSize, (c + 1) * kTileSize, (r + 1) * kTileSize});
}

// Layer 1 is drawn before layer 2, which blends over it at the background's level. A sprite number
// that is negative or past the loaded sprites leaves the tile without that layer.
void cMenu::drawLayers() {
    const tMenuBackground* bg = background();
    if (currentScreen < 0 || currentScreen >= int32_t(info.screens.size())) return;
    const tMenuScreen& s = info.screens[size_t(currentScreen)];
    const int level = bg ? bg->layer2Level : 0;
    for (int r = 0; r < kTileRows; ++r) {
        for (int c = 0; c < kTileColumns; ++c) {
            if (!tiles.tile(c, r)) continue;
            // The layers are stored column by column, unlike the background cells: with 15 rows,
            // column 3, row 2 is entry 3 * 15 + 2 = 47.
            const int32_t one = s.layer1[c * kTileRows + r], two = s.layer2[c * kTileRows + r];
            if (one >= 0 && one < graphicsLib->spriteCount()) drawOwn(one, c * 32, r * 32);
            if (two >= 0 && two < graphicsLib->spriteCount())
                drawTranslucent(two, c * 32, r * 32, level);
        }
    }
}

// Draws from back to front: background and films, layers, buttons, title, the screen's own
// drawing, then version and cursor. Changing the order changes what covers what.
void cMenu::compose() {
    // Stands before the appActive test, so the films are updated even while the application is
    // inactive and nothing is drawn.
    updateVideos();
    if (!appActive || currentBackground == -1 || !graphicsLib) return;
    graphicsLib->takeFullRedrawFrame();
    for (int i = 0; i < graphicsLib->dirtyCurrentCount(); ++i) {
        const tRect& d = graphicsLib->dirtyCurrent()[i];
        // The rectangles end one past their last pixel, while markRect takes the last pixel
        // itself. Without the -1, a rectangle from 0 to 32 would also mark the second tile.
        tiles.markRect(d.left, d.top, d.right - 1, d.bottom - 1);
    }
    // Rectangles recorded from here on become the current list in clearTiles, and the next compose
    // marks their tiles again.
    graphicsLib->clearDirtyNext();
    // With a background page the frame is built there and present copies its dirty tiles; without
    // one it is drawn straight to the screen target.
    if (graphicsLib->hasBackgroundPage()) graphicsLib->selectBackgroundTarget();
    else graphicsLib->selectScreenTarget();
    drawBackgroundTiles();
    drawLayers();
    drawButtons(3, NO_HOTSPOT);
    const tMenuScreen* s = currentScreen >= 0 && currentScreen < int32_t(info.screens.size())
                               ? &info.screens[size_t(currentScreen)] : nullptr;
    if (s && s->titleX != -1 && fontLib && title[0]) {
        // titleX is the middle of the title: at 320, a text 100 wide starts at 270.
        const int w = fontLib->textWidth(2, title);
        if (isAreaDirty(s->titleX - w / 2, s->titleY, w, fontLib->lineHeight(2)))
            fontLib->drawTextInColour(2, s->titleX - w / 2, s->titleY, title, 0xE71C, 0xFFFF);
    }
    if (const tScreenRoutines& r = screenRoutines(currentScreen); r.draw) r.draw(*this);
    drawVersionAndCursor();
}

void cMenu::drawVersionAndCursor() {
    if (fontLib) {
        char version[64];
        std::snprintf(version, sizeof version, "v%s", menuText(111));
        // The text is aligned to the right, so a longer version string grows to the left from
        // c16(430).
        const int w = fontLib->textWidth(0, version);
        if (isAreaDirty(c16(430) - w, c16(431), w, fontLib->lineHeight(0)))
            fontLib->drawTextInColour(0, c16(430) - w, c16(431), version, 0xE71C, 0xFFFF);
    }
    // The pointer is left out on the credits and the three crawl screens.
    const bool hidden = currentScreen == 7 || currentScreen == 21 || currentScreen == 23 || currentScreen == 24;
    if (!hidden) drawCursorSprite();
}

void cMenu::drawCursorSprite() {
    if (!inputLib || !inputLib->initialised() || !graphicsLib) return;
    const int32_t sprite = inputLib->cursorSprite();
    // The sprite is moved back by its hot point: with the cursor at x 100 and hotX 4 it is drawn
    // from 96.
    const int x = inputLib->cursorX() - inputLib->hotX(), y = inputLib->cursorY() - inputLib->hotY();
    if (sprite >= 0 && sprite < graphicsLib->spriteCount() && isAreaDirty(x, y, 32, 32))
        drawOwn(sprite, x, y);
}

// Draws hotspots first to last, both included. NO_HOTSPOT or a number past the end means up to the
// last one, and with no hotspots the loop does not run.
void cMenu::drawButtons(int first, int last) {
    if (!hotspotLib || !graphicsLib) return;
    if (last == NO_HOTSPOT || last >= hotspotLib->count()) last = hotspotLib->count() - 1;
    static const uint16_t colours[4][2] = {{0x0514, 0xE71C}, {0x071C, 0xFFFF}, {0x071C, 0xFFFF}, {0x8410, 0x8410}};
    for (int n = first; n <= last; ++n) {
        const tHotspot& h = hotspotLib->hotspot(n);
        if (h.disabled || h.type == HOT_EDIT || !isAreaDirty(h.x, h.y, h.w, h.h)) continue;
        // The mask keeps the state within 0..3, the rows of colours and the cells used here.
        const int state = h.state & 3;
        const int32_t sprite = h.cell[state];
        if (sprite >= 0 && sprite < graphicsLib->spriteCount())
            drawOwn(sprite, h.x, h.y);
        if (!h.text || !h.text[0] || !fontLib || h.type == HOT_AREA || h.type == HOT_DRAG_AREA) continue;
        // In state 2 the label moves 2 pixels right and down. On a button 200 wide, a text of 80
        // starts 60 pixels in, or 62 in that state.
        const int shift = state == 2 ? 2 : 0;
        const int tx = h.x + (h.w - fontLib->textWidth(2, h.text)) / 2 + shift;
        const int ty = h.y + 1 + (h.h - c32(64)) / 2 + shift;
        fontLib->drawTextInColour(2, tx, ty, h.text, colours[state][0], colours[state][1]);
    }
}

void cMenu::present() {
    if (!graphicsLib) return;
    if (graphicsLib->targetIsBackground()) {
        int srcPitch = 0, dstPitch = 0;
        const uint16_t* src = graphicsLib->lockBackground(srcPitch, nullptr);
        uint16_t* dst = graphicsLib->lockPrimary(dstPitch, nullptr);
        // The pitches are in bytes and the pixels take two, hence the halving: 1280 bytes are 640
        // pixels. Each tile row copies 32 pixels, 64 bytes.
        if (src && dst) {
            for (int c = 0; c < kTileColumns; ++c)
                for (int r = 0; r < kTileRows; ++r)
                    if (tiles.tile(c, r))
                        for (int y = r * 32; y < r * 32 + 32; ++y)
                            std::memcpy(dst + size_t(y) * size_t(dstPitch / 2) + size_t(c) * 32,
                                        src + size_t(y) * size_t(srcPitch / 2) + size_t(c) * 32, 64);
        }
        graphicsLib->unlockTarget();
    }
    if (tiles.count() > 0) graphicsLib->present();
    graphicsLib->selectScreenTarget();
}

// Ends the frame: the list recorded while drawing becomes the current one, and the next one starts
// empty.
void cMenu::clearTiles() {
    tiles.clear();
    if (graphicsLib) {
        graphicsLib->swapDirtyLists();
        graphicsLib->clearDirtyNext();
    }
}

void cMenu::takeScreenshotIfRequested() {
    if (!appActive || !screenshotRequested || !graphicsLib) return;
    if (!graphicsLib->saveScreenshot(1)) logLine("No screenshot saved\n");
    // Cleared even when saving failed, so it is not tried again every frame. While the application
    // is inactive the request waits.
    screenshotRequested = 0;
}

// Both ends are included and numbers without a hotspot are skipped. Each one returns to state 0
// and is marked, so that it is drawn again.
void cMenu::enableHotspots(int first, int last) {
    for (int n = first; n <= last; ++n)
        if (tHotspot* h = hot(n)) h->disabled = 0, h->hidden = 0, h->state = 0, markHot(n);
}

void cMenu::disableHotspots(int first, int last) {
    for (int n = first; n <= last; ++n) switchOffHotspot(n);
}

void cMenu::setHotspotState(int n, uint8_t state) { setHotState(n, state); }

// Replaces the lines of one set and keeps their count in lineCounts. A set has room for kSetLines
// lines, so maxLines has to stay within that; an unknown set is ignored.
void cMenu::wrapText(const char* text, int set, int font, int width, int maxLines) {
    if (set < 0 || set >= kLineSets) return;
    lineCounts[set] = wrapLines(text, font, width, maxLines, descriptionLines[set]);
}
