// The menu's requests to the online service: logging in (registering an
// unknown account), logging out, the chat room's commands and lines, the
// game room's private lines, rooms, games and the user list.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "base/app_state.h"
#include "base/byte_codec.h"
#include "base/player_settings.h"
#include "engine/hotspot_lib.h"
#include "frontend/connections.h"
#include "frontend/menu.h"
#include "frontend/menu_objects.h"
#include "frontend/profiles.h"
#include "frontend/text_log.h"
#include "frontend/widget_support.h"
#include "platform/text.h"

namespace {

// Number of the hotspot whose edit buffer holds the typed login password; clearPasswordField
// empties it.
constexpr int kLoginPasswordField = 39;
constexpr uint16_t kEchoColour = 0x0700, kOwnLineColour = 0x0596, kPrivateColour = 0x071C;

// Copies at most field - 1 bytes and fills the rest with zeros, so the field is terminated and
// keeps nothing of an earlier text. A text of 20 characters in a field of 16 becomes 15 characters
// and one zero. The text must not be null, and the caller must keep at + field inside the
// request's bytes.
void putText(tRavixRequest& r, int at, const char* text, size_t field) {
    const size_t n = std::min(std::strlen(text), field - 1);
    std::memcpy(r.bytes + at, text, n);
    std::memset(r.bytes + at + n, 0, field - n);
}

// There is one shared request. The reference returned here points at menuOnline.request, so the
// next newRequest overwrites what an earlier caller was filling.
tRavixRequest& newRequest(int32_t type) {
    menuOnline.request = makeRavixRequest(type);
    return menuOnline.request;
}

// The kept copy holds no password once the request is handed over.
void wipePasswordBytes(tRavixRequest& r) {
    // The type decides where the password lies, so it is read back from the request itself and the
    // wipe needs no help from the builder.
    const int32_t type = ravixRequestType(r);
    if (type == RAVIXREQ_LOGIN || type == RAVIXREQ_REGISTER || type == 10 || type == 14 || type == 15)
        std::memset(r.bytes + kReqPasswordAt, 0, 16);
    // A join-game request begins with its password, at byte 4, where requestJoinGame puts it; the
    // other types listed above keep theirs at kReqPasswordAt.
    if (type == RAVIXREQ_JOIN_GAME) std::memset(r.bytes + 4, 0, 16);
}

// Hands the built request over; 1 taken.
int handOver(cMenu& m) {
    // The order matters: the post must see the password, lastRequest is copied only when the
    // request is taken, and both copies are wiped last. The wipe also follows a refusal, so a
    // refused request has to be built again before another try. After a refusal, pendingRequest
    // keeps its earlier value.
    tMenuOnline& o = menuOnline;
    const int taken = menuNetwork->postRequest(o.request);
    if (taken) {
        o.lastRequest = o.request;
        m.pendingRequest = ravixRequestType(o.request);
    }
    wipePasswordBytes(o.lastRequest);
    wipePasswordBytes(o.request);
    return taken;
}

void clearPasswordField() {
    if (tHotspot* h = hot(kLoginPasswordField); h && h->editBuffer) std::memset(h->editBuffer, 0, size_t(h->editCapacity));
}

// The password can sit in three places: the login record, the box's typed text with its edit
// buffer, and the login page's field. loginOnline calls this on every way out.
void forgetPasswords(cMenu& m) {
    std::memset(menuOnline.loginPassword, 0, sizeof menuOnline.loginPassword);
    forgetTypedPassword(m);
    clearPasswordField();
}

void showText(cMenu& m, const std::string& text) { m.messageBox(text.c_str(), 3, nullptr); }

tPlayerSettings* onlineSettings() { return menuHooks.playerSettings ? menuHooks.playerSettings() : nullptr; }

void writeLoginSummary() {
    const tMenuOnline& o = menuOnline;
    chatLog.clear();
    // The two halves go through uint32_t so that a low half with its top bit set is not
    // sign-extended over the high half. With loginInfo[0] = -1 and loginInfo[1] = 0 the stamp is
    // 4294967295, not -1. A stamp of zero has no date to show and gets text 234 instead.
    const int64_t stamp = int64_t(uint64_t(uint32_t(o.loginInfo[0])) | uint64_t(uint32_t(o.loginInfo[1])) << 32);
    if (stamp != 0) writeChatLog(false, onlineText(233, {localDateText(stamp)}).c_str(), kEchoColour);
    else writeChatLog(false, menuText(234), kEchoColour);
    // Texts 235, 236 and 237 take loginInfo[2], [3] and [4] in turn.
    for (int k = 0; k < 3; ++k)
        writeChatLog(false, onlineText(235 + k, {std::to_string(o.loginInfo[2 + k])}).c_str(), kEchoColour);
    writeChatLog(false, "", kEchoColour);
}

// Builds a login or register request from the kept name and password, and returns -1 when it is
// not taken, otherwise the result of the waiting box. handOver wipes the request, so a second pass
// needs loginPassword still in place.
int32_t postAndWaitLogin(cMenu& m, int32_t type) {
    tMenuOnline& o = menuOnline;
    tRavixRequest& r = newRequest(type);
    putText(r, kReqNameAt, o.loginName, 32);
    std::memcpy(r.bytes + kReqPasswordAt, o.loginPassword, 16);
    r.bytes[kReqByteAt] = uint8_t(appState.appLanguage);
    if (!handOver(m)) return -1;
    o.roomFilter = appState.appLanguage;
    return m.messageBox(menuText(231), 6, loginPollCallback);
}

}  // namespace

