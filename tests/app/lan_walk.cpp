// Two machines through the multiplayer menus over the LAN transport on
// loopback, on a clock the test moves by their passes.
#include "lan_walk.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <new>
#include <thread>

#include "app/application.h"
#include "app_test_support.h"
#include "battle/commands/bat_info.h"
#include "battle/battle_loop.h"
#include "battle/frame/game_menu.h"
#include "battle/panels/message_boxes.h"
#include "battle/panels/message_history.h"
#include "battle/screen/message_lines.h"
#include "demo_copy.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "engine/input_lib.h"
#include "engine/surface.h"
#include "frontend/connections.h"
#include "frontend/game_room.h"
#include "frontend/menu.h"
#include "frontend/menu_objects.h"
#include "frontend/text_widgets.h"
#include "frontend/widget_support.h"
#include "net/communication_lib.h"
#include "net/lan_transport.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/key_codes.h"
#include "platform/script_input.h"
#include "tools/sim_time_scale.h"

namespace lanwalk {

tShared* shared = nullptr;

namespace {

constexpr uint32_t kLoopback = 0x7F000001;
Scenario scenario = NEW_GAME;
int turnsToPlay = 500;
// The room row the host takes before its session can be found.
int hostRow = 0;
// The joiner leaves the battle on this turn (0: never); both then go on to
// their results and the menu.
int leaveAtTurn = 0;
// How the joiner leaves the battle at leaveAtTurn.
Leaving leaving = QUIT_BY_MENU;
// The game type the host chooses in the room (0, the room's first, is
// never touched).
int roomGameType = 0;
// The host quick-saves on this turn (0: never); every machine writes its copy.
int saveAtTurn = 0;
// The two machines share one clock that the test moves: it goes on by
// kPassMs each time both machines have run a pass since it last moved, so
// every time-out of the game and the transport counts the machines' own
// work, never the wall clock, and a machine the system leaves waiting is
// not taken for a silent one. A machine that runs no pass for kStallMs of
// real time (in a wait of its own, or gone) no longer holds the other's
// clock back, at a fifth of the pace.
constexpr uint32_t kPassMs = 20;
constexpr uint32_t kClockStartMs = 1000;
constexpr int64_t kStallMs = 100;

// This machine's state (each process has its own).
struct Machine {
    int self = 0;
    int passes = 0;
    int acts = 0;
    bool clickDown = false;
    bool readySent = false;
    bool started = false;
    int battlePasses = 0;   // passes of the battle since its first turn
    int leavePasses = 0;    // the joiner's passes on its way through the game menu to Quit
    int boxPasses = 0;      // the host's passes with a result box open
    uint32_t boxOpenAt = 0; // the shared clock when the host first saw its result box open
    uint32_t leftLineAt = 0; // and when the line about the one who left came
    int nameBoxPasses = 0;  // the host's passes with the game's name box open
    int passwordStep = 0;   // typing into the open box's password field: 0 to focus, 1 to type, 2 typed
    int passwordsGiven = 0; // the joiner's passwords typed, the first a wrong one
    std::string quickSave;  // where this machine's quick save lands
} me;

int64_t realMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
uint32_t sharedClock() { return kClockStartMs + shared->generation.load() * kPassMs; }

uint32_t* futexWord(std::atomic<uint32_t>& word) { return reinterpret_cast<uint32_t*>(&word); }

// This machine ran a pass: the clock moves on once the other has run one
// too. Until then this machine waits for the other's pass (or for its stall
// to show), so the two take turns: neither draws frames the clock has no
// time for, and neither sleeps longer than the other's pass takes.
void passDone() {
    tShared& s = *shared;
    const uint32_t g = s.generation.load();
    s.passedIn[me.self].store(g + 1);
    for (;;) {
        const bool otherPassed = s.passedIn[1 - me.self].load() == g + 1 || s.gone[1 - me.self].load();
        const bool otherStalled = realMs() - s.lastMoveReal.load() > kStallMs;
        uint32_t expected = g;
        if ((otherPassed || otherStalled) && s.generation.compare_exchange_strong(expected, g + 1)) {
            s.lastMoveReal.store(realMs());
            syscall(SYS_futex, futexWord(s.generation), FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
            return;
        }
        if (s.generation.load() != g) return;
        // Wakes when the other moves the clock; a millisecond at most, to look for its stall.
        timespec limit{0, 1000000};
        syscall(SYS_futex, futexWord(s.generation), FUTEX_WAIT, g, &limit, nullptr, 0);
    }
}

// A wait of the game's own on this machine's main thread (the session's
// start handshake polls between sleeps) counts as a pass: were both
// machines in one, nobody would move the clock their time-outs and resends
// count on. The game room's threads sleep as they would.
std::thread::id mainThread;
void sleepAsPass(uint32_t ms) {
    if (std::this_thread::get_id() == mainThread) passDone();
    else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void press(int dik) { plat::injectKey(plat::sdlScancodeFromDik(dik)); }

// A click on a point: down on this pass, up on a later one.
void clickAt(int x, int y) {
    if (inputLib) inputLib->setCursorPos(x, y);
    plat::injectMouseButton(1, true);
    me.clickDown = true;
}
void clickHotspot(int n) {
    if (const tHotspot* h = hot(n)) clickAt(h->x + h->w / 2, h->y + h->h / 2);
}

bool boxOpen() {
    for (int n : {0, 1, 2, 186})
        if (const tHotspot* h = hot(n); h && !h->disabled) return true;
    return false;
}

void useLan(uint16_t discoveryPort) {
    tLanSettings lan;
    lan.bindAddress = kLoopback, lan.hostPort = 0;
    lan.discovery = {{kLoopback, discoveryPort}};
    communicationLib->setLanSettings(lan);
}

int seatedHumans() {
    int n = 0;
    for (int r = 0; r < gameRoom->usedRecords(); ++r)
        for (const tRoomPosition& p : gameRoom->records[r].pos) n += p.state == ROOMPOS_TAKEN;
    return n;
}

// This machine's ready mark in the room, once.
void markReady() {
    int32_t r = 0, p = 0;
    if (me.readySent || !gameRoom->findPlayer(gameRoom->localId, &r, &p)) return;
    clickHotspot(111 + 2 * r + p);
    me.readySent = true;
}

// Browsing players find the host's session through this port.
void publishSession() {
    if (!shared->hostPort.load() && communicationLib->lanTransport())
        shared->hostPort = communicationLib->lanTransport()->enumerationPort();
}

// The side the room shows on this machine's own row: its side list's choice.
void noteRowSide() {
    int32_t r = 0;
    if (gameRoom->findPlayer(gameRoom->localId, &r, nullptr) && choiceLists)
        shared->rowSide[me.self] = choiceLists[r].getSelected(nullptr);
}

// The host takes row `hostRow` through its position list there: the list
// opens and the host's own name is chosen. True once the host sits there.
bool takeHostRow() {
    int32_t r = 0;
    if (!gameRoom->findPlayer(gameRoom->localId, &r, nullptr) || r == hostRow) return true;
    const int button = 73 + 4 * hostRow;  // the row's first position list
    cChoiceList& list = choiceLists[8 + 2 * hostRow];
    int x = 0, y = 0;
    if (!list.isOpen()) {
        if (apptest::menuHotCentre(button, x, y)) clickAt(x, y);
        return false;
    }
    for (int i = 0; i < 5; ++i)
        if (std::strcmp(list.textAt(i), appState.playerName) == 0 && apptest::dropRowCentre(button + 1, i, x, y))
            clickAt(x, y);
    return false;
}

// The host chooses the room's game type `roomGameType` from its list.
bool chooseGameType() {
    if (gameRoom->gameType == roomGameType) return true;
    constexpr int kTypeButton = 105;
    cChoiceList& list = choiceLists[24];
    int x = 0, y = 0;
    if (!list.isOpen()) {
        if (apptest::menuHotCentre(kTypeButton, x, y)) clickAt(x, y);
    } else if (apptest::dropRowCentre(kTypeButton + 1, roomGameType, x, y)) {
        clickAt(x, y);
    }
    return false;
}

// Pixels of `colour` on the screen in the rectangle from (x0, y0) to (x1, y1).
int countColour(int x0, int y0, int x1, int y1, uint16_t colour) {
    const cSurface& screen = graphicsLib->screen();
    int n = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, screen.height()); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, screen.width()); ++x) n += screen.pixel(x, y) == colour;
    return n;
}

// What the host's room shows about readiness: the line beside Start, and
// the legend under the rows.
void lookAtTheReadyHints(int32_t& waitLine) {
    constexpr uint16_t kHint = 0xE71C;
    const tHotspot *start = hot(109), *leave = hot(110), *lastRow = hot(73 + 4 * (gameRoom->usedRecords() - 1));
    if (!start || !leave || !lastRow) return;
    waitLine = countColour(leave->x + leave->w, start->y, start->x, start->y + start->h, kHint);
    const int legendTop = lastRow->y + lastRow->h;
    shared->readyLegend = countColour(0, legendTop, lastRow->x + lastRow->w, legendTop + 30, kHint);
}

void hostRoom(cMenu&) {
    if (!takeHostRow() || !chooseGameType()) return;
    publishSession();
    noteRowSide();
    if (seatedHumans() < 2) return;
    if (!me.readySent) {
        lookAtTheReadyHints(shared->waitLineBeforeReady);
        return markReady();
    }
    const tHotspot* start = hot(109);
    if (!me.started && gameRoom->canStart() && start && start->state != HOT_UNAVAILABLE) {
        lookAtTheReadyHints(shared->waitLineAtStart);
        clickHotspot(109);
        me.started = true;
    }
}

void joinerRoom(cMenu&) {
    shared->joinerSeesHost = gameRoom->findPlayer(gameRoom->hostId, nullptr, nullptr);
    shared->joinerSeesSelf = gameRoom->findPlayer(gameRoom->localId, nullptr, nullptr);
    noteRowSide();
    markReady();
}

// The joiner takes the first listed session with a click on its row, then joins.
void joinerSessions(cMenu&) {
    if (listBox->list.count() == 0 || me.acts > 200) return;
    if (listBox->getSelected(nullptr) < 0) return clickAt(listBox->listX + 8, listBox->listY + listBox->rowHeight / 2);
    const tHotspot* join = hot(45);
    if (join && !join->disabled && join->state != HOT_UNAVAILABLE) press(plat::DIK_RETURN);
}

void act(cMenu& m) {
    ++me.acts;
    const bool host = me.self == kHost;
    switch (m.currentScreen) {
        case SCREEN_PROFILES: press(plat::DIK_RETURN); break;
        case SCREEN_MAIN: press(plat::DIK_M); break;
        case SCREEN_CONNECTION:
            if (!host && !shared->hostPort.load()) return void(--me.acts);  // nothing to find yet
            if (me.acts == 1) return useLan(host ? 0 : uint16_t(shared->hostPort.load())), press(plat::DIK_3);
            press(plat::DIK_RETURN);
            break;
        case SCREEN_SESSIONS:
            if (host) press(plat::DIK_H);
            else joinerSessions(m);
            break;
        // A new game's map choice, or the first campaign's first mission.
        case SCREEN_MULTI:
            press(scenario == COOP ? plat::DIK_1 : scenario == SAVED_GAME ? plat::DIK_L : plat::DIK_K);
            break;
        case SCREEN_MISSIONS: press(plat::DIK_RETURN); break;
        case SCREEN_COOP_WAIT: publishSession(); break;
        case SCREEN_INTRO_CRAWL: press(plat::DIK_ESCAPE); break;
        case SCREEN_MAP_MULTI:
            mapBrowser->selectText("Duel");
            press(plat::DIK_RETURN);
            break;
        case SCREEN_LOAD_MULTI: press(plat::DIK_RETURN); break;
        case SCREEN_ROOM_NEW:
        case SCREEN_ROOM_SAVED:
            if (host) hostRoom(m);
            else joinerRoom(m);
            break;
        case SCREEN_BRIEFING: press(plat::DIK_RETURN); break;
        default: break;
    }
}

// The game draws frame after frame between its passes' work, as fast as the
// cores allow: a display would hold each frame until its refresh, the dummy
// driver does not. Each pass waits for the other machine's (passDone), so the
// two machines take one core between them, and the walk goes as fast as
// their passes do: no pass sleeps a fixed time the clock does not count.
void (*interfaceFrame)() = nullptr;

// A few passes into the battle, once its first turn ran, the machine looks
// at the frame it drew, as the roads into a battle do.
void lookAtTheFirstFrames() {
    tShared& s = *shared;
    if (s.look[me.self].battle || s.turns[me.self].load() < 1 || ++me.battlePasses < 4) return;
    s.look[me.self] = apptest::lookAtTheBattle();
}

// A click on a battle hotspot; released on the next pass.
void clickBattleHotspot(int n) {
    if (!hotspotLib) return;
    const tHotspot& h = hotspotLib->hotspot(n);
    clickAt(h.x + h.w / 2, h.y + h.h / 2);
}

// The joiner leaves as a player does: the game menu, Quit, and yes; each
// click again now and then until its page follows.
void leaveTheBattle() {
    tShared& s = *shared;
    if (!leaveAtTurn || me.self != kJoiner || s.turns[me.self].load() < leaveAtTurn || !interf) return;
    if (!shared->leftAtTurn) shared->leftAtTurn = s.turns[me.self].load();
    if (leaving == PROCESS_KILLED) {
        // Dies at once, telling the session nothing; only the shared clock
        // learns that it no longer waits for this machine.
        s.gone[me.self] = 1;
        kill(getpid(), SIGKILL);
    }
    if (me.leavePasses++ % 20 != 0) return;
    const bool open = interf->menuState == MENU_OPEN;
    if (interf->menuState == MENU_CLOSED) clickBattleHotspot(kMenuButton);
    else if (open && interf->menuPage == 1) clickBattleHotspot(180);  // More
    else if (open && interf->menuPage == 5) clickBattleHotspot(182);  // Quit
    else if (open && interf->menuPage == 7) clickBattleHotspot(220);  // yes, leave
}

// Whether one of the host's message line places over the map shows the line
// about the one who left.
bool leftLineShown() {
    if (!messageLines || !interf) return false;
    const tMessageLayout& at = messageLines->layout();
    for (int k = 0; k < kMessageSlots; ++k)
        if (apptest::textShownAt(kMessageFont, at.x, at.bottomY - k * at.lineHeight, "Guest has left the game.",
                                 interf->whiteTextColours[0]))
            return true;
    return false;
}

// The host answers the result box that its battle shows with OK, now and
// then while it stays open; first it reads the box as a player does, until
// the line about the one who left has been there longer than a message line
// lasts on its own (its blink, four seconds and its fade), and looks at it.
constexpr uint32_t kLineLifeMs = 5000;
void answerTheResult() {
    if (me.self != kHost || !messageBoxes || messageBoxes->count() == 0) return;
    const tMessageBox& b = messageBoxes->box(0);
    if (b.kind != BOX_RESULT || messageBoxes->state() != BOXST_OPEN) return;
    tShared& s = *shared;
    std::snprintf(s.resultTitle, sizeof s.resultTitle, "%.63s", b.title);
    std::snprintf(s.resultText, sizeof s.resultText, "%.159s", b.text);
    if (!me.boxOpenAt) me.boxOpenAt = sharedClock();
    // Without the line (a fault the test reports) the box is read as long.
    if (sharedClock() - (me.leftLineAt ? me.leftLineAt : me.boxOpenAt) < kLineLifeMs) return;
    if (s.leftLineOnScreen < 0) s.leftLineOnScreen = leftLineShown();
    if (me.boxPasses++ % 40 != 8) return;
    ++s.resultBoxes;
    clickBattleHotspot(BOXBTN_CLOSE);
}

// The message line that names the one who left, as the host's history keeps it.
void noteLeftLine() {
    if (me.self != kHost || !leaveAtTurn || shared->leftLine[0] || !messageHistory) return;
    char line[160];
    for (int i = 0; i < kHistoryVisibleLines; ++i)
        if (messageHistory->line(i, line, sizeof line) && std::strstr(line, "left the game")) {
            std::snprintf(shared->leftLine, sizeof shared->leftLine, "%s", line);
            me.leftLineAt = sharedClock();
        }
}

void pacedInterfaceFrame() {
    passDone();
    if (me.clickDown) {
        plat::injectMouseButton(1, false);
        me.clickDown = false;
    } else if (leaveAtTurn) {
        leaveTheBattle();
        answerTheResult();
        noteLeftLine();
    }
    if (interfaceFrame) interfaceFrame();
    lookAtTheFirstFrames();
}

// After a battle one machine left: each notes its result and goes on from
// the results screen (Continue); the menu screen it reaches ends its walk.
void afterTheBattle(cMenu& m) {
    tShared& s = *shared;
    if (m.currentScreen == SCREEN_RESULTS) {
        s.resultLost[me.self] = appState.battleResult[0];
        // The one who left stays on its results (still in the session) until
        // the host has reached its own.
        const bool hold = me.self == kJoiner && s.resultLost[kHost] < 0 && !s.gone[kHost].load();
        if (!hold && me.passes % 8 == 4) clickHotspot(174);
        return;
    }
    if (s.resultLost[me.self] < 0 || m.currentScreen == SCREEN_NONE || m.currentScreen == SCREEN_LEAVE) return;
    s.afterResults[me.self] = m.currentScreen;
    s.gone[me.self] = 1;
    std::fflush(nullptr);
    _exit(0);
}

// The host's box for the game's name and password, once drawn: the name
// stays inside its frame (the frame's bottom line is unbroken), and each
// field's frame is labelled.
// A letter typed then shows in the name field, not in the password's, and
// is taken back before the box is answered. False while the look goes on.
bool lookAtTheGameNameBox(const cMenu& m) {
    const tHotspot* name = hot(186);
    const tHotspot* password = hot(187);
    if (me.self != kHost || !name || name->disabled || !password) return true;
    if (shared->typedIntoName < 0) {
        ++me.nameBoxPasses;
        if (me.nameBoxPasses == 1) plat::injectText("Q");
        if (me.nameBoxPasses == 12) {
            // The letter is in the focused field's editor until the field is left.
            const bool typed = std::strchr(hotspotLib->editText(), 'Q') != nullptr;
            shared->typedIntoName = typed && hotspotLib->focus() == 186;
            shared->typedIntoPassword = typed && hotspotLib->focus() == 187;
            press(plat::DIK_BACK);
        }
        return false;
    }
    if (shared->nameFrameBroken >= 0) return true;
    if (++me.nameBoxPasses < 20) return false;  // the letter taken back and drawn by then
    const cSurface& screen = graphicsLib->screen();
    const cGroupBox& frame = m.boxFrames[1];
    const int bottom = frame.y + frame.h - 1;
    int broken = 0;
    for (int x = frame.x + 2; x < frame.x + frame.w - 2; ++x) broken += screen.pixel(x, bottom) != screen.pixel(frame.x + 1, bottom);
    shared->nameFrameBroken = broken;
    shared->fieldsLabelled = m.boxFrames[1].captionText()[0] && m.boxFrames[2].captionText()[0];
    return true;
}

// The host's game takes a password; the joiner gives a wrong one first, and
// after the refusal the right one. False while the field is being typed in.
constexpr const char* kGamePassword = "pw";
bool typePassword() {
    const tHotspot* field = hot(187);
    if (!field || field->disabled || field->hidden || me.passwordStep >= 2) return true;
    if (me.passwordStep == 0) {
        clickHotspot(187);
        me.passwordStep = 1;
        return false;
    }
    const bool wrong = me.self == kJoiner && me.passwordsGiven++ == 0;
    plat::injectText(wrong ? "nope" : kGamePassword);
    me.passwordStep = 2;
    return false;
}

void script(cMenu& m) {
    passDone();
    tShared& s = *shared;
    int32_t& count = s.screenCount[me.self];
    if (count == 0 || s.screens[me.self][count - 1] != m.currentScreen) {
        if (m.currentScreen != SCREEN_NONE && count < kMaxScreens) s.screens[me.self][count++] = m.currentScreen;
        me.passes = 0, me.acts = 0;
    }
    if (me.self == kJoiner && m.currentScreen == SCREEN_SESSIONS) {
        const int32_t status = roomLink.joinStatus();
        if (status == 8) s.sawDownload = 1;
        if (status >= 0 && status < 31) s.statusesSeen |= 1 << status;
        s.sessionsListed = std::max(s.sessionsListed, listBox->list.count());
    }
    ++me.passes;
    if (leaveAtTurn && s.turns[me.self].load() > 0 && !me.clickDown && !boxOpen()) return afterTheBattle(m);
    if (me.clickDown) {
        plat::injectMouseButton(1, false);
        me.clickDown = false;
        return;
    }
    if (boxOpen()) {
        if (lookAtTheGameNameBox(m) && typePassword() && me.passes % 8 == 0) press(plat::DIK_RETURN);
        return;
    }
    me.passwordStep = 0;
    if (me.passes % 8 == 4) act(m);
}

// Each turn's checksum; once both machines have played their turns, each
// leaves (the one that finishes first keeps serving the other).
void recordTurn(int32_t turn) {
    tShared& s = *shared;
    if (!s.firstTurn[me.self]) {
        s.firstTurn[me.self] = turn;
        s.setup[me.self] = appState.gameSetup;
    }
    const int played = turn - s.firstTurn[me.self] + 1;
    if (played >= 1 && played <= turnsToPlay) s.sums[me.self][played - 1] = uint32_t(worldSyncHash());
    s.turns[me.self] = played;
    if (me.self == kHost && played == saveAtTurn && gameMenuHooks.quickSave) gameMenuHooks.quickSave();
    // A save is a command every machine runs some turns after the host
    // gives it: a machine is done once its copy is written.
    const bool saved = saveAtTurn == 0 || plat::fileExists(me.quickSave);
    // A battle one machine leaves ends on the results screen, not on a turn.
    if (leaveAtTurn) return;
    if (played >= turnsToPlay && saved && s.look[me.self].battle) s.done[me.self] = 1;
    if (s.done[0].load() && s.done[1].load()) {
        std::fflush(nullptr);
        _exit(0);
    }
}

[[noreturn]] void machine(int self, const std::string& folder) {
    me = Machine{};
    me.self = self;
    me.quickSave = plat::joinPath(folder, self == kHost ? "Players/Player/Quick save.SAV" : "Players/Guest/Quick save.SAV");
    setenv("VESKARN_REGISTRY", plat::joinPath(folder, "registry.ini").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    plat::setTickSource(sharedClock);
    mainThread = std::this_thread::get_id();
    plat::setSleepHandler(sleepAsPass);
    // The game's own input reading, whatever the test process had set.
    battleLoopHooks.readMouseInput = nullptr;
    if (initApplication() != INIT_READY) _exit(3);
    menuPassHook = script;
    battleLoopHooks.turnScript = recordTurn;
    interfaceFrame = battleLoopHooks.runInterfaceFrame;
    battleLoopHooks.runInterfaceFrame = pacedInterfaceFrame;
    press(plat::DIK_ESCAPE);  // skips the intro
    runApplication();
    // The game ended before its turns.
    _exit(4);
}

struct Child {
    pid_t pid = -1;
    int status = -1;
};

// Waits for both within `seconds`; a machine still running then is ended.
void awaitBoth(Child (&children)[2], int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int left = 2;
    while (left > 0) {
        for (Child& c : children) {
            if (c.pid <= 0 || c.status >= 0) continue;
            int status = 0;
            if (waitpid(c.pid, &status, WNOHANG) == c.pid) {
                c.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                --left;
            }
        }
        // One machine gone early leaves the other waiting for it: end it too
        // (but for a joiner killed on purpose, which the host outlives).
        const bool killedOnPurpose = leaving == PROCESS_KILLED && children[kJoiner].status == 128 + SIGKILL;
        const bool early = (children[0].status > 0) != (children[1].status > 0) && left == 1 && !killedOnPurpose;
        if (std::chrono::steady_clock::now() > deadline || early) {
            for (Child& c : children)
                if (c.pid > 0 && c.status < 0) kill(c.pid, SIGKILL);
        }
        if (left > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

std::string TwoMachines::screenList(int m) {
    std::string text;
    for (int k = 0; k < shared->screenCount[m]; ++k) text += std::to_string(shared->screens[m][k]) + " ";
    return text;
}


int TwoMachines::turnsToPlay() { return lanwalk::turnsToPlay; }

void TwoMachines::prepare() {
    block_ = mmap(nullptr, sizeof(tShared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(block_, MAP_FAILED);
    shared = new (block_) tShared();
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(hostDir.path(), error)) << error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(joinerDir.path(), error)) << error;
    // The joiner is another player, without the host's map.
    const std::string players = joinerDir.file("Players");
    ASSERT_EQ(std::rename((players + "/Player").c_str(), (players + "/Guest").c_str()), 0);
    ASSERT_TRUE(plat::removeFile(joinerDir.file("Maps/Duel.MAP")));
    apptest::ScopedEnv registry("VESKARN_REGISTRY", joinerDir.file("registry.ini"));
    apptest::writeUserValues({{"LastID", "Guest"}});
}

TwoMachines::~TwoMachines() {
    if (!block_ || block_ == MAP_FAILED) return;
    shared->~tShared();
    munmap(block_, sizeof(tShared));
    shared = nullptr;
}

void TwoMachines::playAndLeave(int leaveAt, int gameType, Leaving how) {
    leaveAtTurn = leaveAt, roomGameType = gameType, leaving = how;
    play(NEW_GAME, leaveAt);
    leaveAtTurn = 0, roomGameType = 0, leaving = QUIT_BY_MENU;
}

void TwoMachines::play(Scenario what, int turns, int saveAt, int row) {
    ASSERT_NE(shared, nullptr);
    new (shared) tShared();
    shared->lastMoveReal = realMs();
    scenario = what;
    hostRow = row;
    lanwalk::turnsToPlay = turns;
    saveAtTurn = saveAt;
    std::fflush(nullptr);
    Child children[2];
    children[kHost].pid = fork();
    if (children[kHost].pid == 0) machine(kHost, hostDir.path());
    children[kJoiner].pid = fork();
    if (children[kJoiner].pid == 0) machine(kJoiner, joinerDir.path());
    ASSERT_GT(children[kHost].pid, 0);
    ASSERT_GT(children[kJoiner].pid, 0);
    awaitBoth(children, kSimSanitized ? 400 : 150);
    const tShared& s = *shared;
    EXPECT_EQ(children[kHost].status, 0) << "host screens: " << screenList(kHost) << "turns " << s.turns[kHost];
    EXPECT_EQ(children[kJoiner].status, leaving == PROCESS_KILLED ? 128 + SIGKILL : 0)
        << "joiner screens: " << screenList(kJoiner) << "turns " << s.turns[kJoiner] << ", join statuses 0x"
        << std::hex << s.statusesSeen << std::dec << ", sessions listed " << s.sessionsListed;
}

}  // namespace lanwalk
