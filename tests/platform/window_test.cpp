/*
 * Drives the platform window, its message queue, timer, display and audio on SDL's dummy drivers,
 * and checks what comes out. Input goes in through the inject calls or postMessage and is read
 * back through peekMessage and getMessage, mostly by way of drain(). The fixture starts video and
 * makes one window before each test and shuts video down after it, so a test begins with an empty
 * queue. The two tests outside the fixture start what they need themselves and change the SDL
 * driver variables, which they leave set to "dummy" for the tests that follow.
 */
#include "platform/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/key_codes.h"
#include "platform/script_input.h"

namespace {

using plat::Message;

// The tick count that windowClock reports. A test moves it by hand, so 30 seconds of timer pass
// without waiting.
uint32_t windowNow = 0;
uint32_t windowClock() { return windowNow; }

// Leaves every message to the default handling, which is what makes a dispatched close destroy the
// window.
intptr_t defaultProc(const Message& msg) { return plat::defaultWindowProc(msg); }

// A headless window on the dummy driver, with whatever the creation itself
// queued (exposure, focus) already drained.
class HeadlessWindow : public testing::Test {
protected:
    // A failed ASSERT here skips the test's body but not TearDown, so video is shut down even
    // after a start that went half way.
    void SetUp() override {
        ASSERT_TRUE(plat::initVideo());
        ASSERT_TRUE(plat::isHeadless());
        ASSERT_TRUE(plat::createWindow("Veskarn", defaultProc));
        created_ = drain();
    }
    // The tick source is set through a free function and not held by the fixture, so it is put
    // back here; otherwise a later test would run on a clock that stands still.
    void TearDown() override {
        plat::setTickSource(nullptr);
        plat::quitVideo();
    }

    // Empties the queue and returns the messages in order. Each one is peeked and then taken, and
    // the two must agree in kind, which also holds peekMessage to leaving the message in place.
    static std::vector<Message> drain() {
        std::vector<Message> got;
        Message msg;
        while (plat::peekMessage(msg)) {
            Message taken;
            EXPECT_TRUE(plat::getMessage(taken));
            EXPECT_EQ(taken.kind, msg.kind);
            got.push_back(taken);
        }
        return got;
    }