void forgetTypedPassword(cMenu& m) {
    std::memset(m.passwordText, 0, sizeof m.passwordText);
    if (tHotspot* h = hot(187); h && h->editBuffer) std::memset(h->editBuffer, 0, size_t(h->editCapacity));
}

// Turns the service's answer into LOGIN_OK, LOGIN_ASK_REGISTER or the number of the text to show.
// The same answer can mean opposite things: 37 on a login leads to the offer to register, but on a
// registration it is success, while 44 is success on a login and error text 269 on a registration.
// Unlisted answers share text 259 with answer 32.
int loginAnswer(int32_t answer, bool registering) {
    switch (answer) {
        case 33: return LOGIN_OK;
        case 37: return registering ? LOGIN_OK : LOGIN_ASK_REGISTER;
        case 38: return registering ? LOGIN_OK : 264;
        case 41: return registering ? LOGIN_OK : 266;
        case 44: return registering ? 269 : LOGIN_OK;
        case 32: return 259;
        case 35: return 262;
        case 36: return 263;
        case 40: return 265;
        case 42: return 268;
        case 43: return 267;
        case 45: return 260;
        case 46: return 261;
        default: return 259;
    }
}

// Returns 1 once logged in and 0 on every other end, after showing the reason unless the player
// stopped it. The checks run from cheapest to last: client present, profile selected, password
// long enough; only then is anything sent.
int loginOnline(cMenu& m) {
    tMenuOnline& o = menuOnline;
    if (!appState.onlineAvailable || !menuNetwork->hasOnlineClient()) {
        forgetPasswords(m);
        return showText(m, menuText(228)), 0;
    }
    char name[32];
    // The whole field is copied and its last byte forced to zero, so the name is terminated even
    // if all 32 bytes were filled.
    std::memcpy(name, o.loginName, sizeof name);
    name[31] = 0;
    if (!selectProfile(m.profiles, name, 1)) {
        forgetPasswords(m);
        return showText(m, menuText(229)), 0;
    }
    std::snprintf(o.loginName, sizeof o.loginName, "%s", name);
    if (tPlayerSettings* s = onlineSettings()) s->connectionKind = CONNECTION_ONLINE;
    // Passwords shorter than four characters are refused here, before any request. The length is
    // bounded by the array, so a password filling it without a zero is still measured correctly.
    if (strnlen(o.loginPassword, sizeof o.loginPassword) < 4) {
        forgetPasswords(m);
        return showText(m, onlineText(230, {"4"})), 0;
    }
    int32_t type = RAVIXREQ_LOGIN;
    // Runs at most twice: the first pass logs in, and a second one registers if the player agrees.
    // loginAnswer cannot return LOGIN_ASK_REGISTER for a registration, so there is no third pass.
    for (;;) {
        const int32_t answer = postAndWaitLogin(m, type);
        if (answer < 0) {
            forgetPasswords(m);
            return showText(m, menuText(258)), 0;
        }
        // Cancel comes from the box, not from the service, so it is taken out before loginAnswer,
        // whose default case would report it as an error.
        if (answer == BOX_CANCEL) {
            menuNetwork->resetSession();
            forgetPasswords(m);
            return 0;
        }
        const int outcome = loginAnswer(answer, type == RAVIXREQ_REGISTER);
        if (outcome == LOGIN_ASK_REGISTER) {
            // The question names the account; the password is never shown.
            const std::string question = onlineText(232, {o.loginName, std::string(std::strlen(o.loginPassword), '*')});
            // The password is forgotten only on refusal; after a yes the next pass copies it into
            // the register request.
            if (m.messageBox(question.c_str(), 1, nullptr) != BOX_YES) return forgetPasswords(m), 0;
            type = RAVIXREQ_REGISTER;
            continue;
        }
        forgetPasswords(m);
        if (outcome != LOGIN_OK) return showText(m, menuText(outcome)), 0;
        writeLoginSummary();
        return 1;
    }
}

