#include "net/protocol.h"

cProtocol* protocol = nullptr;

int cProtocol::init(cCommunicationLib* comm, cTimerLib* timer, const tProtocolSizes& sizes) {
    if (!comm || !timer) return 0;
    comm_ = comm;
    timer_ = timer;
    sizes_ = sizes;
    return 1;
}

void cProtocol::release() {
    comm_ = nullptr;
    timer_ = nullptr;
    sizes_ = {};
}
