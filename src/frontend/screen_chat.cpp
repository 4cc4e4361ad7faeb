// The online service's chat room (26): the chat log, the users of the room,
// the input line, sending to the room or to one user, and the ways on to the
// service's games, its room list and the log-out.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/app_state.h"
#include "engine/font_lib.h"
#include "engine/hotspot_lib.h"
#include "frontend/connections.h"
#include "frontend/menu_objects.h"
#include "frontend/screens.h"
#include "frontend/text_log.h"
#include "frontend/widget_support.h"
#include "platform/text.h"

namespace chatscreen {

constexpr int kFirstHot = 190, kLastHot = 202;
constexpr int kInput = 193, kUserTrack = 194, kUserDown = 195, kUserUp = 196, kUserList = 197;
constexpr int kSend = 198, kSendPrivate = 199, kGames = 200, kRooms = 201, kLogout = 202;
constexpr uint16_t kNoticeColour = 0x0700;
constexpr int kLineChars = 512;

// The latency class of a measured time (100-ns units): 0 not measured,
// 1 up to half a second, 2 up to 1.2 s, 3 slower.
int latencyClass(int64_t time) {
    if (time < 0) return 0;
    if (time <= 5'000'000) return 1;
    return time <= 12'000'000 ? 2 : 3;
}

// A user's row: an icon for a player in a game, else one for the latency.
void userRow(int font, int x, int y, const char* text, uint16_t colour, int32_t value, int width) {
    const std::vector<tRavixUser>& users = menuOnline.users;
    if (value >= 0 && size_t(value) < users.size()) {
        const tRavixUser& u = users[size_t(value)];
        drawOwn(u.status == 2 ? c32(268) : c32(268) + 1 + latencyClass(u.latency), x + 1, y + 1);
    }
    char shown[64];
    std::snprintf(shown, sizeof shown, "%s", text);
    const int textX = c16(542) + 2;
    cutToWidth(shown, font, width - textX - 4);
    if (fontLib) fontLib->drawTextInColour(font, x + textX, y + 1, shown, colour, 0xFFFF);
}

const char* ownName() { return menuOnline.loginName[0] ? menuOnline.loginName : appState.playerName; }

// The selected user's index in the user list, -1 for none.
int32_t selectedUser() {
    const int32_t value = listBox ? listBox->getSelected(nullptr) : -1;
    return value >= 0 && size_t(value) < menuOnline.users.size() ? value : -1;
}

bool selectedIsSelf() {
    const int32_t user = selectedUser();
    if (user < 0) return false;
    char name[32];
    std::snprintf(name, sizeof name, "%.*s", 31, menuOnline.users[size_t(user)].name);
    return plat::equalsIgnoringCase(name, ownName());
}

void setTitle(cMenu& m) {
    char room[32], text[32];
    menuNetwork->roomNames(room, text);
    std::snprintf(m.title, sizeof m.title, "%s", onlineText(248, {room}).c_str());
}

void box(int n, int at, int size) {
    tGroupBoxInit b;
    b.x = px(at), b.y = py(at), b.w = px(size), b.h = py(size), b.caption = "";
    groupBoxes[n].init(b);
}

void enter(cMenu& m) {
    m.enableHotspots(kFirstHot, kLastHot);
    tListBoxInit r;
    r.rowDrawer = userRow, r.selectedColour = 0x071C, r.hoveredColour = 0x05D7, r.normalColour = 0x0430;
    r.font = 0, r.track = kUserTrack, r.list = kUserList, r.downArrow = kUserDown, r.upArrow = kUserUp;
    r.knobW = px(129), r.knobH = py(129), r.knobSprite = c32(1), r.barSprite = c32(16);
    r.order = LIST_APPEND, r.entrySize = 48, r.capacity = 128;
    listBox->init(r);
    for (int b = 0; b < 5; ++b) box(b, 247 + b, 252 + b);
    if (hotspotLib) hotspotLib->setFocus(FOCUS_DROP, kInput, nullptr);
    setTitle(m);
    m.pendingRequest = 0;
    // The list is taken afresh on the first pass.
    menuOnline.users.clear();
    menuOnline.usersRefreshed = menuNow() - kSessionRefreshTicks;
    // Both send buttons wait for the user list (its first refresh sets them).
    setHotState(kSend, HOT_UNAVAILABLE);
    setHotState(kSendPrivate, HOT_UNAVAILABLE);
}

void leave(cMenu& m) {
    listBox->clear();
    m.disableHotspots(kFirstHot, kLastHot);
}

// Takes the input line (committing a text still being typed), empties the
// field and keeps the focus on it.
void takeInput(char* line, size_t size) {
    if (hotspotLib && hotspotLib->focus() == kInput) hotspotLib->setFocus(FOCUS_COMMIT, NO_HOTSPOT, nullptr);
    tHotspot* h = hot(kInput);
    std::snprintf(line, size, "%s", h && h->editBuffer ? h->editBuffer : "");
    if (h && h->editBuffer) h->editBuffer[0] = 0;
    markHot(kInput);
    if (hotspotLib) hotspotLib->setFocus(FOCUS_DROP, kInput, nullptr);
}

void send(cMenu& m, bool toSelected) {
    char line[kLineChars];
    takeInput(line, sizeof line);
    handleChatLine(m, line, toSelected ? selectedUser() : -1);
}

// The lost service: said in a box, and the connection screen follows.
void serviceLost(cMenu& m) {
    m.messageBox(menuText(260), 3, nullptr);
    m.changeScreen(SCREEN_CONNECTION);
}

void gamesOrRooms(cMenu& m, int n) {
    if (menuNetwork->pendingType() != 0) return writeChatLog(false, menuText(258), kNoticeColour);
    if (n == kGames) return m.changeScreen(SCREEN_SESSIONS);
    const int32_t answer = requestRoomList(m, menuOnline.roomFilter);
    if (answer == 45) return serviceLost(m);
    if (answer == 57) m.changeScreen(SCREEN_ROOMS);
}

// The user list's pass: the private button follows the selection; a double
// click on another user sends privately.
int listPass(cMenu& m) {
    const int answer = listBox->handleInput(m.listInput(), m.hotspotEvent);
    if (answer == LIST_CHANGED || answer == LIST_DOUBLE_CLICK) {
        setHotState(kSendPrivate, selectedUser() < 0 || selectedIsSelf() ? HOT_UNAVAILABLE : HOT_NORMAL);
        markHot(kSendPrivate);
    }
    if (answer == LIST_DOUBLE_CLICK && selectedUser() >= 0 && !selectedIsSelf()) return kSendPrivate;
    return m.hotspotEvent.hotspot;
}

// Enter in the input line ends its editing: that sends it to the room.
bool inputCommitted(int n) { return n == kInput && hotspotLib && hotspotLib->focus() != kInput; }

bool usable(int n) {
    const tHotspot* h = hot(n);
    return h && !h->disabled && h->state != HOT_UNAVAILABLE;
}

void run(cMenu& m) {
    const int32_t waited = waitLeaveGame(m);
    if (waited == BOX_CANCEL) return m.changeScreen(SCREEN_CONNECTION);
    if (waited == 45) return serviceLost(m);
    // The room lives on the login: a session the service ended (a log-out
    // whose box was cancelled, say) leaves for the connection screen.
    if (!menuNetwork->isLoggedIn()) return m.changeScreen(SCREEN_CONNECTION);
    refreshUserList(m);
    ::chatLog.handleInput(m.inputState, m.hotspotEvent);
    const int n = listPass(m);
    if (inputCommitted(n) || (n == kSend && usable(kSend))) {
        send(m, false);
    } else if (n == kSendPrivate && usable(kSendPrivate)) {
        send(m, true);
    } else if (n == kGames || n == kRooms) {
        gamesOrRooms(m, n);
    } else if (n == kLogout) {
        // Only a finished log-out leaves; one still under way ends in the pump.
        if (logoutOnline(m) && !menuNetwork->isLoggedIn()) return m.changeScreen(SCREEN_CONNECTION);
    }
    if (m.currentScreen != SCREEN_CHAT) return;
    const int32_t pending = m.pendingRequest;
    const int32_t event = pumpOnlineEvents(m);
    if (event == 7 && pending == RAVIXREQ_LOGOUT) return m.changeScreen(SCREEN_CONNECTION);
    if (event == RAVIXEV_TIMED_OUT) serviceLost(m);
}

void draw(cMenu& m) {
    for (int b = 0; b < 5; ++b) groupBoxes[b].draw();
    ::chatLog.draw();
    listBox->draw();
    if (const tHotspot* h = hot(kInput); h && !h->disabled && hotspotLib && areaDirty(h->x, h->y, h->w, h->h))
        hotspotLib->drawEditField(kInput, h->x + 2, h->y + 1, false, m.fontPalettes[0]);
}

}  // namespace chatscreen

tScreenRoutines chatRoomRoutines() {
    return {chatscreen::enter, chatscreen::leave, chatscreen::run, chatscreen::draw};
}