// Returns 0 when nobody is logged in or the request is not taken, and then leaves the name fields
// alone. Once the request is taken, the name and passwords are cleared whatever the waiting box
// returned.
int logoutOnline(cMenu& m) {
    if (!menuNetwork->isLoggedIn()) return 0;
    newRequest(RAVIXREQ_LOGOUT);
    if (!handOver(m)) return writeChatLog(false, menuText(258), kEchoColour), 0;
    m.messageBox(menuText(238), 6, onlinePollCallback);
    std::memset(menuOnline.loginName, 0, sizeof menuOnline.loginName);
    if (tHotspot* h = hot(38); h && h->editBuffer) std::memset(h->editBuffer, 0, size_t(h->editCapacity));
    forgetPasswords(m);
    return 1;
}

// ---- Chat commands ----------------------------------------------------------

namespace {

enum ArgShape { ARGS_NONE, ARGS_USER_TEXT, ARGS_NAME, ARGS_WORD16, ARGS_NAME_WORD, ARGS_TWO_WORDS, ARGS_NAME_PASSWORD };

// One chat command. firstWord to lastWord is an inclusive range of menu texts, each an accepted
// spelling; request is the type to build, and error the text shown when the arguments do not fit
// the shape. The entry {300, 303, 6, ARGS_USER_TEXT, 346} accepts texts 300 to 303, builds request
// 6 and complains with text 346.
struct tChatCommand {
    int firstWord, lastWord, request;
    ArgShape shape;
    int error;
};
constexpr tChatCommand kChatCommands[] = {
    {340, 343, 5, ARGS_NONE, 357},          {300, 303, 6, ARGS_USER_TEXT, 346},
    {304, 307, 7, ARGS_NAME, 347},          {308, 311, 11, ARGS_WORD16, 348},
    {312, 315, 22, ARGS_NONE, 349},         {316, 319, 23, ARGS_NAME_WORD, 350},
    {320, 321, 8, ARGS_TWO_WORDS, 351},     {322, 323, 9, ARGS_TWO_WORDS, 352},
    {324, 327, 10, ARGS_NAME_PASSWORD, 353}, {328, 331, 14, ARGS_NAME_PASSWORD, 354},
    {332, 335, 15, ARGS_NAME_PASSWORD, 355}, {336, 339, 12, ARGS_NAME, 356},
};
constexpr int kHelpFirst = 344, kHelpLast = 345;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Splits off the first word; `rest` starts at the next word.
std::string firstWord(const char* line, const char** rest) {
    // For "  ab  c d" the word is "ab" and the rest is "c d". A blank line gives an empty word and
    // a rest at the terminator. The rest points into the line itself, so it lives only as long as
    // the line does.
    const char* p = line;
    while (*p && isBlank(*p)) ++p;
    const char* start = p;
    while (*p && !isBlank(*p)) ++p;
    std::string word(start, size_t(p - start));
    while (*p && isBlank(*p)) ++p;
    *rest = p;
    return word;
}

// Each firstWord call also skips the blanks after the word, so trailing blanks add no empty entry.
// Leading blanks alone would add one; fillArguments passes a rest that already starts at a word or
// is empty.
std::vector<std::string> words(const char* text) {
    std::vector<std::string> out;
    const char* p = text;
    while (*p) out.push_back(firstWord(p, &p));
    return out;
}

// Empty menu texts are skipped, so a spelling left blank in the table matches nothing.
bool matchesWords(const std::string& word, int first, int last) {
    for (int k = first; k <= last; ++k)
        if (menuText(k)[0] && plat::equalsIgnoringCase(word.c_str(), menuText(k))) return true;
    return false;
}

// The length must stay below the field size to leave room for the closing zero: a field of 32
// takes 1 to 31 characters. Checking first means putText never shortens a name or password
// silently.
bool fits(const std::string& s, size_t field) { return !s.empty() && s.size() < field; }

// Fills the request's arguments; false when they are missing, surplus or too long.
bool fillArguments(const tChatCommand& c, const char* rest, tRavixRequest& r) {
    const std::vector<std::string> w = words(rest);
    switch (c.shape) {
        case ARGS_NONE: return w.empty();
        case ARGS_NAME:
            if (w.size() != 1 || !fits(w[0], 32)) return false;
            return putText(r, 4, w[0].c_str(), 32), true;
        case ARGS_WORD16:
            if (w.size() != 1 || !fits(w[0], 16)) return false;
            return putText(r, 4, w[0].c_str(), 16), true;
        case ARGS_NAME_WORD:
            if (w.size() != 2 || !fits(w[0], 32) || !fits(w[1], 16)) return false;
            return putText(r, 4, w[0].c_str(), 32), putText(r, 36, w[1].c_str(), 16), true;
        case ARGS_TWO_WORDS:
            if (w.size() != 2 || !fits(w[0], 32) || !fits(w[1], 32)) return false;
            // The typed order is reversed in the request: the first word goes to byte 36 and the
            // second to byte 4.
            return putText(r, 36, w[0].c_str(), 32), putText(r, 4, w[1].c_str(), 32), true;
        case ARGS_NAME_PASSWORD:
            // The password may be left out, and is then sent as an empty field; a third word is an
            // error.
            if (w.empty() || w.size() > 2 || !fits(w[0], 32) || (w.size() == 2 && !fits(w[1], 16))) return false;
            putText(r, 4, w[0].c_str(), 32);
            putText(r, 36, w.size() == 2 ? w[1].c_str() : "", 16);
            // Request 15 also carries the room filter in byte 52, as requestCreateRoom sends it.
            if (c.request == 15) r.bytes[52] = uint8_t(menuOnline.roomFilter);
            return true;
        case ARGS_USER_TEXT: {
            const char* text = nullptr;
            // The text is taken from the raw rest and not from the split words, so the blanks
            // inside it survive. Unlike a name, a text over 511 characters is cut by putText
            // instead of being refused.
            const std::string user = firstWord(rest, &text);
            if (!fits(user, 32) || !*text) return false;
            putText(r, 4, user.c_str(), 32);
            putText(r, 36, text, 512);
            return true;
        }
    }
    return false;
}

const char* ownName() { return menuOnline.loginName[0] ? menuOnline.loginName : appState.playerName; }

// A negative user means the whole room; otherwise it is an index into menuOnline.users, the value
// refreshUserList gives each row. An index past the end is dropped without a message. The line is
// echoed only after the request is taken.
void chatToRoomOrUser(cMenu& m, const char* line, int32_t user) {
    if (user < 0) {
        tRavixRequest& r = newRequest(RAVIXREQ_TEXT_TO_ROOM);
        putText(r, 36, line, 512);
        if (!handOver(m)) return writeChatLog(false, menuText(258), kEchoColour);
        return writeChatLog(false, onlineText(241, {ownName(), line}).c_str(), kOwnLineColour);
    }
    const std::vector<tRavixUser>& users = menuOnline.users;
    if (size_t(user) >= users.size()) return;
    const tRavixUser& to = users[size_t(user)];
    char name[32];
    // The precision bounds the read to the name field, which need not end in a zero, and snprintf
    // cuts the copy to 31 characters.
    std::snprintf(name, sizeof name, "%.*s", int(sizeof to.name), to.name);
    // A user whose machine answers directly takes the line from ours.
    tRavixRequest& r = newRequest(to.peerState == 1 ? RAVIXREQ_TEXT_TO_USER : 6);
    putText(r, 4, name, 32);
    putText(r, 36, line, 512);
    if (!handOver(m)) return writeChatLog(false, menuText(258), kEchoColour);
    writeChatLog(false, onlineText(243, {name, line}).c_str(), kPrivateColour);
}

}  // namespace

