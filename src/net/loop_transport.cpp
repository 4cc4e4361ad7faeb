// The in-process transport: single player, and K machines for tests.
#include "net/loop_transport.h"

// filled below
cLoopNetwork::cLoopNetwork(plat::TickSource clock) : clock_(clock) {}
cLoopNetwork::~cLoopNetwork() = default;
cLoopTransport* cLoopNetwork::join(int32_t) { return nullptr; }
void cLoopNetwork::destroyPlayer(int32_t) {}
void cLoopNetwork::announceHost(int32_t) {}
void cLoopNetwork::setLoss(int32_t, uint32_t) {}
void cLoopNetwork::setDelay(int32_t, int32_t) {}
void cLoopNetwork::inject(int32_t, int32_t, const void*, int32_t) {}
int cLoopTransport::send(int32_t, const void*, int32_t) { return 0; }
int cLoopTransport::sendGuaranteed(int32_t, const void*, int32_t) { return 0; }
int cLoopTransport::receive(int32_t&, void*, int32_t&) { return 0; }