    std::vector<Message> created_;
};

TEST_F(HeadlessWindow, NewWindowIsActiveAndSingle) {
    ASSERT_EQ(created_.size(), 1u);
    EXPECT_EQ(created_[0].kind, plat::MSG_ACTIVATEAPP);
    EXPECT_EQ(created_[0].wParam, 1u);
    EXPECT_FALSE(plat::createWindow("Veskarn", defaultProc));
}

// Runs without the fixture because the driver and the display have to be chosen in the environment
// before initVideo reads them.
TEST(Video, WithoutADisplayNorAHeadlessRequestVideoDoesNotStart) {
    struct Case {
        const char* driver;  // null: not set
        const char* display;
        bool starts;
        const char* problem;
    };
    const Case cases[] = {
        {nullptr, nullptr, false, "no display: neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {"no-such-driver", ":99", false, "the display cannot be opened"},
        {"dummy", nullptr, true, ""},
    };
    const char* oldDisplay = std::getenv("DISPLAY");
    // The values are copied because setenv and unsetenv may invalidate what getenv returned.
    // Afterwards the old pointers serve just to tell whether the variable was set.
    const std::string savedDisplay = oldDisplay ? oldDisplay : "";
    const char* oldWayland = std::getenv("WAYLAND_DISPLAY");
    const std::string savedWayland = oldWayland ? oldWayland : "";
    // Taken away for all rows, or the first one would find a display on a machine that runs
    // Wayland.
    unsetenv("WAYLAND_DISPLAY");
    for (const Case& c : cases) {
        // Both variables are set or removed in every row, so nothing carries over from the row
        // before.
        c.driver ? setenv("SDL_VIDEODRIVER", c.driver, 1) : unsetenv("SDL_VIDEODRIVER");
        c.display ? setenv("DISPLAY", c.display, 1) : unsetenv("DISPLAY");
        EXPECT_EQ(plat::headlessRequested(), c.driver && std::string(c.driver) == "dummy");
        const bool started = plat::initVideo();
        EXPECT_EQ(started, c.starts) << (c.driver ? c.driver : "(unset)");
        // A search that may match at index 0 alone is a starts-with test, so the message may go on
        // with further detail after the expected words.
        EXPECT_EQ(plat::videoProblem().rfind(c.problem, 0), 0u) << plat::videoProblem();
        if (started) {
            EXPECT_TRUE(plat::isHeadless());
        }
        plat::quitVideo();
    }
    // Set to "dummy" whatever it was before, since the fixture's tests insist on a headless start.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    oldDisplay ? setenv("DISPLAY", savedDisplay.c_str(), 1) : unsetenv("DISPLAY");
    if (oldWayland) setenv("WAYLAND_DISPLAY", savedWayland.c_str(), 1);
}

// Both sizes start at -1, so a windowIconSize that wrote nothing could not pass for the 0 of a
// window without an icon.
TEST_F(HeadlessWindow, TheIconBecomesTheWindowsOwn) {
    int w = -1, h = -1;
    plat::windowIconSize(w, h);
    EXPECT_EQ(w, 0);
    uint16_t pixels[4 * 4];
    for (uint16_t& p : pixels) p = 0x07E0;
    pixels[0] = 0xF81F;
    ASSERT_TRUE(plat::setWindowIcon(pixels, 4, 4, 4, 0xF81F));
    plat::windowIconSize(w, h);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 4);
}

TEST_F(HeadlessWindow, TypedTextBecomesLatin1Characters) {
    // Four characters go in and three messages come out: the euro sign is dropped here, whereas
    // utf8ToLatin1 puts a '?' in its place.
    plat::injectText("a\xC3\xA9\xE2\x82\xAC!");  // a, e-acute, euro sign (not Latin-1), !
    const auto got = drain();
    ASSERT_EQ(got.size(), 3u);
    const uintptr_t expected[] = {'a', 0xE9, '!'};
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].kind, plat::MSG_CHAR);
        EXPECT_EQ(got[i].wParam, expected[i]);
    }

    // Longer than one SDL text event holds, with two-byte characters across the cut.
    std::string longText;
    // 80 bytes against the 32 of an SDL text event, NUL included. A blind cut after 31 bytes would
    // split the 16th character, and the count or the values below would show it.
    for (int i = 0; i < 40; ++i) longText += "\xC3\xA9";
    plat::injectText(longText);
    const auto many = drain();
    ASSERT_EQ(many.size(), 40u);
    for (const Message& m : many) EXPECT_EQ(m.wParam, 0xE9u);
}

// Escape, Enter, Backspace and Tab give a MSG_CHAR right after their MSG_KEYDOWN. '1' and 'A' give
// the key message alone, because printable characters arrive as typed text.
TEST_F(HeadlessWindow, KeysCarryVirtualKeyAndGameScanCode) {
    struct Case {
        int sdl;
        uint32_t vk;
        uint8_t dik;
        int ch;  // the character the key translates to, -1 for none
    } cases[] = {
        {SDL_SCANCODE_ESCAPE, plat::VK_ESCAPE, 0x01, 27},
        {SDL_SCANCODE_RETURN, plat::VK_RETURN, 0x1C, 13},
        {SDL_SCANCODE_KP_ENTER, plat::VK_RETURN, 0x9C, 13},
        {SDL_SCANCODE_BACKSPACE, plat::VK_BACK, 0x0E, 8},
        {SDL_SCANCODE_TAB, plat::VK_TAB, 0x0F, 9},
        {SDL_SCANCODE_1, '1', 0x02, -1},
        {SDL_SCANCODE_A, 'A', 0x1E, -1},
        {SDL_SCANCODE_UP, plat::VK_UP, 0xC8, -1},
        {SDL_SCANCODE_F12, plat::VK_F12, 0x58, -1},
        {SDL_SCANCODE_RSHIFT, plat::VK_SHIFT, 0x36, -1},
    };
    for (const Case& c : cases) {
        plat::injectKey(c.sdl);
        const auto got = drain();
        ASSERT_EQ(got.size(), c.ch < 0 ? 1u : 2u) << c.sdl;
        EXPECT_EQ(got[0].kind, plat::MSG_KEYDOWN);
        EXPECT_EQ(got[0].wParam, c.vk) << c.sdl;
        EXPECT_EQ(plat::scanCodeOf(got[0].lParam), c.dik) << c.sdl;
        // The extended flag goes with bit 0x80 of the scan code. Return (0x1C) and keypad Enter
        // (0x9C) share VK_RETURN, so this bit is what tells them apart.
        EXPECT_EQ((got[0].lParam & plat::KEYDATA_EXTENDED) != 0, (c.dik & 0x80) != 0) << c.sdl;
        if (c.ch >= 0) {
            EXPECT_EQ(got[1].kind, plat::MSG_CHAR);
            EXPECT_EQ(got[1].wParam, static_cast<uintptr_t>(c.ch));
        }
        EXPECT_EQ(plat::sdlScancodeFromDik(c.dik), c.sdl) << "table runs both ways";
    }
    // A key the game has no code for gives no message.
    plat::injectKey(SDL_SCANCODE_F20);
    EXPECT_TRUE(drain().empty());
}