// Tries the line as help, then as a command from the table, then as an unknown command if it
// starts with '#', and otherwise sends it as chat. The '#' test must follow the table, or it would
// swallow known commands with that sign. The result is 1 in every case.
int handleChatLine(cMenu& m, const char* line, int32_t user) {
    const char* rest = nullptr;
    const std::string word = firstWord(line, &rest);
    if (word.empty()) return 1;
    if (matchesWords(word, kHelpFirst, kHelpLast)) {
        writeChatLog(false, line, kEchoColour);
        for (int k = 358; k <= 369; ++k) writeChatLog(false, menuText(k), kOwnLineColour);
        return 1;
    }
    for (const tChatCommand& c : kChatCommands) {
        if (!matchesWords(word, c.firstWord, c.lastWord)) continue;
        tRavixRequest& r = newRequest(c.request);
        if (!fillArguments(c, rest, r)) {
            // The shared request was already given the command's type, so it is reset to type 0
            // when the arguments are refused.
            menuOnline.request = makeRavixRequest(0);
            return writeChatLog(false, menuText(c.error), kEchoColour), 1;
        }
        // The echo shows what was typed; a password argument is not shown.
        const bool secret = c.shape == ARGS_NAME_PASSWORD || c.request == 11 || c.request == 23;
        writeChatLog(false, secret ? word.c_str() : line, kEchoColour);
        if (!handOver(m)) writeChatLog(false, menuText(258), kEchoColour);
        return 1;
    }
    if (word[0] == '#') return writeChatLog(false, menuText(240), kEchoColour), 1;
    chatToRoomOrUser(m, line, user);
    return 1;
}

