// The developer overlay over the battle view, in the mode that a debug
// command set on every machine: frame rate, redraw cells, fog classes, one
// selected object, object and memory counts, the protocol's statistics, or
// the timer. It only reads; nothing here reaches the simulation.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum : int32_t {
    DEBUG_OFF = 0,
    DEBUG_FPS = 1,
    DEBUG_REDRAW_CELLS = 2,
    DEBUG_FOG_CLASSES = 3,
    DEBUG_OBJECT = 4,
    DEBUG_MEMORY = 5,
    DEBUG_NETWORK = 6,
    DEBUG_TIMER = 7,
};

// One text line of the overlay: the label, and its value drawn after the
// width of the mode's reference label.
struct tDebugLine {
    std::string label;
    std::string value;
};

// The text lines of `mode`; none for the modes that draw frames and for a
// mode with nothing to show.
std::vector<tDebugLine> debugOverlayLines(int32_t mode);
// The label whose width places the values of `mode`.
const char* debugReferenceLabel(int32_t mode);
// The current mode of the interface, over the composed frame.
void drawDebugOverlay();
// After the copy to the screen, on the screen itself: modes 2 and 3 frame
// the view's cells that were not composed this frame.
void frameUncomposedCells();
