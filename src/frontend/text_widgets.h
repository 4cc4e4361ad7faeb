// The menu's small text widgets: the edit-text check, textFitsWidth, the
// drop-down choice list and the framed group box.
#pragma once
#include <cstdint>

#include "frontend/string_list.h"

struct tHotspotEvent;
struct tInputState;

// 1 when the text is narrower than `width` in the font.
int textFitsWidth(const char* text, int font, int width);
// True when a map title is narrower than the title places of the three menu
// fonts (constants 242, 243, 244): the map reader cuts longer titles.
bool mapTitleFits(const char* title);
// The menu's edit check: 1 when hotspot n may hold the text.
int menuEditCheck(int hotspot, const char* text);

struct tGroupBoxInit {
    int32_t x = 0, y = 0, w = 0, h = 0;
    uint16_t captionColour = 0xC618, innerColour = 0x8430, outerColour = 0x2945;
    int32_t font = 2;
    const char* caption = "";
};

class cGroupBox {
public:
    int init(const tGroupBoxInit& r);
    void setCaption(const char* text);
    void markDirty();
    void draw();
    int32_t x = 0, y = 0, w = 0, h = 0;
    const char* captionText() const { return caption_; }

private:
    void outline(int px, int py, uint16_t colour);
    uint16_t captionColour_ = 0, innerColour_ = 0, outerColour_ = 0;
    int32_t font_ = 0;
    char caption_[128] = {};
    int32_t gapWidth_ = 0, gapStart_ = 0, centreX_ = 0, captionY_ = 0;
};

struct tChoiceListInit {
    uint16_t itemColour = 0xFFFF, hoverColour = 0xFFFF, buttonColour = 0xE71C, disabledColour = 0x94B2;
    int32_t font = 0, button = 0, dropArea = 0, reservedWidth = 0;
    int32_t highlightSprite = -1, frameSprite = -1, margin = 4;
    int32_t order = LIST_APPEND, entrySize = 32, capacity = 8;
};

// Answers of cChoiceList::handleInput.
enum : int { CHOICE_NOTHING = 0, CHOICE_OPENED = 1, CHOICE_HOVER = 2, CHOICE_CHOSEN = 3 };

class cChoiceList {
public:
    int init(const tChoiceListInit& r);
    void clear();
    void disable();
    void enable();
    void hide();
    void show();
    int handleInput(const tInputState& input, const tHotspotEvent& event);
    int add(const char* text, int32_t value);
    int32_t selectText(const char* text);
    const char* selectIndex(int32_t n);
    const char* selectValue(int32_t value);
    const char* textAt(int32_t n);
    int32_t getSelected(char* out);
    void drawButton();
    void drawDropDown();
    void release();
    bool isOpen() const { return open_ != 0; }
    int32_t selected() const { return selectedItem_; }
    int32_t count() const { return list_.count(); }
    int32_t button() const { return r_.button; }

private:
    void close();
    int openList();
    int closeList(int item);
    bool cursorOnButton(const tInputState& input) const;
    int itemAt(const tHotspotEvent& event) const;
    cStringList list_;
    tChoiceListInit r_;
    int32_t lineHeight_ = 0, hoveredItem_ = -1, selectedItem_ = -1, open_ = 0;
    int32_t openingPress_ = 0;  // the press that opened the list is still held
};