// In the game room only the private-line command, texts 300 to 303, is recognised; a line starting
// with any other command word goes out as ordinary chat.
void handleRoomChatLine(cMenu& m, const char* line) {
    const char* rest = nullptr;
    const std::string word = firstWord(line, &rest);
    if (!matchesWords(word, 300, 303)) {
        if (roomLink.sendChat && !roomLink.sendChat(line)) writeChatLog(true, menuText(258), kEchoColour);
        return;
    }
    const char* text = nullptr;
    const std::string name = firstWord(rest, &text);
    if (!fits(name, 32) || !*text) return writeChatLog(true, menuText(346), kEchoColour);
    // The line is echoed before it is sent, so a failure shows text 258 beneath it.
    writeChatLog(true, onlineText(243, {name, text}).c_str(), kPrivateColour);
    int sent = 0;
    // A logged-in player's private line goes through the online service as request 6; without a
    // login it goes through the room link. If neither can take it, sent stays 0.
    if (menuNetwork->isLoggedIn()) {
        tRavixRequest& r = newRequest(6);
        putText(r, 4, name.c_str(), 32);
        putText(r, 36, text, 512);
        sent = handOver(m);
    } else if (roomLink.sendPrivate) {
        sent = roomLink.sendPrivate(name.c_str(), text);
    }
    if (!sent) writeChatLog(true, menuText(258), kEchoColour);
}

