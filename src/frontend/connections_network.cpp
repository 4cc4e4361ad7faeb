// The menu's road to the communication library and the online client, and
// the game room's join and close as the menu sees them until the room
// installs its own.
#include <cstdlib>
#include <cstring>

#include "base/error_reporter.h"
#include "base/string_table.h"
#include "frontend/connections.h"

namespace {

cMenuNetwork liveNetwork;

// ---- Seam: the game room's join and close threads ------------------------
// The room installs these into roomLink. Until it does, a join cannot start
// (status 6, "no session") and a close is done here, at once.
int32_t unbuiltJoinState = -1;
void unbuiltStartJoin(const uint8_t*, const char*) { unbuiltJoinState = 6; }
void unbuiltCancelJoin(int) { unbuiltJoinState = 1; }
int32_t unbuiltJoinStatus() {
    const int32_t s = unbuiltJoinState;
    if (s == 1 || s == 6) unbuiltJoinState = -1;
    return s;
}
void unbuiltSetJoinStatus(int32_t status) { unbuiltJoinState = status; }
int32_t unbuiltZero() { return 0; }
void unbuiltTakeMapSummary() {}
int unbuiltStartClose() {
    if (communicationLib) {
        communicationLib->cancelSends();
        communicationLib->destroyLocalPlayer();
        communicationLib->closeSession();
    }
    return 1;
}
int unbuiltCloseRunning() { return 0; }
int32_t unbuiltClosePoll() { return 3; }
int32_t unbuiltCoopWait() { return 1; }
int unbuiltSendChat(const char*) { return 0; }
int unbuiltSendPrivate(const char*, const char*) { return 0; }
// ---- End of seam -----------------------------------------------------------

}  // namespace

tRoomLink unbuiltRoomLink() {
    return {unbuiltStartJoin,    unbuiltCancelJoin,     unbuiltJoinStatus, unbuiltSetJoinStatus,
            unbuiltZero,         unbuiltZero,           unbuiltTakeMapSummary, unbuiltStartClose,
            unbuiltCloseRunning, unbuiltClosePoll,      unbuiltCoopWait,   unbuiltSendChat,
            unbuiltSendPrivate};
}
tRoomLink roomLink = unbuiltRoomLink();

cMenuNetwork* menuNetwork = &liveNetwork;

void cMenuNetwork::availableProviders(int32_t table[8]) {
    if (communicationLib) communicationLib->availableProviders(table);
    else std::memset(table, 0, 8 * sizeof(int32_t));
}
int cMenuNetwork::openConnection(int32_t kind, const void* address) {
    return communicationLib ? communicationLib->openConnection(kind, address) : 0;
}
int cMenuNetwork::enumSessions(tSessionEntry* out) { return communicationLib ? communicationLib->enumSessions(out) : -1; }
int cMenuNetwork::nextOnlineEvent(tRavixEvent& event) {
    return communicationLib ? communicationLib->nextOnlineEvent(event) : 0;
}
int32_t cMenuNetwork::playerIdByName(const char* name) {
    if (!communicationLib) return 0;
    // Over the online service the table learns the game's new players here.
    communicationLib->updatePlayerList(nullptr);
    return communicationLib->playerIdByName(name);
}
int cMenuNetwork::reinitialise() {
    if (!communicationLib) return 0;
    uint8_t id[16];
    std::memcpy(id, communicationLib->applicationId(), sizeof id);
    return communicationLib->init(id, ravixClientLib, 0, 16);
}
int cMenuNetwork::lobbyLaunchInfo(char name[40], int32_t* isHost) {
    return communicationLib ? communicationLib->lobbyLaunchInfo(name, isHost) : 0;
}
void cMenuNetwork::setSessionStatus(int32_t word) {
    if (communicationLib) communicationLib->setSessionStatus(word);
}
int32_t cMenuNetwork::connectionKind() { return communicationLib ? communicationLib->connectionKind() : CONN_NONE; }
void cMenuNetwork::applicationId(uint8_t out[16]) {
    if (communicationLib) std::memcpy(out, communicationLib->applicationId(), 16);
    else std::memset(out, 0, 16);
}
bool cMenuNetwork::hasOnlineClient() { return ravixClientLib != nullptr; }
int cMenuNetwork::postRequest(const tRavixRequest& request) {
    return ravixClientLib ? ravixClientLib->postRequest(request) : 0;
}
int cMenuNetwork::takeEvent(tRavixEvent& event) { return ravixClientLib ? ravixClientLib->takeEvent(event) : 0; }
int cMenuNetwork::isLoggedIn() { return ravixClientLib ? ravixClientLib->isLoggedIn() : 0; }
int32_t cMenuNetwork::pendingType() { return ravixClientLib ? ravixClientLib->pendingType() : 0; }
int32_t cMenuNetwork::gameId() { return ravixClientLib ? ravixClientLib->gameId() : 0; }
void cMenuNetwork::gameDescription(uint8_t out[kGameDescriptionBytes]) {
    if (ravixClientLib) ravixClientLib->gameDescription(out);
    else std::memset(out, 0, kGameDescriptionBytes);
}
int cMenuNetwork::userList(std::vector<tRavixUser>& out) {
    out.clear();
    return ravixClientLib ? ravixClientLib->userList(out) : 0;
}
int cMenuNetwork::gameList(std::vector<tRavixGame>& out) {
    out.clear();
    return ravixClientLib ? ravixClientLib->gameList(out) : 0;
}
void cMenuNetwork::resetSession() {
    if (ravixClientLib) ravixClientLib->resetSession();
}

// The game's own texts (its "[STRING]" table) for the fatal ends of the menu.
[[noreturn]] void fatalMenuError(int gameString) {
    const char* text = strings ? (*strings)[gameString] : "The connection cannot be closed.";
    if (errorReporter) errorReporter->fatal(text);
    std::abort();
}
