// A transport inside one process: the single-player battle's transport, and
// for tests a whole session of K machines in one process, with chosen loss and
// delay of unreliable messages.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "net/protocol_transport.h"
#include "platform/clock.h"

class cLoopTransport;

// The wire between the machines of one process. Messages wait in each
// receiver's queue until the network's clock reaches their delivery time.
class cLoopNetwork {
public:
    // `clock` gives the time in milliseconds (tests pass their own).
    explicit cLoopNetwork(plat::TickSource clock = plat::tickCount);
    ~cLoopNetwork();
    cLoopNetwork(const cLoopNetwork&) = delete;
    cLoopNetwork& operator=(const cLoopNetwork&) = delete;

    // A machine with player id `playerId`; the network keeps it. Null when the
    // id is 0 or already taken.
    cLoopTransport* join(int32_t playerId);
    // Cuts the player off (its transport stays valid, sends and receives
    // nothing): every other machine gets the transport's notice.
    void destroyPlayer(int32_t playerId);
    // Tells `playerId` that it now hosts the transport session.
    void announceHost(int32_t playerId);

    // Loses `percent` of the unreliable messages, drawn from its own
    // generator seeded with `seed` (never the game's random numbers).
    void setLoss(int32_t percent, uint32_t seed);
    // Delivers every message `ms` milliseconds after it was sent, plus up to
    // `jitterMs` more drawn from the same generator (order between one pair of
    // machines is kept).
    void setDelay(int32_t ms, int32_t jitterMs = 0);
    // Decides per unreliable message whether it is lost (after `setLoss`).
    using tDropFilter = std::function<bool(int32_t from, int32_t to, const uint8_t* data, int32_t length)>;
    void setDropFilter(tDropFilter filter) { dropFilter_ = std::move(filter); }
    void setMaxMessage(int32_t bytes) { maxMessage_ = bytes; }
    int32_t maxMessage() const { return maxMessage_; }
    // Puts a message into `to`'s queue as if `from` had sent it (tests of
    // foreign and malformed input).
    void inject(int32_t from, int32_t to, const void* data, int32_t length);

    // Counters for tests.
    int32_t sent() const { return sent_; }
    int32_t lost() const { return lost_; }

private:
    friend class cLoopTransport;
    struct tMessage {
        int32_t from;
        uint32_t due;
        std::vector<uint8_t> bytes;
    };
    struct tMachine {
        int32_t id;
        std::unique_ptr<cLoopTransport> transport;
        std::deque<tMessage> inbox;
        bool present;  // a destroyed player's transport stays valid but is cut off
    };

    tMachine* machine(int32_t playerId);
    void post(int32_t from, int32_t to, const void* data, int32_t length, bool guaranteed);
    void deliver(int32_t from, tMachine& to, const void* data, int32_t length, bool guaranteed);
    uint32_t draw();

    plat::TickSource clock_;
    std::vector<tMachine> machines_;
    tDropFilter dropFilter_;
    int32_t lossPercent_ = 0;
    uint32_t seed_ = 1;
    int32_t delayMs_ = 0;
    int32_t jitterMs_ = 0;
    int32_t maxMessage_ = 4096;
    int32_t sent_ = 0;
    int32_t lost_ = 0;
};

class cLoopTransport final : public cProtocolTransport {
public:
    cLoopTransport(cLoopNetwork& network, int32_t playerId) : network_(network), id_(playerId) {}

    int send(int32_t to, const void* data, int32_t length) override;
    int sendGuaranteed(int32_t to, const void* data, int32_t length) override;
    int receive(int32_t& from, void* buffer, int32_t& length) override;
    int32_t maxMessage() const override { return network_.maxMessage(); }
    int32_t id() const { return id_; }

private:
    cLoopNetwork& network_;
    int32_t id_;
};