// ---- Rooms ------------------------------------------------------------------

namespace {

// Shows the answer's text in a box that the online poll can also end.
int32_t showAnswer(cMenu& m, int32_t answer, std::initializer_list<std::pair<int32_t, int>> texts) {
    // A listed answer gives the result of the text's box, not the answer itself; an unlisted one
    // comes back unchanged. With {54, 270}, answer 54 shows text 270.
    for (const auto& [code, text] : texts)
        if (answer == code) return m.messageBox(menuText(text), 3, onlinePollCallback);
    return answer;
}

// Both texts are emptied before the box opens, so nothing from an earlier question is offered. The
// results stay in nameText and passwordText, and the caller must call forgetTypedPassword when
// done with them.
int32_t askNameAndPassword(cMenu& m, int text) {
    m.boxMode = 2;
    std::memset(m.nameText, 0, sizeof m.nameText);
    forgetTypedPassword(m);
    return m.messageBox(menuText(text), 4, onlinePollCallback);
}

}  // namespace

int32_t requestRoomList(cMenu& m, int32_t filter) {
    tRavixRequest& r = newRequest(13);
    r.bytes[4] = uint8_t(filter);
    menuOnline.roomFilter = filter;
    if (!handOver(m)) return writeChatLog(false, menuText(258), kEchoColour), BOX_CANCEL;
    return m.messageBox(menuText(244), 6, onlinePollCallback);
}

int32_t requestCreateRoom(cMenu& m, int32_t filter) {
    const int32_t asked = askNameAndPassword(m, 245);
    if (asked != BOX_OK) {
        forgetTypedPassword(m);
        // Result 45 is handed up unchanged so the caller can tell it from an ordinary cancel.
        return asked == 45 ? 45 : BOX_CANCEL;
    }
    tRavixRequest& r = newRequest(15);
    putText(r, 4, m.nameText, 32);
    putText(r, 36, m.passwordText, 16);
    r.bytes[52] = uint8_t(filter);
    forgetTypedPassword(m);
    if (!handOver(m)) return writeChatLog(false, menuText(258), kEchoColour), BOX_CANCEL;
    const int32_t answer = m.messageBox(menuText(239), 6, onlinePollCallback);
    return showAnswer(m, answer, {{54, 270}, {55, 271}});
}

// The index is a row value from fillRoomList: -1 is the room the player is already in and needs no
// request, -2 asks for a name and password, and the others index menuOnline.rooms.
int32_t requestJoinRoom(cMenu& m, int32_t index) {
    if (index == -1) return BOX_CANCEL;
    tRavixRequest& r = newRequest(14);
    if (index == -2) {
        const int32_t asked = askNameAndPassword(m, 246);
        if (asked != BOX_OK) {
            forgetTypedPassword(m);
            return asked == 45 ? 45 : BOX_CANCEL;
        }
        // The shared request is started afresh because the box ran between newRequest and this
        // point, with the online poll active.
        r = makeRavixRequest(14);
        putText(r, 4, m.nameText, 32);
        putText(r, 36, m.passwordText, 16);
        forgetTypedPassword(m);
    } else {
        if (index < 0 || index >= menuOnline.roomCount) return BOX_CANCEL;
        char name[32];
        std::snprintf(name, sizeof name, "%.*s", 31, reinterpret_cast<const char*>(menuOnline.rooms + index * kRoomEntryBytes));
        putText(r, 4, name, 32);
    }
    if (!handOver(m)) return writeChatLog(false, menuText(258), kEchoColour), BOX_CANCEL;
    const int32_t answer = m.messageBox(menuText(239), 6, onlinePollCallback);
    return showAnswer(m, answer, {{41, 266}, {53, 272}, {56, 273}, {68, 290}});
}

