// Fuzz target: message sequences into two file transfers on the loop
// transport, a sender (id 1) offering a 1,000-byte file and a receiver (id 2)
// asking it for the file, while they also talk to each other. Input: records
// of {receiver selector, sender selector, u16 length, bytes}; a receiver
// selector of 0xF0 and above is an event (4 bytes, no payload): time passes,
// a player vanishes (with the bare notice, or with the named one a real
// transport sends), the receiver starts over or cancels. A message from
// anyone but the source never changes the receiver; the window and the
// receiver table stay within their sizes; the percentage stays 0..100; a
// completed file has the size the source announced and is the only file in
// the receiver's folder.
#include <memory>
#include <vector>

#include "base/byte_codec.h"
#include "fuzz_support.h"
#include "net/file_transfer.h"
#include "net/loop_transport.h"
#include "platform/files.h"

namespace {

uint32_t clockMs = 1000;
uint32_t fakeClock() { return clockMs; }
int64_t fileClock() { return int64_t(clockMs) * 10000; }

const int32_t kSenders[5] = {1, 2, 3, 0, 77};  // the two transfers, a bare player, the transport, a stranger
constexpr int32_t kOfferBytes = 1000;
constexpr int32_t kMaxBytes = 4096;  // the receiver's limit, so sizes past it are tried cheaply

enum : uint8_t {
    kTimePasses = 0xF0,
    kPlayerVanishes,
    kReceiverRestarts,
    kReceiverCancels,
    kSenderCancels,
    kNamedLeave,
};

const std::string& offerFolder() {
    static const std::string folder = [] {
        const std::string path = plat::joinPath(fuzzFolder(), "offer");
        plat::createDirectory(path);
        std::vector<uint8_t> bytes(kOfferBytes);
        for (int32_t i = 0; i < kOfferBytes; ++i) bytes[size_t(i)] = uint8_t(i * 13);
        FUZZ_CHECK(plat::replaceFile(plat::joinPath(path, "map.dat"), bytes.data(), bytes.size()));
        return path;
    }();
    return folder;
}

const std::string& receiveFolder() {
    static const std::string folder = [] {
        const std::string path = plat::joinPath(fuzzFolder(), "in");
        plat::createDirectory(path);
        return path;
    }();
    return folder;
}

struct tRig {
    cLoopNetwork network{fakeClock};
    cLoopTransport* transports[3];
    std::unique_ptr<cFileTransfer> sender, receiver;
    int32_t announced = -1;  // the size the source told the receiver

    tRig() {
        for (int32_t i = 0; i < 3; ++i) transports[i] = network.join(i + 1);
        sender = std::make_unique<cFileTransfer>(*transports[0], fileClock);
        receiver = std::make_unique<cFileTransfer>(*transports[1], fileClock);
        receiver->setMaxFileBytes(kMaxBytes);
        FUZZ_CHECK(sender->startFileTransfer(0, offerFolder(), "map.dat") == 1);
        FUZZ_CHECK(receiver->startFileTransfer(1, receiveFolder(), "got.dat") == 1);
    }

    void check() const {
        int32_t percent = -1;
        const int32_t state = receiver->fileTransferState(&percent);
        FUZZ_CHECK(state >= FILESTATE_IDLE && state <= FILESTATE_FAILED);
        if (state == FILESTATE_RECEIVING) FUZZ_CHECK(percent >= 0 && percent <= 100);
        FUZZ_CHECK(sender->receiverCount() >= 0 && sender->receiverCount() <= kFileMaxReceivers);
        FUZZ_CHECK(sender->blocksInFlight() >= 0 && sender->blocksInFlight() <= kFileBlocksInFlight);
    }

