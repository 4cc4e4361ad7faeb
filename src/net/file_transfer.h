// One file sent to several players at once, or received from one player, over
// the game's own connection: numbered 256-byte blocks, at most 24 in flight,
// each sent again after 3 s without acknowledgement; a receiver is given up
// after 10 sends of one block (a send the transport refused counts), and a
// receiver gives up after 30 s without a block. Every received message is
// offered to `handleFileMessage` first; it consumes the file-transfer codes
// (-6..-1) and passes everything else on.
//
// Everything a peer sends is checked before use: the size, the blocks and a
// cancel count only from the peer the file comes from; the size is bounded by
// a setting; a block index must name a block of the file and a block fills at
// most what is left of it; a message of the wrong length changes nothing. The
// file is written only whole, under a plain name in the caller's folder.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "net/protocol_transport.h"
#include "platform/clock.h"

enum : int32_t {
    FILESTATE_IDLE = 0,
    FILESTATE_RECEIVING = 1,
    FILESTATE_SENDING = 2,
    FILESTATE_DONE = 3,
    FILESTATE_FAILED = 4,
};

// Message codes (little-endian int32 first).
enum : int32_t {
    FILEMSG_REQUEST = -1,  // receiver to sender, guaranteed, 4 bytes
    FILEMSG_SIZE = -2,     // sender to receiver, guaranteed, 8 bytes: int32 size
    FILEMSG_READY = -3,    // receiver to sender, guaranteed, 4 bytes
    FILEMSG_BLOCK = -4,    // sender to receiver, unreliable, 8 + n: int32 index, data
    FILEMSG_ACK = -5,      // receiver to sender, unreliable, 8 bytes: int32 index
    FILEMSG_CANCEL = -6,   // either way, guaranteed, 4 bytes
};

constexpr int32_t kFileBlockBytes = 256;
constexpr int32_t kFileBlockHeader = 8;
constexpr int32_t kFileBlocksInFlight = 24;
constexpr int32_t kFileMaxReceivers = 32;
constexpr int32_t kFileMaxSends = 10;
constexpr int64_t kFileResendAfter = 30'000'000;      // 3 s in 100 ns units
constexpr int64_t kFileReceiveTimeout = 300'000'000;  // 30 s
constexpr int32_t kFileDefaultMaxBytes = 16 << 20;

// The transfer's clock: a monotonic time in 100 ns units.
using tFileClock = int64_t (*)();

class cFileTransfer {
public:
    explicit cFileTransfer(cProtocolTransport& transport, tFileClock clock = plat::monotonic100ns);

    // The largest file offered or accepted (bytes).
    void setMaxFileBytes(int32_t bytes) { maxBytes_ = bytes < 0 ? 0 : bytes; }
    // With a peer id: asks that peer for the file it offers, to be written as
    // `name` in `folder`. Without (0): offers the file `name` in `folder`.
    // 0 while a transfer runs, for a name that is not a single plain name, a
    // file that cannot be read or is over the limit, or a refused request.
    int startFileTransfer(int32_t peer, const std::string& folder, const std::string& name);
    // Tells the other side (the source, or every player) and forgets the transfer.
    void cancelFileTransfer();
    // The state; while receiving, `percent` takes the share of blocks held.
    int32_t fileTransferState(int32_t* percent = nullptr) const;
    // Every received message goes here first: 1 when the transfer consumed it.
    // The transport's notice that a player left (sender 0) ends a transfer
    // from that player and drops it as a receiver, and is passed on.
    int handleFileMessage(int32_t sender, const void* data, int32_t length);
    // Fills the window and sends the blocks that are due; call with every receive.
    void pumpFileTransfer();
    // Drops a receiver, and with `withBlocks` its blocks in flight too.
    void removeReceiver(int32_t peer, bool withBlocks);
    // Frees everything and sets the state.
    void resetFileTransfer(int32_t state);

    int32_t receiverCount() const { return receiverCount_; }
    int32_t blocksInFlight() const { return inFlightCount_; }
    // Block messages sent since the file was offered.
    int32_t blockSends() const { return blockSends_; }

private:
    struct tReceiver {
        int32_t peer;
        int32_t nextBlock;
        bool refused;  // the last send to it was refused
    };
    struct tBlockInFlight {
        int32_t peer;
        int64_t lastSend;
        int32_t index;
        int32_t sends;
    };

    void onRequest(int32_t sender, int32_t length);
    void onSize(int32_t sender, const uint8_t* data, int32_t length);
    bool onReady(int32_t sender, int32_t length);
    void onBlock(int32_t sender, const uint8_t* data, int32_t length);
    void onAck(int32_t sender, const uint8_t* data, int32_t length);
    void onCancel(int32_t sender, int32_t length);
    void peerLeft(const uint8_t* data, int32_t length);
    void dropPeer(int32_t peer);
    int32_t blockLength(int32_t index) const;
    void complete();
    bool readOffer(const std::string& path);
    void fillWindow();
    void sendDueBlocks(int64_t now);
    void markRefused(int32_t peer, bool refused);
    int sendCode(int32_t to, int32_t code, bool guaranteed, int32_t value = 0, bool withValue = false);
    bool asked(int32_t peer) const;
    void forgetAsked(int32_t peer);

    cProtocolTransport& transport_;
    tFileClock clock_;
    int32_t maxBytes_ = kFileDefaultMaxBytes;
    int32_t state_ = FILESTATE_IDLE;
    std::string path_;
    std::vector<uint8_t> bytes_;  // the file's bytes
    int32_t size_ = 0;
    int32_t blockCount_ = 0;
    int64_t lastActivity_ = 0;
    // Receiving.
    int32_t source_ = 0;
    bool sizeKnown_ = false;
    std::vector<uint8_t> received_;  // one flag per block
    int32_t receivedCount_ = 0;
    // Sending: peers told the size and not yet ready, the receivers, the blocks in flight.
    int32_t asked_[kFileMaxReceivers] = {};
    int32_t askedCount_ = 0;
    tReceiver receivers_[kFileMaxReceivers] = {};
    int32_t receiverCount_ = 0;
    int32_t roundRobin_ = 0;
    tBlockInFlight inFlight_[kFileBlocksInFlight] = {};
    int32_t inFlightCount_ = 0;
    int32_t blockSends_ = 0;
};