// Without a client both texts are empty, and fillRoomList then marks no room as the current one.
void cMenuNetwork::roomNames(char name[32], char text[32]) {
    if (ravixClientLib) return ravixClientLib->roomNames(name, text);
    name[0] = text[0] = 0;
}

void fillRoomList(cMenu&) {
    if (!listBox) return;
    listBox->clear();
    char current[32], text[32];
    menuNetwork->roomNames(current, text);
    for (int32_t i = 0; i < menuOnline.roomCount; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%.*s", 31, reinterpret_cast<const char*>(menuOnline.rooms + i * kRoomEntryBytes));
        // The room this player is in is entered without asking the service.
        const bool here = current[0] && plat::equalsIgnoringCase(name, current);
        listBox->add(name, here ? -1 : i);
    }
    // The row for typing a room's name is added even when there are no rooms, so row 0 always
    // exists for the selection below.
    listBox->add(menuText(247), -2);
    listBox->select(0);
    setHotState(44, HOT_UNAVAILABLE);
    markHot(44);
}

// ---- Games ------------------------------------------------------------------

int32_t requestCreateGame(cMenu& m, const char* name, const char* password, const char* mapTitle,
                          const uint8_t applicationId[16], int32_t maxPlayers, int32_t flag) {
    // Without a login there is nothing to announce, and BOX_OK lets the caller go on as if the
    // service had agreed.
    if (!menuNetwork->isLoggedIn()) return BOX_OK;
    tRavixRequest& r = newRequest(RAVIXREQ_CREATE_GAME);
    putText(r, 4, name, 32);
    putText(r, 36, password, 16);
    putText(r, 52, mapTitle, 28);
    std::memcpy(r.bytes + 80, applicationId, 16);
    r.bytes[96] = uint8_t(flag);
    r.bytes[97] = uint8_t(appState.gameSetup.campaignTrack);
    // The clamp keeps the count from wrapping in 16 bits: 70000 becomes 65535 instead of 4464, and
    // -1 becomes 0 instead of 65535.
    storeLe<uint16_t>(r.bytes + 98, uint16_t(std::clamp(maxPlayers, 0, 0xFFFF)));
    if (!handOver(m)) return BOX_CANCEL;
    // Remembered so that reportGameStatus does not send the same count again.
    menuOnline.lastReportedCount = maxPlayers;
    return m.messageBox(menuText(239), 6, createGamePollCallback);
}

int32_t requestJoinGame(cMenu& m, int32_t index, const char* password) {
    if (!menuNetwork->isLoggedIn()) return BOX_OK;
    if (index < 0 || size_t(index) >= menuOnline.sessions.size()) return BOX_CANCEL;
    tRavixRequest& r = newRequest(RAVIXREQ_JOIN_GAME);
    putText(r, 4, password, 16);
    storeLe<int32_t>(r.bytes + 20, menuOnline.sessions[size_t(index)].gameId);
    if (!handOver(m)) return BOX_CANCEL;
    return m.messageBox(menuText(239), 6, joinGamePollCallback);
}

namespace {

// Posts the status without waiting in a box; BOX_OK means only that the request was taken.
int32_t postGameStatus(cMenu& m, int32_t count, int32_t flag) {
    tRavixRequest& r = newRequest(18);
    storeLe<int32_t>(r.bytes + 4, menuNetwork->gameId());
    storeLe<uint16_t>(r.bytes + 8, uint16_t(std::clamp(count, 0, 0xFFFF)));
    menuNetwork->gameDescription(r.bytes + 10);
    // Written after the description so that the description cannot overwrite it. A negative flag,
    // as reportGameStatus passes, leaves the byte as it is.
    if (flag >= 0) r.bytes[54] = uint8_t(flag);
    return handOver(m) ? BOX_OK : BOX_CANCEL;
}

}  // namespace

