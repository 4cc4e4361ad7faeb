// cListBox: a string list shown in a rectangle of hotspots with selection,
// hover, arrows, paging and a draggable knob; cMapBrowser lists map files.
#pragma once
#include <cstddef>
#include <cstdint>

#include "frontend/string_list.h"

struct tHotspotEvent;
struct tInputState;

using RowDrawer = void (*)(int font, int x, int y, const char* text, uint16_t colour, int32_t value, int width);

struct tListBoxInit {
    RowDrawer rowDrawer = nullptr;
    uint16_t selectedColour = 0x071C, hoveredColour = 0x05D7, normalColour = 0x0430;
    int32_t font = 0;
    int32_t track = 0, list = 0, downArrow = 0, upArrow = 0;
    int32_t knobW = 12, knobH = 16, knobSprite = -1, barSprite = -1;
    int32_t order = 0, entrySize = 96, capacity = 64;
};

// Answers of handleInput.
enum : int { LIST_LOCKED = -1, LIST_NOTHING = 0, LIST_CHANGED = 1, LIST_DOUBLE_CLICK = 2, LIST_NOT_MINE = 3 };
constexpr int32_t kDoubleClickTicks = 40;

class cListBox {
public:
    virtual ~cListBox() = default;
    int init(const tListBoxInit& r);
    void clear();
    int add(const char* text, int32_t value);
    void removeSelected();
    int32_t getSelected(char* out);
    int32_t select(int32_t row);
    int32_t selectText(const char* text);
    // The pass's mouse event and key: a key the list takes (see takeKey)
    // answers LIST_CHANGED when it moved the selection.
    int handleInput(const tInputState& input, const tHotspotEvent& event);
    void placeKnob();
    void draw();
    void reset();

    cStringList list;
    int32_t firstRow = -1, selectedRow = -1, hoveredRow = -1;
    int32_t visibleRows = 0, rowHeight = 0, scrollSteps = 0;
    int32_t lastClickTick = 0, dragging = 0, locked = 0;
    int32_t knobX = 0, knobY = 0;
    int32_t trackX = 0, trackY = 0, trackW = 0, trackH = 0;
    int32_t listX = 0, listY = 0, listW = 0, listH = 0;
    tListBoxInit r;

protected:
    void markDirty();
    void setScrollState(uint8_t trackState, uint8_t arrowState);
    int stepSelection(int delta);
    int page(int direction);
    int drag(int clickY);
    int scrollParts(const tInputState& input, const tHotspotEvent& event);
    int listArea(const tInputState& input, const tHotspotEvent& event, int answer);
    // Up and Down move the selection a row, Page Up and Page Down a view,
    // Home and End to the first and the last row; the view follows it.
    // While an edit field has the focus, Home and End are the field's.
    int takeKey(int32_t key);
    int moveSelectionTo(int32_t row);
    void showRow(int32_t row);
};

class cMapBrowser : public cListBox {
public:
    void open(const char* rootFolder);
    void listFolder(const char* folderPath);
    int enterFolder(const char* name);
    void selectedPath(char* out, size_t size);
    int32_t mapValue(const char* fileName);
    char root[256] = {};
    char folder[256] = {};
};
