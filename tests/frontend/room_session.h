// A scripted session for the game room's tests: the players present, what
// the room sent, and what arrives for it.
#pragma once
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "base/byte_codec.h"
#include "frontend/game_room.h"

struct SentMessage {
    int32_t to;
    std::vector<uint8_t> bytes;
    // The first four bytes hold the code in little-endian order; a shorter message gives 0.
    int32_t code() const { return bytes.size() >= 4 ? loadLe<int32_t>(bytes.data()) : 0; }
};

// The state shared by a test and the link: the test fills the players and the inbox and reads back
// what the room sent, hosted or offered. It must outlive each link made on it.
struct RoomSession {
    int32_t localId = 1;
    int32_t kind = CONN_LAN;
    int hostResult = 1;
    std::vector<tPlayerEntry> players;
    std::vector<SentMessage> sent;
    std::deque<std::pair<int32_t, std::vector<uint8_t>>> inbox;
    tHostSessionParams hosted;
    int32_t maxPlayers = -1;
    int closedToJoin = 0;
    std::string offered;  // the file offered to the joiners
    int cancels = 0;
    // Owns the bytes of the message last taken, so the pointer given out by receive holds until
    // the next message is taken.
    std::vector<uint8_t> current;
    // Players the session's table learns only as the next message is taken
    // (a player's arrival notice can come before the table has it).
    std::vector<tPlayerEntry> arriving;

    void add(const char* name, int32_t id) {
        tPlayerEntry e{};
        std::snprintf(e.name, sizeof e.name, "%s", name);
        e.id = id;
        players.push_back(e);
    }
    void arrive(int32_t from, std::vector<uint8_t> bytes) { inbox.emplace_back(from, std::move(bytes)); }
    // Puts the four-byte code in front of the body: a code with the body {1} arrives as five
    // bytes.
    void arriveCode(int32_t from, int32_t code, std::vector<uint8_t> body = {}) {
        std::vector<uint8_t> m(4);
        storeLe<int32_t>(m.data(), code);
        m.insert(m.end(), body.begin(), body.end());
        arrive(from, m);
    }
    // Builds a notice of fixed size with the kind at byte 0, the id at byte 4 and the name from
    // byte 8, cut to 31 characters. It is queued with sender 0 rather than a player's id.
    void notice(int32_t kind, int32_t id, const char* name = "") {
        std::vector<uint8_t> m(static_cast<size_t>(kTransportNamedNoticeBytes));
        storeLe<int32_t>(m.data(), kind);
        storeLe<int32_t>(m.data() + 4, id);
        std::snprintf(reinterpret_cast<char*>(m.data() + 8), 32, "%s", name);
        arrive(0, m);
    }
    std::vector<int32_t> codesTo(int32_t to) const {
        std::vector<int32_t> out;
        for (const SentMessage& m : sent)
            if (m.to == to) out.push_back(m.code());
        return out;
    }
};

class ScriptedLink final : public cRoomLink {
public:
    explicit ScriptedLink(RoomSession& s) : s_(s) {}
    int32_t localPlayerId() override { return s_.localId; }
    int32_t connectionKind() override { return s_.kind; }
    int hostSession(const tHostSessionParams& params) override {
        s_.hosted = params;
        return s_.hostResult;
    }
    int hostLobbySession(const char*, int32_t) override { return 0; }
    // A null table asks for the count only; otherwise the table must have room for every player in
    // the session.
    int updatePlayerList(tPlayerEntry* out) override {
        if (out) std::copy(s_.players.begin(), s_.players.end(), out);
        return int(s_.players.size());
    }
    // Copies the bytes, so the caller may reuse its buffer while the test still reads the message.
    int sendGuaranteed(int32_t to, const void* data, int32_t length) override {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        s_.sent.push_back({to, std::vector<uint8_t>(p, p + length)});
        return 1;
    }
    // Null means that no message is waiting. Players listed as arriving join the table only when a
    // message is taken, so before this call the table does not have them.
    const uint8_t* receive(int32_t& sender, int32_t& length) override {
        if (s_.inbox.empty()) return nullptr;
        s_.players.insert(s_.players.end(), s_.arriving.begin(), s_.arriving.end());
        s_.arriving.clear();
        sender = s_.inbox.front().first;
        s_.current = std::move(s_.inbox.front().second);
        s_.inbox.pop_front();
        length = int32_t(s_.current.size());
        // Gives an empty message storage too, so its data pointer is not null and is not mistaken
        // for an empty inbox.
        s_.current.reserve(1);
        return s_.current.data();
    }
    void setMaxPlayers(int32_t n) override { s_.maxPlayers = n; }
    void closeSessionToJoin() override { s_.closedToJoin = 1; }
    void setSessionStatus(int32_t) override {}
    int startFileTransfer(int32_t peer, const char* path) override {
        // Only an offer to peer 0 is noted; a transfer to a single player succeeds without
        // changing offered.
        if (peer == 0) s_.offered = path;
        return 1;
    }
    void cancelFileTransfer() override { ++s_.cancels; }
    int32_t fileTransferState(int32_t*) override { return 0; }
    int fileMessage(int32_t, const uint8_t*, int32_t) override { return 0; }

private:
    RoomSession& s_;
};
