// The full library comes with the font work; start-up and shutdown only
// create and release it.
#pragma once

class cFontLib {
public:
    cFontLib() = default;
    ~cFontLib() { release(); }
    cFontLib(const cFontLib&) = delete;
    cFontLib& operator=(const cFontLib&) = delete;

    // Nothing is loaded yet, so there is nothing to free.
    void release() {}
};

extern cFontLib* fontLib;
