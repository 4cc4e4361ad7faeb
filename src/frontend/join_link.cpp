// The menu's road to the join, the close and the co-op wait of its game
// room: what the session screens call through roomLink.
#include <cstring>

#include "base/app_state.h"
#include "frontend/connections.h"
#include "frontend/game_room.h"
#include "frontend/join.h"

namespace {

void linkStartJoin(const uint8_t* sessionId, const char* password) {
    cRoomJoin* join = menuRoomJoinWithFiles();
    if (!join) return;
    // The lobby's session has no listed id.
    const uint8_t none[16] = {};
    join->startJoin(sessionId ? sessionId : none, password);
}

void linkCancelJoin(int wait) {
    if (cRoomJoin* join = menuRoomJoin()) join->cancelJoin(wait);
}

// While the thread runs the screens see it running: its result counts once
// the thread has ended (it writes the result just before it clears its handle).
int32_t linkJoinStatus() {
    if (!gameRoom) return JOIN_NONE;
    const int32_t status = gameRoom->joinStatus.load();
    if (!gameRoom->joinThread.load()) return status;
    return status == JOIN_DOWNLOADING ? JOIN_DOWNLOADING : JOIN_RUNNING;
}

// Only the thread writes the status while it runs: a screen's reset then
// waits for the thread's own result (a cancel without waiting reports 1).
void linkSetJoinStatus(int32_t status) {
    if (gameRoom && !gameRoom->joinThread.load()) gameRoom->joinStatus = status;
}

int32_t linkDownloadPercent() { return gameRoom ? gameRoom->downloadPercent.load() : 0; }
int32_t linkPlayIntro() { return gameRoom ? gameRoom->playIntro : 0; }

void linkTakeMapSummary() {
    if (gameRoom) appState.mapInfo = gameRoom->map;
}

// Without a menu (and its room) the session is closed at once, here.
int linkStartClose() {
    cRoomJoin* join = menuRoomJoin();
    if (!join) {
        cCommunicationSession().closeSession();
        return 1;
    }
    join->startClose();
    return join->closeStatus.load() == CLOSE_NOT_STARTED ? 0 : 1;
}

int linkCloseRunning() {
    return gameRoom && (gameRoom->closeThread.load() || gameRoom->closeStatus.load() == CLOSE_RUNNING) ? 1 : 0;
}

int32_t linkClosePoll() {
    if (!menuRoomJoin()) return 3;  // closed at once
    return closePollCallback();
}

int32_t linkCoopWait() {
    cRoomJoin* join = menuRoomJoinWithFiles();
    return join ? join->pumpCoopWait() : COOP_HOST_GONE;
}

int linkSendChat(const char* text) { return gameRoom ? gameRoom->sendChat(text) : 0; }
int linkSendPrivate(const char* name, const char* text) { return gameRoom ? gameRoom->sendPrivate(name, text) : 0; }

}  // namespace

tRoomLink joinRoomLink() {
    return {linkStartJoin,       linkCancelJoin,   linkJoinStatus, linkSetJoinStatus, linkDownloadPercent,
            linkPlayIntro,       linkTakeMapSummary, linkStartClose, linkCloseRunning, linkClosePoll,
            linkCoopWait,        linkSendChat,     linkSendPrivate};
}
