// Names the peers that send what the network code refuses (broken frames,
// floods, forged senders, session news from a player who is not the host):
// one log line per peer, so a player can see why a game misbehaves, and a
// flood or a crowd of forged addresses cannot fill the log.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class cPeerOffences {
public:
    // `who` opens each line ("LAN transport").
    explicit cPeerOffences(std::string who) : who_(std::move(who)) {}

    // Logs "who: dropped what from peer" the first time this peer offends;
    // later offences of the peer are counted, not logged. `peer` is any key
    // that tells peers apart (an address and port, a player id).
    void note(uint64_t peer, const std::string& peerText, const char* what);
    // Offences seen since the start, logged or not.
    uint64_t count() const { return count_; }
    // Starts over (a new session): every peer may be named again.
    void forget() {
        named_.clear();
        fullLogged_ = false;
    }

    // A key for an IPv4 address and port, and its text "a.b.c.d:port"
    // (without the port when it is 0).
    static uint64_t addressKey(uint32_t address, uint16_t port) { return uint64_t(address) << 16 | port; }
    static std::string addressText(uint32_t address, uint16_t port);

private:
    // How many peers are named before the rest are summed up in one line.
    static constexpr size_t kMaxNamed = 32;

    std::string who_;
    std::vector<uint64_t> named_;
    bool fullLogged_ = false;
    uint64_t count_ = 0;
};
