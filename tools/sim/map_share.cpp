// Giving the battle's map to machines whose installation lacks it.
#include "sim/map_share.h"

#include "base/byte_codec.h"

cMapShare::cMapShare(cProtocolTransport& transport, tFileClock clock)
    : transport_(transport), transfer_(transport, clock) {}

int cMapShare::beginServe(const std::string& mapsFolder, const std::string& mapName, int32_t receivers) {
    serving_ = true;
    receivers_ = receivers;
    ready_ = 0;
    result_ = -1;
    if (receivers <= 0) return result_ = 1;
    if (!transfer_.startFileTransfer(0, mapsFolder, mapName)) return result_ = 0;
    return 1;
}

int cMapShare::beginFetch(int32_t hostId, const std::string& mapsFolder, const std::string& mapName) {
    serving_ = false;
    hostId_ = hostId;
    result_ = -1;
    if (!transfer_.startFileTransfer(hostId, mapsFolder, mapName)) return result_ = 0;
    return 1;
}

int cMapShare::step() {
    if (result_ >= 0) return result_;
    uint8_t buffer[4096];
    int32_t from = 0;
    int32_t length = sizeof buffer;
    while (transport_.receive(from, buffer, length)) {
        // A ready that the transfer passes on is a new receiver.
        if (!transfer_.handleFileMessage(from, buffer, length) && serving_ && length == 4 &&
            ByteReader(buffer, 4).i32(0) == FILEMSG_READY)
            ready_ += 1;
        length = sizeof buffer;
    }
    transfer_.pumpFileTransfer();
    if (serving_) {
        if (ready_ >= receivers_ && transfer_.receiverCount() == 0 && transfer_.blocksInFlight() == 0) {
            transfer_.resetFileTransfer(FILESTATE_IDLE);
            result_ = 1;
        }
        return result_;
    }
    const int32_t state = transfer_.fileTransferState();
    if (state == FILESTATE_DONE) {
        // The host stops with this machine at once rather than waiting for
        // acknowledgements of blocks sent again that were lost.
        uint8_t cancel[4];
        ByteWriter(cancel, sizeof cancel).i32(0, FILEMSG_CANCEL);
        transport_.sendGuaranteed(hostId_, cancel, sizeof cancel);
        result_ = 1;
    } else if (state != FILESTATE_RECEIVING) {
        result_ = 0;
    }
    return result_;
}
