// What the lockstep protocol needs from a transport: numbered players, an
// unreliable and a guaranteed send, and one receive queue. The communication
// library and the local loop transport both provide it.
#pragma once
#include <cstdint>

// A message "from" this id is a notice of the transport itself, not of a player.
constexpr int32_t TRANSPORT_SYSTEM_SENDER = 0;
// Transport notices: int32 kind, int32 player id, and in those of a
// networked session the player's name inline (32 bytes, terminated), never
// a pointer. Readers need only the first 8 bytes.
constexpr int32_t TRANSPORT_PLAYER_CREATED = 3;    // a player joined the session
constexpr int32_t TRANSPORT_PLAYER_DESTROYED = 5;  // the player left the session
constexpr int32_t TRANSPORT_SESSION_LOST = 49;     // this machine was cut off from the session
constexpr int32_t TRANSPORT_BECAME_HOST = 0x101;   // this machine now hosts the transport session
constexpr int32_t kTransportNoticeBytes = 8;
constexpr int32_t kTransportNameBytes = 32;
constexpr int32_t kTransportNamedNoticeBytes = kTransportNoticeBytes + kTransportNameBytes;

class cProtocolTransport {
public:
    virtual ~cProtocolTransport() = default;
    // `to` is a player id, or 0 for every other player of the session. 1 when
    // the transport took the message; an unreliable one may still be lost.
    virtual int send(int32_t to, const void* data, int32_t length) = 0;
    virtual int sendGuaranteed(int32_t to, const void* data, int32_t length) = 0;
    // Takes the oldest received message: 1 with its sender and length, 0 when
    // none is waiting. `length` gives the buffer's size on the way in; a
    // message longer than the buffer is discarded (0 is not returned for it:
    // the call moves on to the next one).
    virtual int receive(int32_t& from, void* buffer, int32_t& length) = 0;
    // The longest message the transport carries.
    virtual int32_t maxMessage() const = 0;
    // No new player may join the session any more (the battle starts).
    virtual void closeSessionToJoin() {}
};
