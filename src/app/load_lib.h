// The full loading screen comes with the loading-screen work; start-up and
// shutdown only create and release it.
#pragma once

class cLoadLib {
public:
    cLoadLib() = default;
    ~cLoadLib() { release(); }
    cLoadLib(const cLoadLib&) = delete;
    cLoadLib& operator=(const cLoadLib&) = delete;

    void release() {}
};

extern cLoadLib* loadLib;