TEST_F(HeadlessWindow, FocusAndCloseBecomeWindowMessages) {
    plat::injectFocus(false);
    plat::injectFocus(true);
    // Injected events turn into messages when the queue is next read, while a posted message is
    // queued at once. That is why this one comes out ahead of the two focus changes made before
    // it.
    plat::postMessage(Message{plat::MSG_USER, 5, 6});
    plat::injectCloseRequest();
    const auto got = drain();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].kind, plat::MSG_USER) << "posted before the events were read";
    EXPECT_EQ(got[1].kind, plat::MSG_ACTIVATEAPP);
    EXPECT_EQ(got[1].wParam, 0u);
    EXPECT_EQ(got[2].kind, plat::MSG_ACTIVATEAPP);
    EXPECT_EQ(got[2].wParam, 1u);
    EXPECT_EQ(got[3].kind, plat::MSG_CLOSE);
}

// The shutdown's road: close -> default handling destroys the window ->
// MSG_DESTROY -> the procedure posts the quit message.
// Ctrl+C in a terminal and a polite kill reach the game as the system's end
// request, not as the window's close (which the menus ask about), and never
// end the process: the catch stays armed for the next one, and signals that
// come before the message is read make one message.
TEST_F(HeadlessWindow, InterruptAndTerminateBecomeAnEndRequest) {
    drain();
    for (int sig : {SIGINT, SIGTERM}) {
        // std::raise returns after the handler has run, so both signals are sure to have come
        // before drain reads the queue.
        std::raise(sig);
        std::raise(sig);
        const std::vector<Message> got = drain();
        ASSERT_EQ(got.size(), 1u) << sig;
        EXPECT_EQ(got[0].kind, plat::MSG_ENDSESSION) << sig;
        EXPECT_TRUE(drain().empty());
    }
}