int32_t announceGameStatus(cMenu& m, int32_t flag) {
    if (!menuNetwork->isLoggedIn()) return BOX_CANCEL;
    return postGameStatus(m, appState.sessionMaxPlayers, flag);
}

// Sends the count only when it has changed. While another request is pending, or when the post is
// refused, lastReportedCount stays as it was, so a later call with the same count tries again.
int32_t reportGameStatus(cMenu& m, int32_t count) {
    if (!menuNetwork->isLoggedIn()) return BOX_OK;
    if (menuNetwork->pendingType() != 0) return BOX_CANCEL;
    if (count == menuOnline.lastReportedCount) return BOX_OK;
    const int32_t answer = postGameStatus(m, count, -1);
    if (answer == BOX_OK) menuOnline.lastReportedCount = count;
    return answer;
}

// Only posts the request; waitLeaveGame does the waiting. The chat log is cleared before the post,
// so it is empty even if the request is refused.
int32_t requestLeaveGame(cMenu& m) {
    if (!menuNetwork->isLoggedIn() || menuNetwork->gameId() == 0) return BOX_CANCEL;
    chatLog.clear();
    tRavixRequest& r = newRequest(RAVIXREQ_LEAVE_GAME);
    storeLe<int32_t>(r.bytes + 4, menuNetwork->gameId());
    return handOver(m) ? BOX_OK : BOX_CANCEL;
}

int32_t waitLeaveGame(cMenu& m) {
    // If the leave request is no longer pending, there is nothing to wait for.
    if (menuNetwork->pendingType() != RAVIXREQ_LEAVE_GAME) return BOX_OK;
    const int32_t answer = m.messageBox(menuText(239), 6, onlinePollCallback);
    return answer == BOX_CANCEL || answer == 45 ? answer : BOX_OK;
}

// ---- The chat room's user list ------------------------------------------------

namespace {

// Compares position by position, so the same users in another order count as a change.
bool sameUsers(const std::vector<tRavixUser>& a, const std::vector<tRavixUser>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::strncmp(a[i].name, b[i].name, 32) != 0 || a[i].status != b[i].status || a[i].gameId != b[i].gameId ||
            a[i].peerState != b[i].peerState)
            return false;
    return true;
}

}  // namespace

void refreshUserList(cMenu&) {
    tMenuOnline& o = menuOnline;
    const int32_t now = menuNow();
    // The second test covers a clock that has gone back: with a last refresh at 5000 and now at
    // 100, the difference is negative and would otherwise block refreshing until the clock caught
    // up.
    if (now - o.usersRefreshed < kSessionRefreshTicks && now >= o.usersRefreshed) return;
    o.usersRefreshed = now;
    std::vector<tRavixUser> users;
    menuNetwork->userList(users);
    // An unchanged list returns here, leaving the rows and the player's selection untouched.
    if (sameUsers(users, o.users)) return;
    o.users = users;
    if (!listBox) return;
    char kept[96] = {};
    // The selection is kept by name, since a user's index can shift when others come or go. If the
    // name has gone, the first row is selected instead.
    listBox->getSelected(kept);
    listBox->clear();
    for (size_t i = 0; i < o.users.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%.*s", 31, o.users[i].name);
        listBox->add(name, int32_t(i));
    }
    if (o.users.empty()) {
        for (int n : {198, 199}) setHotState(n, HOT_UNAVAILABLE), markHot(n);
        return;
    }
    if (listBox->selectText(kept) < 0) listBox->select(0);
    char selected[96] = {};
    listBox->getSelected(selected);
    setHotState(198, HOT_NORMAL);
    // Hotspot 199 is unavailable while the player's own name is selected, compared without regard
    // to case.
    setHotState(199, plat::equalsIgnoringCase(selected, ownName()) ? HOT_UNAVAILABLE : HOT_NORMAL);
    markHot(198), markHot(199);
}
