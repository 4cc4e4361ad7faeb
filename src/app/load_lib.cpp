// The loading screen over the graphics library's picture list.
#include "app/load_lib.h"

#include "base/app_state.h"
#include "engine/graphics_lib.h"

// Shows a full-screen loading picture and adds progress pictures to it. show() turns a set code
// and a display mode into a section tag and has graphicsLib load that section; begin() and step()
// then draw from it, and do nothing until a load has succeeded or while the application is
// inactive. setPictureSet() only records a set, which a later show() with CODE_KEEP picks up.
cLoadLib* loadLib = nullptr;

namespace {

const char* const kSections[6][3] = {
    {"[PICT_MAIN_640]", "[PICT_MAIN_800]", "[PICT_MAIN_1024]"},
    {"[PICT_MULTI_640]", "[PICT_MULTI_800]", "[PICT_MULTI_1024]"},
    {"[PICT_HUMAN_640]", "[PICT_HUMAN_800]", "[PICT_HUMAN_1024]"},
    {"[PICT_ROBOT_640]", "[PICT_ROBOT_800]", "[PICT_ROBOT_1024]"},
    {"[PICT_COOP_640]", "[PICT_COOP_800]", "[PICT_COOP_1024]"},
    {"[PICT_INIT]", "[PICT_INIT]", "[PICT_INIT]"},
};
// Where the progress pictures go in each display mode.
const int kProgressAt[3][2] = {{168, 419}, {210, 524}, {268, 671}};

}  // namespace

const char* cLoadLib::sectionTag(int set, int displayMode) {
    if (set < 0 || set > SET_INIT || displayMode < MODE_640 || displayMode > MODE_1024) return nullptr;
    return kSections[set][displayMode];
}

// Codes from 2 up mean set code - 1: 2 gives SET_MULTI, 6 gives SET_INIT, and 7 falls outside and
// gives SET_NONE. Code 0 also gives SET_MULTI.
int cLoadLib::resolve(int setCode) const {
    switch (setCode) {
    case CODE_KEEP: return set_;
    case CODE_INIT: return SET_INIT;
    case 0: return SET_MULTI;
    case 1: return SET_MAIN;
    default: return setCode - 1 >= SET_MAIN && setCode - 1 <= SET_INIT ? setCode - 1 : SET_NONE;
    }
}

bool cLoadLib::loaded() const { return pictures_ && graphicsLib && set_ != SET_NONE; }

int cLoadLib::show(int displayMode, int setCode) {
    release();
    set_ = resolve(setCode);
    displayMode_ = displayMode;
    redrawPending_ = false;
    if (set_ == SET_NONE) return 1;
    const char* tag = sectionTag(set_, displayMode_);
    if (!tag || !graphicsLib) return 0;
    pictures_ = graphicsLib->loadPictures(dataFilePath, tag) != 0;
    return pictures_ ? 1 : 0;
}

void cLoadLib::setPictureSet(int setCode) { set_ = resolve(setCode); }

void cLoadLib::begin() {
    if (!loaded() || !appActive) return;
    // A failed background draw is remembered, and step() tries it again before its own picture,
    // since a later background would cover the progress.
    if (!graphicsLib->drawPicture(0, 0, 0)) redrawPending_ = true;
}

void cLoadLib::step(int n) {
    if (!loaded() || !appActive) return;
    if (redrawPending_ && graphicsLib->drawPicture(0, 0, 0)) redrawPending_ = false;
    // The index is in range because pictures_ becomes true only after sectionTag() accepted
    // displayMode_.
    const int* at = kProgressAt[displayMode_];
    graphicsLib->drawPicture(n, at[0], at[1]);
}

void cLoadLib::release() {
    // The flag makes a second release a no-op, so show() and the destructor can call this freely.
    if (pictures_ && graphicsLib) graphicsLib->releasePictures();
    pictures_ = false;
}
