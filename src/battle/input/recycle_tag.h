// The box by the cursor while a unit repair or a recycling waits for its
// target: the unit's name, what the order would cost or bring back and its
// price, or why the unit under the cursor cannot be the target. It repeats
// the map targeting's refusals so the player sees them before clicking.
// Local to one machine.
#pragma once
#include <cstdint>

class cFontLib;
class cGraphicsLib;

constexpr int32_t kRepairUnitMode = 125, kRecycleUnitMode = 126;

class cRecycleTag {
public:
    static constexpr int kMaxLines = 5;
    static constexpr int kLineSize = 100;

    struct tBox {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
    };

    void init(cGraphicsLib* graphics, cFontLib* fonts);
    void setClip(int x, int y, int w, int h);
    // Per frame: follows the cursor, the thing under it and its hit points.
    void update();
    // The lines for object `id` (0 for none) in order mode `mode`.
    void buildLines(uint16_t id, int32_t mode);
    // Places the box by the cursor (x relative to the view).
    void placeBox(int cursorX, int cursorY);
    // The line count; nothing is drawn while hidden.
    int draw(uint16_t fillColour, uint16_t frameColour, const uint16_t* palette1, const uint16_t* palette2);
    void hide(bool force);

    bool shown() const { return shown_ != 0; }
    int lineCount() const { return lineCount_; }
    const char* line(int i) const { return lines_[i]; }
    const tBox& box() const { return box_; }
    int textWidth() const { return textWidth_; }

private:
    void refusal(int32_t text);
    void markBoxDirty() const;
    bool sameSpot(int32_t hitKind, int x, int y) const;
    void showObject(uint16_t id);
    void showRemembered(int x, int y);

    cGraphicsLib* graphics_ = nullptr;
    cFontLib* fonts_ = nullptr;
    char lines_[kMaxLines][kLineSize] = {};
    tBox box_;
    int font_ = 0, lineHeight_ = 0, lineCount_ = 0, textWidth_ = 0;
    int clipLeft_ = 0, clipRight_ = 0, clipTop_ = 0, clipBottom_ = 0;
    // Cleared by hide: what the box was built for.
    int shown_ = 0;
    uint16_t objectId_ = 0, objectHp_ = 0;
    int cellX_ = 0, cellY_ = 0;
    int32_t hitKind_ = 0;
    int cursorX_ = 0, cursorY_ = 0;
};

extern cRecycleTag* recycleTag;

// The unit repair's cost and the recycling's refund of object `id`.
int64_t unitRepairCost(uint16_t id);
int64_t unitRecycleRefund(uint16_t id);

// The mouse road's step and the screen's draw.
void updateRecycleTag();
void drawRecycleTag();
