// Drawing of a laboratory's panel: its command buttons, the progress of a
// research under way, and the research list with names, credits, times and
// the scroll bar. What to draw is worked out first as a list of steps, so the
// rules (which rows, which texts, where) stand apart from the pixels.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/surface.h"

class cLabPanel;
class cGraphicsLib;
class cFontLib;

enum LabDrawKind {
    LABDRAW_BUTTON,    // a hotspot's button in its state, with its symbol (id = hotspot)
    LABDRAW_PROGRESS,  // the unit panel's progress line of the lab (id = lab)
    LABDRAW_SPRITE,    // sprite `id` at (x, y)
    LABDRAW_TEXT,      // `text` at (x, y), aligned
};
enum LabTextAlign { LABALIGN_LEFT, LABALIGN_CENTRE, LABALIGN_RIGHT };

struct tLabDrawStep {
    LabDrawKind kind = LABDRAW_TEXT;
    int32_t id = 0;
    int x = 0, y = 0;
    LabTextAlign align = LABALIGN_LEFT;
    int clipWidth = 0;   // 0: no clip
    int colourSide = 0;  // the text table of side 0 or 1
    std::string text;
};

// Whether a screen rectangle must be drawn again this frame.
using tLabDirtyTest = std::function<bool(const tRect&)>;

// The steps of a laboratory's panel in interface mode `mode`; none for an id
// that is no laboratory in its research state. `highlighted` is the hotspot
// under the cursor.
std::vector<tLabDrawStep> planLabPanel(const cLabPanel& panel, uint16_t lab, int32_t mode, int highlighted,
                                       const tLabDirtyTest& dirty);
// What the unit panel draws for the lab panel: a hotspot's button with its
// symbol, and the lab's progress line. Either may be null (not drawn).
struct tLabPanelPainters {
    void (*button)(int hotspot) = nullptr;
    void (*progress)(uint16_t lab) = nullptr;
};
// Draws the steps with the font and the two sides' text colour tables (font
// palettes).
void drawLabPanel(cGraphicsLib& lib, cFontLib* fonts, int font, const uint16_t* const colours[2],
                  const std::vector<tLabDrawStep>& steps, const tLabPanelPainters& painters = {});
// The dirty test of the graphics library's rectangles of this frame.
bool labRectDirty(const cGraphicsLib& lib, const tRect& r);
