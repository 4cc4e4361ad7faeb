// The in-battle display-mode switch and its keep-alive thread.
#include "battle/frame/display_switch.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "base/app_state.h"
#include "base/log_file.h"
#include "base/timer_lib.h"
#include "battle/commands/bat_info.h"
#include "battle/commands/local_player.h"
#include "battle/panels/connection_panel.h"
#include "battle/panels/diplomacy_panel.h"
#include "battle/frame/battle_interface.h"
#include "battle/screen/battle_screen.h"
#include "battle/commands/running_battle.h"
#include "battle/frame/game_menu.h"
#include "battle/input/hotspot_groups.h"
#include "battle/input/interface_modes.h"
#include "battle/screen/screen_composition.h"
#include "battle/panels/message_boxes.h"
#include "battle/screen/message_lines.h"
#include "battle/panels/message_panel.h"
#include "battle/panels/side_panel.h"
#include "battle/screen/view_scroll.h"
#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "net/protocol.h"
#include "world/economy/economy.h"

namespace {

constexpr uint32_t kKeepAlivePeriodMs = 100;
cKeepAlive* currentKeepAlive = nullptr;
cKeepAlive finishedKeepAlive;

cPumpGap sessionPumps;

void pumpProtocol() { pumpSession(); }

// Reads the side's and mode's sections again. A switch sets the mode first,
// 640x480 too (the reading leaves that one to the front end, which runs in it).
bool reloadSections(int side, int mode, bool setMode) {
    if (graphicsLib) {
        clearDefaultSubpalettes(*graphicsLib);
        graphicsLib->releaseSpriteBanks(1, 0);
    }
    if (hotspotLib) hotspotLib->unload();
    if (setMode && graphicsLib && !setBattleDisplayMode(*graphicsLib, mode)) return false;
    if (!setUpBattleInterface({dataFilePath, side, mode}, processInterfaceLibs())) return false;
    if (messageLines) messageLines->loadLayout();
    if (economy) {
        economy->setLayout(loadEconomyPanelLayout());
        economy->resetPanel();
    }
    return true;
}

// A decided battle keeps its quit and restart buttons out of reach.
void greyDecidedButtons() {
    if (!hotspotLib || !localBattleDecided()) return;
    if (hotspotLib->focus() == 425) hotspotLib->setFocus(FOCUS_DROP, NO_HOTSPOT, nullptr);
    disableHotspot(*hotspotLib, 425);
    for (int n : {182, 14, 16}) {
        if (n >= hotspotLib->count()) continue;
        hotspotLib->hotspot(n).state = HOT_UNAVAILABLE;
        hotspotLib->markDirty(n);
    }
}

void reLayInterface() {
    if (sidePanel) sidePanel->forgetShown();
    if (messagePanel) messagePanel->layout();
    if (interf) {
        enterInterfaceMode(interf->interfaceMode);
        resetGameMenu();
        interf->panelOffset = 0;
        interf->panelSlideState = 0;
    }
    greyDecidedButtons();
    if (connectionPanel) connectionPanel->reset();
    if (diplomacyPanel) diplomacyPanel->layout();
    if (messageBoxes) messageBoxes->layout(appState.displayMode);
    // The new view may reach past the map: the origin is held inside it.
    if (videoControl) viewScroll().setViewOrigin(videoControl->scrollCellX, videoControl->scrollCellY);
    viewScroll().refreshScrollHotspots();
}

}  // namespace

bool cKeepAlive::start(void (*pump)(), uint32_t periodMs) {
    stop();
    pumps_ = 0;
    maxGapMs_ = 0;
    keepRunning_ = true;
    try {
        thread_ = std::thread(&cKeepAlive::run, this, pump, periodMs);
    } catch (const std::system_error&) {
        keepRunning_ = false;
        return false;
    }
    return true;
}

void cKeepAlive::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        keepRunning_ = false;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void cKeepAlive::run(void (*pump)(), uint32_t periodMs) {
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    std::unique_lock<std::mutex> lock(mutex_);
    while (keepRunning_) {
        lock.unlock();
        const auto now = clock::now();
        const auto gap = int32_t(std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count());
        if (gap > maxGapMs_) maxGapMs_ = gap;
        last = now;
        if (pump) pump();
        ++pumps_;
        lock.lock();
        wake_.wait_for(lock, std::chrono::milliseconds(periodMs), [this] { return !keepRunning_; });
    }
}

void cPumpGap::begin(int64_t nowMs) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!havePump_) lastMs_ = nowMs, havePump_ = true;
    measuring_ = true, closing_ = false;
    maxGapMs_ = 0;
}

void cPumpGap::pumped(int64_t nowMs) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (measuring_ && havePump_) maxGapMs_ = std::max<int64_t>(maxGapMs_, nowMs - lastMs_);
    lastMs_ = nowMs, havePump_ = true;
    if (closing_) measuring_ = closing_ = false;
}

void cPumpGap::closeAtNextPump() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (measuring_) closing_ = true;
}

int32_t cPumpGap::maxGapMs() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return int32_t(std::min<int64_t>(maxGapMs_, INT32_MAX));
}

int64_t steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void pumpSession() {
    if (protocol) protocol->pump();
    sessionPumps.pumped(steadyMs());
}

int32_t lastSwitchPumpGapMs() { return sessionPumps.maxGapMs(); }

const cKeepAlive& lastKeepAlive() { return currentKeepAlive ? *currentKeepAlive : finishedKeepAlive; }

void switchDisplayMode(int32_t mode) {
    if (mode == appState.displayMode || mode < 0 || mode > 2) return;
    const int side = localSide();
    sessionPumps.begin(steadyMs());
    finishedKeepAlive.stop();
    currentKeepAlive = &finishedKeepAlive;
    if (!finishedKeepAlive.start(pumpProtocol, kKeepAlivePeriodMs)) logLine("The keep-alive thread did not start\n");
    // In single player the game clock stands still; the others' goes on in multiplayer.
    const bool single = appState.gameSetup.singlePlayer != 0;
    cTimerLib* clock = battleTimer();
    if (single && clock) clock->stop();
    const int32_t previous = appState.displayMode;
    appState.displayMode = mode;
    bool ok = reloadSections(side, mode, true) && relayBattleScreen();
    if (!ok) {
        // The failing section was reported by the reader; the old mode is kept if it can be had back.
        appState.displayMode = previous;
        ok = reloadSections(side, previous, true) && relayBattleScreen();
    }
    if (ok) {
        reLayInterface();
    } else {
        // Neither mode can be read back: the battle has no interface to go on
        // with. The game ends with the cells' text; a battle without an error
        // reporter ends at the pass's end.
        failInterfaceCells(side, previous);
        if (batInfo) batInfo->quit = 1;
    }
    finishedKeepAlive.stop();
    currentKeepAlive = nullptr;
    sessionPumps.closeAtNextPump();
    if (single && clock) clock->start();
}

void reloadAfterLoad(int32_t side, int32_t mode) {
    if (!reloadSections(side, mode, false)) return;
    relayBattleScreen();
    if (sidePanel) sidePanel->forgetShown();
    if (messagePanel) messagePanel->layout();
    // setUpBattleInterface made every colour table of the side, all eight
    // levels of the pressed one included.
    if (interf) interf->minimapFrameColour = side == 1 ? 0x279F : 0xFD60;
}
