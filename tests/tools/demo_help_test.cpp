// The demo's help texts as help mode finds them: every control the demo
// places on a battle screen and every type it draws has a written text, not
// a stand-in naming the subject's number.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/string_table.h"
#include "battle/panels/help_tips.h"
#include "command_page_writer.h"
#include "demo_content.h"
#include "demo_copy.h"
#include "demo_types.h"
#include "engine/hotspot_lib.h"
#include "global_heap.h"
#include "test_support.h"

namespace {

// A stand-in, an empty text, or one too long for the help box's five lines.
std::string fault(const cStringTable& help, int32_t subject) {
    if (subject < 0 || subject >= help.count()) return "missing";
    const std::string text = help[subject];
    if (text.empty() || text.rfind("Help subject", 0) == 0) return "stand-in \"" + text + "\"";
    if (text.size() > 5 * 75) return "too long for the box";
    return "";
}

// The command buttons of the demo's pages, the laboratories' and settings
// pages, the unit panel's own controls and the frame row's buttons.
std::set<int32_t> demoButtons() {
    std::set<int32_t> ids;
    for (const tCommandPagesDef& def : demoCommandPages())
        for (const std::vector<uint16_t>& page : def.pages) ids.insert(page.begin(), page.end());
    for (const auto& [first, last] : {std::pair{13, 16}, std::pair{159, 175}, std::pair{312, 327}, std::pair{342, 352},
                                      std::pair{392, 397}, std::pair{407, 407}, std::pair{426, 495}})
        for (int32_t id = first; id <= last; ++id) ids.insert(id);
    return ids;
}

TEST(DemoHelp, EverySubjectTheDemoReachesHasAWrittenText) {
    GlobalHeap heap;
    testsupport::TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
    const std::string data = dir.file("Veskarn.dat");
    cStringTable help;
    ASSERT_EQ(help.load(data, "[HELP]"), 1);
    std::set<int32_t> subjects;
    // Every one of those buttons that a battle screen of either side places, in every mode.
    const std::set<int32_t> buttons = demoButtons();
    for (const char* tag : {"[HOT_HUM_640]", "[HOT_HUM_800]", "[HOT_HUM_1024]", "[HOT_ROB_640]", "[HOT_ROB_800]",
                            "[HOT_ROB_1024]"}) {
        const std::vector<uint8_t> bytes = testsupport::sectionBytes(data, tag);
        tHotspotSection hot;
        std::string why;
        ASSERT_TRUE(parseHotspotSection(bytes.data(), bytes.size(), hot, why)) << tag << ": " << why;
        for (int32_t id : buttons) {
            ASSERT_LT(size_t(id), hot.hotspots.size());
            const tHotspot& h = hot.hotspots[size_t(id)];
            if (h.w <= 0 || h.h <= 0) continue;
            for (bool building : {false, true}) {
                const int32_t s = helpIndexOfHotspot(id, building);
                if (s != kNoHelp) subjects.insert(s);
            }
        }
    }
    // The command grid's ids, the frame row and the laboratories' pages are among them.
    for (int32_t s : {5, 8, 55, 101, 116, 136, 139, 224, 329, 379}) EXPECT_TRUE(subjects.count(s)) << s;
    // Every type the demo draws, of an ally and of an enemy.
    for (const DemoSpriteSpan& span : demoSpriteSpans())
        for (bool allied : {false, true}) {
            const int32_t s = helpIndexOfType(span.type, allied);
            if (s != kNoHelp) subjects.insert(s);
        }
    // Ground, holograms and waypoints.
    for (int32_t s : {0, 308, 313, 314, 317}) subjects.insert(s);
    std::string faults;
    for (int32_t s : subjects)
        if (const std::string f = fault(help, s); !f.empty()) faults += " " + std::to_string(s) + ": " + f + ";";
    EXPECT_EQ(faults, "");
}

// The bars a player drags or clicks at a place along them (the game menu's
// settings, the economy panel's levels, the unit settings, the lists' scroll
// tracks): every one that a battle screen places, of either side and in
// every mode, says what it sets when the pointer rests on it.
TEST(DemoHelp, EverySliderBarOfTheBattleScreenHasAHoverText) {
    constexpr size_t kMinimap = 12;
    GlobalHeap heap;
    testsupport::TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
    const std::string data = dir.file("Veskarn.dat");
    std::set<int> bars;
    std::string faults;
    for (const char* tag : {"[HOT_HUM_640]", "[HOT_HUM_800]", "[HOT_HUM_1024]", "[HOT_ROB_640]", "[HOT_ROB_800]",
                            "[HOT_ROB_1024]"}) {
        const std::vector<uint8_t> bytes = testsupport::sectionBytes(data, tag);
        tHotspotSection hot;
        std::string why;
        ASSERT_TRUE(parseHotspotSection(bytes.data(), bytes.size(), hot, why)) << tag << ": " << why;
        for (size_t id = 0; id < hot.hotspots.size(); ++id) {
            const tHotspot& h = hot.hotspots[id];
            // The minimap takes a place too, but is the map, not a bar.
            const bool bar = (h.type == HOT_AREA || h.type == HOT_DRAG_AREA) && id != kMinimap;
            if (!bar || h.w <= 0 || h.h <= 0) continue;
            bars.insert(int(id));
            if (hot.pool[size_t(hot.textAt[id])] == '\0') faults += std::string(" ") + tag + " " + std::to_string(id) + ";";
        }
    }
    // The settings' bars of the game menu, the economy panel's two and the
    // unit settings' two are among them.
    for (int b : {233, 238, 241, 244, 251, 254, 257, 281, 284, 344, 347}) EXPECT_TRUE(bars.count(b)) << b;
    EXPECT_EQ(faults, "");
}

}  // namespace
