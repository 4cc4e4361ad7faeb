// The demo's message page layout.
#include "demo_message_panel.h"

#include "widget_section_writer.h"

namespace {

constexpr int kModeWidths[3] = {640, 800, 1024};
constexpr int kLeft = 24, kTop = 24;
constexpr int kLineWidth = 300, kLineHeight = 14, kButtonWidth = 60, kButtonHeight = 16;
constexpr int kHistoryTop = kTop + 20, kHistoryLine = 12, kHistoryLines = 5;
constexpr int kEditTop = kHistoryTop + kHistoryLines * kHistoryLine + 4;
constexpr int kButtonsTop = kEditTop + kLineHeight + 4;
constexpr int kScrollLeft = kLeft + kLineWidth + 4, kScrollSide = 16;

int32_t point(int x, int y) { return int32_t(uint32_t(uint16_t(x)) | uint32_t(uint16_t(y)) << 16); }

HotspotSpec button(int x, int y, int w, int h, bool shown) {
    HotspotSpec s;
    s.type = 1;  // a click completes on release
    s.x = x, s.y = y, s.w = w, s.h = h;
    s.disabled = s.hidden = shown ? 0 : 1;
    return s;
}

}  // namespace

void placeMessagePanelHotspots(std::vector<HotspotSpec>& hot, int /*mode*/) {
    // Only the toggle shows outside the page; the page shows its own.
    hot[277] = button(kLeft, kTop, kButtonWidth, kButtonHeight, true);
    for (int k = 0; k < 3; ++k) hot[size_t(260 + k)] = button(kLeft + k * 64, kButtonsTop, kButtonWidth, kButtonHeight, false);
    for (int k = 0; k < 7; ++k) {
        hot[size_t(266 + k)] = button(kLeft + (3 + k) * 64, kButtonsTop, kButtonWidth, kButtonHeight, false);
        hot[size_t(266 + k)].textCapacity = 68;
    }
    hot[263] = button(kScrollLeft, kHistoryTop, kScrollSide, kScrollSide, false);
    hot[264] = button(kScrollLeft, kHistoryTop + kHistoryLines * kHistoryLine - kScrollSide, kScrollSide, kScrollSide, false);
    hot[265] = button(kScrollLeft, kHistoryTop + kScrollSide, kScrollSide, kHistoryLines * kHistoryLine - 2 * kScrollSide, false);
    hot[265].type = 5;  // an area: reports where it was pressed
    HotspotSpec line = button(kLeft, kEditTop, kLineWidth, kLineHeight, false);
    line.type = 9;  // an edit field
    line.hasEditBuffer = true;
    line.editCapacity = 160;
    hot[273] = line;
}

void setMessagePanelConstants(std::vector<int32_t>& c, int mode) {
    // A chat line is as wide as the message lines; the name field takes 200 pixels.
    for (int k = 0; k < 3; ++k) c[size_t(161 + k)] = kModeWidths[mode] - 200;
    for (int k = 0; k < 4; ++k) c[size_t(164 + k)] = 200;
    c[40] = point(kLeft, kEditTop);
    c[41] = point(kLineWidth, kLineHeight);
    c[99] = point(kLeft, kEditTop);
    c[100] = point(kLeft, kHistoryTop);
    c[101] = kHistoryLine;
    c[102] = -1;  // no colour squares in the demo bank
    c[103] = point(kLeft + 3 * 64, kButtonsTop + kButtonHeight + 2);
    c[104] = 64;
    c[105] = point(kLeft - 2, kHistoryTop - 2);
    c[106] = point(kLineWidth + kScrollSide + 8, kHistoryLines * kHistoryLine + 4);
    c[107] = point(kLeft - 2, kEditTop - 2);
    c[108] = point(kLineWidth + 4, kLineHeight + 4);
    c[109] = -1;  // no thumb sprite: the bar shows its frame only
    c[110] = point(kScrollSide, 8);
}
