// The file transfer: one file offered to many players, or received from one.
#include "net/file_transfer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/byte_codec.h"
#include "platform/files.h"

cFileTransfer::cFileTransfer(cProtocolTransport& transport, tFileClock clock)
    : transport_(transport), clock_(clock ? clock : plat::monotonic100ns) {}

// --- starting and stopping -------------------------------------------------------------

int cFileTransfer::startFileTransfer(int32_t peer, const std::string& folder, const std::string& name) {
    if (state_ == FILESTATE_RECEIVING || state_ == FILESTATE_SENDING) return 0;
    // The name may come from a peer: only a plain name joins the caller's folder.
    if (!plat::isPlainName(name)) return 0;
    const std::string path = plat::joinPath(folder, name);
    resetFileTransfer(FILESTATE_IDLE);
    if (peer == 0) {
        if (!readOffer(path)) return 0;
        path_ = path;
        state_ = FILESTATE_SENDING;
        return 1;
    }
    path_ = path;
    source_ = peer;
    state_ = FILESTATE_RECEIVING;
    lastActivity_ = clock_();
    if (!sendCode(peer, FILEMSG_REQUEST, true)) {
        state_ = FILESTATE_IDLE;
        return 0;
    }
    return 1;
}

// Reads the offered file whole; a file over the limit is refused, since every
// receiver would refuse its size.
bool cFileTransfer::readOffer(const std::string& path) {
    std::FILE* file = plat::openFile(path, "rb");
    if (!file) return false;
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    bool ok = true;
    for (;;) {
        const size_t got = std::fread(chunk, 1, sizeof chunk, file);
        if (got == 0) break;
        if (bytes.size() + got > size_t(maxBytes_)) {
            ok = false;
            break;
        }
        try {
            bytes.insert(bytes.end(), chunk, chunk + got);
        } catch (const std::bad_alloc&) {
            ok = false;
            break;
        }
    }
    ok = ok && !std::ferror(file);
    std::fclose(file);
    if (!ok) return false;
    bytes_ = std::move(bytes);
    size_ = int32_t(bytes_.size());
    blockCount_ = (size_ + kFileBlockBytes - 1) / kFileBlockBytes;
    return true;
}

void cFileTransfer::cancelFileTransfer() {
    if (state_ == FILESTATE_RECEIVING)
        sendCode(source_, FILEMSG_CANCEL, true);
    else if (state_ == FILESTATE_SENDING)
        sendCode(0, FILEMSG_CANCEL, true);
    else
        return;
    resetFileTransfer(FILESTATE_IDLE);
}

void cFileTransfer::resetFileTransfer(int32_t state) {
    std::vector<uint8_t>().swap(bytes_);
    std::vector<uint8_t>().swap(received_);
    size_ = blockCount_ = receivedCount_ = 0;
    source_ = 0;
    sizeKnown_ = false;
    askedCount_ = receiverCount_ = roundRobin_ = inFlightCount_ = 0;
    blockSends_ = 0;
    state_ = state;
}

int32_t cFileTransfer::fileTransferState(int32_t* percent) const {
    if (percent && state_ == FILESTATE_RECEIVING)
        *percent = blockCount_ > 0 ? int32_t(int64_t(receivedCount_) * 100 / blockCount_) : 0;
    return state_;
}

// --- messages ------------------------------------------------------------------------

int cFileTransfer::handleFileMessage(int32_t sender, const void* data, int32_t length) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (!bytes || length < 4) return 0;
    if (sender == TRANSPORT_SYSTEM_SENDER) {
        peerLeft(bytes, length);
        return 0;
    }
    const int32_t code = ByteReader(bytes, size_t(length)).i32(0);
    switch (code) {
    case FILEMSG_REQUEST: onRequest(sender, length); return 1;
    case FILEMSG_SIZE: onSize(sender, bytes, length); return 1;
    // The application learns of each new receiver too.
    case FILEMSG_READY: return onReady(sender, length) ? 0 : 1;
    case FILEMSG_BLOCK: onBlock(sender, bytes, length); return 1;
    case FILEMSG_ACK: onAck(sender, bytes, length); return 1;
    case FILEMSG_CANCEL: onCancel(sender, length); return 1;
    default: return 0;
    }
}

// The requester learns the size; it becomes a receiver only once it is ready.
void cFileTransfer::onRequest(int32_t sender, int32_t length) {
    if (state_ != FILESTATE_SENDING || length != 4) return;
    // A receiver asking again has started over.
    removeReceiver(sender, true);
    if (!asked(sender)) {
        if (askedCount_ + receiverCount_ >= kFileMaxReceivers) {
            sendCode(sender, FILEMSG_CANCEL, true);
            return;
        }
        asked_[askedCount_++] = sender;
    }
    sendCode(sender, FILEMSG_SIZE, true, size_, true);
}