    // Offers a message to a transfer, checking that only the source moves the receiver.
    void offer(cFileTransfer& to, int32_t from, const uint8_t* bytes, int32_t length) {
        const bool toReceiver = &to == receiver.get();
        int32_t percentBefore = -1;
        const int32_t stateBefore = receiver->fileTransferState(&percentBefore);
        if (toReceiver && from == 1 && length == 8 && stateBefore == FILESTATE_RECEIVING && percentBefore == 0 &&
            ByteReader(bytes, size_t(length)).i32(0) == FILEMSG_SIZE && announced < 0)
            announced = ByteReader(bytes, size_t(length)).i32(4);
        to.handleFileMessage(from, bytes, length);
        if (toReceiver && from != 1 && from != 0) {
            int32_t percent = -1;
            FUZZ_CHECK(receiver->fileTransferState(&percent) == stateBefore && percent == percentBefore);
        }
        if (toReceiver && stateBefore == FILESTATE_RECEIVING && receiver->fileTransferState() == FILESTATE_DONE)
            checkWritten();
        check();
    }

    void checkWritten() const {
        const auto entries = plat::listDirectory(receiveFolder());
        FUZZ_CHECK(entries.size() == 1 && entries[0].name == "got.dat");
        std::FILE* file = plat::openFile(plat::joinPath(receiveFolder(), "got.dat"), "rb");
        FUZZ_CHECK(file != nullptr);
        std::fseek(file, 0, SEEK_END);
        const long size = std::ftell(file);
        std::fclose(file);
        FUZZ_CHECK(announced >= 0 && size == announced);
    }

    // One millisecond: both transfers take what waits for them and pump.
    void step() {
        clockMs += 1;
        uint8_t buffer[4096];
        for (int32_t i = 0; i < 2; ++i) {
            cFileTransfer& transfer = i == 0 ? *sender : *receiver;
            int32_t from = 0;
            int32_t length = sizeof buffer;
            while (transports[i]->receive(from, buffer, length)) {
                offer(transfer, from, buffer, length);
                length = sizeof buffer;
            }
            transfer.pumpFileTransfer();
            check();
        }
        // The bare player's mail is never read.
        int32_t from = 0;
        int32_t length = sizeof buffer;
        while (transports[2]->receive(from, buffer, length)) length = sizeof buffer;
    }

    void event(uint8_t kind, uint8_t arg, uint16_t span) {
        switch (kind) {
        case kTimePasses:
            // Up to 40 s in steps of 100 ms: resends, drops and the receiver's time-out.
            for (int32_t ms = 0; ms < span % 40000; ms += 100) {
                clockMs += 99;
                step();
            }
            return;
        case kPlayerVanishes: network.destroyPlayer(1 + arg % 3); return;
        case kReceiverRestarts:
            if (receiver->fileTransferState() == FILESTATE_RECEIVING) return;
            plat::removeFile(plat::joinPath(receiveFolder(), "got.dat"));
            announced = -1;
            receiver->startFileTransfer(1, receiveFolder(), "got.dat");
            return;
        case kReceiverCancels: receiver->cancelFileTransfer(); return;
        case kSenderCancels: sender->cancelFileTransfer(); return;
        case kNamedLeave: {
            // Only the sender hears it: the player goes on sending and receiving.
            uint8_t notice[kTransportNamedNoticeBytes] = {};
            ByteWriter writer(notice, sizeof notice);
            writer.i32(0, TRANSPORT_PLAYER_DESTROYED);
            writer.i32(4, 1 + arg % 3);
            writer.bytes(8, "Gone", 4);
            network.inject(TRANSPORT_SYSTEM_SENDER, 1, notice, sizeof notice);
            step();
            return;
        }
        default: return;
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::removeFile(plat::joinPath(receiveFolder(), "got.dat"));
    tRig rig;
    ByteReader in(data, size);
    size_t at = 0;
    while (in.fits(at, 4)) {
        const uint8_t selector = in.u8(at);
        if (selector >= kTimePasses) {
            rig.event(selector, in.u8(at + 1), in.u16(at + 2));
            at += 4;
            continue;
        }
        const int32_t from = kSenders[in.u8(at + 1) % 5];
        const size_t length = in.u16(at + 2) % 600;
        const uint8_t* bytes = in.at(at + 4, length);
        if (!bytes) break;
        at += 4 + length;
        rig.offer(selector % 2 == 0 ? *rig.sender : *rig.receiver, from, bytes, int32_t(length));
        rig.step();
    }
    rig.event(kTimePasses, 0, 2000);
    return 0;
}
