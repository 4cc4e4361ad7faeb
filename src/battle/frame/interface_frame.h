// One frame of the battle interface: scrolling, the minimap's commands and
// the selection from what the mouse pass left in `mouseState`, then the steps
// that later panels add through hooks, and the frame's tail (the message
// lines, the pause blink, the clock). None of it reaches the world except
// through the pending order the command layer sends.
#pragma once
#include <cstdint>

// The interface steps of later panels, in the order the frame runs them; an
// empty hook is a panel that is not there yet (nothing runs).
struct tInterfaceFrameHooks {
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
// The minimap's press, hold and right press of this frame in `mouseState`
// (nothing without a minimap).
class cMinimap;
void runMinimapInput(const cMinimap* minimap);
// The frame buttons' per-frame tail, at timer reading `now` (ticks).
void runFrameButtonsTail(int32_t now);