void cFileTransfer::onSize(int32_t sender, const uint8_t* data, int32_t length) {
    if (state_ != FILESTATE_RECEIVING || sender != source_ || sizeKnown_ || length != 8) return;
    const int32_t size = ByteReader(data, size_t(length)).i32(4);
    if (size < 0 || size > maxBytes_) {
        resetFileTransfer(FILESTATE_FAILED);
        return;
    }
    try {
        bytes_.assign(size_t(size), 0);
        received_.assign(size_t((size + kFileBlockBytes - 1) / kFileBlockBytes), 0);
    } catch (const std::bad_alloc&) {
        resetFileTransfer(FILESTATE_FAILED);
        return;
    }
    size_ = size;
    blockCount_ = int32_t(received_.size());
    sizeKnown_ = true;
    lastActivity_ = clock_();
    sendCode(source_, FILEMSG_READY, true);
    // An empty file has nothing to wait for.
    if (blockCount_ == 0) complete();
}

// True when the sender became a receiver: only a peer told the size, once,
// and only while there is room.
bool cFileTransfer::onReady(int32_t sender, int32_t length) {
    if (state_ != FILESTATE_SENDING || length != 4 || !asked(sender) || receiverCount_ >= kFileMaxReceivers)
        return false;
    forgetAsked(sender);
    receivers_[receiverCount_++] = {sender, 0, false};
    return true;
}

// The data a block must carry: a full block, or what is left of the file.
int32_t cFileTransfer::blockLength(int32_t index) const {
    return int32_t(std::min<int64_t>(kFileBlockBytes, int64_t(size_) - int64_t(index) * kFileBlockBytes));
}

void cFileTransfer::onBlock(int32_t sender, const uint8_t* data, int32_t length) {
    // Blocks count only from the source, for a block of the file, carrying at
    // least what that block holds (a shorter one would leave a hole).
    if (length < kFileBlockHeader || sender != source_ || blockCount_ == 0) return;
    const int32_t index = ByteReader(data, size_t(length)).i32(4);
    if (index < 0 || index >= blockCount_) return;
    const int32_t need = blockLength(index);
    if (length - kFileBlockHeader < need) return;
    // Acknowledged also once the file is complete: the ack may have been lost.
    sendCode(sender, FILEMSG_ACK, false, index, true);
    if (state_ != FILESTATE_RECEIVING || !sizeKnown_) return;
    lastActivity_ = clock_();
    if (received_[size_t(index)]) return;
    std::memcpy(bytes_.data() + size_t(index) * kFileBlockBytes, data + kFileBlockHeader, size_t(need));
    received_[size_t(index)] = 1;
    receivedCount_ += 1;
    if (receivedCount_ == blockCount_) complete();
}

// Written through a temporary file renamed into place, so a failed write
// leaves no half file under the name.
void cFileTransfer::complete() {
    const bool written = plat::replaceFile(path_, bytes_.data(), bytes_.size());
    std::vector<uint8_t>().swap(bytes_);
    std::vector<uint8_t>().swap(received_);
    sizeKnown_ = false;
    state_ = written ? FILESTATE_DONE : FILESTATE_FAILED;
}

void cFileTransfer::onAck(int32_t sender, const uint8_t* data, int32_t length) {
    if (state_ != FILESTATE_SENDING || length != 8) return;
    const int32_t index = ByteReader(data, size_t(length)).i32(4);
    for (int32_t i = 0; i < inFlightCount_; ++i) {
        if (inFlight_[i].peer != sender || inFlight_[i].index != index) continue;
        inFlight_[i] = inFlight_[--inFlightCount_];
        return;
    }
}

void cFileTransfer::onCancel(int32_t sender, int32_t length) {
    if (length != 4) return;
    if (state_ == FILESTATE_RECEIVING && sender == source_)
        resetFileTransfer(FILESTATE_FAILED);
    else if (state_ == FILESTATE_SENDING)
        dropPeer(sender);
}

// Both the bare notice and the one that carries the player's name.
void cFileTransfer::peerLeft(const uint8_t* data, int32_t length) {
    if (length != kTransportNoticeBytes && length != kTransportNamedNoticeBytes) return;
    ByteReader reader(data, size_t(length));
    if (reader.i32(0) != TRANSPORT_PLAYER_DESTROYED) return;
    const int32_t peer = reader.i32(4);
    if (state_ == FILESTATE_RECEIVING && peer == source_)
        resetFileTransfer(FILESTATE_FAILED);
    else if (state_ == FILESTATE_SENDING)
        dropPeer(peer);
}

void cFileTransfer::dropPeer(int32_t peer) {
    forgetAsked(peer);
    removeReceiver(peer, true);
}

