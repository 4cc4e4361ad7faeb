// The demo's message page: where its hotspots and layout points lie in each
// display mode (the demo has no side panel, so the page sits over the top
// left of the view).
#pragma once
#include <cstdint>
#include <vector>

struct HotspotSpec;

// The toggle 277, the recipient buttons 260..262 and 266..272, the scroll
// buttons 263..265 and the message line 273 (an edit field of 160 bytes).
void placeMessagePanelHotspots(std::vector<HotspotSpec>& hot, int mode);
// The layout entries 40/41 and 99..110 the page draws with, and the chat
// line and name field widths 161..167.
void setMessagePanelConstants(std::vector<int32_t>& c, int mode);
