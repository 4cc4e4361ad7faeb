// The full save control comes with the saved-game work; start-up and
// shutdown only create and release it.
#pragma once

class cSaveControl {
public:
    // Allocates nothing yet.
    cSaveControl() = default;
    ~cSaveControl() { release(); }
    cSaveControl(const cSaveControl&) = delete;
    cSaveControl& operator=(const cSaveControl&) = delete;

    void release() {}
};

extern cSaveControl* saveControl;
