// One log line per offending peer, and one more once too many have offended.
#include "net/peer_offences.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/log_file.h"

void cPeerOffences::note(uint64_t peer, const std::string& peerText, const char* what) {
    count_ += 1;
    if (std::find(named_.begin(), named_.end(), peer) != named_.end()) return;
    if (named_.size() >= kMaxNamed) {
        if (!fullLogged_) logLine("%s: more peers send what is refused; they are not named\n", who_.c_str());
        fullLogged_ = true;
        return;
    }
    named_.push_back(peer);
    // A player's name comes from the peer: it cannot start a line of its own.
    std::string shown = peerText;
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    logLine("%s: dropped %s from %s (later ones from it are not logged)\n", who_.c_str(), what, shown.c_str());
}

std::string cPeerOffences::addressText(uint32_t address, uint16_t port) {
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", unsigned(address >> 24), unsigned(address >> 16 & 255),
                  unsigned(address >> 8 & 255), unsigned(address & 255));
    std::string out = text;
    if (port != 0) out += ":" + std::to_string(port);
    return out;
}