// Taking the close message does nothing by itself; dispatchMessage hands it to the window's
// procedure. The default handling posts no quit message for MSG_DESTROY, so the test does that
// part, and its 7 comes back in wParam.
TEST_F(HeadlessWindow, DefaultCloseDestroysTheWindow) {
    plat::injectCloseRequest();
    Message msg;
    ASSERT_TRUE(plat::getMessage(msg));
    ASSERT_EQ(msg.kind, plat::MSG_CLOSE);
    plat::dispatchMessage(msg);
    EXPECT_FALSE(plat::windowExists());

    ASSERT_TRUE(plat::getMessage(msg));
    EXPECT_EQ(msg.kind, plat::MSG_DESTROY);
    plat::postQuitMessage(7);
    ASSERT_TRUE(plat::getMessage(msg));
    EXPECT_EQ(msg.kind, plat::MSG_QUIT);
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_FALSE(plat::getMessage(msg));

    // Nothing more reaches a window that is gone.
    plat::injectCloseRequest();
    plat::injectKey(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(plat::peekMessage(msg));
    // setTimer answers with the timer's id when it succeeds and with 0 when there is no window to
    // send to.
    EXPECT_EQ(plat::setTimer(666, 10), 0u);
}

TEST_F(HeadlessWindow, TimerFiresEachPeriodOnTheTickSource) {
    // The start lies 4096 ticks before the wrap, so the timer falls due at 30000 - 4096 = 25904.
    // An unsigned difference still gives 30000 there, while comparing the two counts directly
    // would go wrong.
    windowNow = 0xFFFFF000u;  // the period spans the wrap of the tick count
    plat::setTickSource(windowClock);
    ASSERT_EQ(plat::setTimer(666, 30000), 666u);
    Message msg;
    windowNow += 29999;
    EXPECT_FALSE(plat::peekMessage(msg));
    windowNow += 1;
    ASSERT_TRUE(plat::peekMessage(msg));
    EXPECT_EQ(msg.kind, plat::MSG_TIMER);
    EXPECT_EQ(msg.wParam, 666u);
    // While one waits, a stalled loop collects no more.
    windowNow += 90000;
    // The message peeked above is still queued, so the three periods that passed meanwhile add
    // none: one comes out, not four.
    EXPECT_EQ(drain().size(), 1u);
    windowNow += 30000;
    EXPECT_EQ(drain().size(), 1u);

    windowNow += 30000;
    ASSERT_TRUE(plat::peekMessage(msg));  // queued, then the timer is killed
    plat::killTimer(666);
    EXPECT_FALSE(plat::peekMessage(msg)) << "a killed timer's message is dropped";
    windowNow += 60000;
    EXPECT_FALSE(plat::peekMessage(msg));
}

TEST_F(HeadlessWindow, CursorPositionIsKept) {
    plat::setCursorPos(321, 240);
    int x = 0, y = 0;
    plat::getCursorPos(x, y);
    EXPECT_EQ(x, 321);
    EXPECT_EQ(y, 240);
    EXPECT_EQ(plat::screenWidth(), 640);
    EXPECT_EQ(plat::screenHeight(), 480);
}

TEST_F(HeadlessWindow, PresentsFramesInEveryGameMode) {
    struct Case {
        int w, h, bpp;
        bool offered;
    } cases[] = {
        {640, 480, 16, true}, {800, 600, 16, true}, {1024, 768, 16, true},
        {640, 480, 32, false}, {1280, 1024, 16, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::hasDisplayMode(c.w, c.h, c.bpp), c.offered) << c.w << "x" << c.h;
    }
    // The sizes go up and then down, each set on top of the last with no restore between. The
    // heights follow from 4:3, so 1024 gives 768.
    for (int w : {640, 1024, 800}) {
        const int h = w * 3 / 4;
        ASSERT_TRUE(plat::setDisplayMode(w, h));
        std::vector<uint16_t> frame(size_t(w) * h, 0xF81F);
        plat::present(frame.data(), w);
    }
    plat::restoreDisplay();
    EXPECT_FALSE(plat::setDisplayMode(0, 480));
}

// Atomic because the audio device's thread counts while the test's thread reads.
std::atomic<int> mixerCalls{0};
void countingMixer(void* user, uint8_t* stream, int bytes) {
    std::memset(stream, 0, static_cast<size_t>(bytes));
    // Counts a call only when the user pointer is the one given to setAudioMixer, so a pointer
    // lost on the way leaves the count at 0 and fails the test.
    if (user == &mixerCalls) ++mixerCalls;
}

// Audio lives beside the window: the dummy driver is a device.
TEST(Audio, OpensTheDummyDeviceAndFailsWithoutOne) {
    plat::setAudioMixer(countingMixer, &mixerCalls);
    ASSERT_TRUE(plat::audioOpen(22050, 16, 2));
    EXPECT_FALSE(plat::audioOpen(22050, 16, 2)) << "already open";
    // The device pulls samples from the mixer on its own thread.
    for (int waited = 0; waited < 5000 && mixerCalls == 0; waited += 10) plat::sleepMs(10);
    // The wait above ends after 500 sleeps of 10 ms, so a device that does not pull fails here
    // instead of hanging the run.
    EXPECT_GT(mixerCalls.load(), 0);
    // The device is closed before the mixer is taken away, because its thread may be calling the
    // mixer until then.
    plat::audioClose();
    plat::setAudioMixer(nullptr, nullptr);
    EXPECT_FALSE(plat::audioIsOpen());
    EXPECT_FALSE(plat::audioOpen(22050, 12, 2)) << "no such sample size";

    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(plat::audioOpen(22050, 16, 2));
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_FALSE(plat::audioIsOpen());
}

}  // namespace
