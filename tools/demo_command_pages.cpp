// The demo types' command pages: what the side panel offers for a selection
// of each unit and building type of both sides.
#include <vector>

#include "command_page_writer.h"
#include "demo_content.h"

namespace {

using Page = std::vector<uint16_t>;

// Move, guard, hold, attack, patrol, retreat, settings.
const Page kUnitBasics = {17, 18, 19, 20, 21, 23, 28};
// While an order waits for its target: only the way back.
const Page kTargetPage = {139};

Page with(Page page, const Page& more) {
    page.insert(page.end(), more.begin(), more.end());
    return page;
}

tCommandPagesDef pages(int32_t type, const Page& page0, const Page& page2 = {}, const Page& page3 = {}) {
    tCommandPagesDef def;
    def.type = type;
    def.pages = {page0, kTargetPage, page2, page3};
    return def;
}

tCommandPagesDef unit(int32_t type, const Page& extra = {}) { return pages(type, with(kUnitBasics, extra)); }

tCommandPagesDef building(int32_t type, const Page& page0) { return pages(type, page0); }

// Builders open their build menus with 31 and 32 (robots 77, 78). The
// engineer lays mines, the constructor freeze fields.
tCommandPagesDef humanBuilder() {
    return pages(0, {17, 18, 19, 23, 29, 30, 31, 32, 33}, {34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 139},
                 {44, 45, 46, 139});
}

tCommandPagesDef robotBuilder() {
    return pages(25, {17, 18, 19, 23, 125, 126, 77, 78, 156}, {79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 139},
                 {89, 90, 96, 139});
}

}  // namespace

std::vector<tCommandPagesDef> demoCommandPages() {
    return {
        humanBuilder(),
        pages(1, {17, 18, 19, 23, 47, 48, 28}),  // harvester
        unit(2), unit(3, {52, 53}), unit(4), unit(5, {56}), unit(6, {50}),
        pages(8, {17, 18, 19, 23, 59, 60}),  // airlift
        unit(10, {61}), unit(11), unit(50),
        robotBuilder(),
        unit(26, {62}), unit(27, {93}), unit(28, {95}), unit(29), unit(30, {91}),
        pages(31, {17, 18, 19, 23, 101, 102, 28}),  // collector
        unit(32, {105}), unit(33, {106}), unit(34, {109}), unit(35, {98}), unit(51),
        // The headquarters makes engineers, harvesters, airlifts and hounds,
        // the factory the ground units: each page offers what its building
        // may make, so no make button is live for an order the rules refuse.
        building(12, {30, 64, 66, 67, 157, 65, 159, 160, 161, 162, 163, 164}),
        building(13, {66, 67, 68, 69, 70, 71, 72, 159, 160, 161, 162}),
        building(14, {74, 75, 76, 157, 159, 160, 161, 162, 163, 164}),
        building(18, {20, 30}),
        building(20, {128}),
        building(21, {140, 141, 142, 143, 144, 145}),
        // The core makes constructors, collectors and teleporters, so a
        // robot player who used up every constructor can make a new one.
        // Scrap goes first, so it keeps the slot it has on the turret's page.
        building(36, {111, 114, 120, 121, 159, 160, 161, 162, 163, 164}),
        // Robot buildings can be scrapped: one takes itself down and a
        // constructor comes out, so a player who spent every constructor
        // before a core stands gets one back. The assembly makes constructors
        // itself, and the spy node has no place left on its page.
        // The assembly makes the light units, the heavy assembly the crusher,
        // the drone, the warden and the bastion; collectors and teleporters
        // come from the core.
        building(37, {114, 115, 116, 117, 122, 159, 160, 161, 162, 163, 164}),
        building(38, {118, 119, 123, 124, 159, 160, 161, 162, 163, 164, 111}),
        building(39, {111}), building(40, {111}), building(41, {111}),
        building(42, {20, 111}), building(43, {20, 111}),
        building(45, {111}),
        building(46, {146, 147, 148, 149, 150, 151, 152, 426, 427, 428, 429, 430}),
        building(47, {111}),
    };
}

void addDemoCommandPages(DataFileWriter& data) {
    CommandPageWriter writer;
    for (const tCommandPagesDef& def : demoCommandPages()) writer.add(def);
    data.addSection("[COMMAND_PAGES]", writer.build());
}
