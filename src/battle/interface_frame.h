// One frame of the battle interface: scrolling, the minimap's commands, then
// the steps that later panels add through hooks, and the frame's tail (the
// message lines, the pause blink, the clock). None of it reaches the world
// except through the pending order the command layer sends.
#pragma once
#include <cstdint>

// What the frame's mouse input left for the interface.
constexpr int32_t FRAMECLICK_NONE = 0;
constexpr int32_t FRAMECLICK_HOTSPOT = 1;       // `hotspot` fired
constexpr int32_t FRAMECLICK_MINIMAP = 2;       // left press on the minimap
constexpr int32_t FRAMECLICK_MINIMAP_DRAG = 3;  // left button held on it
constexpr int32_t FRAMECLICK_MINIMAP_RIGHT = 4;
// What lies at the minimap cell: 0 an object that cannot be attacked, 1 one
// that can, 2 a remembered building of a non-enemy, 3 of an enemy, 4 nothing.
constexpr int32_t MINIMAP_NOTHING = 4;

struct tFrameInput {
    int32_t clickKind = FRAMECLICK_NONE;
    int32_t hotspot = -1;
    int32_t minimapX = 0, minimapY = 0;  // cursor relative to the minimap image
    int32_t minimapClass = MINIMAP_NOTHING;
    uint16_t hitObject = 0;
};
extern tFrameInput frameInput;

// The interface steps of later panels, in the order the frame runs them; an
// empty hook is a panel that is not there yet (nothing runs).
struct tInterfaceFrameHooks {
    void (*selection)() = nullptr;
    void (*commandInput)() = nullptr;
    void (*gameMenu)() = nullptr;
    void (*economyPanel)() = nullptr;
    void (*connectionPanel)() = nullptr;
    void (*messageBoxes)() = nullptr;
    void (*frameButtons)() = nullptr;  // the buttons' actions and the panel slide
    void (*orderAcknowledgement)() = nullptr;
    void (*layoutStatusBox)() = nullptr;
    void (*refreshMoneyDisplay)() = nullptr;
    void (*redrawBoxOutline)() = nullptr;
    // The player's scroll speed 0..5; empty keeps the last speed set.
    int32_t (*scrollSpeed)() = nullptr;
};
extern tInterfaceFrameHooks interfaceFrameHooks;

void runInterfaceFrame();
// The minimap's press, hold and right press of this frame (nothing without
// a minimap).
class cMinimap;
void runMinimapInput(const cMinimap* minimap);
// The frame buttons' per-frame tail, at timer reading `now` (ticks).
void runFrameButtonsTail(int32_t now);
