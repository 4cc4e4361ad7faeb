// The full library comes with the tooltip work; start-up and shutdown only
// create and release it.
#pragma once

class cTooltipLib {
public:
    cTooltipLib() = default;
    ~cTooltipLib() { release(); }
    cTooltipLib(const cTooltipLib&) = delete;
    cTooltipLib& operator=(const cTooltipLib&) = delete;

    // Nothing is loaded yet, so there is nothing to free.
    void release() {}
};

extern cTooltipLib* tooltipLib;
