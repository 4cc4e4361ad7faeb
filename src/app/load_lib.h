// cLoadLib: the loading screen. A full-screen picture and, after each
// loading stage, one more progress picture at a fixed place.
#pragma once
#include <cstdint>

class cLoadLib {
public:
    // Display modes of the picture sets.
    static constexpr int MODE_640 = 0;
    static constexpr int MODE_800 = 1;
    static constexpr int MODE_1024 = 2;
    // Picture sets.
    static constexpr int SET_NONE = -1;
    static constexpr int SET_MAIN = 0;
    static constexpr int SET_MULTI = 1;
    static constexpr int SET_HUMAN = 2;
    static constexpr int SET_ROBOT = 3;
    static constexpr int SET_COOP = 4;
    static constexpr int SET_INIT = 5;
    // Set codes callers pass besides n (set n - 1): keep the set, the start-up set.
    static constexpr int CODE_KEEP = -1;
    static constexpr int CODE_INIT = -2;

    cLoadLib() = default;
    ~cLoadLib() { release(); }
    cLoadLib(const cLoadLib&) = delete;
    cLoadLib& operator=(const cLoadLib&) = delete;

    // Loads the set's pictures for the display mode; 1 also when no set was
    // chosen yet (nothing is loaded then), 0 when the section cannot be loaded.
    int show(int displayMode, int setCode);
    void setPictureSet(int setCode);
    // Draws the background picture.
    void begin();
    // Draws progress picture n (the background again first when it is due).
    void step(int n);
    void release();

    int pictureSet() const { return set_; }
    // The section of a set for a display mode, e.g. "[PICT_MAIN_800]".
    static const char* sectionTag(int set, int displayMode);

private:
    int resolve(int setCode) const;
    bool loaded() const;

    int set_ = SET_NONE;
    int displayMode_ = MODE_640;
    bool redrawPending_ = false;
    bool pictures_ = false;
};

extern cLoadLib* loadLib;
