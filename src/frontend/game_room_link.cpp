// The game room's link to the session: the communication library, with the
// map's file transfer riding on the same connection.
#include <memory>
#include <string>

#include "frontend/game_room.h"
#include "net/file_transfer.h"

namespace {

// Adapts the communication library to the room's link interface, forwarding calls to a library
// looked up afresh on each call: the one given at construction, else the global communicationLib.
// With neither, those calls answer zero, null or CONN_NONE, or do nothing. The file transfer is
// built on first use over the same library, takes its turns inside receive(), and gets its
// messages through fileMessage().
class cCommunicationRoomLink final : public cRoomLink {
public:
    explicit cCommunicationRoomLink(cCommunicationLib* lib) : own_(lib) {}
    int32_t localPlayerId() override { return lib() ? lib()->localPlayerId() : 0; }
    int32_t connectionKind() override { return lib() ? lib()->connectionKind() : CONN_NONE; }
    int hostSession(const tHostSessionParams& params) override { return lib() ? lib()->hostSession(params) : 0; }
    int hostLobbySession(const char* playerName, int32_t maxPlayers) override {
        return lib() ? lib()->hostLobbySession(playerName, maxPlayers) : 0;
    }
    int updatePlayerList(tPlayerEntry* out) override { return lib() ? lib()->updatePlayerList(out) : 0; }
    int sendGuaranteed(int32_t to, const void* data, int32_t length) override {
        return lib() ? lib()->sendGuaranteed(to, data, length) : 0;
    }
    const uint8_t* receive(int32_t& sender, int32_t& length) override {
        if (!lib()) return nullptr;
        // Runs before each read, even one that finds nothing, so a transfer moves on while no
        // messages arrive.
        if (transfer_) transfer_->pumpFileTransfer();
        return lib()->receive(sender, length);
    }
    void setMaxPlayers(int32_t n) override {
        if (lib()) lib()->setMaxPlayers(n);
    }
    void closeSessionToJoin() override {
        if (lib()) lib()->closeSessionToJoin();
    }
    void setSessionStatus(int32_t word) override {
        if (lib()) lib()->setSessionStatus(word);
    }
    int startFileTransfer(int32_t peer, const char* path) override {
        if (!lib() || !path) return 0;
        // A transfer belongs to the library it was built on; when lib() has changed since, the
        // assignment destroys the old one.
        if (!transfer_ || owner_ != lib()) transfer_ = std::make_unique<cFileTransfer>(*lib()), owner_ = lib();
        const std::string whole = path;
        // maps/a.map gives folder maps and name a.map; a bare a.map gives folder "." and the whole
        // name.
        const size_t slash = whole.find_last_of('/');
        const std::string folder = slash == std::string::npos ? std::string(".") : whole.substr(0, slash);
        return transfer_->startFileTransfer(peer, folder, whole.substr(slash == std::string::npos ? 0 : slash + 1));
    }
    void cancelFileTransfer() override {
        if (transfer_) transfer_->cancelFileTransfer();
    }
    int32_t fileTransferState(int32_t* percent) override {
        return transfer_ ? transfer_->fileTransferState(percent) : FILESTATE_IDLE;
    }
    int fileMessage(int32_t sender, const uint8_t* data, int32_t length) override {
        // A 0 leaves the message to the room.
        return transfer_ && owner_ == lib() ? transfer_->handleFileMessage(sender, data, length) : 0;
    }

private:
    cCommunicationLib* lib() const { return own_ ? own_ : communicationLib; }
    cCommunicationLib* own_ = nullptr;
    std::unique_ptr<cFileTransfer> transfer_;
    cCommunicationLib* owner_ = nullptr;
};

}  // namespace

// A null lib makes the link follow communicationLib, even when that is set later.
std::unique_ptr<cRoomLink> communicationRoomLink(cCommunicationLib* lib) {
    return std::make_unique<cCommunicationRoomLink>(lib);
}
