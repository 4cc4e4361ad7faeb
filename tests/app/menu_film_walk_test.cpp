// The menu's background film as a player meets it: the game started from its
// program entry, the connection screen and a campaign's opening crawl reached
// by keys, and on every frame of the way the film's rectangle read back: the
// frame the game drew shows the film only where a whole redraw of the same
// moment shows it too, so the film never covers a text, a caption or a frame;
// and on each screen the film stands clear of its controls and frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/application.h"
#include "app_test_support.h"
#include "base/app_state.h"
#include "demo_copy.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "engine/paf_lib.h"
#include "frontend/menu.h"
#include "frontend/menu_objects.h"
#include "frontend/text_widgets.h"
#include "platform/key_codes.h"
#include "platform/script_input.h"
#include "test_support.h"

namespace menu_film {

// Frames read on each screen of the road before the player moves on.
constexpr int kFramesRead = 60;

void press(int dik) { plat::injectKey(plat::sdlScancodeFromDik(dik)); }

struct tWalk {
    std::vector<int> screens;
    int passes = 0, framesRead = 0, filmFrames = 0;
    bool connectionRead = false, crawlRead = false;
    std::vector<std::string> faults;
} walk;

struct tFilm {
    int slot = -1, x = 0, y = 0, w = 0, h = 0;
};

// The film the screen plays, where it stands.
tFilm filmOf(const cMenu& m) {
    tFilm f;
    if (!pafLib || m.activeVideoCount < 1 || m.currentBackground < 0 ||
        m.currentBackground >= int32_t(m.info.backgrounds.size()))
        return f;
    const tPafHeader* header = pafLib->header(m.videoSlot(0));
    if (!header) return f;
    const tMenuVideo& v = m.info.backgrounds[size_t(m.currentBackground)].videos[0];
    f.slot = m.videoSlot(0), f.x = v.x & ~1, f.y = v.y, f.w = header->field[PAF_WIDTH], f.h = header->field[PAF_HEIGHT];
    return f;
}

struct tShot {
    std::vector<uint16_t> screen, film;
};

// Read on the page the menu composes its frames on (the screen itself when
// the game has no background page): what a full-screen player sees.
tShot shoot(const tFilm& f) {
    tShot s;
    const uint16_t* frame = pafLib->frame(f.slot);
    int pitch = 0;
    const bool paged = graphicsLib->hasBackgroundPage();
    const uint16_t* page = paged ? graphicsLib->lockBackground(pitch, nullptr) : nullptr;
    for (int y = 0; y < f.h; ++y)
        for (int x = 0; x < f.w; ++x) {
            const int sx = f.x + x, sy = f.y + y;
            const bool on = sx < graphicsLib->width() && sy < graphicsLib->height();
            const uint16_t c = !on ? 0 : page ? page[size_t(sy) * size_t(pitch / 2) + size_t(sx)] : graphicsLib->screen().pixel(sx, sy);
            s.screen.push_back(c);
            s.film.push_back(frame ? frame[size_t(y * f.w + x)] : 0);
        }
    if (paged) graphicsLib->unlockBackground();
    return s;
}

// The frame on the screen against a whole redraw of the same moment: a pixel
// that shows the film here, while the redraw shows something over the film
// there, is a pixel the film covered.
void readTheFilm(cMenu& m) {
    const tFilm f = filmOf(m);
    if (f.slot <= 0 || f.w <= 0 || f.h <= 0) return;
    const tShot drawn = shoot(f);
    m.markAll();
    m.drawFrame();
    const tShot whole = shoot(f);
    ++walk.filmFrames;
    int covered = 0;
    for (size_t i = 0; i < drawn.screen.size(); ++i)
        covered += drawn.screen[i] == drawn.film[i] && whole.screen[i] != whole.film[i] && drawn.screen[i] != whole.screen[i];
    if (covered > 0 && walk.faults.size() < 10)
        walk.faults.push_back("screen " + std::to_string(m.currentScreen) + ": the film covers " + std::to_string(covered) +
                              " pixels drawn over it");
}

bool filmMeets(const tFilm& f, int x, int y, int w, int h) {
    return w > 0 && h > 0 && x < f.x + f.w && f.x < x + w && y < f.y + f.h && f.y < y + h;
}

// The film stands clear of every control the screen shows (its buttons,
// lists and fields) and of the connection screen's frames: where it met
// one, its rings played over the control's edge and around its label.
void filmClearOfControls(const cMenu& m) {
    const tFilm f = filmOf(m);
    if (f.slot <= 0 || !hotspotLib) return;
    const auto meet = [&](const std::string& what) {
        if (walk.faults.size() < 10)
            walk.faults.push_back("screen " + std::to_string(m.currentScreen) + ": the film lies over " + what);
    };
    for (int n = 0; n < hotspotLib->count(); ++n) {
        const tHotspot& h = hotspotLib->hotspot(n);
        if (h.hidden || h.disabled || !filmMeets(f, h.x, h.y, h.w, h.h)) continue;
        meet("hotspot " + std::to_string(n) + (h.text ? std::string(" \"") + h.text + "\"" : std::string()));
    }
    if (m.currentScreen != SCREEN_CONNECTION || !groupBoxes) return;
    for (int k = 0; k < kGroupBoxes; ++k) {
        const cGroupBox& b = groupBoxes[k];
        if (filmMeets(f, b.x, b.y, b.w, b.h)) meet(std::string("the frame \"") + b.captionText() + "\"");
    }
}

// One key per screen once it has settled; the connection screen and the
// crawl are left once their frames are read. The walk ends in the crawl, as
// the program's leave does.
void script(cMenu& m) {
    if (walk.screens.empty() || walk.screens.back() != m.currentScreen) {
        if (m.currentScreen != SCREEN_NONE) walk.screens.push_back(m.currentScreen);
        walk.passes = 0, walk.framesRead = 0;
    }
    ++walk.passes;
    if (walk.passes > 4) readTheFilm(m), ++walk.framesRead;
    if (walk.passes == 5) filmClearOfControls(m);
    const bool settled = walk.passes == 4, read = walk.framesRead == kFramesRead;
    switch (m.currentScreen) {
        case SCREEN_PROFILES:
            if (settled) press(plat::DIK_RETURN);
            break;
        case SCREEN_MAIN:
            if (settled) press(walk.connectionRead ? plat::DIK_S : plat::DIK_M);
            break;
        case SCREEN_CONNECTION:
            if (read) walk.connectionRead = true, press(plat::DIK_ESCAPE);
            break;
        case SCREEN_SINGLE:
            if (settled) press(plat::DIK_1);
            break;
        case SCREEN_INTRO_CRAWL:
            if (read) {
                walk.crawlRead = true;
                m.changeScreen(SCREEN_LEAVE);
                appState.appMode = APP_MODE_EXIT;
            }
            break;
        default: break;
    }
}

class MenuFilmWalk : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(testsupport::copyDemoInstallation(dir_.path(), error)) << error;
        walk = tWalk{};
        menuPassHook = script;
    }
    void TearDown() override { menuPassHook = nullptr; }

    apptest::KeepCurrentDirectory keep_;
    testsupport::VirtualClock clock_;
    testsupport::TempDir dir_;
    apptest::ScopedEnv registry_{"VESKARN_REGISTRY", dir_.file("registry.ini")};
    apptest::ScopedEnv runtime_{"XDG_RUNTIME_DIR", dir_.path()};
};

TEST_F(MenuFilmWalk, TheFilmCoversNoTextCaptionOrFrameOnTheConnectionScreenAndTheCrawl) {
    ASSERT_EQ(initApplication(), INIT_READY);
    press(plat::DIK_ESCAPE);  // skips the intro
    runApplication();
    EXPECT_TRUE(walk.connectionRead);
    EXPECT_TRUE(walk.crawlRead);
    EXPECT_GT(walk.filmFrames, 2 * kFramesRead) << "the film played under the screens read";
    std::string all;
    for (const std::string& f : walk.faults) all += f + "\n";
    EXPECT_EQ(all, "");
    shutdownApplication();
    closeMainWindow();
}

}  // namespace menu_film
