// Every picture the demo types can ask the battle screen for is in the loaded
// battle sprite bank and has the palette block the owner-colour rule picks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "demo_copy.h"
#include "demo_types.h"
#include "engine/graphics_lib.h"
#include "objects/type_info.h"
#include "platform/window.h"
#include "test_support.h"

namespace {

// The highest frame byte any animation of the type plays.
int highestFrame(const tTypeInfo& t) {
    int top = 0;
    for (int i = 0; i < kTypeAnimBytes; ++i) {
        const int b = t.animSteps[i];
        if (b < ANIM_HIDE_FRAME) top = std::max(top, b);
    }
    return top;
}

// Offsets some types add to a part's first picture (damage looks of the
// towers, the guard pose, the guided missile's turn).
int extraOffset(int32_t id, int part) {
    if (id == 18 || id == 42) return 90;
    if (id == 26 && part == 0) return 9;
    if (id == 168) return 16;
    return 0;
}

// Owner colours 0..8 times eight levels, or two levels for the two-level
// layout (frozen critters use block 18), plus four for a darkened cell.
int highestPalette(const tTypeInfo& t) {
    const bool twoLevel = t.kind == TYPEKIND_OTHER || t.shadeLevels == 2;
    return (twoLevel ? 18 : 8 * 8 + 7) + 4;
}

TEST(DemoSprites, EveryPictureADemoTypeCanDrawIsInTheBankWithItsPalettes) {
    testsupport::TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
    ASSERT_TRUE(plat::initVideo());
    ASSERT_TRUE(plat::createWindow("demo sprites", plat::defaultWindowProc));
    cGraphicsLib lib;
    ASSERT_EQ(lib.init(cGraphicsLib::MODE_PRIMARY_ONLY), 1);
    ASSERT_EQ(lib.setDisplayMode(640, 480, 16), 1);
    ASSERT_EQ(lib.loadSpriteBank(dir.file("Veskarn.dat"), "[GRAPH_SPR]"), 1);

    TypeSectionWriter writer;
    addDemoTypeRecords(writer);
    auto check = [&](const std::string& what, int first, int last, int palettes) {
        ASSERT_LT(last, lib.spriteCount()) << what;
        for (int n = first; n <= last; ++n) {
            const tRleSprite& s = lib.sprite(n);
            ASSERT_TRUE(s.palette != nullptr) << what << " sprite " << n;
            ASSERT_GT(int(s.paletteCount), palettes) << what << " sprite " << n;
        }
    };
    for (const auto& e : writer.records()) {
        const tTypeInfo t = e.info;
        const std::string name = std::to_string(e.typeId) + " " + t.name;
        const int frames = highestFrame(t), palettes = highestPalette(t);
        for (int n = 0; n < t.partCount && n < kTypeParts; ++n) {
            const int first = t.parts[n].firstSprite, turns = (t.parts[n].flags & PARTF_TURNS) ? 8 : 0;
            if (first == 0 || first == kNoneWord) continue;
            check(name + " part " + std::to_string(n), first, first + frames + turns + extraOffset(e.typeId, n), palettes);
        }
        // Shadows have no palettes: they darken what lies under them.
        const int lastBase = t.baseSprite + frames + ((t.baseFlags & 1) ? 8 : 0);
        if (t.hasBase) {
            ASSERT_LT(lastBase, lib.spriteCount()) << name;
            for (int n = t.baseSprite; n <= lastBase; ++n) EXPECT_EQ(int(lib.sprite(n).paletteCount), 0) << name << " base " << n;
        }
        if (t.overlaySprite != kNoneWord) check(name + " overlay", t.overlaySprite, t.overlaySprite, 8);
        // A footprint cell's picture and shadow cover one map cell.
        for (int p = 0; p < kTypeCellPieces; ++p)
            for (const tCellPiece piece : {t.cellPieces[p], t.cellShadows[p]}) {
                if (piece.sprite == kNoneWord) continue;
                ASSERT_LT(int(piece.sprite), lib.spriteCount()) << name;
                EXPECT_EQ(lib.sprite(piece.sprite).width, 48) << name << " cell sprite " << piece.sprite;
                EXPECT_EQ(lib.sprite(piece.sprite).height, 24) << name << " cell sprite " << piece.sprite;
            }
    }
    // The window goes with the test: the next test of the program opens its own.
    lib.release();
    plat::destroyWindow();
    plat::quitVideo();
}

}  // namespace
