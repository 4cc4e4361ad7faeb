// The fixed buttons and shortcuts around the battle view (pause, panel
// slide, bookmarks, speed, game-menu pages, quit) and the slide of the
// bottom panel. Everything here is this machine's view except the commands
// it places in the pending system command.
#pragma once
#include <cstdint>

// Four saved view centres, {x, y} per slot; {0, 0} is an empty slot. Saved
// with the game.
constexpr int kBookmarks = 4;
extern uint8_t cameraBookmarks[kBookmarks][2];

void clearBookmarks();
void storeBookmark(int slot);
// Centres the view on the slot's cell; an empty slot does nothing.
void recallBookmark(int slot);

// Work of other panels the buttons start. Empty hooks do nothing.
struct tFrameButtonHooks {
    void (*toggleHelpMode)() = nullptr;
    void (*redrawRoutes)() = nullptr;
    void (*jumpToEditedRoute)() = nullptr;  // returns without a route being edited
    bool (*editingRoute)() = nullptr;
    void (*jumpToLastEvent)() = nullptr;
    void (*toggleShowRoutes)() = nullptr;
    void (*resetHelpKeys)() = nullptr;
    // Film recorder: starts a capture of the current mode (true), or none is on (false).
    bool (*startFilm)() = nullptr;
    void (*sendChatMacro)(int32_t macro) = nullptr;
};
extern tFrameButtonHooks frameButtonHooks;

// The hotspot actions, then the panel slide, at timer reading `now`.
void runFrameButtons(int32_t now);
void runFrameButtons();
// The action of one fired hotspot.
void frameButtonAction(int hotspot, int32_t now);
// One step of the bottom panel's slide.
void slideBottomPanel(int32_t now);
