// The lockstep protocol object: session, pump, step clock and queues.
#include "net/protocol.h"

cProtocol* protocol = nullptr;

// filled below
int32_t redundantTurnsFor(int32_t) { return 0; }
int checkTurnRecord(const uint8_t*, int32_t, int32_t) { return 0; }
int32_t turnRecordSize(const uint8_t*, int32_t) { return 0; }
cProtocol::~cProtocol() { release(); }
int cProtocol::init(cProtocolTransport* transport, cTimerLib* timer, const tProtocolSizes& sizes) {
    if (!transport || !timer) return 0;
    transport_ = transport;
    timer_ = timer;
    sizes_ = sizes;
    return 1;
}
void cProtocol::release() {}
int cProtocol::start(const tProtocolParams&) { return 0; }
int cProtocol::pump() { return 0; }
int cProtocol::nextTick(int32_t&) { return 0; }
void cProtocol::setTurnChecksum(int32_t, int32_t) {}
int cProtocol::checkTurnChecksum(int32_t, int32_t) const { return 1; }
int cProtocol::sendOrders(const void*, int32_t) { return 0; }
int cProtocol::nextOrder(void*, int32_t&, int32_t&) { return 0; }
int cProtocol::sendChat(const void*, int32_t, int32_t) { return 0; }
int cProtocol::nextChat(void*, int32_t&, int32_t&) { return 0; }
int cProtocol::nextEvent(tProtocolEvent&) { return 0; }
void cProtocol::continueAlone() {}
int cProtocol::playerLatencies(tPlayerLatency*) const { return 0; }
void cProtocol::setTickLength(int32_t) {}
void cProtocol::leave() {}
void cProtocol::close() {}
tProtocolStats cProtocol::loopStats() const { return stats_; }
bool cProtocol::playerActive(int32_t) const { return false; }
int32_t cProtocol::pendingOwnOrders() const { return 0; }
int cProtocol::turnRecord(int32_t, uint8_t*, int32_t&) const { return 0; }
