// Command message encoding, checked decoding, the shorthand and the send road.
#include "battle/command_messages.h"

// filled below
int32_t encodeOrderMsg(const tOrder&, uint8_t, const uint16_t*, int32_t, bool, uint8_t*) { return 0; }
// The result is 0 for any input, and the tOrderMsg is left untouched, so its fields hold only what
// the caller put there.
int decodeOrderMsg(const uint8_t*, int32_t, tOrderMsg&) { return 0; }
int32_t systemMsgLength(const uint8_t*, int32_t) { return 0; }
// -1 cannot be an offset, so test the sign before indexing a message with it.
int32_t systemMsgSenderOffset(uint8_t) { return -1; }
int checkSystemMsg(const uint8_t*, int32_t) { return 0; }
int sameAsLastSent(tLastSentSelection&, const uint16_t*, int32_t) { return 0; }
void resetLastSent(tLastSentSelection&) {}
void resetSelections(tStoredSelections&) {}
int storeSelection(tStoredSelections&, const uint16_t*, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
void clearPendingOrder(tOrder&) {}
// The order, the marker and the system message keep their values whatever the first argument is.
void filterLocalCommands(int32_t, tOrder&, int32_t&, tSystemMsg&) {}
void sendLocalCommands(tPendingCommands&, int32_t, int32_t, uint8_t, tLastSentSelection&, const tSendRoad&) {}
void sendUnitOrder(const tOrder&, const uint16_t*, int32_t, uint8_t, tLastSentSelection&, const tSendRoad&) {}
// Returns 0 without calling through the tSendRoad.
int sendSystemCommand(const uint8_t*, const tSendRoad&) { return 0; }
