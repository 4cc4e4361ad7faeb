// The demo's buildings against the player's own placement preview: every
// building either side may put up has a site the preview allows on every
// skirmish map, so no build button leads to an outline refused everywhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/screen/placement_overlay.h"
#include "battle/screen/remembered_buildings.h"
#include "battle/screen/screen_composition.h"
#include "demo_copy.h"
#include "objects/type_info.h"
#include "platform/files.h"
#include "sim/battle_runner.h"
#include "test_support.h"
#include "world/looks/sprite_parts.h"
#include "world/map/map_info_reader.h"
#include "world/map/map_size.h"

namespace {

constexpr int32_t kSiteType = 255;

// The maps the skirmish list offers that a rule set can fight on.
std::vector<std::string> skirmishMaps(const std::string& mapsFolder) {
    std::vector<std::string> maps;
    for (const plat::DirEntry& e : plat::listDirectory(mapsFolder)) {
        if (e.name.size() < 5 || e.name.substr(e.name.size() - 4) != ".MAP") continue;
        tMapInfo info{};
        const std::string path = plat::joinPath(mapsFolder, e.name);
        if (!readMapInfo(path.c_str(), &info, 0) || info.spare53 || info.humanCount == 0 || info.playableCount < 2) continue;
        maps.push_back(e.name);
    }
    std::sort(maps.begin(), maps.end());
    return maps;
}

// The buildings of a side: every named building type of the side with a price.
std::vector<int32_t> buildingsOf(int side) {
    std::vector<int32_t> types;
    for (int32_t type = 0; type < kTypeCount; ++type) {
        const tTypeInfo& t = typeInfoOrEmpty(type);
        if (t.kind == TYPEKIND_BUILDING && t.side == side && t.price > 0 && t.name[0] != 0) types.push_back(type);
    }
    return types;
}

bool siteBound(int32_t type) { return type == 16 || type == 17 || type == 40 || type == 41; }

class DemoPlacement : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(testsupport::copyDemoInstallation(dir_.path(), error)) << error;
    }
    void TearDown() override {
        localView.revealMap = 0;
        ghostBuildings = nullptr;
    }
    testsupport::TempDir dir_;
};

// On each map, started with the standard start of a built-in rule set, the
// preview is asked about every cell (site-bound buildings: every resource
// site left free) with the whole map in sight.
TEST_F(DemoPlacement, EveryBuildingOfEachSideHasASiteThePreviewAllowsOnEverySkirmishMap) {
    const std::vector<std::string> maps = skirmishMaps(plat::joinPath(dir_.path(), "Maps"));
    ASSERT_GE(maps.size(), 5u);
    int typesSeen[2] = {};
    for (const std::string& map : maps) {
        SCOPED_TRACE(map);
        BattleRunner runner;
        std::string error;
        ASSERT_TRUE(runner.load(dir_.path(), map, 1, error)) << error;
        localView.revealMap = 1;
        cGhostBuildings remembered;
        ghostBuildings = &remembered;
        remembered.follow();
        cVideoControl view;
        view.setup(0);
        cPlacementOverlay preview;
        std::vector<std::pair<int, int>> sites;
        for (int y = 0; y < battleMapSize.height; ++y)
            remembered.forEachInRow(y, [&](const tGhost& g) {
                if (g.type == kSiteType) sites.push_back({g.xCel, g.yCel});
            });
        for (int side = 0; side < 2; ++side) {
            const std::vector<int32_t> types = buildingsOf(side);
            typesSeen[side] = int(types.size());
            for (int32_t type : types) {
                SCOPED_TRACE(typeInfoOrEmpty(type).name);
                int allowed = 0;
                int refusals[REFUSED_NO_ACCESS + 1] = {};  // sites refused, by reason
                if (siteBound(type)) {
                    for (const auto& [x, y] : sites) {
                        view.scrollTo(x - 2, y - 2);
                        allowed += preview.isSiteAllowed(type, x, y, view);
                        ++refusals[std::min<int>(preview.refusal(), REFUSED_NO_ACCESS)];
                    }
                } else {
                    for (int x = 0; x < battleMapSize.width; ++x)
                        for (int y = 0; y < battleMapSize.height; ++y) {
                            allowed += preview.isSiteAllowed(type, x, y, view);
                            ++refusals[std::min<int>(preview.refusal(), REFUSED_NO_ACCESS)];
                        }
                }
                EXPECT_GT(allowed, 0) << "refused everywhere: unseen " << refusals[REFUSED_UNSEEN] << ", off a site "
                                      << refusals[REFUSED_NO_SITE] << ", ground taken " << refusals[REFUSED_TAKEN]
                                      << ", no free cell beside it " << refusals[REFUSED_NO_ACCESS];
            }
        }
        ghostBuildings = nullptr;
        localView.revealMap = 0;
    }
    // The humans' base and the robots' with their towers, labs and plants.
    EXPECT_GE(typesSeen[0], 10);
    EXPECT_GE(typesSeen[1], 11);
}

}  // namespace
