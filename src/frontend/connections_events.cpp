// The online service's events as the menu sees them: chat-log lines, the
// room list, and the answers of the waiting boxes' poll callbacks.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <string>

#include "base/app_state.h"
#include "base/byte_codec.h"
#include "frontend/connections.h"
#include "frontend/menu.h"
#include "frontend/text_log.h"
#include "platform/text.h"

// Takes the online service's events one at a time and turns them into log lines, menu state and
// box answers. During login, loginPollCallback reads the client directly and parks what is not its
// answer in keptEvents; pumpOnlineEvents later drains that queue before asking menuNetwork for
// newer events. handleEvent chooses the text by the menu's pending request and current screen,
// then hands the event code back. The other poll callbacks call the pump and translate that code
// into an answer, or -1 to keep waiting.
cTextLog chatLog;
cTextLog* roomChatLog = nullptr;

namespace {

constexpr uint16_t kEventColour = 0x0700, kServerTextColour = 0xE700, kRoomTextColour = 0xD69A;
constexpr int32_t kEventBodyEnd = kRavixEventBytes;

std::deque<tRavixEvent> keptEvents;

// Gives the log a plain default size when a line arrives before layOutChatLog has run; a capacity
// above 0 counts as already laid out.
void ensureChatLog() {
    if (chatLog.list.capacity() > 0) return;
    tTextLogInit init;
    init.w = 600, init.h = 300, init.entrySize = 128, init.capacity = 128;
    chatLog.init(init);
}

bool roomScreen() { return menu && (menu->currentScreen == SCREEN_ROOM_NEW || menu->currentScreen == SCREEN_ROOM_SAVED); }

// A text of the event at `at`, ended by its terminator, by `field` bytes or
// by the end of the record, whichever comes first.
std::string eventText(const tRavixEvent& e, int at, int field) {
    // Offsets count from the start of the whole record, not from its body.
    const auto* bytes = reinterpret_cast<const char*>(&e);
    // at must lie within the record: a negative result would turn into a huge size_t in strnlen.
    const int most = std::min(field, kEventBodyEnd - at);
    return std::string(bytes + at, strnlen(bytes + at, size_t(most)));
}
std::string firstText(const tRavixEvent& e) { return eventText(e, 4, 32); }
std::string secondText(const tRavixEvent& e) { return eventText(e, 36, 32); }
// The line of a text event runs from byte 36 to its terminator.
std::string lineText(const tRavixEvent& e) { return eventText(e, 36, kEventBodyEnd - 36); }

void eventLog(int text, std::initializer_list<std::string> args = {}, uint16_t colour = kEventColour) {
    writeChatLog(false, onlineText(text, args).c_str(), colour);
}
void eventRoomLog(int text, std::initializer_list<std::string> args = {}, uint16_t colour = kEventColour) {
    writeChatLog(true, onlineText(text, args).c_str(), colour);
}

// A line names its sender by the name the service gave it; a line that
// starts as if another player had written it ("<name> ...") is shown with
// the real sender in that place.
std::string withoutForgedSender(const std::string& text, const std::string& sender) {
    if (text.empty() || text[0] != '<') return text;
    const size_t close = text.find('>');
    // Without a '>' in the first 41 characters the opening is not taken for a sender's name.
    if (close == std::string::npos || close > 40) return text;
    // Case is ignored, so "ann" opening a line with "<Ann>" keeps it as typed.
    if (plat::equalsIgnoringCase(text.substr(1, close - 1).c_str(), sender.c_str())) return text;
    // From sender "Ann", "<Bob> hi" becomes "<Ann> hi".
    return "<" + sender + ">" + text.substr(close + 1);
}

void roomJoined(const tRavixEvent& e) {
    const ByteReader r(reinterpret_cast<const uint8_t*>(&e), sizeof e);
    ByteReader reader = r;
    // The time is stored low word first. The high word is widened before the shift, because
    // shifting a 32-bit value by 32 is undefined.
    const int64_t stamp = int64_t(reader.u32(68)) | int64_t(reader.u32(72)) << 32;
    eventLog(248, {firstText(e)});
    eventLog(249, {secondText(e)});
    eventLog(250, {localDateText(stamp)});
    eventLog(251, {std::to_string(reader.u16(76)), std::to_string(reader.u16(78))});
    writeChatLog(false, "", kEventColour);
    menuOnline.roomCount = 0;
    menuOnline.users.clear();
    menuOnline.sessions.clear();
    // sessionCount mirrors the size of sessions, so both are reset together.
    menuOnline.sessionCount = 0;
    if (menu && menu->currentScreen == SCREEN_CHAT) {
        std::snprintf(menu->title, sizeof menu->title, "%s", onlineText(248, {firstText(e)}).c_str());
        menu->markAll();
    }
}

void takeRoomList(const tRavixEvent& e) {
    int32_t count = 0;
    std::memcpy(&count, e.body, 4);
    // The count comes from the event and is clamped to what the table can hold.
    menuOnline.roomCount = std::clamp(count, 0, kMaxRoomEntries);
    std::memcpy(menuOnline.rooms, e.body + 4, sizeof menuOnline.rooms);
    // Puts a terminator at byte 31 of every entry, used or not, so a text read from an entry's
    // start ends within 32 bytes. For entry 2 that is byte 2 * 46 + 31 = 123.
    for (int i = 0; i < kMaxRoomEntries; ++i) menuOnline.rooms[i * kRoomEntryBytes + 31] = 0;
}

void userRecords(const tRavixEvent& e) {
    // kMost is the number of whole records that fit after the 4-byte code and the 4-byte count,
    // which keeps the loop inside the event whatever count it claims.
    constexpr int kRecord = 48, kMost = (kRavixEventBytes - 8) / kRecord;
    int32_t count = 0;
    std::memcpy(&count, e.body, 4);
    count = std::clamp(count, 0, kMost);
    ByteReader r(reinterpret_cast<const uint8_t*>(&e), sizeof e);
    for (int i = 0; i < count; ++i) {
        // Each record holds a text of 32 bytes and two 64-bit times at 32 and 40; record 1 starts
        // at 8 + 48 = 56.
        const int at = 8 + i * kRecord;
        eventLog(278, {eventText(e, at, 32)});
        eventLog(279, {localDateText(int64_t(r.u32(size_t(at + 32))) | int64_t(r.u32(size_t(at + 36))) << 32)});
        eventLog(280, {localDateText(int64_t(r.u32(size_t(at + 40))) | int64_t(r.u32(size_t(at + 44))) << 32)});
        writeChatLog(false, "", kEventColour);
    }
}

bool among(int32_t v, std::initializer_list<int32_t> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

// The same code can mean different things, so most lines depend on which request is pending; an
// event that fits no pending request may pass without a line. The pending request is left as it
// is. Codes without a case are still returned, because the poll callbacks answer to some of them.
int32_t handleEvent(const tRavixEvent& e) {
    const int32_t pending = menu ? menu->pendingRequest : 0;
    const int32_t screen = menu ? menu->currentScreen : SCREEN_NONE;
    switch (e.code) {
        case 2: if (among(pending, {8, 9, 10, 11, 12, 23})) eventLog(277); break;
        case 5:
            if (pending == 6) eventRoomLog(274);
            else if (among(pending, {7, 8, 9, 23})) eventLog(274);
            break;
        case 6: if (pending == 23) eventLog(281); break;
        case 7:
            if (pending == 6) eventRoomLog(275);
            else if (pending == 7) eventLog(275);
            break;
        case 9: if ((pending == 14 && screen != SCREEN_ROOMS) || pending == 23) eventLog(266); break;
        case 15: roomJoined(e); break;
        case 16: if (pending == 6) eventRoomLog(276); break;
        case 17: {
            constexpr int32_t kRequests[6] = {8, 9, 10, 11, 12, 23};
            constexpr int kTexts[6] = {284, 285, 286, 282, 287, 283};
            for (int k = 0; k < 6; ++k)
                if (pending == kRequests[k]) eventLog(kTexts[k]);
            // Requests 14 and 15 are not in kRequests, so this does not wipe a line the loop has
            // just written.
            if (pending == 14 || pending == 15) chatLog.clear();
            break;
        }
        case 18:
        case 30: {
            const std::string sender = firstText(e);
            const std::string line = onlineText(242, {sender, withoutForgedSender(lineText(e), sender)});
            // Code 18 goes to the game room's log and code 30 to the chat log; otherwise they are
            // treated alike.
            writeChatLog(e.code == 18, line.c_str(), kServerTextColour);
            break;
        }
        case 19: eventRoomLog(253, {firstText(e)}); break;
        case 20:
            if (secondText(e).empty()) eventRoomLog(256, {firstText(e)});
            else eventRoomLog(257, {firstText(e), secondText(e), eventText(e, 68, 32)});
            break;
        case 21: if (among(pending, {8, 9, 10, 12}) || (pending == 14 && screen == SCREEN_CHAT)) eventLog(272); break;
        case 22: if (pending == 15 && screen == SCREEN_CHAT) eventLog(270); break;
        case 23: if (pending == 15 && screen == SCREEN_CHAT) eventLog(271); break;
        case 24: if (pending == 14 && screen == SCREEN_CHAT) eventLog(273); break;
        case 25: takeRoomList(e); break;
        case 29: eventLog(252, {firstText(e)}); break;
        case 32: eventLog(254, {firstText(e)}); break;
        case 33: eventLog(255, {firstText(e)}); break;
        case 31: {
            const std::string sender = firstText(e);
            eventLog(241, {sender, withoutForgedSender(lineText(e), sender)}, kRoomTextColour);
            break;
        }
        case 34: userRecords(e); break;
        case 35: eventLog(288); break;
        case 36: eventLog(289); break;
        case 37: if (pending == 14 && screen != SCREEN_ROOMS) eventLog(290); break;
        // Returning 0 makes these look like no event at all to the poll callbacks.
        case 38: case 39: case 40: case 42: case 43: return 0;
        default: break;
    }
    return e.code;
}

bool takeNextEvent(tRavixEvent& e) {
    // Kept events are older than anything still waiting in the client, so taking them first
    // preserves the order.
    if (!keptEvents.empty()) {
        e = keptEvents.front();
        keptEvents.pop_front();
        return true;
    }
    return menuNetwork->nextOnlineEvent(e) != 0;
}

}  // namespace

void writeChatLog(bool room, const char* text, uint16_t colour) {
    if (room && roomChatLog && roomScreen()) {
        roomChatLog->addText(text, colour);
        return;
    }
    ensureChatLog();
    // An empty line still takes its place in the log.
    chatLog.addText(text[0] ? text : " ", colour);
}

// The arguments are copied as they are, so a '%' inside a player's name is not read as a place.
// "%s: %d%%" with "Ann" and "5" gives "Ann: 5%". Surplus arguments are ignored, and a '%' before
// any other character stays in the text.
std::string onlineText(int n, std::initializer_list<std::string> args) {
    const char* format = menuText(n);
    std::string out;
    auto next = args.begin();
    for (const char* p = format; *p; ++p) {
        if (p[0] == '%' && p[1] == '%') {
            out += '%', ++p;
        } else if (p[0] == '%' && (p[1] == 's' || p[1] == 'd')) {
            if (next != args.end()) out += *next++;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

std::string localDateText(int64_t fileTime) {
    constexpr int64_t kUnixFrom1601 = 11644473600LL;
    // The division turns 100-ns units into whole seconds: 116444736000000000 becomes 11644473600,
    // which is 0 in Unix time, the start of 1970 in UTC.
    const std::time_t seconds = std::time_t(fileTime / 10'000'000 - kUnixFrom1601);
    std::tm local = {};
    // A zero or negative time, or one that cannot be converted, shows as a dash.
    if (fileTime <= 0 || !localtime_r(&seconds, &local)) return "-";
    char text[40];
    std::strftime(text, sizeof text, "%d/%m/%Y %H:%M", &local);
    return text;
}

int keptOnlineEvents() { return int(keptEvents.size()); }

void layOutChatLog() {
    tTextLogInit init;
    // Insets the log by 2 from the area's corner and takes 3 off its width and height.
    init.x = c16(494) + 2, init.y = c16(495) + 2, init.w = c16(504) - 3, init.h = c16(505) - 3;
    init.font = 0, init.track = 192, init.downArrow = 191, init.upArrow = 190;
    init.knobW = c16(258), init.knobH = c16(259), init.knobSprite = c32(1);
    init.entrySize = 192, init.capacity = 256;
    chatLog.init(init);
}

// Handles at most one event per call. 0 can mean that the service is unavailable, that nothing was
// waiting, or that handleEvent hid the event.
int32_t pumpOnlineEvents(cMenu&) {
    if (!appState.onlineAvailable) return 0;
    tRavixEvent e;
    if (!takeNextEvent(e)) return 0;
    return handleEvent(e);
}

int32_t loginPollCallback() {
    tRavixEvent e;
    // Asks the client directly instead of using takeNextEvent, which would hand back the events
    // this function has just put aside.
    if (!menuNetwork->takeEvent(e)) return -1;
    const int32_t code = e.code;
    if (code == RAVIXEV_LOGGED_IN) {
        std::memcpy(menuOnline.loginInfo, e.body, sizeof menuOnline.loginInfo);
        if (menu) menu->pendingRequest = 0;
        return 33;
    }
    if ((code >= 3 && code <= 6) || (code >= 8 && code <= 14)) {
        if (menu) menu->pendingRequest = 0;
        // Codes 3..6 become 35..38 and 8..14 become 40..46. Code 7 is left out and is kept for the
        // pump like other foreign events.
        return code + 32;
    }
    // Not the login's answer: the menu's pump shows it later.
    if (keptEvents.size() >= size_t(kKeptEvents)) keptEvents.pop_front();
    keptEvents.push_back(e);
    return -1;
}

int32_t onlinePollCallback() {
    if (!menu) return -1;
    const int32_t code = pumpOnlineEvents(*menu);
    if (code == 2) return 34;
    // The gaps at 14 and 18 keep the box open; for 18 handleEvent has already written the line.
    if ((code >= 3 && code <= 13) || (code >= 15 && code <= 17) || (code >= 19 && code <= 29)) return code + 32;
    // Shifted by 31 rather than 32, giving 66..68: with 32, code 37 would become 69, the answer
    // for a failed game socket.
    if (code >= 35 && code <= 37) return code + 31;
    if (code == RAVIXEV_GAME_SOCKET_FAILED) return 69;
    return -1;
}

namespace {

// The login name is preferred, with the local player name as the fallback when no login name is
// stored.
bool inSessionPlayers() { return menuNetwork->playerIdByName(menuOnline.loginName[0] ? menuOnline.loginName : appState.playerName) != 0; }

}  // namespace

// Success does not come from an event: 60 is returned once the player's own name is found among
// the session's players. A failure event taken in the same poll wins over that check.
int32_t createGamePollCallback() {
    const int32_t code = menu ? pumpOnlineEvents(*menu) : 0;
    if (code == RAVIXEV_TIMED_OUT) return 45;
    if (code == RAVIXEV_GAME_SOCKET_FAILED) return 69;
    return inSessionPlayers() ? 60 : -1;
}

// Works like createGamePollCallback, with three more event codes that end the wait: 9, 26 and 27
// become 41, 58 and 59. Other events are still handled by the pump, so chat lines keep appearing
// while the box is open.
int32_t joinGamePollCallback() {
    const int32_t code = menu ? pumpOnlineEvents(*menu) : 0;
    switch (code) {
        case 9: return 41;
        case RAVIXEV_TIMED_OUT: return 45;
        case 26: return 58;
        case 27: return 59;
        case RAVIXEV_GAME_SOCKET_FAILED: return 69;
        default: return inSessionPlayers() ? 60 : -1;
    }
}
