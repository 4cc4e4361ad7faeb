// cTooltipLib: the framed box with the text of the hotspot under the cursor,
// shown after the cursor rests on it and kept a little after it leaves.
#pragma once
#include <cstdint>

class cGraphicsLib;
class cFontLib;
class cHotspotLib;
class cTimerLib;

class cTooltipLib {
public:
    static constexpr int kMaxLines = 5;
    static constexpr int kLineSize = 256;
    static constexpr int kMaxOverrides = 16;

    struct tRect4 {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
    };
    struct tOverride {
        int32_t hotspot = 0, x = 0, y = 0;
    };

    cTooltipLib() = default;
    ~cTooltipLib() { forget(); }
    cTooltipLib(const cTooltipLib&) = delete;
    cTooltipLib& operator=(const cTooltipLib&) = delete;

    int init(cGraphicsLib* graphics, cFontLib* fonts, cHotspotLib* hotspots, cTimerLib* timer);
    void setArea(int x, int y, int w, int h);
    void setDelays(int32_t showDelay, int32_t lingerTime);
    void setFont(int font) { font_ = font; }
    void update(int hotspot);
    void draw(uint16_t fillColour, uint16_t frameColour, const uint16_t* palette1, const uint16_t* palette2);
    void refresh();
    void setPosition(int hotspot, int x, int y);
    // Hides the box: the screen under a shown one is marked for redrawing
    // (a page change clears it while it still stands on the screen).
    void clear();
    void release() { forget(); }

    bool shown() const { return shown_ != 0; }
    int lineCount() const { return lineCount_; }
    const char* line(int i) const { return tipLines_[i]; }
    const tRect4& box() const { return box_; }
    const tRect4& area() const { return area_; }
    int current() const { return current_; }
    int overrideCount() const { return overrideCount_; }

private:
    void forget();
    int32_t now() const;
    void markBoxDirty();
    bool layout(int hotspot);
    void splitLines(const char* text);
    void placeBox(int hotspot);
    const tOverride* overrideOf(int hotspot) const;
    void countLinger(int32_t dt);

    cGraphicsLib* graphics_ = nullptr;
    cFontLib* fonts_ = nullptr;
    cHotspotLib* hotspots_ = nullptr;
    cTimerLib* timer_ = nullptr;
    char tipLines_[kMaxLines][kLineSize] = {};
    tRect4 box_;
    int lineCount_ = 0;
    int boxWidth_ = 0;
    int32_t waitTicks_ = 0, showDelay_ = 0, lingerTime_ = 0, lastTick_ = 0;
    int shown_ = 0;
    int font_ = 0;
    int current_ = 0xFFFF;
    tRect4 area_;
    int overrideCount_ = 0;
    tOverride overrides_[kMaxOverrides] = {};
};

extern cTooltipLib* tooltipLib;