bool cFileTransfer::asked(int32_t peer) const {
    return std::find(asked_, asked_ + askedCount_, peer) != asked_ + askedCount_;
}

void cFileTransfer::forgetAsked(int32_t peer) {
    for (int32_t i = 0; i < askedCount_; ++i)
        if (asked_[i] == peer) asked_[i--] = asked_[--askedCount_];
}

void cFileTransfer::removeReceiver(int32_t peer, bool withBlocks) {
    for (int32_t i = 0; i < receiverCount_; ++i) {
        if (receivers_[i].peer != peer) continue;
        receivers_[i] = receivers_[--receiverCount_];
        if (roundRobin_ >= receiverCount_) roundRobin_ = 0;
        break;
    }
    if (!withBlocks) return;
    for (int32_t i = 0; i < inFlightCount_; ++i)
        if (inFlight_[i].peer == peer) inFlight_[i--] = inFlight_[--inFlightCount_];
}

// --- timing ----------------------------------------------------------------------------

void cFileTransfer::pumpFileTransfer() {
    const int64_t now = clock_();
    if (state_ == FILESTATE_RECEIVING) {
        if (now - lastActivity_ > kFileReceiveTimeout) resetFileTransfer(FILESTATE_FAILED);
        return;
    }
    if (state_ != FILESTATE_SENDING) return;
    fillWindow();
    sendDueBlocks(now);
}

// The receivers take turns, so one joining late is served alongside the first.
// A receiver the transport refused takes no new place until a send to it is
// taken again, so the blocks it cannot get do not crowd the others out.
void cFileTransfer::fillWindow() {
    int32_t skipped = 0;
    while (inFlightCount_ < kFileBlocksInFlight && receiverCount_ > 0 && skipped < receiverCount_) {
        tReceiver& receiver = receivers_[roundRobin_];
        if (receiver.refused) {
            roundRobin_ = (roundRobin_ + 1) % receiverCount_;
            ++skipped;
            continue;
        }
        skipped = 0;
        if (receiver.nextBlock < blockCount_)
            inFlight_[inFlightCount_++] = {receiver.peer, 0, receiver.nextBlock++, 0};
        if (receiver.nextBlock >= blockCount_) {
            // Every block queued; its blocks in flight stay.
            removeReceiver(receiver.peer, false);
            continue;
        }
        roundRobin_ = (roundRobin_ + 1) % receiverCount_;
    }
}

// A receiver whose send the transport refuses waits for the next pass; the
// others are still served in this one. A refused send counts as a send, so a
// receiver refused for good (gone without a notice) is dropped after the
// same sends as a silent one, and its blocks free the window.
void cFileTransfer::sendDueBlocks(int64_t now) {
    uint8_t message[kFileBlockHeader + kFileBlockBytes];
    int32_t refused[kFileBlocksInFlight];
    int32_t refusedCount = 0;
    const auto wasRefused = [&](int32_t peer) {
        return std::find(refused, refused + refusedCount, peer) != refused + refusedCount;
    };
    for (int32_t i = 0; i < inFlightCount_;) {
        tBlockInFlight& block = inFlight_[i];
        if ((block.sends > 0 && now - block.lastSend <= kFileResendAfter) || wasRefused(block.peer)) {
            ++i;
            continue;
        }
        if (block.sends >= kFileMaxSends) {
            // Removal reorders the window; the blocks sent this pass are not due again.
            dropPeer(block.peer);
            i = 0;
            continue;
        }
        const int32_t length = blockLength(block.index);
        ByteWriter writer(message, sizeof message);
        writer.i32(0, FILEMSG_BLOCK);
        writer.i32(4, block.index);
        std::memcpy(message + kFileBlockHeader, bytes_.data() + size_t(block.index) * kFileBlockBytes, size_t(length));
        const bool taken = transport_.send(block.peer, message, kFileBlockHeader + length) != 0;
        if (!taken) refused[refusedCount++] = block.peer;
        markRefused(block.peer, !taken);
        block.lastSend = now;
        block.sends += 1;
        blockSends_ += taken;
        ++i;
    }
}

void cFileTransfer::markRefused(int32_t peer, bool refused) {
    for (int32_t i = 0; i < receiverCount_; ++i)
        if (receivers_[i].peer == peer) receivers_[i].refused = refused;
}

int cFileTransfer::sendCode(int32_t to, int32_t code, bool guaranteed, int32_t value, bool withValue) {
    uint8_t message[8];
    ByteWriter writer(message, sizeof message);
    writer.i32(0, code);
    writer.i32(4, value);
    const int32_t length = withValue ? 8 : 4;
    return guaranteed ? transport_.sendGuaranteed(to, message, length) : transport_.send(to, message, length);
}
